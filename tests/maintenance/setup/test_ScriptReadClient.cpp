// Scripts run by the setup command against the database's own client (mariadb, sqlite3) on an
// identically prepared database: comments, dash lines, line breaks, characters, routines under the
// script's own sql_mode, a script's own transaction and other tools' dumps give the same rows and
// the same stored definitions; scripts whose text cannot be told are refused before anything runs.

#include "DialogRecorder.h"
#include "MariaDbServer.h"
#include "QtPrint.h"
#include "SessionRules.h"
#include "TestBackends.h"
#include "maintenance/setup/Setupcmd.h"
#include "platform/sql/SqlTransaction.h"
#include "share/ZShData.h"
#include "share/ZuvelSys.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <optional>

using namespace zvtest;

namespace {

// A client tool run on a database with the script as its input; its output. A tool that is missing
// or fails is a test failure.
QByteArray runClient(const TempEnv& env, Backend backend, const QString& database, const QByteArray& script,
                     const QStringList& extra = {}) {
    // Each backend's client takes the database as an argument and reads the script from standard
    // input. Only the program and its arguments differ between the two branches, so the rest of
    // the function serves both.
    QString program;
    QStringList args;
    if (backend == Backend::MariaDb) {
        // Without a private server in the environment, the test is marked failed and empty output
        // is returned, so no client runs against a server the test did not set up.
        const auto server = mariaDbServerFromEnv();
        if (!server) {
            ADD_FAILURE() << "no private MariaDB server";
            return {};
        }
        // The user, password and socket go into an options file in the test's directory rather
        // than onto the command line. default-character-set=utf8mb4 makes the client take the
        // script's bytes as utf8mb4, which matches scripts written as UTF-8.
        const QString options = env.writeFile(
            QStringLiteral("client.cnf"),
            QStringLiteral("[client]\nuser=%1\npassword=%2\nsocket=%3\ndefault-character-set=utf8mb4\n")
                .arg(server->user, server->password, server->socket)
                .toUtf8());
        program = QStringLiteral("mariadb");
        // The options file comes first and the database follows it. Extra arguments go after the
        // database; the SQLite dump test passes ".dump" this way.
        args = QStringList{QStringLiteral("--defaults-file=") + options, database} + extra;
    } else {
        program = QStringLiteral("sqlite3");
        args = QStringList{database} + extra;
    }
    QProcess p;
    p.start(program, args);
    // waitForStarted fails when the program cannot be found or run. The test then fails without
    // writing anything to a process that is not there.
    if (!p.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " cannot be started";
        return {};
    }
    // Closing the write channel after the whole script gives the client end of input, so it
    // finishes. Without this, waitForFinished(-1) would wait forever, since -1 means no time
    // limit.
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // Standard error is read once and checked twice. A nonzero exit code fails with the error text
    // attached, and any text at all on standard error fails the test even when the exit code is 0.
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << err.toStdString();
    EXPECT_EQ(err, QByteArray()) << program.toStdString();
    // Standard output is returned even after a failed check. Only the dump test uses it; compare()
    // ignores it.
    return p.readAllStandardOutput();
}

// One case, run both ways: through the setup command on the test's connection, and through the
// real client on a reference database prepared the same way.
struct ClientCase {
    // Passed to SCOPED_TRACE, so every failure names its case.
    const char* name;
    QStringList prepare;  // run on both databases first
    QByteArray script;    // the script file's bytes
    QStringList compared; // queries whose rows must agree
    QStringList expected; // the rows of the first query
};

// The fixture is parameterized by Backend, and conn(), exec(), env and db come from DatabaseTest.
// Each compare() call makes a second database that only the client touches.
class ScriptReadClient : public DatabaseTest {
protected:
    // The setup command reads cmd/Product.ini: section P.INSTALL with MaxStep=1 and one step whose
    // third field names S.SQL. Each test therefore only writes S.SQL; the cancel test also
    // rewrites this file to add a repeat file.
    void SetUp() override {
        DatabaseTest::SetUp();
        ZuvelAliasTradeName = tradeName(GetParam());
        BaseLanguage = 0;
        env.writeFile(QStringLiteral("cmd/Product.ini"), "[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,S.SQL\n");
    }
    // The trade name is cleared before the base teardown, so the value set for one backend does
    // not carry into the next test.
    void TearDown() override {
        ZuvelAliasTradeName.clear();
        DatabaseTest::TearDown();
    }
    // Runs product P's INSTALL steps from the Product.ini in the test's directory on conn(). The
    // result is true on success, and every dialog raised is recorded in boxes.
    bool run() {
        return ExecSetupCommand(nullptr, conn(), QStringLiteral("P"),
                                env.path(QStringLiteral("cmd/Product.ini")), QStringLiteral("INSTALL"),
                                QStringLiteral("สร้างฐานข้อมูล..."), false, true);
    }
    // Runs the case through the setup command and through the client; both agree and the first
    // query gives the rows expected.
    void compare(const ClientCase& c) {
        SCOPED_TRACE(c.name);
        // Without this, dialogs from an earlier case would be counted against this one.
        boxes.clear();
        // A fresh database named readref is made for each call; only the client runs the script on
        // it.
        TestDatabase reference(GetParam(), QStringLiteral("readref"), QStringLiteral("REF"));
        ASSERT_TRUE(reference.connected());
        // Each prepare statement runs on both databases in the same order, so both hold the same
        // tables and rows before the script runs.
        for (const QString& sql : c.prepare) {
            exec(sql);
            reference.exec(sql);
        }
        env.writeFile(QStringLiteral("cmd/S.SQL"), c.script);
        // A false result fails the case, and so does any dialog at all, warnings included. The
        // dialog texts go with the first failure so its cause can be read.
        EXPECT_TRUE(run()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.texts(), QStringList());
        // The same bytes go to the client unchanged. A client error, or any text on standard
        // error, fails the test inside runClient.
        runClient(env, GetParam(), reference.database(), c.script);
        // Rows are compared with NULL shown as "<null>", so a NULL on one side and an empty text
        // on the other cannot pass as equal.
        for (const QString& query : c.compared)
            EXPECT_EQ(queryRows(conn(), query, QStringLiteral("<null>")),
                      queryRows(reference.conn(), query, QStringLiteral("<null>")))
                << query.toStdString();
        // Only the test's own database is checked against expected. value(0) gives an empty query
        // when compared is empty.
        EXPECT_EQ(queryRows(conn(), c.compared.value(0)), c.expected);
        // Only the tables that prepare created are dropped, found by the third space-separated
        // word: "CREATE TABLE CUSTOMER (K ..." gives CUSTOMER. Views and routines the script made
        // stay behind, and each test drops those itself.
        for (const QString& sql : c.prepare)
            if (sql.startsWith(QStringLiteral("CREATE TABLE ")))
                exec(QStringLiteral("DROP TABLE ") + sql.section(u' ', 2, 2));
    }
    // Records the dialogs the setup command raises. Tests read count(), texts() and last(), and
    // can set the answer a dialog receives.
    DialogRecorder boxes;
};

// Cases of one database only: an SQLite dump; MariaDB's routines, _binary texts and character sets.
class ScriptReadClientSqlite : public ScriptReadClient {};
// Both subclasses add nothing. They exist only so each can be instantiated with a single backend
// below.
class ScriptReadClientMariaDb : public ScriptReadClient {};

// Two tables of two rows each, prepared on both databases for the comment case.
const QStringList kShop = {QStringLiteral("CREATE TABLE CUSTOMER (K INTEGER, NAME VARCHAR(20))"),
                           QStringLiteral("CREATE TABLE STOCK (K INTEGER, QTY INTEGER)"),
                           QStringLiteral("INSERT INTO CUSTOMER VALUES (1, 'A'), (2, 'B')"),
                           QStringLiteral("INSERT INTO STOCK VALUES (1, 5), (2, 7)")};
// The CUSTOMER query comes first, so the case's expected rows are customer rows. STOCK is only
// compared between the two databases.
const QStringList kShopRows = {QStringLiteral("SELECT K, NAME FROM CUSTOMER ORDER BY K"),
                               QStringLiteral("SELECT K, QTY FROM STOCK ORDER BY K")};

TEST_P(ScriptReadClient, CommentsLineBreaksAndCharactersAsTheClientReadsThem) {
    // Thai mixed with characters that code page 874 lacks, so the script can only be read
    // correctly as UTF-8.
    const QString thai = QStringLiteral("ภาษาไทย é ° × ½ 😀");
    // In the first case, nothing inside the block comment runs: customers 1 and 2 stay, 3 is
    // added, and STOCK row 2 goes from 7 to 8 on both sides. In the second case, the bytes hold CR
    // LF inside a literal. Row 1 is expected to be stored as 61 0A 62, so the CR before the LF
    // goes, while row 2's lone CR stays as 0D.
    const ClientCase cases[] = {
        {"a comment over lines and dash lines run nothing",
         kShop,
         "--==========\n"
         "-----\n"
         "/* Old clean-up, kept for reference:\n"
         "DELETE FROM CUSTOMER;\n"
         "UPDATE STOCK SET QTY = 0;\n"
         "*/\n"
         "INSERT INTO CUSTOMER VALUES (3, 'x'); -- after\n"
         "UPDATE STOCK SET QTY = QTY + 1 /* one\n"
         "more */ WHERE K = 2;\n",
         kShopRows,
         {QStringLiteral("1|A"), QStringLiteral("2|B"), QStringLiteral("3|x")}},
        {"a literal over the lines of a CR LF file",
         {QStringLiteral("CREATE TABLE TL (K INTEGER, S VARCHAR(40))")},
         "INSERT INTO TL VALUES (1, 'a\r\nb'), (2, 'c\rd');\r\n"
         "CREATE VIEW VL AS SELECT K, S, 'e\r\nf' AS X FROM TL;\r\n",
         {QStringLiteral("SELECT K, HEX(S) FROM TL ORDER BY K"),
          QStringLiteral("SELECT X FROM VL ORDER BY K")},
         {QStringLiteral("1|610A62"), QStringLiteral("2|630D64")}},
        {"UTF-8 with Thai and characters code page 874 does not hold",
         {QStringLiteral("CREATE TABLE TU (K INTEGER, S VARCHAR(40))")},
         (QStringLiteral("INSERT INTO TU VALUES (1, '") + thai + QStringLiteral("');\n")).toUtf8(),
         {QStringLiteral("SELECT K, S FROM TU")},
         {QStringLiteral("1|") + thai}},
    };
    for (const ClientCase& c : cases) {
        // On MariaDB each case runs exactly as written.
        if (!isSqlite()) {
            compare(c);
            continue;
        }
        // On SQLite, a copy of the case runs with HEX( written as hex( in the compared queries;
        // the array itself stays as written.
        ClientCase sqlite = c;
        for (QString& q : sqlite.compared)
            q.replace(QStringLiteral("HEX("), QStringLiteral("hex("));
        compare(sqlite);
        // On SQLite, VL from the second case is dropped from the test's database after every case.
        // On MariaDB it is dropped once, after the loop.
        exec(QStringLiteral("DROP VIEW IF EXISTS VL"));
    }
    if (!isSqlite())
        exec(QStringLiteral("DROP VIEW IF EXISTS VL"));
}

// SQLite only. A database built by sqlite3 is dumped with its own .dump command, and that dump,
// followed by an export, is then run both ways.
TEST_P(ScriptReadClientSqlite, SqliteDumpWithATriggerComesBackWhole) {
    TestDatabase source(Backend::Sqlite, QStringLiteral("readsrc"), QStringLiteral("SRC"));
    ASSERT_TRUE(source.connected());
    // The source database holds names quoted in three styles, a column name containing ';', a view
    // with a trailing comment, and a trigger whose body has ';' both inside BEGIN ... END and
    // inside a literal. It also holds a literal with a line break in it.
    runClient(env, Backend::Sqlite, source.database(),
              "CREATE TABLE \"ITEM\" (K INTEGER PRIMARY KEY, [NAME;X] TEXT, `QTY` INTEGER);\n"
              "CREATE TABLE LOG (K INTEGER, NOTE TEXT);\n"
              "CREATE INDEX ITEM_QTY ON ITEM (QTY);\n"
              "CREATE VIEW ITEM_V AS SELECT K, \"NAME;X\" FROM ITEM; -- a view\n"
              "CREATE TRIGGER ITEM_AI AFTER INSERT ON ITEM\n"
              "BEGIN\n"
              "  INSERT INTO LOG VALUES (NEW.K, 'added; ' || NEW.QTY);\n"
              "  UPDATE ITEM SET QTY = QTY + 0 WHERE K = NEW.K;\n"
              "END;\n"
              "INSERT INTO ITEM VALUES (1, 'one;\nline', 5), (2, 'ภาษาไทย', 7);\n");
    // Nothing is sent on standard input; ".dump" is the only command, and its output is the dump
    // text.
    const QByteArray dump = runClient(env, Backend::Sqlite, source.database(), {}, {QStringLiteral(".dump")});
    // The test stops here if the dump has no trigger, since the case would then not cover a
    // trigger body.
    ASSERT_TRUE(dump.contains("CREATE TRIGGER")) << dump.toStdString();
    // A DB Browser-style export: a transaction of its own, names in quotes and brackets.
    const QByteArray export_ = "BEGIN TRANSACTION;\n"
                               "CREATE TABLE IF NOT EXISTS \"NOTE\" (\"K\" INTEGER, [TEXT] TEXT);\n"
                               "INSERT INTO \"NOTE\" (\"K\",\"TEXT\") VALUES (1,'a;--b'),(2,'/* c */');\n"
                               "CREATE TRIGGER IF NOT EXISTS \"NOTE_AD\" AFTER DELETE ON \"NOTE\" BEGIN\n"
                               "\tDELETE FROM LOG WHERE K = OLD.K;\n"
                               "END;\n"
                               "COMMIT;\n";
    // There is no prepare step: the script makes every table itself. The expected rows are the
    // source's sqlite_master rows, followed by rows for NOTE and its trigger, whose stored texts
    // have no IF NOT EXISTS.
    const ClientCase c{
        "a sqlite3 .dump and an export",
        {},
        dump + export_,
        {QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"),
         QStringLiteral("SELECT * FROM ITEM ORDER BY K"), QStringLiteral("SELECT * FROM LOG ORDER BY K"),
         QStringLiteral("SELECT * FROM NOTE ORDER BY K")},
        queryRows(source.conn(), QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")) +
            QStringList{QStringLiteral("table|NOTE|CREATE TABLE \"NOTE\" (\"K\" INTEGER, [TEXT] TEXT)"),
                        QStringLiteral("trigger|NOTE_AD|CREATE TRIGGER \"NOTE_AD\" AFTER DELETE ON "
                                       "\"NOTE\" BEGIN\n\tDELETE FROM LOG WHERE K = OLD.K;\nEND")}};
    // The expected rows were joined from two lists, so they are sorted, and the first query orders
    // by type, name to match. Each row starts with its type and '|', and for these names, sorting
    // whole rows gives that same order.
    ClientCase sorted = c;
    QStringList rows = c.expected;
    rows.sort();
    sorted.expected = rows;
    sorted.compared[0] = QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    compare(sorted);
}

TEST_P(ScriptReadClientMariaDb, RoutinesKeepTheScriptsOwnModeAndText) {
    // One row traced through: CALL ADDNOTE('O''Brien') inserts O'Brien. The trigger then appends
    // '\\!' (a backslash and '!') and 'it\'s', giving O'Brien\!it's. The function returns a, LF,
    // b, LF, c: once from the escaped \n and once from the real line break. Stored definitions and
    // their SQL_MODE are compared as well.
    const ClientCase c{
        "a procedure that builds its statement with QUOTE, a trigger, a function",
        {QStringLiteral("CREATE TABLE NOTES (S VARCHAR(60))")},
        "DELIMITER //\n"
        "CREATE PROCEDURE ADDNOTE(IN s VARCHAR(50))\n"
        "BEGIN\n"
        "  -- builds its statement\n"
        "  SET @q = CONCAT('INSERT INTO NOTES VALUES (', QUOTE(s), ')'); /* quoted\n"
        "  over lines */\n"
        "  PREPARE st FROM @q; # run it\n"
        "  EXECUTE st;\n"
        "\n"
        "  DEALLOCATE PREPARE st;\n"
        "END//\n"
        "CREATE DEFINER = CURRENT_USER TRIGGER NOTES_BI BEFORE INSERT ON NOTES FOR EACH ROW\n"
        "  SET NEW.S = CONCAT(NEW.S, '\\\\!', 'it\\'s')//\n"
        "CREATE FUNCTION LINE2() RETURNS VARCHAR(20) DETERMINISTIC RETURN 'a\\nb\n"
        "c'//\n"
        "DELIMITER ;\n"
        "CALL ADDNOTE('O''Brien');\n"
        "CALL ADDNOTE('C:\\\\temp');\n"
        "INSERT INTO NOTES VALUES (LINE2());\n",
        {QStringLiteral("SELECT HEX(S) FROM NOTES ORDER BY HEX(S)"),
         QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_DEFINITION, SQL_MODE FROM information_schema.ROUTINES "
                        "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1"),
         QStringLiteral("SELECT TRIGGER_NAME, ACTION_STATEMENT, SQL_MODE FROM information_schema.TRIGGERS "
                        "WHERE TRIGGER_SCHEMA = DATABASE()")},
        {QString::fromLatin1(QByteArray("C:\\temp\\!it's").toHex().toUpper()),
         QString::fromLatin1(QByteArray("O'Brien\\!it's").toHex().toUpper()),
         QString::fromLatin1(QByteArray("a\nb\nc\\!it's").toHex().toUpper())}};
    compare(c);
    // No routine in this database may carry NO_BACKSLASH_ESCAPES. The script's backslashes were
    // read as escapes, and a routine stored under that mode would read its body differently.
    EXPECT_EQ(queryRows(conn(), QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE "
                                               "ROUTINE_SCHEMA = DATABASE() AND SQL_MODE LIKE "
                                               "'%NO_BACKSLASH_ESCAPES%'")),
              QStringList{QStringLiteral("0")})
        << "the routines keep the script's mode, not the session's";
    // The routines outlive NOTES. compare() already dropped NOTES, and its trigger went with it.
    exec(QStringLiteral("DROP PROCEDURE ADDNOTE"));
    exec(QStringLiteral("DROP FUNCTION LINE2"));
}

TEST_P(ScriptReadClientMariaDb, AFailingRoutineLeavesTheSessionsOwnRules) {
    // The session's mode before the script, to check that the script's mode does not stay.
    const QString mode = scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString();
    // BAD has a syntax error (FROM with nothing after it); GOOD is valid. Both hold a
    // backslash-escaped quote.
    env.writeFile(QStringLiteral("cmd/S.SQL"), "DELIMITER //\n"
                                               "CREATE PROCEDURE BAD() BEGIN SELECT 'it\\'s' FROM; END//\n"
                                               "CREATE PROCEDURE GOOD() BEGIN SELECT 'it\\'s'; END//\n");
    // The failing CREATE makes run() return false with exactly one error dialog, yet GOOD is still
    // created, so the script went on past the failure.
    EXPECT_FALSE(run());
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("พบข้อผิดพลาด\r\n")));
    EXPECT_EQ(queryRows(conn(), QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                               "ROUTINE_SCHEMA = DATABASE()")),
              QStringList{QStringLiteral("GOOD")})
        << "the script went on after the failing routine";
    // The mode the script ran under does not stay on the session.
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString(), mode);
    // The program quotes hostile texts with its own rules after the script. Each must come back
    // unchanged, with row i+1 holding texts[i].
    exec(QStringLiteral("CREATE TABLE OWN (K INTEGER, S VARCHAR(100))"));
    InsertHostileTexts(*db, QStringLiteral("INSERT INTO OWN VALUES (%1, %2)"));
    const QStringList texts = HostileTexts();
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM OWN WHERE K = %1").arg(i + 1)).toString(), texts[i])
            << "the program's own literals are quoted for its own rules again";
    // GOOD is the only routine left to drop.
    exec(QStringLiteral("DROP PROCEDURE GOOD"));
}

// Runs on both backends, each with its own transaction words. On MariaDB, a dump's mode header and
// trailer wrap the script.
TEST_P(ScriptReadClient, ModesFromKnownValuesAndTheScriptsOwnTransaction) {
    const bool maria = !isSqlite();
    // Rows 1 and 2 are undone by the script's ROLLBACK, and 3 is committed in a second
    // transaction, so only 3 remains on both databases.
    const ClientCase c{
        "a dump's header and trailer, the script's own transactions",
        {QStringLiteral("CREATE TABLE TT (K INTEGER)")},
        QByteArray(maria ? "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
                           "START TRANSACTION;\n"
                         : "BEGIN TRANSACTION;\n") +
            "INSERT INTO TT VALUES (1);\n"
            "INSERT INTO TT VALUES (2);\n"
            "ROLLBACK;\n"
            "BEGIN;\n"
            "INSERT INTO TT VALUES (3);\n" +
            QByteArray(maria ? "COMMIT;\n/*!40101 SET SQL_MODE=IFNULL(@OLD_SQL_MODE, '') */;\n"
                             : "END TRANSACTION;\n"),
        {QStringLiteral("SELECT K FROM TT ORDER BY K")},
        {QStringLiteral("3")}};
    compare(c);
}

// The first row puts bytes that are not UTF-8 in a _binary text, beside a UTF-8 Thai text in the
// same statement. The second writes _BINARY with no space and an escaped quote between raw bytes,
// which gives E427B7, with the quote as 27.
TEST_P(ScriptReadClientMariaDb, BinaryBytesReachTheServerAsBytes) {
    const ClientCase c{"a _binary text with bytes that are not UTF-8 beside Thai text",
                       {QStringLiteral("CREATE TABLE TB (K INTEGER, B VARBINARY(10), S VARCHAR(20))")},
                       "SET NAMES utf8mb4;\n"
                       "INSERT INTO TB VALUES (1, _binary '\xC0\xFF\x80', '\xE0\xB8\xA0\xE0\xB8\xB2');\n"
                       "INSERT INTO TB VALUES (2, _BINARY'\xE4\\'\xB7', 'x');\n",
                       {QStringLiteral("SELECT K, HEX(B), S FROM TB ORDER BY K")},
                       {QStringLiteral("1|C0FF80|ภา"), QStringLiteral("2|E427B7|x")}};
    compare(c);
}

// A script whose text the runner cannot read as its client would: nothing of it runs.
TEST_P(ScriptReadClient, ScriptsWhoseTextCannotBeToldRunNothing) {
    const struct {
        const char* name;
        QByteArray script;
        int line;
        QString reason;
    } cases[] = {
        {"a transaction begun and not ended",
         "CREATE TABLE U3 (K INTEGER);\nBEGIN;\nINSERT INTO U3 VALUES (1);\n", 2,
         QStringLiteral("ธุรกรรมที่เริ่มที่บรรทัดนี้ไม่ได้จบจนจบแฟ้ม")},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // writeFile returns the file's path, which the dialog names.
        const QString file = env.writeFile(QStringLiteral("cmd/S.SQL"), c.script);
        EXPECT_FALSE(run()) << c.name;
        // Exactly one dialog: nothing was run in the file, followed by the line and the reason.
        EXPECT_EQ(
            boxes.texts(),
            QStringList{
                QStringLiteral("ไม่ได้ทำคำสั่งใดในแฟ้ม %1\r\nบรรทัด %2: %3").arg(file).arg(c.line).arg(c.reason)})
            << c.name;
        bool made = false;
        for (const QString& t : conn().GetTableNames())
            made = made || t.compare(QStringLiteral("U3"), Qt::CaseInsensitive) == 0;
        EXPECT_FALSE(made) << c.name << ": nothing of the script ran";
    }
}

TEST_P(ScriptReadClientMariaDb, CancelInsideTheScriptsTransactionRollsItBack) {
    // TC receives the script's rows, and RK gives the repeat query its two rows.
    exec(QStringLiteral("CREATE TABLE TC (S INTEGER)"));
    exec(QStringLiteral("CREATE TABLE RK (K VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO RK VALUES ('1'), ('ก')"));
    // The step's fifth field names R.INI, a repeat file for S.SQL.
    env.writeFile(QStringLiteral("cmd/Product.ini"), "[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,S.SQL,,R.INI\n");
    env.writeFile(QStringLiteral("cmd/R.INI"), "[Repeat]\nSQL=SELECT K FROM RK ORDER BY K\nKEY=X\n");
    // The repeat query has no field X: the statement that names it stops the script, after the
    // rows the one before wrote inside the script's transaction.
    env.writeFile(QStringLiteral("cmd/S.SQL"),
                  "BEGIN;\nINSERT INTO TC VALUES (7);\nINSERT INTO TC VALUES ('%X%');\nCOMMIT;\n");
    // The error dialog is answered with Cancel.
    boxes.answer(zv::mrCancel);
    EXPECT_FALSE(run());
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("พบข้อผิดพลาดขณะทำงานตามคำสั่งในแฟ้ม ")));
    // The 7 inserted after the script's BEGIN is gone, so cancelling rolled back the script's open
    // transaction.
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM TC")), 0)
        << "the open transaction was rolled back";
    // A row the program inserts after the script is visible on a new connection, so it was
    // committed and no transaction was left open.
    exec(QStringLiteral("INSERT INTO TC VALUES ('5')"));
    const auto other = db->newConnection();
    EXPECT_EQ(queryRows(*other, QStringLiteral("SELECT S FROM TC")), QStringList{QStringLiteral("5")})
        << "the connection runs on its own again";
}

// A failing statement inside the script's own transaction undoes all of it, alone and inside a
// caller's transaction (a restore's), whose own work stays; the rest of that transaction does not
// run, what follows it does, and the box names the file's lines.
TEST_P(ScriptReadClient, AFailingStatementUndoesTheScriptsTransaction) {
    // TF receives the script's rows. Each pass starts with it empty.
    exec(QStringLiteral("CREATE TABLE TF (K INTEGER)"));
    env.writeFile(QStringLiteral("cmd/S.SQL"), "INSERT INTO TF VALUES (1);\n"
                                               "BEGIN;\n"
                                               "INSERT INTO TF VALUES (2);\n"
                                               "INSERT INTO no_such_table VALUES (3);\n"
                                               "INSERT INTO TF VALUES (4);\n"
                                               "COMMIT;\n"
                                               "INSERT INTO TF VALUES (5);\n");
    // The script runs alone first, then inside a caller's transaction that has already inserted
    // row 0.
    for (const bool inCallers : {false, true}) {
        SCOPED_TRACE(inCallers ? "inside the caller's transaction" : "alone");
        exec(QStringLiteral("DELETE FROM TF"));
        boxes.clear();
        std::optional<zv::TSqlTransaction> caller;
        if (inCallers) {
            // The caller's transaction is opened on conn() with TTransactionJoin::Refuse, and
            // writes row 0 before the script runs.
            caller.emplace(conn(), zv::TTransactionJoin::Refuse);
            exec(QStringLiteral("INSERT INTO TF VALUES (0)"));
        }
        // Row 4 and the COMMIT do not run, row 5 after them does, and the result is false.
        EXPECT_FALSE(run());
        if (caller) {
            // The script must not end the caller's transaction. Committing it here makes row 0
            // visible to other connections.
            EXPECT_TRUE(conn().SessionInTransaction()) << "the caller's transaction stays open";
            caller->Commit();
        }
        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("พบข้อผิดพลาดที่บรรทัด 4 ของแฟ้ม ")))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("ยกเลิกธุรกรรมที่เริ่มที่บรรทัด 2 ทั้งหมดแล้ว")))
            << boxes.last().text.toStdString();
        // A new connection sees only committed rows: 1 from before the BEGIN and 5 from after the
        // COMMIT, plus 0 when there is a caller. Row 2 was undone with the script's transaction.
        const auto other = db->newConnection();
        const QStringList expected =
            inCallers ? QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("5")}
                      : QStringList{QStringLiteral("1"), QStringLiteral("5")};
        EXPECT_EQ(queryRows(*other, QStringLiteral("SELECT K FROM TF ORDER BY K")), expected);
    }
}

// A script that turns autocommit off (a dump made with --no-autocommit) leaves the connection as
// it found it: what it did not commit goes, as when the client leaves, and the program's own
// statements are committed again.
TEST_P(ScriptReadClientMariaDb, AutocommitOffEndsWithTheScript) {
    exec(QStringLiteral("CREATE TABLE TA (K INTEGER)"));
    // The script commits row 1 and leaves row 2 uncommitted when it ends.
    env.writeFile(QStringLiteral("cmd/S.SQL"),
                  "set autocommit=0;\nINSERT INTO TA VALUES (1);\ncommit;\nINSERT INTO TA VALUES (2);\n");
    EXPECT_TRUE(run()) << boxes.texts().join(u'\n').toStdString();
    // autocommit is back to 1 after the script.
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@autocommit")).toInt(), 1);
    // Row 3, inserted by the program, is committed at once. Another connection sees 1 and 3; row 2
    // went with the script.
    exec(QStringLiteral("INSERT INTO TA VALUES (3)"));
    const auto other = db->newConnection();
    EXPECT_EQ(queryRows(*other, QStringLiteral("SELECT K FROM TA ORDER BY K")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
}

// The settings a dump changes for its own session (the database in use, key checks, the time zone)
// come back when the script ends, as when its client leaves: the program's own statements after it
// run where and as before.
TEST_P(ScriptReadClient, TheSessionsSettingsComeBackAfterTheScript) {
    const QString settings = isSqlite() ? QStringLiteral("PRAGMA foreign_keys")
                                        : QStringLiteral("SELECT DATABASE(), @@foreign_key_checks, "
                                                         "@@unique_checks, @@time_zone");
    // Foreign keys are switched on first, so the script's OFF is a real change.
    if (isSqlite())
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    const QStringList before = queryRows(conn(), settings);
    // The MariaDB script ends with USE information_schema, so the database in use changes as well.
    env.writeFile(QStringLiteral("cmd/S.SQL"),
                  isSqlite() ? "PRAGMA foreign_keys = OFF;\nCREATE TABLE TK (K INTEGER);\n"
                             : "SET FOREIGN_KEY_CHECKS = 0, UNIQUE_CHECKS = 0;\nSET time_zone = '+07:00';\n"
                               "CREATE TABLE TK (K INTEGER);\nUSE information_schema;\n");
    EXPECT_TRUE(run()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(conn(), settings), before);
    // TK, made by the script, is found by its unqualified name, so the program is back in its own
    // database.
    EXPECT_EQ(queryRows(conn(), QStringLiteral("SELECT COUNT(*) FROM TK")), QStringList{QStringLiteral("0")});
}

// ScriptReadClient runs on both backends; each of the other two suites runs on one.
INSTANTIATE_TEST_SUITE_P(Backends, ScriptReadClient, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());
INSTANTIATE_TEST_SUITE_P(Backends, ScriptReadClientSqlite, ::testing::Values(Backend::Sqlite),
                         BackendNamer());
INSTANTIATE_TEST_SUITE_P(Backends, ScriptReadClientMariaDb, ::testing::Values(Backend::MariaDb),
                         BackendNamer());

} // namespace
