#pragma once
// MariaDB sessions on the client library itself (not installed; used by platform/sql and its tests):
// connecting with the session rules, running one statement, reading a stored result with the
// values as the Qt driver gave them.

#include "platform/core/Variant.h"
#include "platform/sql/FieldType.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

struct st_mysql;
struct st_mysql_res;
struct st_mysql_field;

namespace zv {
class TParam;
namespace sqlimpl {

struct MariaLogin {
    QString host; // empty, a host name or address, or an absolute socket path
    int port = 0; // 0: the default
    QString user;
    QString password;
    QString database;
};

// The failure of a call: the server's (or the library's) message and its error number.
struct MariaFailure {
    QString message;
    QString code;
};

class MariaResult;
struct MariaAhead;

// A session of the client library. Its rules (utf8mb4 with utf8mb4_unicode_ci, NO_BACKSLASH_ESCAPES
// added to the server's sql_mode, READ COMMITTED) are owed to the server until the first statement:
// they go ahead of it in the same exchange, so no statement ever runs without them. A statement
// that takes NO_BACKSLASH_ESCAPES or utf8mb4 away is refused, and the rules are owed again.
struct MariaSession {
    ::st_mysql* handle = nullptr;
    bool rulesPending = true;
    bool sentKeeps = true; // the statement mariaSend sent is known to keep the rules (mariaKeepsSession)
    // Answers of statements sent ahead, read off the handle by a thread that lives with the
    // session: whatever else uses the handle waits for that thread first (mariaSettle).
    std::unique_ptr<MariaAhead> ahead;
    // A script's own session (mariaScriptBegin .. mariaScriptEnd): its statements run as written
    // under the settings they make; the program's statements in between run under the program's
    // character set and sql_mode, the script's kept aside and put back before its next statement.
    bool script = false;
    bool scriptOwn = false; // the handle runs under the script's settings now
    QByteArray scriptBack;  // the statement that puts the script's settings back
    QByteArray programMode; // the program's sql_mode while the script runs
    ~MariaSession();
};

// Waits until no thread reads the session's handle (the answer read ahead stays for its result).
void mariaSettle(const MariaSession* session);

// Opens a session: utf8mb4 from the login on, one statement per call. nullptr with the failure
// when it cannot.
MariaSession* mariaConnect(const MariaLogin& login, MariaFailure& failure);
void mariaClose(MariaSession* session);
MariaFailure mariaFailure(::st_mysql* session);
// The statement that sets the session rules.
const QByteArray& mariaSessionRules();

// A script's own session: the program's rules are made sure of first, then start (the script's
// first settings: its character set and sql_mode) runs; false with the failure.
bool mariaScriptBegin(MariaSession* session, const QByteArray& start, MariaFailure& failure);
// Runs a statement of the script as written, its bytes as they are, under the script's settings;
// no rule of the program is checked. Its results are read and dropped.
bool mariaScriptRun(MariaSession* session, const QByteArray& sql, std::uint64_t& affected,
                    MariaFailure& failure);
// The server's status flags after the script's last statement (SERVER_STATUS_...).
unsigned mariaScriptStatus(MariaSession* session);
// Ends the script's session: the program's character set and sql_mode come back now and its
// other rules before the next statement.
void mariaScriptEnd(MariaSession* session);

// The host forms of a HostName parameter: "/socket", "host:port", "host".
void mariaHost(const QString& hostName, MariaLogin& login);

// Bytes as a quoted literal: every statement runs under the session rules (NO_BACKSLASH_ESCAPES,
// utf8mb4; see MariaResult::run), where a doubled quote is the only escape and no character of a
// text holds a quote byte.
void mariaQuote(const QByteArray& bytes, QByteArray& out);
// A value as a literal of the statement text, as the driver would have bound it; false when the
// value has no literal (a number that is not finite).
bool mariaLiteral(const QVariant& value, QByteArray& out);
// A text as mariaQuote writes its UTF-8, converted straight from UTF-16; a surrogate that is not
// half of a pair becomes U+FFFD.
void mariaQuoteText(QStringView text, QByteArray& out);
// Whether a statement is known to keep the session's character set and sql_mode: its first word
// (executable comments count as code) names a statement that sets no session variable, or it sets
// the next transaction's isolation. Functions and triggers put sql_mode and the client's
// character sets back when they end (not the results' one, which no literal depends on); SET,
// EXECUTE, CALL, BEGIN NOT ATOMIC and anything unknown may change them.
bool mariaKeepsSession(QByteArrayView sql);

// Statements in flight: mariaSend sends a statement without waiting for its answer (the session
// rules first, waited for, when still owed); mariaReceive reads that answer, and refuses it when
// the statement changed the session rules (see MariaResult::run). In between the session takes no
// other statement.
bool mariaSend(MariaSession* session, const QByteArray& sql, MariaFailure& failure);
// The answer of the statement sent: the rows it changed, or false with its failure.
bool mariaReceive(MariaSession* session, std::uint64_t& affected, MariaFailure& failure);

// A table name quoted for a statement: each dot-separated part in backticks, backticks doubled.
QString mariaIdentifier(const QString& name);

// How a result column's value is read from its text in a row.
enum class MariaKind : std::uint8_t { Int, UInt, LongLong, ULongLong, Text, Date, DateTime, String, Bytes };
// The kind of a column of a protocol type (MYSQL_TYPE_...) with its flags.
MariaKind mariaKindOf(int type, unsigned flags);
// A value from its text in a row, as the Qt driver gave it: whole numbers int/uint/qlonglong/
// qulonglong, DECIMAL and floating columns as their text, DATE a QDate, DATETIME and TIMESTAMP a
// QDateTime, binary texts a QByteArray, the rest a QString. The text need not end in a NUL.
QVariant mariaValueOf(MariaKind kind, const char* text, unsigned long size);
// readValue of mariaValueOf for a field of the type, with integers and texts of their own field
// types converted without a QVariant between.
TVariant mariaFieldValue(MariaKind kind, const char* text, unsigned long size, const TFieldTypeInfo& type);

// The result of one statement, stored whole on the client so other statements can run meanwhile.
class MariaResult {
public:
    MariaResult() = default;
    MariaResult(const MariaResult&) = delete;
    MariaResult& operator=(const MariaResult&) = delete;
    ~MariaResult() { clear(); }

    // Runs the statement (the session rules first when still owed); false with the failure.
    // Further results (a procedure's) are read and dropped, so the session is free for the next
    // statement. A statement that took NO_BACKSLASH_ESCAPES out of the session's sql_mode or set a
    // character set other than utf8mb4 fails with what it changed, and the rules are owed again.
    bool run(MariaSession* session, const QByteArray& sql, MariaFailure& failure);
    // Runs the statement as written under the sql_mode given (names and commas only), nothing else
    // in between; the session's own mode is put back right after it and its rules are owed again.
    bool runUnderMode(MariaSession* session, const QByteArray& mode, const QByteArray& sql,
                      MariaFailure& failure);
    void clear();

    bool hasResultSet() const { return m_result != nullptr; }
    std::uint64_t rowsAffected() const { return m_affected; }
    int columnCount() const { return m_columns; }
    QString columnName(int column) const;
    // The column's name as the server sends it (UTF-8).
    QByteArrayView columnNameBytes(int column) const;
    // The table the column comes from; empty for an expression.
    QString columnTable(int column) const;
    // A FLOAT column: the server writes its values to six significant digits, so the text of a
    // row may stand for another number than the one stored.
    bool singleFloat(int column) const;
    // FieldTypeOfDeclaredType of the column's declared type, kept per column kind.
    TFieldTypeInfo columnType(int column) const;

    // The next row; false at the end.
    bool next();
    // Whether a column holds the same as in the row before the current one (both null, or the same
    // bytes), so that a reader keeps what it made of that value; false on the first row.
    bool sameAsBefore(int column) const;
    // A value of the row (mariaValueOf); a null an invalid QVariant.
    QVariant value(int column) const;
    // A field's value of the row: readValue of value(), with integers and texts of their own
    // field types taken without a QVariant between.
    TVariant fieldValue(int column, const TFieldTypeInfo& type) const;

    // The current row as the client library gives it, for readers that decode the texts
    // themselves: the text of a column (nullptr for a null, not NUL-ended), its length, its kind.
    const char* rawText(int column) const { return m_row[column]; }
    unsigned long rawLength(int column) const { return m_lengths[column]; }
    MariaKind kind(int column) const { return m_kinds[column]; }

    // A statement sent without waiting for its answer, so the server works on it while the client
    // does something else: the session's reader thread reads the answer meanwhile, and receive
    // takes it as run would. Another statement on the session waits for that thread. send refuses
    // (false, no failure) while the session rules are owed, another answer is still due, no
    // thread can be had or the statement may change the rules (mariaKeepsSession).
    bool send(MariaSession* session, const QByteArray& sql, MariaFailure& failure);
    bool receive(MariaSession* session, MariaFailure& failure);

private:
    // Takes a stored result (nullptr for none) and the rows the statement changed.
    void adopt(::st_mysql_res* result, std::uint64_t affected);

    ::st_mysql_res* m_result = nullptr;
    ::st_mysql_field* m_fields = nullptr;
    int m_columns = 0;
    QList<MariaKind> m_kinds;
    char** m_row = nullptr;
    const unsigned long* m_lengths = nullptr;
    // The row before the current one: its texts stay in the stored result, its lengths are copied
    // (the library reuses their array).
    char** m_before = nullptr;
    std::vector<unsigned long> m_beforeLengths;
    std::uint64_t m_affected = 0;
};

} // namespace sqlimpl
} // namespace zv
