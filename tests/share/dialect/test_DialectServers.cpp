// The shipped dialects run on their servers: comparisons (hostile typed values included), date
// and date-time literals, numeric comparisons, concatenation, the server clock query and the
// column types, each on SQLite, the private MariaDB server and embedded Firebird.

#include "DialogRecorder.h"
#include "SourceFiles.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QList>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

using zv::EncodeDate;
using zv::EncodeTime;

// Primary key value; every expected key list in the tests below names rows by this number.
struct Row {
    int key;
    const char16_t* name;
    // 123400 is 12.34 and 123401 is 12.3401, so rows 1 and 5 differ only in the fourth decimal.
    std::int64_t amountRaw; // ten-thousandths
    // The date parts fill ITM_DATE, and together with the time parts they fill ITM_STAMP.
    // ITM_TIME, ITM_PIC and ITM_NOTE stay null until the column-type test writes row 1.
    int y, m, d, hh, nn, ss;
};

// The names hold a quote, backslashes, a percent sign, an underscore, Thai text and two apples
// that differ in case, so each comparison case has rows that tell a literal reading from a
// wildcard reading. Rows 2 and 3 share 2024-03-05, and their stamps differ by one second: 14:07:09
// and 14:07:10.
const Row kRows[] = {
    {1, u"O'Brien", 123400, 2024, 3, 1, 8, 0, 0},    {2, u"back\\slash", 123450, 2024, 3, 5, 14, 7, 9},
    {3, u"50% off", 1000000, 2024, 3, 5, 14, 7, 10}, {4, u"50 percent", 1, 2024, 3, 6, 8, 0, 0},
    {5, u"a_b", 123401, 2024, 3, 31, 8, 0, 0},       {6, u"axb", -123400, 2024, 4, 1, 8, 0, 0},
    {7, u"ไทยดี", 15000, 2023, 12, 31, 8, 0, 0},      {8, u"Apple", 20000, 2024, 2, 29, 8, 0, 0},
    {9, u"apple pie", 22500, 2024, 3, 4, 8, 0, 0},   {10, u"ends\\", 31000, 2024, 3, 10, 8, 0, 0},
};

// The parameter is the trade name. It picks both the dialect section that is read and the backend,
// so each TEST_P runs once for each name listed at the end of the file.
class DialectServer : public ::testing::TestWithParam<const char*> {
protected:
    // The order matters. The dialect must be read before CREATE TABLE, because the column types
    // come from the globals that ReadSQLIntf fills. The connection opens only after the section
    // read has reported nothing.
    void SetUp() override {
        ASSERT_TRUE(zvtest::installShippedDialect(env)) << zvtest::shippedDialectFile().toStdString();
        ReadSQLIntf(trade());
        // A missing dialect file shows up as a recorded error message rather than an exception, so
        // the message count is the check.
        ASSERT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
        db = std::make_unique<zvtest::TestDatabase>(backend(), QStringLiteral("dialect"),
                                                    QStringLiteral("dialect-") + trade());
        ASSERT_TRUE(db->connected());
        // With the built-in defaults these types would be MONEY, DATETIME and IMAGE; the shipped
        // section of each trade replaces them.
        exec(QStringLiteral(
                 "CREATE TABLE ZVDIALECT (ITM_KEY INTEGER NOT NULL PRIMARY KEY, ITM_NAME VARCHAR(60), "
                 "ITM_AMOUNT %1, ITM_DATE %2, ITM_TIME %3, ITM_STAMP %4, ITM_PIC %5, ITM_NOTE %6)")
                 .arg(SQLBaht, SQLDate, SQLTime, SQLDateTime, SQLGraphic, SQLText));
        // Values go in as bound parameters, so the quotes and backslashes in the names reach the
        // table unchanged; only the comparisons tested later write them into SQL text.
        zv::TSQLQuery q(&db->conn());
        q.SetSQLText(
            QStringLiteral("INSERT INTO ZVDIALECT (ITM_KEY, ITM_NAME, ITM_AMOUNT, ITM_DATE, ITM_STAMP) "
                           "VALUES (:K, :N, :A, :D, :S)"));
        for (const Row& r : kRows) {
            q.ParamByName(QStringLiteral("K")).SetAsInteger(r.key);
            q.ParamByName(QStringLiteral("N")).SetAsString(QString::fromUtf16(r.name));
            q.ParamByName(QStringLiteral("A")).SetAsCurrency(zv::Currency::fromRaw(r.amountRaw));
            q.ParamByName(QStringLiteral("D")).SetAsDate(EncodeDate(r.y, r.m, r.d));
            // A TDateTime stamp is the day count plus the fraction of the day that EncodeTime
            // gives.
            q.ParamByName(QStringLiteral("S"))
                .SetAsDateTime(EncodeDate(r.y, r.m, r.d) + EncodeTime(r.hh, r.nn, r.ss, 0));
            q.ExecSQL();
        }
    }

    // The connection is closed here, before the fixture's temporary environment is destroyed.
    void TearDown() override { db.reset(); }

    QString trade() const { return QString::fromLatin1(GetParam()); }
    // Finds the backend whose tradeName equals the parameter. An unknown name records a non-fatal
    // failure and falls back to SQLite so that SetUp still runs.
    zvtest::Backend backend() const {
        using zvtest::Backend;
        for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::Firebird})
            if (zvtest::tradeName(b) == trade())
                return b;
        ADD_FAILURE() << "no test database for " << trade().toStdString();
        return Backend::Sqlite;
    }

    // FAIL inside this helper ends only the helper, not the caller, so a test goes on after a
    // failed statement with the failure recorded.
    void exec(const QString& sql) {
        try {
            db->conn().ExecuteDirect(sql);
        } catch (const zv::Exception& e) {
            FAIL() << sql.toStdString() << "\n" << e.what();
        }
    }

    // Keys of the rows the condition selects, in key order; nullopt when the statement fails.
    std::optional<QList<int>> keysWhere(const QString& condition) {
        // ORDER BY makes the result comparable as a fixed comma list.
        const QString sql = QStringLiteral("SELECT ITM_KEY FROM ZVDIALECT WHERE ") + condition +
                            QStringLiteral(" ORDER BY ITM_KEY");
        try {
            zv::TSQLQuery q(&db->conn());
            q.SetSQLText(sql);
            q.Open();
            QList<int> keys;
            for (; !q.Eof(); q.Next())
                keys << q.Fields(0).AsInteger();
            return keys;
        } catch (const zv::Exception& e) {
            // Recorded as non-fatal; callers assert has_value before reading the list.
            ADD_FAILURE() << sql.toStdString() << "\n" << e.what();
            return std::nullopt;
        }
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
    std::unique_ptr<zvtest::TestDatabase> db;
};

// An empty list gives an empty string, which is what cases expecting no row compare against; there
// are no spaces around the commas.
QString keysText(const QList<int>& keys) {
    QStringList parts;
    for (int k : keys)
        parts << QString::number(k);
    return parts.join(u',');
}

struct CompareCase {
    const char16_t* value;
    // False asks for a match that ignores case. The value is trimmed and upper-cased, and the
    // shipped patterns wrap the column in UPPER.
    bool matchCase;
    int kind; // 0 begins, 1 contains, 2 ends
    bool negated;
    const char* keys;       // expected keys, comma-separated
    const char* sqliteKeys; // where SQLite's LIKE (ASCII case ignored) gives other rows; else nullptr
};

// A quote or backslash is taken literally: "\\" contains finds only rows 2 and 10. Percent and
// underscore keep their wildcard meaning: "%" contains finds all ten rows though only row 3 holds
// one, and "a_b" finds both a_b and axb. "  pie " ends, with case ignored, is trimmed to PIE and
// finds row 9. Each of the last four values holds quote and statement text and must find no row.
const CompareCase kCompareCases[] = {
    {u"O'Brien", true, 0, false, "1", nullptr},
    {u"o'b", false, 0, false, "1", nullptr},
    {u"back\\", true, 0, false, "2", nullptr},
    {u"\\", true, 1, false, "2,10", nullptr},
    {u"\\", true, 2, false, "10", nullptr},
    {u"\\", true, 1, true, "1,3,4,5,6,7,8,9", nullptr},
    {u"50%", true, 0, false, "3,4", nullptr},
    {u"%", true, 1, false, "1,2,3,4,5,6,7,8,9,10", nullptr},
    {u"a_b", true, 0, false, "5,6", nullptr},
    {u"ไ_ย", true, 0, false, "7", nullptr},
    {u"ดี", true, 2, false, "7", nullptr},
    {u"apple", false, 0, false, "8,9", nullptr},
    {u"apple", false, 0, true, "1,2,3,4,5,6,7,10", nullptr},
    {u"Apple", true, 0, false, "8", "8,9"},
    {u"  pie ", false, 2, false, "9", nullptr},
    {u"' OR '1'='1", true, 1, false, "", nullptr},
    {u"x') OR ('1'='1", false, 1, false, "", nullptr},
    {u"\\' OR 1=1 --", true, 1, false, "", nullptr},
    {u"'; DELETE FROM ZVDIALECT; --", true, 1, false, "", nullptr},
};

TEST_P(DialectServer, ComparisonsSelectTheExpectedRowsWhateverTheValueHolds) {
    const bool sqlite = trade() == u"SQLITE";
    for (const CompareCase& c : kCompareCases) {
        const QString value = QString::fromUtf16(c.value);
        const QString condition = c.negated
                                      ? SQLNotCmd(QStringLiteral("ITM_NAME"), value, c.matchCase, c.kind)
                                      : SQLCompareCmd(QStringLiteral("ITM_NAME"), value, c.matchCase, c.kind);
        // An empty condition means the section has no comparison pattern, and "WHERE " followed by
        // nothing would fail on every server.
        ASSERT_FALSE(condition.isEmpty()) << value.toStdString();
        const auto keys = keysWhere(condition);
        ASSERT_TRUE(keys.has_value()) << condition.toStdString();
        // Only "Apple" with case matched has an SQLite variant: SQLite's LIKE ignores ASCII case,
        // so row 9, apple pie, is found too.
        const char* expected = sqlite && c.sqliteKeys ? c.sqliteKeys : c.keys;
        EXPECT_EQ(keysText(*keys).toStdString(), expected) << condition.toStdString();
    }
    // Nothing a value held ran as a statement of its own.
    EXPECT_EQ(keysText(*keysWhere(QStringLiteral("1 = 1"))).toStdString(), "1,2,3,4,5,6,7,8,9,10");
}

struct LiteralCase {
    const char* conditionFormat; // %1 and %2 take the literals
    // Picks DateTimeToSQLDateTime over DateTimeToSQLDate for both literals.
    bool dateTime;
    zv::TDateTime first;
    // Zero when the condition has no %2. It is still turned into a literal, but replace finds
    // nowhere to put it.
    zv::TDateTime second;
    const char* keys;
};

TEST_P(DialectServer, DateAndDateTimeLiteralsCompareWithStoredValues) {
    // The March range, inclusive at both ends, leaves out row 6 (April 1), row 7 (2023) and row 8
    // (February 29). The last case keeps only row 3. Its stamp, 14:07:10, is one second past the
    // lower bound, which row 2 equals and the strict > drops. Row 4 lies past midnight of March 6.
    const LiteralCase cases[] = {
        {"ITM_DATE = %1", false, EncodeDate(2024, 3, 5), 0, "2,3"},
        {"ITM_DATE = %1", false, EncodeDate(2024, 2, 29), 0, "8"},
        {"ITM_DATE >= %1 AND ITM_DATE <= %2", false, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31),
         "1,2,3,4,5,9,10"},
        {"ITM_DATE < %1", false, EncodeDate(2024, 1, 1), 0, "7"},
        {"ITM_STAMP = %1", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), 0, "2"},
        {"ITM_STAMP > %1 AND ITM_STAMP < %2", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0),
         EncodeDate(2024, 3, 6), "3"},
    };
    for (const LiteralCase& c : cases) {
        const auto literal = [&](zv::TDateTime v) {
            return c.dateTime ? DateTimeToSQLDateTime(v) : DateTimeToSQLDate(v);
        };
        const QString condition = QString::fromLatin1(c.conditionFormat)
                                      .replace(QStringLiteral("%1"), literal(c.first))
                                      .replace(QStringLiteral("%2"), literal(c.second));
        const auto keys = keysWhere(condition);
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keysText(*keys).toStdString(), c.keys) << condition.toStdString();
    }
}

// Here the literal is the stored value itself: it is written as INSERT text rather than a
// parameter and read back through typed fields. Key 99 stays clear of the ten fixture rows.
TEST_P(DialectServer, LiteralsWrittenByInsertReadBackAsTheSameDateAndTime) {
    const zv::TDateTime day = EncodeDate(2024, 3, 5);
    // The time is late in the day, so a read-back shifted by hours would also change the date.
    const zv::TDateTime stamp = EncodeDate(2024, 11, 12) + EncodeTime(23, 59, 58, 0);
    exec(QStringLiteral(
             "INSERT INTO ZVDIALECT (ITM_KEY, ITM_NAME, ITM_DATE, ITM_STAMP) VALUES (99, 'lit', %1, %2)")
             .arg(DateTimeToSQLDate(day), DateTimeToSQLDateTime(stamp)));
    zv::TSQLQuery q(&db->conn());
    q.SetSQLText(QStringLiteral("SELECT ITM_DATE, ITM_STAMP FROM ZVDIALECT WHERE ITM_KEY = 99"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    // In these format strings, mm after yyyy is the month and nn is the minutes.
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("yyyy-mm-dd"),
                                 q.FieldByName(QStringLiteral("ITM_DATE")).AsDateTime()),
              QStringLiteral("2024-03-05"));
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"),
                                 q.FieldByName(QStringLiteral("ITM_STAMP")).AsDateTime()),
              QStringLiteral("2024-11-12 23:59:58"));
}

// Traced against the fixture: 12.34 equals only row 1, not row 5 at 12.3401, so four decimals
// count. 2 differs from every row but row 8 (2.0000). The amounts with more than two decimals are
// rows 2 (12.345), 4 (0.0001) and 5 (12.3401); row 9 at 2.25 and row 6 at -12.34 are not among
// them.
TEST_P(DialectServer, NumericComparisonsWorkAtFourAndTwoDecimals) {
    // The conditions are QStrings built at run time, because the dialect functions give text only
    // after SetUp has read the trade's section.
    const struct {
        QString condition;
        const char* keys;
    } cases[] = {
        {SQLNumEqual(QStringLiteral("ITM_AMOUNT"), QStringLiteral("12.34")), "1"},
        {SQLNumEqual(QStringLiteral("ITM_AMOUNT"), QStringLiteral("12.3401")), "5"},
        {SQLNumNotEqual(QStringLiteral("ITM_AMOUNT"), QStringLiteral("2")), "1,2,3,4,5,6,7,9,10"},
        {SQLNumNot2DecPt(QStringLiteral("ITM_AMOUNT")), "2,4,5"},
    };
    for (const auto& c : cases) {
        const auto keys = keysWhere(c.condition);
        ASSERT_TRUE(keys.has_value());
        EXPECT_EQ(keysText(*keys).toStdString(), c.keys) << c.condition.toStdString();
    }
}

// Row 7 has a Thai name, so the concatenated result also shows multi-byte text coming back whole.
TEST_P(DialectServer, ConcatenationAndTheServerClockQueryRun) {
    // The dialect formats take SQL expressions, placed by zv::Format: ITM_NAME is a column, while
    // '-' and '!' are quoted literals.
    const QString sql =
        QStringLiteral("SELECT %1 AS MYDATA, %2 AS OTHER FROM ZVDIALECT WHERE ITM_KEY = 7")
            .arg(zv::Format(SQLConcat3Format,
                            {QStringLiteral("ITM_NAME"), QStringLiteral("'-'"), QStringLiteral("ITM_NAME")}),
                 zv::Format(SQLConcat2Format, {QStringLiteral("ITM_NAME"), QStringLiteral("'!'")}));
    zv::TSQLQuery q(&db->conn());
    q.SetSQLText(sql);
    ASSERT_NO_THROW(q.Open()) << sql.toStdString();
    EXPECT_EQ(q.FieldByName(QStringLiteral("MYDATA")).AsString(), QStringLiteral("ไทยดี-ไทยดี"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("OTHER")).AsString(), QStringLiteral("ไทยดี!"));
    q.Close();

    // Checked first, so that the clock comparison below measures the shipped query.
    ASSERT_FALSE(SQLServerDateTime.isEmpty());
    const zv::TDateTime server = ServerDateTime(db->conn(), SQLServerDateTime);
    // ServerDateTime reports problems as recorded messages, so none may appear.
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    // The server's clock, not the local fallback of an empty query: a real date-time near today.
    EXPECT_LT(std::fabs(server - zv::Now()), 1.0)
        << zv::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), server).toStdString();
}

TEST_P(DialectServer, ColumnTypesHoldMoneyTimesPicturesAndLongTexts) {
    // 1024 bytes run through every value from 0 to 255 four times, zero bytes included, so any
    // text handling of the blob would change it.
    QByteArray picture;
    for (int i = 0; i < 1024; ++i)
        picture.append(static_cast<char>(i % 256));
    // 900 copies of an eleven-character phrase make 9900 characters. That is far past the 60 of
    // ITM_NAME and past the 8000 of the built-in default text type.
    const QString note = QString::fromUtf16(u"ข้อความยาว ").repeated(900);
    zv::TSQLQuery update(&db->conn());
    update.SetSQLText(QStringLiteral("UPDATE ZVDIALECT SET ITM_TIME = :T, ITM_PIC = :P, ITM_NOTE = :N, "
                                     "ITM_AMOUNT = :A WHERE ITM_KEY = 1"));
    update.ParamByName(QStringLiteral("T")).SetAsTime(EncodeTime(14, 7, 9, 0));
    update.ParamByName(QStringLiteral("P")).SetAsBlob(picture);
    update.ParamByName(QStringLiteral("N")).SetAsString(note);
    // The raw 1234567890123456 ten-thousandths is 123456789012.3456: twelve integer digits and
    // four decimals, which each shipped money type must keep.
    update.ParamByName(QStringLiteral("A")).SetAsCurrency(zv::Currency::fromRaw(1234567890123456));
    ASSERT_NO_THROW(update.ExecSQL());

    zv::TSQLQuery q(&db->conn());
    q.SetSQLText(
        QStringLiteral("SELECT ITM_TIME, ITM_PIC, ITM_NOTE, ITM_AMOUNT FROM ZVDIALECT WHERE ITM_KEY = 1"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("hh:nn:ss"),
                                 q.FieldByName(QStringLiteral("ITM_TIME")).AsDateTime()),
              QStringLiteral("14:07:09"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ITM_PIC")).AsBytes(), picture);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ITM_NOTE")).AsString(), note);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ITM_AMOUNT")).AsCurrency().toString().toStdString(),
              "123456789012.3456");
}

// The name generator returns the parameter itself, so each test is reported with SQLITE, MYSQL or
// FIREBIRD as its suffix.
INSTANTIATE_TEST_SUITE_P(Shipped, DialectServer, ::testing::Values("SQLITE", "MYSQL", "FIREBIRD"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

} // namespace
