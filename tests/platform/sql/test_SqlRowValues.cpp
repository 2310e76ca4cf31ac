// Rows read one by one from the driver give the values a result read whole first gives (a
// result with an untyped column is read whole, through the general conversion): every field
// type, nulls, empty texts, Thai, quotes and backslashes, extreme numbers and dates, and on
// SQLite values stored under another column type; values a row repeats from the row before, and
// a query run again with other columns.
#include "TestBackends.h"
#include "platform/sql/SqlInternal.h"
#include "platform/sql/SqlMaria.h"
#include "platform/sql/SqlQuery.h"

#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// One column of the test tables: its name, then the type it is declared with on SQLite and on
// MariaDB; the test picks one of the two by the backend parameter.
struct Column {
    const char* name;
    const char* sqlite;
    const char* mariadb;
};

// Sixteen columns whose order fixes the order of the values in kRows and kSqliteOddRows, and which
// also names the column in a failure message; each of those strings must hold exactly one value
// per entry here.
const Column kColumns[] = {
    {"I", "INTEGER", "INT"},
    {"S", "SMALLINT", "SMALLINT"},
    {"BG", "BIGINT", "BIGINT"},
    {"U", "INTEGER", "INT UNSIGNED"},
    {"UB", "BIGINT", "BIGINT UNSIGNED"},
    {"M", "NUMERIC", "DECIMAL(19,4)"},
    {"DC", "DECIMAL(19,4)", "DECIMAL(12,2)"},
    {"VC", "VARCHAR(40)", "VARCHAR(40)"},
    {"CH", "CHAR(10)", "CHAR(10)"},
    {"TX", "TEXT", "TEXT"},
    {"D", "DATE", "DATE"},
    {"DT", "DATETIME", "DATETIME"},
    {"TM", "TIME", "TIME"},
    {"F", "DOUBLE", "DOUBLE"},
    {"B", "BLOB", "LONGBLOB"},
    {"BO", "BOOLEAN", "BOOLEAN"},
};

// Rows as value lists in the order of kColumns; both databases take them.
const char* const kRows[] = {
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
    "0, 0, 0, 0, 0, 0, 0, '', '', '', NULL, NULL, NULL, 0, '', 0",
    "-2147483648, -32768, -9223372036854775808, 0, 0, -999999999999999.9999, -9999999999.99, "
    "'ก''ข\\', 'x''y', '\\''\\\\', '0001-01-01', '1000-01-01 00:00:00', '00:00:00', -1.5e-300, 'a''b', 1",
    "2147483647, 32767, 9223372036854775807, 4294967295, 18446744073709551615, 999999999999999.9999, "
    "9999999999.99, 'ใบกำกับภาษี', 'ราคา', 'สินค้า ''ทดสอบ'' \\n', '9999-12-31', "
    "'9999-12-31 23:59:59', '23:59:59', 1.7976931348623157e308, 'ก', 0",
    "7, 1, 1, 1, 1, 0.0001, 0.01, ' lead ', 'c ', 'x', '2024-02-29', '2024-02-29 12:34:56', '12:34:56', "
    "0.1, 'z', 1",
};

// Values under another column type: SQLite keeps them as given.
const char* const kSqliteOddRows[] = {
    "'12abc', '', 'x', -1, 1.5, 'x', '', 42, 3.25, X'41', '', 'not a date', '', 'text', 7, 'yes'",
    "1.5, 2.5, 1e20, -0.5, 'Y', '1.23456', '12.5', 1e300, -7, 0, 20240101, 45000.5, 0.5, '1.5', 'ก', 'TRUE'",
};

// Runs on the backend given by the test parameter; conn() and exec() work on that backend's
// database.
class SqlRowValuesTest : public DatabaseTest {
protected:
    // Names joined as "I, S, BG, ...", so INSERT and SELECT list the columns in the kColumns order
    // that the value strings follow.
    QString columnList() const {
        QStringList names;
        for (const Column& c : kColumns)
            names << QString::fromLatin1(c.name);
        return names.join(QStringLiteral(", "));
    }

    // Every row of the statement, each value as type and text.
    QList<QStringList> read(const QString& sql, int columns, QStringList& types) {
        // Types are read before the loop, so a result with no rows still reports them; only the
        // first `columns` fields are read, so a trailing extra column is never compared.
        TSQLQuery q(&conn());
        q.SetSQLText(sql);
        q.Open();
        types.clear();
        for (int i = 0; i < columns; ++i)
            types << QString::number(int(q.Fields(i).DataType()));
        QList<QStringList> rows;
        // Each value becomes "type:text", for example an integer 7 gives the number of
        // VarType::Integer, a colon and 7; comparing these strings catches a difference in either
        // the type or the text.
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < columns; ++i) {
                const TVariant v = q.Fields(i).Value();
                row << QStringLiteral("%1:%2").arg(int(v.type())).arg(v.toString());
            }
            rows << row;
        }
        return rows;
    }
};

// The two reads differ only in the trailing NULL AS UNTYPED column, so any difference in the first
// sixteen columns comes from how the rows are read.
TEST_P(SqlRowValuesTest, RowByRowGivesWhatTheWholeResultGives) {
    QStringList defs;
    for (const Column& c : kColumns)
        defs << QStringLiteral("%1 %2").arg(
            QString::fromLatin1(c.name),
            QString::fromLatin1(GetParam() == Backend::Sqlite ? c.sqlite : c.mariadb));
    // K is the primary key and the ORDER BY key, so row r of both reads is the row inserted r-th.
    exec(QStringLiteral("CREATE TABLE RV (K INTEGER NOT NULL PRIMARY KEY, %1)")
             .arg(defs.join(QStringLiteral(", "))));
    int key = 0;
    // Only SQLite gets the rows that put values under another column type.
    QList<const char*> rows(std::begin(kRows), std::end(kRows));
    if (GetParam() == Backend::Sqlite)
        rows.append(QList<const char*>(std::begin(kSqliteOddRows), std::end(kSqliteOddRows)));
    for (const char* values : rows) {
        QString text = QString::fromUtf8(values);
        // "\\\\" here is two backslash characters; turning them into one keeps a doubled
        // backslash, which MariaDB reads as one backslash, at one backslash on SQLite too.
        if (GetParam() == Backend::Sqlite) // SQLite literals take no backslash escapes
            text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        // ++key numbers the rows 1, 2, 3 ... in the order they are inserted.
        exec(QStringLiteral("INSERT INTO RV (K, %1) VALUES (%2, %3)").arg(columnList()).arg(++key).arg(text));
    }

    // Sixteen, the number of entries in kColumns.
    const int columns = int(std::size(kColumns));
    QStringList rowTypes, wholeTypes;
    const QList<QStringList> byRow =
        read(QStringLiteral("SELECT %1 FROM RV ORDER BY K").arg(columnList()), columns, rowTypes);
    const QList<QStringList> whole =
        read(QStringLiteral("SELECT %1, NULL AS UNTYPED FROM RV ORDER BY K").arg(columnList()), columns,
             wholeTypes);
    // Compared first, because the extra untyped column must not change the type any of the sixteen
    // columns is given.
    ASSERT_EQ(rowTypes, wholeTypes);
    // Both reads must give every inserted row, five on MariaDB and seven on SQLite, before they
    // are compared cell by cell.
    ASSERT_EQ(byRow.size(), rows.size());
    ASSERT_EQ(whole.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(byRow[r][c], whole[r][c]) << "row " << r << " column " << kColumns[c].name;
}

TEST_P(SqlRowValuesTest, ValuesTheRowBeforeHadAreTheRowsOwn) {
    // M is declared as the M column of kColumns is: NUMERIC on SQLite and DECIMAL(19,4) on
    // MariaDB.
    exec(QStringLiteral("CREATE TABLE RR (K INTEGER NOT NULL PRIMARY KEY, T VARCHAR(10), M %1, D DATE)")
             .arg(GetParam() == Backend::Sqlite ? QStringLiteral("NUMERIC")
                                                : QStringLiteral("DECIMAL(19,4)")));
    // Each column goes on with the value of the row before, one of the same length, a longer one
    // it begins, null and the empty text.
    const char* const rows[] = {
        "'a', 1.5, '2024-01-01'",  "'a', 1.5, '2024-01-01'", "'ab', 1.5, '2024-01-02'",
        "'ac', 2.5, '2024-01-03'", "'ac', NULL, NULL",       "NULL, NULL, NULL",
        "'', 0, '2024-01-03'",     "'', 0, '2024-01-03'",    "'ก', 10, '2024-01-03'",
        "'ก', 10.0001, NULL",      "'ข', 10.0001, NULL",
    };
    // Keys run 1 to 11, so byRow[r] is the row with key r + 1.
    int key = 0;
    for (const char* values : rows)
        exec(QStringLiteral("INSERT INTO RR (K, T, M, D) VALUES (%1, %2)")
                 .arg(++key)
                 .arg(QString::fromUtf8(values)));
    QStringList rowTypes, wholeTypes;
    const QList<QStringList> byRow = read(QStringLiteral("SELECT T, M, D FROM RR ORDER BY K"), 3, rowTypes);
    const QList<QStringList> whole =
        read(QStringLiteral("SELECT T, M, D, NULL AS UNTYPED FROM RR ORDER BY K"), 3, wholeTypes);
    ASSERT_EQ(byRow.size(), qsizetype(std::size(rows)));
    // Whole lists are compared, so every cell, its type included, must agree.
    EXPECT_EQ(byRow, whole);
    // Index 3 is 'ac' after 'ab' (a text of the same length), index 5 is a null T after 'ac', and
    // index 10 is one Thai letter after another.
    EXPECT_EQ(byRow[3][0], QStringLiteral("%1:ac").arg(int(VarType::String)));
    EXPECT_EQ(byRow[5][0], QStringLiteral("%1:").arg(int(VarType::Null)));
    EXPECT_EQ(byRow[10][0], QStringLiteral("%1:ข").arg(int(VarType::String)));

    // A row passed over unread leaves no value behind for the row after it (the third row has the
    // second one's M).
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT T, M, D FROM RR ORDER BY K"));
    q.Open();
    // Open stands on row 0; NextRaw moves on to row 1 and Next to row 2, whose values are then
    // compared with byRow[2].
    q.NextRaw();
    q.Next();
    for (int c = 0; c < 3; ++c) {
        const TVariant v = q.Fields(c).Value();
        EXPECT_EQ(QStringLiteral("%1:%2").arg(int(v.type())).arg(v.toString()), byRow[2][c]) << c;
    }
}

// One query object is closed, given new text and opened again for each case, so its field list
// must be built again every time.
TEST_P(SqlRowValuesTest, AQueryRunAgainTakesTheColumnsOfItsNewStatement) {
    exec(QStringLiteral("CREATE TABLE RC (A INTEGER, B VARCHAR(5))"));
    exec(QStringLiteral("INSERT INTO RC (A, B) VALUES (7, 'x')"));
    struct Case {
        const char* sql;
        QStringList names;
        QStringList values; // type:text of each field
    };
    const QString integer = QString::number(int(VarType::Integer));
    const QString text = QString::number(int(VarType::String));
    // A repeated name gets "_1", and the same text run twice must give the same fields; the last
    // case drops column A to check that no field is left over from the run before.
    const Case cases[] = {
        {"SELECT A, B FROM RC", {"A", "B"}, {integer + ":7", text + ":x"}},
        {"SELECT A, B FROM RC", {"A", "B"}, {integer + ":7", text + ":x"}},
        {"SELECT B AS A, A AS B FROM RC", {"A", "B"}, {text + ":x", integer + ":7"}},
        {"SELECT A, A FROM RC", {"A", "A_1"}, {integer + ":7", integer + ":7"}},
        {"SELECT B AS A, A FROM RC", {"A", "A_1"}, {text + ":x", integer + ":7"}},
        {"SELECT B FROM RC", {"B"}, {text + ":x"}},
    };
    TSQLQuery q(&conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        q.Close();
        q.SetSQLText(QString::fromLatin1(c.sql));
        q.Open();
        QStringList names, values;
        for (int i = 0; i < q.FieldCount(); ++i) {
            names << q.Fields(i).FieldName();
            // Looking up each field by its own name must give back its index, so a suffixed
            // duplicate is found under its new name.
            EXPECT_EQ(q.FieldByName(q.Fields(i).FieldName()).Index(), i);
            const TVariant v = q.Fields(i).Value();
            values << QStringLiteral("%1:%2").arg(int(v.type())).arg(v.toString());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(values, c.values);
        // FindField gives null for a name the current statement lacks; after "SELECT B FROM RC"
        // neither A nor A_1 may still be found.
        EXPECT_EQ(q.FindField(QStringLiteral("A")) != nullptr, c.names.contains(QStringLiteral("A")));
        EXPECT_EQ(q.FindField(QStringLiteral("A_1")) != nullptr, c.names.contains(QStringLiteral("A_1")));
    }
}

// Every TEST_P above runs once on SQLite and once on MariaDB, with names made by BackendNamer.
INSTANTIATE_TEST_SUITE_P(Db, SqlRowValuesTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

// A MariaDB decimal text read for a money field straight gives what the general conversion of its
// text gives, for plain texts and every other.
TEST(MariaDbDecimalText, ReadForMoneyAsTheGeneralConversionReadsIt) {
    // Well-formed decimals, texts with more places than the field scale, values around the largest
    // 64-bit integer taken with four decimal places, and texts that are no decimal at all,
    // including the empty one.
    const char* const texts[] = {
        "0",
        "-0",
        "-0.0000",
        "12.5",
        "12.5000",
        "00012.3400",
        "12.50000",
        "1.23455",
        "1.23465",
        "99999999999999.9999",
        "-99999999999999.9999",
        "100000000000000.0001",
        "922337203685477.5807",
        "-922337203685477.5808",
        "922337203685477.5808",
        "99999999999999.99999",
        "12.",
        ".5",
        "-",
        "",
        "1e5",
        " 1",
        "+1",
        "1-2",
        "1.2.3",
        "--1",
        "0.00001",
    };
    // Five field descriptions over ftFMTBcd, ftCurrency and ftBCD with differing numbers; every
    // text is read under each of them.
    const zv::TFieldTypeInfo types[] = {
        {ftFMTBcd, 4, 19}, {ftFMTBcd, 2, 12}, {ftCurrency, 4, 19}, {ftBCD, 0, 10}, {ftFMTBcd, 6, 19}};
    for (const zv::TFieldTypeInfo& type : types)
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            // The length is passed as its own argument, so the empty text goes in with size 0.
            const auto size = static_cast<unsigned long>(std::strlen(text));
            // mariaFieldValue reads the text straight for the field, while the general path first
            // wraps it with mariaValueOf and then converts it with readValue for the MySql driver
            // kind; the two results must match in type and text.
            const TVariant read = sqlimpl::mariaFieldValue(sqlimpl::MariaKind::Text, text, size, type);
            const TVariant general = sqlimpl::readValue(
                sqlimpl::mariaValueOf(sqlimpl::MariaKind::Text, text, size), type, TDriverKind::MySql);
            EXPECT_EQ(read.type(), general.type()) << int(type.DataType) << " " << type.Size;
            EXPECT_EQ(read.toString(), general.toString()) << int(type.DataType) << " " << type.Size;
        }
}

} // namespace
