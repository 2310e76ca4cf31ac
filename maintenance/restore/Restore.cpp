#include "maintenance/restore/Restore.h"

#include "maintenance/ShowProg.h"
#include "maintenance/backup/Backup.h"
#include "maintenance/backup/TableIO.h"
#include "maintenance/mdb/ZipMdb.h"
#include "maintenance/restore/RestoreStage.h"
#include "maintenance/restore/StatementTargets.h"
#include "maintenance/setup/CommandIni.h"
#include "maintenance/setup/ExecSQLF.h"
#include "maintenance/setup/ScriptHook.h"
#include "maintenance/setup/Setupcmd.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"
#include "share/SQLFunc.h"
#include "share/SQLFuncRpl.h"
#include "share/VerInfo.h"
#include "share/ZDbLog.h"
#include "share/ZFiles.h"
#include "share/ZShConst.h"
#include "share/ZShData.h"
#include "share/ZStrList.h"
#include "share/ZuvelSys.h"
#include "share/dbxConf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace zv;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A table file that cannot be read to its end, or a table whose files do not hold its count.
class EBackupSetDamaged : public EDatabaseError {
public:
    explicit EBackupSetDamaged(const QString& problem) : EDatabaseError(problem), Problem(problem) {}
    QString Problem;
};

// The rows of a step's repeat query as the scripts will see them: each row's KEY field; empty
// when the step has none or the query fails (the statements then stand as written).
QStringList repeatKeys(TSQLConnection& conn, const QString& repeatIni, QString& placeholder) {
    if (repeatIni.isEmpty() || !QFileInfo(repeatIni).isFile())
        return {};
    const TIniFile ini(repeatIni);
    const QString sql = ini.ReadString(QStringLiteral("Repeat"), QStringLiteral("SQL"), {});
    const QString key = ini.ReadString(QStringLiteral("Repeat"), QStringLiteral("KEY"), {});
    if (sql.isEmpty())
        return {};
    placeholder = u'%' + key + u'%';
    QStringList keys;
    try {
        TSQLQuery q(&conn);
        q.SetSQLText(sql);
        q.Open();
        const TSQLField* field = nullptr;
        for (int i = 0; i < q.FieldCount(); ++i)
            if (q.Fields(i).FieldName().compare(key, Qt::CaseInsensitive) == 0)
                field = &q.Fields(i);
        for (; field && !q.Eof(); q.Next())
            keys.append(field->AsString());
    } catch (const std::exception&) {
        return {};
    }
    return keys;
}

// A statement of a setup script that the restore does not run: why, with its file and line.
class ERestoreRefused : public EDatabaseError {
public:
    explicit ERestoreRefused(const QString& problem) : EDatabaseError(problem), Problem(problem) {}
    QString Problem;
};

// Where a restore's scripts may reach: the database restored and the one its work goes to (the
// same unless it works on a copy), and the databases the login sees, any of which a name before a
// point may mean.
struct TReach {
    QString Live;
    QString Work;
    QStringList Databases;
    QStringList LiveTables;                  // MariaDB: the database's tables and views
    QStringList LiveViews;                   // MariaDB: the database's views and MERGE tables
    std::map<QString, QString> LiveTriggers; // MariaDB: the table of each trigger, by its name in capitals
    QStringList LiveFunctions;               // MariaDB: the database's stored functions
    // The views the scripts define, as reached takes their statements in order.
    mutable QStringList ScriptViews;
    bool Sqlite = false;
    bool Maria = false;
};

TReach reachOf(TSQLConnection& conn) {
    TReach reach;
    if (conn.DriverKind() == TDriverKind::MySql) {
        reach.Maria = true;
        const std::vector<QStringList> rows = RestoreQueryRows(conn, QStringLiteral("SELECT DATABASE()"));
        reach.Live = rows.empty() ? QString() : rows.front().value(0);
        for (const QStringList& row :
             RestoreQueryRows(conn, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA")))
            reach.Databases.append(row.value(0));
        for (const QStringList& row : RestoreQueryRows(
                 conn,
                 QStringLiteral(
                     "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")))
            reach.LiveTables.append(row.value(0));
        for (const QStringList& row :
             RestoreQueryRows(conn, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                   "TABLE_SCHEMA = DATABASE() AND (TABLE_TYPE = 'VIEW' OR "
                                                   "ENGINE = 'MRG_MyISAM')")))
            reach.LiveViews.append(row.value(0));
        for (const QStringList& row : RestoreQueryRows(
                 conn,
                 QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                "WHERE BINARY TRIGGER_SCHEMA = DATABASE()")))
            reach.LiveTriggers[row.value(0).toUpper()] = row.value(1);
        for (const QStringList& row : RestoreQueryRows(
                 conn, QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                      "BINARY ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'FUNCTION'")))
            reach.LiveFunctions.append(row.value(0));
    } else {
        reach.Sqlite = conn.DriverKind() == TDriverKind::Sqlite;
        reach.Live = QStringLiteral("main");
        if (reach.Sqlite)
            for (const QStringList& row : RestoreQueryRows(conn, QStringLiteral("PRAGMA database_list")))
                reach.Databases.append(row.value(1));
    }
    reach.Work = reach.Live;
    return reach;
}

// A statement as the restore runs it: a database it names that is the one restored is taken for
// the one the work goes to (USE and CREATE DATABASE name the copy). On a copy, a table of the
// database only read, which the copy has not, is read from the database itself: a name of it
// without a schema gets the database's, one with it keeps it; other names lose the database's
// name, so that they mean the copy's tables. problem is why it is not run: it names another
// database, drops or alters one, or (on MariaDB) writes tables its text does not tell. The statement is read
// under readingRules; workTables gives the tables of the copy as they are now, temporary the
// temporary tables the work made.
struct TReachedStatement {
    QString text;
    QString problem;
    std::vector<TStatementTarget> targets;
    std::vector<TColumnWrite> unqualified;
    QString temporary;
    QStringList droppedTemporary;
    bool dropsTables = false;
    QString droppedTrigger;
};

TReachedStatement reached(const QString& statement, const TScriptRules& readingRules, const TReach& reach,
                          const std::function<QStringList()>& workTables = {},
                          const QStringList& temporary = {}) {
    const TStatementReading reading = ReadStatement(statement, readingRules);
    TReachedStatement out{statement,           {},
                          reading.Targets,     reading.Unqualified,
                          reading.Temporary,   reading.DroppedTemporary,
                          reading.DropsTables, reading.DroppedTrigger.Name};
    // DROP TRIGGER alters the trigger's table.
    if (const TStatementTarget& trigger = reading.DroppedTrigger;
        !trigger.Name.isEmpty() &&
        (trigger.Schema.isEmpty() || trigger.Schema.compare(reach.Live, Qt::CaseInsensitive) == 0))
        if (const auto table = reach.LiveTriggers.find(trigger.Name.toUpper());
            table != reach.LiveTriggers.end())
            out.targets.push_back({{}, table->second});
    std::optional<QStringList> work;
    const auto readOnlyLive = [&](const QString& table) {
        if (!reach.LiveTables.contains(table, Qt::CaseInsensitive) ||
            temporary.contains(table, Qt::CaseInsensitive))
            return false;
        for (const TStatementTarget& target : reading.Targets) // written, so in scope
            if (target.Name.compare(table, Qt::CaseInsensitive) == 0 &&
                (target.Schema.isEmpty() || target.Schema.compare(reach.Live, Qt::CaseInsensitive) == 0))
                return false;
        if (!work)
            work = workTables ? workTables() : QStringList();
        return !work->contains(table, Qt::CaseInsensitive);
    };
    // Logins, rights and the server's settings are no part of a database: never undone with it.
    if (!reading.ServerWide.isEmpty()) {
        out.problem =
            Format(QStringLiteral("คำสั่ง %s เปลี่ยนผู้ใช้ สิทธิ์ หรือค่าของเซิร์ฟเวอร์ทั้งเครื่อง ซึ่งไม่ใช่ข้อมูลของฐานข้อมูล "
                                  "จึงไม่นำข้อมูลกลับด้วยคำสั่งนี้"),
                   {reading.ServerWide});
        return out;
    }
    // Rows written through a view go to its tables, which the statement does not name.
    if (const TStatementTarget& made = reading.MadeView;
        !made.Name.isEmpty() &&
        (made.Schema.isEmpty() || made.Schema.compare(reach.Live, Qt::CaseInsensitive) == 0) &&
        !reach.ScriptViews.contains(made.Name, Qt::CaseInsensitive))
        reach.ScriptViews.append(made.Name);
    if (const QString view = WrittenView(reading, reach.Live, reach.LiveViews + reach.ScriptViews);
        !view.isEmpty()) {
        out.problem = Format(
            QStringLiteral("คำสั่งเขียนข้อมูลผ่านวิว %s ลงตารางที่อ่านจากคำสั่งไม่ได้ จึงไม่นำข้อมูลกลับด้วยคำสั่งนี้"), {view});
        return out;
    }
    // A stored function of the database may write any table.
    for (const TStatementTarget& call : reading.Calls)
        if ((call.Schema.isEmpty() || call.Schema.compare(reach.Live, Qt::CaseInsensitive) == 0) &&
            reach.LiveFunctions.contains(call.Name, Qt::CaseInsensitive)) {
            out.problem = Format(
                QStringLiteral(
                    "คำสั่งเรียกฟังก์ชัน %s ของฐานข้อมูล ซึ่งอาจเขียนข้อมูลลงตารางที่อ่านจากคำสั่งไม่ได้ จึงไม่นำข้อมูลกลับด้วยคำสั่งนี้"),
                {call.Name});
            return out;
        }
    // Elsewhere the work is one transaction, or cannot be undone at all: its scope is not read.
    if (!reading.Opaque.isEmpty() && reach.Maria) {
        out.problem = Format(QStringLiteral("คำสั่ง %s เขียนข้อมูลลงตารางที่อ่านจากคำสั่งไม่ได้ จึงไม่นำข้อมูลกลับด้วยคำสั่งนี้"),
                             {reading.Opaque});
        return out;
    }
    const bool onCopy = reach.Work.compare(reach.Live, Qt::CaseInsensitive) != 0;
    // A name differing in case only is another database where the server has one of that name.
    const auto isLive = [&](const QString& name) {
        return name == reach.Live ||
               (name.compare(reach.Live, Qt::CaseInsensitive) == 0 && !reach.Databases.contains(name));
    };
    const auto other = [&](const QString& name) {
        return Format(QStringLiteral("คำสั่งใช้ฐานข้อมูล %s ซึ่งไม่ใช่ฐานข้อมูลที่นำข้อมูลกลับ (%s)"), {name, reach.Live});
    };
    struct TEdit {
        qsizetype from;
        qsizetype to;
        QString text;
    };
    std::vector<TEdit> edits;
    for (const TDatabaseName& db : reading.Databases) {
        switch (db.kind) {
        case TDatabaseName::Qualifier:
            if (isLive(db.Name)) {
                if (onCopy && !readOnlyLive(db.Next))
                    edits.push_back({db.From, db.To, {}});
            } else if (db.Name.compare(reach.Sqlite ? QStringLiteral("temp")
                                                    : QStringLiteral("information_schema"),
                                       Qt::CaseInsensitive) != 0 &&
                       reach.Databases.contains(db.Name, Qt::CaseInsensitive)) {
                out.problem = other(db.Name);
            }
            break;
        case TDatabaseName::Use:
        case TDatabaseName::Create:
            if (!isLive(db.Name))
                out.problem = other(db.Name);
            else if (onCopy)
                edits.push_back({db.From, db.To, MariaQuotedName(reach.Work)});
            break;
        case TDatabaseName::Drop:
        case TDatabaseName::Alter:
        case TDatabaseName::Attach:
            out.problem = Format(QStringLiteral("คำสั่งลบหรือเปลี่ยนแปลงฐานข้อมูล %s ไม่นำข้อมูลกลับด้วยคำสั่งนี้"),
                                 {db.Name.isEmpty() ? reach.Live : db.Name});
            break;
        }
        if (!out.problem.isEmpty())
            return out;
    }
    if (onCopy)
        for (const TTableReference& ref : reading.References)
            if (readOnlyLive(ref.Name))
                edits.push_back({ref.From, ref.From, MariaQuotedName(reach.Live) + u'.'});
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.from > b.from; });
    for (const TEdit& edit : edits)
        out.text.replace(edit.from, edit.to - edit.from, edit.text);
    return out;
}

// The tables of the database an unqualified column of a multi-table UPDATE may be set in: those
// that have the column, or that the database has not (yet).
QStringList columnTables(TSQLConnection& conn, const TColumnWrite& column, const QString& database) {
    QStringList tables;
    for (const TStatementTarget& table : column.Among) {
        if (!table.Schema.isEmpty() && table.Schema.compare(database, Qt::CaseInsensitive) != 0)
            continue;
        if (conn.DriverKind() != TDriverKind::MySql) {
            tables.append(table.Name);
            continue;
        }
        const std::vector<QStringList> rows = RestoreQueryRows(
            conn,
            QStringLiteral("SELECT SUM(UPPER(COLUMN_NAME) = UPPER(") + conn.QuoteLiteral(column.Column) +
                QStringLiteral(")) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                               "UPPER(TABLE_NAME) = UPPER(:T)"),
            table.Name);
        const QString has = rows.empty() ? QString() : rows.front().value(0);
        if (has.isEmpty() || has.toLongLong() > 0)
            tables.append(table.Name);
    }
    return tables;
}

// The tables and views a restore replaces: the set's tables, those the statements of the setup
// commands' scripts write (as the script runner reads and translates them, once for each row of
// a repeat query), the tables their data files load, and on MariaDB those that the database's
// triggers on such tables write. Throws ERestoreRefused, before anything
// changed, for a statement that reaches another database or whose writes cannot be read, and for
// a data file loaded into a table of a named database. A table the scripts made temporary is
// not in scope while it stands. loaded receives the tables whose rows the set and data files load.
QStringList restoreScope(TSQLConnection& conn, const QString& prefix, const QString& commandIni,
                         const QStringList& tables, const TReach& reach, QStringList& loaded) {
    const TCommandIni ini(commandIni);
    const QString& database = reach.Live;
    QStringList scope;
    QStringList temporary; // the scripts' session's temporary tables, in the order the scripts run
    const auto add = [&](const QString& name) {
        if (!name.isEmpty() && !scope.contains(name, Qt::CaseInsensitive))
            scope.append(name);
    };
    for (const QString& t : tables)
        add(t);
    loaded = tables;
    for (const char* command : {"UNINDEX", "UNINSTALL", "INSTALL", "UPGRADE", "INDEX"}) {
        const QString name = QString::fromLatin1(command);
        for (int n = 1; n <= ini.MaxStep(prefix, name); ++n) {
            const TSetupStep step = ini.Step(prefix, name, n);
            const QString ext = QFileInfo(step.FileName).suffix().toUpper();
            if (ext == QStringLiteral("CDS")) {
                const QString table = step.Field4.trimmed();
                if (table.contains(u'.'))
                    throw ERestoreRefused(Format(QStringLiteral("แฟ้ม %s นำข้อมูลลงตาราง %s ของฐานข้อมูลที่ระบุชื่อ"),
                                                 {step.FileName, table}));
                add(table);
                loaded.append(table);
                continue;
            }
            if (ext != QStringLiteral("SQL") || step.FileName.isEmpty())
                continue;
            const QString scriptFile = ini.StepFile(ZuvelAliasTradeName, step.FileName);
            if (!QFileInfo(scriptFile).isFile())
                continue;
            const TScriptTranslation translation = ReadScriptTranslation(
                step.Field4.isEmpty() ? QString() : ini.RelativeFile(step.Field4), ZuvelAliasTradeName);
            QString placeholder;
            const QStringList keys = step.Field5.isEmpty()
                                         ? QStringList()
                                         : repeatKeys(conn, ini.RelativeFile(step.Field5), placeholder);
            TScriptReading reading;
            try {
                reading = ReadSqlScriptFile(conn, scriptFile, {}, translation);
            } catch (const std::exception&) {
                continue; // the runner reports the file it cannot read
            }
            for (const TScriptStatement& statement : reading.Statements) {
                if (statement.SessionText.isEmpty())
                    continue;
                QStringList texts{statement.SessionText};
                if (!keys.isEmpty()) {
                    texts.clear();
                    for (const QString& key : keys)
                        texts.append(TZuvelWin32::ChangeString(statement.SessionText, placeholder, key));
                }
                for (const QString& text : texts) {
                    const TReachedStatement taken =
                        reached(text, SessionReadingRules(statement.Rules, statement.AsWritten), reach);
                    if (!taken.problem.isEmpty())
                        throw ERestoreRefused(Format(QStringLiteral("ไม่ทำคำสั่งในแฟ้ม %s บรรทัด %d"),
                                                     {scriptFile, statement.FirstLine + 1}) +
                                              kCrLf + taken.problem + kCrLf + text.trimmed());
                    if (!taken.temporary.isEmpty())
                        temporary.append(taken.temporary);
                    // DROP TEMPORARY TABLE names no target: its names end the temporary tables.
                    for (const QString& dropped : taken.droppedTemporary)
                        temporary.removeOne(dropped);
                    const bool drops = taken.dropsTables;
                    for (const TStatementTarget& target : taken.targets) {
                        if (!target.Schema.isEmpty() &&
                            target.Schema.compare(database, Qt::CaseInsensitive) != 0)
                            continue;
                        // The session's temporary table of the name hides the database's.
                        const qsizetype made = temporary.indexOf(target.Name);
                        if (made >= 0) {
                            if (drops)
                                temporary.removeAt(made);
                            continue;
                        }
                        add(target.Name);
                    }
                    for (const TColumnWrite& column : taken.unqualified)
                        for (const QString& table : columnTables(conn, column, database))
                            add(table);
                }
            }
        }
    }
    // The triggers the database has on tables in scope fire while the restore writes them: what
    // they write is in scope too.
    if (conn.DriverKind() != TDriverKind::MySql)
        return scope;
    const std::vector<QStringList> triggers = RestoreQueryRows(
        conn, QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_STATEMENT, SQL_MODE "
                             "FROM information_schema.TRIGGERS WHERE BINARY TRIGGER_SCHEMA = DATABASE()"));
    // A trigger's table is in scope by its name or, when the server tells names by case and the
    // database has no table of the scope's name, by its name in another case.
    const std::vector<QStringList> caseRows =
        RestoreQueryRows(conn, QStringLiteral("SELECT @@lower_case_table_names"));
    const bool exact = !caseRows.empty() && caseRows.front().value(0) == QStringLiteral("0");
    const auto inScope = [&](const QString& table) {
        for (const QString& name : scope)
            if (name == table || (name.compare(table, Qt::CaseInsensitive) == 0 &&
                                  !(exact && reach.LiveTables.contains(name))))
                return true;
        return false;
    };
    std::vector<bool> read(triggers.size(), false);
    for (bool grown = true; grown;) {
        grown = false;
        for (std::size_t i = 0; i < triggers.size(); ++i) {
            const QStringList& trigger = triggers[i];
            if (read[i] || !inScope(trigger.value(1)) ||
                trigger.value(0).startsWith(QStringLiteral("ZVGUARD$"), Qt::CaseInsensitive))
                continue;
            read[i] = true;
            TScriptRules rules;
            rules.Dialect = TScriptDialect::MariaDb;
            rules.SqlMode = trigger.value(3).toUpper();
            const QString text = QStringLiteral("CREATE TRIGGER ") + MariaQuotedName(trigger.value(0)) +
                                 QStringLiteral(" AFTER INSERT ON ") + MariaQuotedName(trigger.value(1)) +
                                 QStringLiteral(" FOR EACH ROW ") + trigger.value(2);
            const TReachedStatement taken = reached(text, rules, reach);
            if (!taken.problem.isEmpty())
                throw ERestoreRefused(Format(QStringLiteral("ไม่นำข้อมูลกลับเพราะทริกเกอร์ %s ของตาราง %s"),
                                             {trigger.value(0), trigger.value(1)}) +
                                      kCrLf + taken.problem + kCrLf + trigger.value(2).trimmed());
            const qsizetype before = scope.size();
            for (const TStatementTarget& target : taken.targets)
                if (target.Schema.isEmpty() || target.Schema.compare(database, Qt::CaseInsensitive) == 0)
                    add(target.Name);
            for (const TColumnWrite& column : taken.unqualified)
                for (const QString& table : columnTables(conn, column, database))
                    add(table);
            grown = grown || scope.size() > before;
        }
    }
    return scope;
}

// While the work runs on a copy of the database, the boxes of the setup commands name the
// database itself where the server named the copy.
class TLiveTextSink : public TMessageSink {
public:
    explicit TLiveTextSink(const TRestoreStage& stage) : m_stage(stage), m_inner(&MessageSink()) {
        m_replaced = SetMessageSink(this);
    }
    ~TLiveTextSink() override { SetMessageSink(m_replaced); }
    TLiveTextSink(const TLiveTextSink&) = delete;
    TLiveTextSink& operator=(const TLiveTextSink&) = delete;

    TModalResult ShowMessageBox(const MessageRequest& request) override {
        MessageRequest live = request;
        live.text = m_stage.LiveText(request.text);
        return m_inner->ShowMessageBox(live);
    }

private:
    const TRestoreStage& m_stage;
    TMessageSink* m_inner;
    TMessageSink* m_replaced = nullptr;
};

// While the work runs, each statement of the setup scripts sent on the work's connection is
// taken as the restore takes it (reached): one that would reach outside is refused; dropped is
// told the trigger each one that is run drops by name.
class TScriptReachGuard {
public:
    TScriptReachGuard(TSQLConnection& work, const TReach& reach,
                      std::function<void(const QString&)> dropped) {
        // The copy's tables are read again after a statement that may make, drop or rename one.
        m_replaced = SetScriptStatementHook([this, &work, reach, dropped = std::move(dropped),
                                             temporary = QStringList(),
                                             tables = std::optional<QStringList>()](
                                                TSQLConnection& conn, const QString& text,
                                                const TScriptRules& rules) mutable -> QString {
            if (&conn != &work)
                return text;
            const auto workTables = [&] {
                if (!tables) {
                    tables.emplace();
                    for (const QStringList& row : RestoreQueryRows(
                             work, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                  "WHERE TABLE_SCHEMA = DATABASE()")))
                        tables->append(row.value(0));
                }
                return *tables;
            };
            const TReachedStatement taken = reached(text, rules, reach, workTables, temporary);
            static const QRegularExpression rows(
                QStringLiteral("^\\s*(INSERT|REPLACE|UPDATE|DELETE|SELECT|SET(?!\\s+STATEMENT)|DO|LOAD)\\b"),
                QRegularExpression::CaseInsensitiveOption);
            if (!rows.match(text).hasMatch())
                tables.reset();
            if (!taken.problem.isEmpty())
                throw EDatabaseError(taken.problem);
            if (!taken.temporary.isEmpty())
                temporary.append(taken.temporary);
            if (!taken.droppedTrigger.isEmpty())
                dropped(taken.droppedTrigger);
            return m_replaced ? m_replaced(conn, taken.text, rules) : taken.text;
        });
    }
    ~TScriptReachGuard() { SetScriptStatementHook(std::move(m_replaced)); }
    TScriptReachGuard(const TScriptReachGuard&) = delete;
    TScriptReachGuard& operator=(const TScriptReachGuard&) = delete;

private:
    TScriptStatementHook m_replaced;
};

// The work's session is still in the database its work goes to.
bool workStayed(TSQLConnection& work, const TReach& reach) {
    try {
        const std::vector<QStringList> rows = RestoreQueryRows(work, QStringLiteral("SELECT DATABASE()"));
        return !rows.empty() && rows.front().value(0) == reach.Work;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString RestoreDiskQuestion(int diskNo, const QString& folder) {
    return Format(QStringLiteral("โปรดใส่ดิสก์เก็บข้อมูลสำเนาลำดับที่ %d"), {diskNo}) + kCrLf +
           Format(QStringLiteral("ที่ %s แล้ว กด Enter"), {folder});
}

namespace {

// Asks for the disk until its marker is in the folder; false when the user cancels.
bool askForDisk(int diskNo, const QString& folder) {
    TModalResult answer = mrOk;
    do
        answer = MessageDlg(RestoreDiskQuestion(diskNo, folder), mtInformation, mbOKCancel);
    while (answer == mrOk && FindFileNoCase(folder, BackupDiskMarker(diskNo)).isEmpty());
    return answer == mrOk;
}

} // namespace

TZuvelRestore::TZuvelRestore(QWidget* owner, TSQLConnection* connection)
    : m_owner(owner), m_connection(connection), m_work(connection) {}

TZuvelRestore::~TZuvelRestore() {
    if (!m_staging.isEmpty())
        DeleteDir(m_staging, QStringLiteral("*.*"), true);
}

void TZuvelRestore::refuseSet(const QString& problem) {
    const QString text = QStringLiteral("รายละเอียดในแฟ้มข้อมูลสำเนาไม่ครบถ้วน") + kCrLf + problem + kCrLf +
                         QStringLiteral("ไม่สามารถนำข้อมูลกลับมาใช้งานได้");
    log(text);
    MessageDlg(text, mtError, mbOK);
}

void TZuvelRestore::log(const QString& text) const {
    TZuvelDbLog::WriteLogFile(nullptr, ZuvelDataBaseName, ZuvelAliasName, ZuvelUserName, text);
}

bool TZuvelRestore::runSetup(const QString& Prefix, const QString& CommandIni, const QString& Command,
                             bool ShowErrors) {
    return ExecSetupCommand(m_owner, *m_work, Prefix, CommandIni, Command, rstrCreateDBMS, false, ShowErrors);
}

QString TZuvelRestore::gatherSet(const QString& folder) {
    if (!FindFileNoCase(folder, kBackupEndFile).isEmpty() ||
        !FindFileNoCase(folder, kBackupErrFile).isEmpty())
        return folder;
    // A set spread over disks: every disk is copied aside before the set is judged.
    if (m_staging.isEmpty()) {
        m_staging = BackupFolderOf(TZuvelWin32::GetZuvelTempFileName(TZuvelWin32::GetWindowsTempPath(), {}));
        if (!QDir().mkpath(m_staging))
            throw EInOutError(0, Format(QStringLiteral("ไม่สามารถสร้าง Directory %s"), {m_staging}));
    } else {
        DeleteDirContent(m_staging);
    }
    int diskNo = 1;
    for (;;) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : names) {
            const QString target = m_staging + name;
            QFile::remove(target);
            if (!QFile::copy(folder + name, target))
                throw EInOutError(0, Format(QStringLiteral("พบข้อผิดพลาดขณะทำการสร้างแฟ้ม %s"), {name}));
        }
        const TBackupSetIndex index = IndexBackupFiles(names);
        if (index.HasEnd || index.HasErr)
            return m_staging;
        if (!askForDisk(++diskNo, folder))
            return {};
    }
}

bool TZuvelRestore::PerformRestore(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                                   std::int32_t Mode, QString& Message) {
    const QString folder = BackupFolderOf(Folder);
    log(Format(QStringLiteral("ทำการนำข้อมูลจาก %s กลับมาใช้งาน"), {folder}));
    const TCommandIni ini(CommandIni);
    const QStringList tables = ini.UserTables(Prefix);
    QString setFolder;
    TBackupInformation info;
    for (;;) {
        if (!askForDisk(1, folder))
            return false;
        const QString infoFile = FindFileNoCase(folder, kBackupInfoFile);
        if (infoFile.isEmpty()) {
            MessageDlg(QStringLiteral("ไม่พบแฟ้มเก็บรายละเอียดข้อมูลสำเนา") + kCrLf +
                           Format(QStringLiteral("%s"), {QString(folder + kBackupInfoFile)}),
                       mtInformation, {mbOK, mbHelp}, 300);
            return false;
        }
        info = ReadBackupInformationFile(infoFile);
        const QString version = GetBackupVersion(folder);
        if (info.BackupDate.isEmpty()) {
            MessageDlg(QStringLiteral("รายละเอียดในแฟ้มข้อมูลสำเนาไม่ครบถ้วน"), mtError, {mbOK, mbHelp}, 300);
            return false;
        }
        const QStringList lines{
            QStringLiteral("ข้อมูลที่จะนำกลับมาใช้งานถูกสำเนาจาก"),
            Format(QStringLiteral("ฐานข้อมูล %s"), {info.DataBaseName}),
            Format(QStringLiteral("รุ่นข้อมูล %s"), {version}),
            Format(QStringLiteral("ชื่อบริษัท(ไทย) %s"), {info.ThaiCompanyName}),
            Format(QStringLiteral("ชื่อบริษัท(อังกฤษ) %s"), {info.EnglishCompanyName}),
            Format(QStringLiteral("สำเนาโดย %s"), {info.UserName}),
            Format(QStringLiteral("เมื่อวันที่ %s"), {info.BackupDate}),
            Format(QStringLiteral("เวลา %s"), {info.BackupTime}),
            Format(QStringLiteral("รหัสประจำข้อมูล %s"), {info.DataID}),
            Format(QStringLiteral("ข้อมูลจำเพาะ %s"), {info.DataStamp}),
        };
        if (MessageDlg(lines.join(kCrLf), mtConfirmation, mbOKCancel) != mrOk)
            continue; // another set may be put in
        // Every disk is read and the whole set checked before the database is touched.
        setFolder = gatherSet(folder);
        if (setFolder.isEmpty())
            return false;
        const TBackupSetCheck check = CheckBackupSet(setFolder, tables);
        if (!check.Ok) {
            refuseSet(check.Problem);
            return false;
        }
        m_tableRows = check.TableRows;
        break;
    }

    DisConnectDBMS(*m_connection);
    ExecBackupMDB(ZuvelAliasName);
    if (Isdbx(ZuvelAliasName))
        ConnectDBMS(*m_connection, ZuvelAliasName, true);
    else {
        try {
            m_connection->Open();
        } catch (const std::exception& e) {
            MessageDlg(TZuvelApplication::ExceptionMessage(e), mtError, mbOK);
        }
    }
    if (!m_connection->Connected())
        return false;

    if (NeedDropTable(Prefix, CommandIni) && !IsSameProduct(Prefix, CommandIni)) {
        MessageDlg(QStringLiteral("ข้อมูลที่ต้องการนำกลับเป็นคนละฐานข้อมูลกับข้อมูลสำรอง") + kCrLf +
                       QStringLiteral("ไม่สามารถนำข้อมูลกลับมาใช้งานได้"),
                   mtError, mbOK);
        return false;
    }

    std::unique_ptr<TRestoreStage> stage;
    TReach reach;
    try {
        reach = reachOf(*m_connection);
        QStringList loaded;
        const QStringList scope = restoreScope(*m_connection, Prefix, CommandIni, tables, reach, loaded);
        stage = std::make_unique<TRestoreStage>(*m_connection, scope, loaded);
    } catch (const ERestoreRefused& e) {
        // Refused before the stage: nothing was changed.
        log(e.Problem);
        MessageDlg(e.Problem, mtError, mbOK);
        const QString text =
            QStringLiteral("นำข้อมูลกลับมาใช้งานไม่สำเร็จ ข้อมูลเดิมในฐานข้อมูลยังอยู่ครบ ไม่มีการเปลี่ยนแปลง");
        log(text);
        MessageDlg(text, mtInformation, mbOK);
        return false;
    } catch (const std::exception& e) {
        const QString text = TZuvelApplication::ExceptionMessage(e);
        log(text);
        MessageDlg(text, mtError, mbOK);
        return false;
    }
    bool result = false;
    bool stayed = false;
    {
        // The work goes back to the connection and the folder is remembered, also when it throws.
        struct WorkOnCopy {
            TZuvelRestore& restore;
            const QString& folder;
            ~WorkOnCopy() {
                restore.m_work = restore.m_connection;
                restore.m_stage = nullptr;
                MyZuvelRegistry->WriteRegistryString({}, QStringLiteral("SaveConfig"),
                                                     QStringLiteral("BackupDirectory"), folder);
            }
        } workOnCopy{*this, Folder};
        m_work = &stage->Conn();
        m_stage = stage.get();
        const TLiveTextSink liveText(*stage);
        if (m_work != m_connection)
            reach.Work = RestoreQueryRows(*m_work, QStringLiteral("SELECT DATABASE()")).front().value(0);
        TRestoreStage& work = *stage;
        const TScriptReachGuard guard(*m_work, reach,
                                      [&work](const QString& trigger) { work.TriggerDropped(trigger); });
        result = rebuild(Prefix, CommandIni, setFolder, tables, Mode, info.DataID, Message);
        // A failed work may leave the database as it was only when it stayed in its own.
        stayed = result || reach.Sqlite || workStayed(*m_work, reach);
    }
    if (result) {
        try {
            stage->Swap();
        } catch (const std::exception& e) {
            result = false;
            const QString text = TZuvelApplication::ExceptionMessage(e);
            log(text);
            MessageDlg(text, mtError, mbOK);
        }
    }
    bool putBack = true;
    if (!result && !stage->Swapped()) {
        try {
            stage->Undo();
        } catch (const std::exception& e) {
            putBack = false;
            const QString text =
                QStringLiteral("นำข้อมูลเดิมกลับคืนไม่สำเร็จ ข้อมูลเดิมจะถูกนำกลับคืนเมื่อสำรองหรือนำข้อมูลกลับมาใช้งานครั้งต่อไป") +
                kCrLf + TZuvelApplication::ExceptionMessage(e);
            log(text);
            MessageDlg(text, mtError, mbOK);
        }
    }
    const bool changed = result || stage->Swapped() || !stage->Undoable() || !putBack || !stayed;
    stage.reset();
    if (result) {
        log(QStringLiteral("นำข้อมูลกลับมาใช้งานเรียบร้อยแล้ว"));
    } else if (!changed) {
        const QString text =
            QStringLiteral("นำข้อมูลกลับมาใช้งานไม่สำเร็จ ข้อมูลเดิมในฐานข้อมูลยังอยู่ครบ ไม่มีการเปลี่ยนแปลง");
        log(text);
        MessageDlg(text, mtInformation, mbOK);
    } else {
        log(QStringLiteral("นำข้อมูลกลับมาใช้งานไม่สำเร็จ"));
    }
    return result;
}

bool TZuvelRestore::rebuild(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                            const QStringList& tables, std::int32_t Mode, const QString& DataID,
                            QString& Message) {
    if (NeedDropTable(Prefix, CommandIni)) {
        runSetup(Prefix, CommandIni, QStringLiteral("UNINDEX"), false);
        if (!runSetup(Prefix, CommandIni, QStringLiteral("UNINSTALL"), true))
            return false;
    }
    if (!runSetup(Prefix, CommandIni, QStringLiteral("INSTALL"), true))
        return false;
    if (Mode == 1 && !DeleteData(Prefix, CommandIni))
        return false;
    if (Mode == 2 && !runSetup(Prefix, CommandIni, QStringLiteral("UPGRADE"), true))
        return false;

    m_progress = std::make_unique<TfmShowProgress>(m_owner);
    fmShowProgress = m_progress.get();
    m_progress->PutMaxProgress(static_cast<std::int32_t>(tables.size()));
    m_progress->PutFormCaption(QStringLiteral("นำสำเนาข้อมูลกลับมาใช้งาน"));
    m_progress->Show();
    bool result = true;
    try {
        for (const QString& table : tables) {
            m_progress->PutLabel(Format(QStringLiteral("กำลังนำสำเนาแฟ้ม %s กลับมาใช้งาน......."), {table}));
            m_progress->NextStep();
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            if (!FindFileNoCase(Folder, BackupTableFile({}, table, 1)).isEmpty() &&
                !CopyBackupFile2Database(m_owner, Folder, table, Message)) {
                result = false;
                break;
            }
        }
        if (result) {
            TSQLQuery stamp(m_work);
            stamp.SetSQLText(QStringLiteral("UPDATE ZUVELVERSION SET VER_DATA_ID = :DATAID"));
            stamp.ParamByName(QStringLiteral("DATAID")).SetAsString(DataID);
            try {
                stamp.ExecSQL();
            } catch (const std::exception& e) {
                MessageDlg(TZuvelApplication::ExceptionMessage(e), mtError, mbOK);
            }
            m_progress->NextStep();
        }
    } catch (...) {
        m_progress->Hide();
        m_progress.reset();
        throw;
    }
    m_progress->Hide();
    m_progress.reset();
    // The indexes are made on the loaded copy, before it replaces the database.
    return result && runSetup(Prefix, CommandIni, QStringLiteral("INDEX"), true);
}

QString TZuvelRestore::GetBackupVersion(const QString& Folder) {
    const QString file = FindFileNoCase(BackupFolderOf(Folder), QStringLiteral("Zuvelversion-0001.Cds"));
    if (file.isEmpty())
        return {};
    try {
        TClientDataSet cds;
        cds.LoadFromFile(file);
        cds.First();
        if (cds.Eof())
            return {};
        const TField* f = cds.FindField(QStringLiteral("VER_DESC"));
        return f ? f->AsString() : QString();
    } catch (const std::exception&) {
        return {};
    }
}

bool TZuvelRestore::DeleteData(const QString& Prefix, const QString& CommandIni) {
    const QStringList tables = TCommandIni(CommandIni).UserTables(Prefix);
    for (qsizetype i = tables.size() - 1; i >= 0; --i) {
        const QString& table = tables.at(i);
        if (!zvmaint::IsPlainIdentifier(table))
            return false;
        try {
            if (CountData(*m_work,
                          Format(QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM %s"), {table})) > 0 &&
                !RunExecSQL(*m_work, Format(QStringLiteral("DELETE FROM %s"), {table}), true))
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

bool TZuvelRestore::ImportFromCdsFile(const QString& FileName, const QString& Table) {
    const QString name = ExtractFileNameOnly(FileName);
    const QString shown = QFileInfo(FileName).fileName();
    const auto known = m_tableRows.find(Table.toUpper());
    const std::int64_t total = known != m_tableRows.end() ? known->second : -1;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBackupSetDamaged(BackupFileUnreadable(shown, file.errorString()));
    // Faults of the file refuse the set; faults of the database fail the loading.
    std::optional<TDataPacketReader> reader;
    try {
        reader.emplace(file, FileName);
    } catch (const std::exception& e) {
        throw EBackupSetDamaged(BackupFileUnreadable(shown, QString::fromUtf8(e.what())));
    }
    if (!m_inserter || !m_inserter->Fits(Table, reader->Fields())) {
        if (m_inserter)
            m_inserter->Flush();
        m_inserter = std::make_unique<zvmaint::TTableInserter>(*m_work, Table, reader->Fields(), 100,
                                                               zvmaint::TInsertSending::Ahead);
    }
    m_inserter->SetSource(shown);
    const std::int64_t before = m_inserter->RowsSent() - m_tableDone;
    m_inserter->OnBatch = [&](std::int64_t sent) {
        if (!m_progress)
            return;
        const std::int64_t done = sent - before;
        const std::int64_t all = total >= done ? total : done;
        m_progress->PutLabel(Format(QStringLiteral("%s.......(%d/%d : %f%%)"),
                                    {name, done, all, all > 0 ? done * 100.0 / all : 100.0}));
    };
    TPacketRow row;
    for (;;) {
        bool more = false;
        try {
            more = reader->ReadRow(row);
        } catch (const std::exception& e) {
            m_inserter->OnBatch = nullptr;
            throw EBackupSetDamaged(BackupFileUnreadable(shown, QString::fromUtf8(e.what())));
        }
        if (!more)
            break;
        ++m_tableDone;
        m_inserter->Add(row);
    }
    // The next file is read while the server stores these rows.
    m_inserter->SendHeld();
    m_inserter->OnBatch = nullptr;
    return true;
}

namespace {

// The name of an index line of SHOW CREATE TABLE ("KEY `a``b` (...)": a`b) after its keyword;
// empty when the line does not go on with a quoted name and a column list.
QString indexNameOf(const QString& line, qsizetype from) {
    if (from >= line.size() || line.at(from) != u'`')
        return {};
    QString name;
    for (qsizetype i = from + 1; i < line.size(); ++i) {
        if (line.at(i) != u'`') {
            name += line.at(i);
            continue;
        }
        if (i + 1 < line.size() && line.at(i + 1) == u'`') {
            name += u'`';
            ++i;
            continue;
        }
        return line.mid(i + 1).startsWith(QStringLiteral(" (")) ? name : QString();
    }
    return {};
}

// On a private MariaDB copy, an empty table without foreign keys is loaded with the session's
// unique and foreign key checks off: InnoDB then sorts the rows of the one transaction into the
// table and its indexes, and still refuses a duplicate key (at the latest when it commits).
// Its plain secondary indexes are dropped for the load and made again by MakeIndexes in one
// statement, which InnoDB builds faster from the loaded rows than along with them. Primary and
// unique keys stay, so the load refuses duplicates as before, and so do full-text indexes, an
// index a foreign key needs and every plain index before such one: the indexes come back in their
// order and with their definition as the table showed it.
class TBulkLoad {
public:
    TBulkLoad(TSQLConnection& conn, const QString& table, bool privateCopy) : m_conn(conn) {
        if (!privateCopy || conn.DriverKind() != TDriverKind::MySql || !zvmaint::IsPlainIdentifier(table))
            return;
        TSQLQuery q(&conn);
        q.SetSQLText(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS "
                           "WHERE CONSTRAINT_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = UPPER(:T)"));
        q.ParamByName(QStringLiteral("T")).SetAsString(table);
        q.Open();
        const bool foreignKeys = q.Fields(0).AsInteger() > 0;
        q.Close();
        if (foreignKeys)
            return;
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + table +
                     QStringLiteral(" LIMIT 1) T"));
        q.Open();
        const bool empty = q.Fields(0).AsInteger() == 0;
        q.Close();
        if (!empty)
            return;
        set(false);
        m_on = true;
        dropIndexes(table);
    }
    ~TBulkLoad() {
        if (!m_on)
            return;
        try {
            set(true);
        } catch (const std::exception&) {
            // The copy's connection goes with the copy.
        }
    }
    TBulkLoad(const TBulkLoad&) = delete;
    TBulkLoad& operator=(const TBulkLoad&) = delete;

    // The session's unique and foreign key checks are off for the load.
    bool ChecksOff() const { return m_on; }

    // Makes the dropped indexes again, after the rows are in. Throws when the server refuses.
    void MakeIndexes() {
        if (m_dropped.isEmpty())
            return;
        QStringList adds;
        for (const QString& definition : m_dropped)
            adds.append(QStringLiteral("ADD ") + definition);
        try {
            m_conn.ExecuteDirect(QStringLiteral("ALTER TABLE ") + m_table + u' ' +
                                 adds.join(QStringLiteral(", ")));
        } catch (const std::exception& e) {
            throw EDatabaseError(QStringLiteral("Cannot make the indexes of table %1 again: %2")
                                     .arg(m_table, QString::fromUtf8(e.what())));
        }
        m_dropped.clear();
    }

private:
    void set(bool checks) {
        TSQLQuery q(&m_conn);
        q.SetSQLText(checks ? QStringLiteral("SET SESSION unique_checks = 1, foreign_key_checks = 1")
                            : QStringLiteral("SET SESSION unique_checks = 0, foreign_key_checks = 0"));
        q.ExecSQL();
    }

    void dropIndexes(const QString& table) {
        const std::vector<QStringList> names = RestoreQueryRows(
            m_conn,
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                           "WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = UPPER(:T)"),
            table);
        if (names.size() != 1)
            return;
        const QString name = names.front().value(0);
        const QString quoted = MariaQuotedName(name);
        // Columns of each index, in order.
        std::map<QString, QStringList> columns;
        for (const QStringList& row : RestoreQueryRows(
                 m_conn,
                 QStringLiteral("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :T "
                                "ORDER BY INDEX_NAME, SEQ_IN_INDEX"),
                 name))
            columns[row.value(0)].append(row.value(1).toUpper());
        // Columns foreign keys of other tables refer to, in order: an index starting with them stays.
        std::map<QString, QStringList> referred;
        for (const QStringList& row : RestoreQueryRows(
                 m_conn,
                 QStringLiteral("SELECT CONCAT(TABLE_SCHEMA, '.', TABLE_NAME, '.', CONSTRAINT_NAME), "
                                "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                "WHERE REFERENCED_TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME = :T "
                                "ORDER BY 1, ORDINAL_POSITION"),
                 name))
            referred[row.value(0)].append(row.value(1).toUpper());
        const auto needed = [&](const QString& index) {
            const QStringList& cols = columns[index];
            for (const auto& [constraint, refs] : referred)
                if (cols.mid(0, refs.size()) == refs)
                    return true;
            return false;
        };

        const std::vector<QStringList> create =
            RestoreQueryRows(m_conn, QStringLiteral("SHOW CREATE TABLE ") + quoted, {});
        if (create.size() != 1)
            return;
        // Plain and spatial indexes keep the order they were made in: the plain ones after the
        // last that stays are the ones dropped.
        QStringList definitions;
        QStringList dropped;
        for (QString line : create.front().value(1).split(u'\n')) {
            line = line.trimmed();
            if (line.endsWith(u','))
                line.chop(1);
            const bool plain = line.startsWith(QStringLiteral("KEY "));
            if (!plain && !line.startsWith(QStringLiteral("SPATIAL KEY ")))
                continue;
            const QString index = plain ? indexNameOf(line, 4) : QString();
            if (index.isEmpty() || !columns.count(index) || needed(index)) {
                definitions.clear();
                dropped.clear();
                continue;
            }
            definitions.append(line);
            dropped.append(QStringLiteral("DROP INDEX ") + MariaQuotedName(index));
        }
        if (dropped.isEmpty())
            return;
        m_table = quoted;
        m_conn.ExecuteDirect(QStringLiteral("ALTER TABLE ") + quoted + u' ' +
                             dropped.join(QStringLiteral(", ")));
        m_dropped = definitions;
    }

    TSQLConnection& m_conn;
    bool m_on = false;
    QString m_table;       // quoted
    QStringList m_dropped; // definitions of the indexes dropped for the load
};

} // namespace

bool TZuvelRestore::CopyBackupFile2Database(QWidget* Owner, const QString& Folder, const QString& Table,
                                            QString& Message) {
    (void)Owner;
    (void)Message;
    // A load with the checks off learns of a duplicate key only at its commit, where the server
    // does not name it: such a failure is loaded again with the checks on, which names it.
    for (bool checksOff = m_work != m_connection;; checksOff = false) {
        QString current;
        m_inserter.reset();
        m_tableDone = 0;
        std::optional<TBulkLoad> bulk;              // checks back on after the transaction
        std::optional<TSqlTransaction> transaction; // rolled back after the inserter is gone
        bool committed = false;
        try {
            bulk.emplace(*m_work, Table, checksOff);
            transaction.emplace(*m_work, TTransactionJoin::Refuse, &ZuvelTranactionId);
            for (int n = 1;; ++n) {
                const QString next = FindFileNoCase(Folder, BackupTableFile({}, Table, n));
                if (next.isEmpty())
                    break;
                current = next;
                ImportFromCdsFile(current, Table);
            }
            if (m_inserter)
                m_inserter->Flush();
            const auto expected = m_tableRows.find(Table.toUpper());
            if (expected != m_tableRows.end() && expected->second != m_tableDone)
                throw EBackupSetDamaged(BackupRowsDiffer(Table.toUpper(), m_tableDone, expected->second));
            transaction->Commit();
            committed = true;
            m_inserter.reset();
            bulk->MakeIndexes();
            return true;
        } catch (const EBackupSetDamaged& e) {
            m_inserter.reset();
            transaction.reset();
            refuseSet(e.Problem);
            return false;
        } catch (const std::exception& e) {
            // A statement sent ahead fails while the next file is read: the file named is its own.
            // A table refused before its first file is named by that file.
            if (current.isEmpty())
                current = FindFileNoCase(Folder, BackupTableFile({}, Table, 1));
            const QString failed = m_inserter && !m_inserter->FailedSource().isEmpty()
                                       ? m_inserter->FailedSource()
                                       : QFileInfo(current).fileName();
            m_inserter.reset();
            transaction.reset();
            if (!committed && bulk && bulk->ChecksOff()) {
                try {
                    bulk->MakeIndexes(); // on the emptied table, for the load again
                    continue;
                } catch (const std::exception&) {
                    // reported below
                }
            }
            QString cause = TZuvelApplication::ExceptionMessage(e);
            if (m_stage) {
                cause = m_stage->LiveText(cause);
                // MariaDB names no table in some causes (a duplicate key): the live one is named.
                const QString live = m_stage->LiveTable(Table);
                const QRegularExpression named(QStringLiteral("(?<![\\w$])") +
                                                   QRegularExpression::escape(Table) +
                                                   QStringLiteral("(?![\\w$])"),
                                               QRegularExpression::CaseInsensitiveOption);
                if (!live.isEmpty() && !named.match(cause).hasMatch())
                    cause = live + QStringLiteral(": ") + cause;
            }
            const QString text =
                Format(QStringLiteral("พบข้อผิดพลาดขณะนำสำเนาแฟ้ม %s กลับมาใช้งาน"), {failed}) + kCrLf + cause;
            log(text);
            MessageDlg(text, mtError, mbOK);
            return false;
        }
    }
}

bool TZuvelRestore::ExistTableBySQL(const QString& Table, const QString& Field) {
    try {
        TSQLQuery q(m_work);
        q.SetSQLText(Format(QStringLiteral("SELECT %s FROM %s WHERE %s IS NULL"), {Field, Table, Field}));
        q.Open();
        q.Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TZuvelRestore::NeedDropTable(const QString& Prefix, const QString& CommandIni) {
    QStringList names;
    GetAllTableNames(*m_work, names);
    if (names.isEmpty())
        return ExistTableBySQL(QStringLiteral("USERTAB"), QStringLiteral("USER_KEY"));
    for (const QString& t : TCommandIni(CommandIni).UserTables(Prefix))
        if (names.contains(t, Qt::CaseInsensitive))
            return true;
    return false;
}

bool TZuvelRestore::IsSameProduct(const QString& Prefix, const QString& CommandIni) {
    QStringList names;
    GetAllTableNames(*m_work, names);
    if (names.isEmpty())
        return ExistTableBySQL(QStringLiteral("USERTAB"), QStringLiteral("USER_KEY"));
    const QStringList prevent = TCommandIni(CommandIni).PreventTables(Prefix);
    if (prevent.isEmpty())
        return false;
    for (const QString& t : prevent)
        if (!names.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}
