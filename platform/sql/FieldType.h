#pragma once
// Field types of the platform, shared by the connection layer and the dataset layer.

#include <QString>

namespace zv {

// The platform's names, in the platform's order (unscoped so code reads ftString, ftInteger...).
enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};

// A column's type as the connection layer reports it. For ftBCD/ftFMTBcd, Size is the number of
// decimals and Precision the number of digits; for text and byte types Size is the width in
// characters (bytes), 0 when unbounded. Unsigned marks a 64-bit whole number without sign
// (BIGINT UNSIGNED), whose values go beyond ftLargeint's.
struct TFieldTypeInfo {
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Unsigned = false;

    bool operator==(const TFieldTypeInfo&) const = default;
};

// The one mapping of declared column types to field types ("VARCHAR(60)", "DECIMAL(19,4)",
// "INTEGER", "DATE", "BLOB"...), letter case ignored. An empty or unknown type gives ftUnknown.
TFieldTypeInfo FieldTypeOfDeclaredType(const QString& declaredType);
// The same for a type named in UTF-8 (nullptr: no type), as a database library gives it.
TFieldTypeInfo FieldTypeOfDeclaredType(const char* declaredType);

// The platform's name of a field type ("ftString"), for messages and tests.
QString FieldTypeName(TFieldType type);

// Groups used by both layers.
bool IsStringFieldType(TFieldType type);   // ftString, ftFixedChar, ftWideString, ftMemo, ftFmtMemo, ftGuid
bool IsIntegerFieldType(TFieldType type);  // ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint
bool IsDecimalFieldType(TFieldType type);  // ftCurrency, ftBCD, ftFMTBcd
bool IsDateTimeFieldType(TFieldType type); // ftDate, ftTime, ftDateTime, ftTimeStamp
bool IsBlobFieldType(TFieldType type);     // ftBlob .. ftTypedBinary, ftOraBlob, ftOraClob (memos included)

} // namespace zv
