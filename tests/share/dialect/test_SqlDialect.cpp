// The SQL dialect as texts: the built-in defaults, month words, the dialect file's location, the
// shipped sections, and how typed values are written into comparison patterns.

#include "DialogRecorder.h"
#include "SourceFiles.h"
#include "TempEnv.h"
#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"
#include "share/ZShData.h"

#include <gtest/gtest.h>

namespace {

using zv::EncodeDate;
using zv::EncodeTime;

// Day and month are both below ten, so a literal shows whether each is padded to two digits:
// 03/05/2024 with the defaults.
const zv::TDateTime kMarch5 = EncodeDate(2024, 3, 5);
const zv::TDateTime kMarch5At = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);

// No server is involved. Each test writes or copies a dialect file into the temporary program
// folder and checks the texts that the globals and functions give.
class SqlDialect : public ::testing::Test {
protected:
    // The folder whose path the missing-file message names.
    QString dialectFolder() const { return env.programFiles() + QStringLiteral("/QZV/Share/"); }
    // The name can be changed to check that the file is found whatever the case of its name.
    void writeDialect(const QByteArray& content, const QString& name = QStringLiteral("SqlIntf.ini")) {
        env.writeFile(QStringLiteral("programfiles/QZV/Share/") + name, content);
    }
    void copyShipped() {
        ASSERT_TRUE(zvtest::installShippedDialect(env)) << zvtest::shippedDialectFile().toStdString();
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
};

TEST_F(SqlDialect, WithoutTheFileEveryCallReportsItAndTakesTheDefaults) {
    // A leftover value, so the test shows that a failed read still resets each global to its
    // default.
    SQLBaht = QStringLiteral("stale");
    ReadSQLIntf(QStringLiteral("MYSQL"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, zv::mtError);
    EXPECT_EQ(messages.last().buttons, zv::TMsgDlgButtons(zv::mbOK));
    // The message names the full path of the expected file.
    EXPECT_EQ(messages.last().text,
              QStringLiteral("ไม่พบแฟ้มเอกสารที่ต้องการ ") + dialectFolder() + QStringLiteral("SqlIntf.ini"));

    // With the defaults, all comparison and concatenation patterns are empty, so nothing can be
    // compared until a section supplies them; date literals are month-first.
    const struct {
        const QString* global;
        const char* value;
    } defaults[] = {
        {&SQLDateFormat, "MM/DD/YYYY"},
        {&SQLDateTimeFormat, "MM/DD/YYYY HH:MM:SS"},
        {&SQLDateDelimiter, "'"},
        {&SQLMatchCaseFormat, "'%S'"},
        {&SQLNotMatchCaseFormat, "'%S'"},
        {&SQLCompareBegining, ""},
        {&SQLCompareBetween, ""},
        {&SQLCompareEnding, ""},
        {&SQLConcat2Format, ""},
        {&SQLConcat3Format, ""},
        {&SQLNotBegining, ""},
        {&SQLNotBetween, ""},
        {&SQLNotEnding, ""},
        {&TablePrefix, ""},
        {&TableCase, ""},
        {&SQLServerDateTime, ""},
        {&SQLBaht, "MONEY"},
        {&SQLDate, "DATETIME"},
        {&SQLTime, "DATETIME"},
        {&SQLDateTime, "DATETIME"},
        {&SQLGraphic, "IMAGE"},
        {&SQLText, "VARCHAR(8000)"},
        {&SQLCompareNumEqual, "(CAST(%s AS NUMERIC(16,4)) = CAST(%s AS NUMERIC(16,4)))"},
        {&SQLCompareNumNotEqual, "(CAST(%s AS NUMERIC(16,4)) <> CAST(%s AS NUMERIC(16,4)))"},
        {&SQLCompareNum2DecPt, "(CAST(%s AS NUMERIC(16,2)) <> %s)"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(d.global->toStdString(), d.value);

    // MM/DD/YYYY between ' delimiters: March 5 gives '03/05/2024'.
    EXPECT_EQ(DateTimeToSQLDate(kMarch5), QStringLiteral("'03/05/2024'"));
    EXPECT_EQ(DateTimeToSQLDateTime(kMarch5At), QStringLiteral("'03/05/2024 14:07:09'"));
    // Each %s of a numeric pattern takes one argument in turn; the two-decimal pattern puts the
    // same field into both.
    EXPECT_EQ(SQLNumNot2DecPt(QStringLiteral("PSD_AMOUNT")),
              QStringLiteral("(CAST(PSD_AMOUNT AS NUMERIC(16,2)) <> PSD_AMOUNT)"));
    EXPECT_EQ(SQLNumEqual(QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("(CAST(A AS NUMERIC(16,4)) = CAST(B AS NUMERIC(16,4)))"));
    EXPECT_EQ(SQLNumNotEqual(QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("(CAST(A AS NUMERIC(16,4)) <> CAST(B AS NUMERIC(16,4)))"));
    // True applies the match-case format '%S', which quotes the text.
    EXPECT_EQ(SQLFieldFormat(QStringLiteral("ADDB_NAME"), true), QStringLiteral("'ADDB_NAME'"));
    // Empty patterns give an empty command for every kind, whether compared or negated.
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ(SQLCompareCmd(QStringLiteral("ADDB_NAME"), QStringLiteral("x"), true, kind), QString());
        EXPECT_EQ(SQLNotCmd(QStringLiteral("ADDB_NAME"), QStringLiteral("x"), false, kind), QString());
    }

    // The missing file is not remembered: a second read reports it again.
    ReadSQLIntf(QStringLiteral("MYSQL"));
    EXPECT_EQ(messages.count(), 2);
}

TEST_F(SqlDialect, AMissingSectionOrKeyTakesItsDefaultSilently) {
    // There is no SQLITE section at all, so every global takes its default. The MYSQL section
    // lacks SQLGRAPHIC, so only that key takes its IMAGE default. The NUMERIC of OTHER is taken by
    // neither call.
    writeDialect("[DATABASE.OTHER]\nSQLBAHT=NUMERIC\n[DATABASE.MYSQL]\nSQLBAHT=DECIMAL(19,4)\n");
    ReadSQLIntf(QStringLiteral("SQLITE"));
    EXPECT_EQ(SQLBaht, QStringLiteral("MONEY"));
    ReadSQLIntf(QStringLiteral("MYSQL"));
    EXPECT_EQ(SQLBaht, QStringLiteral("DECIMAL(19,4)"));
    EXPECT_EQ(SQLGraphic, QStringLiteral("IMAGE"));
    EXPECT_EQ(messages.count(), 0);
}

// An empty name falls back to ZuvelAliasTradeName, here SQLITE, whose DATE pattern gives
// '2024.03.05'.
TEST_F(SqlDialect, AnEmptyTradeNameReadsTheConnectedDatabasesSection) {
    writeDialect("[DATABASE.SQLITE]\nDATE=YYYY.MM.DD\n[DATABASE.MYSQL]\nDATE=DD.MM.YYYY\n");
    ZuvelAliasTradeName = QStringLiteral("SQLITE");
    ReadSQLIntf(QString());
    EXPECT_EQ(DateTimeToSQLDate(kMarch5), QStringLiteral("'2024.03.05'"));
    // A shared global, cleared so that later tests do not inherit it.
    ZuvelAliasTradeName.clear();
}

TEST_F(SqlDialect, TheFileIsFoundWhateverTheCaseOfItsName) {
    // The lower-case section and key and the mixed-case file name are all matched.
    writeDialect("[database.mysql]\nsqlbaht=DECIMAL(19,4)\n", QStringLiteral("sqlintf.INI"));
    ReadSQLIntf(QStringLiteral("MYSQL"));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(SQLBaht, QStringLiteral("DECIMAL(19,4)"));
}

// stored is SQLDateFormat after the read: upper-cased, with the month word replaced by ?. form is
// the expected SQLMonthNameFormat.
struct MonthCase {
    const char* date;
    const char* delimiter;
    zv::TDateTime value;
    const char* stored;
    int form;
    const char16_t* literal;
};

// Month words match whatever their case: esmonth gives form 1 and MAR, ELMONTH gives form 2 and
// MARCH, and TsMonth and TLMONTH give forms 3 and 4 with the names shown in their literals. A
// single D leaves 31 unpadded, and # works as a delimiter as well as '.
TEST_F(SqlDialect, MonthWordsBecomeMonthNames) {
    const MonthCase cases[] = {
        {"dd-esmonth-yyyy", "'", kMarch5, "DD-?-YYYY", 1, u"'05-MAR-2024'"},
        {"DD ELMONTH YYYY", "'", kMarch5, "DD ? YYYY", 2, u"'05 MARCH 2024'"},
        {"d TsMonth yyyy", "#", EncodeDate(2024, 12, 31), "D ? YYYY", 3, u"#31 ธ.ค. 2024#"},
        {"DD TLMONTH YYYY", "'", kMarch5, "DD ? YYYY", 4, u"'05 มีนาคม 2024'"},
        // No word: the month form stays as the last file set it; no "?" means no name.
        {"yyyy-mm-dd", "'", kMarch5, "YYYY-MM-DD", 4, u"'2024-03-05'"},
        // "?" standing in the pattern itself takes the name too.
        {"dd ? yyyy", "'", kMarch5, "DD ? YYYY", 4, u"'05 มีนาคม 2024'"},
    };
    // The cases run in order and depend on it: the fifth and sixth expect form 4 because the
    // fourth file set it.
    for (const MonthCase& c : cases) {
        // Each pass overwrites the same file, so every read sees only this case's two keys.
        writeDialect(QByteArray("[DATABASE.MYSQL]\nDATE=") + c.date + "\nDELIMETER=" + c.delimiter + "\n");
        ReadSQLIntf(QStringLiteral("MYSQL"));
        EXPECT_EQ(SQLDateFormat.toStdString(), c.stored) << c.date;
        EXPECT_EQ(SQLMonthNameFormat, c.form) << c.date;
        EXPECT_EQ(DateTimeToSQLDate(c.value), QString::fromUtf16(c.literal)) << c.date;
    }
}

// Unlike DATE, the DATETIME pattern keeps its lower case, and mm after hh writes minutes
// (14:07:09), while the first mm is still the month 03. The ELMONTH in DATE has no effect on the
// date-time literal.
TEST_F(SqlDialect, DateTimePatternIsTakenAsReadWithMinutesAfterHours) {
    writeDialect("[DATABASE.MYSQL]\nDATETIME=yyyy-mm-dd hh:mm:ss\nDATE=ELMONTH\n");
    ReadSQLIntf(QStringLiteral("MYSQL"));
    EXPECT_EQ(SQLDateTimeFormat, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(DateTimeToSQLDateTime(kMarch5At), QStringLiteral("'2024-03-05 14:07:09'"));
}

// With case ignored, both ends are trimmed (tab, CR and LF included) and letters are upper-cased,
// with Thai left as it is. With case matched, only trailing blanks go and leading ones stay.
// Quotes are not doubled here; the comparison builders do that.
TEST(SqlCharFormat, TrimsAndUpperCasesAsTheMatchAsks) {
    const struct {
        const char16_t* value;
        bool matchCase;
        const char16_t* expected;
    } cases[] = {
        {u"  ab ", false, u"AB"},  {u"  ab ", true, u"  ab"},     {u"ไทย abc", false, u"ไทย ABC"},
        {u"\tx\r\n", false, u"X"}, {u"O'Neil ", true, u"O'Neil"}, {u"", false, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLCharFormat(QString::fromUtf16(c.value), c.matchCase), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.value).toStdString();
}

TEST_F(SqlDialect, TheWildcardMarkerIsReplacedWhateverItsCase) {
    writeDialect(
        "[DATABASE.SQLITE]\nMATCHCASE=%s\nCMPBEGIN=%s LIKE '%s<wildcard>'\nCMPEND=%s LIKE '<WildCard>%s'\n");
    ReadSQLIntf(QStringLiteral("SQLITE"));
    EXPECT_EQ(SQLCompareCmd(QStringLiteral("F"), QStringLiteral("x"), true, 0),
              QStringLiteral("F LIKE 'x%'"));
    // Kind 7 is answered with the CMPEND pattern.
    EXPECT_EQ(SQLCompareCmd(QStringLiteral("F"), QStringLiteral("x"), true, 7),
              QStringLiteral("F LIKE '%x'"));
}

struct ShippedCase {
    const char* trade;
    const char16_t* value;
    bool matchCase;
    int kind;
    bool negated;
    const char16_t* expected;
};

// Quotes are doubled on every server and trailing blanks are dropped. Only MYSQL doubles the
// backslash: its expected SQL has two where SQLite and Firebird keep one. A typed % or _ is
// written as it is, so 'Ab_%%' keeps the value's percent before the wildcard. Case matching on
// MYSQL converts the column to utf8mb4 with a binary collation; the others compare the bare
// column.
const ShippedCase kShippedCases[] = {
    {"MYSQL", u"o'neil\\ ", false, 1, false, u"UPPER(ADDB_NAME) LIKE '%O''NEIL\\\\%'"},
    {"MYSQL", u"Ab_%", true, 0, false, u"CONVERT(ADDB_NAME USING utf8mb4) COLLATE utf8mb4_bin LIKE 'Ab_%%'"},
    {"MYSQL", u"ไทย", true, 2, true, u"CONVERT(ADDB_NAME USING utf8mb4) COLLATE utf8mb4_bin NOT LIKE '%ไทย'"},
    {"MYSQL", u"a", false, 0, true, u"UPPER(ADDB_NAME) NOT LIKE 'A%'"},
    {"MYSQL", u"a", false, 1, true, u"UPPER(ADDB_NAME) NOT LIKE '%A%'"},
    {"SQLITE", u"o'neil\\ ", false, 1, false, u"UPPER(ADDB_NAME) LIKE '%O''NEIL\\%'"},
    {"SQLITE", u"Ab_%", true, 0, false, u"ADDB_NAME LIKE 'Ab_%%'"},
    {"SQLITE", u"ไทย", true, 2, true, u"ADDB_NAME NOT LIKE '%ไทย'"},
    {"SQLITE", u"a", false, 1, true, u"UPPER(ADDB_NAME) NOT LIKE '%A%'"},
    {"FIREBIRD", u"o'neil\\ ", false, 1, false, u"UPPER(ADDB_NAME) LIKE '%O''NEIL\\%'"},
    {"FIREBIRD", u"Ab_%", true, 0, false, u"ADDB_NAME LIKE 'Ab_%%'"},
    {"FIREBIRD", u"ไทย", true, 2, true, u"ADDB_NAME NOT LIKE '%ไทย'"},
    {"FIREBIRD", u"a", false, 0, true, u"UPPER(ADDB_NAME) NOT LIKE 'A%'"},
};

TEST_F(SqlDialect, ShippedSectionsBuildComparisonsWithTypedValuesWrittenSafely) {
    copyShipped();
    for (const ShippedCase& c : kShippedCases) {
        // ReadSQLIntf runs for each case, switching the globals between sections in any order.
        ReadSQLIntf(QString::fromLatin1(c.trade));
        const QString value = QString::fromUtf16(c.value);
        const QString text = c.negated
                                 ? SQLNotCmd(QStringLiteral("ADDB_NAME"), value, c.matchCase, c.kind)
                                 : SQLCompareCmd(QStringLiteral("ADDB_NAME"), value, c.matchCase, c.kind);
        EXPECT_EQ(text, QString::fromUtf16(c.expected)) << c.trade << " " << value.toStdString();
    }
    EXPECT_EQ(messages.count(), 0);
}

struct ShippedTexts {
    const char* trade;
    const char* baht;
    const char* picture;
    const char* longText;
    const char* dateTimeType;
    const char* not2Dec;
    const char* numEqual;
    const char* concat3;
};

// All three sections write year-first literals between ' delimiters. The rest differ: SQLite uses
// ROUND where the others cast, and MYSQL concatenates with CONCAT where the others use ||.
TEST_F(SqlDialect, ShippedSectionsGiveTheirLiteralsTypesAndNumericComparisons) {
    copyShipped();
    const ShippedTexts cases[] = {
        {"MYSQL", "DECIMAL(19,4)", "LONGBLOB", "TEXT", "DATETIME",
         "(CAST(PSD_AMOUNT AS DECIMAL(19,2)) <> PSD_AMOUNT)",
         "(CAST(A AS DECIMAL(19,4)) = CAST(B AS DECIMAL(19,4)))", "CONCAT(A, B, C)"},
        {"SQLITE", "NUMERIC(19,4)", "BLOB", "TEXT", "DATETIME", "(ROUND(PSD_AMOUNT, 2) <> PSD_AMOUNT)",
         "(ROUND(A, 4) = ROUND(B, 4))", "(A || B || C)"},
        {"FIREBIRD", "DECIMAL(18,4)", "BLOB SUB_TYPE BINARY", "BLOB SUB_TYPE TEXT", "TIMESTAMP",
         "(CAST(PSD_AMOUNT AS NUMERIC(18,2)) <> PSD_AMOUNT)",
         "(CAST(A AS NUMERIC(18,4)) = CAST(B AS NUMERIC(18,4)))", "(A || B || C)"},
    };
    for (const ShippedTexts& c : cases) {
        ReadSQLIntf(QString::fromLatin1(c.trade));
        EXPECT_EQ(DateTimeToSQLDate(kMarch5), QStringLiteral("'2024-03-05'")) << c.trade;
        EXPECT_EQ(DateTimeToSQLDateTime(kMarch5At), QStringLiteral("'2024-03-05 14:07:09'")) << c.trade;
        EXPECT_EQ(SQLBaht.toStdString(), c.baht);
        EXPECT_EQ(SQLGraphic.toStdString(), c.picture);
        EXPECT_EQ(SQLText.toStdString(), c.longText);
        EXPECT_EQ(SQLDateTime.toStdString(), c.dateTimeType);
        EXPECT_EQ(SQLNumNot2DecPt(QStringLiteral("PSD_AMOUNT")).toStdString(), c.not2Dec);
        EXPECT_EQ(SQLNumEqual(QStringLiteral("A"), QStringLiteral("B")).toStdString(), c.numEqual);
        EXPECT_EQ(
            zv::Format(SQLConcat3Format, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
                .toStdString(),
            c.concat3);
    }
    EXPECT_EQ(messages.count(), 0);
}

// Empty, blank or whitespace-only values (tab, CR and LF included) give no condition even with the
// shipped patterns, in all six combinations of kind and case, compared or negated.
TEST_F(SqlDialect, ABlankValueGivesNoConditionWhateverThePattern) {
    copyShipped();
    ReadSQLIntf(QStringLiteral("MYSQL"));
    for (const QString& value : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n")})
        for (int kind : {0, 1, 2})
            for (bool matchCase : {false, true}) {
                EXPECT_EQ(SQLCompareCmd(QStringLiteral("F"), value, matchCase, kind), QString());
                EXPECT_EQ(SQLNotCmd(QStringLiteral("F"), value, matchCase, kind), QString());
            }
}

} // namespace
