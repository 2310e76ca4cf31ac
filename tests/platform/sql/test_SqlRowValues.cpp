// Rows read one by one from the driver give the values a result read whole first gives (a
// result with an untyped column is read whole, through the general conversion): every field
// type, nulls, empty texts, Thai, quotes and backslashes, extreme numbers and dates, and on
// SQLite values stored under another column type.
#include "TestBackends.h"
#include "platform/sql/SqlQuery.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

struct Column {
    const char* name;
    const char* sqlite;
    const char* mariadb;
};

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

class SqlRowValuesTest : public DatabaseTest {
protected:
    QString columnList() const {
        QStringList names;
        for (const Column& c : kColumns)
            names << QString::fromLatin1(c.name);
        return names.join(QStringLiteral(", "));
    }

    // Every row of the statement, each value as type and text.
    QList<QStringList> read(const QString& sql, int columns, QStringList& types) {
        TSQLQuery q(&conn());
        q.SetSQLText(sql);
        q.Open();
        types.clear();
        for (int i = 0; i < columns; ++i)
            types << QString::number(int(q.Fields(i).DataType()));
        QList<QStringList> rows;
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

TEST_P(SqlRowValuesTest, RowByRowGivesWhatTheWholeResultGives) {
    QStringList defs;
    for (const Column& c : kColumns)
        defs << QStringLiteral("%1 %2").arg(
            QString::fromLatin1(c.name),
            QString::fromLatin1(GetParam() == Backend::Sqlite ? c.sqlite : c.mariadb));
    exec(QStringLiteral("CREATE TABLE RV (K INTEGER NOT NULL PRIMARY KEY, %1)")
             .arg(defs.join(QStringLiteral(", "))));
    int key = 0;
    QList<const char*> rows(std::begin(kRows), std::end(kRows));
    if (GetParam() == Backend::Sqlite)
        rows.append(QList<const char*>(std::begin(kSqliteOddRows), std::end(kSqliteOddRows)));
    for (const char* values : rows) {
        QString text = QString::fromUtf8(values);
        if (GetParam() == Backend::Sqlite) // SQLite literals take no backslash escapes
            text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        exec(QStringLiteral("INSERT INTO RV (K, %1) VALUES (%2, %3)").arg(columnList()).arg(++key).arg(text));
    }

    const int columns = int(std::size(kColumns));
    QStringList rowTypes, wholeTypes;
    const QList<QStringList> byRow =
        read(QStringLiteral("SELECT %1 FROM RV ORDER BY K").arg(columnList()), columns, rowTypes);
    const QList<QStringList> whole =
        read(QStringLiteral("SELECT %1, NULL AS UNTYPED FROM RV ORDER BY K").arg(columnList()), columns,
             wholeTypes);
    ASSERT_EQ(rowTypes, wholeTypes);
    ASSERT_EQ(byRow.size(), rows.size());
    ASSERT_EQ(whole.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(byRow[r][c], whole[r][c]) << "row " << r << " column " << kColumns[c].name;
}

INSTANTIATE_TEST_SUITE_P(Db, SqlRowValuesTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace
