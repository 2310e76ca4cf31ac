// Setup commands on SQLite and MariaDB: scripts from the trade name's folder, data files,
// translation and repeat inis, failures reported, Abort ending the run; scripts that cannot run as
// written refused before anything runs; on MariaDB scripts that set their own session rules stored
// as the server's own client stores them, the session's rules back afterwards.

#include "DialogRecorder.h"
#include "MariaDbServer.h"
#include "SessionRules.h"
#include "TestBackends.h"
#include "maintenance/backup/TableIO.h"
#include "maintenance/setup/ExecSQLF.h"
#include "maintenance/setup/Setupcmd.h"
#include "platform/dataset/DataPacket.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZShData.h"
#include "share/ZuvelSys.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Compares names ignoring case, so a table created as T1 is found whether the backend reports its
// name as written or in another case.
bool ExistTableOf(TestDatabase& db, const QString& table) {
    for (const QString& t : db.conn().GetTableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Parameterised by backend. SetUp sets the global trade name and language that ExecSetupCommand
// reads, and TearDown clears the trade name so a later test does not inherit it.
class SetupCommand : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // With the trade name set, a script found under cmd/<trade name>/ is used instead of the
        // one directly in cmd; the first test shows this.
        ZuvelAliasTradeName = tradeName(GetParam());
        // Language 0 makes a step show its first label; the window test shows 30000 picking the
        // second.
        BaseLanguage = 0;
    }
    void TearDown() override {
        ZuvelAliasTradeName.clear();
        DatabaseTest::TearDown();
    }
    // Each call overwrites cmd/Product.ini, so a test can replace the sections between two runs.
    QString ini(const QByteArray& text) { return env.writeFile(QStringLiteral("cmd/Product.ini"), text); }
    // The section read is [P.<command>]. Its STEPnnn entries hold two labels, then a file, then
    // either a translation ini and a repeat ini (scripts) or a table and a key (data files). The
    // result is false when any step fails or the run is refused.
    bool run(const QString& command, bool onlyNew = false, bool showErrors = true) {
        return ExecSetupCommand(nullptr, conn(), QStringLiteral("P"),
                                env.path(QStringLiteral("cmd/Product.ini")), command,
                                QStringLiteral("สร้างฐานข้อมูล..."), onlyNew, showErrors);
    }
    // A script that cannot run as written: its step fails with the box naming file, line and
    // reason, and the table its first statement makes is not there.
    struct RefusedScript {
        // Label printed with each failed expectation, so the failing case can be told apart.
        const char* name;
        QByteArray script;
        // The line the box must name: the first line of the statement that cannot be finished.
        int line;
        QString reason;
    };
    // Clears the recorder first, so exactly the one box from this case is compared.
    void expectRunsNothing(const RefusedScript& c, const QString& table) {
        boxes.clear();
        ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,U.SQL\n");
        const QString file = env.writeFile(QStringLiteral("cmd/U.SQL"), c.script);
        EXPECT_FALSE(run(QStringLiteral("INSTALL"))) << c.name;
        EXPECT_EQ(
            boxes.texts(),
            QStringList{
                QStringLiteral("ไม่ได้ทำคำสั่งใดในแฟ้ม %1\r\nบรรทัด %2: %3").arg(file).arg(c.line).arg(c.reason)})
            << c.name;
        // The first statement would make this table, so its absence shows the whole script is
        // checked before any statement runs.
        EXPECT_FALSE(ExistTableOf(*db, table)) << c.name << ": nothing of the script ran";
    }
    // Records every message box the command shows and can give a preset answer to them.
    DialogRecorder boxes;
};

// Comments are skipped, SET TERM ^ lets the trigger body keep its inner semicolons, SET TERM ;^
// switches back, and a semicolon inside quotes does not end a statement.
TEST_P(SetupCommand, ScriptFromTradeNameFolderWithSetTermAndQuotedTerminators) {
    ini("[P.INSTALL]\nMaxStep=2\nSTEP001=a,a,TABLES.SQL\nSTEP002=b,b,DATA.SQL\n");
    env.writeFile(QStringLiteral("cmd/TABLES.SQL"), "CREATE TABLE WRONG_FOLDER (X INTEGER);\n");
    // The trigger differs by backend: SQLite appends to the stored row after the insert, while
    // MariaDB changes NEW before it, but both add '!'.
    const QByteArray trigger = GetParam() == Backend::Sqlite
                                   ? "CREATE TRIGGER TR1 AFTER INSERT ON T1\nBEGIN\n  UPDATE T1 SET S = S || "
                                     "'!' WHERE K = NEW.K;\nEND^\n"
                                   : "CREATE TRIGGER TR1 BEFORE INSERT ON T1 FOR EACH ROW\nBEGIN\n  SET "
                                     "NEW.S = CONCAT(NEW.S, '!');\nEND^\n";
    env.writeFile(QStringLiteral("cmd/") + tradeName(GetParam()) + QStringLiteral("/TABLES.SQL"),
                  "/* tables of the product */\n"
                  "CREATE TABLE T1 (K INTEGER, S VARCHAR(40)); /* first */\n"
                  "// a note\n"
                  "SET TERM ^\n" +
                      trigger +
                      "SET TERM ;^\n"
                      "INSERT INTO T1 VALUES (1, 'a;b');\n");
    // Two statements on one line and no newline after the last semicolon; a final ';' still counts
    // as a terminator.
    env.writeFile(QStringLiteral("cmd/DATA.SQL"),
                  "INSERT INTO T1 VALUES (3, 'x;y'); INSERT INTO T1 VALUES (4, 'end');");
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    // Three rows: key 1 from the trade-name TABLES.SQL plus keys 3 and 4 from DATA.SQL.
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T1")), 3)
        << "two statements on one line both run";
    // 'a;b' was stored whole, and the trigger added '!', giving 'a;b!'.
    EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM T1 WHERE K = 1")).toString(), QStringLiteral("a;b!"))
        << "the trigger body ran whole";
    EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM T1 WHERE K = 3")).toString(), QStringLiteral("x;y!"));
    EXPECT_FALSE(ExistTableOf(*db, QStringLiteral("WRONG_FOLDER")));
}

TEST_P(SetupCommand, ScriptInCodePage874KeepsItsThaiText) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,THAI.SQL\n");
    // "ภาษาไทย แดง" in code page 874; its bytes are no valid UTF-8.
    env.writeFile(QStringLiteral("cmd/THAI.SQL"), "CREATE TABLE T9 (K INTEGER, S VARCHAR(40));\r\n"
                                                  "INSERT INTO T9 VALUES (1, '\xC0\xD2\xC9\xD2\xE4\xB7\xC2 "
                                                  "\xE1\xB4\xA7');\r\n");
    // The lines also end in CR LF, which the reader has to accept.
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM T9 WHERE K = 1")).toString(),
              QStringLiteral("ภาษาไทย แดง"));
}

// If the text inside the quotes were taken as a directive, ^ would become the terminator and the
// next statements would stay unterminated.
TEST_P(SetupCommand, SetTermInsideALiteralLeavesTheTerminator) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,NOTES.SQL\n");
    env.writeFile(QStringLiteral("cmd/NOTES.SQL"), "CREATE TABLE T10 (K INTEGER, S VARCHAR(40));\n"
                                                   "INSERT INTO T10 VALUES (1, 'SET TERM ^');\n"
                                                   "INSERT INTO T10 VALUES (2, 'after');\n");
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(conn(), QStringLiteral("SELECT K, S FROM T10 ORDER BY K")),
              (QStringList{QStringLiteral("1|SET TERM ^"), QStringLiteral("2|after")}));
}

TEST_P(SetupCommand, ScriptsThatCannotRunAsWrittenRunNothing) {
    const RefusedScript cases[] = {
        {"no terminator after the last statement",
         "CREATE TABLE U1 (K INTEGER);\nINSERT INTO U1 VALUES (1);\n\nINSERT INTO U1\n  VALUES (2)\n-- end\n",
         4, QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง ;")},
        {"a quote open at the end",
         "CREATE TABLE U1 (K INTEGER, S VARCHAR(9));\nINSERT INTO U1 VALUES (1, 'open);\nINSERT INTO U1 "
         "VALUES (2);\n",
         2, QStringLiteral("ข้อความที่เปิดด้วย ' ไม่ได้ปิดจนจบแฟ้ม")},
    };
    // Both cases use U1; it can be shared only because neither case creates it.
    for (const RefusedScript& c : cases)
        expectRunsNothing(c, QStringLiteral("U1"));
}

// Three steps fail in three ways: the file is missing, a statement fails, or the path leads out of
// the command folder. Each failure gives its own box, and the run goes on to the next step.
TEST_P(SetupCommand, FailuresAreReported) {
    ini("[P.INSTALL]\nMaxStep=3\nSTEP001=a,a,MISSING.SQL\nSTEP002=b,b,BAD.SQL\nSTEP003=c,c,../OUT.SQL\n");
    env.writeFile(
        QStringLiteral("cmd/BAD.SQL"),
        "CREATE TABLE T2 (K INTEGER);\nINSERT INTO NO_SUCH_TABLE VALUES (1);\nINSERT INTO T2 VALUES (1);\n");
    // The file exists one level above cmd, yet the step reports it missing and OUTSIDE is never
    // made, so a path leading out of the folder is not opened.
    env.writeFile(QStringLiteral("OUT.SQL"), "CREATE TABLE OUTSIDE (K INTEGER);\n");
    EXPECT_FALSE(run(QStringLiteral("INSTALL")));
    // One row: CREATE ran, the insert into a missing table failed, and the last insert still ran.
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T2")), 1)
        << "the script goes on after a failing statement";
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("พบข้อผิดพลาด\r\n")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (")));
    EXPECT_FALSE(ExistTableOf(*db, QStringLiteral("OUTSIDE")));
}

// Making the window registers it as fmExecSQLFile and sets the wait cursor; destroying it at the
// end of the block removes the override cursor.
TEST_P(SetupCommand, WindowShowsTheLabelAndTheHourglass) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=ป้ายไทย,English label,T.SQL\n");
    env.writeFile(QStringLiteral("cmd/T.SQL"), "CREATE TABLE T8 (K INTEGER);\n");
    {
        TfmExecSQLFile window;
        EXPECT_EQ(fmExecSQLFile, &window);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(window.Progress().TotalLabel(), QStringLiteral("%งานทั้งหมด"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // 0 expects the first label of STEP001, 30000 the second.
    for (int language : {0, 30000}) {
        BaseLanguage = language;
        QString label;
        // The returned factory is put back after the run so later tests get the normal view. The
        // recording view keeps the last non-empty label it saw.
        const TProgressViewFactory old = SetProgressViewFactory([&](TfmShowProgress& model) {
            struct LabelView : TProgressView {
                TfmShowProgress& m;
                QString& out;
                LabelView(TfmShowProgress& model, QString& o) : m(model), out(o) {}
                void Update() override {
                    if (!m.Label().isEmpty())
                        out = m.Label();
                }
                void Show() override {}
                void Hide() override {}
            };
            return std::make_unique<LabelView>(model, label);
        });
        // The first pass creates T8, so the second pass has to drop it for its CREATE to succeed.
        exec(QStringLiteral("DROP TABLE IF EXISTS T8"));
        EXPECT_TRUE(run(QStringLiteral("INSTALL")));
        SetProgressViewFactory(old);
        EXPECT_EQ(label, language == 0 ? QStringLiteral("ป้ายไทย") : QStringLiteral("English label"));
    }
    BaseLanguage = 0;
}

// A command with no section in the ini is not an error: the result is true and no box appears.
TEST_P(SetupCommand, NoSectionRunsNothingAndSucceeds) {
    ini("[P.OTHER]\nMaxStep=1\n");
    EXPECT_TRUE(run(QStringLiteral("INSTALL")));
    EXPECT_EQ(boxes.count(), 0);
}

// With onlyNew set, an existing USERTAB, even an empty one, makes the run return false without
// running T.SQL.
TEST_P(SetupCommand, OnlyNewDatabaseSkipsADatabaseWithUsers) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,T.SQL\n");
    env.writeFile(QStringLiteral("cmd/T.SQL"), "CREATE TABLE T3 (K INTEGER);\n");
    exec(QStringLiteral("CREATE TABLE USERTAB (USER_KEY INTEGER, USER_POSITION INTEGER)"));
    EXPECT_FALSE(run(QStringLiteral("INSTALL"), true));
    EXPECT_FALSE(ExistTableOf(*db, QStringLiteral("T3")));
}

TEST_P(SetupCommand, TranslationAndRepeat) {
    ini("[P.INSTALL]\nMaxStep=2\nSTEP001=a,a,T.SQL,TRANS.INI\nSTEP002=b,b,R.SQL,,REPEAT.INI\n");
    env.writeFile(QStringLiteral("cmd/TRANS.INI"),
                  "[SQLITE]\nMONEY=DECIMAL(19,4)\n[MYSQL]\nMONEY=DECIMAL(19,4)\n");
    env.writeFile(QStringLiteral("cmd/T.SQL"),
                  "create table t4 (k integer, amt money);\ncreate table t5 (k integer);\n");
    env.writeFile(QStringLiteral("cmd/REPEAT.INI"), "[Repeat]\nSQL=SELECT K FROM T4 ORDER BY K\nKEY=K\n");
    env.writeFile(QStringLiteral("cmd/R.SQL"), "INSERT INTO T5 VALUES (%K% * 10);\n");
    exec(QStringLiteral("CREATE TABLE T0 (K INTEGER)"));
    // During INSTALL, T4 is still empty, so R.SQL runs zero times and T5 stays empty.
    ASSERT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    for (int k : {1, 2, 3})
        exec(QStringLiteral("INSERT INTO T4 (K, AMT) VALUES (%1, 1.25)").arg(k));
    // Rewrites the ini with a new section that runs only the repeat step. It now sees keys 1, 2
    // and 3, giving 10+20+30 = 60 over 3 rows.
    ini("[P.MORE]\nMaxStep=1\nSTEP001=b,b,R.SQL,,REPEAT.INI\n");
    ASSERT_TRUE(run(QStringLiteral("MORE")));
    EXPECT_EQ(db->count(QStringLiteral("SELECT SUM(K) FROM T5")), 60);
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T5")), 3);
}

// KEY names a column the query does not return, so the first repeated statement fails. Answering
// Abort stops the rest of R.SQL and also STEP002.
TEST_P(SetupCommand, AbortStopsTheWholeRunAndKeepsTheStatement) {
    ini("[P.INSTALL]\nMaxStep=2\nSTEP001=b,b,R.SQL,,REPEAT.INI\nSTEP002=c,c,AFTER.SQL\n");
    exec(QStringLiteral("CREATE TABLE T6 (K INTEGER)"));
    exec(QStringLiteral("INSERT INTO T6 VALUES (1)"));
    env.writeFile(QStringLiteral("cmd/REPEAT.INI"), "[Repeat]\nSQL=SELECT K FROM T6\nKEY=NOT_A_FIELD\n");
    env.writeFile(QStringLiteral("cmd/R.SQL"),
                  "INSERT INTO T6 VALUES (%NOT_A_FIELD%);\nINSERT INTO T6 VALUES (2);\n");
    env.writeFile(QStringLiteral("cmd/AFTER.SQL"), "INSERT INTO T6 VALUES (3);\n");
    // Preset answer to the single error box.
    boxes.answer(zv::mrAbort);
    EXPECT_FALSE(run(QStringLiteral("INSTALL")));
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T6")), 1) << "nothing after Abort ran";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("พบข้อผิดพลาดขณะทำงานตามคำสั่งในแฟ้ม ")));
    // The failing statement is saved in the temp folder as LastCmd.sql, with its placeholder not
    // replaced and without its terminator.
    QFile last(TZuvelWin32::GetWindowsTempPath() + QStringLiteral("LastCmd.sql"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(last.readAll()), QStringLiteral("INSERT INTO T6 VALUES (%NOT_A_FIELD%)"));
}

// For data-file steps, the fields after the file are the table and the key column. DUP.CDS holds
// key 1, which already exists, so it fails as a whole and STEP003 never runs.
TEST_P(SetupCommand, DataFileStepLoadsRowsOrNothing) {
    exec(QStringLiteral("CREATE TABLE T7 (K INTEGER PRIMARY KEY, NAME VARCHAR(40))"));
    ini("[P.DATA]\nMaxStep=3\nSTEP001=a,a,GOOD.CDS,T7,K\nSTEP002=b,b,DUP.CDS,T7,K\nSTEP003=c,c,GOOD.CDS,T7,"
        "\n");
    // Writes a data packet with an integer K and a 40-character wide NAME. QSaveFile makes the
    // file appear only on commit.
    const auto write = [&](const QString& rel, const std::vector<std::pair<int, QString>>& rows) {
        QSaveFile f(env.path(rel));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        std::vector<zv::TPacketField> fields(2);
        fields[0].Name = QStringLiteral("K");
        fields[0].DataType = zv::ftInteger;
        fields[1].Name = QStringLiteral("NAME");
        fields[1].DataType = zv::ftWideString;
        fields[1].Size = 40;
        zv::TDataPacketWriter w(f, fields);
        for (const auto& [k, name] : rows)
            w.WriteRow(std::vector<zv::TVariant>{zv::TVariant(k), zv::TVariant(name)});
        w.Finish();
        EXPECT_TRUE(f.commit());
    };
    write(QStringLiteral("cmd/GOOD.CDS"), {{1, QStringLiteral("หนึ่ง")}, {2, QStringLiteral("two")}});
    write(QStringLiteral("cmd/DUP.CDS"), {{5, QStringLiteral("x")}, {1, QStringLiteral("dup")}});
    EXPECT_FALSE(run(QStringLiteral("DATA")));
    // The two rows are keys 1 and 2 from GOOD.CDS; DUP.CDS's key 5 is absent too.
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T7")), 2) << "the failing file left no row";
    // Key 1 keeps the first file's name; the duplicate did not overwrite it.
    EXPECT_EQ(db->value(QStringLiteral("SELECT NAME FROM T7 WHERE K = 1")).toString(), QStringLiteral("หนึ่ง"));
    EXPECT_EQ(boxes.count(), 1) << "the command ends at the failing data file";
}

// The server's own client tool (mariadb, mariadb-dump) on the private server; its output. A tool
// that is missing or fails is a test failure.
QByteArray runMariaTool(const TempEnv& env, const QString& tool, const QStringList& args,
                        const QByteArray& input = {}) {
    const auto server = mariaDbServerFromEnv();
    if (!server) {
        ADD_FAILURE() << "no private MariaDB server";
        return {};
    }
    // Credentials go through an option file given as --defaults-file, which the client tools
    // accept only as their first option. utf8mb4 makes the tool send the script's bytes as UTF-8.
    const QString options = env.writeFile(
        QStringLiteral("maria.cnf"),
        QStringLiteral("[client]\nuser=%1\npassword=%2\nsocket=%3\ndefault-character-set=utf8mb4\n")
            .arg(server->user, server->password, server->socket)
            .toUtf8());
    QProcess p;
    p.start(tool, QStringList{QStringLiteral("--defaults-file=") + options} + args);
    if (!p.waitForStarted()) {
        ADD_FAILURE() << tool.toStdString() << " cannot be started";
        return {};
    }
    // Closing the write channel gives the tool end of input. The wait has no timeout, so a hung
    // tool hangs the test.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Tables the server holds locked.
QStringList lockedTables(TestDatabase& db) {
    // Queries through a separate connection; the list holds the tables of this database that the
    // server reports as in use.
    const auto other = db.newConnection();
    return queryRows(*other,
                     QStringLiteral("SHOW OPEN TABLES FROM `%1` WHERE In_use > 0").arg(db.database()));
}

class MariaSetupCommand : public SetupCommand {
protected:
    QString sessionMode() { return db->value(QStringLiteral("SELECT @@SESSION.sql_mode")).toString(); }
    // The program's own literals still come back as they went in.
    void ownLiteralsStayRight() {
        exec(QStringLiteral("CREATE TABLE OWN (K INTEGER, S VARCHAR(100))"));
        InsertHostileTexts(*db, QStringLiteral("INSERT INTO OWN VALUES (%1, %2)"));
        const QStringList texts = HostileTexts();
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM OWN WHERE K = %1").arg(i + 1)).toString(),
                      texts[i]);
    }
};

// The script sets its own sql_mode and character set and uses backslash escapes. The rows must
// match what the mariadb client stores from the same bytes, and the session's mode must be back
// afterwards.
TEST_P(MariaSetupCommand, ScriptWithItsOwnModeAndEscapesStoresWhatTheServersClientStores) {
    const QByteArray script =
        "-- a product's own header\n"
        "SET SQL_MODE = \"NO_AUTO_VALUE_ON_ZERO\";\n"
        "SET NAMES utf8;\n"
        "DROP TABLE IF EXISTS H1;\n"
        "CREATE TABLE H1 (K INT NOT NULL AUTO_INCREMENT PRIMARY KEY, S VARCHAR(60))\n"
        "  DEFAULT CHARSET=utf8mb4;\n"
        "INSERT INTO H1 VALUES (0, 'C:\\\\ZUVEL\\\\data'), (1, 'line\\nnext'),\n"
        "  (2, 'it\\'s \xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2 \"q\" 100\\%');\n";
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,H.SQL\n");
    env.writeFile(QStringLiteral("cmd/H.SQL"), script);
    // This H1 and its row 7 are dropped by the script, so only the script's three rows remain.
    exec(QStringLiteral("CREATE TABLE H1 (K INT, S VARCHAR(60))"));
    exec(QStringLiteral("INSERT INTO H1 VALUES (7, 'before')"));
    const QString mode = sessionMode();

    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    const QStringList rows = queryRows(conn(), QStringLiteral("SELECT K, S FROM H1 ORDER BY K"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0|C:\\ZUVEL\\data"), QStringLiteral("1|line\nnext"),
                                 QStringLiteral("2|it's ภาษา \"q\" 100\\%")}));

    // A second database, used only as the target of the client tool.
    TestDatabase reference(Backend::MariaDb, QStringLiteral("setupref"), QStringLiteral("REF"));
    ASSERT_TRUE(reference.connected());
    runMariaTool(env, QStringLiteral("mariadb"), {reference.database()}, script);
    EXPECT_EQ(rows, queryRows(reference.conn(), QStringLiteral("SELECT K, S FROM H1 ORDER BY K")))
        << "stored as the server's own client stores it";

    EXPECT_EQ(sessionMode(), mode) << "the session's own sql_mode is back";
    ownLiteralsStayRight();
}

// Values with NUL, 0x1A, quotes and backslashes go in as bound parameters under keys 5 to 8.
// HEX(S) compares them byte for byte after the dump is replayed over changed rows.
TEST_P(MariaSetupCommand, DumpOfTheServersOwnToolComesBackExactly) {
    exec(QStringLiteral("CREATE TABLE D1 (K INT NOT NULL AUTO_INCREMENT PRIMARY KEY, S VARCHAR(100)) "
                        "DEFAULT CHARSET=utf8mb4"));
    const QStringList values = {
        QStringLiteral("it's C:\\ZUVEL\\data \\' end"), QStringLiteral("line\nnext\ttab \r\n"),
        QStringLiteral("ภาษาไทย \"q\" 50%_ \\%"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("sub") + QChar(0x1A) + u'\\'};
    for (int i = 0; i < values.size(); ++i) {
        zv::TSQLQuery q(&conn());
        q.SetSQLText(QStringLiteral("INSERT INTO D1 (K, S) VALUES (:K, :S)"));
        q.Params()[0].Value = zv::TVariant(i + 5);
        q.Params()[1].Value = zv::TVariant(values[i]);
        q.ExecSQL();
    }
    exec(QStringLiteral(
        "UPDATE D1 SET K = 0 WHERE K = 5")); // a key 0 comes back only under NO_AUTO_VALUE_ON_ZERO
    const QString select = QStringLiteral("SELECT K, HEX(S) FROM D1 ORDER BY K");
    const QStringList before = queryRows(conn(), select);
    ASSERT_EQ(before.size(), 4);

    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,DUMP.SQL\n");
    env.writeFile(QStringLiteral("cmd/DUMP.SQL"),
                  runMariaTool(env, QStringLiteral("mariadb-dump"), {db->database(), QStringLiteral("D1")}));
    // Deleting key 7 and changing key 6 means a replay that does nothing would fail the
    // comparison.
    exec(QStringLiteral("DELETE FROM D1 WHERE K = 7"));
    exec(QStringLiteral("UPDATE D1 SET S = 'changed' WHERE K = 6"));
    const QString mode = sessionMode();

    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(conn(), select), before);
    // A dump of this kind locks its table while reloading; after the run no table may stay locked.
    EXPECT_EQ(lockedTables(*db), QStringList());
    EXPECT_EQ(sessionMode(), mode);
    ownLiteralsStayRight();
}

TEST_P(MariaSetupCommand, NoTableStaysLockedAndTheSessionsModeComesBack) {
    // Case one leaves a lock held when the script ends. Case two fails after the script has set
    // its mode and a lock, so the run returns false, yet the lock and mode must still be undone.
    const struct {
        const char* name;
        QByteArray script;
        bool result;
    } cases[] = {
        {"a lock at the end", "INSERT INTO L1 VALUES (1);\nLOCK TABLES L1 WRITE;\n", true},
        {"a statement failing after the script's mode and lock",
         "SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO';\nLOCK TABLES L1 WRITE;\nINSERT INTO NO_SUCH VALUES (1);\n",
         false},
    };
    exec(QStringLiteral("CREATE TABLE L1 (K INTEGER)"));
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,L.SQL\n");
    const QString mode = sessionMode();
    for (const auto& c : cases) {
        env.writeFile(QStringLiteral("cmd/L.SQL"), c.script);
        EXPECT_EQ(run(QStringLiteral("INSTALL")), c.result)
            << c.name << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(lockedTables(*db), QStringList()) << c.name;
        EXPECT_EQ(sessionMode(), mode) << c.name;
    }
}

TEST_P(MariaSetupCommand, RepeatedStatementsAreReadUnderTheScriptsRules) {
    exec(QStringLiteral("CREATE TABLE RK (K INTEGER)"));
    exec(QStringLiteral("INSERT INTO RK VALUES (1), (2)"));
    exec(QStringLiteral("CREATE TABLE RV (K INTEGER, S VARCHAR(20))"));
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,R.SQL,,REPEAT.INI\n");
    env.writeFile(QStringLiteral("cmd/REPEAT.INI"), "[Repeat]\nSQL=SELECT K FROM RK ORDER BY K\nKEY=K\n");
    env.writeFile(QStringLiteral("cmd/R.SQL"), "INSERT INTO RV VALUES (%K%, 'C:\\\\dir\\\\%K%');\n");
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(conn(), QStringLiteral("SELECT K, S FROM RV ORDER BY K")),
              (QStringList{QStringLiteral("1|C:\\dir\\1"), QStringLiteral("2|C:\\dir\\2")}));
}

// The general tests run on both backends; the session and dump tests run only on MariaDB.
INSTANTIATE_TEST_SUITE_P(Backends, SetupCommand, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());
INSTANTIATE_TEST_SUITE_P(Backends, MariaSetupCommand, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
