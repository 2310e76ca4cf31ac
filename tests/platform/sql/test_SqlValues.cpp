// Values through the connection layer on both databases: hostile texts and bytes, field types
// of declared and untyped columns, money exactness and dates.
#include "QtPrint.h"
#include "TestBackends.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// 20000 repeats of six characters (a Thai letter, quote, backslash, percent, underscore and x),
// giving 120000 UTF-16 units that mix every escaping concern in one long value.
QString longMixedText() {
    QString s;
    for (int i = 0; i < 20000; ++i)
        s += QStringLiteral("ก'\\%_x");
    return s;
}

// A named text to round-trip; the name labels failures.
struct Hostile {
    const char* name;
    QString text;
};

QList<Hostile> hostileTexts() {
    // Code points 1 to 31. NUL is left out here and tested on its own, because it does not survive
    // a quoted literal.
    QString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += QChar(c);
    // Each entry aims at one quoting rule: doubled quotes, backslash escapes, a trailing
    // backslash, text that would end a statement, LIKE wildcards, line breaks, non-Latin and
    // surrogate-pair characters, other quote marks, blanks at both ends and length.
    return {
        {"quote", QStringLiteral("it's")},
        {"two quotes", QStringLiteral("''")},
        {"backslash", QStringLiteral("\\")},
        {"backslash quote", QStringLiteral("\\'")},
        {"backslash before end", QStringLiteral("x\\")},
        {"injection", QStringLiteral("x\\' OR '1'='1")},
        {"statement", QStringLiteral("'; DROP TABLE H; --")},
        {"wildcards", QStringLiteral("100% a_b")},
        {"line breaks", QStringLiteral("tab\tcr\rlf\nend")},
        {"control characters", controls},
        {"thai", QStringLiteral("ใบกำกับภาษีเต็มรูป")},
        {"outside the BMP", QStringLiteral("emoji 😀 here")},
        {"other quotes", QStringLiteral("\"dq\" `bq` [b]")},
        {"empty", QString()},
        {"blanks kept", QStringLiteral("  lead and trail  ")},
        {"very long", longMixedText()},
    };
}

// 768 bytes: every byte value from 0 to 255, three times in order.
QByteArray allBytes() {
    QByteArray b;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 256; ++i)
            b.append(static_cast<char>(i));
    return b;
}

class SqlValuesTest : public DatabaseTest {
protected:
    // Text and blob column types come from the backend helper, so each database gets its own
    // spelling.
    void createHostileTable() {
        exec(QStringLiteral("CREATE TABLE H (K INTEGER NOT NULL PRIMARY KEY, T %1, B %2)")
                 .arg(db->textType(), db->blobType()));
    }
    // Expects exactly a matching row; EXPECT rather than ASSERT lets the caller still compare and
    // report the text's name.
    QString readText(int key) {
        TSQLQuery q(&conn());
        q.SetSQLText(QStringLiteral("SELECT T FROM H WHERE K = :K"));
        q.ParamByName(QStringLiteral("K")).SetAsInteger(key);
        q.Open();
        EXPECT_FALSE(q.Eof());
        return q.FieldByName(QStringLiteral("T")).AsString();
    }
};

TEST_P(SqlValuesTest, HostileTextsRoundTripThroughBoundParameters) {
    createHostileTable();
    const QList<Hostile> texts = hostileTexts();
    // One prepared insert is reused; all three parameters are rebound before each ExecSQL, which
    // must report one affected row.
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO H (K, T, B) VALUES (:K, :T, :B)"));
    for (int i = 0; i < texts.size(); ++i) {
        insert.ParamByName(QStringLiteral("K")).SetAsInteger(i);
        insert.ParamByName(QStringLiteral("T")).SetAsString(texts[i].text);
        insert.ParamByName(QStringLiteral("B")).SetAsBlob(allBytes());
        EXPECT_EQ(insert.ExecSQL(), 1) << texts[i].name;
    }
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(readText(i), texts[i].text) << texts[i].name;
        TSQLQuery find(&conn());
        // Matching on T = :T checks that the bound text also compares equal inside a condition,
        // not only when read back.
        find.SetSQLText(QStringLiteral("SELECT B FROM H WHERE K = :K AND T = :T"));
        find.ParamByName(QStringLiteral("K")).SetAsInteger(i);
        find.ParamByName(QStringLiteral("T")).SetAsString(texts[i].text);
        find.Open();
        ASSERT_FALSE(find.Eof()) << texts[i].name;
        EXPECT_EQ(find.Fields(0).AsBytes(), allBytes()) << texts[i].name;
    }
    // The total equals the number of texts, so no text ran as extra SQL or dropped the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM H")).toInt(), texts.size());
}

TEST_P(SqlValuesTest, NulCharactersSurviveBindingAndLeaveEscapedLiterals) {
    createHostileTable();
    // Five UTF-16 units: a, NUL, b, quote, NUL.
    const QString withNul = QString::fromUtf16(u"a\u0000b'\u0000", 5);
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO H (K, T) VALUES (1, :T)"));
    insert.ParamByName(QStringLiteral("T")).SetAsString(withNul);
    insert.ExecSQL();
    // Through QuoteLiteral the NULs are dropped while the quote stays escaped, so row 2 reads back
    // as ab'.
    exec(QStringLiteral("INSERT INTO H (K, T) VALUES (2, %1)").arg(conn().QuoteLiteral(withNul)));
    EXPECT_EQ(readText(1), withNul);
    EXPECT_EQ(readText(2), QStringLiteral("ab'"));
}

TEST_P(SqlValuesTest, HostileTextsRoundTripThroughEscapedLiterals) {
    createHostileTable();
    const QList<Hostile> texts = hostileTexts();
    // Same texts, but written into the SQL as literals from QuoteLiteral instead of bound.
    for (int i = 0; i < texts.size(); ++i)
        exec(QStringLiteral("INSERT INTO H (K, T) VALUES (%1, %2)")
                 .arg(i)
                 .arg(conn().QuoteLiteral(texts[i].text)));
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(readText(i), texts[i].text) << texts[i].name;
        // The literal also matches in a condition, and its own quotes end nothing.
        const TVariant key = scalar(QStringLiteral("SELECT COUNT(*) FROM H WHERE K = %1 AND T = %2")
                                        .arg(i)
                                        .arg(SqlQuoteLiteral(conn().DriverKind(), texts[i].text)));
        EXPECT_EQ(key.toInt(), 1) << texts[i].name;
    }
    // One row per text and no more; a literal that broke out would change this count.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM H")).toInt(), texts.size());
}

// QuoteLiteral escapes quotes only, so LIKE wildcards still work.
TEST_P(SqlValuesTest, WildcardsInLiteralsKeepTheirMeaning) {
    createHostileTable();
    exec(QStringLiteral("INSERT INTO H (K, T) VALUES (1, 'ABC'), (2, 'AXC'), (3, 'A_C')"));
    // A_C matches all three rows because the underscore stays a wildcard.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM H WHERE T LIKE %1")
                         .arg(conn().QuoteLiteral(QStringLiteral("A_C"))))
                  .toInt(),
              3);
    // %X% matches only AXC.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM H WHERE T LIKE %1")
                         .arg(conn().QuoteLiteral(QStringLiteral("%X%"))))
                  .toInt(),
              1);
}

// Expected field type and size for one result column, separately for SQLite and for MariaDB.
struct ColumnCase {
    const char* column;
    TFieldType sqliteType;
    int sqliteSize;
    TFieldType mariaType;
    int mariaSize;
};

// One row with every declared type is read back with aggregates beside it. Grouping by all plain
// columns gives one group, so N is 1, SB is 7 and ME equals E.
TEST_P(SqlValuesTest, FieldTypesComeFromDeclaredTypesAndUntypedValues) {
    exec(QStringLiteral("CREATE TABLE FT (A VARCHAR(60), B INTEGER, D DECIMAL(19,4), E DATE, F DATETIME, "
                        "G TIME, H BLOB, I TEXT, J DOUBLE, L BIGINT, M SMALLINT)"));
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO FT VALUES (:A, :B, :D, :E, :F, :G, :H, :I, :J, :L, :M)"));
    insert.ParamByName(QStringLiteral("A")).SetAsString(QStringLiteral("abc"));
    insert.ParamByName(QStringLiteral("B")).SetAsInteger(7);
    // Raw counts ten-thousandths, so 123456789012 is 12345678.9012.
    insert.ParamByName(QStringLiteral("D")).SetAsCurrency(Currency::fromRaw(123456789012LL)); // 12345678.9012
    insert.ParamByName(QStringLiteral("E")).SetAsDate(EncodeDate(2024, 3, 5));
    insert.ParamByName(QStringLiteral("F")).SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    insert.ParamByName(QStringLiteral("G")).SetAsTime(EncodeTime(14, 7, 9, 0));
    insert.ParamByName(QStringLiteral("H")).SetAsBlob(QByteArray("\0\1\2", 3));
    insert.ParamByName(QStringLiteral("I")).SetAsString(QStringLiteral("memo"));
    insert.ParamByName(QStringLiteral("J")).SetAsFloat(1.5);
    insert.ParamByName(QStringLiteral("L")).SetAsInteger(9007199254740993LL);
    insert.ParamByName(QStringLiteral("M")).SetAsInteger(-3);
    insert.ExecSQL();

    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT A, B, D, E, F, G, H, I, J, L, M, COUNT(*) AS N, SUM(B) AS SB, "
                                "MAX(E) AS ME FROM FT GROUP BY A, B, D, E, F, G, H, I, J, L, M"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    // The size of D is its scale of 4, while its precision of 19 is checked on its own below. The
    // size of A is the declared 60 characters.
    const ColumnCase cases[] = {
        {"A", ftString, 60, ftString, 60},
        {"B", ftInteger, 0, ftInteger, 0},
        {"D", ftFMTBcd, 4, ftFMTBcd, 4},
        {"E", ftDate, 0, ftDate, 0},
        {"F", ftDateTime, 0, ftDateTime, 0},
        {"G", ftTime, 0, ftTime, 0},
        {"H", ftBlob, 0, ftBlob, 0},
        {"I", ftMemo, 0, ftMemo, 0},
        {"J", ftFloat, 0, ftFloat, 0},
        {"L", ftLargeint, 0, ftLargeint, 0},
        {"M", ftSmallint, 0, ftSmallint, 0},
        {"N", ftLargeint, 0, ftLargeint, 0},
        // Untyped on SQLite: by the value; MariaDB types the sum as a decimal.
        {"SB", ftLargeint, 0, ftFMTBcd, 0},
        {"ME", ftDate, 0, ftDate, 0},
    };
    for (const ColumnCase& c : cases) {
        const TSQLField& f = q.FieldByName(QString::fromLatin1(c.column));
        // isSqlite() picks the column of expectations that fits the backend under test.
        EXPECT_EQ(FieldTypeName(f.DataType()), FieldTypeName(isSqlite() ? c.sqliteType : c.mariaType))
            << c.column;
        EXPECT_EQ(f.Size(), isSqlite() ? c.sqliteSize : c.mariaSize) << c.column;
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).Precision(), 19);
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("abc"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("B")).AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsCurrency().raw(), 123456789012LL);
    EXPECT_EQ(q.FieldByName(QStringLiteral("E")).AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(q.FieldByName(QStringLiteral("F")).AsDateTime(),
              EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    // Compared as a QTime, so only the time of day is checked.
    EXPECT_EQ(toQTime(q.FieldByName(QStringLiteral("G")).AsDateTime()), QTime(14, 7, 9));
    EXPECT_EQ(q.FieldByName(QStringLiteral("H")).AsBytes(), QByteArray("\0\1\2", 3));
    EXPECT_EQ(q.FieldByName(QStringLiteral("I")).AsString(), QStringLiteral("memo"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("J")).AsFloat(), 1.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("L")).AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(q.FieldByName(QStringLiteral("M")).AsInteger(), -3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SB")).AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ME")).AsDateTime(), EncodeDate(2024, 3, 5));
}

TEST_P(SqlValuesTest, DatesAreStoredInTheDatabasesOwnForm) {
    exec(QStringLiteral("CREATE TABLE DT (E DATE, F DATETIME, G TIME)"));
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO DT VALUES (:E, :F, :G)"));
    insert.ParamByName(QStringLiteral("E")).SetAsDate(EncodeDate(2024, 12, 31));
    insert.ParamByName(QStringLiteral("F")).SetAsDateTime(EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0));
    insert.ParamByName(QStringLiteral("G")).SetAsTime(EncodeTime(23, 59, 58, 0));
    insert.ExecSQL();
    // They compare with the dialect's literals.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM DT WHERE E = '2024-12-31' AND F = '2024-01-02 03:04:05' "
                              "AND G = '23:59:58'"))
            .toInt(),
        1);
    if (isSqlite()) {
        // SQLite keeps all three kinds as text values.
        EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(E) || typeof(F) || typeof(G) FROM DT")).toString(),
                  QStringLiteral("texttexttext"));
    }
}

TEST_P(SqlValuesTest, NullsStayNull) {
    exec(QStringLiteral("CREATE TABLE NL (A VARCHAR(10), B INTEGER, D DECIMAL(19,4), E DATE)"));
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO NL VALUES (:A, :B, :D, :E)"));
    // No parameter is set, so every column of the first row is NULL.
    insert.ExecSQL(); // unassigned parameters bind NULL
    exec(QStringLiteral("INSERT INTO NL VALUES ('', 0, 0, NULL)"));
    TSQLQuery q(&conn());
    // Ascending order puts the NULL B first on both databases, so the NULL row is read before the
    // '' row.
    q.SetSQLText(QStringLiteral("SELECT A, B, D, E FROM NL ORDER BY B"));
    q.Open();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(q.Fields(i).IsNull()) << i;
    q.Next();
    // An empty string and a zero are values, not NULL, which separates empty from missing.
    EXPECT_EQ(q.Fields(0).Value().type(), VarType::String);
    EXPECT_FALSE(q.Fields(0).IsNull());
    EXPECT_FALSE(q.Fields(1).IsNull());
}

INSTANTIATE_TEST_SUITE_P(Db, SqlValuesTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

// MariaDB money: DECIMAL(19,4) read exactly, beyond what a double holds.
class MariaDbMoneyTest : public DatabaseTest {};

TEST_P(MariaDbMoneyTest, Decimal19_4IsExact) {
    exec(QStringLiteral("CREATE TABLE M (K INTEGER PRIMARY KEY, V DECIMAL(19,4))"));
    // The first raw is 123456789012345.6789, more digits than a double holds. It also covers its
    // negation, ±0.0001, zero and another large value.
    const std::int64_t raws[] = {1234567890123456789LL, -1234567890123456789LL, 1, -1, 0, 99999999999999LL};
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO M VALUES (:K, :V)"));
    int k = 0;
    for (std::int64_t raw : raws) {
        insert.ParamByName(QStringLiteral("K")).SetAsInteger(++k);
        insert.ParamByName(QStringLiteral("V")).SetAsCurrency(Currency::fromRaw(raw));
        insert.ExecSQL();
    }
    // This literal equals the first raw and sorts last by K, so the cursor ends on it after the
    // loop.
    exec(QStringLiteral("INSERT INTO M VALUES (100, 123456789012345.6789)"));
    // The same rows are read once from plain SQL text and once with a bound parameter, and both
    // must be exact.
    for (bool bound : {false, true}) {
        TSQLQuery q(&conn());
        q.SetSQLText(bound ? QStringLiteral("SELECT V FROM M WHERE K > :Z ORDER BY K")
                           : QStringLiteral("SELECT V FROM M ORDER BY K"));
        if (bound)
            q.ParamByName(QStringLiteral("Z")).SetAsInteger(0);
        q.Open();
        for (std::int64_t raw : raws) {
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.Fields(0).AsCurrency().raw(), raw) << "bound " << bound;
            q.Next();
        }
        // After the loop the cursor stands on row 100.
        EXPECT_EQ(q.Fields(0).AsCurrency().raw(), 1234567890123456789LL);
    }
    // Rows 1 and 3 add the first raw and 1, giving exactly ...790 with no double rounding.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(V) FROM M WHERE K IN (1, 3)")).toCurrency().raw(),
              1234567890123456790LL);
}

INSTANTIATE_TEST_SUITE_P(Db, MariaDbMoneyTest, ::testing::Values(Backend::MariaDb), zvtest::BackendNamer());

// SQLite money: NUMERIC read rounded to four decimals (ties to even).
class SqliteNumericTest : public DatabaseTest {};

TEST_P(SqliteNumericTest, NumericIsRoundedToFourDecimals) {
    exec(QStringLiteral("CREATE TABLE N (K INTEGER PRIMARY KEY, V NUMERIC)"));
    struct Case {
        const char* stored;
        std::int64_t raw;
    };
    // Rounding to four decimals: 1.23456 becomes 12346, the ties 2.00005 and 2.00015 go to the
    // even 20000 and 20002, and -0.00005 becomes 0. The quoted '12.5' is text that the NUMERIC
    // column stores as a number, and 1234567.0001 keeps all its digits.
    const Case cases[] = {
        {"1.23456", 12346}, {"2.00005", 20000}, {"2.00015", 20002}, {"7", 70000},
        {"-0.00005", 0},    {"0.1", 1000},      {"'12.5'", 125000}, {"1234567.0001", 12345670001LL}};
    int k = 0;
    for (const Case& c : cases)
        exec(QStringLiteral("INSERT INTO N VALUES (%1, %2)").arg(++k).arg(QString::fromLatin1(c.stored)));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT V FROM N ORDER BY K"));
    q.Open();
    // A NUMERIC column is typed as a decimal field, and each value arrives as a currency variant.
    EXPECT_EQ(q.Fields(0).DataType(), ftFMTBcd);
    for (const Case& c : cases) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields(0).Value().type(), VarType::Currency) << c.stored;
        EXPECT_EQ(q.Fields(0).AsCurrency().raw(), c.raw) << c.stored;
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

// Only SQLite, where NUMERIC values are held inexactly and must be rounded on reading.
INSTANTIATE_TEST_SUITE_P(Db, SqliteNumericTest, ::testing::Values(Backend::Sqlite), zvtest::BackendNamer());

} // namespace
