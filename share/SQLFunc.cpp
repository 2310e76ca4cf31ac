/*
 * Wraps the platform SQL connection and query types. Connections are configured from named dbx
 * settings and opened, with errors optionally shown in a message box. Read queries are reopened on
 * new text, and write statements run in transactions numbered through ZuvelTranactionId. Statement
 * text goes through the platform scanner, so a semicolon inside quoted text neither splits nor
 * cuts it. Small helpers open a private query and read one named column of its first row; others
 * list tables and put a dataset into edit state.
 */
#include "share/SQLFunc.h"

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"
#include "platform/sql/SqlScript.h"
#include "platform/sql/SqlTransaction.h"
#include "share/ZDbLog.h"
#include "share/ZString.h"
#include "share/dbxConf.h"

#include <QFileInfo>
#include <memory>

using namespace zv;

// A global counter handed to every transaction started here; this file never resets it.
std::int32_t ZuvelTranactionId = 0;

namespace {

void showError(const QString& message) {
    MessageDlg(message, mtError, mbOK);
}

// The lines as one text, each followed by CR LF, as a string list gives its text.
QString linesText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A transaction of its own for one routine, its id the next value of ZuvelTranactionId.
TSqlTransaction ownTransaction(TSQLConnection& conn) {
    return TSqlTransaction(conn, TTransactionJoin::Refuse, &ZuvelTranactionId);
}

void setUp(TSQLConnection& conn, const QString& name) {
    // Fills every driver field of the connection from the named settings, replacing any earlier
    // setup. The settings are a local copy, so their members are moved. Login prompting is turned
    // off, and the base directory becomes the folder of the settings file.
    TdbxSettings settings = GetdbxSettings(name);
    conn.ConnectionName = name;
    conn.DriverName = std::move(settings.TradeName);
    conn.GetDriverFunc = std::move(settings.DriverFunc);
    conn.LibraryName = std::move(settings.LibraryName);
    conn.VendorLib = std::move(settings.VendorLib);
    conn.LoginPrompt = false;
    conn.Params = std::move(settings.Params);
    conn.BaseDirectory = QFileInfo(settings.FileName).absolutePath();
}

// Lines joined into one statement: each trimmed outside quoted text, blank ones skipped, a line
// with a ";" in code giving only what stands before it.
QString assembleStatement(const QStringList& lines) {
    QStringList kept;
    TSqlScanState state;
    for (const QString& raw : lines) {
        // The scan state carries over from the previous line. A line that begins inside quoted
        // text keeps its leading blanks, and is kept even when empty, because those characters
        // belong to the literal.
        const bool startsInCode = state.inCode();
        QString line = startsInCode ? TrimLeft(raw) : raw;
        if (startsInCode && line.isEmpty())
            continue;
        // For the lines "  UPDATE T SET A='x" and "  y'; -- done": the first is trimmed on the
        // left only, since it ends inside the quote. The second starts inside the quote, is cut at
        // the ";" and, ending in code, is trimmed on the right. The result is "UPDATE T SET A='x"
        // CR LF "  y'".
        const qsizetype end = SqlFindStatementEnd(line, state, 0, true);
        if (end >= 0)
            line.truncate(end);
        if (state.inCode())
            line = TrimRight(line);
        if (!line.isEmpty() || !state.inCode())
            kept.append(line);
    }
    return kept.join(QStringLiteral("\r\n"));
}

} // namespace

void ConnectDBMS(TSQLConnection& Conn, const QString& ConnectionName, bool ShowError) {
    // Closed first, so a blank name or a failed open leaves the connection closed.
    Conn.SetConnected(false);
    if (TZuvelString::Empty(TVariant(ConnectionName)))
        return;
    setUp(Conn, ConnectionName);
    try {
        // A failing open is caught here and never reaches the caller; only the box, when asked,
        // reports it.
        Conn.SetConnected(true);
    } catch (const std::exception& e) {
        if (ShowError)
            showError(TZuvelApplication::ExceptionMessage(e));
    }
}

void ShowStatementError(const QString& Error, const QString& Statement) {
    showError(Format(QStringLiteral("พบข้อผิดพลาด\r\n%s\r\nขณะทำคำสั่ง\r\n%s"), {Error, Statement}));
}

bool ConnectListedDBMS(TSQLConnection& Conn, const QString& ConnectionName) {
    // A name not listed in the dbx settings changes nothing; the error box names it.
    if (!Isdbx(ConnectionName)) {
        MessageDlg(Format(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล %s"), {ConnectionName}), mtError, mbOK);
        return false;
    }
    ConnectDBMS(Conn, ConnectionName, true);
    return Conn.Connected();
}

bool CanConnectDBMS(TSQLConnection& Conn, const QString& ConnectionName) {
    bool result = Isdbx(ConnectionName);
    if (!result)
        return false;
    // The caller's connection is reconfigured as a side effect and keeps these settings after it
    // is closed again.
    setUp(Conn, ConnectionName);
    try {
        Conn.SetConnected(true);
    } catch (const std::exception& e) {
        result = false;
        // Shown unconditionally; this probe has no ShowError choice.
        showError(TZuvelApplication::ExceptionMessage(e));
    }
    // Closed on both paths, so the probe never leaves the connection open.
    Conn.SetConnected(false);
    return result;
}

void DisConnectDBMS(TSQLConnection& Conn) {
    Conn.SetConnected(false);
}

void RunSQLList(TSQLQuery& Query, const QStringList& Lines, bool ShowError) {
    // Closed before the text changes; the old text is replaced, not added to.
    Query.Close();
    Query.SQL.clear();
    Query.SQL.append(Lines);
    try {
        Query.Open();
    } catch (const std::exception& e) {
        if (ShowError)
            showError(TZuvelApplication::ExceptionMessage(e));
    }
}

void RunSQL(TSQLQuery& Query, const QString& SQL, bool ShowError) {
    RunSQLList(Query, QStringList{SQL}, ShowError);
}

bool RunExecSQL(TSQLConnection& Conn, const QString& SQL, bool ShowError) {
    // Blank text returns false without starting a transaction.
    QString text = Trim(SQL);
    if (text.isEmpty())
        return false;
    try {
        TSqlTransaction transaction = ownTransaction(Conn);
        // Only the first statement runs. For "DELETE FROM A; DELETE FROM B" only the first delete
        // is executed.
        const qsizetype end = SqlFindStatementEnd(text);
        if (end >= 0)
            text.truncate(end);
        Conn.ExecuteDirect(text);
        // Commit is reached only when the statement returned without throwing.
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        if (ShowError)
            ShowStatementError(TZuvelApplication::ExceptionMessage(e), SQL);
        return false;
    }
}

bool RunExecSQLList(TSQLConnection& Conn, const QStringList& Lines, bool ShowError) {
    // An empty list returns false without a transaction.
    if (Lines.isEmpty())
        return false;
    const QString statement = assembleStatement(Lines);
    try {
        TSqlTransaction transaction = ownTransaction(Conn);
        Conn.ExecuteDirect(statement);
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        if (ShowError)
            ShowStatementError(TZuvelApplication::ExceptionMessage(e), linesText(Lines));
        return false;
    }
}

bool RunMultipleExecSQLList(TSQLConnection& Conn, const QStringList& Lines, bool ShowError) {
    bool result = true;
    // Each statement goes alone through RunExecSQLList. A failure is reported there and the loop
    // continues with the next statement; the result is false if any failed.
    for (const QString& statement : SqlSplitStatements(Lines))
        if (!RunExecSQLList(Conn, QStringList{statement}, ShowError))
            result = false;
    return result;
}

bool RunExecSQLBatch(TSQLConnection& Conn, const QStringList& Lines, bool ShowError) {
    // An empty script counts as success, unlike in RunExecSQLList.
    if (Lines.isEmpty())
        return true;
    try {
        const QStringList statements = SqlSplitStatements(Lines);
        // MariaDB commits on its own at data definition: such a script cannot be one transaction,
        // so it is refused before anything runs rather than reported as rolled back.
        if (Conn.DriverKind() == TDriverKind::MySql)
            for (const QString& statement : statements)
                if (SqlCommitsImplicitlyOnMariaDb(statement))
                    throw EDatabaseError(
                        QStringLiteral("The statement \"%1\" commits on its own on MariaDB, so the script "
                                       "cannot run in one transaction; nothing of it was run")
                            .arg(statement.section(QStringLiteral("\r\n"), 0, 0).left(80)));
        // The transaction starts only after the MariaDB check has passed, so a refused script
        // never reaches the database.
        TSqlTransaction transaction = ownTransaction(Conn);
        for (const QString& statement : statements)
            Conn.ExecuteDirect(statement);
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        const QString error = TZuvelApplication::ExceptionMessage(e);
        const QString f1 = QStringLiteral("<SqlFunc>");
        const QString f2 = QStringLiteral("<ExecSQLBatch>");
        const QString f3 = QStringLiteral("<>");
        // Every failure is logged whether or not it is shown: first the error text, then the whole
        // script, both under the same three tags.
        TZuvelDbLog::WriteLogFile(nullptr, f1, f2, f3, error);
        TZuvelDbLog::WriteLogFile(nullptr, f1, f2, f3, Lines);
        if (ShowError)
            ShowStatementError(error, linesText(Lines));
        return false;
    }
}

namespace {

// A query of its own on the connection, run with errors shown.
std::unique_ptr<TSQLQuery> openShown(TSQLConnection& conn, const QString& sql) {
    // The returned pointer owns the query; it is destroyed when the caller's local pointer goes
    // out of scope.
    auto query = std::make_unique<TSQLQuery>(&conn);
    RunSQL(*query, sql, true);
    return query;
}

} // namespace

bool AnyData(TSQLConnection& Conn, const QString& SQL) {
    return CountData(Conn, SQL) > 0;
}

std::int32_t CountData(TSQLConnection& Conn, const QString& SQL) {
    const auto query = openShown(Conn, SQL);
    return query->FieldByName(QStringLiteral("RECORDCOUNT")).AsInteger();
}

QString StringData(TSQLConnection& Conn, const QString& SQL) {
    const auto query = openShown(Conn, SQL);
    return query->FieldByName(QStringLiteral("MYDATA")).AsString();
}

bool ExistFieldName(TSQLConnection& Conn, const QString& SQL, const QString& FieldName) {
    const auto query = openShown(Conn, SQL);
    return query->FindField(FieldName) != nullptr;
}

bool ExistTable(TSQLConnection& Conn, const QString& TableName) {
    QStringList names;
    // Matches against the names with their quotes removed, so a table the driver lists in quotes
    // still matches.
    GetAllTableNames(Conn, names);
    for (const QString& name : names)
        if (SameText(name, TableName))
            return true;
    return false;
}

bool ExistTableBySQL(TSQLConnection& Conn, const QString& TableName, const QString& KeyField) {
    TSQLQuery query(&Conn);
    try {
        // Both names go into the text unquoted. The rows are never read; only whether the
        // statement opens matters, and any error, including a wrong key field, gives false.
        query.SetSQLText(
            Format(QStringLiteral("SELECT %s FROM %s WHERE %s=-1"), {KeyField, TableName, KeyField}));
        query.Open();
        query.Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void GetAllTableNames(TSQLConnection& Conn, QStringList& List) {
    List.clear();
    // false: system tables are not requested.
    Conn.GetTableNames(List, false);
    // Names the driver returns in identifier quotes ("OWNER"."TABLE", `TABLE`) lose them: the
    // text between the last two quotes. Only real quote characters count, name by name.
    for (QString& name : List) {
        // For example, "OWNER"."TABLE" has four quotes and becomes TABLE, and `T` becomes T. A
        // name that starts and ends with the same quote but holds an odd number of them is left
        // unchanged.
        if (name.size() < 2)
            continue;
        const QChar quote = name.front();
        if ((quote != u'"' && quote != u'`') || name.back() != quote)
            continue;
        const std::int32_t count = static_cast<std::int32_t>(name.count(quote));
        if (count % 2 != 0)
            continue;
        const QString q(quote);
        const std::int32_t from = TZuvelString::ZStrPos(q, name, count - 1);
        const std::int32_t to = TZuvelString::ZStrPos(q, name, count);
        name = name.mid(from, to - from - 1);
    }
}

TDateTime ServerDateTime(TSQLConnection& Conn, const QString& SQL) {
    // Empty text skips the database and returns the local clock.
    if (SQL.isEmpty())
        return Now();
    const auto query = openShown(Conn, SQL);
    return query->FieldByName(QStringLiteral("CURRENTDATETIME")).AsDateTime();
}

TDateTime ServerDate(TSQLConnection& Conn, const QString& SQL) {
    // ServerDate and ServerTime each run their own query, so a date and a time read separately may
    // come from two different moments.
    return DateOf(ServerDateTime(Conn, SQL));
}

TDateTime ServerTime(TSQLConnection& Conn, const QString& SQL) {
    return TimeOf(ServerDateTime(Conn, SQL));
}

QString SQLOrderBy(const QString& FieldText, std::int32_t Descending) {
    // FieldText is inserted as given, e.g. ("NAME, ID", 1) gives "ORDER BY NAME, ID DESC".
    return QStringLiteral("ORDER BY ") + FieldText + u' ' + (Descending == 0 ? u"ASC" : u"DESC");
}

bool InEdit(const TClientDataSet& DataSet) {
    return DataSet.State() == dsEdit || DataSet.State() == dsInsert;
}

void EditDataSet(TClientDataSet& DataSet) {
    // Edit is called only outside edit or insert state, so a pending edit or insert is left
    // untouched.
    if (!InEdit(DataSet))
        DataSet.Edit();
}
