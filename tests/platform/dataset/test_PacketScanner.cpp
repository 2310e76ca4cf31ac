// The byte scanner of data packets against the XML reader: the same rows, the same counts and the
// same errors over packets of every field type, change logs, nested rows and damaged copies.
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"

#include <QBuffer>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace zv;

namespace {

// Gives a text that compares values exactly. A float or date shows as the bits of its double, so
// 0.0 and -0.0, or values one bit apart, differ. Bytes show as hex. Any other value shows as its
// type number and the hex code of each UTF-16 unit, so control characters, surrogates and
// look-alike letters are told apart.
QString describe(const TVariant& v) {
    switch (v.type()) {
    case VarType::Null:
        return QStringLiteral("null");
    case VarType::Float:
    case VarType::DateTime: {
        const double d = v.type() == VarType::Float ? v.toDouble() : v.toDateTime();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        // Width 16, base 16, padded with '0': all 64 bits always appear, e.g. 1.0 gives
        // 3ff0000000000000.
        return QStringLiteral("%1:%2").arg(int(v.type())).arg(bits, 16, 16, QLatin1Char('0'));
    }
    case VarType::Bytes:
        return QStringLiteral("bytes:") + QString::fromLatin1(v.toBytes().toHex());
    default: {
        const QString s = v.toString();
        QString hex;
        for (const QChar c : s)
            hex += QString::number(c.unicode(), 16) + u' ';
        return QStringLiteral("%1:%2").arg(int(v.type())).arg(hex);
    }
    }
}

// The row state comes first, then each value. Each child row follows, prefixed with the index of
// its nested field, so two packets whose children sit under different nested fields do not compare
// equal.
QString describe(const TPacketRow& row) {
    QString out = QStringLiteral("[%1|").arg(row.RowState);
    for (const TVariant& v : row.Values)
        out += describe(v) + u',';
    for (std::size_t i = 0; i < row.Nested.size(); ++i)
        for (const TPacketRow& child : row.Nested[i])
            out += QString::number(i) + u'{' + describe(child) + u'}';
    return out + u']';
}

// Everything a reader makes of a packet: its fields, every row, and how it ended.
struct Outcome {
    QStringList rows;
    // Stays -1 when the reader's constructor throws, before a field list exists.
    int fields = -1;
    // "end" when every row was read; otherwise the exception's message. Rows read before the error
    // stay in rows.
    QString end;
    // Whether the byte scanner was still reading after the last row, rather than the XML reader
    // having taken over.
    bool scanned = false;
    int reads = 0; // of the rows, when they were read in pieces
};

// A file that gives its rows at most a few bytes at each read, so that rows and values are cut
// at every place between two reads.
class PieceBuffer : public QBuffer {
public:
    explicit PieceBuffer(qint64 piece) : m_piece(piece) {}
    int reads = 0;

protected:
    // Bytes up to the end of "<ROWDATA>" (9 characters) are given as asked, so the header is read
    // whole and only rows are cut. After that, each call gives at most m_piece bytes and counts
    // one read. Without "<ROWDATA>", indexOf gives -1 and only the first 8 bytes are unlimited.
    qint64 readData(char* out, qint64 maxSize) override {
        const qint64 rows = data().indexOf("<ROWDATA>") + 9;
        if (pos() < rows)
            return QBuffer::readData(out, std::min(maxSize, rows - pos()));
        ++reads;
        return QBuffer::readData(out, std::min(maxSize, m_piece));
    }

private:
    qint64 m_piece;
};

// piece: at most that many bytes at each read of the file; 0 for no limit.
Outcome readAll(const QByteArray& bytes, TPacketReading reading, qint64 piece = 0) {
    Outcome o;
    // A piece of 0 becomes the largest qint64, so each read gives as much as is asked.
    PieceBuffer buffer(piece > 0 ? piece : std::numeric_limits<qint64>::max());
    buffer.setData(bytes);
    // Unbuffered keeps QIODevice from asking readData for large blocks and joining the pieces, so
    // each read the reader makes reaches readData.
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    try {
        TDataPacketReader reader(buffer, QStringLiteral("p.cds"), reading);
        o.fields = static_cast<int>(reader.Fields().size());
        TPacketRow row;
        while (reader.ReadRow(row))
            o.rows << describe(row);
        // Asked only after ReadRow returns false, so it tells whether the scanner lasted to the
        // end.
        o.scanned = reader.Scanning();
        o.end = QStringLiteral("end");
    } catch (const EDatabaseError& e) {
        o.end = e.Message();
    }
    // Taken even when an error ended reading, so the count covers rows read before it.
    o.reads = buffer.reads;
    return o;
}

// One string, so a failed comparison prints every row of both sides.
std::string joined(const QStringList& rows) {
    return rows.join(u'\n').toStdString();
}

// Goes through SkipRow instead of ReadRow and gives the count together with any error text, so the
// skipping path of both readers is compared as well.
QString countAll(const QByteArray& bytes, TPacketReading reading) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int rows = 0;
    try {
        TDataPacketReader reader(buffer, QStringLiteral("p.cds"), reading);
        while (reader.SkipRow())
            ++rows;
        return QStringLiteral("%1 rows").arg(rows);
    } catch (const EDatabaseError& e) {
        return QStringLiteral("%1 rows, then %2").arg(rows).arg(e.Message());
    }
}

QString hostileText() {
    QString s = QStringLiteral("it's \"quoted\" \\back\\slash <tag> &amp; ภาษาไทย ๑๒๓ ");
    for (char16_t c : {u'\x01', u'\x1F', u'\t', u'\n', u'\r', u'\uFFFE', u'\uF780', u'\xE9'})
        s += QChar(c);
    // The character outside the BMP is stored as a surrogate pair of two UTF-16 units.
    s += QString::fromUtf16(u"\U0001F600 \\u0041 end");
    return s;
}

// Every field type, a row of nulls, a row of empty values, and a change log.
QByteArray everyTypePacket() {
    TClientDataSet ds;
    const std::pair<const char*, TFieldType> defs[] = {
        {"FSTR", ftString},     {"FWSTR", ftWideString}, {"FFIX", ftFixedChar}, {"FGUID", ftGuid},
        {"FSMALL", ftSmallint}, {"FINT", ftInteger},     {"FWORD", ftWord},     {"FLARGE", ftLargeint},
        {"FAUTO", ftAutoInc},   {"FBOOL", ftBoolean},    {"FFLOAT", ftFloat},   {"FCURR", ftCurrency},
        {"FBCD", ftBCD},        {"FFMT", ftFMTBcd},      {"FDATE", ftDate},     {"FTIME", ftTime},
        {"FDT", ftDateTime},    {"FTS", ftTimeStamp},    {"FMEMO", ftMemo},     {"FFMEMO", ftFmtMemo},
        {"FBLOB", ftBlob},      {"FGRAPH", ftGraphic},   {"FBYTES", ftBytes},   {"FVBYTES", ftVarBytes}};
    for (const auto& [name, type] : defs)
        ds.FieldDefs().Add(QString::fromLatin1(name), type, IsStringFieldType(type) ? 300 : 0);
    // Indexes 12 and 13 are FBCD and FFMT in the order of defs, so reordering defs must move these
    // lines too.
    ds.FieldDefs()[12].Size = 4;
    ds.FieldDefs()[12].Precision = 19;
    ds.FieldDefs()[13].Size = 2;
    ds.CreateDataSet();
    // The values sit at or near the edges of their types: the smallest smallint, the largest int
    // and word, an int64 one above its minimum, 0.1 + 0.2 (which is not the double 0.3), extreme
    // raw currency values, a leap day and the last millisecond of a day.
    ds.AppendRecord({hostileText(),
                     hostileText(),
                     QStringLiteral("AB  "),
                     QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
                     -32768,
                     2147483647,
                     65535,
                     static_cast<std::int64_t>(-9223372036854775807LL),
                     7,
                     true,
                     0.1 + 0.2,
                     Currency::fromRaw(-9223372036854775807LL),
                     Currency::fromRaw(123456789012340001LL),
                     Currency::fromRaw(1),
                     TVariant::fromDateTime(EncodeDate(2024, 2, 29)),
                     TVariant::fromDateTime(EncodeTime(23, 59, 59, 999)),
                     TVariant::fromDateTime(EncodeDate(1899, 12, 29) + EncodeTime(6, 0, 0, 1)),
                     TVariant::fromDateTime(EncodeDate(9999, 12, 31) + EncodeTime(13, 5, 7, 123)),
                     QStringLiteral("line1\r\nบรรทัด\x01"),
                     QStringLiteral("{\\rtf1}"),
                     QByteArray("\x00\x01\xFF\x00zz", 6),
                     QByteArray("\x89PNG", 4),
                     QByteArray(1, '\0'),
                     QByteArray(300, 'v')});
    // No values, so every field is null.
    ds.AppendRecord({});
    // Empty strings and bytes, zeros, false, and -0.0, which describe tells apart from 0.0.
    ds.AppendRecord({QString(),
                     QString(),
                     QString(),
                     QString(),
                     0,
                     0,
                     0,
                     0,
                     0,
                     false,
                     -0.0,
                     Currency(),
                     Currency::fromRaw(-1),
                     Currency::fromRaw(-10000),
                     TVariant::fromDateTime(EncodeDate(1, 1, 1)),
                     TVariant::fromDateTime(0.0),
                     TVariant::fromDateTime(EncodeDate(1800, 6, 1) - EncodeTime(6, 0, 0, 0)),
                     TVariant::fromDateTime(0.0),
                     QString(),
                     QString(),
                     QByteArray(),
                     QByteArray(),
                     QByteArray(),
                     QByteArray()});
    // The three rows become the base. The edit, delete and append that follow go into the change
    // log, which the packet then carries as row states.
    ds.MergeChangeLog();
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("FINT")).SetAsInteger(-1);
    ds.FieldByName(QStringLiteral("FWSTR")).SetAsString(QStringLiteral("แก้ไข"));
    ds.Post();
    ds.Last();
    // Last is the row of empty values, so the delete removes that row.
    ds.Delete();
    // Only the first field is set; the others stay null.
    ds.AppendRecord({QStringLiteral("new")});
    return ds.Data();
}

// Nested details two levels deep, odd field names, and changes at each level.
QByteArray nestedPacket() {
    // Field names here are not plain identifiers: one has parentheses, one is Thai, and a detail
    // field is named RowState, the same as the attribute that carries row states.
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("SUM(X)"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("ชื่อ"), ftWideString, 10);
    TFieldDef& lines = ds.FieldDefs().Add(QStringLiteral("qyLines"), ftDataSet);
    lines.ChildDefs().Add(QStringLiteral("RowState"), ftInteger);
    lines.ChildDefs().Add(QStringLiteral("AMT"), ftBCD, 4);
    TFieldDef& deep = lines.ChildDefs().Add(QStringLiteral("qyDeep"), ftDataSet);
    deep.ChildDefs().Add(QStringLiteral("D"), ftString, 5);
    // This nested field never gets a row, so each master row has an empty detail list.
    ds.FieldDefs().Add(QStringLiteral("qyEmpty"), ftDataSet).ChildDefs().Add(QStringLiteral("E"), ftInteger);
    ds.CreateDataSet();
    // Master row r gets r + 1 detail rows, each with one deep row: 1, 2 and 3 detail rows in all.
    for (int r = 0; r < 3; ++r) {
        ds.Append();
        ds.Field(0).SetAsInteger(r);
        ds.Field(1).SetAsString(QStringLiteral("ไทย%1").arg(r));
        TClientDataSet* det = ds.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
        for (int k = 0; k < r + 1; ++k) {
            det->Append();
            det->Field(0).SetAsInteger(k);
            det->Field(1).SetAsString(QStringLiteral("%1.25").arg(k));
            det->FieldByName(QStringLiteral("qyDeep"))
                .NestedDataSet()
                ->AppendRecord({QStringLiteral("d<&>")});
            det->Post();
        }
        ds.Post();
    }
    ds.MergeChangeLog();
    ds.First();
    TClientDataSet* det = ds.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
    // The detail's edit and its appended row are made while the master is being edited, and the
    // master's Post follows them, so changes exist at both levels.
    ds.Edit();
    det->First();
    det->Edit();
    det->Field(1).SetAsString(QStringLiteral("9"));
    det->Post();
    det->AppendRecord({5, QStringLiteral("1")});
    ds.Post();
    return ds.Data();
}

// Enough rows that a row crosses the scanner's reads of the device.
QByteArray manyRowsPacket() {
    // Written straight through TDataPacketWriter, without a dataset. 3000 rows make rows cross the
    // boundaries of the scanner's device reads.
    std::vector<TPacketField> fields(3);
    fields[0].Name = QStringLiteral("K");
    fields[0].DataType = ftLargeint;
    fields[1].Name = QStringLiteral("NAME");
    fields[1].DataType = ftWideString;
    fields[1].Size = 60;
    fields[2].Name = QStringLiteral("AMT");
    fields[2].DataType = ftBCD;
    fields[2].Size = 4;
    fields[2].Precision = 19;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDataPacketWriter writer(buffer, fields);
    for (int k = 0; k < 3000; ++k)
        writer.WriteRow({TVariant(std::int64_t(k) * 1000003), TVariant(QStringLiteral("สินค้า %1 &").arg(k)),
                         TVariant(Currency::fromRaw(k * 2501LL - 7))});
    writer.Finish();
    return bytes;
}

// Only the first match is replaced. An empty result means `from` was not found, and the tests skip
// empty variants, so no case is read from bytes it did not make.
QByteArray replaced(QByteArray bytes, const char* from, const char* to) {
    const qsizetype at = bytes.indexOf(from);
    if (at < 0)
        return {};
    return bytes.replace(at, static_cast<qsizetype>(std::strlen(from)), to);
}

struct Variant {
    const char* what;
    QByteArray bytes;
};

// The packet as written, altered in the ways listed, and cut short or changed in one byte at about
// `spots` places.
std::vector<Variant> variantsOf(const QByteArray& good, int spots) {
    // Offset just past "<ROWDATA>". Many variants below change only good.mid(rows) and prepend the
    // header again, so the change lands in the first row and not in the field list.
    const qsizetype rows = good.indexOf("<ROWDATA>") + 9;
    std::vector<Variant> out = {
        {"as written", good},
        {"a byte-order mark", "\xEF\xBB\xBF" + good},
        {"blanks between rows", QByteArray(good).replace("/><ROW", "/>\n  <ROW")},
        {"line ends of another system", QByteArray(good).replace("/><ROW", "/>\r\n<ROW")},
        {"two blanks before an attribute", replaced(good.mid(rows), " ", "  ").prepend(good.left(rows))},
        {"single quotes",
         QByteArray(good.left(rows)) + replaced(good.mid(rows), "=\"", "='").replace("\" ", "' ")},
        {"a comment among rows", replaced(good, "/><ROW", "/><!-- note --><ROW")},
        {"a comment in the header", replaced(good, "<METADATA>", "<METADATA><!-- -->")},
        {"a processing instruction among rows", replaced(good, "/><ROW", "/><?pi x?><ROW")},
        {"a DTD with an entity",
         replaced(good, "<DATAPACKET", "<!DOCTYPE DATAPACKET [<!ENTITY e \"1\">]><DATAPACKET")},
        {"a decimal reference", replaced(good.mid(rows), "=\"", "=\"&#51;").prepend(good.left(rows))},
        {"a hexadecimal reference", replaced(good.mid(rows), "=\"", "=\"&#x33;").prepend(good.left(rows))},
        {"an apostrophe reference", replaced(good.mid(rows), "=\"", "=\"&apos;").prepend(good.left(rows))},
        {"an unknown entity", replaced(good.mid(rows), "=\"", "=\"&zz;").prepend(good.left(rows))},
        {"a reference to no character", replaced(good.mid(rows), "=\"", "=\"&#0;").prepend(good.left(rows))},
        {"an unclosed reference", replaced(good.mid(rows), "=\"", "=\"&amp").prepend(good.left(rows))},
        {"a raw control character", replaced(good.mid(rows), "=\"", "=\"\x01").prepend(good.left(rows))},
        {"a raw tab", replaced(good.mid(rows), "=\"", "=\"\t").prepend(good.left(rows))},
        {"markup in a value", replaced(good.mid(rows), "=\"", "=\"<").prepend(good.left(rows))},
        {"broken UTF-8", replaced(good.mid(rows), "=\"", "=\"\xC3\x28").prepend(good.left(rows))},
        {"an overlong UTF-8 sequence",
         replaced(good.mid(rows), "=\"", "=\"\xC0\xAF").prepend(good.left(rows))},
        {"a surrogate in UTF-8", replaced(good.mid(rows), "=\"", "=\"\xED\xA0\x80").prepend(good.left(rows))},
        {"U+FFFF", replaced(good.mid(rows), "=\"", "=\"\xEF\xBF\xBF").prepend(good.left(rows))},
        {"a letter in front of a value", replaced(good.mid(rows), "=\"", "=\"x").prepend(good.left(rows))},
        {"a plus sign in front of a value", replaced(good.mid(rows), "=\"", "=\"+").prepend(good.left(rows))},
        {"a blank in front of a value", replaced(good.mid(rows), "=\"", "=\" ").prepend(good.left(rows))},
        {"a long number",
         replaced(good.mid(rows), "=\"", "=\"1234567890123456789012").prepend(good.left(rows))},
        {"a RowState", replaced(good, "<ROW ", "<ROW RowState=\"4\" ")},
        {"a signed RowState", replaced(good, "<ROW ", "<ROW RowState=\"+4\" ")},
        {"a bad RowState", replaced(good, "<ROW ", "<ROW RowState=\"x\" ")},
        {"RowState twice", replaced(good, "<ROW ", "<ROW RowState=\"4\" RowState=\"4\" ")},
        {"an unknown attribute", replaced(good, "<ROW ", "<ROW QQQ=\"1\" ")},
        {"an attribute twice",
         [&] {
             // a is just after the first "<ROW "; e is the closing quote of that row's first
             // attribute value. Inserting that attribute text again repeats it. a < 5 means "<ROW
             // " was not found, since -1 + 5 is 4.
             const qsizetype a = good.indexOf("<ROW ") + 5;
             const qsizetype e = good.indexOf('"', good.indexOf("=\"", a) + 2);
             if (a < 5 || e < 0)
                 return QByteArray();
             return QByteArray(good).insert(a, good.mid(a, e - a + 1) + ' ');
         }()},
        {"an unknown element in a row", replaced(good, "/><ROW", "><X/></ROW><ROW")},
        {"an element of another name", replaced(good, "<ROW ", "<ROWX ")},
        {"text in a row", replaced(good, "/><ROW", ">text</ROW><ROW")},
        {"a namespace on ROWDATA",
         replaced(good, "<ROWDATA>", "<n:ROWDATA xmlns:n=\"u\">").replace("</ROWDATA>", "</n:ROWDATA>")},
        {"ROWDATA with an attribute", replaced(good, "<ROWDATA>", "<ROWDATA a=\"1\">")},
        {"an empty ROWDATA", good.left(rows - 9) + "<ROWDATA/></DATAPACKET>"},
        {"no ROWDATA", good.left(rows - 9) + "</DATAPACKET>"},
        {"a row after the end", QByteArray(good).replace("</DATAPACKET>", "</DATAPACKET><ROW/>")},
        {"a comment after the end", QByteArray(good).replace("</DATAPACKET>", "</DATAPACKET><!-- x -->")},
        {"garbage after the end", good + "x"},
        {"no end", good.left(good.indexOf("</ROWDATA>"))},
        {"no document end", good.left(good.indexOf("</DATAPACKET>"))},
        {"mismatched end", replaced(good, "</ROWDATA>", "</ROWDATAX>")},
    };
    // Cut short everywhere in the rows (every byte of a short packet).
    const qsizetype step = std::max<qsizetype>(1, (good.size() - rows) / spots);
    for (qsizetype at = rows - 12; at < good.size(); at += step)
        out.push_back({"cut short", good.left(at)});
    // One byte changed, here and there.
    for (qsizetype at = rows; at < good.size(); at += step * 3 + 1)
        for (const char c : {'"', '<', '>', '/', '=', '\0', '\xFF', 'A'}) {
            QByteArray b = good;
            b[at] = c;
            out.push_back({"a byte changed", b});
        }
    return out;
}

struct Good {
    const char* what;
    QByteArray bytes;
    int spots;
};

// The two small packets are varied at about 150 places. The 3000-row packet is varied at only 8,
// since each variant of it is large.
std::vector<Good> goodPackets() {
    return {{"every field type and a change log", everyTypePacket(), 150},
            {"nested details", nestedPacket(), 150},
            {"many rows", manyRowsPacket(), 8}};
}

// For every variant, Fast and General must agree on the field count, each row, the end text and
// the SkipRow count. ASSERT stops at the first row that differs, so one fault does not print
// thousands of rows.
TEST(PacketScanner, ReadsWhatTheXmlReaderReads) {
    for (const Good& g : goodPackets()) {
        for (const Variant& v : variantsOf(g.bytes, g.spots)) {
            if (v.bytes.isEmpty())
                continue;
            const QString where = QStringLiteral("%1, %2 (%3 bytes)")
                                      .arg(QLatin1String(g.what), QLatin1String(v.what))
                                      .arg(v.bytes.size());
            const Outcome fast = readAll(v.bytes, TPacketReading::Fast);
            const Outcome general = readAll(v.bytes, TPacketReading::General);
            ASSERT_EQ(fast.fields, general.fields) << qPrintable(where);
            ASSERT_EQ(fast.rows.size(), general.rows.size()) << qPrintable(where) << "\n"
                                                             << qPrintable(general.end);
            for (qsizetype i = 0; i < fast.rows.size(); ++i)
                ASSERT_EQ(fast.rows[i], general.rows[i]) << qPrintable(where) << " row " << i;
            EXPECT_EQ(fast.end, general.end) << qPrintable(where);
            EXPECT_EQ(countAll(v.bytes, TPacketReading::Fast), countAll(v.bytes, TPacketReading::General))
                << qPrintable(where);
        }
    }
}

// Rows and values cut at every place between two reads are read as the XML reader reads them.
TEST(PacketScanner, ReadsFilesThatGiveFewBytesAtEachRead) {
    for (const Good& g : goodPackets()) {
        const Outcome general = readAll(g.bytes, TPacketReading::General);
        // Pieces of 1 and 7 bytes cut inside every name, value and reference. 4093 gives larger
        // reads that still cut rows.
        for (const qint64 piece : {1, 7, 4093}) {
            if (piece == 1 && g.bytes.size() > 100000)
                continue; // cut everywhere already by the smaller packets
            SCOPED_TRACE(piece);
            const Outcome fast = readAll(g.bytes, TPacketReading::Fast, piece);
            EXPECT_TRUE(fast.scanned) << g.what << ": the XML reader took over";
            // Proves the device really was read in pieces, e.g. 1-byte pieces over 50,000 bytes of
            // rows need at least 50,000 reads.
            EXPECT_GE(fast.reads, (g.bytes.size() - g.bytes.indexOf("<ROWDATA>") - 9) / piece)
                << g.what << ": the rows were read in larger pieces";
            EXPECT_EQ(fast.fields, general.fields) << g.what;
            EXPECT_EQ(fast.rows, general.rows) << g.what;
            EXPECT_EQ(fast.end, general.end) << g.what;
        }
        // Damaged variants, at a quarter of the places, read 13 bytes at a time must also end as
        // the XML reader ends.
        for (const Variant& v : variantsOf(g.bytes, g.spots / 4)) {
            const Outcome fast = readAll(v.bytes, TPacketReading::Fast, 13);
            const Outcome xml = readAll(v.bytes, TPacketReading::General, 13);
            EXPECT_EQ(fast.rows, xml.rows) << g.what << ", " << v.what;
            EXPECT_EQ(fast.end, xml.end) << g.what << ", " << v.what;
        }
    }
}

// Whatever the writer writes, the scanner reads to the end with no error and no hand-over. The
// General reader never reports Scanning.
TEST(PacketScanner, ScansWhatTheWriterWritesToTheEnd) {
    for (const Good& g : goodPackets()) {
        const Outcome fast = readAll(g.bytes, TPacketReading::Fast);
        EXPECT_EQ(fast.end, QStringLiteral("end")) << g.what;
        EXPECT_TRUE(fast.scanned) << g.what << ": the XML reader took over";
        EXPECT_FALSE(fast.rows.isEmpty()) << g.what;
        EXPECT_FALSE(readAll(g.bytes, TPacketReading::General).scanned) << g.what;
    }
}

// Rows read by the scanner and written again give the same bytes.
TEST(PacketScanner, RowsReadAreWrittenToTheSameBytes) {
    // Fields taken from the reader go to the writer. Equal bytes show the scanner kept every
    // value, row state and nested row exactly.
    for (const Good& g : goodPackets()) {
        QBuffer in;
        in.setData(g.bytes);
        in.open(QIODevice::ReadOnly);
        TDataPacketReader reader(in, {}, TPacketReading::Fast);
        QByteArray again;
        QBuffer out(&again);
        out.open(QIODevice::WriteOnly);
        TDataPacketWriter writer(out, reader.Fields());
        TPacketRow row;
        while (reader.ReadRow(row))
            writer.WriteRow(row);
        writer.Finish();
        EXPECT_TRUE(reader.Scanning()) << g.what;
        EXPECT_EQ(again, g.bytes) << g.what;
    }
}

// A device that cannot go back is read by the XML reader alone.
TEST(PacketScanner, SequentialDevicesAreReadByTheXmlReader) {
    const QByteArray bytes = nestedPacket();
    int ends[2];
    // The whole packet goes into the pipe in one write and the write end is closed before reading,
    // so the reader meets end of file at the packet's end.
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
    ::close(ends[1]);
    QFile pipe;
    ASSERT_TRUE(pipe.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    ASSERT_TRUE(pipe.isSequential());
    // No reading mode is given, so the rows read from a pipe are compared with the Fast rows from
    // a buffer.
    TDataPacketReader reader(pipe, {});
    QStringList rows;
    TPacketRow row;
    while (reader.ReadRow(row))
        rows << describe(row);
    EXPECT_FALSE(reader.Scanning());
    EXPECT_EQ(rows, readAll(bytes, TPacketReading::Fast).rows);
}

const QByteArray writersDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// A packet laid out as the writer lays it out, with the given field list and rows, behind the given
// start (the XML declaration).
QByteArray packetOf(const QByteArray& fields, const QByteArray& rows,
                    const QByteArray& start = writersDeclaration) {
    return start + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// Fields that repeat a name (letter case ignored, as a restore maps fields to columns) cannot be
// told apart by name: both readers refuse the packet, naming the field.
TEST(PacketScanner, FieldsThatRepeatANameAreRefusedByBothReaders) {
    // Small fragments that the cases below combine: two integer fields, a nested field builder,
    // and rows for them. A nested field's rows sit in an element named after the field, as ROWL
    // elements.
    const QByteArray n = R"(<FIELD attrname="N" fieldtype="i4"/>)";
    const QByteArray c = R"(<FIELD attrname="C" fieldtype="i4"/>)";
    const auto nested = [](const QByteArray& name, const QByteArray& children) -> QByteArray {
        return R"(<FIELD attrname=")" + name + R"(" fieldtype="nested"><FIELDS>)" + children +
               "</FIELDS></FIELD>";
    };
    const QByteArray row = R"(<ROW N="1"/>)";
    const QByteArray nestedRow = R"(<ROW N="1"><L><ROWL C="5"/></L></ROW>)";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString end; // the reason given, or "end" for a packet read
    };
    // Names are compared ignoring case, so the Kelvin sign U+212A clashes with 'k', yet the test
    // expects 'Ä' and 'ä' to be read. A repeat in a later field list counts, while the same name
    // at two nesting levels does not.
    const Case cases[] = {
        {"a name twice", packetOf(n + R"(<FIELD attrname="N" fieldtype="string" WIDTH="5"/>)", row),
         QStringLiteral("two fields named 'N'")},
        {"a nested field's name twice", packetOf(n + nested("L", c) + nested("L", c), nestedRow),
         QStringLiteral("two fields named 'L'")},
        {"a name twice among a nested field's fields", packetOf(n + nested("L", c + c), nestedRow),
         QStringLiteral("two fields named 'C'")},
        {"a name twice in another case",
         packetOf(R"(<FIELD attrname="Name" fieldtype="i4"/><FIELD attrname="NAME" fieldtype="i4"/>)",
                  R"(<ROW Name="1"/>)"),
         QStringLiteral("two fields named 'Name' and 'NAME'")},
        {"a nested field's fields in another case",
         packetOf(n + nested("L", c + R"(<FIELD attrname="c" fieldtype="i4"/>)"), nestedRow),
         QStringLiteral("two fields named 'C' and 'c'")},
        {"a sign that is a letter in another case",
         packetOf(
             R"(<FIELD attrname="k" fieldtype="i4"/><FIELD attrname="&#x212A;" fieldtype="i4" rowattr="_zv1"/>)",
             R"(<ROW k="1"/>)"),
         QStringLiteral("two fields named 'k' and '\u212A'")},
        {"a letter of another script in another case",
         packetOf(R"(<FIELD attrname="&#xC4;" fieldtype="i4" rowattr="_zv0"/>)"
                  R"(<FIELD attrname="&#xE4;" fieldtype="i4" rowattr="_zv1"/>)",
                  R"(<ROW _zv0="1" _zv1="2"/>)"),
         QStringLiteral("end")},
        {"a name of an earlier field list", packetOf(n + "</FIELDS><FIELDS>" + n, row),
         QStringLiteral("two fields named 'N'")},
        {"a name at two levels",
         packetOf(n + nested("L", n + c), R"(<ROW N="1"><L><ROWL N="2" C="5"/></L></ROW>)"),
         QStringLiteral("end")},
    };
    for (const Case& k : cases) {
        const QString end = k.end == QStringLiteral("end")
                                ? k.end
                                : QStringLiteral("p.cds is damaged: %1 (line 1)").arg(k.end);
        const Outcome fast = readAll(k.bytes, TPacketReading::Fast);
        const Outcome general = readAll(k.bytes, TPacketReading::General);
        EXPECT_EQ(general.end.toStdString(), end.toStdString()) << k.what;
        EXPECT_EQ(fast.end.toStdString(), end.toStdString()) << k.what;
        EXPECT_EQ(fast.rows, general.rows) << k.what;
        EXPECT_EQ(countAll(k.bytes, TPacketReading::Fast), countAll(k.bytes, TPacketReading::General))
            << k.what;
        // A refused packet gives no rows from the XML reader. Fast rows are held equal to these
        // above.
        if (end != QStringLiteral("end")) {
            EXPECT_TRUE(general.rows.isEmpty()) << k.what;
        }
    }
}

// The XML reader decodes a packet as its start (a byte-order mark, the declared encoding) says; the
// scanner reads UTF-8 alone and leaves a packet in any other encoding to it: both give the same rows,
// also when the scanner gives up after a row.
TEST(PacketScanner, PacketsInAnotherEncodingAreReadAsTheXmlReaderReadsThem) {
    // Scanned: the scanner reads to the end and the rows match UTF-8. ByXmlReader: the XML reader
    // decodes the packet another way, so the rows differ from UTF-8. Refused: the XML reader ends
    // with an error.
    enum Expect { Scanned, ByXmlReader, Refused };
    struct Case {
        const char* what;
        QByteArray start;
        Expect expect;
    };
    const Case cases[] = {
        {"no declaration", "", Scanned},
        {"a declaration without an encoding", R"(<?xml version="1.0"?>)", Scanned},
        {"the writer's declaration", writersDeclaration, Scanned},
        {"UTF-8 in lower case", R"(<?xml version="1.0" encoding="utf-8"?>)", Scanned},
        {"UTF8 in single quotes", R"(<?xml version='1.0' encoding='UTF8'?>)", Scanned},
        {"UTF-8 with an underscore", R"(<?xml version="1.0" encoding="Utf_8" standalone="no"?>)", Scanned},
        {"another name of UTF-8", R"(<?xml version="1.0" encoding="unicode-1-1-utf-8"?>)", Scanned},
        {"blanks around the parts",
         "<?xml  version = \"1.0\"\r\n\tencoding = 'utf-8'  standalone = 'yes' ?>\n", Scanned},
        {"a byte-order mark", "\xEF\xBB\xBF", Scanned},
        {"a byte-order mark and the writer's declaration", "\xEF\xBB\xBF" + writersDeclaration, Scanned},
        {"a byte-order mark and UTF-8 in lower case",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>", Scanned},
        {"UTF-7", R"(<?xml version="1.0" encoding="UTF-7"?>)", ByXmlReader},
        {"UTF-7 in lower case and single quotes",
         R"(<?xml version='1.0' encoding='utf-7' standalone='yes'?>)", ByXmlReader},
        {"ISO-8859-1", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", ByXmlReader},
        {"latin1", R"(<?xml version="1.0" encoding="latin1"?>)", ByXmlReader},
        {"windows-874", R"(<?xml version="1.0" encoding="windows-874"?>)", ByXmlReader},
        {"TIS-620", R"(<?xml version="1.0" encoding="TIS-620"?>)", ByXmlReader},
        {"US-ASCII", R"(<?xml version="1.0" encoding="US-ASCII"?>)", ByXmlReader},
        {"a byte-order mark and ISO-8859-1", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
         Refused},
        {"UTF-16 over single bytes", R"(<?xml version="1.0" encoding="UTF-16"?>)", Refused},
        {"an unknown encoding", R"(<?xml version="1.0" encoding="x-unknown"?>)", Refused},
        {"no encoding name", R"(<?xml version="1.0" encoding="8bit"?>)", Refused},
        {"a declaration after a blank", R"( <?xml version="1.0" encoding="UTF-7"?>)", Refused},
    };
    const QByteArray fields = R"(<FIELD attrname="S" fieldtype="string.uni" WIDTH="40"/>)";
    // "+ é é" in UTF-7, "+- +AOk- Ã©" in ISO-8859-1, Thai letters in windows-874; then a zero-width
    // no-break space, which is no byte-order mark within the text.
    const QByteArray value = "+- +AOk- \xC3\xA9 \xEF\xBB\xBF";
    const QByteArray row = "<ROW S=\"" + value + "\"/>";
    // Two rows in the writer's layout, which the scanner reads whole.
    const QByteArray writers = row + row;
    // The second row's blanks make the scanner give up after the first.
    const QByteArray mixed = row + "<ROW  S=\"" + value + "\"/>";
    // The rows as UTF-8 decodes them, read under the writer's declaration: the reference for
    // Scanned cases.
    const QStringList asUtf8 = readAll(packetOf(fields, writers), TPacketReading::General).rows;
    ASSERT_EQ(asUtf8.size(), 2);
    for (const Case& k : cases) {
        for (const QByteArray& rows : {writers, mixed}) {
            const QByteArray bytes = packetOf(fields, rows, k.start);
            const char* layout = rows == writers ? "in the writer's layout" : "in two layouts";
            const Outcome fast = readAll(bytes, TPacketReading::Fast);
            const Outcome general = readAll(bytes, TPacketReading::General);
            EXPECT_EQ(fast.fields, general.fields) << k.what << ", " << layout;
            EXPECT_EQ(joined(fast.rows), joined(general.rows)) << k.what << ", " << layout;
            EXPECT_EQ(fast.end.toStdString(), general.end.toStdString()) << k.what << ", " << layout;
            EXPECT_EQ(countAll(bytes, TPacketReading::Fast), countAll(bytes, TPacketReading::General))
                << k.what << ", " << layout;
            // Only Refused cases end with an error; every other start is read to the end.
            EXPECT_EQ(general.end == QStringLiteral("end"), k.expect != Refused)
                << k.what << ", " << layout << ": " << general.end.toStdString();
            if (k.expect != Refused) {
                // The value's bytes decode differently under each encoding that is not UTF-8, so
                // only Scanned cases give the UTF-8 rows.
                EXPECT_EQ(general.rows == asUtf8, k.expect == Scanned) << k.what << ", " << layout;
            }
            // Checked only for the writer's layout, since the second row of the mixed rows makes
            // the scanner give up.
            if (rows == writers) {
                EXPECT_EQ(fast.scanned, k.expect == Scanned) << k.what;
            }
        }
    }
    // Packets of every kind under each name of UTF-8 are scanned to their end.
    for (const Case& k : cases) {
        if (k.expect != Scanned)
            continue;
        for (const Good& g : goodPackets()) {
            ASSERT_TRUE(g.bytes.startsWith(writersDeclaration)) << g.what;
            // Swaps the writer's declaration for each start that counts as UTF-8. The rows must
            // match those read under the writer's own declaration.
            const QByteArray bytes = k.start + g.bytes.mid(writersDeclaration.size());
            const Outcome fast = readAll(bytes, TPacketReading::Fast);
            const Outcome general = readAll(bytes, TPacketReading::General);
            EXPECT_TRUE(fast.scanned) << k.what << ", " << g.what;
            EXPECT_EQ(joined(fast.rows), joined(general.rows)) << k.what << ", " << g.what;
            EXPECT_EQ(joined(general.rows), joined(readAll(g.bytes, TPacketReading::General).rows))
                << k.what << ", " << g.what;
            EXPECT_EQ(fast.end, QStringLiteral("end")) << k.what << ", " << g.what;
        }
    }
}

TEST(PacketWriter, AFullDiskIsReportedWithTheSystemsReasonAndTheFile) {
    // Each write to /dev/full fails with ENOSPC. The error may come from WriteRow or from Finish,
    // and both are inside the try. The message must name the device and the system's text for
    // ENOSPC.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    std::vector<TPacketField> fields(1);
    fields[0].Name = QStringLiteral("N");
    fields[0].DataType = ftInteger;
    try {
        TDataPacketWriter writer(full, fields);
        writer.WriteRow({TVariant(1)});
        writer.Finish();
        ADD_FAILURE() << "the write to a full device was not reported";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot write the data packet /dev/full: ") +
                                   QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
}

} // namespace
