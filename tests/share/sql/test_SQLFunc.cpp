// The connection and SQL routines on SQLite and MariaDB, set up through DConnect.ini.
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "TestDatabases.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/SQLFunc.h"
#include "share/ZDbLog.h"
#include "share/ZShData.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace zv;

namespace {

using zvtest::Backend;

// A statement error reads: this head, the driver's message, kErrorMiddle, then the statement. The
// pieces are separated by CRLF.
const QString kErrorHead = QStringLiteral("พบข้อผิดพลาด\r\n");
const QString kErrorMiddle = QStringLiteral("\r\nขณะทำคำสั่ง\r\n");

// Runs every test once on SQLite and once on MariaDB. Each test starts with a fresh ITEMS table
// holding 1=one, 2=two and 3=three.
class SQLFuncTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Both names map to MYSQL under [dbConnect], even on SQLite. The DriverName still follows
        // TradeName, while GetDriverFunc stays the MYSQL one, as the first test checks.
        QByteArray ini = "[dbConnect]\r\nDB=MYSQL\r\nBAD=MYSQL\r\n";
        if (GetParam() == Backend::Sqlite) {
            ini += "[DB]\r\nTradeName=SQLITE\r\nDatabase=shop.db\r\n"
                   "[BAD]\r\nTradeName=SQLITE\r\nDatabase=no/such/folder/shop.db\r\n";
        } else {
            // Gets its own MariaDB database, which TearDown drops. DB and BAD share the host
            // socket, user and database, and differ only in the password.
            mariaDb = zvtest::createMariaDbDatabase(QStringLiteral("zvfunc"));
            const zvtest::MariaDbServer s = zvtest::mariaDbServer();
            const QByteArray common =
                "HostName=" + s.socket.toUtf8() + "\r\nUser_Name=" + s.user.toUtf8() + "\r\n";
            ini += "[DB]\r\nDatabase=" + mariaDb.toUtf8() + "\r\n" + common +
                   "Password=" + s.password.toUtf8() + "\r\n[BAD]\r\nDatabase=" + mariaDb.toUtf8() + "\r\n" +
                   common + "Password=wrong\r\n";
        }
        env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"), ini);
        // The third argument lets ConnectDBMS show its error. The ASSERT stops the test before any
        // table work if the connection from DConnect.ini failed.
        ConnectDBMS(conn, QStringLiteral("DB"), true);
        ASSERT_TRUE(conn.Connected());
        conn.ExecuteDirect(
            QStringLiteral("CREATE TABLE ITEMS (K INTEGER NOT NULL PRIMARY KEY, N VARCHAR(40))"));
        conn.ExecuteDirect(QStringLiteral("INSERT INTO ITEMS VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }
    void TearDown() override {
        conn.Close();
        // mariaDb stays empty on SQLite, whose database file lives inside the temporary
        // environment instead.
        if (!mariaDb.isEmpty())
            zvtest::dropMariaDbDatabase(mariaDb);
    }
    // Returns the table as "K=N" strings ordered by key. The tests join these with commas so a
    // whole table compares in one check.
    QStringList items() {
        TSQLQuery q(&conn);
        q.SetSQLText(QStringLiteral("SELECT K, N FROM ITEMS ORDER BY K"));
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows << q.Fields(0).AsString() + u'=' + q.Fields(1).AsString();
        return rows;
    }
    // The statement-error box: the driver's message (not checked here) and the statement.
    void expectStatementError(const QString& statement) {
        // Needs exactly one message since the fixture was built, so this must be the first message
        // a test produces. The length check makes sure the driver's message between the head and
        // the middle is not empty.
        ASSERT_EQ(recorder.count(), 1);
        const zvtest::RecordedMessage m = recorder.last();
        EXPECT_EQ(m.kind, mtError);
        EXPECT_EQ(m.buttons, TMsgDlgButtons(mbOK));
        EXPECT_TRUE(m.text.startsWith(kErrorHead)) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(kErrorMiddle + statement)) << m.text.toStdString();
        EXPECT_GT(m.text.size(), kErrorHead.size() + kErrorMiddle.size() + statement.size());
    }

    // Members are built in declaration order and destroyed in reverse. The temporary folder and
    // the message recorder therefore outlive the connection.
    zvtest::TempEnv env;
    zvtest::DialogRecorder recorder;
    TSQLConnection conn;
    QString mariaDb;
};

TEST_P(SQLFuncTest, ConnectingSetsTheConnectionUpFromTheFile) {
    EXPECT_EQ(conn.ConnectionName, QStringLiteral("DB"));
    EXPECT_EQ(conn.DriverName,
              GetParam() == Backend::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("MYSQL"));
    // The driver function comes from [dbConnect] and does not depend on the backend.
    EXPECT_EQ(conn.GetDriverFunc, QStringLiteral("getSQLDriverMYSQL"));
    EXPECT_FALSE(conn.LoginPrompt);
    EXPECT_EQ(conn.ParamValue(QStringLiteral("Database")).isEmpty(), false);
    // "shop.db" in the file is a relative path, and it is resolved against the folder of
    // DConnect.ini under the common application data folder.
    if (GetParam() == Backend::Sqlite) { // a relative database lies beside DConnect.ini
        EXPECT_TRUE(QFile::exists(env.commonAppData() + QStringLiteral("/QZV/Share/shop.db")));
    }

    // A blank name connects to nothing and shows nothing, even though showing errors is asked for.
    ConnectDBMS(conn, QStringLiteral("   "), true);
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(recorder.count(), 0);

    // A wrong password (or a database in a folder that does not exist) fails silently when showing
    // is off. With showing on, it gives one error box that does not use the statement-error frame.
    ConnectDBMS(conn, QStringLiteral("BAD"), false);
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(recorder.count(), 0);
    ConnectDBMS(conn, QStringLiteral("BAD"), true);
    EXPECT_FALSE(conn.Connected());
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.last().kind, mtError);
    EXPECT_FALSE(recorder.last().text.isEmpty());
    EXPECT_FALSE(recorder.last().text.contains(kErrorHead));
}

// CanConnectDBMS tries the named connection and leaves it closed, even though SetUp had connected
// it. A name missing from the file fails without a message. A failing entry such as BAD shows one
// message even though no flag asks for it.
TEST_P(SQLFuncTest, TrialConnection) {
    EXPECT_TRUE(CanConnectDBMS(conn, QStringLiteral("DB")));
    EXPECT_FALSE(conn.Connected());
    EXPECT_FALSE(CanConnectDBMS(conn, QStringLiteral("UNLISTED")));
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_FALSE(CanConnectDBMS(conn, QStringLiteral("BAD")));
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(recorder.count(), 1);
    DisConnectDBMS(conn);
    EXPECT_FALSE(conn.Connected());
}

struct ExecCase {
    const char* name;
    const char* sql;
    bool ok;
    // Expected table contents after this case. The cases run in order on one table, so each starts
    // from the previous result.
    const char* rows; // ITEMS afterwards
};

// RunExecSQL runs only the text before the first semicolon outside a quoted value. The second case
// therefore deletes K=1 but not the rest, and the third keeps 'a;b' whole while dropping the
// DELETE after it. In the fourth case, the doubled quote and the backslash end up as data, "it's
// \", on both backends. Blank text returns false and records nothing.
TEST_P(SQLFuncTest, RunExecSQLRunsOneStatement) {
    const ExecCase cases[] = {
        {"blank text", "   ", false, "1=one,2=two,3=three"},
        {"only what stands before the first semicolon",
         "  DELETE FROM ITEMS WHERE K = 1; DELETE FROM ITEMS  ", true, "2=two,3=three"},
        {"a semicolon inside a value cuts nothing",
         "UPDATE ITEMS SET N = 'a;b' WHERE K = 2; DELETE FROM ITEMS", true, "2=a;b,3=three"},
        {"quotes and backslashes stay data", "UPDATE ITEMS SET N = 'it''s \\' WHERE K = 3", true,
         "2=a;b,3=it's \\"},
    };
    for (const ExecCase& c : cases) {
        const std::int32_t before = ZuvelTranactionId;
        EXPECT_EQ(RunExecSQL(conn, QString::fromUtf8(c.sql), true), c.ok) << c.name;
        EXPECT_EQ(items().join(u','), QString::fromUtf8(c.rows)) << c.name;
        // Each successful run raises ZuvelTranactionId by exactly one and leaves no transaction
        // open. A refused run leaves the counter as it was.
        EXPECT_EQ(ZuvelTranactionId - before, c.ok ? 1 : 0) << c.name;
        EXPECT_FALSE(conn.InTransaction()) << c.name;
    }
    EXPECT_EQ(recorder.count(), 0);
}

// The duplicate key 1 makes the insert fail. With showing off there is no box. With showing on,
// the box quotes the statement with its spaces and semicolon as passed. Either way, the
// transaction is rolled back, the connection stays open and the rows are unchanged.
TEST_P(SQLFuncTest, RunExecSQLFailureIsReportedAndRolledBack) {
    const QString statement = QStringLiteral("  INSERT INTO ITEMS VALUES (1, 'again');  ");
    EXPECT_FALSE(RunExecSQL(conn, statement, false));
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_FALSE(RunExecSQL(conn, statement, true));
    expectStatementError(statement); // the statement as passed, untrimmed
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(items().join(u','), QStringLiteral("1=one,2=two,3=three"));
}

// An empty list returns false. The lines are joined into one statement, and it is cut at the first
// semicolon outside quotes, so 'x; y' survives and the DELETE is never run. The error text shows
// each line followed by CRLF.
TEST_P(SQLFuncTest, RunExecSQLListJoinsLines) {
    EXPECT_FALSE(RunExecSQLList(conn, {}, true));
    const QStringList lines{QStringLiteral("  UPDATE ITEMS"), QStringLiteral(""),
                            QStringLiteral("  SET N = 'x; y'  "),
                            QStringLiteral("WHERE K = 1; DELETE FROM ITEMS")};
    EXPECT_TRUE(RunExecSQLList(conn, lines, true));
    EXPECT_EQ(items().join(u','), QStringLiteral("1=x; y,2=two,3=three"));
    const QStringList bad{QStringLiteral("UPDATE NOPE"), QStringLiteral("SET N = 1")};
    EXPECT_FALSE(RunExecSQLList(conn, bad, true));
    expectStatementError(QStringLiteral("UPDATE NOPE\r\nSET N = 1\r\n"));
}

// Each statement runs separately, even when it spans lines or shares a line with another. The
// duplicate insert of key 2 fails, but the update, the delete of 3 and the two-line insert of 4
// still take effect, and the result is false. The error text shows the statement without its
// semicolon, followed by CRLF.
TEST_P(SQLFuncTest, RunMultipleExecSQLListRunsEachStatementOnItsOwn) {
    const QStringList script{QStringLiteral("UPDATE ITEMS SET N = 'a;b' WHERE K = 1;"),
                             QStringLiteral("INSERT INTO ITEMS VALUES (2, 'duplicate');"),
                             QStringLiteral("DELETE FROM ITEMS WHERE K = 3; INSERT INTO ITEMS"),
                             QStringLiteral("VALUES (4, 'four')")};
    EXPECT_FALSE(RunMultipleExecSQLList(conn, script, false));
    EXPECT_EQ(items().join(u','), QStringLiteral("1=a;b,2=two,4=four"));
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_TRUE(RunMultipleExecSQLList(conn,
                                       {QStringLiteral("DELETE FROM ITEMS WHERE K = 4; DELETE FROM ITEMS "
                                                       "WHERE K = 2;")},
                                       true));
    EXPECT_EQ(items().join(u','), QStringLiteral("1=a;b"));
    EXPECT_FALSE(RunMultipleExecSQLList(conn, {QStringLiteral("DELETE FROM NOPE;")}, true));
    expectStatementError(QStringLiteral("DELETE FROM NOPE\r\n"));
}

// An empty batch succeeds without touching ZuvelTranactionId. A batch of several statements over
// several lines counts as one transaction.
TEST_P(SQLFuncTest, RunExecSQLBatchIsOneTransaction) {
    const std::int32_t before = ZuvelTranactionId;
    EXPECT_TRUE(RunExecSQLBatch(conn, {}, true));
    EXPECT_EQ(ZuvelTranactionId, before);
    EXPECT_TRUE(RunExecSQLBatch(conn,
                                {QStringLiteral("UPDATE ITEMS SET N = 'x;' WHERE K = 1;"),
                                 QStringLiteral("DELETE FROM ITEMS WHERE K = 2; DELETE FROM ITEMS"),
                                 QStringLiteral("WHERE K = 3")},
                                true));
    EXPECT_EQ(ZuvelTranactionId, before + 1);
    EXPECT_EQ(items().join(u','), QStringLiteral("1=x;"));

    // A failure rolls every statement back and goes to the log.
    const QString logFolder = env.path(QStringLiteral("logs/"));
    // Points the database log at a temporary folder for this failure only. The log globals are
    // cleared right after, so no later write reaches it.
    ZuvelLogDatabaseName = logFolder;
    ZuvelLogTableName = QStringLiteral("db.log");
    const QStringList script{QStringLiteral("DELETE FROM ITEMS;"),
                             QStringLiteral("INSERT INTO NOPE VALUES (1);")};
    EXPECT_FALSE(RunExecSQLBatch(conn, script, true));
    ZuvelLogDatabaseName.clear();
    ZuvelLogTableName.clear();
    EXPECT_EQ(items().join(u','), QStringLiteral("1=x;"));
    EXPECT_FALSE(conn.InTransaction());
    // The box quotes the whole script, with every line followed by CRLF.
    expectStatementError(script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QFile log(logFolder + QStringLiteral("db.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header line names the routine, then there is one line per script line. Each of those
    // ends with "<>" and the line as given.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" <SqlFunc> <ExecSQLBatch> "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" <> DELETE FROM ITEMS;"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" <> INSERT INTO NOPE VALUES (1);")))
        << lines[2].toStdString();
}

// Mixes a data change with a CREATE TABLE before a failing insert. The expected outcome differs by
// backend, but on both nothing of the script remains.
TEST_P(SQLFuncTest, RunExecSQLBatchWithDataDefinition) {
    const QStringList script{QStringLiteral("DELETE FROM ITEMS WHERE K = 1;"),
                             QStringLiteral("CREATE TABLE MORE (K INTEGER);"),
                             QStringLiteral("INSERT INTO NOPE VALUES (1);")};
    EXPECT_FALSE(RunExecSQLBatch(conn, script, true));
    expectStatementError(script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_FALSE(conn.InTransaction());
    // Nothing of the script stays: rolled back on SQLite, refused before running on MariaDB,
    // which would have committed the DELETE at the CREATE.
    EXPECT_EQ(items().join(u','), QStringLiteral("1=one,2=two,3=three"));
    EXPECT_FALSE(ExistTable(conn, QStringLiteral("MORE")));
    if (GetParam() == Backend::MariaDb) {
        // On MariaDB the refusal message names the data-definition statement.
        EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("CREATE TABLE MORE")))
            << recorder.last().text.toStdString();
    }

    // Without a failing statement the script runs on SQLite and is still refused on MariaDB.
    const bool ran = RunExecSQLBatch(conn, script.mid(0, 2), false);
    EXPECT_EQ(ran, GetParam() == Backend::Sqlite);
    EXPECT_EQ(ExistTable(conn, QStringLiteral("MORE")), ran);
    EXPECT_EQ(items().size(), ran ? 2 : 3);
}

// RunSQL leaves the query open on its first row, and RunSQLList joins its lines into one query
// first. A failed query stays inactive. When shown, its message names the table but does not use
// the statement-error frame.
TEST_P(SQLFuncTest, ReadQueries) {
    TSQLQuery q(&conn);
    RunSQL(q, QStringLiteral("SELECT N FROM ITEMS WHERE K = 2"), true);
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("two"));
    RunSQLList(q, {QStringLiteral("SELECT N FROM ITEMS"), QStringLiteral("WHERE K = 3")}, true);
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("three"));
    RunSQL(q, QStringLiteral("SELECT N FROM NOPE"), false);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(recorder.count(), 0);
    RunSQL(q, QStringLiteral("SELECT N FROM NOPE"), true);
    EXPECT_FALSE(q.Active());
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("NOPE"))) << recorder.last().text.toStdString();
    EXPECT_FALSE(recorder.last().text.startsWith(kErrorHead));
}

// Each helper reads one column by a fixed alias: RECORDCOUNT for AnyData and CountData, MYDATA for
// StringData, and CURRENTDATETIME for the server clock. AnyData is true when the count is above
// zero. StringData gives an empty string when no row matches. ExistFieldName matches "n" to column
// N, and "WHERE 1=0" supplies the columns without any rows.
TEST_P(SQLFuncTest, SingleValueQueries) {
    EXPECT_TRUE(AnyData(conn, QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM ITEMS")));
    EXPECT_FALSE(AnyData(conn, QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM ITEMS WHERE K > 5")));
    EXPECT_EQ(CountData(conn, QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM ITEMS WHERE K > 1")), 2);
    EXPECT_EQ(StringData(conn, QStringLiteral("SELECT N AS MYDATA FROM ITEMS WHERE K = 3")),
              QStringLiteral("three"));
    EXPECT_EQ(StringData(conn, QStringLiteral("SELECT N AS MYDATA FROM ITEMS WHERE K = 9")), QString());
    EXPECT_TRUE(ExistFieldName(conn, QStringLiteral("SELECT * FROM ITEMS WHERE 1=0"), QStringLiteral("n")));
    EXPECT_FALSE(ExistFieldName(conn, QStringLiteral("SELECT * FROM ITEMS WHERE 1=0"), QStringLiteral("X")));
    // SQLite returns the stamp as text while MariaDB returns a DATETIME, and both must decode to
    // the same TDateTime.
    const QString stamp =
        GetParam() == Backend::Sqlite
            ? QStringLiteral("SELECT '2024-03-05 14:07:09' AS CURRENTDATETIME")
            : QStringLiteral("SELECT CAST('2024-03-05 14:07:09' AS DATETIME) AS CURRENTDATETIME");
    EXPECT_EQ(ServerDateTime(conn, stamp), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    EXPECT_EQ(ServerDate(conn, stamp), EncodeDate(2024, 3, 5));
    EXPECT_EQ(toQTime(ServerTime(conn, stamp)), QTime(14, 7, 9));
    EXPECT_EQ(recorder.count(), 0);

    // A failing SQL is shown, then reading the column fails to the caller.
    try {
        CountData(conn, QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM NOPE"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'RECORDCOUNT' not found"));
    }
    EXPECT_EQ(recorder.count(), 1);
    // A column aliased anything but MYDATA is not found and raises the same error.
    EXPECT_THROW(StringData(conn, QStringLiteral("SELECT N AS OTHER FROM ITEMS")), EDatabaseError);
}

// With empty SQL, the three helpers take their value from the clock, which is fixed here at
// 2024-04-02 09:05:07.
TEST_P(SQLFuncTest, ServerClockWithoutSqlIsTheLocalClock) {
    const TDateTime at = EncodeDate(2024, 4, 2) + EncodeTime(9, 5, 7, 0);
    setClock(std::make_shared<FixedClock>(at));
    EXPECT_EQ(ServerDateTime(conn, QString()), at);
    EXPECT_EQ(ServerDate(conn, QString()), EncodeDate(2024, 4, 2));
    EXPECT_EQ(toQTime(ServerTime(conn, QString())), QTime(9, 5, 7));
    setClock(nullptr);
}

// ExistTable ignores letter case but does not match a prefix ("ITEM"). ExistTableBySQL needs both
// the table and the column. GetAllTableNames replaces what the list held ("stale" is gone), and
// the names are sorted before comparing.
TEST_P(SQLFuncTest, Tables) {
    EXPECT_TRUE(ExistTable(conn, QStringLiteral("items")));
    EXPECT_FALSE(ExistTable(conn, QStringLiteral("ITEM")));
    EXPECT_TRUE(ExistTableBySQL(conn, QStringLiteral("ITEMS"), QStringLiteral("K")));
    EXPECT_FALSE(ExistTableBySQL(conn, QStringLiteral("ITEMS"), QStringLiteral("NOPE")));
    EXPECT_FALSE(ExistTableBySQL(conn, QStringLiteral("NOPE"), QStringLiteral("K")));
    EXPECT_EQ(recorder.count(), 0);
    conn.ExecuteDirect(QStringLiteral("CREATE TABLE _TMP_ (A INTEGER)"));
    QStringList names{QStringLiteral("stale")};
    GetAllTableNames(conn, names);
    names.sort();
    EXPECT_EQ(names.join(u','), QStringLiteral("ITEMS,_TMP_"));
}

INSTANTIATE_TEST_SUITE_P(Db, SQLFuncTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

// Names a driver gives in identifier quotes lose them; other names stay as they are.
TEST(GetAllTableNames, OnlyRealIdentifierQuotesAreStripped) {
    // A connection of its own on SQLite, with the database file in the temporary folder.
    zvtest::TempEnv env;
    TSQLConnection conn;
    conn.DriverName = QStringLiteral("SQLITE");
    conn.Params = QStringList{QStringLiteral("Database=") + env.path(QStringLiteral("q.db"))};
    // By SQL quoting, a doubled quote inside a quoted name stands for one quote. The tables are
    // therefore stored as "OWNER"."ADDRBOOK", `DOCRUN`, abba, "HALF and ZZ. Per the expected list,
    // the first loses its owner part and quotes, the backticks are removed, and the lone leading
    // quote of "HALF stays.
    for (const char* create : {"CREATE TABLE \"\"\"OWNER\"\".\"\"ADDRBOOK\"\"\" (A INTEGER)",
                               "CREATE TABLE \"`DOCRUN`\" (A INTEGER)", "CREATE TABLE abba (A INTEGER)",
                               "CREATE TABLE \"\"\"HALF\" (A INTEGER)", "CREATE TABLE ZZ (A INTEGER)"})
        conn.ExecuteDirect(QString::fromUtf8(create));
    QStringList names;
    GetAllTableNames(conn, names);
    names.sort();
    EXPECT_EQ(names.join(u','), QStringLiteral("\"HALF,ADDRBOOK,DOCRUN,ZZ,abba"));
}

struct OrderCase {
    const char* field;
    std::int32_t descending;
    const char* expected;
};

// Only 0 gives ASC, and any other value, negative ones included, gives DESC. The direction is
// appended once after the whole field text, so "A, B" applies DESC to B alone.
TEST(SQLOrderBy, AscendingOnlyForZero) {
    const OrderCase cases[] = {{"ADDB_NAME", 1, "ORDER BY ADDB_NAME DESC"},
                               {"ADDB_NAME", 0, "ORDER BY ADDB_NAME ASC"},
                               {"A, B", -1, "ORDER BY A, B DESC"}};
    for (const OrderCase& c : cases)
        EXPECT_EQ(SQLOrderBy(QString::fromUtf8(c.field), c.descending), QString::fromUtf8(c.expected));
}

} // namespace

namespace {

// InEdit is true while a record is being edited or inserted. EditDataSet switches a browsing
// dataset to edit, but leaves one that is inserting in insert. Cancel goes back to browsing.
TEST(EditDataSet, PutsTheDataSetIntoEditUnlessItIsEditing) {
    TClientDataSet ds(QStringLiteral("cds"));
    ds.AddField(QStringLiteral("N"), ftString, 10);
    ds.CreateDataSet();
    ds.AppendRecord({TVariant(QStringLiteral("a"))});
    EXPECT_FALSE(InEdit(ds));
    EditDataSet(ds);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(InEdit(ds));
    ds.Post();
    ds.Append();
    EXPECT_TRUE(InEdit(ds));
    EditDataSet(ds); // already inserting: stays so
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();
    EXPECT_FALSE(InEdit(ds));
}

} // namespace
