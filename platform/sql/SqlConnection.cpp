/*
 * Implements TSQLConnection. It picks a driver kind from the trade and driver names, then opens
 * either a direct MariaDB session (MySql kind) or a Qt QSqlDatabase registered under a unique name
 * (SQLite, Firebird, ODBC). Transactions, statements, scripts and catalogue look-ups then run on
 * whichever is open. d->maria and d->handle are the two alternatives; d->sqlite keeps the raw
 * SQLite handle for autocommit checks and script runs. Every open and close takes a new number
 * from sqlimpl::nextSession. Statements and transaction steps are timed and passed to reportTrace
 * before a failure throws ESQLError.
 */
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlInternal.h"
#include "platform/sql/SqlMaria.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <mysql.h>
#include <sqlite3.h>

namespace zv {

// The driver name settles ODBC before the trade name is looked at. An empty trade counts as MySQL.
// For an unknown trade, a Firebird or InterBase driver name still gives Firebird: trade "X" with
// driver "firebird" gives Firebird.
TDriverKind DriverKindOf(const QString& tradeName, const QString& driverNameParam) {
    const QString driver = UpperCase(Trim(driverNameParam));
    if (driver == u"ADO" || driver == u"OPENODBCACCESS" || driver == u"DBXMSJETACCESS")
        return TDriverKind::Odbc;
    const QString trade = UpperCase(Trim(tradeName));
    if (trade.isEmpty() || trade == u"MYSQL")
        return TDriverKind::MySql;
    if (trade == u"SQLITE")
        return TDriverKind::Sqlite;
    if (trade == u"FIREBIRD" || trade == u"INTERBASE")
        return TDriverKind::Firebird;
    if (driver == u"FIREBIRD" || driver == u"INTERBASE")
        return TDriverKind::Firebird;
    return TDriverKind::Unknown;
}

QString QtDriverOf(TDriverKind kind) {
    switch (kind) {
    case TDriverKind::MySql:
        return QStringLiteral("QMYSQL");
    case TDriverKind::Sqlite:
        return QStringLiteral("QSQLITE");
    case TDriverKind::Firebird:
        return QStringLiteral("QIBASE");
    case TDriverKind::Odbc:
        return QStringLiteral("QODBC");
    case TDriverKind::Unknown:
        break;
    }
    return {};
}

// NUL characters are dropped and each single quote is doubled, so O'Brien becomes O''Brien. The
// kind is unused.
QString SqlEscapeLiteral(TDriverKind, const QString& text) {
    // The same for every database: inside a literal none has escapes but the doubled quote
    // (MariaDB sessions keep NO_BACKSLASH_ESCAPES and utf8mb4, see sqlimpl::MariaResult::run).
    const QString whole = sqlimpl::wholeCharacters(text);
    QString out;
    // The eight extra characters leave room for a few doubled quotes without a reallocation.
    out.reserve(whole.size() + 8);
    for (const QChar c : whole) {
        if (c == QChar(0)) // statement text ends at a NUL for SQLite and Firebird; no driver keeps it
            continue;
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    return out;
}

QString SqlQuoteLiteral(TDriverKind kind, const QString& text) {
    return u'\'' + SqlEscapeLiteral(kind, text) + u'\'';
}

namespace {

// Whether Qt has the driver; a driver once found stays (plugins are not unloaded).
bool driverAvailable(TDriverKind kind, const QString& qtDriver) {
    // There is one flag per kind, indexed by the enum value. Only a found driver is remembered, so
    // a missing driver is asked about again on every call.
    static std::atomic<bool> found[int(TDriverKind::Odbc) + 1];
    std::atomic<bool>& known = found[int(kind)];
    if (known.load(std::memory_order_relaxed))
        return true;
    const bool available = QSqlDatabase::isDriverAvailable(qtDriver);
    if (available)
        known.store(true, std::memory_order_relaxed);
    return available;
}

// Runs a statement of the connection itself on a MariaDB session; false with the message.
bool runMaria(sqlimpl::MariaSession* session, const QByteArray& sql, QString& error) {
    // Only success and the failure message are used; the statement's result is discarded.
    sqlimpl::MariaResult r;
    sqlimpl::MariaFailure f;
    if (r.run(session, sql, f))
        return true;
    error = f.message;
    return false;
}

} // namespace

bool TSQLConnection::Impl::endTransaction(bool commit, QString& error) {
    // On MariaDB, COMMIT and ROLLBACK are plain statements; the nested flag is not involved.
    if (maria)
        return runMaria(maria, commit ? QByteArrayLiteral("COMMIT") : QByteArrayLiteral("ROLLBACK"), error);
    QSqlDatabase database = db();
    // nested marks a savepoint taken inside a transaction that a statement began. Commit releases
    // it; rollback rolls back to it and then releases it, so the outer transaction carries on. The
    // flag is cleared first, so it is reset even when the statement fails.
    if (nested) {
        nested = false;
        QSqlQuery q(database);
        const bool ok = commit ? q.exec(QStringLiteral("RELEASE ZV_NESTED"))
                               : q.exec(QStringLiteral("ROLLBACK TO ZV_NESTED")) &&
                                     q.exec(QStringLiteral("RELEASE ZV_NESTED"));
        if (!ok)
            error = sqlimpl::errorText(q.lastError());
        return ok;
    }
    const bool ok = commit ? database.commit() : database.rollback();
    if (!ok)
        error = sqlimpl::errorText(database.lastError());
    return ok;
}

// Does nothing if no Qt connection is registered. The handle is closed and replaced by an empty
// one before removeDatabase, because Qt warns when a connection is removed while copies of it are
// still in use. owner is cleared so the next open registers anew.
void TSQLConnection::Impl::unregister() {
    if (qtName.isEmpty())
        return;
    handle.close();
    handle = QSqlDatabase();
    QSqlDatabase::removeDatabase(qtName);
    qtName.clear();
    qtDriver.clear();
    owner = nullptr;
}

TSQLConnection::TSQLConnection() : d(std::make_unique<Impl>()) {}

// Closes the connection first, then detaches the remaining queries and clears their connection
// pointer so they do not reach a destroyed connection. Iterating over a copy keeps the loop valid
// if detaching changes d->queries.
TSQLConnection::~TSQLConnection() {
    try {
        SetConnected(false);
    } catch (...) { // closing never reports from a destructor
    }
    for (TSQLQuery* q : std::set<TSQLQuery*>(d->queries)) {
        q->detach();
        q->m_connection = nullptr;
    }
    d->unregister();
}

// Params lines have the form Name=Value. The name is trimmed and compared case-insensitively, the
// value is returned untrimmed, the first match wins, and a missing name gives an empty string. "
// Database = x" returns " x".
QString TSQLConnection::ParamValue(const QString& name) const {
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && SameText(TrimView(QStringView(line).left(eq)), name))
            return line.mid(eq + 1);
    }
    return {};
}

TDriverKind TSQLConnection::DriverKind() const {
    return DriverKindOf(DriverName, ParamValue(QStringLiteral("DriverName")));
}

bool TSQLConnection::Connected() const {
    return d->open;
}

// When closing, the order is: detach the queries, roll back an open transaction ignoring its
// error, then close the session.
void TSQLConnection::SetConnected(bool value) {
    if (value == d->open)
        return;
    if (!value) {
        for (TSQLQuery* q : std::set<TSQLQuery*>(d->queries))
            q->detach();
        if (d->inTransaction) {
            QString ignored;
            d->endTransaction(false, ignored);
            d->inTransaction = false;
            d->transactionId = 0;
        }
        d->sqlite = nullptr;
        if (d->maria) {
            sqlimpl::mariaClose(d->maria);
            d->maria = nullptr;
        } else if (QThread::currentThread() == d->owner) {
            d->handle.close(); // stays registered for the next open
        } else {
            d->unregister();
        }
        d->open = false;
        // Closing also moves to a new session number.
        d->session = sqlimpl::nextSession();
        return;
    }

    const TDriverKind kind = DriverKind();
    // An empty trade name is reported as MYSQL, matching DriverKindOf.
    const QString trade = DriverName.isEmpty() ? QStringLiteral("MYSQL") : UpperCase(DriverName);
    if (kind == TDriverKind::Unknown)
        throw ESQLError(QStringLiteral("No database driver is known for the trade name %1").arg(trade), {});
    if (kind == TDriverKind::MySql) {
        // MariaDB goes through its client library directly; a Qt connection of before goes.
        d->unregister();
        sqlimpl::MariaLogin login;
        sqlimpl::mariaHost(ParamValue(QStringLiteral("HostName")), login);
        login.user = ParamValue(QStringLiteral("User_Name"));
        login.password = ParamValue(QStringLiteral("Password"));
        login.database = ParamValue(QStringLiteral("Database"));
        sqlimpl::MariaFailure failure;
        d->maria = sqlimpl::mariaConnect(login, failure);
        if (!d->maria) {
            // A failed connect that gives no reason gets a message naming the database.
            if (failure.message.isEmpty())
                failure.message = QStringLiteral("Cannot open the database %1").arg(login.database);
            throw ESQLError(failure.message, {}, failure.code);
        }
        d->kind = kind;
        d->sqlite = nullptr;
        d->open = true;
        d->session = sqlimpl::nextSession();
        return;
    }
    const QString qtDriver = QtDriverOf(kind);
    if (!driverAvailable(kind, qtDriver))
        throw ESQLError(
            QStringLiteral("The database driver %1 needed for %2 is not installed").arg(qtDriver, trade), {});

    // The name is registered again if the driver changed, or if the current thread is not the one
    // that added it; Qt ties a connection to the thread that created it.
    if (!d->qtName.isEmpty() && (d->qtDriver != qtDriver || QThread::currentThread() != d->owner))
        d->unregister();
    if (d->qtName.isEmpty()) {
        // The counter is shared by all connections, so names run zvsql-1, zvsql-2 and so on, and
        // never repeat within a process.
        static std::atomic<std::uint64_t> serial{0};
        d->qtName = QStringLiteral("zvsql-%1").arg(++serial);
        d->handle = QSqlDatabase::addDatabase(qtDriver, d->qtName);
        d->qtDriver = qtDriver;
        d->owner = QThread::currentThread();
    }
    QString failure;
    {
        QSqlDatabase& db = d->handle;
        QStringList options;
        QString database = ParamValue(QStringLiteral("Database"));
        // Host and port are reset on every open; Firebird sets its host again below.
        db.setHostName(QString()); // nothing of an earlier open stays
        db.setPort(-1);
        db.setUserName(ParamValue(QStringLiteral("User_Name")));
        db.setPassword(ParamValue(QStringLiteral("Password")));
        switch (kind) {
        case TDriverKind::Sqlite:
            // A relative SQLite path is resolved against BaseDirectory: "data.db" becomes
            // BaseDirectory/data.db. ":memory:", "file:" URIs and absolute paths are kept as
            // given.
            if (!database.isEmpty() && database != u":memory:" && !database.startsWith(u"file:") &&
                QDir::isRelativePath(database) && !BaseDirectory.isEmpty())
                database = QDir(BaseDirectory).filePath(database);
            // SQLite waits up to 10000 ms for a lock held elsewhere before it reports busy.
            options.append(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            break;
        case TDriverKind::Firebird:
            if (!Trim(ParamValue(QStringLiteral("HostName"))).isEmpty())
                db.setHostName(Trim(ParamValue(QStringLiteral("HostName"))));
            options.append(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            break;
        case TDriverKind::MySql:
        case TDriverKind::Odbc:
        case TDriverKind::Unknown:
            break;
        }
        db.setDatabaseName(database);
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            failure = sqlimpl::errorText(db.lastError());
            if (failure.isEmpty())
                failure = QStringLiteral("Cannot open the database %1").arg(database);
        }
    }
    // A failed open removes the registration, so the next attempt starts from a new name.
    if (!failure.isEmpty()) {
        d->unregister();
        throw ESQLError(failure, {});
    }
    d->kind = kind;
    d->sqlite = kind == TDriverKind::Sqlite ? sqlimpl::sqliteHandle(d->handle) : nullptr;
    d->open = true;
    d->session = sqlimpl::nextSession();
}

// Opens the connection if needed. A second StartTransaction while one is active throws.
void TSQLConnection::StartTransaction(const TTransactionDesc& desc) {
    Open();
    if (d->inTransaction)
        throw ESQLError(QStringLiteral("A transaction is already active"), {});
    // READ COMMITTED sets nothing. DIRTYREAD maps to READ UNCOMMITTED and every other level to
    // REPEATABLE READ; the SET runs before the transaction starts and is not timed.
    if (d->kind == TDriverKind::MySql && desc.IsolationLevel != xilREADCOMMITTED) {
        const QString level = desc.IsolationLevel == xilDIRTYREAD ? QStringLiteral("READ UNCOMMITTED")
                                                                  : QStringLiteral("REPEATABLE READ");
        ExecuteDirect(QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + level);
    }
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    QString error;
    if (d->maria) {
        ok = runMaria(d->maria, QByteArrayLiteral("START TRANSACTION"), error);
    } else if (d->kind == TDriverKind::Sqlite) {
        // The write lock is taken at the start, waiting out the busy time-out: a deferred
        // transaction that reads and then writes fails at once when another program writes.
        // Inside a transaction that a statement began, it is a savepoint of that one.
        QSqlQuery q(d->db());
        // An autocommit value of 0 means a statement already began a transaction, so a savepoint
        // is taken inside it.
        d->nested = d->sqlite && sqlite3_get_autocommit(d->sqlite) == 0;
        ok = q.exec(d->nested ? QStringLiteral("SAVEPOINT ZV_NESTED") : QStringLiteral("BEGIN IMMEDIATE"));
        if (!ok) {
            d->nested = false;
            error = sqlimpl::errorText(q.lastError());
        }
    } else {
        QSqlDatabase db = d->db();
        ok = db.transaction();
        if (!ok)
            error = sqlimpl::errorText(db.lastError());
    }
    // The step is traced whether or not it succeeded, then a failure throws; inTransaction stays
    // false.
    sqlimpl::reportTrace(this, QStringLiteral("START TRANSACTION"), timer.nsecsElapsed(), ok, error);
    if (!ok)
        throw ESQLError(error, QStringLiteral("START TRANSACTION"));
    d->inTransaction = true;
    d->transactionId = desc.TransactionID;
}

// Unlike Rollback, Commit throws when no transaction is active.
void TSQLConnection::Commit(const TTransactionDesc&) {
    if (!d->open || !d->inTransaction)
        throw ESQLError(QStringLiteral("No transaction is active"), QStringLiteral("COMMIT"));
    QElapsedTimer timer;
    timer.start();
    QString error;
    const bool ok = d->endTransaction(true, error);
    sqlimpl::reportTrace(this, QStringLiteral("COMMIT"), timer.nsecsElapsed(), ok, error);
    if (!ok) // the transaction stays open so that the caller can roll it back
        throw ESQLError(error, QStringLiteral("COMMIT"));
    d->inTransaction = false;
    d->transactionId = 0;
}

// With no active transaction this returns quietly. The flags are cleared even when the rollback
// fails, before the error is thrown.
void TSQLConnection::Rollback(const TTransactionDesc&) {
    if (!d->open || !d->inTransaction)
        return;
    QElapsedTimer timer;
    timer.start();
    QString error;
    const bool ok = d->endTransaction(false, error);
    sqlimpl::reportTrace(this, QStringLiteral("ROLLBACK"), timer.nsecsElapsed(), ok, error);
    d->inTransaction = false;
    d->transactionId = 0;
    if (!ok)
        throw ESQLError(error, QStringLiteral("ROLLBACK"));
}

bool TSQLConnection::InTransaction() const {
    return d->open && d->inTransaction;
}

// Also reports transactions begun by SQL statements, which the inTransaction flag does not track.
// On MariaDB the session is settled before its server status is read.
bool TSQLConnection::SessionInTransaction() {
    if (!d->open)
        return false;
    if (d->inTransaction)
        return true;
    if (d->sqlite)
        return sqlite3_get_autocommit(d->sqlite) == 0;
    if (d->maria) {
        sqlimpl::mariaSettle(d->maria);
        return (d->maria->handle->server_status & SERVER_STATUS_IN_TRANS) != 0;
    }
    return false;
}

// Outside a transaction this is always 0, whatever ID was given at the start.
std::uint32_t TSQLConnection::TransactionID() const {
    return d->inTransaction ? d->transactionId : 0;
}

// On drivers other than MariaDB, sqlMode is ignored and the statement runs as ExecuteDirect.
int TSQLConnection::ExecuteUnderSqlMode(const QString& sql, const QString& sqlMode) {
    Open();
    if (!d->maria)
        return ExecuteDirect(sql);
    QElapsedTimer timer;
    timer.start();
    sqlimpl::MariaResult r;
    sqlimpl::MariaFailure f;
    const bool ok = r.runUnderMode(d->maria, sqlMode.toLatin1(), sqlimpl::wholeCharacters(sql).toUtf8(), f);
    sqlimpl::reportTrace(this, sql, timer.nsecsElapsed(), ok, f.message);
    if (!ok)
        throw ESQLError(f.message, sql, f.code);
    return int(r.rowsAffected());
}

// Only MariaDB does anything here. The charset keeps only letters, digits and underscores ("utf-8"
// becomes "utf8"); the sql_mode goes in quoted by mariaQuote.
void TSQLConnection::BeginScriptSession(const QString& charset, const QString& sqlMode) {
    Open();
    if (!d->maria)
        return;
    QByteArray start = QByteArrayLiteral("SET NAMES ");
    for (const QChar c : charset)
        if (c.isLetterOrNumber() || c == u'_')
            start += char(c.unicode());
    start += ", SESSION sql_mode = ";
    sqlimpl::mariaQuote(sqlMode.toUtf8(), start);
    sqlimpl::MariaFailure f;
    if (!sqlimpl::mariaScriptBegin(d->maria, start, f))
        throw ESQLError(f.message, QString::fromUtf8(start), f.code);
}

// MariaDB runs the bytes through the script session, and other Qt drivers go through
// ExecuteDirect. SQLite is handed the raw bytes.
int TSQLConnection::ExecuteScript(const QByteArray& sql) {
    Open();
    QElapsedTimer timer;
    timer.start();
    if (d->maria) {
        std::uint64_t affected = 0;
        sqlimpl::MariaFailure f;
        const bool ok = sqlimpl::mariaScriptRun(d->maria, sql, affected, f);
        sqlimpl::reportTrace(this, QString::fromUtf8(sql), timer.nsecsElapsed(), ok, f.message);
        if (!ok)
            throw ESQLError(f.message, QString::fromUtf8(sql), f.code);
        return int(affected);
    }
    if (!d->sqlite)
        return ExecuteDirect(QString::fromUtf8(sql));
    // The shell's way: the bytes to sqlite3_prepare, each statement stepped to its end.
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(d->sqlite, sql.constData(), int(sql.size()), &stmt, &tail);
    // Result rows are stepped through and discarded. An empty text prepares no statement and
    // leaves rc at SQLITE_OK, which counts as success.
    while (rc == SQLITE_OK && stmt && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        ;
    const bool ok = rc == SQLITE_OK || rc == SQLITE_DONE;
    // The message and extended code are read before sqlite3_finalize, so they describe the failed
    // step.
    const QString error = ok ? QString() : QString::fromUtf8(sqlite3_errmsg(d->sqlite));
    const int code = ok ? 0 : sqlite3_extended_errcode(d->sqlite);
    sqlite3_finalize(stmt);
    // sqlite3_changes is read only on success; a failure reports 0 and throws.
    const int changed = ok ? sqlite3_changes(d->sqlite) : 0;
    sqlimpl::reportTrace(this, QString::fromUtf8(sql), timer.nsecsElapsed(), ok, error);
    if (!ok)
        throw ESQLError(error, QString::fromUtf8(sql), QString::number(code));
    return changed;
}

// Returns 0 when closed or when the session is not MariaDB.
unsigned TSQLConnection::ScriptServerStatus() {
    return d->open && d->maria ? sqlimpl::mariaScriptStatus(d->maria) : 0u;
}

void TSQLConnection::EndScriptSession() {
    if (d->open && d->maria)
        sqlimpl::mariaScriptEnd(d->maria);
}

// Both paths return the affected-row count as an int; Qt's numRowsAffected gives -1 when the
// driver cannot tell.
int TSQLConnection::ExecuteDirect(const QString& sql) {
    Open();
    if (d->maria) {
        QElapsedTimer timer;
        timer.start();
        sqlimpl::MariaResult r;
        sqlimpl::MariaFailure f;
        const bool ok = r.run(d->maria, sqlimpl::wholeCharacters(sql).toUtf8(), f);
        sqlimpl::reportTrace(this, sql, timer.nsecsElapsed(), ok, f.message);
        if (!ok)
            throw ESQLError(f.message, sql, f.code);
        return int(r.rowsAffected());
    }
    QSqlQuery q(d->db());
    // Forward-only, as no rows are read back.
    q.setForwardOnly(true);
    QElapsedTimer timer;
    timer.start();
    const bool ok = q.exec(sqlimpl::wholeCharacters(sql));
    const QString error = ok ? QString() : sqlimpl::errorText(q.lastError());
    sqlimpl::reportTrace(this, sql, timer.nsecsElapsed(), ok, error);
    if (!ok)
        throw ESQLError(error, sql, q.lastError().nativeErrorCode());
    return q.numRowsAffected();
}

void TSQLConnection::GetTableNames(QStringList& list, bool systemTables) {
    list = GetTableNames(systemTables);
}

// On MariaDB only the base tables of the current database are listed, and systemTables has no
// effect. SQLite's own sqlite_ tables are removed from the user list, while systemTables appends
// Qt's system tables.
QStringList TSQLConnection::GetTableNames(bool systemTables) {
    Open();
    if (d->maria) {
        // The base tables of the session's database; MariaDB lists no system tables of its own.
        TSQLQuery q(this);
        q.ParamCheck = false;
        q.SetSQLText(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                    "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'"));
        QStringList names;
        for (q.Open(); !q.Eof(); q.Next())
            names.append(q.Fields(0).AsString());
        return names;
    }
    QSqlDatabase db = d->db();
    QStringList names = db.tables(QSql::Tables);
    if (d->kind == TDriverKind::Sqlite)
        names.removeIf([&](const QString& n) { return n.startsWith(u"sqlite_", Qt::CaseInsensitive); });
    if (systemTables)
        names += db.tables(QSql::SystemTables);
    return names;
}

namespace {

// Tries an exact match first, then a case-insensitive one. An unknown name is returned as given,
// so the caller's query reports the error.
QString resolveTable(TSQLConnection& conn, const QString& tableName) {
    const QStringList names = conn.GetTableNames(false);
    for (const QString& n : names)
        if (n == tableName)
            return n;
    for (const QString& n : names)
        if (SameText(n, tableName))
            return n;
    return tableName;
}

} // namespace

// WHERE 1=0 returns no rows but still describes the columns. The table name is quoted for the
// driver in use.
QList<TSQLFieldDef> TSQLConnection::GetTableColumns(const QString& tableName) {
    Open();
    const QString table = resolveTable(*this, tableName);
    TSQLQuery q(this);
    q.ParamCheck = false;
    q.SetSQLText(QStringLiteral("SELECT * FROM %1 WHERE 1=0")
                     .arg(d->maria ? sqlimpl::mariaIdentifier(table)
                                   : d->db().driver()->escapeIdentifier(table, QSqlDriver::TableName)));
    q.Open();
    QList<TSQLFieldDef> defs = q.FieldDefs();
    q.Close();
    return defs;
}

void TSQLConnection::GetFieldNames(const QString& tableName, QStringList& list) {
    list.clear();
    for (const TSQLFieldDef& def : GetTableColumns(tableName))
        list.append(def.Name);
}

// Returns an empty list when the table has no primary key.
QStringList TSQLConnection::GetKeyFieldNames(const QString& tableName) {
    Open();
    const QString table = resolveTable(*this, tableName);
    QStringList keys;
    if (d->maria) {
        // Rows of the primary key come in key order; a table that cannot be read has no key.
        TSQLQuery q(this);
        q.ParamCheck = false;
        q.SetSQLText(QStringLiteral("SHOW INDEX FROM ") + sqlimpl::mariaIdentifier(table));
        try {
            q.Open();
        } catch (const EDatabaseError&) {
            return keys;
        }
        for (; !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("Key_name")).AsString() == u"PRIMARY")
                keys.append(q.FieldByName(QStringLiteral("Column_name")).AsString());
        return keys;
    }
    QSqlDatabase db = d->db();
    if (d->kind == TDriverKind::Sqlite) {
        QSqlQuery q(db);
        const QString sql = QStringLiteral("PRAGMA table_info(%1)")
                                .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName));
        if (!q.exec(sql))
            throw ESQLError(sqlimpl::errorText(q.lastError()), sql);
        // In SQLite's table_info, column 5 is the column's 1-based position in the primary key (0
        // when not in it) and column 1 is its name. Sorting by position puts b(pk=2), a(pk=1) in
        // the order a, b.
        QList<std::pair<int, QString>> ordered;
        while (q.next())
            if (q.value(5).toInt() > 0)
                ordered.append({q.value(5).toInt(), q.value(1).toString()});
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& k : ordered)
            keys.append(k.second);
        return keys;
    }
    // Other drivers report the key through Qt's primaryIndex.
    const QSqlIndex index = db.primaryIndex(table);
    for (int i = 0; i < index.count(); ++i)
        keys.append(index.fieldName(i));
    return keys;
}

} // namespace zv
