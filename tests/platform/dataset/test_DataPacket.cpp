// XML data packets: every field type round trip, change log, nested rows, escapes, refusals and
// row-by-row streaming.
#include "SourceFiles.h"
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace zv;

namespace {

// Builds text that is hard to escape: quotes, backslashes, XML markup, a literal entity, non-Latin
// letters and digits, control characters including tab, LF and CR, two unusual code points, and a
// literal backslash-u sequence that must not be read back as an escape.
QString hostileText() {
    QString s = QStringLiteral("it's \"quoted\" \\back\\slash 100% a_b <tag> &amp; ");
    s += QStringLiteral("ภาษาไทย ๑๒๓ ");
    for (char16_t c :
         {u'\x01', u'\x08', u'\x0B', u'\x0C', u'\x1F', u'\t', u'\n', u'\r', u'\uFFFE', u'\uF780'})
        s += QChar(c);
    s += QStringLiteral("\\u0041 end");
    return s;
}

class PacketRoundTrip : public ::testing::Test {
protected:
    // One field of each type in src; the tests fill it and compare what dst loads.
    void SetUp() override {
        struct Def {
            const char* name;
            TFieldType type;
            int size;
        };
        const Def defs[] = {
            {"FSTR", ftString, 20},    {"FWSTR", ftWideString, 300}, {"FFIX", ftFixedChar, 4},
            {"FSMALL", ftSmallint, 0}, {"FINT", ftInteger, 0},       {"FWORD", ftWord, 0},
            {"FLARGE", ftLargeint, 0}, {"FAUTO", ftAutoInc, 0},      {"FBOOL", ftBoolean, 0},
            {"FFLOAT", ftFloat, 0},    {"FCURR", ftCurrency, 0},     {"FBCD", ftBCD, 4},
            {"FFMT", ftFMTBcd, 2},     {"FDATE", ftDate, 0},         {"FTIME", ftTime, 0},
            {"FDT", ftDateTime, 0},    {"FTS", ftTimeStamp, 0},      {"FMEMO", ftMemo, 0},
            {"FBLOB", ftBlob, 0},      {"FGRAPH", ftGraphic, 0},     {"FBYTES", ftVarBytes, 16}};
        for (const auto& d : defs)
            src.FieldDefs().Add(QString::fromLatin1(d.name), d.type, d.size);
        // Index 11 is FBCD. Its precision of 19 is written as WIDTH in the field list.
        src.FieldDefs()[11].Precision = 19;
        src.CreateDataSet();
    }

    // Writes src into a buffer, keeps the bytes for checks of the XML text, rewinds, and loads the
    // same bytes into dst.
    void roundTrip() {
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        src.SaveToStream(buf);
        bytes = buf.data();
        buf.seek(0);
        dst.LoadFromStream(buf);
    }

    // A row of every type, a row of nulls and a row of empty values.
    void fillEveryType() {
        src.Append();
        src.FieldByName(QStringLiteral("FSTR")).SetAsString(QStringLiteral("abc"));
        src.FieldByName(QStringLiteral("FWSTR")).SetAsString(hostileText());
        src.FieldByName(QStringLiteral("FFIX")).SetAsString(QStringLiteral("AB  "));
        // Values at the edges of their types: the smallest smallint, the largest integer and word,
        // and an int64 one above the minimum.
        src.FieldByName(QStringLiteral("FSMALL")).SetAsInteger(-32768);
        src.FieldByName(QStringLiteral("FINT")).SetAsInteger(2147483647);
        src.FieldByName(QStringLiteral("FWORD")).SetAsInteger(65535);
        src.FieldByName(QStringLiteral("FLARGE")).SetAsLargeInt(-9223372036854775807LL);
        src.FieldByName(QStringLiteral("FAUTO")).SetAsInteger(7);
        src.FieldByName(QStringLiteral("FBOOL")).SetAsBoolean(false);
        // 0.1 + 0.2 is not exactly 0.3, so the float comes back equal only if it is written at
        // full precision.
        src.FieldByName(QStringLiteral("FFLOAT")).SetAsFloat(0.1 + 0.2);
        // Raw -9223372036854775807 is the lowest raw value that still has a positive counterpart.
        src.FieldByName(QStringLiteral("FCURR")).SetAsString(QStringLiteral("-922337203685477.5807"));
        src.FieldByName(QStringLiteral("FBCD")).SetAsString(QStringLiteral("12345678901234.0001"));
        src.FieldByName(QStringLiteral("FFMT")).SetAsString(QStringLiteral("0.0001"));
        // 2567 - 543 is 2024, a leap year, so 29 February is a valid date.
        src.FieldByName(QStringLiteral("FDATE")).SetAsDateTime(EncodeDate(2567 - 543, 2, 29));
        src.FieldByName(QStringLiteral("FTIME")).SetAsDateTime(EncodeTime(23, 59, 59, 999));
        src.FieldByName(QStringLiteral("FDT"))
            .SetAsDateTime(EncodeDate(1999, 12, 31) + EncodeTime(6, 0, 0, 1));
        src.FieldByName(QStringLiteral("FTS"))
            .SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 5, 7, 123));
        // The memo holds CR LF, non-Latin letters, a control character and a trailing NUL.
        src.FieldByName(QStringLiteral("FMEMO")).SetAsString(QStringLiteral("line1\r\nบรรทัด\x01") + QChar(0));
        src.FieldByName(QStringLiteral("FBLOB")).SetAsBytes(blob);
        src.FieldByName(QStringLiteral("FGRAPH")).SetAsBytes(QByteArray("\x89PNG", 4));
        // The blob fields hold zero bytes and 0xFF bytes, so binary data must not be handled as
        // text.
        src.FieldByName(QStringLiteral("FBYTES")).SetAsBytes(QByteArray(1, '\0'));
        src.Post();
        src.AppendRecord({}); // every field null
        // The third row has empty values, which must stay apart from the nulls of the second row.
        src.Append();
        src.FieldByName(QStringLiteral("FSTR")).SetAsString(QString());
        src.FieldByName(QStringLiteral("FMEMO")).SetAsString(QString());
        src.FieldByName(QStringLiteral("FBLOB")).SetAsBytes(QByteArray());
        src.Post();
        // Merged so that the three rows count as loaded. The packet then carries no change log.
        src.MergeChangeLog();
    }

    // fillEveryType, then the first row changed in one field, the last deleted and a row appended.
    void fillWithChangeLog(const QString& field, const TVariant& value) {
        fillEveryType();
        // Row 1 is modified, the last row (the one with empty values) is deleted, and a new row is
        // appended, giving three logged changes.
        src.SetRecNo(1);
        src.Edit();
        src.FieldByName(field).SetValue(value);
        src.Post();
        src.Last();
        src.Delete();
        // Only the first two fields get values; the rest stay null.
        src.AppendRecord({QStringLiteral("new"), hostileText()});
    }

    TClientDataSet src, dst;
    QByteArray bytes;
    const QByteArray blob{"\x00\x01\xFF\x00zz", 6};
};

TEST_F(PacketRoundTrip, EveryFieldTypeKeepsItsValue) {
    fillEveryType();
    roundTrip();

    ASSERT_EQ(dst.FieldCount(), src.FieldCount());
    for (int i = 0; i < src.FieldCount(); ++i) {
        EXPECT_EQ(dst.Field(i).FieldName(), src.Field(i).FieldName());
        EXPECT_EQ(dst.Field(i).DataType(), src.Field(i).DataType()) << src.Field(i).FieldName().toStdString();
        EXPECT_EQ(dst.Field(i).Size(), src.Field(i).Size()) << src.Field(i).FieldName().toStdString();
    }
    // Precision comes back from the WIDTH attribute.
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FBCD")).Precision(), 19);
    ASSERT_EQ(dst.RecordCount(), 3);
    src.First();
    dst.First();
    // Compares every field of all three rows, null against null included.
    for (int r = 0; r < 3; ++r, src.Next(), dst.Next())
        for (int i = 0; i < src.FieldCount(); ++i) {
            const TVariant a = src.Field(i).Value(), b = dst.Field(i).Value();
            EXPECT_EQ(a.isNull(), b.isNull()) << r << " " << src.Field(i).FieldName().toStdString();
            EXPECT_TRUE(a == b) << r << " " << src.Field(i).FieldName().toStdString() << ": "
                                << a.toString().toStdString() << " / " << b.toString().toStdString();
        }
    dst.First();
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FWSTR")).AsString(), hostileText());
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FBLOB")).AsBytes(), blob);
    // Currency survives at its extreme raw value.
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FCURR")).AsCurrency().raw(), -9223372036854775807LL);
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FFLOAT")).AsFloat(), 0.1 + 0.2);
    dst.Last();
    EXPECT_FALSE(dst.FieldByName(QStringLiteral("FSTR")).IsNull()); // the empty string stays empty, not null
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FSTR")).AsString(), QString());
    EXPECT_FALSE(dst.FieldByName(QStringLiteral("FBLOB")).IsNull());
    EXPECT_TRUE(dst.FieldByName(QStringLiteral("FINT")).IsNull());
    // The source was merged before writing, so nothing logged is read back.
    EXPECT_EQ(dst.ChangeCount(), 0);
    // The XML itself: the documented layout and escapes.
    EXPECT_TRUE(bytes.contains("<DATAPACKET Version=\"2.0\">"));
    // BCD is written as 'fixed', with its decimals and its precision as WIDTH.
    EXPECT_TRUE(bytes.contains("attrname=\"FBCD\" fieldtype=\"fixed\" DECIMALS=\"4\" WIDTH=\"19\""));
    EXPECT_TRUE(bytes.contains("attrname=\"FWSTR\" fieldtype=\"string.uni\" WIDTH=\"300\""));
    EXPECT_TRUE(bytes.contains("fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\""));
    // Dates are yyyyMMdd. Times are HH:mm:ss followed directly by three millisecond digits, and
    // timestamps join date and time with T.
    EXPECT_TRUE(bytes.contains("FDATE=\"20240229\""));
    EXPECT_TRUE(bytes.contains("FTIME=\"23:59:59999\""));
    EXPECT_TRUE(bytes.contains("FTS=\"20240305T13:05:07123\""));
    // Backslashes are doubled, and control characters become backslash-u escapes with four hex
    // digits.
    EXPECT_TRUE(bytes.contains("\\\\back\\\\slash"));
    EXPECT_TRUE(bytes.contains("\\u0001"));
    // An empty string is written as an empty attribute.
    EXPECT_TRUE(bytes.contains("FSTR=\"\""));
}

// A file is read back from memory while its bytes are those this process wrote or read last; in
// and outside the temporary folder that gives exactly what parsing the bytes gives (every type,
// the change log, nested rows), and a file changed in between is parsed again.
TEST_F(PacketRoundTrip, AFileReadBackGivesWhatParsingItsBytesGives) {
    // FTIME gets a time 0.3 ms past a whole millisecond. Both ways of reading must agree on it
    // whatever the rounding.
    fillWithChangeLog(QStringLiteral("FTIME"),
                      TVariant::fromDateTime(EncodeTime(1, 2, 3, 4) + 0.3 / 86400000.0));

    // A second packet with a nested dataset and a field name holding parentheses.
    TClientDataSet nested;
    nested.FieldDefs().Add(QStringLiteral("SUM(X)"), ftInteger);
    nested.FieldDefs()
        .Add(QStringLiteral("qyLines"), ftDataSet)
        .ChildDefs()
        .Add(QStringLiteral("V"), ftFloat);
    nested.CreateDataSet();
    nested.Append();
    nested.Field(0).SetAsInteger(5);
    // 1/3 has no short decimal form, so it checks the float text inside a nested row.
    nested.FieldByName(QStringLiteral("qyLines")).NestedDataSet()->AppendRecord({1.0 / 3.0});
    nested.Post();

    zvtest::TempEnv env;
    QDir().mkpath(env.path(QStringLiteral("tmp")));
    QDir().mkpath(env.path(QStringLiteral("keep")));
    // TMPDIR points into the test folder, so 'tmp' acts as the temporary folder and 'keep' lies
    // outside it.
    env.setEnv("TMPDIR", env.path(QStringLiteral("tmp")));
    for (TClientDataSet* written : {&src, &nested}) {
        for (const char* folder : {"tmp", "keep"}) {
            SCOPED_TRACE(folder);
            const QString file = env.path(QString::fromLatin1(folder)) + QStringLiteral("/x.cds");
            written->SaveToFile(file);
            for (int pass = 0; pass < 2; ++pass) { // as written, then as read
                TClientDataSet fromFile;
                // fromFile goes through LoadFromFile, while parsed reads the same bytes from a
                // buffer. They must match in re-written data, change count, field layout, values
                // and old values.
                fromFile.LoadFromFile(file);
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                QByteArray onDisk = f.readAll();
                QBuffer b(&onDisk);
                b.open(QIODevice::ReadOnly);
                TClientDataSet parsed;
                parsed.LoadFromStream(b);
                EXPECT_EQ(fromFile.Data(), parsed.Data());
                ASSERT_EQ(fromFile.FieldCount(), parsed.FieldCount());
                EXPECT_EQ(fromFile.ChangeCount(), parsed.ChangeCount());
                for (fromFile.First(), parsed.First(); !parsed.Eof(); fromFile.Next(), parsed.Next())
                    for (int i = 0; i < parsed.FieldCount(); ++i) {
                        const TField& a = fromFile.Field(i);
                        const TField& e = parsed.Field(i);
                        EXPECT_EQ(a.DataType(), e.DataType()) << e.FieldName().toStdString();
                        EXPECT_EQ(a.Size(), e.Size()) << e.FieldName().toStdString();
                        EXPECT_EQ(a.Precision(), e.Precision()) << e.FieldName().toStdString();
                        EXPECT_EQ(a.IsNull(), e.IsNull()) << e.FieldName().toStdString();
                        EXPECT_TRUE(a.Value() == e.Value()) << e.FieldName().toStdString();
                        EXPECT_TRUE(a.OldValue() == e.OldValue()) << e.FieldName().toStdString();
                    }
            }
        }
    }
    // Another writer changes the file in place, keeping its size: the next read sees the change.
    const QString file = env.path(QStringLiteral("tmp/x.cds"));
    // The file is written, read, and then changed in place. 'abc' and 'xyz' have the same length,
    // so the size stays the same.
    src.SaveToFile(file);
    TClientDataSet before;
    before.LoadFromFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray changed = f.readAll();
    ASSERT_TRUE(changed.contains("FSTR=\"abc\""));
    changed.replace("FSTR=\"abc\"", "FSTR=\"xyz\"");
    f.seek(0);
    ASSERT_EQ(f.write(changed), changed.size());
    f.close();
    TClientDataSet after;
    after.LoadFromFile(file);
    // The read after the change sees 'xyz', while the dataset loaded earlier keeps 'abc'.
    EXPECT_EQ(after.FieldByName(QStringLiteral("FSTR")).AsString(), QStringLiteral("xyz"));
    EXPECT_EQ(before.FieldByName(QStringLiteral("FSTR")).AsString(), QStringLiteral("abc"));
}

// The bytes written keep the layout earlier files were written in: every type, hostile text, the
// change log, nested rows and odd field names.
TEST_F(PacketRoundTrip, WrittenBytesKeepTheirLayout) {
    // Row 1's FSTR becomes the XML special characters plus tab, LF and CR, all of which must be
    // escaped.
    fillWithChangeLog(QStringLiteral("FSTR"), TVariant(QStringLiteral("<&\"'>\t\n\r")));

    TClientDataSet nested;
    nested.FieldDefs().Add(QStringLiteral("SUM(X)"), ftInteger);
    // A required wide-string field with a non-Latin name.
    nested.FieldDefs().Add(QStringLiteral("ชื่อ"), ftWideString, 10).Required = true;
    TFieldDef& lines = nested.FieldDefs().Add(QStringLiteral("qyLines"), ftDataSet);
    // A child field named RowState is written and read like any other data field.
    lines.ChildDefs().Add(QStringLiteral("RowState"), ftInteger);
    lines.ChildDefs().Add(QStringLiteral("V"), ftFloat);
    nested.CreateDataSet();
    nested.Append();
    nested.Field(0).SetAsInteger(5);
    nested.Field(1).SetAsString(QStringLiteral("ไทย & <ลาว>"));
    nested.FieldByName(QStringLiteral("qyLines")).NestedDataSet()->AppendRecord({1, 1.0 / 3.0});
    // A null float inside a nested row.
    nested.FieldByName(QStringLiteral("qyLines")).NestedDataSet()->AppendRecord({2, TVariant::Null()});
    nested.Post();
    nested.Append();
    nested.Field(0).SetAsInteger(6);
    // An empty string passes the required check on Post.
    nested.Field(1).SetAsString(QString());
    nested.Post();

    // Both packets, joined by a newline, must match the stored layout file byte for byte.
    const QByteArray written = src.Data() + "\n" + nested.Data();
    QFile golden(zvtest::sourceFile(QStringLiteral("tests/platform/dataset/packets/layout.xml")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    EXPECT_EQ(written, golden.readAll());
}

TEST_F(PacketRoundTrip, ChangeLogSurvivesTheFile) {
    // Three rows are merged as the base. Then 'modify' is edited, 'delete' is deleted and 'insert'
    // is appended.
    src.AppendRecord({QStringLiteral("keep")});
    src.AppendRecord({QStringLiteral("modify")});
    src.AppendRecord({QStringLiteral("delete")});
    src.MergeChangeLog();
    src.SetRecNo(2);
    src.Edit();
    src.FieldByName(QStringLiteral("FSTR")).SetAsString(QStringLiteral("modified"));
    src.Post();
    src.Next();
    src.Delete();
    src.AppendRecord({QStringLiteral("insert")});
    roundTrip();
    // Three changes, and three visible records because the deleted row is hidden.
    EXPECT_EQ(dst.ChangeCount(), 3);
    EXPECT_EQ(dst.RecordCount(), 3);
    ASSERT_TRUE(dst.Locate(QStringLiteral("FSTR"), TVariant(QStringLiteral("modified"))));
    EXPECT_EQ(dst.UpdateStatus(), usModified);
    // The old value travels in the packet with the modified row.
    EXPECT_EQ(dst.FieldByName(QStringLiteral("FSTR")).OldValue().toString(), QStringLiteral("modify"));
    ASSERT_TRUE(dst.Locate(QStringLiteral("FSTR"), TVariant(QStringLiteral("insert"))));
    EXPECT_EQ(dst.UpdateStatus(), usInserted);
    // After loading, CancelUpdates still restores the original three names, in their original
    // order.
    dst.CancelUpdates();
    QStringList names;
    for (dst.First(); !dst.Eof(); dst.Next())
        names << dst.FieldByName(QStringLiteral("FSTR")).AsString();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("keep"), QStringLiteral("modify"), QStringLiteral("delete")}));
}

TEST(DataPacket, NestedRowsAndOddFieldNames) {
    TClientDataSet src;
    src.FieldDefs().Add(QStringLiteral("SUM(X)"), ftInteger);
    src.FieldDefs().Add(QStringLiteral("ชื่อ"), ftWideString, 10);
    TFieldDef& nested = src.FieldDefs().Add(QStringLiteral("qyLines"), ftDataSet);
    nested.ChildDefs().Add(QStringLiteral("RowState"), ftInteger);
    src.CreateDataSet();
    TClientDataSet* det = src.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
    src.Append();
    src.Field(0).SetAsInteger(5);
    src.Field(1).SetAsString(QStringLiteral("ไทย"));
    det->AppendRecord({1});
    det->AppendRecord({2});
    src.Post();
    // Data gives the packet bytes, and SetData loads them into a new dataset.
    const QByteArray packet = src.Data();
    TClientDataSet dst;
    dst.SetData(packet);
    EXPECT_EQ(dst.FieldByName(QStringLiteral("SUM(X)")).AsInteger(), 5);
    EXPECT_EQ(dst.FieldByName(QStringLiteral("ชื่อ")).AsString(), QStringLiteral("ไทย"));
    TClientDataSet* dd = dst.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
    ASSERT_EQ(dd->RecordCount(), 2);
    dd->Last();
    EXPECT_EQ(dd->FieldByName(QStringLiteral("RowState")).AsInteger(), 2);
    // Nothing was merged: the master row and its two detail rows count as three inserts.
    EXPECT_EQ(dst.ChangeCount(), 3);
}

// A field list that repeats a name, letter case ignored as datasets and restores find fields,
// is refused by the reader; what it tells of such a packet without reading says the same.
TEST(DataPacket, FieldListsThatRepeatANameDoNotReadBack) {
    // Builds a bare packet field with a name and a type.
    const auto field = [](const QString& name, TFieldType type = ftInteger) {
        TPacketField f;
        f.Name = name;
        f.DataType = type;
        return f;
    };
    // Builds a nested field whose children form its own field list.
    const auto nested = [&](const QString& name, std::vector<TPacketField> children) {
        TPacketField f = field(name, ftDataSet);
        f.Children = std::move(children);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<TPacketField> fields;
        bool reads;
    };
    // Duplicates are found ignoring letter case, also inside a nested list, while the same name at
    // different levels is allowed. The Kelvin sign counts as the same name as 'k', but 'Ä' and 'ä'
    // stay distinct.
    const Case cases[] = {
        {"names apart",
         {field(QStringLiteral("A")), field(QStringLiteral("B")),
          nested(QStringLiteral("L"), {field(QStringLiteral("A"))})},
         true},
        {"a name twice", {field(QStringLiteral("A")), field(QStringLiteral("A"), ftString)}, false},
        {"a name in another case", {field(QStringLiteral("Amt")), field(QStringLiteral("AMT"))}, false},
        {"a nested field's fields",
         {nested(QStringLiteral("L"), {field(QStringLiteral("C")), field(QStringLiteral("c"))})},
         false},
        {"a Kelvin sign and a k", {field(QStringLiteral("\u212A")), field(QStringLiteral("k"))}, false},
        {"letters of another script in another case",
         {field(QStringLiteral("\u00C4")), field(QStringLiteral("\u00E4"))},
         true},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        // The writer accepts every case; only reading refuses duplicates.
        TDataPacketWriter writer(out, c.fields);
        writer.Finish();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        bool reads = true;
        try {
            // The field list is checked when the reader is constructed, before any row is read.
            TDataPacketReader reader(in, QStringLiteral("p.cds"));
        } catch (const EDatabaseError&) {
            reads = false;
        }
        std::vector<TPacketField> asRead;
        EXPECT_EQ(reads, c.reads) << c.what;
        // PacketFieldsAsRead must give the same verdict from the field list alone.
        EXPECT_EQ(PacketFieldsAsRead(c.fields, asRead), c.reads) << c.what;
    }
}

// A packet whose field list nests `depth` datasets, one row at each level.
QByteArray nestedPacket(int depth) {
    // Each pass wraps the list in a new nested field L placed after a field N. After depth passes
    // there are depth + 1 levels, and the innermost has only N.
    QByteArray fields = "<FIELD attrname=\"N\" fieldtype=\"i4\"/>";
    QByteArray rows = "N=\"1\"";
    for (int i = 0; i < depth; ++i) {
        fields =
            "<FIELD attrname=\"N\" fieldtype=\"i4\"/><FIELD attrname=\"L\" fieldtype=\"nested\"><FIELDS>" +
            fields + "</FIELDS></FIELD>";
    }
    // The innermost row is wrapped depth - 1 times here and once more by the outer ROW below,
    // giving one row at each level.
    QByteArray row = "<ROWL " + rows + "/>";
    for (int i = 1; i < depth; ++i)
        row = "<ROWL N=\"1\"><L>" + row + "</L></ROWL>";
    return "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS></METADATA><ROWDATA><ROW N=\"1\"><L>" + row + "</L></ROW></ROWDATA></DATAPACKET>";
}

TEST(DataPacket, NestingWithinTheLimitIsRead) {
    TClientDataSet ds;
    // 40 levels are accepted. The loop breaks at depth 40, before asking the innermost level for
    // L, which it lacks, so FieldByName would throw.
    ds.SetData(nestedPacket(40));
    TClientDataSet* level = &ds;
    int depth = 0;
    while (TClientDataSet* inner = level->FieldByName(QStringLiteral("L")).NestedDataSet()) {
        EXPECT_EQ(inner->RecordCount(), 1) << depth;
        level = inner;
        if (++depth == 40)
            break;
    }
    EXPECT_EQ(depth, 40);
}

// A packet that must be refused, and a part its error message must contain.
struct BadPacket {
    const char* what;
    QByteArray bytes;
    const char* messagePart;
};

TEST(DataPacket, DamagedOrBinaryFilesAreRefused) {
    // A valid packet with date, time and date-time values, so the cases below can damage it by
    // replacing text.
    const QByteArray good = [] {
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("D"), ftDate);
        ds.FieldDefs().Add(QStringLiteral("T"), ftTime);
        ds.FieldDefs().Add(QStringLiteral("S"), ftDateTime);
        ds.CreateDataSet();
        ds.AppendRecord({1, TVariant::fromDateTime(EncodeDate(2024, 1, 2)),
                         TVariant::fromDateTime(EncodeTime(10, 20, 30, 0)),
                         TVariant::fromDateTime(EncodeDate(2024, 1, 2) + EncodeTime(10, 20, 30, 0))});
        return ds.Data();
    }();
    // These checks confirm the texts the replacements below look for are really present.
    EXPECT_TRUE(good.contains("T=\"10:20:30000\"")) << good.constData();
    EXPECT_TRUE(good.contains("S=\"20240102T10:20:30000\"")) << good.constData();
    // Bytes that are not XML are reported as binary, and empty input as empty. XML with another
    // root is not a data packet. Anything wrong inside a packet is damaged: bad numbers, month 13,
    // negative or signed time parts, unknown fields or types, data after the end, and 5000 levels
    // of nesting.
    const BadPacket cases[] = {
        {"binary", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8), "binary"},
        {"empty", QByteArray(), "empty"},
        {"text", QByteArray("hello"), "binary"},
        {"truncated", good.left(good.size() - 20), "damaged"},
        {"other root", QByteArray("<?xml version=\"1.0\"?><HTML/>"), "not a data packet"},
        {"bad integer", QByteArray(good).replace("N=\"1\"", "N=\"x1\""), "damaged"},
        {"bad date", QByteArray(good).replace("D=\"20240102\"", "D=\"20241302\""), "damaged"},
        {"unknown field", QByteArray(good).replace("N=\"1\"", "Q=\"1\""), "damaged"},
        {"unknown type", QByteArray(good).replace("fieldtype=\"i4\"", "fieldtype=\"i9\""), "damaged"},
        {"garbage tail", good + "<ROW N=\"2\"/>", "damaged"},
        {"negative hour", QByteArray(good).replace("T=\"10:", "T=\"-1:"), "damaged"},
        {"negative minute", QByteArray(good).replace("T=\"10:20", "T=\"10:-2"), "damaged"},
        {"negative second", QByteArray(good).replace("T=\"10:20:30", "T=\"10:20:-3"), "damaged"},
        {"signed milliseconds", QByteArray(good).replace("T=\"10:20:30000", "T=\"10:20:30-10"), "damaged"},
        {"negative hour of a date-time", QByteArray(good).replace("T10:", "T-1:"), "damaged"},
        {"negative minute of a date-time", QByteArray(good).replace("T10:20", "T10:-2"), "damaged"},
        {"nested too deep", nestedPacket(5000), "damaged"},
    };
    for (const auto& c : cases) {
        TClientDataSet ds;
        try {
            ds.SetData(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.messagePart)))
                << c.what << ": " << e.what();
        }
        // Whatever the fault, the refused dataset stays closed.
        EXPECT_FALSE(ds.Active()) << c.what;
    }
}

TEST(DataPacket, FilesAreWrittenAndRefusedWithClearMessages) {
    zvtest::TempEnv env;
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({42});
    const QString file = env.path(QStringLiteral("ADDRBOOK-0001.cds"));
    // Saved and loaded back through a real file.
    ds.SaveToFile(file);
    TClientDataSet back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.FieldByName(QStringLiteral("N")).AsInteger(), 42);
    // A missing file raises EDatabaseError.
    EXPECT_THROW(back.LoadFromFile(env.path(QStringLiteral("missing.cds"))), EDatabaseError);
    // A folder path whose parent is a regular file cannot be written.
    EXPECT_THROW(ds.SaveToFile(file + QStringLiteral("/x.cds")), EDatabaseError);
    TClientDataSet closed;
    // A dataset that was never opened has nothing to save, so SaveToFile throws.
    EXPECT_THROW(closed.SaveToFile(env.path(QStringLiteral("c.cds"))), EDatabaseError);
}

// Inside the temporary folder and outside it, a file is replaced whole: the new packet reads
// back, no side file stays, and a write that cannot land leaves what was there.
TEST(DataPacket, FilesAreReplacedWholeInAndOutsideTheTemporaryFolder) {
    zvtest::TempEnv env;
    QDir().mkpath(env.path(QStringLiteral("tmp")));
    QDir().mkpath(env.path(QStringLiteral("keep")));
    env.setEnv("TMPDIR", env.path(QStringLiteral("tmp")));
    for (const char* folder : {"tmp", "keep"}) {
        SCOPED_TRACE(folder);
        const QString dir = env.path(QString::fromLatin1(folder));
        const QString file = dir + QStringLiteral("/PosData.cds");
        // Writes 1, 2 and then 3 rows over the same file. Each read must see the latest count.
        for (int n : {1, 2, 3}) {
            TClientDataSet ds;
            ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
            ds.CreateDataSet();
            for (int i = 0; i < n; ++i)
                ds.AppendRecord({i});
            ds.SaveToFile(file);
            TClientDataSet back;
            back.LoadFromFile(file);
            EXPECT_EQ(back.RecordCount(), n);
        }
        // Hidden files are listed too, so no side file may be left behind.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("PosData.cds")});
        // A folder in the target's place cannot be replaced: it stays, and nothing is left beside it.
        const QString blocked = dir + QStringLiteral("/FullTInv.cds");
        // A folder with content sits where the file would go, so replacing it must fail.
        QDir().mkpath(blocked + QStringLiteral("/inside"));
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        ds.CreateDataSet();
        EXPECT_THROW(ds.SaveToFile(blocked), EDatabaseError);
        EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
        // The failed save left nothing beside the earlier file.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("PosData.cds")});
    }
}

// Dates and times are written as the date and time formats write them, across the years a date
// can hold, and read back as the same day and millisecond.
TEST(DataPacket, DatesAndTimesKeepTheirTextAcrossTheRange) {
    std::vector<TPacketField> fields(3);
    fields[0].Name = QStringLiteral("FD");
    fields[0].DataType = ftDate;
    fields[1].Name = QStringLiteral("FT");
    fields[1].DataType = ftTime;
    fields[2].Name = QStringLiteral("FDT");
    fields[2].DataType = ftDateTime;
    // From year 1 to year 9999, plus the zero value and a value just before it. The expected text
    // comes from Qt's own formatting of the same value, so the writer must agree with the
    // conversion helpers.
    const TDateTime values[] = {EncodeDate(1, 1, 1),
                                EncodeDate(99, 12, 31) + EncodeTime(23, 59, 59, 999),
                                EncodeDate(999, 6, 15) + EncodeTime(0, 0, 0, 1),
                                0.0,
                                EncodeDate(1899, 12, 29) + EncodeTime(12, 0, 0, 0),
                                EncodeDate(2024, 2, 29) + EncodeTime(9, 5, 7, 10),
                                EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999)};
    for (const TDateTime v : values) {
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        TDataPacketWriter w(buf, fields);
        w.WriteRow({TVariant::fromDateTime(v), TVariant::fromDateTime(v), TVariant::fromDateTime(v)});
        w.Finish();
        const QString date = toQDate(v).toString(QStringLiteral("yyyyMMdd"));
        const QString time = toQTime(v).toString(QStringLiteral("HH:mm:sszzz"));
        const QDateTime dt = toQDateTime(v);
        const QString both = dt.date().toString(QStringLiteral("yyyyMMdd")) + u'T' +
                             dt.time().toString(QStringLiteral("HH:mm:sszzz"));
        const QByteArray row =
            QStringLiteral("<ROW FD=\"%1\" FT=\"%2\" FDT=\"%3\"/>").arg(date, time, both).toUtf8();
        EXPECT_TRUE(buf.data().contains(row)) << row.toStdString() << "\n" << buf.data().toStdString();
        buf.seek(0);
        TDataPacketReader r(buf);
        TPacketRow back;
        ASSERT_TRUE(r.ReadRow(back));
        // The value read back is compared to the millisecond through QDateTime.
        EXPECT_EQ(toQDateTime(back.Values[2].toDateTime()), dt) << both.toStdString();
    }
}

// Packets of nearly the same fields written one after another each get their own header.
TEST(DataPacket, EachFieldListGetsItsOwnHeader) {
    // Two fields: a wide string K and a nested L with one integer child.
    auto base = [] {
        std::vector<TPacketField> f(2);
        f[0].Name = QStringLiteral("K");
        f[0].DataType = ftWideString;
        f[0].Size = 10;
        f[1].Name = QStringLiteral("L");
        f[1].DataType = ftDataSet;
        f[1].Children.resize(1);
        f[1].Children[0].Name = QStringLiteral("C");
        f[1].Children[0].DataType = ftInteger;
        return f;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<TPacketField>&, TPacketProps&)> change;
        QByteArray expected;
    };
    // Each case changes one thing in the field list or in the packet properties, and names a text
    // that only the changed header contains.
    const Case cases[] = {
        {"same", [](auto&, auto&) {}, "<FIELD attrname=\"K\" fieldtype=\"string.uni\" WIDTH=\"10\"/>"},
        {"name case", [](auto& f, auto&) { f[0].Name = QStringLiteral("k"); }, "attrname=\"k\""},
        {"width", [](auto& f, auto&) { f[0].Size = 11; }, "WIDTH=\"11\""},
        {"required", [](auto& f, auto&) { f[0].Required = true; }, "required=\"true\""},
        {"read-only field", [](auto& f, auto&) { f[0].ReadOnly = true; }, "readonly=\"true\""},
        {"type", [](auto& f, auto&) { f[0].DataType = ftString; }, "fieldtype=\"string\" WIDTH"},
        {"read-only packet", [](auto&, auto& p) { p.ReadOnly = true; }, "<PARAMS READONLY=\"TRUE\"/>"},
        {"nested field", [](auto& f, auto&) { f[1].Children[0].Name = QStringLiteral("D"); },
         "<FIELD attrname=\"D\""},
        {"one field fewer", [](auto& f, auto&) { f.pop_back(); }, "WIDTH=\"10\"/></FIELDS>"},
    };
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; ++pass) { // after the base list, then after itself
            std::vector<TPacketField> fields = base();
            TPacketProps props;
            c.change(fields, props);
            QBuffer before;
            before.open(QIODevice::WriteOnly);
            // This writer only precedes the checked one. Pass 0 writes the base list first, and
            // pass 1 writes the changed list itself.
            TDataPacketWriter(before, pass == 0 ? base() : fields, pass == 0 ? TPacketProps() : props)
                .Finish();
            QBuffer buf;
            buf.open(QIODevice::ReadWrite);
            TDataPacketWriter w(buf, fields, props);
            w.WriteRow({TVariant(QStringLiteral("v"))});
            w.Finish();
            // The checked packet must show its own change.
            EXPECT_TRUE(buf.data().contains(c.expected)) << c.what << ": " << buf.data().toStdString();
            buf.seek(0);
            TDataPacketReader r(buf);
            // The reader sees the same field count, first name and read-only flag as were written.
            ASSERT_EQ(r.Fields().size(), fields.size()) << c.what;
            EXPECT_EQ(r.Fields()[0].Name, fields[0].Name) << c.what;
            EXPECT_EQ(r.Props().ReadOnly, props.ReadOnly) << c.what;
        }
    }
}

TEST(DataPacket, EscapesAreUndone) {
    // Escaping round trip: empty text, a lone backslash, a literal backslash-u sequence, NUL, the
    // hard text above, and a lone high surrogate.
    const QString cases[] = {QString(),
                             QStringLiteral("plain"),
                             QStringLiteral("\\"),
                             QStringLiteral("\\u0041"),
                             QString(QChar(0)),
                             hostileText(),
                             QString(QChar(0xD800)) + QStringLiteral("x")};
    for (const QString& s : cases)
        EXPECT_EQ(PacketUnescape(PacketEscape(s)), s) << s.toStdString();
    // Non-Latin letters are written without escapes.
    EXPECT_EQ(PacketEscape(QStringLiteral("ไทย")), QStringLiteral("ไทย"));
}

TEST(DataPacket, StreamingLargePacketRowByRow) {
    zvtest::TempEnv env;
    const QString path = env.path(QStringLiteral("big.cds"));
    std::vector<TPacketField> fields(3);
    fields[0].Name = QStringLiteral("K");
    fields[0].DataType = ftInteger;
    fields[1].Name = QStringLiteral("NAME");
    fields[1].DataType = ftWideString;
    fields[1].Size = 40;
    fields[2].Name = QStringLiteral("AMT");
    fields[2].DataType = ftBCD;
    fields[2].Size = 4;
    // 200000 rows, with every seventh AMT null and the others raw i * 10001, are written and then
    // read back one row at a time.
    const int rows = 200000;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TDataPacketWriter w(f, fields);
        for (int i = 0; i < rows; ++i)
            w.WriteRow({TVariant(i), TVariant(QStringLiteral("ลูกค้า %1").arg(i)),
                        i % 7 == 0 ? TVariant::Null() : TVariant(Currency::fromRaw(i * 10001LL))});
        w.Finish();
        // RowsWritten counts the rows given to WriteRow.
        EXPECT_EQ(w.RowsWritten(), rows);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TDataPacketReader r(f, path);
    ASSERT_EQ(r.Fields().size(), 3u);
    EXPECT_EQ(r.Fields()[2].DataType, ftBCD);
    TPacketRow row;
    int n = 0, bad = 0;
    // ReadRow returns false after the last row.
    while (r.ReadRow(row)) {
        // A row counts as bad if any of its three values differs from what was written, so one
        // check covers every row.
        if (row.Values[0].toInt() != n || row.Values[1].toString() != QStringLiteral("ลูกค้า %1").arg(n) ||
            (n % 7 == 0 ? !row.Values[2].isNull() : row.Values[2].toCurrency().raw() != n * 10001LL))
            ++bad;
        ++n;
    }
    EXPECT_EQ(n, rows);
    EXPECT_EQ(bad, 0);
    // The same file loads into a client dataset.
    TClientDataSet ds;
    ds.LoadFromFile(path);
    // The streamed file also loads into a dataset with all its rows.
    EXPECT_EQ(ds.RecordCount(), rows);
}

} // namespace

namespace {

QByteArray packetOf(const char* fields, const char* rows = "") {
    // Wraps field and row XML in a minimal packet with empty PARAMS.
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>") +
           fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// What a dataset shows of its fields and records, or the message it refused the packet with.
QStringList described(TClientDataSet& ds, const std::function<void()>& load) {
    QStringList out;
    try {
        load();
    } catch (const EDatabaseError& e) {
        // When the packet is refused, the result holds the message and the field count the dataset
        // was left with.
        return {QStringLiteral("refused: ") + e.Message(), QString::number(ds.FieldCount())};
    }
    // One line per field with its properties and whether each event is set, then the packet the
    // dataset writes back.
    for (const auto& f : ds.Fields())
        out << QStringList{f->FieldName(),
                           QString::number(f->DataType()),
                           QString::number(f->Size()),
                           QString::number(f->Precision()),
                           QString::number(f->Required),
                           QString::number(f->ReadOnly),
                           QString::number(f->Visible),
                           QString::number(f->DisplayWidth),
                           f->DisplayFormat,
                           f->EditFormat,
                           f->EditMask,
                           f->DisplayLabel(),
                           QString::number(f->ProviderFlags.bits()),
                           f->KeyFields,
                           QString::number(bool(f->OnChange)),
                           QString::number(bool(f->OnValidate)),
                           QString::number(bool(f->OnGetText)),
                           QString::number(bool(f->OnSetText))}
                   .join(u' ');
    out << QString::fromUtf8(ds.Data());
    return out;
}

} // namespace

// One dataset loading packet after packet (its earlier fields may serve again) shows what a new
// dataset shows for each: fields of changed size, type, order or properties, duplicate names
// refused the same way, values of each packet, from memory and from a file.
TEST(DataPacket, LoadingAgainGivesWhatANewDatasetGives) {
    // Three fields, with B required and C fixed at 2 decimals. The second row has no value for C.
    const QByteArray abc = packetOf("<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"10\"/>"
                                    "<FIELD attrname=\"B\" fieldtype=\"i4\" required=\"true\"/>"
                                    "<FIELD attrname=\"C\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"12\"/>",
                                    "<ROW A=\"x\" B=\"1\" C=\"1.25\"/><ROW A=\"y\" B=\"2\"/>");
    // Each changes one property of field B after a load; the next load of the same packet must
    // not show it.
    using Touch = std::function<void(TField&)>;
    // Each entry changes one property or event of field B. The next load of the same packet must
    // not show that change.
    const std::pair<const char*, Touch> touches[] = {
        {"display format",
         [](TField& f) {
             f.DisplayFormat = QStringLiteral("#,##0");
         }},
        {"edit format",
         [](TField& f) {
             f.EditFormat = QStringLiteral("0");
         }},
        {"edit mask",
         [](TField& f) {
             f.EditMask = QStringLiteral("999;0;_");
         }},
        {"label",
         [](TField& f) {
             f.SetDisplayLabel(QStringLiteral("Label"));
         }},
        {"hidden",
         [](TField& f) {
             f.Visible = false;
         }},
        {"width",
         [](TField& f) {
             f.DisplayWidth = 3;
         }},
        {"size",
         [](TField& f) {
             f.SetSize(4);
         }},
        {"provider flags",
         [](TField& f) {
             f.ProviderFlags = {pfInKey};
         }},
        {"key fields",
         [](TField& f) {
             f.KeyFields = QStringLiteral("A");
         }},
        {"on change",
         [](TField& f) {
             f.OnChange = [](TField&) {
                 throw EDatabaseError(QStringLiteral("c"));
             };
         }},
        {"on validate",
         [](TField& f) {
             f.OnValidate = [](TField&) {
                 throw EDatabaseError(QStringLiteral("v"));
             };
         }},
        {"on get text",
         [](TField& f) {
             f.OnGetText = [](TField&, QString& t, bool) {
                 t = QStringLiteral("g");
             };
         }},
        {"on set text",
         [](TField& f) {
             f.OnSetText = [](TField&, const QString&) {
             };
         }},
    };
    struct Step {
        const char* what;
        QByteArray packet;
    };
    // A run of packets loaded one after another into the same dataset: changed width, type or
    // order, duplicate names, fewer fields, and the first packet again.
    const Step steps[] = {
        {"first", abc},
        {"same again", abc},
        {"wider text", packetOf("<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"12\"/>"
                                "<FIELD attrname=\"B\" fieldtype=\"i4\"/>"
                                "<FIELD attrname=\"C\" fieldtype=\"fixed\" DECIMALS=\"4\" WIDTH=\"19\"/>",
                                "<ROW A=\"abcdefghijkl\" B=\"3\" C=\"0.0001\"/>")},
        {"other type",
         packetOf("<FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"B\" fieldtype=\"i4\"/>",
                  "<ROW A=\"5\" B=\"6\"/>")},
        {"other order",
         packetOf("<FIELD attrname=\"B\" fieldtype=\"i4\"/><FIELD attrname=\"A\" fieldtype=\"i4\"/>",
                  "<ROW A=\"7\" B=\"8\"/>")},
        {"a new field named as a kept one",
         packetOf("<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"3\"/><FIELD attrname=\"A\" "
                  "fieldtype=\"i4\"/>")},
        {"names differing in case only",
         packetOf("<FIELD attrname=\"b\" fieldtype=\"i4\"/><FIELD attrname=\"B\" fieldtype=\"i4\"/>")},
        {"fewer fields", packetOf("<FIELD attrname=\"B\" fieldtype=\"i4\"/>", "<ROW B=\"9\"/>")},
        {"first again", abc},
    };
    zvtest::TempEnv env;
    const QString file = env.path(QStringLiteral("p.cds"));
    for (bool fromFile : {false, true}) {
        // Makes a loader that either sets the bytes directly or writes them to the file and loads
        // that, so memory and file are both checked.
        auto load = [&](TClientDataSet& ds, const QByteArray& packet) {
            return [&ds, &packet, &file, fromFile] {
                if (!fromFile) {
                    ds.SetData(packet);
                    return;
                }
                QFile f(file);
                if (!f.open(QIODevice::WriteOnly) || f.write(packet) != packet.size())
                    throw EDatabaseError(QStringLiteral("cannot write the test file"));
                f.close();
                ds.LoadFromFile(file);
            };
        };
        TClientDataSet reused(QStringLiteral("cds"));
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.what) + (fromFile ? " (file)" : " (memory)"));
            // A fresh dataset for each step gives the expected description.
            TClientDataSet fresh(QStringLiteral("cds"));
            const QStringList expected = described(fresh, load(fresh, s.packet));
            // The reused dataset still holds the previous step's fields. It must end up described
            // exactly like the fresh one, refusals included.
            EXPECT_EQ(described(reused, load(reused, s.packet)), expected);
        }
        TClientDataSet fresh(QStringLiteral("cds"));
        const QStringList expected = described(fresh, load(fresh, abc));
        for (const auto& [what, touch] : touches) {
            SCOPED_TRACE(std::string(what) + (fromFile ? " (file)" : " (memory)"));
            // Loads abc, changes B, and closes. Closing empties the field list, and the next load
            // of abc must look like a fresh one.
            load(reused, abc)();
            touch(reused.Field(1));
            reused.Close();
            EXPECT_EQ(reused.FieldCount(), 0);
            EXPECT_EQ(described(reused, load(reused, abc)), expected);
            // Editing B through SetText and reading DisplayText would show any event left over:
            // the OnChange and OnValidate handlers throw, OnGetText returns 'g', and OnSetText
            // drops the text.
            reused.Edit(); // no event of the changed field is left
            reused.Field(1).SetText(QStringLiteral("4"));
            reused.Post();
            EXPECT_EQ(reused.Field(1).DisplayText(), QStringLiteral("4"));
        }
    }
}

// Any file is read as before: small files from the disk straight, and what cannot be read that
// way (a missing file, a folder) fails with the message of the file layer.
TEST(DataPacket, FilesThatCannotBeReadAreReportedByTheFileLayer) {
    zvtest::TempEnv env;
    const QString folder = env.path(QStringLiteral("folder.cds"));
    QDir().mkpath(folder);
    const QString empty = env.path(QStringLiteral("empty.cds"));
    // The QFile is destroyed right away, which leaves an empty file.
    QFile(empty).open(QIODevice::WriteOnly);
    struct Case {
        QString file;
        const char* messagePart;
    };
    // A missing file and a folder must fail with the message built below from Qt's own open error.
    // The empty file gets the packet reader's 'empty' message.
    const Case cases[] = {
        {env.path(QStringLiteral("missing.cds")), nullptr}, {folder, nullptr}, {empty, "empty"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString expected;
        if (!c.messagePart) {
            QFile f(c.file);
            EXPECT_FALSE(f.open(QIODevice::ReadOnly));
            // The expected text takes the file layer's error string from a failed open of the same
            // path.
            expected = QStringLiteral("Cannot open file \"%1\". %2").arg(c.file, f.errorString());
        }
        TClientDataSet ds;
        try {
            ds.LoadFromFile(c.file);
            ADD_FAILURE() << "read";
        } catch (const EDatabaseError& e) {
            if (c.messagePart)
                EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.messagePart))) << e.what();
            else
                EXPECT_EQ(e.Message(), expected);
        }
        // A failed load leaves the dataset closed.
        EXPECT_FALSE(ds.Active());
    }
}
