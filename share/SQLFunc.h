#pragma once
// Opening named connections and running SQL: read queries, statements each in their own
// transaction with a Thai error report, scripts, and small single-value queries.

#include "platform/core/DateTime.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zv {
class TClientDataSet;
}

// Raised before every transaction a routine here starts; its new value is the transaction's id.
extern std::int32_t ZuvelTranactionId;

// Closes the connection, then (for a non-blank name) sets it up from DConnect.ini and opens it.
// An error while opening is shown (when asked) and leaves the connection closed.
void ConnectDBMS(zv::TSQLConnection& Conn, const QString& ConnectionName, bool ShowError);
// The error box of a failed statement: "พบข้อผิดพลาด", the error, "ขณะทำคำสั่ง", the statement.
void ShowStatementError(const QString& Error, const QString& Statement);
// ConnectDBMS on a name listed in DConnect.ini; a name not listed is shown ("ไม่สามารถติดต่อฐานข้อมูล
// %s") and gives false. True when the connection is open.
bool ConnectListedDBMS(zv::TSQLConnection& Conn, const QString& ConnectionName);
// The name is listed and a connection could be opened; the connection is left closed.
bool CanConnectDBMS(zv::TSQLConnection& Conn, const QString& ConnectionName);
void DisConnectDBMS(zv::TSQLConnection& Conn);

// Opens the query on the text (lines); an error is shown when asked and leaves it closed.
void RunSQL(zv::TSQLQuery& Query, const QString& SQL, bool ShowError);
void RunSQLList(zv::TSQLQuery& Query, const QStringList& Lines, bool ShowError);

// One statement (what stands before the first ";" outside quoted text) in its own transaction.
bool RunExecSQL(zv::TSQLConnection& Conn, const QString& SQL, bool ShowError);
// One statement assembled from the lines, in one transaction.
bool RunExecSQLList(zv::TSQLConnection& Conn, const QStringList& Lines, bool ShowError);
// Every ";"-separated statement of the script in its own transaction; true when all succeeded.
bool RunMultipleExecSQLList(zv::TSQLConnection& Conn, const QStringList& Lines, bool ShowError);
// The whole script in one transaction; a failure is also written to the database log. On
// MariaDB a script holding a statement that commits on its own (data definition and the like)
// is refused as a failure before anything runs.
bool RunExecSQLBatch(zv::TSQLConnection& Conn, const QStringList& Lines, bool ShowError);

// Single values of the first row: column RECORDCOUNT, MYDATA, CURRENTDATETIME of the caller's SQL.
// A failing SQL is shown, and reading the column then throws EDatabaseError to the caller.
bool AnyData(zv::TSQLConnection& Conn, const QString& SQL);
std::int32_t CountData(zv::TSQLConnection& Conn, const QString& SQL);
QString StringData(zv::TSQLConnection& Conn, const QString& SQL);
bool ExistFieldName(zv::TSQLConnection& Conn, const QString& SQL, const QString& FieldName);
// The table is among GetAllTableNames, letter case ignored.
bool ExistTable(zv::TSQLConnection& Conn, const QString& TableName);
// "SELECT key FROM table WHERE key=-1" opens without error (errors are not shown).
bool ExistTableBySQL(zv::TSQLConnection& Conn, const QString& TableName, const QString& KeyField);
// The user tables, without identifier quotes; the list is emptied first.
void GetAllTableNames(zv::TSQLConnection& Conn, QStringList& List);
// The local clock when the SQL text is empty.
zv::TDateTime ServerDateTime(zv::TSQLConnection& Conn, const QString& SQL);
zv::TDateTime ServerDate(zv::TSQLConnection& Conn, const QString& SQL);
zv::TDateTime ServerTime(zv::TSQLConnection& Conn, const QString& SQL);

// "ORDER BY <fields> ASC" for 0, "... DESC" for any other value.
QString SQLOrderBy(const QString& FieldText, std::int32_t Descending);
// The dataset is in edit or insert state.
bool InEdit(const zv::TClientDataSet& DataSet);
void EditDataSet(zv::TClientDataSet& DataSet);
