#pragma once
// Private helpers of the connection layer (not installed, not included outside platform/sql).

#include "platform/core/Variant.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <cstddef>
#include <set>

struct sqlite3;
struct sqlite3_stmt;
namespace zv {
namespace sqlimpl {
struct MariaSession;
}

struct TSQLConnection::Impl {
    // The Qt connection: registered at the first open and kept while closed, so that opening
    // again in the same thread with the same driver skips making a driver.
    QString qtName;
    QSqlDatabase handle;
    QThread* owner = nullptr; // the thread that registered it
    QString qtDriver;
    // The SQLite library's own handle of an open SQLite connection, on which TSQLQuery runs its
    // statements directly.
    ::sqlite3* sqlite = nullptr;
    // A MariaDB connection is the client library's session alone, without a Qt connection.
    sqlimpl::MariaSession* maria = nullptr;
    bool open = false;
    TDriverKind kind = TDriverKind::Unknown;
    bool inTransaction = false;
    // SQLite: the open transaction is a savepoint inside one that a statement (BEGIN) began.
    bool nested = false;
    std::uint32_t transactionId = 0;
    // A process-wide serial taken at each open and close: a statement prepared under another
    // serial belongs to an earlier session and is prepared again.
    std::uint64_t session = 0;
    std::set<TSQLQuery*> queries;

    QSqlDatabase db() const {
        // Another thread gets what Qt gives it for a connection it does not own.
        return QThread::currentThread() == owner ? handle : QSqlDatabase::database(qtName, false);
    }
    // Drops the Qt connection (closed first).
    void unregister();
    // Commits or rolls back the open transaction on the driver; false with the driver's message.
    bool endTransaction(bool commit, QString& error);
};

namespace sqlimpl {

// A new value for TSQLConnection::Impl::session, never handed out before.
std::uint64_t nextSession();

// The driver's own message for an error, the server's text first.
QString errorText(const QSqlError& error);
// Hands the statement to the trace hook and to the active monitors of the connection.
void reportTrace(const TSQLConnection* connection, const QString& sql, std::int64_t elapsedNs, bool ok,
                 const QString& error);

// The sqlite3 handle of an open QSQLITE connection (nullptr when the driver gives none).
::sqlite3* sqliteHandle(const QSqlDatabase& db);
// Declared type of a result column, for the one mapping of FieldTypeOfDeclaredType.
QString declaredType(TDriverKind kind, const QSqlQuery& query, int column, const QSqlField& field);
// Field type of an untyped column from the value it holds (on SQLite a text in the stored date
// layouts is a date, date-time or time); ftUnknown for a null.
TFieldTypeInfo typeOfValue(const QVariant& value, TDriverKind kind);
// Widens the type of an untyped column, begun as ftUnknown, so that it holds the value too: whole
// numbers stay ftLargeint only while every value is one, any fraction makes the column ftFloat,
// dates with date-times make ftDateTime, bytes make ftBlob, anything else mixed is ftString.
void widenTypeByValue(TFieldTypeInfo& type, const QVariant& value, TDriverKind kind);
// The type of an untyped column once every value was seen (all nulls: ftString).
TFieldTypeInfo finishTypeByValue(const TFieldTypeInfo& type);
// A value read from the driver as the field type wants it.
TVariant readValue(const QVariant& value, const TFieldTypeInfo& type, TDriverKind kind);
// What readValue makes of a SQLite REAL for a money field when it is within binary noise of four
// decimals; false otherwise (readValue then goes through the value's shortest text).
bool moneyOfReal(double value, Currency& out);
// A decimal text "-?[0-9]{1,14}(.[0-9]{1,4})?" as money, as readValue reads such a text for a
// field of four decimals or fewer; false, for readValue to decide, for any other text.
bool moneyOfPlainText(const char* text, std::size_t size, Currency& out);
// A parameter as the driver binds it (a text as wholeCharacters gives it).
QVariant bindValue(const TParam& param, TDriverKind kind);
// The text with every surrogate that is not half of a pair replaced by U+FFFD, for text on its way
// to a database: SQLite takes a high surrogate together with whatever code unit follows it (a quote
// too), and the MariaDB path would write "?". Shares the text when there is none.
QString wholeCharacters(const QString& text);

// Where a ":NAME" parameter stands in the SQL text.
struct ParamSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
// The SQL text with each ":NAME" parameter replaced by "?", the names in order and where each stood.
QString positionalSql(const QString& sql, QStringList& names, QList<ParamSpan>* spans = nullptr);
// The distinct parameter names of a text, in order of appearance.
QStringList parameterNames(const QString& sql);

} // namespace sqlimpl
} // namespace zv
