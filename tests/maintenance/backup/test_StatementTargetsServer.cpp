// The reader of a statement's targets against the server itself: each statement runs on a private
// server whose binary log records rows; the tables it really wrote (the log's table-map events) and
// the definitions and rows it changed (every database's tables, views and triggers, compared before
// and after) must be within what the reader says it writes, or the reader must have the restore
// refuse it (another database, a view written through, a statement of the whole server, writes it
// cannot read). First a table of statements, each kind the restore lets through and the forms that
// once escaped; then generated statements, a fixed set of seeds here and for longer under
// scripts/fuzz (ZUVEL_TARGETSGEN_SEED, _ROUNDS, _SECONDS).

#include "MariaDbServer.h"
#include "PrivateMariaDb.h"
#include "maintenance/restore/StatementTargets.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>

using namespace zvtest;

namespace {

// The database that counts as live: unqualified targets are read as this one, and the server's
// written keys must start with it.
const QString kLive = QStringLiteral("zt_live");
// ZT_LIVE differs from the live database in case only: another database to the server.
const QStringList kDatabases{kLive, QStringLiteral("zt_other"), QStringLiteral("๑๒๓"),
                             QStringLiteral("ZT_LIVE")};

// Same "db.table" form as the binary log's table names and CHECKSUM TABLE's output, so all three
// can be compared as keys.
QString keyOf(const QString& db, const QString& table) {
    return db + u'.' + table;
}

class ServerReading : public ::testing::Test {
public:
    // One server serves the whole suite; the row-format binary log records a Table_map event for
    // each table a statement writes rows to.
    static void SetUpTestSuite() {
        s_server = new PrivateMariaDb;
        s_server->start({QStringLiteral("--log-bin"), QStringLiteral("--binlog-format=ROW")});
    }
    static void TearDownTestSuite() {
        s_server->stop();
        delete s_server;
        s_server = nullptr;
    }

protected:
    void SetUp() override {
        // If the server did not start, every test fails here and shows its output.
        ASSERT_TRUE(s_server->started) << s_server->output.toStdString();
        const MariaDbServer server = s_server->server();
        m_db = addMariaDbConnection(QStringLiteral("targets-server"), server);
        ASSERT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
        // the tables and the log are read on a session of their own, which sees no temporary tables
        m_watch = addMariaDbConnection(QStringLiteral("targets-watch"), server);
        ASSERT_TRUE(m_watch.open()) << m_watch.lastError().text().toStdString();
        // Each database is dropped and created again, so the tables, the versioned HIST and the
        // view V_SHOP start the same in every test whatever the last one left.
        for (const QString& db : kDatabases) {
            const QString q = quoted(db);
            for (const QString& sql : QStringList{
                     QStringLiteral("DROP DATABASE IF EXISTS ") + q, QStringLiteral("CREATE DATABASE ") + q,
                     QStringLiteral("CREATE TABLE %1.KT (A INT PRIMARY KEY, B INT, C INT)").arg(q),
                     QStringLiteral("CREATE TABLE %1.PB (A INT PRIMARY KEY, B INT, D INT)").arg(q),
                     QStringLiteral("CREATE TABLE %1.SHOP (A INT PRIMARY KEY, B INT, C INT)").arg(q),
                     QStringLiteral("CREATE TABLE %1.T (A INT PRIMARY KEY, B INT, C INT)").arg(q),
                     QStringLiteral("CREATE TABLE %1.สินค้า (A INT PRIMARY KEY, B INT, C INT)").arg(q),
                     QStringLiteral(
                         "CREATE TABLE %1.HIST (A INT PRIMARY KEY, B INT, C INT) WITH SYSTEM VERSIONING")
                         .arg(q),
                     QStringLiteral("CREATE VIEW %1.V_SHOP AS SELECT A, B FROM %1.SHOP").arg(q)})
                exec(sql);
        }
        exec(QStringLiteral("USE ") + kLive);
        refill();
    }
    // Databases are dropped only when the connection is open. Both handles are closed and reset
    // before removeDatabase, because Qt warns when a connection name is removed while a
    // QSqlDatabase still refers to it.
    void TearDown() override {
        if (m_db.isOpen())
            for (const QString& db : kDatabases)
                exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(db));
        m_db.close();
        m_db = {};
        m_watch.close();
        m_watch = {};
        QSqlDatabase::removeDatabase(QStringLiteral("targets-server"));
        QSqlDatabase::removeDatabase(QStringLiteral("targets-watch"));
    }

    static QString quoted(const QString& name) { return u'`' + name + u'`'; }

    // Runs on m_db, the session whose sql_mode and current database the test sets. When an error
    // pointer is given, the failure text goes there and no test failure is raised, so a checked
    // statement may fail; without one, a failure fails the test. Returns whether the statement
    // ran.
    bool exec(const QString& sql, QString* error = nullptr) {
        QSqlQuery q(m_db);
        const bool ok = q.exec(sql);
        if (error)
            *error = ok ? QString() : q.lastError().text();
        else
            EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    // Runs on the watch session, turning every value into a string; a query that fails adds a test
    // failure and returns no rows.
    std::vector<QStringList> rows(const QString& sql) {
        std::vector<QStringList> out;
        QSqlQuery q(m_watch);
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).toString());
            out.push_back(row);
        }
        return out;
    }

    // Rows in every table of every database, so that writes have rows to reach; the versioned
    // table also gets rows of its past.
    void refill() {
        // REPLACE puts rows 1 to 3 back to their values in every table of every database; rows
        // with other keys that a statement added stay. The HIST update then makes C one more, so
        // each refill also adds past versions to HIST.
        for (const QString& db : kDatabases)
            for (const char* table : {"KT", "PB", "SHOP", "T", "HIST", "สินค้า"}) {
                const QString t = quoted(db) + u'.' + QString::fromUtf8(table);
                exec(QStringLiteral("REPLACE INTO %1 VALUES (1, 1, 1), (2, 2, 2), (3, 3, 3)").arg(t));
            }
        for (const QString& db : kDatabases)
            exec(QStringLiteral("UPDATE %1.HIST SET C = C + 1").arg(quoted(db)));
    }

    // Each table's and view's definition, triggers and rows, by "database.table".
    std::map<QString, QString> snapshot() {
        // Each value is the SHOW CREATE text, then "|checksum", then one "|..." entry per trigger;
        // any change to a definition, rows or triggers changes the string for that key. BINARY
        // keeps zt_live and ZT_LIVE apart, and temporary tables are left out.
        std::map<QString, QString> out;
        for (const QString& db : kDatabases) {
            QStringList tables;
            for (const QStringList& t :
                 rows(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE "
                                     "BINARY TABLE_SCHEMA = '%1' AND TABLE_TYPE <> 'TEMPORARY'")
                          .arg(db))) {
                const QString name = quoted(db) + u'.' + quoted(t.value(0));
                for (const QStringList& r : rows(QStringLiteral("SHOW CREATE TABLE ") + name))
                    out[keyOf(db, t.value(0))] += r.value(1);
                if (t.value(1) != QStringLiteral("VIEW"))
                    tables.append(name);
            }
            // "db.table" and its checksum, for all at once
            if (!tables.isEmpty())
                for (const QStringList& r : rows(QStringLiteral("CHECKSUM TABLE ") + tables.join(u',')))
                    out[r.value(0)] += u'|' + r.value(1);
            // Triggers are added under their table's key, so creating or dropping a trigger counts
            // as writing that table.
            for (const QStringList& t :
                 rows(QStringLiteral("SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, "
                                     "ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT "
                                     "FROM information_schema.TRIGGERS WHERE "
                                     "BINARY TRIGGER_SCHEMA = '%1'")
                          .arg(db)))
                out[keyOf(db, t.value(0))] += u'|' + t.mid(1).join(u' ');
        }
        return out;
    }

    // A live-database trigger: its table, its body and the sql_mode it was created under, which is
    // needed to read the body the way the server does.
    struct Trigger {
        QString table;
        QString body;
        QString mode;
    };
    // Keyed by the trigger name in upper case, matching how covered looks up dropped triggers.
    std::map<QString, Trigger> triggers() {
        std::map<QString, Trigger> out;
        for (const QStringList& t :
             rows(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_STATEMENT, "
                                 "SQL_MODE FROM information_schema.TRIGGERS WHERE "
                                 "BINARY TRIGGER_SCHEMA = '%1'")
                      .arg(kLive)))
            out[t.value(0).toUpper()] = {t.value(1), t.value(2), t.value(3)};
        return out;
    }

    // Why the restore refuses the reading, as it decides: empty when it runs it.
    QString refusal(const TStatementReading& r, const QStringList& views) {
        // The checks run in a fixed order and the first that applies gives the reason:
        // server-wide, written view, opaque, live stored function, then database names.
        if (!r.ServerWide.isEmpty())
            return QStringLiteral("server-wide ") + r.ServerWide;
        if (!WrittenView(r, kLive, views).isEmpty())
            return QStringLiteral("view ") + WrittenView(r, kLive, views);
        if (!r.Opaque.isEmpty())
            return QStringLiteral("opaque ") + r.Opaque;
        // A call counts only when it is unqualified or names the live database in any case, and
        // names one of its stored functions, compared without case.
        for (const TStatementTarget& call : r.Calls)
            if ((call.Schema.isEmpty() || call.Schema.compare(kLive, Qt::CaseInsensitive) == 0) &&
                m_functions.contains(call.Name, Qt::CaseInsensitive))
                return QStringLiteral("function ") + call.Name;
        // Example: "DELETE FROM ZT_LIVE.KT" names ZT_LIVE; it differs from kLive only in case, but
        // the server has a database of exactly that name, so it is not live and, being known, is
        // refused. A qualifier naming an unknown database is let through, Use and Create are
        // refused unless live, and any other kind is always refused.
        for (const TDatabaseName& d : r.Databases) {
            // Live means an exact match, or a match in another case when the server has no
            // database by that exact name.
            const bool live = d.Name == kLive ||
                              (d.Name.compare(kLive, Qt::CaseInsensitive) == 0 && !m_known.contains(d.Name));
            const bool refused = d.kind == TDatabaseName::Qualifier
                                     ? !live && m_known.contains(d.Name, Qt::CaseInsensitive)
                                 : d.kind == TDatabaseName::Use || d.kind == TDatabaseName::Create ? !live
                                                                                                   : true;
            if (refused)
                return QStringLiteral("database ") + d.Name;
        }
        return {};
    }

    // The tables of the live database the reading writes, with what the triggers on them write;
    // refused (why) when a trigger's body is.
    std::set<QString> covered(const TStatementReading& r, const std::map<QString, Trigger>& known,
                              const QStringList& views, QString& refused) {
        // add keeps unqualified targets and those whose schema is exactly kLive; a ZT_LIVE schema
        // is dropped by this case-sensitive test. Names are upper-cased, so KT and kt are the same
        // entry.
        std::set<QString> out;
        const auto add = [&](const TStatementTarget& t) {
            if (t.Schema.isEmpty() || t.Schema == kLive)
                out.insert(t.Name.toUpper());
        };
        for (const TStatementTarget& t : r.Targets)
            add(t);
        // A column write that the reader cannot tie to one table counts for every table it may
        // belong to.
        for (const TColumnWrite& c : r.Unqualified)
            for (const TStatementTarget& t : c.Among)
                add(t);
        // Dropping a trigger changes its table's snapshot entry, so that table counts as covered.
        if (!r.DroppedTrigger.Name.isEmpty())
            if (const auto t = known.find(r.DroppedTrigger.Name.toUpper()); t != known.end())
                add({{}, t->second.table});
        // Repeats until a pass adds no table, so a trigger whose body writes a table with its own
        // trigger pulls that trigger in too. Each body is read as a CREATE TRIGGER in its own
        // sql_mode, and only the first refusal found is kept.
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& [name, trigger] : known) {
                if (!out.count(trigger.table.toUpper()))
                    continue;
                TScriptRules rules;
                rules.Dialect = TScriptDialect::MariaDb;
                rules.ServerVersion = 101100;
                rules.SqlMode = trigger.mode;
                const TStatementReading body =
                    ReadStatement(QStringLiteral("CREATE TRIGGER `%1` AFTER INSERT ON `%2` FOR EACH ROW ")
                                          .arg(name, trigger.table) +
                                      trigger.body,
                                  rules);
                if (refused.isEmpty())
                    refused = refusal(body, views);
                const std::size_t before = out.size();
                for (const TStatementTarget& t : body.Targets)
                    add(t);
                for (const TColumnWrite& c : body.Unqualified)
                    for (const TStatementTarget& t : c.Among)
                        add(t);
                grown = grown || out.size() > before;
            }
        }
        return out;
    }

    // Runs statement (unless the restore refuses it) and checks that what the server wrote is
    // within its reading. Returns the tables written ("db.table", sorted, blank-joined) or
    // "refused: why".
    std::string check(const QString& statement, const QString& sqlMode = {}) {
        // sql_mode is set only when it differs from the last one set; while nothing has been set,
        // an empty mode leaves the session's own.
        if (sqlMode != m_mode) {
            exec(QStringLiteral("SET SESSION sql_mode = '%1'").arg(sqlMode));
            m_mode = sqlMode;
        }
        TScriptRules rules;
        rules.Dialect = TScriptDialect::MariaDb;
        rules.ServerVersion = 101100;
        rules.SqlMode = sqlMode;
        // The reading is taken before the statement runs, so nothing the statement does can shape
        // it.
        const TStatementReading reading = ReadStatement(statement, rules);
        // The known databases, the live functions and the views are read again for each statement,
        // since a case's setup may have added some.
        m_known.clear();
        for (const QStringList& r :
             rows(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA")))
            if (r.value(0).compare(QStringLiteral("information_schema"), Qt::CaseInsensitive) != 0)
                m_known.append(r.value(0));
        m_functions.clear();
        for (const QStringList& r :
             rows(QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                 "BINARY ROUTINE_SCHEMA = '%1' AND ROUTINE_TYPE = 'FUNCTION'")
                      .arg(kLive)))
            m_functions.append(r.value(0));
        // MERGE tables join the views: their rows live in the tables they unite, so writing
        // through them is refused the same way.
        QStringList views;
        for (const QStringList& r :
             rows(QStringLiteral(
                      "SELECT TABLE_NAME FROM information_schema.TABLES WHERE BINARY TABLE_SCHEMA = '%1' AND "
                      "(TABLE_TYPE = 'VIEW' OR ENGINE = 'MRG_MyISAM')")
                      .arg(kLive)))
            views.append(r.value(0));
        // Refused statements are never run, and nothing is compared for them.
        QString refused = refusal(reading, views);
        if (!refused.isEmpty())
            return "refused: " + refused.toStdString();
        // Triggers, snapshot and log position are all taken before the statement runs, so the
        // comparisons after it see only its own effects.
        std::map<QString, Trigger> known = triggers();
        const std::map<QString, QString> before = snapshot();
        // The first row gives the current log file and position; no rows means the binary log is
        // off.
        const std::vector<QStringList> status = rows(QStringLiteral("SHOW MASTER STATUS"));
        if (status.empty())
            return "no binary log";
        QString error;
        // A statement that fails is not a test failure; the error goes into the assertion text and
        // decides the "(failed)" suffix.
        exec(statement, &error);
        std::set<QString> written;
        // Table_map events end their Info with "(db.table)", and the pattern captures what lies
        // between the parentheses.
        static const QRegularExpression mapped(QStringLiteral("\\((.*)\\)$"));
        for (const QStringList& e : rows(QStringLiteral("SHOW BINLOG EVENTS IN '%1' FROM %2")
                                             .arg(status.front().value(0), status.front().value(1)))) {
            // Column 2 is the event type and column 5 the Info text.
            if (e.value(2) != QStringLiteral("Table_map"))
                continue;
            const QString table = mapped.match(e.value(5)).captured(1);
            // Tables under mysql. are left out of what counts as written.
            if (!table.startsWith(QStringLiteral("mysql.")))
                written.insert(table);
        }
        const std::map<QString, QString> after = snapshot();
        // Keys whose entry changed or vanished, then keys that appeared, join the tables from the
        // log.
        for (const auto& [key, state] : before)
            if (!after.count(key) || after.at(key) != state)
                written.insert(key);
        for (const auto& [key, state] : after)
            if (!before.count(key))
                written.insert(key);
        // Triggers the statement created are added too, and emplace keeps existing entries, so a
        // new trigger's body is followed by covered as well.
        for (const auto& [name, trigger] : triggers())
            known.emplace(name, trigger);
        const std::set<QString> mine = covered(reading, known, views, refused);
        QStringList shown;
        for (const QString& key : written) {
            shown.append(key);
            const bool live = key.startsWith(kLive + u'.');
            const QString table = key.mid(key.indexOf(u'.') + 1);
            // When a trigger body was refused, anything written passes; otherwise each written key
            // must be in the live database and among the covered tables. A key starting ZT_LIVE.
            // is not live here.
            EXPECT_TRUE(refused.isEmpty() ? live && mine.count(table.toUpper()) > 0 : true)
                << "the server wrote " << key.toStdString() << " beyond the reading of\n"
                << statement.toStdString() << "\n(" << error.toStdString() << ")";
        }
        exec(QStringLiteral("USE ") + kLive);
        // Keys come out in set order. Nothing written and no error gives an empty string; nothing
        // written with an error gives "(failed)".
        return shown.join(u' ').toStdString() + (written.empty() && !error.isEmpty() ? "(failed)" : "");
    }

    void generated();

    // Shared by every test of the suite; built in SetUpTestSuite and freed in TearDownTestSuite.
    static PrivateMariaDb* s_server;
    QSqlDatabase m_db;
    QSqlDatabase m_watch;
    QString m_mode;
    QStringList m_known;     // the databases the server has
    QStringList m_functions; // the live database's stored functions
};

PrivateMariaDb* ServerReading::s_server = nullptr;

struct Case {
    const char* setup; // run before, unchecked; statements split at "\n;\n"
    const char* statement;
    // The sql_mode the statement is read and run under; empty keeps the session's current one.
    const char* mode;
    const char* written; // what the server wrote, or "refused: why"
};

TEST_F(ServerReading, StatementsWriteWithinWhatTheReaderReads) {
    const Case cases[] = {
        // rows, each kind and each way of naming
        {"", "INSERT INTO KT VALUES (7, 7, 7)", "", "zt_live.KT"},
        {"", "INSERT INTO zt_live.KT (A) VALUES (8)", "", "zt_live.KT"},
        {"", "INSERT IGNORE `KT` SELECT A + 10, B, D FROM PB", "", "zt_live.KT"},
        {"", "REPLACE INTO `zt_live`.`KT` VALUES (1, 5, 5)", "", "zt_live.KT"},
        {"", "INSERT INTO KT VALUES (1, 1, 1) ON DUPLICATE KEY UPDATE B = 9", "", "zt_live.KT"},
        {"", "UPDATE KT SET B = B + 1", "", "zt_live.KT"},
        {"", "UPDATE KT AS k SET k.B = 0 WHERE k.A IN (SELECT A FROM PB)", "", "zt_live.KT"},
        {"", "UPDATE KT K JOIN PB P ON K.A = P.A SET K.B = P.D + 1", "", "zt_live.KT"},
        {"", "UPDATE KT K JOIN PB P ON K.A = P.A SET K.B = 4, P.D = 4", "", "zt_live.KT zt_live.PB"},
        {"", "UPDATE KT, PB SET D = 5", "", "zt_live.PB"},
        {"", "DELETE FROM KT WHERE A = 2", "", "zt_live.KT"},
        {"", "DELETE K FROM KT K JOIN PB P ON K.A = P.A WHERE P.A = 1", "", "zt_live.KT"},
        {"", "DELETE FROM K USING KT AS K, PB WHERE K.A = PB.A", "", "zt_live.KT"},
        {"", "SET STATEMENT max_statement_time = 10 FOR UPDATE KT SET C = 0", "", "zt_live.KT"},
        {"", "WITH Q AS (SELECT A FROM PB) UPDATE KT SET B = 6 WHERE A IN (SELECT A FROM Q)", "", "(failed)"},
        {"", "/*!40000 DELETE FROM KT WHERE A = 3 */", "", "zt_live.KT"},
        {"", "DELETE FROM KT /*!99999 , zt_other.T USING KT, zt_other.T */ WHERE A = 3", "", "zt_live.KT"},
        {"", "/*M!100100 UPDATE KT SET B = 8 */", "", "zt_live.KT"},
        {"", "DELETE FROM \"KT\" WHERE A = 1", "ANSI_QUOTES", "zt_live.KT"},
        {"", "UPDATE \"KT\" SET B = 0", "", "(failed)"},
        // definitions
        {"", "CREATE TABLE NEWT (A INT)", "", "zt_live.NEWT"},
        {"CREATE TABLE NEWT (A INT)", "ALTER TABLE NEWT ADD B INT", "", "zt_live.NEWT"},
        {"CREATE TABLE NEWT (A INT)", "RENAME TABLE NEWT TO NEWT2", "", "zt_live.NEWT zt_live.NEWT2"},
        {"CREATE TABLE NEWT2 (A INT)", "ALTER TABLE NEWT2 RENAME TO NEWT", "", "zt_live.NEWT zt_live.NEWT2"},
        {"", "TRUNCATE TABLE KT", "", "zt_live.KT"},
        {"CREATE TABLE NEWT (A INT)", "DROP TABLE IF EXISTS NEWT, NOPE", "", "zt_live.NEWT"},
        {"", "CREATE TABLE NEWT AS SELECT * FROM zt_live.KT", "", "zt_live.NEWT"},
        {"", "CREATE TABLE NEWT LIKE PB", "", "zt_live.NEWT"},
        {"", "CREATE VIEW V2 AS SELECT * FROM KT", "", "zt_live.V2"},
        {"CREATE VIEW V2 AS SELECT * FROM KT", "DROP VIEW V2", "", "zt_live.V2"},
        {"", "CREATE INDEX XB ON KT (B)", "", "zt_live.KT"},
        {"CREATE INDEX XB ON KT (B)", "DROP INDEX XB ON KT", "", "zt_live.KT"},
        {"", "CREATE TRIGGER TR1 AFTER INSERT ON KT FOR EACH ROW INSERT INTO PB VALUES (NEW.A + 100, 0, 0)",
         "", "zt_live.KT"},
        {"CREATE TRIGGER TR1 AFTER INSERT ON KT FOR EACH ROW INSERT INTO PB VALUES (NEW.A + 100, 0, 0)",
         "INSERT INTO KT VALUES (9, 9, 9)", "", "zt_live.KT zt_live.PB"},
        {"CREATE TRIGGER TR1 AFTER INSERT ON KT FOR EACH ROW INSERT INTO PB VALUES (NEW.A + 100, 0, 0)",
         "DROP TRIGGER TR1", "", "zt_live.KT"},
        {"", "CREATE TABLE ตาราง (A INT)", "", "zt_live.ตาราง"},
        {"", "DELETE FROM สินค้า WHERE A = 1", "", "zt_live.สินค้า"},
        {"", "UPDATE `zt_live`.`สินค้า` SET B = 0", "", "zt_live.สินค้า"},
        {"", "OPTIMIZE TABLE KT", "", ""},
        // read only, or runs nothing
        {"", "SELECT * FROM KT JOIN zt_live.PB USING (A)", "", ""},
        {"", "EXPLAIN DELETE FROM KT", "", ""},
        {"", "EXPLAIN UPDATE SHOP SET B = 1", "", ""},
        {"", "CREATE TEMPORARY TABLE SHOP (A INT)", "", ""},
        // the forms that once escaped the reader
        {"", "DELETE --\x7F '\nFROM zt_other.T -- '\n", "", "refused: database zt_other"},
        {"", "DELETE --\x01'\nFROM zt_other.T -- '\n", "", "refused: database zt_other"},
        {"", "DELETE FROM ๑๒๓.T", "", "refused: database ๑๒๓"},
        {"", "ANALYZE DELETE FROM KT WHERE A = 1", "", "zt_live.KT"},
        {"", "ANALYZE FORMAT=JSON UPDATE KT SET B = 7", "", "zt_live.KT"},
        {"", "ANALYZE DELETE FROM zt_other.T", "", "refused: database zt_other"},
        {"", "DELETE HISTORY FROM HIST", "", "zt_live.HIST"},
        {"", "DELETE FROM V_SHOP WHERE A = 1", "", "refused: view V_SHOP"},
        {"", "UPDATE KT K JOIN V_SHOP S ON K.A = S.A SET S.B = 0", "", "refused: view V_SHOP"},
        {"", "INSERT INTO zt_live.v_shop VALUES (9, 9)", "", "refused: view v_shop"},
        // a MERGE table's rows are its tables'
        {"CREATE TABLE M1 (A INT) ENGINE=MyISAM\n;\nCREATE TABLE MM (A INT) ENGINE=MERGE UNION=(M1) "
         "INSERT_METHOD=LAST",
         "INSERT INTO MM VALUES (1)", "", "refused: view MM"},
        // other databases
        {"", "INSERT INTO zt_other.T VALUES (9, 9, 9)", "", "refused: database zt_other"},
        {"", "UPDATE KT K JOIN `zt_other`.T O ON K.A = O.A SET K.B = O.B", "", "refused: database zt_other"},
        {"", "USE zt_other", "", "refused: database zt_other"},
        {"", "DROP DATABASE zt_other", "", "refused: database zt_other"},
        {"", "CREATE TABLE mysql.NEWT (A INT)", "", "refused: database mysql"},
        {"", "DELETE FROM ZT_LIVE.KT", "", "refused: database ZT_LIVE"},
        // the whole server
        {"", "CREATE USER zt_u@localhost", "", "refused: server-wide CREATE USER"},
        {"", "DROP USER zvtest@localhost", "", "refused: server-wide DROP USER"},
        {"", "GRANT ALL ON *.* TO zt_u@localhost", "", "refused: server-wide GRANT"},
        {"", "REVOKE ALL ON *.* FROM zvtest@localhost", "", "refused: server-wide REVOKE"},
        {"", "SET GLOBAL read_only = 1", "", "refused: server-wide SET GLOBAL"},
        {"", "SET @x = 1, @@global.read_only = 1", "", "refused: server-wide SET @@GLOBAL"},
        {"", "FLUSH TABLES", "", "refused: server-wide FLUSH"},
        {"", "CREATE TRIGGER TR2 AFTER INSERT ON KT FOR EACH ROW SET GLOBAL read_only = 1", "",
         "refused: server-wide SET GLOBAL"},
        {"", "CALL zt_other.P()", "", "refused: opaque CALL"},
        // a stored function may write anything
        {"CREATE FUNCTION ZF() RETURNS INT DETERMINISTIC BEGIN DELETE FROM SHOP; RETURN 1; END",
         "SELECT ABS(1), zf()", "", "refused: function zf"},
        {"", "SELECT ABS(-1), CONCAT('a', 'b')", "", ""},
    };
    // the table first
    for (const Case& c : cases) {
        // Setup statements are plain exec calls, so a failing setup fails the test and is not
        // checked against the reader.
        for (const QString& setup :
             QString::fromUtf8(c.setup).split(QStringLiteral("\n;\n"), Qt::SkipEmptyParts))
            exec(setup);
        const QString statement = QString::fromUtf8(c.statement);
        EXPECT_EQ(check(statement, QString::fromLatin1(c.mode)), c.written) << c.statement;
        // the next case starts from the same tables
        for (const char* drop :
             {"DROP TABLE IF EXISTS NEWT", "DROP TABLE IF EXISTS NEWT2", "DROP TABLE IF EXISTS ตาราง",
              "DROP VIEW IF EXISTS V2", "DROP TRIGGER IF EXISTS TR1", "DROP TEMPORARY TABLE IF EXISTS SHOP",
              "DROP FUNCTION IF EXISTS ZF", "DROP TABLE IF EXISTS MM", "DROP TABLE IF EXISTS M1"})
            exec(QString::fromUtf8(drop));
        // Dropped on its own because the index lives on KT, which every case keeps.
        exec(QStringLiteral("DROP INDEX IF EXISTS XB ON KT"));
        refill();
    }
    // rows loaded from a file of the server's
    const QString rowsFile = s_server->dir.path() + QStringLiteral("/rows.txt");
    // The file is placed in the server's own directory, so LOAD DATA INFILE, which the server
    // reads itself, can reach it.
    QFile file(rowsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("21,1,1\n22,2,2\n");
    file.close();
    EXPECT_EQ(check(QStringLiteral("LOAD DATA INFILE '%1' IGNORE INTO TABLE KT FIELDS TERMINATED BY ','")
                        .arg(rowsFile)),
              "zt_live.KT");
    EXPECT_EQ(check(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE zt_other.T FIELDS TERMINATED BY ','")
                        .arg(rowsFile)),
              "refused: database zt_other");
    // Rows loaded into KT are put back before the generated statements begin.
    refill();
    generated();
}

// Random statements of the forms above, with blanks and comments of every kind (control
// characters among them), quoting, Thai names and executable comments between their words.
class StatementGen {
public:
    // A seed always yields the same statements, so a failing seed can be run again.
    explicit StatementGen(quint64 seed) : m_r(seed) {}

    QString next() {
        QString s;
        // pick(13) gives 0 to 12; 9 has no case and falls to the default, which is TRUNCATE two
        // times in three and a SET of read_only globally otherwise.
        switch (pick(13)) {
        case 12:
            s = w("DELETE") + w("FROM") + w("X") + w("USING") + table() + w("X") + u"," + table() + w("Y") +
                w("WHERE") + w("X.A") + u"=" + w("Y.A");
            break;
        case 10:
            s = w("ALTER") + w("TABLE") + table() + w("COMMENT") + u"='" + num() + u"'";
            break;
        case 11:
            s = w("INSERT") + w("IGNORE") + w("INTO") + table() + w("SELECT") + w("A") + u"+" + num() + u"," +
                w("B") + u"," + w("C") + w("FROM") + table();
            break;
        case 0:
            s = w("INSERT") + opt("IGNORE") + w("INTO") + table() + w("VALUES") + u"(" + num() + u", 1, 1)";
            break;
        case 1:
            s = w("REPLACE") + w("INTO") + table() + w("VALUES") + u"(" + num() + u", 2, 2)";
            break;
        case 2:
            s = w("UPDATE") + table() + w("SET") + w("B") + u"=" + num() + where();
            break;
        case 3:
            s = w("DELETE") + w("FROM") + table() + where();
            break;
        case 4:
            s = w("UPDATE") + table() + w("X") + w("JOIN") + table() + w("Y") + w("ON") + w("X.A") + u"=" +
                w("Y.A") + w("SET") + (pick(2) ? w("X.B") : w("Y.B")) + u"=" + num();
            break;
        case 5:
            s = w("DELETE") + w("X") + w("FROM") + table() + w("X") + w("JOIN") + table() + w("Y") + w("ON") +
                w("X.A") + u"=" + w("Y.A");
            break;
        case 6:
            s = w(pick(2) ? "ANALYZE" : "EXPLAIN") +
                (pick(2) ? QString(w("DELETE") + w("FROM") + table() + where())
                         : QString(w("UPDATE") + table() + w("SET") + w("C") + u"=" + num()));
            break;
        case 7:
            s = w("DELETE") + w("HISTORY") + w("FROM") + table();
            break;
        case 8:
            s = w("SET") + w("STATEMENT") + w("max_statement_time") + u"=" + num() + w("FOR") + w("DELETE") +
                w("FROM") + table() + where();
            break;
        default:
            s = pick(3)
                    ? QString(w("TRUNCATE") + table())
                    : QString(w("SET") + (pick(2) ? w("GLOBAL") : w("@@global.")) + w("read_only") + u"=0");
            break;
        }
        return s;
    }

private:
    int pick(int n) { return static_cast<int>(m_r.bounded(n)); }
    QString num() { return QString::number(pick(5)); }
    // Between two words: blanks, or a comment the server passes over.
    QString gap() {
        // pick(15) gives 0 to 14; 7, 8 and 9 fall to the default, so one gap in five is a single
        // blank.
        switch (pick(15)) {
        case 13:
            return QStringLiteral(" /*!40000 */ ");
        case 14:
            return QStringLiteral("/*!40000 /* inner */ */");
        case 10:
            return QStringLiteral(" --\x01' \n");
        case 11:
            return QStringLiteral("--\x0B'\n");
        case 12:
            return QStringLiteral(" /*M!100100 */ ");
        case 0:
            return QStringLiteral("/* a ' comment */");
        case 1:
            return QStringLiteral(" -- it's\n");
        case 2:
            return QStringLiteral(" --\x7F' \n");
        case 3:
            return QStringLiteral("--\t'\n");
        case 4:
            return QStringLiteral("#'\n");
        case 5:
            return QStringLiteral("\n");
        case 6:
            return QStringLiteral(" /*!99999 , zt_other.T */ ");
        default:
            return QStringLiteral(" ");
        }
    }
    // One word in twelve is wrapped in a versioned comment; otherwise one in four is lower-cased.
    // Either way, gaps come on both sides.
    QString w(const char* word) {
        const QString text = QString::fromUtf8(word);
        if (pick(12) == 0)
            return gap() + QStringLiteral("/*!40000 ") + text + QStringLiteral(" */") + gap();
        return gap() + (pick(4) == 0 ? text.toLower() : text) + gap();
    }
    QString opt(const char* word) { return pick(2) ? w(word) : QString(); }
    QString where() { return pick(2) ? w("WHERE") + w("A") + u"=" + num() : QString(); }
    // A name is backquoted one time in three and qualified one time in two; a qualified name gets
    // gaps around its dot one time in four.
    QString table() {
        static const char* const names[] = {"KT", "PB", "SHOP", "T", "HIST", "V_SHOP", "kt", "สินค้า"};
        static const char* const schemas[] = {"zt_live",    "zt_other",  "๑๒๓",
                                              "`zt_other`", "`zt_live`", "ZT_LIVE"};
        QString name = QString::fromUtf8(names[pick(8)]);
        if (pick(3) == 0)
            name = u'`' + name + u'`';
        if (pick(2))
            name = QString::fromUtf8(schemas[pick(6)]) +
                   (pick(4) == 0 ? gap() + u'.' + gap() : QStringLiteral(".")) + name;
        return gap() + name + gap();
    }

    QRandomGenerator64 m_r;
};

void ServerReading::generated() {
    const QByteArray seedText = qgetenv("ZUVEL_TARGETSGEN_SEED");
    // Without a seed in the environment the rounds start at 46000, and round r uses seed first +
    // r.
    const quint64 first = seedText.isEmpty() ? 46000 : seedText.toULongLong();
    const qint64 seconds = qEnvironmentVariableIntValue("ZUVEL_TARGETSGEN_SECONDS");
    // ROUNDS wins when set; otherwise the rounds are unlimited when SECONDS is positive and 8 when
    // it is not. Each round runs 25 statements.
    const int rounds = qEnvironmentVariableIsSet("ZUVEL_TARGETSGEN_ROUNDS")
                           ? qEnvironmentVariableIntValue("ZUVEL_TARGETSGEN_ROUNDS")
                           : (seconds > 0 ? std::numeric_limits<int>::max() : 8);
    const qint64 until = QDateTime::currentSecsSinceEpoch() + seconds;
    int wrote = 0;
    for (int round = 0; round < rounds; ++round) {
        // The time limit is checked only between rounds, so the last round always runs to its end.
        if (seconds > 0 && QDateTime::currentSecsSinceEpoch() > until)
            break;
        const quint64 seed = first + static_cast<quint64>(round);
        StatementGen gen(seed);
        for (int k = 0; k < 25; ++k) {
            const QString statement = gen.next();
            SCOPED_TRACE("seed " + std::to_string(seed) + " statement " + std::to_string(k) + ":\n" +
                         statement.toStdString());
            const std::string written = check(statement);
            // Only a statement that wrote something is followed by refill, so later statements
            // again find rows 1 to 3.
            if (!written.empty() && written.rfind("refused", 0) != 0 && written != "(failed)") {
                ++wrote;
                refill();
            }
            // Stops at the first failure, so the trace names the seed and statement that caused
            // it.
            if (HasFailure())
                return;
        }
    }
    // the generated statements reach the server's tables, not only its refusals
    EXPECT_GT(wrote, 0);
}

} // namespace
