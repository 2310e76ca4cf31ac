#pragma once
// TSQLConnection: a named database connection with the platform's names, over Qt SQL; MariaDB
// sessions over its client library directly. The only code that touches Qt SQL or a database's
// library; everything else goes through this and TSQLQuery.

#include "platform/sql/FieldType.h"
#include "platform/sql/SqlError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace zv {

class TSQLQuery;

// The database behind a connection, as the trade name and the DriverName parameter pick it.
enum class TDriverKind { Unknown, MySql, Sqlite, Firebird, Odbc };

// MYSQL (also an empty trade name) → MySql, SQLITE → Sqlite, FIREBIRD/INTERBASE → Firebird;
// a DriverName parameter of the Access kinds (ADO, OPENODBCACCESS, DBXMSJETACCESS) → Odbc
// whatever the trade name. Letter case ignored.
TDriverKind DriverKindOf(const QString& tradeName, const QString& driverNameParam = {});
// The Qt driver of a kind: QMYSQL, QSQLITE, QIBASE, QODBC (empty for Unknown). Connections of
// the MySql kind do not use it: they run on MariaDB's client library.
QString QtDriverOf(TDriverKind kind);

// The text of a string literal for that database, without the enclosing quotes: single quotes
// doubled (complete on MariaDB because a session runs every statement with NO_BACKSLASH_ESCAPES
// and utf8mb4: a statement that takes either away is refused and the session's rules are put
// back before the next one), NUL characters dropped (no driver carries them inside statement
// text), a surrogate that is not half of a pair replaced by U+FFFD (SQLite would take the code
// unit after it along); other control characters stay, they cannot end a literal.
QString SqlEscapeLiteral(TDriverKind kind, const QString& text);
// The same inside single quotes: 'it''s'.
QString SqlQuoteLiteral(TDriverKind kind, const QString& text);

enum TTransIsolationLevel { xilREADCOMMITTED, xilREPEATABLEREAD, xilDIRTYREAD, xilCUSTOM };

struct TTransactionDesc {
    std::uint32_t TransactionID = 0;
    std::uint32_t GlobalID = 0;
    TTransIsolationLevel IsolationLevel = xilREADCOMMITTED;
    std::uint32_t CustomIsolation = 0;
};

// One column of a table or of a result set.
struct TSQLFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // text/bytes: width; BCD: decimals
    int Precision = 0; // BCD: digits
    // A 64-bit whole number without sign (BIGINT UNSIGNED).
    bool Unsigned = false;
};

// Every statement a connection or query executes, reported after it ran (for a trace window).
struct TSqlTraceEvent {
    QString ConnectionName;
    QString SQL;
    std::int64_t ElapsedNs = 0;
    bool Succeeded = true;
    QString ErrorMessage;
    const class TSQLConnection* Connection = nullptr; // the connection that ran it
};
using TSqlTraceHook = std::function<void(const TSqlTraceEvent&)>;
// Installs the process-wide hook (an empty function removes it); returns the one it replaces.
TSqlTraceHook SetSqlTraceHook(TSqlTraceHook hook);

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    // Settings, read when the connection opens.
    QString ConnectionName;
    QString DriverName; // the trade name: MYSQL, SQLITE, FIREBIRD, INTERBASE...
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = true; // no prompt exists here: the Params' credentials are always used
    // name=value lines (a DConnect.ini section): Database, HostName, User_Name, Password,
    // DriverName... HostName may be host, host:port or an absolute socket path.
    QStringList Params;
    // Folder against which a relative SQLite Database is taken (DConnect.ini's folder).
    QString BaseDirectory;

    // Value of a Params line, name matched without case; empty when absent.
    QString ParamValue(const QString& name) const;
    // Kind picked by DriverName and the DriverName parameter.
    TDriverKind DriverKind() const;
    QString QuoteLiteral(const QString& text) const { return SqlQuoteLiteral(DriverKind(), text); }

    bool Connected() const;
    // Throws EDatabaseError (ESQLError) with the driver's message when opening fails; the
    // connection then stays closed.
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    // Closes every query attached to it and rolls back an open transaction.
    void Close() { SetConnected(false); }

    // One transaction at a time: starting a second one throws.
    void StartTransaction(const TTransactionDesc& desc = {});
    void Commit(const TTransactionDesc& desc = {});
    // Without an open transaction nothing happens.
    void Rollback(const TTransactionDesc& desc = {});
    bool InTransaction() const;
    // A transaction is open on the database's session, whoever began it (a statement too).
    bool SessionInTransaction();
    // Id of the open transaction (0 without one).
    std::uint32_t TransactionID() const;

    // Runs one statement without a result set; returns the rows affected.
    int ExecuteDirect(const QString& sql);
    // The same as written under the sql_mode given (names and commas) on MariaDB, where a routine
    // keeps the mode it was made with; the session's own rules are back before the next statement.
    // Other databases have no sql_mode: ExecuteDirect.
    int ExecuteUnderSqlMode(const QString& sql, const QString& sqlMode);

    // A script's own session, as the database's client gives one: between BeginScriptSession and
    // EndScriptSession, ExecuteScript runs a statement's bytes as written. On MariaDB the session
    // starts with the character set and sql_mode given and then keeps what the script's statements
    // set; the connection's other statements run under its own rules meanwhile, and its rules are
    // back after EndScriptSession. On SQLite the bytes go to the database as they are.
    void BeginScriptSession(const QString& charset, const QString& sqlMode);
    int ExecuteScript(const QByteArray& sql);
    // MariaDB: the server's status flags after the script's last statement (0 elsewhere).
    unsigned ScriptServerStatus();
    void EndScriptSession();

    // User tables (system tables left out unless asked), as the driver reports them.
    void GetTableNames(QStringList& list, bool systemTables = false);
    QStringList GetTableNames(bool systemTables = false);
    // Columns of a table in table order; the table name is matched without case.
    void GetFieldNames(const QString& tableName, QStringList& list);
    QList<TSQLFieldDef> GetTableColumns(const QString& tableName);
    // The primary key columns in key order; empty when the table has none.
    QStringList GetKeyFieldNames(const QString& tableName);

private:
    friend class TSQLQuery;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zv
