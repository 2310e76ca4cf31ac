// How far a restore's setup scripts reach, through the restore as the programs call it, while
// another program writes into a shop's own table: a script that names the database restored
// (USE, CREATE DATABASE IF NOT EXISTS and names before a point, as dumps and shops write them)
// works on the restore's own database, so a failing restore leaves the database as it was; a
// statement that reaches another database, drops or alters one, or writes tables its text does not
// tell is refused, naming its file and line, before anything changes; and a shop's table that a
// statement only reads is never copied or replaced, so no acknowledged row of it is lost.

#include "OwnLogin.h"
#include "WriterRestoreTest.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

using namespace zvtest;
using namespace zv;

namespace {

// Fixture for restores whose setup scripts name the restored database; the test suite's backend,
// read through GetParam, picks each script's folder, and change() rewrites a script's text before
// the restore runs.
class RestoreReach : public WriterRestoreTest {
protected:
    // Builds the script's path under the backend's folder: script("INDEX.SQL") gives
    // "cmd/MYSQL/INDEX.SQL" for MariaDB and "cmd/SQLITE/INDEX.SQL" for SQLite.
    QString script(const char* file) const {
        return QStringLiteral("cmd/%1/%2")
            .arg(GetParam() == Backend::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("MYSQL"),
                 QString::fromLatin1(file));
    }
    // The source database's name as UTF-8 bytes, so it can be spliced into a script's text.
    QByteArray live() const { return src->database().toUtf8(); }

    // The product's scripts as a dump of the database with its name writes them, and with names
    // before a point.
    void writeScriptsNamingTheDatabase() {
        // The quoted form; the rewrites below mix it with the bare live() name, so both spellings
        // a dump may use are tried.
        const QByteArray db = '`' + live() + '`';
        // TABLES.SQL gains CREATE DATABASE IF NOT EXISTS and USE ahead of its own text. After it
        // come an insert of USERTAB row 99, qualified with the quoted name, and a delete of that
        // row, qualified with the bare name. The row the script adds is therefore gone again, and
        // the restored USERTAB still matches the set.
        change(script("TABLES.SQL"), [&](const QByteArray& text) -> QByteArray {
            return "CREATE DATABASE IF NOT EXISTS " + db + ";\nUSE " + db + ";\n" + text + "INSERT INTO " +
                   db +
                   ".USERTAB VALUES (99, 'made by the script', 0);\n"
                   "DELETE FROM " +
                   live() + ".USERTAB WHERE USER_KEY = 99;\n";
        });
        // Every "DROP TABLE X" becomes "DROP TABLE `db`.X". The kill pattern "^DROP TABLE
        // .*GT_BLOB" uses ".*" so it matches this prefix or any other.
        change(script("DROP.SQL"), [&](const QByteArray& text) -> QByteArray {
            QByteArray qualified = text;
            qualified.replace("DROP TABLE ", QByteArray("DROP TABLE " + db + "."));
            return "USE " + db + ";\n" + qualified;
        });
        // The index script's own text is dropped and replaced by a bare-name USE and a single
        // qualified CREATE INDEX. A successful restore must therefore leave exactly one
        // XGT_LINE_NAME index.
        change(script("INDEX.SQL"), [&](const QByteArray&) -> QByteArray {
            return "USE " + live() + ";\nCREATE INDEX XGT_LINE_NAME ON " + db + ".GT_LINE (LN_NAME);\n";
        });
    }
};

// One round of a test: fails chooses the set copied with a repeated key instead of the intact set.
struct Outcome {
    const char* name;
    bool fails; // the set breaks a key of the install script
};

// Same fixture, instantiated with MariaDB only, because the rewritten scripts rely on
// backtick-quoted database names and USE.
class RestoreReachMaria : public RestoreReach {};

// setRows is taken before the scripts are rewritten and STATION is made, so it holds only the
// set's product rows.
TEST_P(RestoreReachMaria, ScriptsNamingTheDatabaseRestoredWorkOnTheRestoresOwn) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    const QString failing = copySetRepeatingAKey(set, QStringLiteral("failing"));
    writeScriptsNamingTheDatabase();
    // The table the other program writes during each restore; it is not among productTables(), so
    // the restore's checks on product tables leave it out.
    src->exec(QStringLiteral("CREATE TABLE STATION (ID INTEGER NOT NULL PRIMARY KEY)"));
    const Outcome outcomes[] = {{"restore succeeds", false}, {"restore fails", true}};
    // In place, the restore runs through a login of its own built from src; otherwise own stays
    // null and restoreWhileWriting receives nullptr.
    for (const bool inPlace : inPlaceKinds()) {
        std::unique_ptr<TOwnLogin> own = inPlace ? std::make_unique<TOwnLogin>(*src) : nullptr;
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "on a copy, ") + outcome.name);
            // STATION is emptied each round, so the ids compared with written.acked below come
            // from this round's writes only.
            src->exec(QStringLiteral("DELETE FROM STATION"));
            const QStringList before = databaseState(src->conn(), productTables());
            boxes.clear();
            QStringList statements;
            const Written written = restoreWhileWriting(own.get(), QStringLiteral("STATION"),
                                                        outcome.fails ? failing : set, statements);
            // Success must match the outcome exactly; on a mismatch the message boxes' texts are
            // printed.
            EXPECT_EQ(written.restored, !outcome.fails) << boxes.texts().join(u'\n').toStdString();
            if (outcome.fails) {
                // A failing restore must leave every product table as it was before this round.
                // The refusal text must also name USERTAB.
                EXPECT_EQ(databaseState(src->conn(), productTables()), before);
                const QString why = refusedRestoreText();
                EXPECT_TRUE(why.contains(QStringLiteral("USERTAB"))) << why.toStdString();
            } else {
                // On success the product tables hold the set's rows, identity columns aside, and
                // the index from INDEX.SQL exists once in the current database.
                EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
                EXPECT_EQ(
                    src->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                              "TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'XGT_LINE_NAME'")),
                    1);
            }
            // In both outcomes, every id the writer was told it stored in STATION is there, and no
            // other.
            EXPECT_EQ(ids(QStringLiteral("STATION")).toStdString(), written.acked.toStdString());
            expectNoRestoreLeft();
            // On a copy the scripts' statements were sent naming the copy, or no database.
            for (const QString& sent : inPlace ? QStringList() : statements) {
                if (sent.startsWith(QStringLiteral("USE "))) {
                    EXPECT_TRUE(sent.contains(QStringLiteral("_zvrestore"))) << sent.toStdString();
                }
                if (sent.startsWith(QStringLiteral("CREATE INDEX XGT_LINE_NAME")) ||
                    sent.startsWith(QStringLiteral("DELETE FROM")) || sent.contains(QStringLiteral("(99,"))) {
                    EXPECT_FALSE(sent.contains(src->database())) << sent.toStdString();
                }
            }
        }
    }
}

// A point at which the worker process is killed mid-restore.
struct Kill {
    const char* name;
    const char* pattern; // the statement after which the restore's process is killed
    // Which match of pattern triggers the kill: {"during the load", "^INSERT INTO GT_LINE ", 5}
    // kills after the fifth insert into GT_LINE.
    int nth;
};

// Each round first adds a USERTAB row the set lacks, so "before" differs from the set, and a
// rollback to the set's contents would show up.
TEST_P(RestoreReachMaria, AKilledRestoreOfSuchScriptsLeavesTheDatabaseAsItWas) {
    const QString set = makeSet();
    writeScriptsNamingTheDatabase();
    const Kill kills[] = {
        {"during UNINSTALL", "^DROP TABLE .*GT_BLOB", 1},
        {"during the load", "^INSERT INTO GT_LINE ", 5},
    };
    int n = 0;
    for (const bool inPlace : inPlaceKinds()) {
        std::unique_ptr<TOwnLogin> own = inPlace ? std::make_unique<TOwnLogin>(*src) : nullptr;
        for (const Kill& kill : kills) {
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "on a copy, ") + kill.name);
            src->exec(
                QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(100 + ++n));
            const QStringList before = databaseState(src->conn(), productTables());
            // The restore runs in a separate process, so it can be killed. Its arguments are the
            // backend's trade name, the connection parameters joined with '|' (the own login's or
            // src's), the command ini, the set, the kill pattern and the match count.
            QProcess worker;
            worker.start(
                QStringLiteral(RESTORE_WORKER),
                {tradeName(GetParam()),
                 (inPlace ? own->params() : connectionParams(GetParam(), src->database())).join(u'|'),
                 commandIni(), set, QString::fromLatin1(kill.pattern), QString::number(kill.nth)});
            // The worker must finish within the deadline, and it must end by a crash exit, meaning
            // it was killed. Otherwise its stderr is shown.
            ASSERT_TRUE(worker.waitForFinished(TWriterProcess::kDeadlineMs));
            ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit)
                << "not killed: " << worker.readAllStandardError().toStdString();
            // src's connection is reopened before the database is read after the worker's death.
            src->conn().Close();
            src->conn().Open();
            // On a copy the database was never touched; in place the next backup puts it back.
            if (!inPlace) {
                EXPECT_EQ(databaseState(src->conn(), productTables()), before);
            }
            // A backup through the same login the restore used, into a fresh folder made first.
            // After it the database must equal "before" in both kinds.
            TSQLConnection& conn = inPlace ? own->conn() : src->conn();
            conn.Close();
            conn.Open();
            boxes.clear();
            const QString after = env.path(QStringLiteral("after%1/").arg(n));
            QDir().mkpath(after);
            EXPECT_TRUE(backup(conn, after)) << boxes.texts().join(u'\n').toStdString();
            src->conn().Close();
            src->conn().Open();
            EXPECT_EQ(databaseState(src->conn(), productTables()), before);
            expectNoRestoreLeft();
        }
    }
}

// Only MariaDB runs the tests of RestoreReachMaria.
INSTANTIATE_TEST_SUITE_P(Backends, RestoreReachMaria, ::testing::Values(Backend::MariaDb), BackendNamer());

// Runs on both backends. On SQLite every mariaOnly case is skipped, which leaves only the ATTACH
// case.
TEST_P(RestoreReach, StatementsReachingOutsideAreRefusedBeforeAnythingChanges) {
    const QString set = makeSet();
    // Gates the MariaDB-only setup, the server-state checks and the cleanup at the end.
    const bool maria = GetParam() == Backend::MariaDb;
    QString other;
    QString thai; // a database named in Thai digits
    QString pos;  // another program's login
    if (maria) {
        // A separate database holding SHOPT with one row; after every case that row count must
        // still be 1.
        other = createMariaDbDatabase(QStringLiteral("zvreach"));
        src->exec(QStringLiteral("CREATE TABLE `%1`.SHOPT (ID INTEGER)").arg(other));
        src->exec(QStringLiteral("INSERT INTO `%1`.SHOPT VALUES (1)").arg(other));
        // Eight hex characters of a UUID, each mapped into U+0E50..U+0E59. Digits map by their
        // value; letters map by their code modulo 10, so 'a' (97) gives U+0E57.
        const QString digits = QUuid::createUuid().toString(QUuid::Id128).left(8);
        for (const QChar c : digits)
            thai += QChar(0x0E50 + (c.isDigit() ? c.digitValue() : c.unicode() % 10));
        src->exec(QStringLiteral("CREATE DATABASE `%1`").arg(thai));
        // a database whose name differs from the one restored in case only
        src->exec(QStringLiteral("CREATE DATABASE `%1`").arg(src->database().toUpper()));
        // The capitalised database gets a GT_LINE row, so a delete through that name would change
        // serverState.
        src->exec(QStringLiteral("CREATE TABLE `%1`.GT_LINE (ID INTEGER)").arg(src->database().toUpper()));
        src->exec(QStringLiteral("INSERT INTO `%1`.GT_LINE VALUES (1)").arg(src->database().toUpper()));
        src->exec(QStringLiteral("CREATE TABLE `%1`.T (ID INTEGER)").arg(thai));
        src->exec(QStringLiteral("INSERT INTO `%1`.T VALUES (1)").arg(thai));
        // the shop's view of its own table
        src->exec(QStringLiteral("CREATE TABLE SHOPBASE (ID INTEGER)"));
        src->exec(QStringLiteral("INSERT INTO SHOPBASE VALUES (1)"));
        src->exec(QStringLiteral("CREATE VIEW V_SHOPBASE AS SELECT ID FROM SHOPBASE"));
        // SHOP_PURGE empties SHOPBASE when called, so the "stored function called" case would show
        // up in SHOPBASE's count.
        src->exec(QStringLiteral(
            "CREATE FUNCTION SHOP_PURGE() RETURNS INT BEGIN DELETE FROM SHOPBASE; RETURN 1; END"));
        // A login with SELECT and INSERT on the test database. Its grants are part of serverState,
        // so DROP USER, GRANT and REVOKE cases would show up. Underscores in the database name are
        // escaped so the GRANT matches the name literally.
        pos = QStringLiteral("zvpos") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        src->exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'pos'").arg(pos));
        src->exec(QStringLiteral("GRANT SELECT, INSERT ON `%1`.* TO '%2'@'localhost'")
                      .arg(QString(src->database()).replace(u'_', QStringLiteral("\\_")), pos));
    }
    // On SQLite these are empty or hold only quotes, and only cases that are not mariaOnly use
    // none of them.
    const QByteArray o = other.toUtf8();
    const QByteArray t = thai.toUtf8();
    const QByteArray p = "'" + pos.toUtf8() + "'@'localhost'";
    // A snapshot of what a statement outside the product's tables could change: pos's grants,
    // global read_only, logins like zvreach%, SHOPBASE rows, the Thai database's rows and the
    // capitalised GT_LINE's rows.
    const auto serverState = [&] {
        QStringList state;
        TSQLQuery q(&src->conn());
        q.SetSQLText(QStringLiteral("SHOW GRANTS FOR ") + QString::fromUtf8(p));
        for (q.Open(); !q.Eof(); q.Next())
            state.append(q.Fields(0).AsString());
        state.append(QString::number(src->count(QStringLiteral("SELECT @@GLOBAL.read_only"))));
        state.append(QString::number(
            src->count(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User LIKE 'zvreach%'"))));
        state.append(QString::number(src->count(QStringLiteral("SELECT COUNT(*) FROM SHOPBASE"))));
        state.append(QString::number(src->count(QStringLiteral("SELECT COUNT(*) FROM `%1`.T").arg(thai))));
        state.append(QString::number(
            src->count(QStringLiteral("SELECT COUNT(*) FROM `%1`.GT_LINE").arg(src->database().toUpper()))));
        return state;
    };
    // One statement that the restore must refuse.
    struct RefusedCase {
        const char* why;
        QByteArray statement; // the script's third line
        bool mariaOnly;
        bool seen = true;        // a login with rights on its own database only sees the other database
        QByteArray refused = {}; // the statement refused, when not the whole line
    };
    // Cases with a false fourth field name a database other than the restored one; a login with
    // rights on its own database alone cannot see such a database.
    const RefusedCase cases[] = {
        {"USE of another database", "USE " + o + ";", true},
        {"a table of another", "INSERT INTO `" + o + "`.SHOPT VALUES (2);", true, false},
        {"a table of another only read", "UPDATE GT_LINE JOIN " + o + ".SHOPT S SET GT_LINE.LN_NAME = 'x';",
         true, false},
        {"another database made", "CREATE DATABASE IF NOT EXISTS " + o + "_new;", true},
        {"another database dropped", "DROP DATABASE IF EXISTS " + o + ";", true},
        {"the database itself dropped", "DROP DATABASE " + live() + ";", true},
        {"the database altered", "ALTER DATABASE CHARACTER SET utf8mb4;", true},
        {"a procedure called", "CALL SHOP_REFRESH();", true},
        {"a statement prepared", "PREPARE s FROM 'DELETE FROM GT_NOKEY';", true},
        {"a statement run at once", "EXECUTE IMMEDIATE 'DELETE FROM SHOPT';", true},
        {"a compound statement", "BEGIN NOT ATOMIC DELETE FROM GT_NOKEY; END//", true},
        {"a procedure made", "CREATE PROCEDURE SHOP_REFRESH() DELETE FROM GT_NOKEY;", true},
        {"a function made", "CREATE FUNCTION SHOP_F() RETURNS INT RETURN 1;", true},
        {"a database attached", "ATTACH DATABASE 'other.db' AS other;", false},
        // comments, names and prefixes as the server reads them
        {"a comment the server ends at a control character", "DELETE --\x7F '\nFROM " + o + ".SHOPT -- '\n;",
         true, false},
        {"a database named in Thai digits", "DELETE FROM " + t + ".T;", true, false},
        {"a database named as this one but in capitals", "DELETE FROM `" + live().toUpper() + "`.GT_LINE;",
         true, false},
        {"ANALYZE of a DELETE", "ANALYZE DELETE FROM `" + o + "`.SHOPT;", true, false},
        {"rows deleted through a view", "DELETE FROM V_SHOPBASE;", true},
        {"rows written through a view", "INSERT INTO V_SHOPBASE VALUES (2);", true},
        {"rows deleted through a view the script defines",
         "CREATE VIEW V_SCRIPT AS SELECT ID FROM SHOPBASE; DELETE FROM V_SCRIPT;", true, true,
         "DELETE FROM V_SCRIPT"},
        {"a stored function called", "UPDATE GT_LINE SET LN_NAME = LN_NAME WHERE LN_KEY = shop_purge();",
         true},
        // logins, rights and the server's settings
        {"a login made", "CREATE USER 'zvreach_new'@'localhost';", true},
        {"the program's login dropped", "DROP USER " + p + ";", true},
        {"rights given", "GRANT ALL PRIVILEGES ON *.* TO " + p + ";", true},
        {"rights taken", "REVOKE INSERT ON *.* FROM " + p + ";", true},
        {"the server made read only", "SET GLOBAL read_only = 1;", true},
        {"the server made read only in a trigger",
         "CREATE TRIGGER ZVREACH_T AFTER INSERT ON GT_LINE FOR EACH ROW SET @@global.read_only = 1;", true},
    };
    const QStringList before = databaseState(src->conn(), productTables());
    const QStringList serverBefore = maria ? serverState() : QStringList();
    for (const bool inPlace : inPlaceKinds()) {
        std::unique_ptr<TOwnLogin> own = inPlace ? std::make_unique<TOwnLogin>(*src) : nullptr;
        for (const RefusedCase& c : cases) {
            if (c.mariaOnly && !maria)
                continue;
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "on a copy, ") + c.why);
            const bool compound = c.statement.endsWith("//");
            change(script("INDEX.SQL"), [&](const QByteArray&) -> QByteArray {
                if (compound)
                    return QByteArray("-- indexes\nDELIMITER //\n" + c.statement + "\nDELIMITER ;\n");
                return QByteArray("-- indexes\n\n" + c.statement +
                                  "\nCREATE INDEX XGT_LINE_NAME ON GT_LINE (LN_NAME);\n");
            });
            boxes.clear();
            // Every case must make the restore fail, whichever login runs it.
            EXPECT_FALSE(restore(inPlace ? own->conn() : src->conn(), set));
            const QString why = refusedRestoreText();
            // A database it cannot see is not known for one: the server refuses the statement
            // when it runs, and the restore is undone.
            if (!inPlace || c.seen) {
                EXPECT_TRUE(why.contains(QStringLiteral("INDEX.SQL บรรทัด 3"))) << why.toStdString();
                QByteArray shown = c.statement;
                shown.chop(compound ? 2 : 1);
                if (!c.refused.isEmpty())
                    shown = c.refused;
                EXPECT_TRUE(why.contains(QString::fromUtf8(shown.trimmed()))) << why.toStdString();
            }
            // Whether the restore or the server refused the statement, nothing may have changed:
            // product tables, SHOPT, the server snapshot, and no restore work left behind.
            EXPECT_EQ(databaseState(src->conn(), productTables()), before);
            if (maria) {
                EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM `%1`.SHOPT").arg(other)), 1);
                EXPECT_EQ(serverState(), serverBefore);
                expectNoRestoreLeft();
            }
        }
    }
    // Resets read_only and drops the logins and databases this test made, so later tests meet the
    // server without them.
    if (maria) {
        src->exec(QStringLiteral("SET GLOBAL read_only = 0"));
        src->exec(
            QStringLiteral("DROP USER IF EXISTS %1, 'zvreach_new'@'localhost'").arg(QString::fromUtf8(p)));
        src->exec(QStringLiteral("DROP DATABASE `%1`").arg(thai));
        src->exec(QStringLiteral("DROP DATABASE `%1`").arg(src->database().toUpper()));
        dropMariaDbDatabase(other);
    }
}

// PRICEBOOK is only read by the added statements and is written by the other program during the
// restore; SHOPLOG is emptied by a statement.
TEST_P(RestoreReach, AShopsTableOnlyReadIsNeverCopiedOrReplaced) {
    const QString set = makeSet();
    const bool maria = GetParam() == Backend::MariaDb;
    // Statements that write a table of the set and read the shop's PRICEBOOK, and one that empties
    // the shop's SHOPLOG, which the restore must then keep a copy of.
    change(script("INDEX.SQL"), [&](const QByteArray& text) -> QByteArray {
        // SQLite forms. UPDATE … FROM reads PRICEBOOK's row -1. MIN(ID) + 2 is -1 + 2 = 1 while
        // the writer's ids stay positive, so only NK_QTY 1 rows are deleted; the SQLite check
        // below therefore expects one row of NK_QTY 1 or 2 to remain.
        if (!maria)
            return text + "UPDATE GT_LINE SET LN_NOTE = P.PB_NAME FROM PRICEBOOK P WHERE P.ID = -1 AND "
                          "GT_LINE.LN_KEY = 1;\n"
                          "DELETE FROM GT_NOKEY WHERE NK_QTY = (SELECT MIN(ID) + 2 FROM PRICEBOOK);\n"
                          "DELETE FROM SHOPLOG;\n";
        // MariaDB forms. Three multi-table UPDATE spellings write PRICEBOOK's name into keys 1, 2
        // and 3. Two multi-table DELETE spellings remove NK_QTY 1 and 2. A SET STATEMENT … FOR
        // prefix wraps the SHOPLOG delete.
        return text +
               "UPDATE GT_LINE JOIN PRICEBOOK ON PRICEBOOK.ID = -1 SET GT_LINE.LN_NOTE = PRICEBOOK.PB_NAME "
               "WHERE GT_LINE.LN_KEY = 1;\n"
               "UPDATE (GT_LINE L JOIN PRICEBOOK P ON P.ID = -1) SET L.LN_NAME = P.PB_NAME WHERE L.LN_KEY = "
               "2;\n"
               "UPDATE GT_LINE JOIN PRICEBOOK ON PRICEBOOK.ID = -1 SET LN_NAME = PB_NAME WHERE LN_KEY = 3;\n"
               "DELETE a FROM GT_NOKEY a JOIN PRICEBOOK b ON b.ID = -1 WHERE a.NK_QTY = 1;\n"
               "DELETE FROM a USING GT_NOKEY a, PRICEBOOK b WHERE b.ID = -1 AND a.NK_QTY = 2;\n"
               "SET STATEMENT max_statement_time = 0 FOR DELETE FROM SHOPLOG;\n";
    });
    src->exec(
        QStringLiteral("CREATE TABLE PRICEBOOK (ID INTEGER NOT NULL PRIMARY KEY, PB_NAME VARCHAR(60))"));
    // Row -1 is the one the statements join on; each round deletes only rows with positive ids, so
    // this row stays.
    src->exec(QStringLiteral("INSERT INTO PRICEBOOK VALUES (-1, 'ราคาพิเศษ')"));
    src->exec(QStringLiteral("CREATE TABLE SHOPLOG (ID INTEGER)"));
    // The shop's trigger writes what SHOPLOG loses into SHOPAUDIT.
    src->exec(QStringLiteral("CREATE TABLE SHOPAUDIT (ID INTEGER)"));
    // The same audit trigger in each backend's syntax: MariaDB takes a bare statement body, SQLite
    // needs BEGIN … END.
    src->exec(maria ? QStringLiteral("CREATE TRIGGER SHOPLOG_D AFTER DELETE ON SHOPLOG FOR EACH ROW "
                                     "INSERT INTO SHOPAUDIT VALUES (OLD.ID)")
                    : QStringLiteral("CREATE TRIGGER SHOPLOG_D AFTER DELETE ON SHOPLOG BEGIN "
                                     "INSERT INTO SHOPAUDIT VALUES (OLD.ID); END"));
    // The shop's tables are added to the state comparisons, so the SHOPLOG delete and the
    // trigger's audit row must be undone by a failing restore.
    const QStringList shop{QStringLiteral("SHOPLOG"), QStringLiteral("SHOPAUDIT")};
    const QStringList setRows = tableRows(src->conn(), productTables());
    const Outcome outcomes[] = {{"restore succeeds", false}, {"restore fails", true}};
    for (const bool inPlace : inPlaceKinds()) {
        std::unique_ptr<TOwnLogin> own = inPlace ? std::make_unique<TOwnLogin>(*src) : nullptr;
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "on a copy, ") + outcome.name);
            // The failing restore breaks a unique key made after the statements ran.
            change(script("INDEX.SQL"), [&](const QByteArray& text) -> QByteArray {
                QByteArray t = text;
                t.replace("CREATE UNIQUE INDEX XGT_LINE_DATE ON GT_LINE (LN_DATE);\n", "");
                return outcome.fails ? t + "CREATE UNIQUE INDEX XGT_LINE_DATE ON GT_LINE (LN_DATE);\n" : t;
            });
            // Each round starts with only PRICEBOOK's row -1, SHOPLOG holding row 5, and SHOPAUDIT
            // empty.
            src->exec(QStringLiteral("DELETE FROM PRICEBOOK WHERE ID > 0"));
            src->exec(QStringLiteral("DELETE FROM SHOPLOG"));
            src->exec(QStringLiteral("DELETE FROM SHOPAUDIT"));
            src->exec(QStringLiteral("INSERT INTO SHOPLOG VALUES (5)"));
            const QStringList before = databaseState(src->conn(), productTables() + shop);
            boxes.clear();
            QStringList statements;
            // The other program writes PRICEBOOK throughout the restore.
            const Written written =
                restoreWhileWriting(own.get(), QStringLiteral("PRICEBOOK"), set, statements);
            EXPECT_EQ(written.restored, !outcome.fails) << boxes.texts().join(u'\n').toStdString();
            // Every acknowledged row of the table only read is there, and none was refused.
            EXPECT_EQ(ids(QStringLiteral("PRICEBOOK"), QStringLiteral("WHERE ID > 0")).toStdString(),
                      written.acked.toStdString());
            // On MariaDB no write to PRICEBOOK may be refused, which shows the restore never held
            // it.
            if (maria) {
                EXPECT_TRUE(written.refused.isEmpty()) << written.refused.toStdString();
            }
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM PRICEBOOK WHERE ID = -1")), 1);
            // No sent statement may name PRICEBOOK as `…`.`PRICEBOOK`, matched without case.
            const QStringList touching = statements.filter(QRegularExpression(
                QStringLiteral("`\\.`PRICEBOOK`"), QRegularExpression::CaseInsensitiveOption));
            EXPECT_TRUE(touching.isEmpty()) << touching.join(u'\n').toStdString();
            // A failing restore must leave product and shop tables as they were; the refusal text
            // is fetched but not checked here.
            if (outcome.fails) {
                EXPECT_EQ(databaseState(src->conn(), productTables() + shop), before);
                refusedRestoreText();
                continue;
            }
            // What the statements wrote.
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM SHOPLOG")), 0);
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM SHOPAUDIT WHERE ID = 5")), 1);
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM GT_LINE WHERE LN_KEY = 1 AND "
                                                "LN_NOTE = 'ราคาพิเศษ'")),
                      1);
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM GT_NOKEY WHERE NK_QTY IN (1, 2)")),
                      maria ? 0 : 1);
            if (maria) {
                EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM GT_LINE WHERE LN_KEY IN (2, 3) AND "
                                                    "LN_NAME = 'ราคาพิเศษ'")),
                          2);
            }
            // USERTAB holds as many rows as setRows has lines starting with "USERTAB|".
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM USERTAB")),
                      setRows.filter(QStringLiteral("USERTAB|")).size());
        }
    }
}

// Both backends run the tests of RestoreReach.
INSTANTIATE_TEST_SUITE_P(Backends, RestoreReach, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
