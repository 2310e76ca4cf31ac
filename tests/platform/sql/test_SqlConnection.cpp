// Connections and queries on both databases: opening, sessions, transactions, errors, the
// statement hook, parameters, cursor and table information.
#include "QtPrint.h"
#include "TestBackends.h"
#include "TestDatabases.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// createItems makes ITEMS with keys 1 to 3. count reads COUNT(*) through scalar, so each count is
// a one-row query.
class SqlConnectionTest : public DatabaseTest {
protected:
    void createItems() {
        exec(QStringLiteral("CREATE TABLE ITEMS (K INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
        exec(QStringLiteral("INSERT INTO ITEMS VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }
    int count(const QString& table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

TEST_P(SqlConnectionTest, TransactionsCommitAndRollBack) {
    createItems();
    // The transaction ID given in the descriptor is reported back. A second StartTransaction while
    // one is open throws, and Rollback then undoes the insert.
    conn().StartTransaction(TTransactionDesc{7, 0, xilREADCOMMITTED, 0});
    EXPECT_TRUE(conn().InTransaction());
    EXPECT_EQ(conn().TransactionID(), 7u);
    exec(QStringLiteral("INSERT INTO ITEMS VALUES (4, 'four')"));
    EXPECT_THROW(conn().StartTransaction(), EDatabaseError);
    conn().Rollback();
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(count(QStringLiteral("ITEMS")), 3);

    conn().StartTransaction();
    exec(QStringLiteral("INSERT INTO ITEMS VALUES (4, 'four')"));
    conn().Commit();
    EXPECT_EQ(count(QStringLiteral("ITEMS")), 4);
    // A separate connection sees row 4 only because it was committed.
    auto other = db->newConnection();
    TSQLQuery q(other.get());
    q.SetSQLText(QStringLiteral("SELECT NAME FROM ITEMS WHERE K = 4"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("four"));

    // Commit without an open transaction throws, while Rollback without one does nothing.
    EXPECT_THROW(conn().Commit(), EDatabaseError);
    conn().Rollback(); // nothing open: nothing happens
}

TEST_P(SqlConnectionTest, ClosingRollsBackAnOpenTransaction) {
    createItems();
    conn().StartTransaction();
    exec(QStringLiteral("DELETE FROM ITEMS"));
    // Closing with a transaction open rolls it back: after reopening, the DELETE is undone and the
    // 3 rows are back.
    conn().Close();
    EXPECT_FALSE(conn().Connected());
    EXPECT_FALSE(conn().InTransaction());
    conn().Open();
    EXPECT_EQ(count(QStringLiteral("ITEMS")), 3);
}

TEST_P(SqlConnectionTest, ErrorsCarryTheDriversMessageAndTheStatement) {
    const QString bad = QStringLiteral("SELECT * FROM NO_SUCH_TABLE");
    try {
        exec(bad);
        FAIL() << "no error";
    } catch (const ESQLError& e) {
        EXPECT_EQ(e.SQL(), bad);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.Message().toStdString();
    }
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELEC 1"));
    // A failed Open leaves the query inactive, and FieldByName on an inactive query throws.
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.FieldByName(QStringLiteral("X")), EDatabaseError);
    // A statement without result set cannot be opened.
    createItems();
    q.SetSQLText(QStringLiteral("UPDATE ITEMS SET NAME = 'x' WHERE K = 0"));
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_P(SqlConnectionTest, OnlyOneStatementRunsAtATime) {
    createItems();
    // Text with two statements is rejected as a whole. The count of 3 shows the first DELETE did
    // not run either.
    EXPECT_THROW(exec(QStringLiteral("DELETE FROM ITEMS WHERE K = 1; DELETE FROM ITEMS")), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("ITEMS")), 3);
}

TEST_P(SqlConnectionTest, TheHookSeesEveryStatement) {
    std::vector<TSqlTraceEvent> events;
    // The previous hook is returned so it can be restored. Events are, in order: CREATE, INSERT,
    // the SELECT (recorded with its placeholder, not the bound value) and the failed DROP. The
    // DELETE after restoring is not recorded, giving 4.
    const TSqlTraceHook previous = SetSqlTraceHook([&](const TSqlTraceEvent& e) { events.push_back(e); });
    createItems();
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT NAME FROM ITEMS WHERE K = :K"));
    q.ParamByName(QStringLiteral("K")).SetAsInteger(2);
    q.Open();
    EXPECT_THROW(exec(QStringLiteral("DROP TABLE NOPE")), EDatabaseError);
    SetSqlTraceHook(previous);
    exec(QStringLiteral("DELETE FROM ITEMS")); // not seen any more

    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].SQL,
              QStringLiteral("CREATE TABLE ITEMS (K INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
    EXPECT_EQ(events[2].SQL, QStringLiteral("SELECT NAME FROM ITEMS WHERE K = :K"));
    EXPECT_EQ(events[2].ConnectionName, QStringLiteral("MAIN"));
    EXPECT_TRUE(events[2].Succeeded);
    EXPECT_GE(events[2].ElapsedNs, 0);
    EXPECT_FALSE(events[3].Succeeded);
    EXPECT_FALSE(events[3].ErrorMessage.isEmpty());
}

TEST_P(SqlConnectionTest, ParametersByNameOutsideQuotes) {
    createItems();
    TSQLQuery q(&conn());
    // A name inside quotes or after a -- comment is not a parameter. :K appears twice but is one
    // parameter, so the count is 2. Lookup ignores case, while Name keeps the first spelling. The
    // rows are K = 1, plus K > 1 with NAME three, i.e. 1 and 3.
    q.SetSQLText(QStringLiteral("SELECT K, ':NOPE' AS T, NAME FROM ITEMS -- :COMMENT\r\n"
                                "WHERE K = :K OR (K > :K AND NAME = :Name) ORDER BY K"));
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.Params()[0].Name, QStringLiteral("K"));
    EXPECT_EQ(q.Params()[1].Name, QStringLiteral("Name"));
    q.ParamByName(QStringLiteral("k")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("three"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("T")).AsString(), QStringLiteral(":NOPE"));
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.ParamByName(QStringLiteral("MISSING")), EDatabaseError);

    // Values stay with their names when the text changes; positions follow the new text.
    q.Close();
    // NAME keeps its value "three" by name. OTHER is new at index 1 and is set to 2, giving rows
    // three and two. The sort is needed as the statement has no ORDER BY.
    q.SetSQLText(QStringLiteral("SELECT NAME FROM ITEMS WHERE NAME = :NAME OR K = :OTHER"));
    EXPECT_EQ(q.ParamByName(QStringLiteral("NAME")).Value.toString(), QStringLiteral("three"));
    q.Params()[1].SetAsInteger(2);
    q.Open();
    QStringList names;
    for (; !q.Eof(); q.Next())
        names << q.Fields(0).AsString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("three"), QStringLiteral("two")}));
}

TEST_P(SqlConnectionTest, CursorFirstNextEof) {
    createItems();
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT K, NAME, K AS k FROM ITEMS ORDER BY K"));
    q.Open();
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldCount(), 3);
    QStringList fieldNames;
    q.GetFieldNames(fieldNames);
    // A later column whose name clashes, ignoring case, with an earlier one is renamed with a
    // suffix. RecNo starts at 1, so after two Next it is 3.
    EXPECT_EQ(fieldNames, (QStringList{QStringLiteral("K"), QStringLiteral("NAME"), QStringLiteral("k_1")}));
    q.Next();
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("three"));
    EXPECT_EQ(q.RecNo(), 3);
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.First();
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("one"));

    // Other statements may run while a result is open.
    exec(QStringLiteral("UPDATE ITEMS SET NAME = 'uno' WHERE K = 1"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("K")).AsInteger(), 2);

    // The new text is set on the still open query. Close then Open runs it, and on an empty result
    // the field reads as null.
    q.SetSQLText(QStringLiteral("SELECT K FROM ITEMS WHERE K < 0"));
    q.Close();
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("K")).IsNull());
}

TEST_P(SqlConnectionTest, ClosingTheConnectionClosesItsQueries) {
    createItems();
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT K FROM ITEMS"));
    q.Open();
    // Closing the connection deactivates its queries. Opening the query reconnects.
    conn().Close();
    EXPECT_FALSE(q.Active());
    q.Open(); // opens the connection again
    EXPECT_TRUE(conn().Connected());
    EXPECT_FALSE(q.Eof());
    // Destroying the connection detaches the query, after which Open throws.
    db->destroyConnection();
    EXPECT_EQ(q.SQLConnection(), nullptr);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_P(SqlConnectionTest, TablesKeysAndColumns) {
    createItems();
    exec(QStringLiteral("CREATE TABLE PAIRS (B INTEGER NOT NULL, NOTE VARCHAR(5), A INTEGER NOT NULL, "
                        "PRIMARY KEY (A, B))"));
    exec(QStringLiteral("CREATE TABLE NOKEY (X INTEGER)"));
    QStringList tables;
    conn().GetTableNames(tables);
    tables.sort();
    EXPECT_EQ(tables,
              (QStringList{QStringLiteral("ITEMS"), QStringLiteral("NOKEY"), QStringLiteral("PAIRS")}));
    // Key columns come in key order (A, B), not table order. Table names match without regard to
    // case. GetFieldNames and GetTableColumns keep the table's column order.
    EXPECT_EQ(conn().GetKeyFieldNames(QStringLiteral("PAIRS")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(conn().GetKeyFieldNames(QStringLiteral("items")), QStringList{QStringLiteral("K")});
    EXPECT_TRUE(conn().GetKeyFieldNames(QStringLiteral("NOKEY")).isEmpty());
    QStringList columns;
    conn().GetFieldNames(QStringLiteral("pairs"), columns);
    EXPECT_EQ(columns, (QStringList{QStringLiteral("B"), QStringLiteral("NOTE"), QStringLiteral("A")}));
    const QList<TSQLFieldDef> defs = conn().GetTableColumns(QStringLiteral("PAIRS"));
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs[1].DataType, ftString);
    EXPECT_EQ(defs[1].Size, 5);
    EXPECT_EQ(defs[2].DataType, ftInteger);
}

// Every test of this fixture runs once on SQLite and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Db, SqlConnectionTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

class MariaDbSessionTest : public DatabaseTest {};

TEST_P(MariaDbSessionTest, SessionRules) {
    // Each MariaDB session must be strict, read committed, utf8mb4 with a case-insensitive
    // collation, and take backslash as an ordinary character, so 'a\' is a two-character text.
    const QString mode = scalar(QStringLiteral("SELECT @@sql_mode")).toString();
    EXPECT_TRUE(mode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"))) << mode.toStdString();
    EXPECT_TRUE(mode.contains(QStringLiteral("STRICT_TRANS_TABLES"))) << mode.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@tx_isolation")).toString(), QStringLiteral("READ-COMMITTED"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@character_set_connection")).toString(),
              QStringLiteral("utf8mb4"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@collation_connection")).toString(),
              QStringLiteral("utf8mb4_unicode_ci"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@character_set_results")).toString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CASE WHEN 'abc' = 'ABC' THEN 1 ELSE 0 END")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 'a\\'")).toString(), QStringLiteral("a\\"));
    // Strict mode: a too-long text is an error, not a silent cut.
    exec(QStringLiteral("CREATE TABLE S (V VARCHAR(3))"));
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO S VALUES ('abcd')")), EDatabaseError);
}

TEST_P(MariaDbSessionTest, HostNameFormsAndBadLogins) {
    const zvtest::MariaDbServer server = zvtest::mariaDbServer();
    TSQLConnection c;
    // The driver name is given in lower case here and is still accepted.
    c.DriverName = QStringLiteral("mysql");
    c.Params =
        QStringList{QStringLiteral("Database=") + db->database(), QStringLiteral("HostName=") + server.socket,
                    QStringLiteral("User_Name=") + server.user,
                    QStringLiteral("Password=") + server.password + QStringLiteral("wrong")};
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
    // An unreachable host:port fails with the driver's message.
    c.Params =
        QStringList{QStringLiteral("Database=") + db->database(), QStringLiteral("HostName=127.0.0.1:1"),
                    QStringLiteral("User_Name=") + server.user};
    try {
        c.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // The parameter name is found without regard to case, and the value is kept after the failed
    // open.
    EXPECT_EQ(c.ParamValue(QStringLiteral("hostname")), QStringLiteral("127.0.0.1:1"));
}

TEST_P(MariaDbSessionTest, OneConnectionOpensWithWhatItIsGivenEachTime) {
    // A connection reopened (other file, other database kind, other thread) uses only its
    // settings of that moment.
    const zvtest::MariaDbServer server = zvtest::mariaDbServer();
    const QStringList maria{
        QStringLiteral("Database=") + db->database(), QStringLiteral("HostName=") + server.socket,
        QStringLiteral("User_Name=") + server.user, QStringLiteral("Password=") + server.password};
    TSQLConnection c;
    const auto text = [&c](const QString& sql) {
        TSQLQuery q(&c);
        q.SetSQLText(sql);
        q.Open();
        return q.Fields(0).AsString();
    };
    // T is created only in an empty file. So reopening a.db later with "x" keeps the first value
    // "a", which shows the right file was opened.
    const auto openSqlite = [&](const QString& file, const QString& value) {
        c.DriverName = QStringLiteral("SQLITE");
        c.Params = QStringList{QStringLiteral("Database=") + env.path(file)};
        c.Open();
        if (text(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) == u"0") {
            c.ExecuteDirect(QStringLiteral("CREATE TABLE T (V VARCHAR(5))"));
            c.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES ('%1')").arg(value));
        }
    };
    openSqlite(QStringLiteral("a.db"), QStringLiteral("a"));
    c.Close();
    openSqlite(QStringLiteral("b.db"), QStringLiteral("b"));
    EXPECT_EQ(text(QStringLiteral("SELECT V FROM T")), QStringLiteral("b"));
    c.Close();
    c.DriverName = QStringLiteral("MYSQL");
    c.Params = maria;
    c.Open();
    EXPECT_EQ(text(QStringLiteral("SELECT @@collation_connection")), QStringLiteral("utf8mb4_unicode_ci"));
    c.Close();
    c.Params =
        QStringList{QStringLiteral("Database=") + db->database(), QStringLiteral("HostName=127.0.0.1:1"),
                    QStringLiteral("User_Name=") + server.user};
    // The open must use only the new HostName, not the socket of the earlier open.
    EXPECT_THROW(c.Open(), EDatabaseError) << "the socket of the open before is not used";
    c.Params = maria;
    QString inThread;
    // The same connection object opens and closes on another thread, with the session rules
    // applied there too.
    std::thread other([&] {
        c.Open();
        inThread = text(QStringLiteral("SELECT @@tx_isolation"));
        c.Close();
    });
    other.join();
    EXPECT_EQ(inThread, QStringLiteral("READ-COMMITTED"));
    openSqlite(QStringLiteral("a.db"), QStringLiteral("x"));
    EXPECT_EQ(text(QStringLiteral("SELECT V FROM T")), QStringLiteral("a"));
}

// A query runs SQLite statements on the library itself: its errors must be the ones the Qt
// driver gives for the same statement (message and native code).
class SqliteQueryErrorTest : public SqlConnectionTest {};

// Each statement fails first through ExecuteDirect, then through a query's ExecSQL, and both
// errors must agree in message, native code and statement. With ParamCheck false, :K is not taken
// as a parameter. The counts show no failing statement changed either table.
TEST_P(SqliteQueryErrorTest, SameErrorsAsTheQtDriver) {
    createItems();
    exec(QStringLiteral("CREATE TABLE NN (K INTEGER NOT NULL, U VARCHAR(5) UNIQUE)"));
    exec(QStringLiteral("INSERT INTO NN VALUES (1, 'a')"));
    struct Case {
        const char* sql;
        bool paramCheck;
    };
    const Case cases[] = {
        {"INSERT INTO ITEMS VALUES (1, 'dup')", true},
        {"INSERT INTO NN VALUES (NULL, 'b')", true},
        {"INSERT INTO NN VALUES (2, 'a')", true},
        {"SELEC 1", true},
        {"SELECT * FROM NO_SUCH_TABLE", true},
        {"DELETE FROM ITEMS WHERE K = 1; DELETE FROM ITEMS", true},
        {"DELETE FROM ITEMS WHERE K = :K", false},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        SCOPED_TRACE(c.sql);
        QString viaQt, codeViaQt;
        try {
            conn().ExecuteDirect(sql);
            ADD_FAILURE() << "ran";
        } catch (const ESQLError& e) {
            viaQt = e.Message();
            codeViaQt = e.NativeCode();
        }
        TSQLQuery q(&conn());
        q.ParamCheck = c.paramCheck;
        q.SetSQLText(sql);
        try {
            q.ExecSQL();
            ADD_FAILURE() << "ran";
        } catch (const ESQLError& e) {
            EXPECT_EQ(e.Message(), viaQt);
            EXPECT_EQ(e.NativeCode(), codeViaQt);
            EXPECT_EQ(e.SQL(), sql);
        }
        EXPECT_EQ(count(QStringLiteral("ITEMS")), 3);
        EXPECT_EQ(count(QStringLiteral("NN")), 1);
    }
    // With a bound value the kept statement fails the same way and stays usable.
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO NN VALUES (:K, :U)"));
    insert.ParamByName(QStringLiteral("K")).SetAsInteger(3);
    insert.ParamByName(QStringLiteral("U")).SetAsString(QStringLiteral("a"));
    // U 'a' breaks the UNIQUE column. After rebinding U the same query inserts one row, so the
    // failure left it usable.
    EXPECT_THROW(insert.ExecSQL(), ESQLError);
    insert.ParamByName(QStringLiteral("U")).SetAsString(QStringLiteral("c"));
    EXPECT_EQ(insert.ExecSQL(), 1);
    EXPECT_EQ(count(QStringLiteral("NN")), 2);
}

TEST_P(SqliteQueryErrorTest, ARowThatCannotBeReadFailsTheRead) {
    // The second row overflows while it is read: the read fails rather than ending after one row.
    exec(QStringLiteral("CREATE TABLE OV (K INTEGER)"));
    // The second value is the smallest 64-bit integer, whose abs overflows in SQLite.
    exec(QStringLiteral("INSERT INTO OV VALUES (1), (-9223372036854775807 - 1)"));
    for (const bool untyped : {false, true}) {
        SCOPED_TRACE(untyped ? "untyped column" : "typed");
        TSQLQuery q(&conn());
        // The untyped form overflows while computing the selected value. The typed form overflows
        // while testing the WHERE condition on row 2.
        q.SetSQLText(untyped ? QStringLiteral("SELECT abs(K) AS A FROM OV WHERE :P = 1 ORDER BY rowid")
                             : QStringLiteral("SELECT K FROM OV WHERE abs(K) >= :P ORDER BY rowid"));
        q.ParamByName(QStringLiteral("P")).SetAsInteger(1);
        // Each run opens the query again and must fail the same way, leaving it inactive.
        for (int run = 0; run < 2; ++run) { // the kept statement fails the same way again
            int rows = 0;
            try {
                for (q.Open(); !q.Eof(); q.Next())
                    ++rows;
                ADD_FAILURE() << "read " << rows << " rows";
            } catch (const ESQLError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("overflow"))) << e.Message().toStdString();
                EXPECT_FALSE(e.NativeCode().isEmpty());
            }
            EXPECT_FALSE(q.Active());
        }
    }
    // A statement that reads to its end is not touched by the failure of another.
    TSQLQuery fine(&conn());
    fine.SetSQLText(QStringLiteral("SELECT 1 AS A UNION ALL SELECT 2"));
    int rows = 0;
    for (fine.Open(); !fine.Eof(); fine.Next())
        ++rows;
    EXPECT_EQ(rows, 2);
}

INSTANTIATE_TEST_SUITE_P(Db, SqliteQueryErrorTest, ::testing::Values(Backend::Sqlite),
                         zvtest::BackendNamer());

TEST_P(MariaDbSessionTest, DecimalAndFloatColumnsReadExactlyRowByRow) {
    // Text-protocol results give DECIMAL, DOUBLE and FLOAT as their text, read exactly.
    exec(QStringLiteral("CREATE TABLE M (K INTEGER, D DECIMAL(19,4), F DOUBLE, S VARCHAR(5))"));
    // Covers the largest DECIMAL(19,4), a tiny negative, an exponent, and a row of NULLs.
    exec(QStringLiteral("INSERT INTO M VALUES (1, 1234567890.1234, 0.1, 'a'), (2, NULL, NULL, NULL), "
                        "(3, -0.0001, 1.5, 'c'), (4, 99999999999999.9999, -2.25e10, 'd')"));
    struct Row {
        const char* d; // nullptr: NULL
        double f;
        bool fNull;
    };
    const Row rows[] = {
        {"1234567890.1234", 0.1, false},
        {nullptr, 0, true},
        {"-0.0001", 1.5, false},
        {"99999999999999.9999", -2.25e10, false},
    };
    // The second statement adds an all-NULL column to check that the other columns still read
    // exactly.
    for (const char* sql :
         {"SELECT K, D, F, S FROM M ORDER BY K", "SELECT K, D, F, S, NULL AS N FROM M ORDER BY K"}) {
        SCOPED_TRACE(sql);
        TSQLQuery q(&conn());
        q.SetSQLText(QString::fromLatin1(sql));
        q.Open();
        for (int pass = 0; pass < 2; ++pass) {
            int k = 0;
            for (; !q.Eof(); q.Next(), ++k) {
                ASSERT_LT(k, 4);
                const Row& r = rows[k];
                EXPECT_EQ(q.FieldByName(QStringLiteral("K")).AsInteger(), k + 1);
                Currency expected;
                if (r.d) {
                    ASSERT_TRUE(Currency::tryParse(QString::fromLatin1(r.d), expected));
                    // Raw values are compared, so any rounding through floating point would show.
                    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsCurrency().raw(), expected.raw());
                } else {
                    EXPECT_TRUE(q.FieldByName(QStringLiteral("D")).IsNull());
                }
                EXPECT_EQ(q.FieldByName(QStringLiteral("F")).IsNull(), r.fNull);
                if (!r.fNull) {
                    EXPECT_EQ(q.FieldByName(QStringLiteral("F")).AsFloat(), r.f);
                }
                EXPECT_EQ(q.FieldByName(QStringLiteral("S")).IsNull(), k == 1);
            }
            EXPECT_EQ(k, 4);
            // The second pass reads the same four rows after the statement is run again.
            q.First(); // runs the statement again
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, MariaDbSessionTest, ::testing::Values(Backend::MariaDb), zvtest::BackendNamer());

TEST(SqlConnectionOpen, RelativeSqliteDatabaseIsTakenFromTheBaseDirectory) {
    zvtest::TempEnv env;
    QDir().mkpath(env.path(QStringLiteral("share")));
    TSQLConnection c;
    c.DriverName = QStringLiteral("SQLITE");
    c.Params = QStringList{QStringLiteral("Database=data/shop.db")};
    // The relative Database path resolves against BaseDirectory, and the data folder must exist
    // before Open.
    c.BaseDirectory = env.path(QStringLiteral("share"));
    QDir().mkpath(env.path(QStringLiteral("share/data")));
    c.Open();
    c.ExecuteDirect(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    c.Close();
    EXPECT_TRUE(QFileInfo::exists(env.path(QStringLiteral("share/data/shop.db"))));
}

TEST(SqlConnectionOpen, ParameterNamesMatchTrimmedWithoutAsciiCase) {
    TSQLConnection c;
    // Stored names are trimmed and matched ignoring ASCII case only, so the capital of the
    // non-ASCII letter does not match. The first Database entry wins, with its value untrimmed. An
    // entry without = has an empty value. The queried name is not trimmed, and a prefix such as
    // Data does not match.
    c.Params = QStringList{QStringLiteral(" Database\t= x "), QStringLiteral("USER_NAME=u"),
                           QStringLiteral("P\u00e4ssword=p"), QStringLiteral("NoValue"),
                           QStringLiteral("Database=second")};
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"database", u" x "},   {u"DATABASE", u" x "}, {u"user_name", u"u"}, {u"P\u00e4ssword", u"p"},
        {u"P\u00c4SSWORD", u""}, {u"NoValue", u""},     {u" Database", u""},  {u"Data", u""},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(c.ParamValue(QString::fromUtf16(name)), QString::fromUtf16(value))
            << QString::fromUtf16(name).toStdString();
}

TEST(SqlConnectionOpen, SqliteTextReadsAsTheQtDriverReadsIt) {
    // Text values of every kind: ASCII, Thai, bytes that are no UTF-8, NUL inside, empty, NULL.
    zvtest::TempEnv env;
    // The same file is read through a query and then through Qt's QSQLITE driver, and the two
    // lists must be equal.
    const QString file = env.path(QStringLiteral("text.db"));
    TSQLConnection c;
    c.DriverName = QStringLiteral("SQLITE");
    c.Params = QStringList{QStringLiteral("Database=") + file};
    c.Open();
    c.ExecuteDirect(QStringLiteral("CREATE TABLE T (K INTEGER, V VARCHAR(20))"));
    c.ExecuteDirect(
        QStringLiteral("INSERT INTO T VALUES (1, 'abc'), (2, '\u0e44\u0e17\u0e22'), "
                       "(3, CAST(X'C5BA41' AS TEXT)), (4, CAST(X'41A1E0' AS TEXT)), "
                       "(5, CAST(X'610062' AS TEXT)), (6, ''), (7, NULL), (8, CAST(X'7F' AS TEXT))"));
    QStringList viaQuery;
    {
        TSQLQuery q(&c);
        q.SetSQLText(QStringLiteral("SELECT V FROM T ORDER BY K"));
        for (q.Open(); !q.Eof(); q.Next())
            viaQuery << (q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString());
    }
    c.Close();
    QStringList viaQt;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("text-compare"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT V FROM T ORDER BY K")));
        while (q.next())
            viaQt << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    }
    // The named Qt connection is removed only after its database and query objects have left
    // scope.
    QSqlDatabase::removeDatabase(QStringLiteral("text-compare"));
    ASSERT_EQ(viaQt.size(), 8);
    EXPECT_EQ(viaQuery, viaQt);
    EXPECT_EQ(viaQuery[1], QStringLiteral("\u0e44\u0e17\u0e22"));
}

TEST(SqlConnectionOpen, UnknownTradeNameIsAClearError) {
    TSQLConnection c;
    c.DriverName = QStringLiteral("ORACLE");
    try {
        c.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        // An unknown driver name fails with this exact message and leaves the connection closed.
        EXPECT_EQ(e.Message(), QStringLiteral("No database driver is known for the trade name ORACLE"));
    }
    EXPECT_FALSE(c.Connected());
}

TEST(SqlConnectionOpen, FirebirdDatabaseFileThatDoesNotExistFails) {
    zvtest::TempEnv env;
    TSQLConnection c;
    c.DriverName = QStringLiteral("FIREBIRD");
    // A Firebird database file that does not exist fails to open and leaves the connection closed.
    c.Params = QStringList{QStringLiteral("Database=") + env.path(QStringLiteral("missing.fdb")),
                           QStringLiteral("User_Name=SYSDBA")};
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
}

} // namespace
