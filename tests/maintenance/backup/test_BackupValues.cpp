// Backup and restore keep every value as the database keeps it: decimals of any scale and size,
// fractions of a second, unsigned 64-bit numbers and floating values come back identical, and a
// value the packets cannot hold refuses the backup, naming its table and column.

#include "BackupFixture.h"
#include "QtPrint.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>

using namespace zvtest;
using namespace zv;

namespace {

enum Where { Both, SqliteOnly, MariaOnly };

struct ValueCase {
    const char* table; // cases may share one
    const char* column;
    const char* type; // as both databases declare it
    Where where;
    // Each literal is pasted as it stands into an UPDATE and into an equality test, so text values
    // carry their own quotes and "NULL" stands for the SQL null.
    std::vector<const char*> values; // SQL literals
};

// Values that come back as they were, in one table.
const ValueCase kKept[] = {
    {"KEPT",
     "AMT6",
     "DECIMAL(20,6)",
     Both,
     {"0.000001", "-0.000001", "12345678901234.123456", "-99999999999999.999999", "1.5", "0", "NULL"}},
    {"KEPT",
     "AMT30",
     "DECIMAL(65,30)",
     Both,
     {"99999999999999999999999999999999999.999999999999999999999999999999",
      "-99999999999999999999999999999999999.999999999999999999999999999999",
      "0.000000000000000000000000000001", "1"}},
    {"KEPT", "AMT2", "DECIMAL(30,2)", Both, {"1234567890123456789012345678.12", "-0.01"}},
    {"KEPT",
     "MONEY4",
     "DECIMAL(19,4)",
     Both,
     {"922337203685477.5807", "-922337203685477.5807", "0.0001", "12.5"}},
    {"KEPT",
     "UNUM",
     "BIGINT UNSIGNED",
     Both,
     {"0", "9223372036854775807", "9223372036854775808", "18446744073709551615"}},
    {"KEPT", "AT3", "TIME(3)", Both, {"'23:59:59.999'", "'00:00:00'", "'12:34:56.500'"}},
    {"KEPT", "AT6", "TIME(6)", Both, {"'23:59:59.999'", "'00:00:00.001'"}},
    {"KEPT",
     "ON6",
     "DATETIME(6)",
     Both,
     {"'2024-02-29 23:59:59.999'", "'9999-12-31 23:59:59.001'", "'1000-01-01 00:00:00'"}},
    {"KEPT", "ON3", "DATETIME(3)", Both, {"'2024-02-29 23:59:59.999'", "'2024-02-29 00:00:00.001'"}},
    {"KEPT",
     "F4",
     "FLOAT",
     Both,
     {"16777216", "0.10000000149011612", "3.4028234663852886e38", "-1.401298464324817e-45", "0", "NULL"}},
    {"KEPT",
     "F8",
     "DOUBLE",
     Both,
     {"0.1", "16777216", "0.30000000000000004", "-1.7976931348623157e308", "5e-324"}},
    {"KEPT", "DAY", "DATE", Both, {"'2024-02-29'", "'1000-01-01'"}},
    {"KEPT", "ON0", "DATETIME", Both, {"'2024-02-29 23:59:59'"}},
    {"KEPT", "QTY", "INT", Both, {"-2147483648", "2147483647"}},
};

// Values the packets cannot hold: the backup stops at the first.
const ValueCase kRefused[] = {
    {"REF_TIME6", "AT6", "TIME(6)", Both, {"'23:59:59.999999'"}},
    {"REF_STAMP6", "ON6", "DATETIME(6)", Both, {"'2024-02-29 23:59:59.999999'"}},
    {"REF_TIME25", "AT", "TIME", Both, {"'25:00:00'"}},
    {"REF_TIMENEG", "AT", "TIME", Both, {"'-01:00:00'"}},
    {"REF_D20_6", "AMT6", "DECIMAL(20,6)", SqliteOnly, {"0.1234567"}},
    {"REF_D65_30", "AMT30", "DECIMAL(65,30)", SqliteOnly, {"1e-31"}},
    {"REF_MONEY", "MONEY4", "DECIMAL(19,4)", SqliteOnly, {"0.12345"}},
    {"REF_BIG", "NUM", "BIGINT", SqliteOnly, {"9223372036854775808"}},
};

class BackupValues : public BackupTest {
protected:
    bool sqlite() const { return GetParam() == Backend::Sqlite; }
    // Keeps a case whose `where` is Both on every backend, SqliteOnly only on SQLite and MariaOnly
    // only on MariaDB: for MariaOnly, `(false) == sqlite()` is true exactly when the backend is
    // not SQLite.
    bool applies(const ValueCase& c) const { return c.where == Both || (c.where == SqliteOnly) == sqlite(); }

    // The product of the cases' tables (and the version and user tables a restore looks for).
    void writeProduct(const std::vector<const ValueCase*>& cases) {
        // The version and user tables come first and take entries 1 and 2 of GT.UserTable, so the
        // case tables are numbered from 3 below.
        QByteArray tables = "CREATE TABLE ZUVELVERSION (VER_KEY INTEGER NOT NULL PRIMARY KEY, VER_GUID "
                            "VARCHAR(38), VER_DATA_ID VARCHAR(38), VER_DESC VARCHAR(60));\n"
                            "CREATE TABLE USERTAB (USER_KEY INTEGER NOT NULL PRIMARY KEY, USER_NAME "
                            "VARCHAR(60));\n";
        QByteArray drop = "DROP TABLE ZUVELVERSION;\nDROP TABLE USERTAB;\n";
        QByteArray ini = "[GT.UserTable]\n1=ZUVELVERSION\n2=USERTAB\n";
        QByteArray keys = "[KeyName]\nZUVELVERSION=VER_KEY\nUSERTAB=USER_KEY\n";
        int n = 3;
        // Each distinct table gets one CREATE TABLE holding every case column that names it; all
        // of kKept shares KEPT, so that run makes one table with K plus 14 columns.
        for (const QByteArray& table : tablesOf(cases)) {
            QByteArray columns;
            for (const ValueCase* c : cases)
                if (table == c->table)
                    columns += QByteArray(", ") + c->column + ' ' + c->type;
            // K is the key that fill() writes and that stored() and sameAsGiven() read rows by,
            // and it is listed under KeyName below.
            tables += "CREATE TABLE " + table + " (K INTEGER NOT NULL PRIMARY KEY" + columns + ");\n";
            drop += "DROP TABLE " + table + ";\n";
            ini += QByteArray::number(n++) + '=' + table + '\n';
            keys += table + "=K\n";
        }
        // TABLES.SQL and DROP.SQL go in a folder named after the backend, while Product.ini is
        // shared; MaxStep=1 matches the single STEP001 in each section.
        const QString dir = QStringLiteral("cmd/") + tradeName(GetParam()) + u'/';
        env.writeFile(dir + QStringLiteral("TABLES.SQL"), tables);
        env.writeFile(dir + QStringLiteral("DROP.SQL"), drop);
        env.writeFile(QStringLiteral("cmd/Product.ini"),
                      ini + "[GT.PreventTable]\n1=USERTAB\n2=ZUVELVERSION\n" + keys +
                          "[GT.INSTALL]\nMaxStep=1\nSTEP001=สร้างตาราง,Create tables,TABLES.SQL\n"
                          "[GT.UNINSTALL]\nMaxStep=1\nSTEP001=ลบตาราง,Drop tables,DROP.SQL\n");
    }

    // Distinct table names in the order the cases first name them, so table numbering in the ini
    // is stable from run to run.
    static QList<QByteArray> tablesOf(const std::vector<const ValueCase*>& cases) {
        QList<QByteArray> tables;
        for (const ValueCase* c : cases)
            if (!tables.contains(c->table))
                tables.append(c->table);
        return tables;
    }

    // Value k of a case in row k + 1 of its table.
    void fill(const std::vector<const ValueCase*>& cases) {
        // One row each in the version and user tables, which the product's restore looks for.
        src->exec(
            QStringLiteral("INSERT INTO ZUVELVERSION VALUES (1, '{8E1D2C1A-0000-4000-8000-000000000003}', "
                           "'', 'รุ่น 2.9')"));
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (1, 'ผู้ดูแล')"));
        // A table gets as many rows as its longest case; for KEPT that is 7, from AMT6, so rows
        // K=1..7 exist.
        for (const QByteArray& table : tablesOf(cases)) {
            std::size_t rows = 0;
            for (const ValueCase* c : cases)
                if (table == c->table)
                    rows = std::max(rows, c->values.size());
            // Only the keys are inserted, so every case column starts NULL; a column with fewer
            // values, such as ON0 with one, keeps rows 2..7 NULL, and those NULLs are compared
            // too.
            for (std::size_t k = 1; k <= rows; ++k)
                src->exec(QStringLiteral("INSERT INTO %1 (K) VALUES (%2)").arg(QLatin1String(table)).arg(k));
        }
        // Value k of a case lands in row k + 1 of its own column, leaving the other columns of
        // that row untouched.
        for (const ValueCase* c : cases)
            for (std::size_t k = 0; k < c->values.size(); ++k)
                src->exec(
                    QStringLiteral("UPDATE %1 SET %2 = %3 WHERE K = %4")
                        .arg(QLatin1String(c->table), QLatin1String(c->column), QLatin1String(c->values[k]))
                        .arg(k + 1));
    }

    // Each row of the case as the database keeps it: its storage class and value on SQLite, its
    // exact text on MariaDB.
    QStringList stored(const ValueCase& c) {
        const QString column = QLatin1String(c.column);
        // On SQLite the storage class is kept beside the text, so a restore that changes the class
        // but not the text still fails; COALESCE turns a null into the text NULL so it compares
        // like any value. On MariaDB, FLOAT columns are widened to DOUBLE before the text cast.
        const QString value =
            sqlite() ? QStringLiteral("typeof(%1) || ':' || COALESCE(CAST(%1 AS TEXT), 'NULL')").arg(column)
            : QByteArray(c.type).startsWith("FLOAT")
                ? QStringLiteral("COALESCE(CAST(CAST(%1 AS DOUBLE) AS CHAR), 'NULL')").arg(column)
                : QStringLiteral("COALESCE(CAST(%1 AS CHAR), 'NULL')").arg(column);
        // Ordered by K, so entry k of the list is row k + 1, the row that sameAsGiven() tests for
        // value k.
        return queryRows(
            src->conn(),
            QStringLiteral("SELECT K, %1 FROM %2 ORDER BY K").arg(value, QLatin1String(c.table)));
    }

    // The rows whose value is exactly the literal it was given (SQLite: with its storage class).
    int sameAsGiven(const ValueCase& c, const QStringList& classes) {
        int same = 0;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            const QString literal = QLatin1String(c.values[k]);
            // On MariaDB `<=>` is null-safe equality, like SQLite's IS, so the literal NULL
            // matches a null row instead of yielding no row.
            QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE K = %2 AND %3 %4 %5")
                              .arg(QLatin1String(c.table))
                              .arg(k + 1)
                              .arg(QLatin1String(c.column),
                                   sqlite() ? QStringLiteral("IS") : QStringLiteral("<=>"), literal);
            if (sqlite())
                sql += QStringLiteral(" AND typeof(%1) = '%2'")
                           .arg(QLatin1String(c.column),
                                classes.value(qsizetype(k)).section(u'|', 1).section(u':', 0, 0));
            // K is the primary key, so each value adds 0 or 1.
            same += src->count(sql);
        }
        return same;
    }
};

TEST_P(BackupValues, EveryValueComesBackIdentical) {
    std::vector<const ValueCase*> cases;
    for (const ValueCase& c : kKept)
        if (applies(c))
            cases.push_back(&c);
    writeProduct(cases);
    install(src->conn());
    fill(cases);
    std::vector<QStringList> before;
    for (const ValueCase* c : cases) {
        before.push_back(stored(*c));
        // The baseline must hold every literal exactly before the backup; otherwise the comparison
        // after restoring would only show that a value the database had already changed stayed
        // changed.
        ASSERT_EQ(sameAsGiven(*c, before.back()), int(c->values.size()))
            << c->column << ": the database keeps the literals as given\n"
            << before.back().join(u'\n').toStdString();
    }

    const QString set = backUpToSet();
    ASSERT_TRUE(QFile::exists(set + QStringLiteral("Backup.End")));
    // The set is restored into the same source connection, so stored() now reads the restored
    // rows, which must match the rows read before.
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ValueCase& c = *cases[i];
        EXPECT_EQ(stored(c), before[i]) << c.column << ' ' << c.type;
        EXPECT_EQ(sameAsGiven(c, before[i]), int(c.values.size())) << c.column << ' ' << c.type;
    }
}

TEST_P(BackupValues, AValueThePacketsCannotHoldRefusesTheBackup) {
    std::vector<const ValueCase*> cases;
    for (const ValueCase& c : kRefused)
        if (applies(c))
            cases.push_back(&c);
    writeProduct(cases);
    install(src->conn());
    fill(cases);
    // Each refused case is backed up alone, so the backup stops at this case's value and not at
    // another case's table.
    for (const ValueCase* c : cases) {
        SCOPED_TRACE(c->table);
        // The set holds only this table.
        env.writeFile(QStringLiteral("cmd/Product.ini"),
                      QByteArray("[GT.UserTable]\n1=") + c->table + "\n[KeyName]\n" + c->table + "=K\n");
        // Each case gets its own folder, so the Backup.Err and Backup.End checks see only this
        // run's files.
        const QString folder = env.path(QStringLiteral("refused/") + QLatin1String(c->table) + u'/');
        QDir().mkpath(folder);
        // The messages are cleared so the check below reads only the texts from this backup.
        boxes.clear();
        EXPECT_FALSE(backup(src->conn(), folder)) << c->type << " " << c->values.front();
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Backup.Err")));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Backup.End")));
        const QString shown = boxes.texts().join(u'\n');
        // The trailing space in "Column %1 " keeps a short column name from matching a longer one:
        // "Column AT " does not match "Column AT6 ".
        EXPECT_TRUE(shown.contains(QLatin1String(c->table)) &&
                    shown.contains(QStringLiteral("Column %1 ").arg(QLatin1String(c->column))))
            << "the message names the table and the column: " << shown.toStdString();
    }
}

// Each test runs once on SQLite and once on MariaDB; SqliteOnly cases drop out of the MariaDB run
// through applies().
INSTANTIATE_TEST_SUITE_P(Backends, BackupValues, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
