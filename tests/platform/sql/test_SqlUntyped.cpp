// Untyped result columns (no declared type, aggregates, expressions): their type fits every row's
// value, not only the first one's, and no value loses digits.
#include "QtPrint.h"
#include "TestBackends.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>
#include <vector>

namespace zv {
// Readable values in failure messages.
inline void PrintTo(const TVariant& v, std::ostream* os) {
    *os << "type " << static_cast<int>(v.type()) << " \"" << v.toString().toStdString() << '"';
}
} // namespace zv

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// One untyped-column scenario: the literals are inserted in order, one row each, and type and
// values are what reading them back must give, row by row.
struct UntypedCase {
    const char* name;
    std::vector<const char*> stored; // SQL literals, one row each, in this order
    TFieldType type;
    std::vector<TVariant> values;
};

// Builds a date-time variant from date plus time. The time defaults to midnight, so a date-only
// expectation equals the stored date at 00:00.
TVariant at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return TVariant::fromDateTime(EncodeDate(y, m, d) + EncodeTime(hh, mm, ss, 0));
}

const std::vector<UntypedCase>& untypedCases() {
    // Built once and read twice in the same order, because the test numbers each case by its
    // position. The cases cover a whole number before or after fractions (float wins), all whole
    // numbers including one a double cannot hold exactly (large integer), NULLs before a value,
    // all NULL (string), numbers mixed with text, dates with and without time, and text with bytes
    // (blob).
    static const std::vector<UntypedCase> cases = {
        {"WholeFirstThenFractions",
         {"38", "37.8", "242.75"},
         ftFloat,
         {TVariant(38.0), TVariant(37.8), TVariant(242.75)}},
        {"FractionFirstThenWhole", {"1.35", "2"}, ftFloat, {TVariant(1.35), TVariant(2.0)}},
        {"AllWhole",
         {"1", "-2", "9007199254740993"},
         ftLargeint,
         {TVariant(std::int64_t{1}), TVariant(std::int64_t{-2}), TVariant(std::int64_t{9007199254740993LL})}},
        {"NullFirstThenFraction",
         {"NULL", "1.35", "1"},
         ftFloat,
         {TVariant::Null(), TVariant(1.35), TVariant(1.0)}},
        {"NullFirstThenWhole", {"NULL", "5"}, ftLargeint, {TVariant::Null(), TVariant(std::int64_t{5})}},
        {"AllNull", {"NULL", "NULL"}, ftString, {TVariant::Null(), TVariant::Null()}},
        {"NumbersAndText",
         {"1", "'abc'", "2.5"},
         ftString,
         {TVariant(QStringLiteral("1")), TVariant(QStringLiteral("abc")), TVariant(QStringLiteral("2.5"))}},
        {"NumberAndNumberAsText",
         {"7", "'7'"},
         ftString,
         {TVariant(QStringLiteral("7")), TVariant(QStringLiteral("7"))}},
        {"DatesOnly",
         {"'2024-03-05'", "NULL", "'2024-12-31'"},
         ftDate,
         {at(2024, 3, 5), TVariant::Null(), at(2024, 12, 31)}},
        {"DatesAndDateTimes",
         {"'2024-03-05'", "'2024-03-06 10:11:12'"},
         ftDateTime,
         {at(2024, 3, 5), at(2024, 3, 6, 10, 11, 12)}},
        {"DateThenOtherText",
         {"'2024-03-05'", "'soon'"},
         ftString,
         {TVariant(QStringLiteral("2024-03-05")), TVariant(QStringLiteral("soon"))}},
        {"TextAndBytes",
         {"'a'", "X'00FF'"},
         ftBlob,
         {TVariant(QByteArray("a")), TVariant(QByteArray("\0\xff", 2))}},
    };
    return cases;
}

// SQLite keeps each value's own kind in a column declared without type.
class SqliteUntypedColumnTest : public DatabaseTest {};

TEST_P(SqliteUntypedColumnTest, TypeFitsEveryRow) {
    // V has no declared type, so SQLite keeps each inserted value's own kind.
    exec(QStringLiteral("CREATE TABLE U (C INTEGER NOT NULL, K INTEGER NOT NULL, V)"));
    int c = 0;
    for (const UntypedCase& uc : untypedCases()) {
        ++c;
        int k = 0;
        // The literal goes into the SQL text unquoted, so NULL, quoted text and X'..' bytes keep
        // their SQL meaning.
        for (const char* literal : uc.stored)
            exec(QStringLiteral("INSERT INTO U VALUES (%1, %2, %3)")
                     .arg(c)
                     .arg(++k)
                     .arg(QString::fromLatin1(literal)));
    }
    // One query object serves every case; only the C parameter changes, and Close at the end of
    // each pass lets it reopen.
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT V FROM U WHERE C = :C ORDER BY K"));
    c = 0;
    for (const UntypedCase& uc : untypedCases()) {
        SCOPED_TRACE(uc.name);
        q.ParamByName(QStringLiteral("C")).SetAsInteger(++c);
        q.Open();
        // The field object and the field definitions must agree on the type, not just one of them.
        EXPECT_EQ(FieldTypeName(q.Fields(0).DataType()), FieldTypeName(uc.type));
        EXPECT_EQ(FieldTypeName(q.FieldDefs().at(0).DataType), FieldTypeName(uc.type));
        for (const TVariant& expected : uc.values) {
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.Fields(0).Value(), expected);
            q.Next();
        }
        // Eof must come exactly after the expected number of rows.
        EXPECT_TRUE(q.Eof());
        // Running it again from the first row gives the same type and values.
        q.First();
        // Returning to the first row must not retype the field from that row's value alone.
        EXPECT_EQ(FieldTypeName(q.Fields(0).DataType()), FieldTypeName(uc.type));
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields(0).Value(), uc.values.front());
        // Closing before the next case's parameter is set.
        q.Close();
    }
}

// The rows of A are 2*10=20 (whole), 1.5*3=4.5 and 1*0.25=0.25, so a float is needed. D is always
// an integer, and T is text built from K.
TEST_P(SqliteUntypedColumnTest, ExpressionsAreTypedByAllTheirValues) {
    exec(QStringLiteral("CREATE TABLE E (K INTEGER PRIMARY KEY, Q NUMERIC, P NUMERIC)"));
    exec(QStringLiteral("INSERT INTO E VALUES (1, 2, 10), (2, 1.5, 3), (3, 1, 0.25)"));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT K, Q * P AS A, K * 2 AS D, 'x' || K AS T FROM E ORDER BY K"));
    q.Open();
    EXPECT_EQ(FieldTypeName(q.FieldByName(QStringLiteral("A")).DataType()), FieldTypeName(ftFloat));
    EXPECT_EQ(FieldTypeName(q.FieldByName(QStringLiteral("D")).DataType()), FieldTypeName(ftLargeint));
    EXPECT_EQ(FieldTypeName(q.FieldByName(QStringLiteral("T")).DataType()), FieldTypeName(ftString));
    // Expected A per row in K order, matching the products above.
    const double amounts[] = {20.0, 4.5, 0.25};
    for (double amount : amounts) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsFloat(), amount);
        EXPECT_EQ(q.FieldByName(QStringLiteral("T")).AsString(),
                  QStringLiteral("x%1").arg(q.FieldByName(QStringLiteral("K")).AsInteger()));
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

// Only SQLite, since only it leaves these columns without a declared type.
INSTANTIATE_TEST_SUITE_P(Db, SqliteUntypedColumnTest, ::testing::Values(Backend::Sqlite),
                         zvtest::BackendNamer());

// Sums and minimums of money per group, the first group's whole: later groups keep their
// fractions on both databases.
class AggregateMoneyTest : public DatabaseTest {};

// Group 1 sums 20+18 to a whole 38. Groups 2 to 4 give 37.8, 200+42.75=242.75 and 0.0001. The
// minimum of Q per group is 1, 1.35, 2 and 0.5.
TEST_P(AggregateMoneyTest, LaterGroupsKeepTheirFractions) {
    // SQLite has no fixed decimal type, so NUMERIC stands in for DECIMAL(19,4) there.
    const QString money = isSqlite() ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL(19,4)");
    exec(QStringLiteral("CREATE TABLE L (K INTEGER PRIMARY KEY, G INTEGER, A %1, Q %1)").arg(money));
    exec(QStringLiteral("INSERT INTO L VALUES (1, 1, 20, 1), (2, 1, 18, 1), (3, 2, 37.8, 1.35), "
                        "(4, 3, 200, 2), (5, 3, 42.75, 3), (6, 4, 0.0001, 0.5)"));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT G, SUM(A) AS S, MIN(Q) AS MQ FROM L GROUP BY G ORDER BY G"));
    q.Open();
    struct Group {
        std::int64_t sumRaw; // four decimals
        std::int64_t minRaw;
    };
    // Raw values carry four decimals. For example, 38 becomes 380000, 0.0001 becomes 1, and the
    // minimum 1.35 becomes 13500.
    const Group groups[] = {{380000, 10000}, {378000, 13500}, {2427500, 20000}, {1, 5000}};
    for (const Group& g : groups) {
        ASSERT_FALSE(q.Eof());
        const int group = q.FieldByName(QStringLiteral("G")).AsInteger();
        // The group number streamed on failure shows which group lost its fraction.
        EXPECT_EQ(q.FieldByName(QStringLiteral("S")).AsCurrency().raw(), g.sumRaw) << group;
        EXPECT_EQ(q.FieldByName(QStringLiteral("MQ")).AsCurrency().raw(), g.minRaw) << group;
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

// Firebird is not in this list.
INSTANTIATE_TEST_SUITE_P(Db, AggregateMoneyTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace
