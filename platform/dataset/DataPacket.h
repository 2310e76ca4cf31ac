#pragma once
// XML data packets, written and read one row at a time so that a table never has to be held in
// memory. Layout:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS>
//         <FIELD attrname="NAME" fieldtype="string.uni" WIDTH="60"/>
//         <FIELD attrname="AMT" fieldtype="fixed" DECIMALS="4" WIDTH="19"/>
//         <FIELD attrname="LINES" fieldtype="nested"><FIELDS>...</FIELDS></FIELD>
//       </FIELDS>
//       <PARAMS/>
//     </METADATA>
//     <ROWDATA>
//       <ROW NAME="..." AMT="12.5"><LINES><ROWLINES .../></LINES></ROW>
//     </ROWDATA>
//   </DATAPACKET>
//
// Field types: i1 i2 i4 i8 ui1 ui2 ui4 r8 (SUBTYPE="Money" for currency, "Autoinc"),
// fixed / fixedFMT (DECIMALS, WIDTH), string / string.uni (WIDTH; SUBTYPE "FixedChar", "Guid"),
// boolean (TRUE/FALSE), date (yyyymmdd), time (hh:mm:ssmmm), dateTime and SQLdateTime
// (yyyymmddThh:mm:ssmmm), bin.hex holding base64 (SUBTYPE Binary, Text (UTF-8), Graphics,
// Formatted, Bytes, VarBytes), nested. Optional FIELD attributes: required="true",
// readonly="true", and rowattr when the field name cannot be an XML attribute name.
//
// A fixed value is read as money (Currency) when money holds it exactly; any other decimal (more
// than four decimals, beyond money's range) is kept as its text, a string value, which the writer
// writes as it is.
//
// A null value is an absent attribute; an empty string an empty one. In string values and names
// a backslash is written "\\" and each character XML cannot carry (controls other than tab, line
// feed and carriage return, U+FFFE, U+FFFF, unpaired surrogates) as "\u" and four hex digits;
// the reader undoes both.
//
// RowState (absent = unchanged): 4 inserted, 2 deleted (original values), 1 original values of a
// modified record, immediately followed by its current values with 8.

#include "platform/core/Variant.h"
#include "platform/dataset/DataSetTypes.h"

#include <QList>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace zv {

class TFieldDefs;

struct TPacketField {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // width; BCD decimals
    int Precision = 0; // BCD digits
    bool Required = false;
    bool ReadOnly = false;
    std::vector<TPacketField> Children; // nested
};

struct TPacketRow {
    // One entry per field (nested fields: unassigned); null for absent attributes.
    std::vector<TVariant> Values;
    int RowState = 0;
    // Rows of each nested field, in field order (empty lists for the other fields).
    std::vector<std::vector<TPacketRow>> Nested;
};

// Packet-level properties (PARAMS attributes).
struct TPacketProps {
    bool ReadOnly = false;
};

// What a reader gives back of a packet a writer makes of these fields and rows, without the XML
// in between: the fields, and each row given the written and the read fields. False where the
// reader would refuse the packet.
bool PacketFieldsAsRead(const std::vector<TPacketField>& fields, std::vector<TPacketField>& out);
bool PacketRowAsRead(const std::vector<TPacketField>& written, const std::vector<TPacketField>& read,
                     const TPacketRow& row, TPacketRow& out);

std::vector<TPacketField> PacketFieldsOf(const TFieldDefs& defs);
void PacketFieldsToDefs(const std::vector<TPacketField>& fields, TFieldDefs& defs);

class TDataPacketWriter {
public:
    // Writes the header at once. Throws EDatabaseError when the device fails.
    TDataPacketWriter(QIODevice& device, const std::vector<TPacketField>& fields,
                      const TPacketProps& props = {});
    ~TDataPacketWriter();
    TDataPacketWriter(const TDataPacketWriter&) = delete;
    TDataPacketWriter& operator=(const TDataPacketWriter&) = delete;

    // Values in field order (nested fields ignored; nested rows from Nested).
    void WriteRow(const TPacketRow& row);
    void WriteRow(const std::vector<TVariant>& values, int rowState = 0);
    // A row of unchanged state written value by value, by a caller that encodes the values itself
    // (AppendPacket... below, WriteValue for any other): BeginRow, then for each value that is not
    // null ValueText(field) and its text appended to the buffer given, then EndRow. Fields left out
    // are null; nested fields cannot be written this way.
    void BeginRow();
    std::string& ValueText(int field);
    // Takes back the attribute the last ValueText opened, when its text is left empty.
    void UndoValue();
    // A value as WriteRow writes it.
    void WriteValue(int field, const TVariant& value);
    void EndRow();
    // Closes the document; throws EDatabaseError when the device failed.
    void Finish();
    std::int64_t RowsWritten() const { return m_rows; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::int64_t m_rows = 0;
};

// How a reader takes the rows: Fast scans the bytes of packets laid out as the writer writes them
// and hands anything else to the XML reader; General always uses the XML reader. Both give the
// same rows and the same errors; a sequential device is always read by the XML reader.
enum class TPacketReading { Fast, General };

class TDataPacketReader {
public:
    // Reads the header. Throws EDatabaseError for a binary packet, a file that is no data packet
    // or damaged metadata; Source names the file in messages.
    explicit TDataPacketReader(QIODevice& device, const QString& source = {});
    TDataPacketReader(QIODevice& device, const QString& source, TPacketReading reading);
    ~TDataPacketReader();
    TDataPacketReader(const TDataPacketReader&) = delete;
    TDataPacketReader& operator=(const TDataPacketReader&) = delete;

    const std::vector<TPacketField>& Fields() const { return m_fields; }
    const TPacketProps& Props() const { return m_props; }
    // The next row; false at the end. Throws EDatabaseError for a damaged row or document.
    bool ReadRow(TPacketRow& row);
    // Checks the next row as ReadRow reads it, without keeping its values; false at the end.
    bool SkipRow();
    // Whether the rows are still scanned from the bytes (not yet handed to the XML reader).
    bool Scanning() const;

private:
    bool nextRow(TPacketRow* row);

    struct Impl;
    std::unique_ptr<Impl> d;
    std::vector<TPacketField> m_fields;
    TPacketProps m_props;
};

// Values as WriteRow writes them, appended to out: an integer field's value, a money or BCD
// field's value, and a string field's value given as UTF-8. The last appends nothing and answers
// false when the text is not plain UTF-8 (invalid sequences, U+FEFF, U+FFFE, U+FFFF): such a text
// needs the general conversion.
void AppendPacketInteger(std::string& out, std::int64_t value);
void AppendPacketCurrency(std::string& out, Currency value);
bool AppendPacketUtf8(std::string& out, const char* text, std::size_t size);
// A fixed field's value given as a decimal text "[-]digits[.digits]", written as the packet holds
// it: without leading zeros, trailing decimal zeros or a sign on zero, so an amount money holds
// comes out as AppendPacketCurrency writes it. Appends nothing and answers false for any other text.
bool AppendPacketDecimal(std::string& out, const char* text, std::size_t size);

// Escapes of string values and names (see above).
QString PacketEscape(const QString& text);
QString PacketUnescape(const QString& text);

} // namespace zv
