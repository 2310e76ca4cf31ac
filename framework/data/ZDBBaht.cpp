/*
 * Installs validation, text parsing, and display and edit formats on numeric fields of a client
 * dataset. Each Set function passes one validator and one pair of formats to setHooks, and
 * ParseNumberText is installed on every hooked field. The validators first turn a null value into
 * 0, so validation writes to the field.
 */
#include "framework/data/ZDBBaht.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/ZShConst.h"
#include "share/ZShData.h"

using zv::TField;
using zv::TVariant;

namespace {

const QString rsInvalidValue = QStringLiteral("ค่าที่บันทึกไม่ถูกต้อง");

bool isNumeric(zv::TFieldType type) {
    return zv::IsIntegerFieldType(type) || type == zv::ftFloat || zv::IsDecimalFieldType(type);
}

void setHooks(zv::TClientDataSet& dataSet, const QString& fieldName, const zv::TFieldNotifyEvent& validate,
              const QString& displayFormat, const QString& editFormat) {
    TField* field = dataSet.FindField(fieldName);
    // A field that is not in the dataset is ignored without error.
    if (!field)
        return;
    field->OnValidate = validate;
    field->OnSetText = ParseNumberText;
    // Non-numeric fields still get validation and parsing, but keep their formats.
    if (isNumeric(field->DataType())) {
        field->DisplayFormat = displayFormat;
        field->EditFormat = editFormat;
    }
}

double valueOrZero(TField& field) {
    if (field.IsNull())
        field.SetValue(TVariant(0));
    return field.AsFloat();
}

} // namespace

void SetPercentField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    setHooks(DataSet, FieldName, ValidatePercent, dsplPercentEditMask, editPercentEditMask);
}

void SetBahtField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    setHooks(DataSet, FieldName, ValidateNonNegative, dsplBahtEditMask, editBahtEditMask);
}

void SetPositiveIntField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    // The display format groups thousands, e.g. 1234567 as 1,234,567; the edit format has no
    // separators.
    setHooks(DataSet, FieldName, ValidatePositive, QStringLiteral("###,###,###,##0"),
             QStringLiteral("###########0"));
}

void SetNonNegativeIntField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    setHooks(DataSet, FieldName, ValidateNonNegative, QStringLiteral("###,###,###,##0"),
             QStringLiteral("###########0"));
}

void ValidatePercent(TField& Sender) {
    const double value = valueOrZero(Sender);
    // Both ends pass: 0 and 100 are accepted, while 100.5 is refused.
    if (value < 0 || value > 100)
        throw zv::Exception(rstrEEnter1to100);
}

void ValidateNonNegative(TField& Sender) {
    if (valueOrZero(Sender) < 0)
        throw zv::Exception(rstrEEnterValueMustGreaterEqual0 + QStringLiteral("\r\n") +
                            zv::Format(QStringLiteral("(%s)"), {Sender.FieldName()}));
}

void ValidatePositive(TField& Sender) {
    // Zero is refused, including a null turned into 0 just above.
    if (valueOrZero(Sender) <= 0)
        throw zv::Exception(rstrEEnterValueMustGreater0);
}

void ParseNumberText(TField& Sender, const QString& Text) {
    // Empty text stores 0, not null.
    if (Text.isEmpty()) {
        Sender.SetValue(TVariant(0));
        return;
    }
    double value = 0;
    try {
        value = zv::StrToFloat(Text);
    } catch (const zv::EConvertError& e) {
        // Rethrown as a conversion error with the extra line rsInvalidValue appended after a line
        // break.
        throw zv::EConvertError(e.Message() + QStringLiteral("\r\n") + rsInvalidValue);
    }
    Sender.SetAsFloat(value);
}
