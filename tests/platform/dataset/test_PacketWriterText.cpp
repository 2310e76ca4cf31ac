// The writer's text: odd characters as attribute bytes, and rows written value by value (a stream)
// against rows written whole (a small file kept as read) over every field type and row state.
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zv;

namespace {

// An unopenable file yields an empty array, so the comparison that follows fails instead of
// throwing.
QByteArray fileBytes(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Saved in the temporary folder, a small dataset is written row by row whole and kept as read.
class PacketWriterText : public ::testing::Test {
protected:
    // TMPDIR is pointed at a folder inside the test's own environment, created first, and the
    // saved file lives in that same folder.
    void SetUp() override {
        QDir().mkpath(env.path(QStringLiteral("tmp")));
        env.setEnv("TMPDIR", env.path(QStringLiteral("tmp")));
        file = env.path(QStringLiteral("tmp/w.cds"));
    }
    zvtest::TempEnv env;
    QString file;
};

// Builds long inputs for the cases that cross the writer's internal chunk sizes.
QString repeated(const QString& piece, int times) {
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

TEST_F(PacketWriterText, OddCharactersBecomeTheirBytes) {
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QByteArray pairBytes("\xF0\x9F\x98\x80");
    struct Case {
        const char* what;
        QString text;
        QByteArray attr;
    };
    const Case cases[] = {
        {"empty", QString(), QByteArray()},
        {"markup", QStringLiteral("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'"},
        {"blanks", QStringLiteral("\t \n\r"), "&#9; &#10;&#13;"},
        {"controls", QString(QChar(u'\x01')) + QChar(u'\x1F') + QChar(u'\x7F'), "\\u0001\\u001F\x7F"},
        {"backslash", QStringLiteral("\\u0041\\"), "\\\\u0041\\\\"},
        {"two-byte", QStringLiteral("é߿"), "\xC3\xA9\xDF\xBF"},
        {"thai", QStringLiteral("ภาษาไทย๑"), QStringLiteral("ภาษาไทย๑").toUtf8()},
        {"three-byte edges",
         QString(QChar(u'\x0800')) + QChar(u'\xD7FF') + QChar(u'\xE000') + QChar(u'\xFFFD'),
         "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD"},
        {"not characters", QString(QChar(u'\xFFFE')) + QChar(u'\xFFFF'), "\\uFFFE\\uFFFF"},
        {"pair", QStringLiteral("a") + pair + QStringLiteral("b"), "a" + pairBytes + "b"},
        {"lone surrogates", QString(QChar(u'\xD800')) + QStringLiteral("x") + QChar(u'\xDC00'),
         "\\uD800x\\uDC00"},
        {"reversed pair", QString(QChar(u'\xDE00')) + QChar(u'\xD83D'), "\\uDE00\\uD83D"},
        // Long texts: a pair and references across every place the writer may split its work.
        {"pair at 4096", repeated(QStringLiteral("a"), 4095) + pair + QStringLiteral("z"),
         QByteArray(4095, 'a') + pairBytes + "z"},
        {"references at length", repeated(QStringLiteral("\"<"), 5000),
         repeated(QStringLiteral("&quot;&lt;"), 5000).toUtf8()},
        {"thai at length", repeated(QStringLiteral("ไ"), 9001) + QStringLiteral("&"),
         repeated(QStringLiteral("ไ"), 9001).toUtf8() + "&amp;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        // Sizes of 20000 leave room for the longest text here, which is 10000 characters.
        ds.FieldDefs().Add(QStringLiteral("T"), ftWideString, 20000);
        ds.FieldDefs().Add(QStringLiteral("S"), ftString, 20000);
        ds.CreateDataSet();
        ds.AppendRecord({1, c.text, c.text});
        // After the merge the row is unchanged, so the expected ROW element carries no RowState
        // attribute.
        ds.MergeChangeLog();
        const QByteArray stream = ds.Data();
        const QByteArray row = QByteArray("<ROW N=\"1\" T=\"") + c.attr + "\" S=\"" + c.attr + "\"/>";
        EXPECT_TRUE(stream.contains(row));
        ds.SaveToFile(file);
        // The in-memory packet and the saved file must be byte-identical.
        EXPECT_EQ(fileBytes(file), stream);
        TClientDataSet back;
        back.LoadFromFile(file);
        // Loading the file must give back the exact QString, including lone surrogates and
        // controls.
        EXPECT_EQ(back.FieldByName(QStringLiteral("T")).AsString(), c.text);
    }
}

TEST_F(PacketWriterText, RowsWrittenValueByValueAreThoseWrittenWhole) {
    struct Def {
        const char* name;
        TFieldType type;
        int size;
    };
    // One field of each type, plus a Thai name containing a space, so that field names go through
    // the same attribute escaping as values.
    const Def defs[] = {
        {"FSTR", ftString, 20},       {"FWSTR", ftWideString, 300}, {"FFIX", ftFixedChar, 4},
        {"FSMALL", ftSmallint, 0},    {"FINT", ftInteger, 0},       {"FWORD", ftWord, 0},
        {"FLARGE", ftLargeint, 0},    {"FAUTO", ftAutoInc, 0},      {"FBOOL", ftBoolean, 0},
        {"FFLOAT", ftFloat, 0},       {"FCURR", ftCurrency, 0},     {"FBCD", ftBCD, 4},
        {"FFMT", ftFMTBcd, 2},        {"FDATE", ftDate, 0},         {"FTIME", ftTime, 0},
        {"FDT", ftDateTime, 0},       {"FTS", ftTimeStamp, 0},      {"FMEMO", ftMemo, 0},
        {"FBLOB", ftBlob, 0},         {"FGUID", ftGuid, 38},        {"FBYTES", ftVarBytes, 16},
        {"ชื่อ สินค้า", ftWideString, 30}};
    TClientDataSet ds;
    for (const auto& d : defs)
        ds.FieldDefs().Add(QString::fromUtf8(d.name), d.type, d.size);
    ds.CreateDataSet();
    // One string mixes entities, a backslash, Thai, the three blank controls, a low control, a
    // non-character, a lone high surrogate and an emoji pair.
    const QString odd = QStringLiteral("it's \"q\" \\b\\ <t> &amp; ไทย\t\n\r") + QChar(u'\x01') +
                        QChar(u'\xFFFE') + QChar(u'\xD800') + QString::fromUcs4(U"\U0001F600");
    // The first row holds extremes: smallest smallint and int64, largest integer and word, -0.0,
    // large negative money, the earliest and latest dates, a memo ending in NUL and bytes 0x00
    // 0xFF.
    ds.AppendRecord({odd,
                     odd,
                     QStringLiteral("AB  "),
                     -32768,
                     2147483647,
                     65535,
                     static_cast<std::int64_t>(-9223372036854775807LL) - 1,
                     7,
                     true,
                     -0.0,
                     Currency::fromRaw(-9223372036854775807LL),
                     Currency::fromRaw(1),
                     Currency::fromRaw(-50000),
                     TVariant::fromDateTime(EncodeDate(1, 1, 1)),
                     TVariant::fromDateTime(EncodeTime(23, 59, 59, 999)),
                     TVariant::fromDateTime(EncodeDate(9999, 12, 31) + EncodeTime(0, 0, 0, 1)),
                     TVariant::fromDateTime(EncodeDate(1899, 12, 30)),
                     QString(odd + QChar(0)),
                     QByteArray("\0\xFF", 2),
                     QStringLiteral("{00000000-0000-0000-0000-000000000000}"),
                     QByteArray(),
                     odd});
    // The second row holds empties and zeros, to tell empty from null, and 1e308 as a large
    // double.
    ds.AppendRecord({QString(),
                     QString(),
                     QString(),
                     0,
                     0,
                     0,
                     0,
                     0,
                     false,
                     1e308,
                     Currency(),
                     Currency(),
                     Currency(),
                     TVariant::Null(),
                     TVariant::Null(),
                     TVariant::Null(),
                     TVariant::Null(),
                     QString(),
                     QByteArray(),
                     QString(),
                     QByteArray(),
                     QString()});
    // With no values, every field of the third row is null.
    ds.AppendRecord({}); // every value null
    // The fourth row fills only its first ten fields, ending with 5e-324, the smallest positive
    // subnormal double. FFIX is null, and every field after FFLOAT is null.
    ds.AppendRecord(
        {QStringLiteral("x"), QStringLiteral("y"), TVariant::Null(), 1, 2, 3, 4, 5, false, 5e-324});
    // Merging first makes all four rows unchanged, so each change below stands between rows
    // written without a state.
    ds.MergeChangeLog();
    // Each row state between rows of unchanged state.
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("FWSTR")).SetAsString(odd + odd);
    ds.Post();
    ds.SetRecNo(3);
    ds.Delete();
    ds.AppendRecord({QStringLiteral("new"), odd});

    const QByteArray stream = ds.Data();
    ds.SaveToFile(file);
    EXPECT_EQ(fileBytes(file), stream);
    EXPECT_TRUE(stream.contains("RowState=\"8\""));
    EXPECT_TRUE(stream.contains("RowState=\"2\""));
    EXPECT_TRUE(stream.contains("RowState=\"4\""));
    // The null FFIX is left out of the attributes, so FSMALL directly follows FWSTR.
    EXPECT_TRUE(stream.contains("<ROW FSTR=\"x\" FWSTR=\"y\" FSMALL=\"1\""));

    // Read back, the bytes are written again the same.
    TClientDataSet back;
    back.LoadFromFile(file);
    // Loading and writing again must reproduce the same bytes, states and all.
    EXPECT_EQ(back.Data(), stream);
}

} // namespace
