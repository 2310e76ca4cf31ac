/*
 * The MariaDB side of the connection layer, straight over the client library: it opens sessions,
 * writes values as literal text, runs statements and reads their rows as text. Ordinary statements
 * pass through query and MariaResult::run. These first wait for any answer still being read ahead
 * and put the program's settings back if a script session set them aside. They then send the
 * session rules when owed, and afterwards keepRules checks that the statement left
 * NO_BACKSLASH_ESCAPES and utf8mb4 in force. The MariaSession fields rulesPending, script,
 * scriptOwn, scriptBack, programMode, sentKeeps and ahead are the state these functions share;
 * rulesPending true means the rules go ahead of the next statement. MariaAhead reads a sent
 * statement's answer on its own thread until MariaResult::receive takes it, and mariaSettle must
 * come before the handle is used for anything else.
 */
#include "platform/sql/SqlMaria.h"

#include "platform/core/SysUtils.h"
#include "platform/sql/SqlInternal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <mysql.h>
#include <system_error>
#include <thread>

namespace zv::sqlimpl {

namespace {

// The library sets itself up once per process; mysql_init would do it unguarded.
void initLibrary() {
    // call_once makes the library's setup run once even when several threads open their first
    // connection together.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// An empty text gives a null byte array, which orNull turns into a null pointer, so an unset login
// field reaches the library as NULL rather than as "".
QByteArray utf8OrNull(const QString& text) {
    return text.isEmpty() ? QByteArray() : text.toUtf8();
}

const char* orNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

// The declared type of a result column, from what the protocol tells of it.
QString declaredType(int type, int length, int decimals, bool bytes, bool isUnsigned) {
    // A negative decimals count is taken as zero.
    const int dec = decimals < 0 ? 0 : decimals;
    switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // The protocol's length counts a sign and, with decimals, the point: length 12 with 2
        // decimals gives 12 - 1 - 1 = 10, so DECIMAL(10,2); length 6 with none gives DECIMAL(5,0).
        // qMax keeps at least one digit.
        return u"DECIMAL(" + QString::number(qMax(1, length - 1 - (dec > 0 ? 1 : 0))) + u',' +
               QString::number(dec) + u')';
    case MYSQL_TYPE_TINY:
        return QStringLiteral("TINYINT");
    case MYSQL_TYPE_SHORT:
        return QStringLiteral("SMALLINT");
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return QStringLiteral("INT");
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? QStringLiteral("BIGINT UNSIGNED") : QStringLiteral("BIGINT");
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MYSQL_TYPE_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QStringLiteral("DATE");
    case MYSQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case MYSQL_TYPE_DATETIME:
        return QStringLiteral("DATETIME");
    case MYSQL_TYPE_YEAR:
        return QStringLiteral("YEAR");
    case MYSQL_TYPE_BIT:
        return QStringLiteral("BIT");
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // Blob types differ only by the binary flag: bytes are BLOB, text is TEXT.
        return bytes ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        // Widths come in bytes of the session's utf8mb4 (four per character).
        if (bytes)
            return (type == MYSQL_TYPE_STRING ? u"BINARY(" : u"VARBINARY(") + QString::number(length) + u')';
        // A text column reported with length 200 becomes VARCHAR(50); binary widths are bytes
        // already and stay as given, so BINARY(16) stays 16.
        return u"VARCHAR(" + QString::number(length / 4) + u')';
    case MYSQL_TYPE_NULL:
        // A column that holds only the NULL literal gets no declared type.
        return {};
    default:
        // Any other type, JSON and GEOMETRY among them, is taken as BLOB or TEXT by its binary
        // flag.
        return bytes ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
    }
}

// Whether a column of the type is text or bytes by its binary flag.
bool isTextType(int type) {
    // Only for these types does the caller read BINARY_FLAG as bytes against text; other types are
    // never taken as bytes because of it.
    switch (type) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        return true;
    default:
        return false;
    }
}

bool isAscii(const char* text, unsigned long size) {
    // Every byte is ORed together: if none had its top bit set, the text is plain ASCII, which
    // Latin-1 decodes to the same characters as UTF-8 at less cost.
    unsigned char any = 0;
    for (unsigned long i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(text[i]);
    return any < 0x80;
}

QString textOf(const char* text, unsigned long size) {
    if (isAscii(text, size))
        return QString::fromLatin1(text, qsizetype(size));
    return QString::fromUtf8(text, qsizetype(size));
}

// Digits at text[at..at+count) as a number; -1 when one is not a digit or the text ends.
int digits(const char* text, unsigned long size, unsigned long at, int count) {
    // Bounds first, so a short text gives -1 instead of a read past its end: at 8, count 2 needs
    // size 10 or more.
    if (at + unsigned(count) > size)
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + unsigned(i)];
        if (c < '0' || c > '9')
            return -1;
        // At most four digits are read, so the value stays far below int's range.
        v = v * 10 + (c - '0');
    }
    return v;
}

// "YYYY-MM-DD" (an invalid date for the zero date or anything else).
QDate dateOf(const char* text, unsigned long size) {
    // The separators are checked before any digit. The zero date "0000-00-00" parses to QDate(0,
    // 0, 0), which has no month and is invalid.
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int y = digits(text, size, 0, 4), m = digits(text, size, 5, 2), d = digits(text, size, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

// "YYYY-MM-DD HH:MM:SS[.fraction]": the fraction to the millisecond from its first four digits,
// as Qt's ISO date parser took it.
QDateTime dateTimeOf(const char* text, unsigned long size) {
    const QDate date = dateOf(text, size);
    // A date without a time part, or of another layout, keeps its date with a null time.
    if (size < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return QDateTime(date, QTime());
    const int h = digits(text, size, 11, 2), mi = digits(text, size, 14, 2), s = digits(text, size, 17, 2);
    int ms = 0;
    // Worked: ".5" gives 5/10 × 1000 = 500 ms. ".123456" takes "1234", 1234/10^4 × 1000 = 123.4,
    // so 123 ms. ".9996" rounds to 1000 and is capped to 999, so the second never rolls over.
    if (size > 20 && text[19] == '.') {
        int n = 0, v = 0;
        for (unsigned long i = 20; i < size && n < 4 && text[i] >= '0' && text[i] <= '9'; ++i, ++n)
            v = v * 10 + (text[i] - '0');
        if (n > 0)
            ms = qMin(qRound(v / std::pow(10.0, n) * 1000.0), 999);
    }
    // A time whose digits fail is checked after the fraction and still keeps its date.
    if (h < 0 || mi < 0 || s < 0)
        return QDateTime(date, QTime());
    return QDateTime(date, QTime(h, mi, s, ms));
}

void appendNumber(QByteArray& out, qlonglong v) {
    // 24 bytes hold any long long's 20 characters with sign and the terminating NUL.
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", v);
    out.append(buf, n);
}

void appendTwo(QByteArray& out, int v) {
    // Always two digits: 7 becomes "07".
    out.append(char('0' + v / 10 % 10));
    out.append(char('0' + v % 10));
}

void appendDate(QByteArray& out, const QDate& d) {
    // An invalid or null date is written as the zero date.
    if (!d.isValid()) {
        out.append("0000-00-00");
        return;
    }
    const int y = d.year();
    char buf[16];
    // A negative year is written as 0000; %04d pads, so year 987 becomes "0987".
    out.append(buf, std::snprintf(buf, sizeof buf, "%04d", y < 0 ? 0 : y));
    out.append('-');
    appendTwo(out, d.month());
    out.append('-');
    appendTwo(out, d.day());
}

void appendTime(QByteArray& out, const QTime& t) {
    // An invalid time is written as midnight.
    if (!t.isValid()) {
        out.append("00:00:00");
        return;
    }
    appendTwo(out, t.hour());
    out.append(':');
    appendTwo(out, t.minute());
    out.append(':');
    appendTwo(out, t.second());
    // Milliseconds only when nonzero: a time at 40 ms ends in ".040", a whole second has no
    // fraction.
    if (t.msec() != 0) {
        char buf[8];
        out.append(buf, std::snprintf(buf, sizeof buf, ".%03d", t.msec()));
    }
}

} // namespace

MariaFailure mariaFailure(MYSQL* session) {
    // The server's text, trimmed, and its error number as text for ESQLError's native code.
    return {Trim(QString::fromUtf8(mysql_error(session))), QString::number(mysql_errno(session))};
}

void mariaHost(const QString& hostName, MariaLogin& login) {
    // Reset first so that nothing from an earlier host survives. An empty host leaves both fields
    // empty and the library picks its default.
    login.host.clear();
    login.port = 0;
    const QString host = Trim(hostName);
    if (host.isEmpty())
        return;
    login.host = host;
    // A leading slash marks a socket path, kept whole; mariaConnect passes it as the socket and
    // not as a host.
    if (host.startsWith(u'/'))
        return;
    const qsizetype colon = host.lastIndexOf(u':');
    // A port is split off only when there is exactly one colon and it is not first: "db:3307"
    // gives host "db" and port 3307. ":3307", text with several colons, and a colon followed by a
    // non-number all stay whole with port 0.
    if (colon > 0 && host.indexOf(u':') == colon) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            login.host = host.left(colon);
            login.port = port;
        }
    }
}

const QByteArray& mariaSessionRules() {
    // One SET with three assignments. CONCAT appends NO_BACKSLASH_ESCAPES to whatever mode the
    // session already has, so the server's other modes stay; the transaction isolation is set to
    // READ-COMMITTED.
    static const QByteArray rules =
        QByteArrayLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, "
                          "SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'), "
                          "SESSION tx_isolation = 'READ-COMMITTED'");
    return rules;
}

MariaSession* mariaConnect(const MariaLogin& login, MariaFailure& failure) {
    initLibrary();
    MYSQL* m = mysql_init(nullptr);
    // mysql_init with a null argument returns null only when it cannot allocate a handle.
    if (!m) {
        failure = {QStringLiteral("Out of memory"), {}};
        return nullptr;
    }
    // The character set goes with the login too; the rest of the rules goes with the first
    // statement (MariaResult::run).
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // For a socket path the host is null and the path goes in the socket argument; a port of 0
    // below leaves the library its default port.
    const bool socket = login.host.startsWith(u'/');
    const QByteArray host = socket ? QByteArray() : utf8OrNull(login.host);
    const QByteArray path = socket ? login.host.toUtf8() : QByteArray();
    const QByteArray user = utf8OrNull(login.user);
    const QByteArray password = utf8OrNull(login.password);
    const QByteArray database = utf8OrNull(login.database);
    // No CLIENT_MULTI_STATEMENTS: one statement per call, so text after a ";" never runs unseen.
    if (!mysql_real_connect(m, orNull(host), orNull(user), orNull(password), orNull(database),
                            login.port > 0 ? unsigned(login.port) : 0u, orNull(path), 0)) {
        // The failure is read before mysql_close, because the message lives in the handle.
        failure = mariaFailure(m);
        mysql_close(m);
        return nullptr;
    }
    auto* session = new MariaSession;
    session->handle = m;
    return session;
}

void mariaClose(MariaSession* session) {
    if (!session)
        return;
    // Waits until the reader thread is off the handle before the handle is closed; deleting the
    // session then stops and joins that thread through its MariaAhead.
    mariaSettle(session);
    mysql_close(session->handle);
    delete session;
}

void mariaQuote(const QByteArray& bytes, QByteArray& out) {
    // Room for the common case, a text without quotes, plus the two enclosing quotes.
    out.reserve(out.size() + bytes.size() + 2);
    out.append('\'');
    const char* from = bytes.constData();
    const char* const end = from + bytes.size();
    while (from < end) {
        // Each quote found is copied with the text before it and then written a second time, so
        // it's becomes 'it''s'. Backslashes stay single because sessions run with
        // NO_BACKSLASH_ESCAPES.
        const char* quote = static_cast<const char*>(std::memchr(from, '\'', std::size_t(end - from)));
        if (!quote) {
            out.append(from, end - from);
            break;
        }
        out.append(from, quote - from + 1);
        out.append('\'');
        from = quote + 1;
    }
    out.append('\'');
}

bool mariaLiteral(const QVariant& value, QByteArray& out) {
    // A null text or byte string is NULL, as the drivers bind it.
    const int type = value.typeId();
    // A QVariant holding a null QString or QByteArray writes NULL, the same as an invalid or null
    // variant.
    if (!value.isValid() || value.isNull() ||
        (type == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull()) ||
        (type == QMetaType::QByteArray && static_cast<const QByteArray*>(value.constData())->isNull())) {
        out.append("NULL");
        return true;
    }
    switch (type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        // A bool is written as 0 or 1.
        appendNumber(out, value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Unsigned values go through their own conversion, since a ULongLong can exceed long
        // long's range.
        out.append(QByteArray::number(value.toULongLong()));
        return true;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // NaN and infinity have no SQL literal: false leaves it to the caller.
        if (!std::isfinite(d))
            return false;
        // Shortest text that reads back as the same double; the exponent makes it a DOUBLE.
        QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        // 0.1 becomes "0.1e0"; a text such as "1e+20" already has its exponent.
        if (!text.contains('e'))
            text.append("e0");
        out.append(text);
        return true;
    }
    case QMetaType::QByteArray:
        // The bytes as they are (a statement may be as long as the server takes one packet),
        // taken as binary, not as text of the session's character set.
        out.append("_binary");
        mariaQuote(*static_cast<const QByteArray*>(value.constData()), out);
        return true;
    case QMetaType::QDate:
        // A date goes in quotes as YYYY-MM-DD; an invalid one becomes the zero date.
        out.append('\'');
        appendDate(out, value.toDate());
        out.append('\'');
        return true;
    case QMetaType::QTime:
        out.append('\'');
        appendTime(out, value.toTime());
        out.append('\'');
        return true;
    case QMetaType::QDateTime: {
        // Date and time are written as the value holds them, with no time-zone conversion, and are
        // joined by a space.
        const QDateTime dt = value.toDateTime();
        out.append('\'');
        appendDate(out, dt.date());
        out.append(' ');
        appendTime(out, dt.time());
        out.append('\'');
        return true;
    }
    case QMetaType::QString:
        mariaQuoteText(*static_cast<const QString*>(value.constData()), out);
        return true;
    default:
        // Any other type is written through its toString text, quoted as text.
        mariaQuoteText(value.toString(), out);
        return true;
    }
}

void mariaQuoteText(QStringView text, QByteArray& out) {
    // Converts UTF-16 straight to UTF-8 in the output, doubling quotes along the way, without an
    // intermediate QByteArray.
    const char16_t* const begin = text.utf16();
    const qsizetype n = text.size();
    const qsizetype at = out.size();
    // Three bytes per code unit covers every case: a unit below U+0800 takes at most two, a pair
    // takes four for two units, and a quote takes two. The extra two bytes are for the enclosing
    // quotes; the array is cut back at the end.
    out.resize(at + 3 * n + 2); // worst case: three bytes a code unit (a quote takes two)
    char* to = out.data() + at;
    *to++ = '\'';
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = begin[i];
        // ASCII is one byte; only the quote needs doubling.
        if (c < 0x80) {
            *to++ = char(c);
            if (c == u'\'')
                *to++ = '\'';
            continue;
        }
        // Worked: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one four-byte
        // character; a lone DC00 becomes U+FFFD, three bytes.
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A pair is one character; a surrogate on its own is none and becomes U+FFFD.
            if (c <= 0xDBFF && i + 1 < n && begin[i + 1] >= 0xDC00 && begin[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (begin[++i] - 0xDC00);
            else
                c = 0xFFFD;
        }
        // Lead byte by range, then continuation bytes of six bits each: U+00E9 gives 0xC0 | 3 =
        // C3, then 0x80 | 0x29 = A9.
        if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *to++ = char(0xF0 | (c >> 18));
            *to++ = char(0x80 | ((c >> 12) & 0x3F));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *to++ = char(0x80 | (c & 0x3F));
    }
    *to++ = '\'';
    // Shrinks to the bytes actually written.
    out.resize(to - out.constData());
}

namespace {

bool isWordByte(char c) {
    // Any byte at or above 0x80 ends a word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The next word of code at sql[at..], upper case, past blanks, comments and the openings and ends
// of executable comments ("/*!40101 ... */", "/*M!100101 ... */"); empty when something else
// stands there. at moves past the word.
QByteArray nextWord(QByteArrayView sql, qsizetype& at) {
    // Blanks and "(" are skipped, so "(SELECT ...)" gives SELECT. "#" comments and "--" followed
    // by a blank or the end run to the end of the line; "--x" is code. An unclosed ordinary
    // comment gives an empty word.
    const qsizetype n = sql.size();
    while (at < n) {
        const char c = sql[at];
        const char next = at + 1 < n ? sql[at + 1] : '\0';
        if (static_cast<unsigned char>(c) <= ' ' || c == '(') {
            ++at;
        } else if (c == '#' || (c == '-' && next == '-' &&
                                (at + 2 >= n || static_cast<unsigned char>(sql[at + 2]) <= ' '))) {
            while (at < n && sql[at] != '\n')
                ++at;
        } else if (c == '/' && next == '*') {
            qsizetype mark = at + 2;
            if (mark < n && sql[mark] == 'M')
                ++mark;
            if (mark < n && sql[mark] == '!') { // executable: its text is code
                at = mark + 1;
                while (at < n && sql[at] >= '0' && sql[at] <= '9')
                    ++at;
                continue;
            }
            const qsizetype close = sql.indexOf(QByteArrayView("*/"), at + 2);
            if (close < 0)
                return {};
            at = close + 2;
        } else if (c == '*' && next == '/') {
            // The close of an executable comment, reached after the words inside it.
            at += 2;
        } else {
            break;
        }
    }
    const qsizetype start = at;
    while (at < n && isWordByte(sql[at]))
        ++at;
    // Upper case, so callers compare with a single spelling; text that starts with a quote, a
    // backquote or another non-word byte gives an empty word.
    return sql.sliced(start, at - start).toByteArray().toUpper();
}

} // namespace

bool mariaKeepsSession(QByteArrayView sql) {
    // Whether the statement's first word shows that it cannot change sql_mode or the character
    // set; keepRules skips reading them back only then, and MariaResult::send sends ahead only
    // such statements. Any word not listed here (CALL among them) counts as possibly changing
    // them.
    static const QByteArrayView keeping[] = {
        "SELECT",    "INSERT",  "UPDATE",  "DELETE",     "REPLACE", "WITH",     "VALUES", "TABLE",
        "CREATE",    "ALTER",   "DROP",    "TRUNCATE",   "RENAME",  "START",    "COMMIT", "ROLLBACK",
        "SAVEPOINT", "RELEASE", "LOCK",    "UNLOCK",     "SHOW",    "DESCRIBE", "DESC",   "EXPLAIN",
        "DO",        "USE",     "GRANT",   "REVOKE",     "ANALYZE", "OPTIMIZE", "CHECK",  "REPAIR",
        "FLUSH",     "LOAD",    "PREPARE", "DEALLOCATE", "HANDLER", "XA"};
    qsizetype at = 0;
    const QByteArray first = nextWord(sql, at);
    // "BEGIN WORK" keeps the session; "BEGIN NOT ATOMIC" does not.
    if (first == "BEGIN") // a transaction; BEGIN NOT ATOMIC opens a block whose SET NAMES stays
        return nextWord(sql, at) != "NOT";
    // "SET TRANSACTION ..." and "SET SESSION TRANSACTION ..." keep it; "SET NAMES" and "SET
    // sql_mode" do not.
    if (first == "SET") { // only the transaction's isolation or access
        QByteArray word = nextWord(sql, at);
        if (word == "SESSION" || word == "GLOBAL" || word == "LOCAL")
            word = nextWord(sql, at);
        return word == "TRANSACTION";
    }
    // An empty first word matches nothing and counts as possibly changing the session.
    return std::find(std::begin(keeping), std::end(keeping), QByteArrayView(first)) != std::end(keeping);
}

QString mariaIdentifier(const QString& name) {
    // A name already in backquotes at both ends is returned unchanged, so `a`.`b` passes through
    // as it is.
    if (name.size() >= 2 && name.startsWith(u'`') && name.endsWith(u'`'))
        return name; // quoted already
    QString out;
    // Each dot-separated part is quoted with its backquotes doubled: db.tbl gives `db`.`tbl`, and
    // a`b gives `a``b`.
    for (const QString& part : name.split(u'.')) {
        if (!out.isEmpty())
            out += u'.';
        out += u'`' + QString(part).replace(u'`', QStringLiteral("``")) + u'`';
    }
    return out;
}

void MariaResult::clear() {
    // The stored result owns the field descriptions and rows, so the pointers into it are reset
    // with it; m_kinds and m_beforeLengths are refilled before any later use.
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    m_fields = nullptr;
    m_columns = 0;
    m_row = nullptr;
    m_lengths = nullptr;
    m_before = nullptr;
    m_affected = 0;
}

namespace {

// Sends without waiting; the answer is read later with mysql_read_query_result.
bool send(MYSQL* session, const QByteArray& sql) {
    return mysql_send_query(session, sql.constData(), (unsigned long)sql.size()) == 0;
}

// Runs the session rules on their own, waiting for their answer.
bool applyRules(MariaSession* s, MariaFailure& failure) {
    // Blocks until the rules have run; rulesPending is cleared only when they succeed.
    if (mysql_real_query(s->handle, mariaSessionRules().constData(),
                         (unsigned long)mariaSessionRules().size())) {
        failure = mariaFailure(s->handle);
        return false;
    }
    s->rulesPending = false;
    return true;
}

// After the answer of a statement: the session still runs with NO_BACKSLASH_ESCAPES and utf8mb4
// (every literal is quoted for them), or the statement is refused with what it changed, and the
// rules are owed again so that they go ahead of the next statement. The server's flag for the mode
// is exact but for a routine or SET STATEMENT that sets sql_mode inside: the flag then stays off
// though the mode came back, and reading the mode tells. Whether the character set changed is read
// back after a statement not known to keep it.
bool keepRules(MariaSession* s, bool keeps, MariaFailure& failure) {
    MYSQL* const m = s->handle;
    // The server's status flag for NO_BACKSLASH_ESCAPES after this statement.
    const bool flagged = m->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES;
    // Fast path: the mode flag is on and the first word cannot have touched the character set, so
    // nothing is read back.
    if (flagged && keeps)
        return true;
    static const QByteArray read = QByteArrayLiteral(
        "SELECT @@sql_mode, @@character_set_client, @@character_set_connection, @@character_set_results");
    MYSQL_RES* result = nullptr;
    if (mysql_real_query(m, read.constData(), (unsigned long)read.size()) != 0 ||
        !(result = mysql_store_result(m))) {
        // If the session cannot even be read, the statement is let through and the rules are owed
        // so that they restore whatever it may have changed.
        s->rulesPending = true; // cannot tell: the rules go ahead of the next statement anyway
        return true;
    }
    QStringList changed;
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        // The mode is compared name by name, so only the exact NO_BACKSLASH_ESCAPES entry counts.
        const QList<QByteArray> mode = QByteArray(row[0], qsizetype(lengths[0])).split(',');
        if (!mode.contains(QByteArrayLiteral("NO_BACKSLASH_ESCAPES")))
            changed << QStringLiteral("NO_BACKSLASH_ESCAPES is out of sql_mode");
        static const char* const names[] = {"character_set_client", "character_set_connection",
                                            "character_set_results"};
        // Each character set must read exactly utf8mb4. Worked: after SET NAMES latin1 all three
        // differ, giving the message "character_set_client is latin1, character_set_connection is
        // latin1, character_set_results is latin1".
        for (int i = 1; i <= 3; ++i) {
            const QByteArray value = row[i] ? QByteArray(row[i], qsizetype(lengths[i])) : QByteArray("NULL");
            if (value != "utf8mb4")
                changed << QStringLiteral("%1 is %2")
                               .arg(QLatin1StringView(names[i - 1]), QString::fromUtf8(value));
        }
    }
    mysql_free_result(result);
    // With the flag off but the mode read back intact (a routine that set sql_mode inside), the
    // rules are still owed, so the next statement restores the flag.
    if (!flagged || !changed.isEmpty())
        s->rulesPending = true;
    if (changed.isEmpty())
        return true;
    // The statement has already run on the server. false makes the caller drop its result and
    // report this message, and the owed rules undo the change before the next statement.
    failure = {QStringLiteral("The statement changed the session: %1. This connection quotes values for "
                              "NO_BACKSLASH_ESCAPES and utf8mb4 only, so the statement is refused and the "
                              "session's rules are put back before the next statement")
                   .arg(changed.join(QStringLiteral(", "))),
               {}};
    return false;
}

// The program's character set and sql_mode back while a script's session is set aside: the
// script's settings are read first, to be put back before its next statement.
bool programSession(MariaSession* s, MariaFailure& failure) {
    // Needed only while a script session's own settings are in force; otherwise the program's
    // settings already are.
    if (!s->script || !s->scriptOwn)
        return true;
    MYSQL* const m = s->handle;
    // The script's settings are read first so that mariaScriptRun can put them back with
    // scriptBack before the script's next statement.
    static const QByteArray read =
        QByteArrayLiteral("SELECT @@character_set_client, @@character_set_connection, "
                          "@@collation_connection, @@character_set_results, @@SESSION.sql_mode");
    MYSQL_RES* result = nullptr;
    if (mysql_real_query(m, read.constData(), (unsigned long)read.size()) != 0 ||
        !(result = mysql_store_result(m))) {
        failure = mariaFailure(m);
        return false;
    }
    // Built as "SET character_set_client = <value>, ..., SESSION sql_mode = '<mode>'"; the
    // character-set names go in unquoted, the mode quoted.
    QByteArray back = QByteArrayLiteral("SET ");
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        static const char* const names[] = {"character_set_client", "character_set_connection",
                                            "collation_connection", "character_set_results"};
        for (int i = 0; i < 4; ++i)
            back += QByteArray(names[i]) + " = " +
                    (row[i] ? QByteArray(row[i], qsizetype(lengths[i])) : QByteArray("NULL")) + ", ";
        back += "SESSION sql_mode = ";
        // A null mode is written as ''.
        mariaQuote(row[4] ? QByteArray(row[4], qsizetype(lengths[4])) : QByteArray(), back);
    }
    mysql_free_result(result);
    // programMode was saved by mariaScriptBegin after the rules were in force, so it already holds
    // NO_BACKSLASH_ESCAPES.
    QByteArray own = QByteArrayLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, SESSION sql_mode = ");
    mariaQuote(s->programMode, own);
    if (mysql_real_query(m, own.constData(), (unsigned long)own.size()) != 0) {
        failure = mariaFailure(m);
        return false;
    }
    // State changes only after the program's settings took, so a failure leaves the script's
    // settings marked as in force.
    s->scriptBack = back;
    s->scriptOwn = false;
    return true;
}

// Runs the statement, the session rules first when they are owed. A statement without a backslash
// reads the same with and without NO_BACKSLASH_ESCAPES, so the rules travel with it and both
// answers are read after one wait; any other waits for the rules on their own first.
bool query(MariaSession* s, const QByteArray& sql, MariaFailure& failure) {
    // The reader thread must be off the handle before anything else is sent.
    mariaSettle(s);
    MYSQL* const m = s->handle;
    if (!programSession(s, failure))
        return false;
    // Worked: UPDATE t SET a = 'x\y' contains a backslash, so the owed rules run and are answered
    // first; otherwise, if the rules failed, the statement would already have run without
    // NO_BACKSLASH_ESCAPES and read the backslash differently.
    if (s->rulesPending && sql.contains('\\') && !applyRules(s, failure))
        return false;
    // Nothing owed: the statement runs on its own.
    if (!s->rulesPending) {
        if (mysql_real_query(m, sql.constData(), (unsigned long)sql.size()) == 0)
            return true;
        failure = mariaFailure(m);
        return false;
    }
    // Rules and statement are sent back to back and their two answers are read in order, saving
    // one round trip.
    if (!send(m, mariaSessionRules())) {
        failure = mariaFailure(m);
        return false;
    }
    if (!send(m, sql)) {
        // The rules' answer is still due: the session is of no further use.
        failure = mariaFailure(m);
        mysql_read_query_result(m);
        return false;
    }
    if (mysql_read_query_result(m) != 0) {
        // Without its rules the session runs nothing: the statement's answer is read to stay in
        // step and the rules' failure is the statement's; they stay owed.
        failure = mariaFailure(m);
        if (mysql_read_query_result(m) == 0 && mysql_field_count(m) > 0)
            if (MYSQL_RES* dropped = mysql_store_result(m))
                mysql_free_result(dropped);
        return false;
    }
    // Rules took, even if the statement itself fails below.
    s->rulesPending = false;
    if (mysql_read_query_result(m) == 0)
        return true;
    failure = mariaFailure(m);
    return false;
}

// Takes the answer of a statement whose first reply has been read: its result stored whole
// (nullptr for none), a procedure's further results read and dropped (the session takes no
// statement before they are).
bool storeAnswer(MYSQL* session, MYSQL_RES*& result, std::uint64_t& affected, MariaFailure& failure) {
    // Outputs are reset so that a failure never leaves a stale result with the caller.
    result = nullptr;
    affected = 0;
    // A nonzero field count means the statement produced a result set, read whole into client
    // memory here.
    if (mysql_field_count(session) > 0) {
        result = mysql_store_result(session);
        if (!result) {
            failure = mariaFailure(session);
            return false;
        }
    }
    // Read after storing, before any further result of a procedure can change it.
    affected = mysql_affected_rows(session);
    // Only the first result is kept; later ones, such as a CALL's closing status, are consumed so
    // the session can take the next statement.
    while (mysql_more_results(session)) {
        // mysql_next_result: above 0 is an error, -1 means no more results, 0 means another result
        // follows.
        const int next = mysql_next_result(session);
        if (next > 0) {
            failure = mariaFailure(session);
            if (result)
                mysql_free_result(result);
            result = nullptr;
            return false;
        }
        if (next < 0)
            break;
        if (MYSQL_RES* more = mysql_store_result(session))
            mysql_free_result(more);
    }
    return true;
}

// Reads the answer of the statement sent last, as storeAnswer.
bool readAnswer(MYSQL* session, MYSQL_RES*& result, std::uint64_t& affected, MariaFailure& failure) {
    result = nullptr;
    affected = 0;
    // For a statement sent earlier with mysql_send_query; the reply is read here and the rest goes
    // through storeAnswer.
    if (mysql_read_query_result(session) != 0) {
        failure = mariaFailure(session);
        return false;
    }
    return storeAnswer(session, result, affected, failure);
}

} // namespace

void MariaResult::adopt(::st_mysql_res* result, std::uint64_t affected) {
    // A statement without a result set still leaves its affected rows here, with zero columns.
    m_result = result;
    m_affected = affected;
    if (!m_result)
        return;
    m_columns = int(mysql_num_fields(m_result));
    m_fields = mysql_fetch_fields(m_result);
    // Each column's kind is worked out once per result, from its type and flags, and used for
    // every row.
    m_kinds.resize(m_columns);
    for (int i = 0; i < m_columns; ++i)
        m_kinds[i] = mariaKindOf(int(m_fields[i].type), m_fields[i].flags);
}

bool MariaResult::run(MariaSession* s, const QByteArray& sql, MariaFailure& failure) {
    // Clearing first means a failure leaves no result from an earlier statement.
    clear();
    MYSQL_RES* result = nullptr;
    std::uint64_t affected = 0;
    if (!query(s, sql, failure) || !storeAnswer(s->handle, result, affected, failure))
        return false;
    // The check runs on the statement's first word; its result is freed when the statement is
    // refused.
    if (!keepRules(s, mariaKeepsSession(sql), failure)) {
        if (result)
            mysql_free_result(result);
        return false;
    }
    // Adopted only after every check passed.
    adopt(result, affected);
    return true;
}

namespace {

// Settles the session, puts the program's rules in force and reads its sql_mode.
bool programMode(MariaSession* s, QByteArray& mode, MariaFailure& failure) {
    // Used by runUnderMode, to know which mode to put back, and by mariaScriptBegin, to save it;
    // both need the program's rules in force before reading.
    mariaSettle(s);
    MYSQL* const m = s->handle;
    // Owed rules run first, so the mode read includes NO_BACKSLASH_ESCAPES.
    if (!programSession(s, failure) || (s->rulesPending && !applyRules(s, failure)))
        return false;
    static const QByteArray read = QByteArrayLiteral("SELECT @@SESSION.sql_mode");
    MYSQL_RES* result = nullptr;
    if (mysql_real_query(m, read.constData(), (unsigned long)read.size()) != 0 ||
        !(result = mysql_store_result(m))) {
        failure = mariaFailure(m);
        return false;
    }
    MYSQL_ROW row = mysql_fetch_row(result);
    mode = row && row[0] ? QByteArray(row[0], qsizetype(mysql_fetch_lengths(result)[0])) : QByteArray();
    mysql_free_result(result);
    return true;
}

} // namespace

bool MariaResult::runUnderMode(MariaSession* s, const QByteArray& mode, const QByteArray& sql,
                               MariaFailure& failure) {
    clear();
    // The mode goes into quotes unescaped, so only letters, digits, "_" and "," are let through:
    // "STRICT_TRANS_TABLES,NO_ZERO_DATE" passes, "ANSI QUOTES" is refused for its space.
    for (const char c : mode)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ',')) {
            failure = {QStringLiteral("Not an sql_mode: %1").arg(QString::fromUtf8(mode)), {}};
            return false;
        }
    MYSQL* const m = s->handle;
    QByteArray own;
    if (!programMode(s, own, failure))
        return false;
    // The given mode replaces the session's mode entirely, for the one statement below.
    const QByteArray set = QByteArrayLiteral("SET SESSION sql_mode = '") + mode + '\'';
    if (mysql_real_query(m, set.constData(), (unsigned long)set.size()) != 0) {
        failure = mariaFailure(m);
        return false;
    }
    // Stays owed even when the mode is put back, so the full rules run ahead of the next
    // statement.
    s->rulesPending = true; // until the mode is back
    MYSQL_RES* result = nullptr;
    std::uint64_t affected = 0;
    // The statement runs without the session rules and without keepRules afterwards, under the
    // mode given.
    bool ok = mysql_real_query(m, sql.constData(), (unsigned long)sql.size()) == 0;
    if (!ok)
        failure = mariaFailure(m);
    else
        ok = storeAnswer(m, result, affected, failure);
    // The mode is put back whether or not the statement succeeded.
    QByteArray back = QByteArrayLiteral("SET SESSION sql_mode = ");
    mariaQuote(own, back);
    // A failure to restore replaces only a success: the statement's own failure is what gets
    // reported.
    if (mysql_real_query(m, back.constData(), (unsigned long)back.size()) != 0 && ok) {
        failure = mariaFailure(m);
        ok = false;
    }
    // On failure any result read is freed, and the object stays empty as clear left it.
    if (!ok) {
        if (result)
            mysql_free_result(result);
        return false;
    }
    adopt(result, affected);
    return true;
}

// The reader of answers sent ahead: a thread that lives with the session. While an answer is due
// only it touches the handle and the answer's fields.
struct MariaAhead {
    std::thread reader;
    std::mutex mutex;
    std::condition_variable changed;
    MYSQL* handle = nullptr;
    bool due = false;     // the reader is reading an answer
    bool pending = false; // an answer was sent and receive has not taken it
    bool stop = false;
    MYSQL_RES* result = nullptr;
    std::uint64_t affected = 0;
    bool ok = false;
    MariaFailure failure;

    // The thread starts at once and waits; std::thread throws std::system_error when none can be
    // started, which MariaResult::send catches.
    explicit MariaAhead(MYSQL* session) : handle(session) {
        reader = std::thread([this] { loop(); });
    }
    // The reader sleeps until an answer is due or it is told to stop, and stops only when no read
    // is due, so a sent answer is always read off the socket first.
    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || due; });
            if (!due)
                return;
            // The lock is dropped during the blocking read, so settle and receive can wait on the
            // condition instead of on the mutex.
            lock.unlock();
            MYSQL_RES* read = nullptr;
            std::uint64_t rows = 0;
            MariaFailure readFailure;
            const bool readOk = readAnswer(handle, read, rows, readFailure);
            lock.lock();
            result = read;
            affected = rows;
            ok = readOk;
            failure = std::move(readFailure);
            due = false;
            changed.notify_all();
        }
    }
    // Waits until the reader is off the handle.
    void settle() {
        // Waits only for the read to end; the answer itself stays in the object until receive
        // takes it.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !due; });
    }
    // Stops and joins the reader, then frees an answer that was read but never taken.
    ~MariaAhead() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
            changed.notify_all();
        }
        reader.join();
        if (result)
            mysql_free_result(result);
    }
};

MariaSession::~MariaSession() = default;

void mariaSettle(const MariaSession* session) {
    // A session that never sent ahead has no reader and nothing to wait for.
    if (session && session->ahead)
        session->ahead->settle();
}

bool MariaResult::send(MariaSession* s, const QByteArray& sql, MariaFailure& failure) {
    clear();
    // false with an empty failure means not sent ahead: rules owed, script settings in force, an
    // earlier answer not yet taken, or a statement that might change the session, which this path
    // could not check afterwards. The caller then runs it the ordinary way.
    if (s->rulesPending || s->scriptOwn || (s->ahead && s->ahead->pending) || !mariaKeepsSession(sql))
        return false;
    if (!s->ahead) {
        try {
            s->ahead = std::make_unique<MariaAhead>(s->handle);
        } catch (const std::system_error&) {
            return false; // no thread to be had: the statement runs when its answer is wanted
        }
    }
    MariaAhead& a = *s->ahead;
    // pending is false here, so receive has already waited out the last read and the reader is off
    // the handle.
    if (mysql_send_query(s->handle, sql.constData(), (unsigned long)sql.size()) != 0) {
        failure = mariaFailure(s->handle);
        return false;
    }
    // The answer is read while the caller works on: a large one no longer waits in the server
    // for the socket to drain.
    const std::lock_guard lock(a.mutex);
    // pending stays set until receive; due is cleared by the reader once the answer is stored.
    a.pending = true;
    a.due = true;
    a.changed.notify_all();
    return true;
}

bool MariaResult::receive(MariaSession* s, MariaFailure& failure) {
    clear();
    MYSQL_RES* result = nullptr;
    std::uint64_t affected = 0;
    bool ok = false;
    // Waits until the reader is done, then takes its answer.
    if (s->ahead && s->ahead->pending) {
        MariaAhead& a = *s->ahead;
        std::unique_lock lock(a.mutex);
        a.changed.wait(lock, [&] { return !a.due; });
        a.pending = false;
        ok = a.ok;
        // exchange hands ownership of the result over, so the MariaAhead destructor will not free
        // it too.
        result = std::exchange(a.result, nullptr);
        affected = a.affected;
        if (!ok)
            failure = a.failure;
    } else {
        // Without a pending answer the call fails with this message and no native code.
        failure.message = QStringLiteral("No answer was sent ahead");
    }
    if (!ok)
        return false;
    adopt(result, affected);
    return true;
}

bool mariaSend(MariaSession* s, const QByteArray& sql, MariaFailure& failure) {
    mariaSettle(s);
    MYSQL* const m = s->handle;
    // Same preparation as query, but the rules always run on their own first, never pipelined with
    // the statement.
    if (!programSession(s, failure) || (s->rulesPending && !applyRules(s, failure)))
        return false;
    // Remembered so that mariaReceive can run keepRules for this statement; the session must take
    // nothing else between the two calls.
    s->sentKeeps = mariaKeepsSession(sql);
    if (send(m, sql))
        return true;
    failure = mariaFailure(m);
    return false;
}

bool mariaReceive(MariaSession* s, std::uint64_t& affected, MariaFailure& failure) {
    MYSQL_RES* result = nullptr;
    // Any result set is read and dropped; only the affected rows come back.
    if (!readAnswer(s->handle, result, affected, failure))
        return false;
    if (result)
        mysql_free_result(result);
    return keepRules(s, s->sentKeeps, failure);
}

bool mariaScriptBegin(MariaSession* s, const QByteArray& start, MariaFailure& failure) {
    MYSQL* const m = s->handle;
    // Saves the program's mode, rules included, so that programSession and mariaScriptEnd can put
    // it back.
    if (!programMode(s, s->programMode, failure))
        return false;
    // Marked first, so that the failure path below ends the script session properly.
    s->script = true;
    s->scriptOwn = true;
    s->scriptBack.clear();
    // start is run as given, usually the script's character set and sql_mode.
    if (mysql_real_query(m, start.constData(), (unsigned long)start.size()) == 0)
        return true;
    failure = mariaFailure(m);
    // Ending puts the program's mode back and owes the rules.
    mariaScriptEnd(s);
    return false;
}

bool mariaScriptRun(MariaSession* s, const QByteArray& sql, std::uint64_t& affected, MariaFailure& failure) {
    mariaSettle(s);
    MYSQL* const m = s->handle;
    affected = 0;
    // If the program ran its own statements meanwhile, the script's saved settings go back first.
    if (s->script && !s->scriptOwn) {
        if (mysql_real_query(m, s->scriptBack.constData(), (unsigned long)s->scriptBack.size()) != 0) {
            failure = mariaFailure(m);
            return false;
        }
        s->scriptOwn = true;
    }
    // The script's bytes run as written, with no session rules and no keepRules check.
    if (mysql_real_query(m, sql.constData(), (unsigned long)sql.size()) != 0) {
        failure = mariaFailure(m);
        return false;
    }
    // Outside a script session nothing restores its settings later, so the rules are owed for the
    // next statement.
    if (!s->script)
        s->rulesPending = true; // outside a script's session its settings are not kept
    MYSQL_RES* result = nullptr;
    // Results are dropped; only the affected rows reach the caller.
    if (!storeAnswer(m, result, affected, failure))
        return false;
    if (result)
        mysql_free_result(result);
    return true;
}

// Settles first, so the flags read belong to the last statement this session ran and not to a read
// in progress.
unsigned mariaScriptStatus(MariaSession* s) {
    mariaSettle(s);
    return s->handle->server_status;
}

void mariaScriptEnd(MariaSession* s) {
    mariaSettle(s);
    // Only when the script's settings are in force; otherwise programSession has already put the
    // program's mode back. The result of that query is not checked, since the owed rules below go
    // ahead of the next statement anyway.
    if (s->script && s->scriptOwn) {
        QByteArray own = QByteArrayLiteral("SET SESSION sql_mode = ");
        mariaQuote(s->programMode, own);
        mysql_real_query(s->handle, own.constData(), (unsigned long)own.size());
    }
    s->script = false;
    s->scriptOwn = false;
    s->scriptBack.clear();
    s->rulesPending = true; // the character set and the other rules go ahead of the next statement
}

QString MariaResult::columnName(int column) const {
    const MYSQL_FIELD& f = m_fields[column];
    return textOf(f.name, f.name_length);
}

QByteArrayView MariaResult::columnNameBytes(int column) const {
    const MYSQL_FIELD& f = m_fields[column];
    // The raw name bytes, without converting to QString.
    return QByteArrayView(f.name, qsizetype(f.name_length));
}

// org_table is the table's own name rather than an alias.
QString MariaResult::columnTable(int column) const {
    const MYSQL_FIELD& f = m_fields[column];
    return textOf(f.org_table, f.org_table_length);
}

// FLOAT has the declared type DOUBLE, so this is how a caller tells a single-precision column
// apart.
bool MariaResult::singleFloat(int column) const {
    return m_fields[column].type == MYSQL_TYPE_FLOAT;
}

TFieldTypeInfo MariaResult::columnType(int column) const {
    const MYSQL_FIELD& f = m_fields[column];
    // The declared type depends on these alone; result sets repeat a handful of them.
    const int length = int(f.length);
    const int dec = int(f.decimals);
    const bool bytes = isTextType(f.type) && (f.flags & BINARY_FLAG);
    const bool isUnsigned = f.type == MYSQL_TYPE_LONGLONG && (f.flags & UNSIGNED_FLAG);
    // Bits: length in 63..32, decimals in 31..16, binary in 15, unsigned in 14, type in 7..0.
    // Worked: a text column with length 200, no decimals and type 253 gives (200 << 32) | 253.
    const quint64 key = (quint64(quint32(length)) << 32) | (quint64(quint16(dec)) << 16) |
                        (quint64(bytes) << 15) | (quint64(isUnsigned) << 14) | quint64(quint8(f.type));
    // One cache per thread, so no lock is needed; it is cleared once it reaches 512 entries, which
    // bounds its size.
    thread_local QHash<quint64, TFieldTypeInfo> known;
    if (const auto it = known.constFind(key); it != known.cend())
        return *it;
    const TFieldTypeInfo info =
        FieldTypeOfDeclaredType(declaredType(int(f.type), length, dec, bytes, isUnsigned));
    if (known.size() >= 512)
        known.clear();
    known.insert(key, info);
    return info;
}

bool MariaResult::next() {
    if (!m_result)
        return false;
    // Rows of a stored result stay in client memory while the result lives, so the previous row's
    // pointer remains valid.
    m_before = m_row;
    // The lengths array is overwritten by the next fetch, so the previous row's lengths are
    // copied.
    if (m_row)
        m_beforeLengths.assign(m_lengths, m_lengths + m_columns);
    // At the end m_row becomes null, which ends value and sameAsBefore as well.
    m_row = mysql_fetch_row(m_result);
    m_lengths = m_row ? mysql_fetch_lengths(m_result) : nullptr;
    return m_row != nullptr;
}

bool MariaResult::sameAsBefore(int column) const {
    // Nothing to compare before the second row, after the last one, or for an out-of-range column.
    if (!m_before || !m_row || column < 0 || column >= m_columns)
        return false;
    const char* const before = m_before[column];
    const char* const now = m_row[column];
    // Two NULLs are the same, a NULL and a value are not.
    if (!before || !now)
        return before == now;
    const unsigned long size = m_lengths[column];
    // Compares the raw bytes, length first, without converting either value.
    return m_beforeLengths[std::size_t(column)] == size && std::memcmp(before, now, size) == 0;
}

QVariant MariaResult::value(int column) const {
    // NULL, a column out of range, or no current row gives an invalid QVariant.
    if (!m_row || column < 0 || column >= m_columns || !m_row[column])
        return {};
    return mariaValueOf(m_kinds[column], m_row[column], m_lengths[column]);
}

TVariant MariaResult::fieldValue(int column, const TFieldTypeInfo& type) const {
    if (!m_row || column < 0 || column >= m_columns || !m_row[column])
        return TVariant::Null();
    return mariaFieldValue(m_kinds[column], m_row[column], m_lengths[column], type);
}

TVariant mariaFieldValue(MariaKind kind, const char* text, unsigned long size, const TFieldTypeInfo& type) {
    // An integer column read for an integer field is parsed straight to a 64-bit value, skipping
    // QVariant. Text that fails to parse leaves 0.
    if ((kind == MariaKind::Int || kind == MariaKind::LongLong) && IsIntegerFieldType(type.DataType)) {
        long long v = 0;
        std::from_chars(text, text + size, v);
        // Int-kind columns are cut to int, as mariaValueOf does.
        return TVariant(static_cast<std::int64_t>(kind == MariaKind::Int ? int(v) : v));
    }
    // Text for a text field is decoded once, without readValue.
    if (kind == MariaKind::String && IsStringFieldType(type.DataType)) {
        QString value = textOf(text, size);
        return value.isNull() ? TVariant::Null() : TVariant(std::move(value));
    }
    // A decimal or floating text for a field of at most four decimals: "12.50" becomes money
    // directly. Text that moneyOfPlainText does not take, such as "1e+20" or more than 14 whole
    // digits, goes through readValue.
    if (kind == MariaKind::Text && IsDecimalFieldType(type.DataType) && type.Size <= 4) {
        if (Currency money; moneyOfPlainText(text, size, money))
            return TVariant(money);
    }
    // Every other case takes the general way: QVariant first, then readValue for the field's type.
    return readValue(mariaValueOf(kind, text, size), type, TDriverKind::MySql);
}

MariaKind mariaKindOf(int type, unsigned flags) {
    const bool isUnsigned = flags & UNSIGNED_FLAG;
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return isUnsigned ? MariaKind::UInt : MariaKind::Int;
    // YEAR is Int whatever its flags.
    case MYSQL_TYPE_YEAR:
        return MariaKind::Int;
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? MariaKind::ULongLong : MariaKind::LongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // Floating and decimal values stay as the server's text, so readValue sees the exact
        // digits sent and not a binary approximation.
        return MariaKind::Text;
    case MYSQL_TYPE_DATE:
        return MariaKind::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return MariaKind::DateTime;
    default:
        // Any other type, TIME among them, is text, or bytes when it is a text type with the
        // binary flag.
        return isTextType(type) && (flags & BINARY_FLAG) ? MariaKind::Bytes : MariaKind::String;
    }
}

QVariant mariaValueOf(MariaKind kind, const char* text, unsigned long size) {
    switch (kind) {
    case MariaKind::Int:
    case MariaKind::LongLong: {
        long long v = 0;
        // Text from_chars cannot parse leaves v at 0.
        std::from_chars(text, text + size, v);
        return kind == MariaKind::Int ? QVariant(int(v)) : QVariant(qlonglong(v));
    }
    case MariaKind::UInt:
    case MariaKind::ULongLong: {
        unsigned long long v = 0;
        std::from_chars(text, text + size, v);
        return kind == MariaKind::UInt ? QVariant(uint(v)) : QVariant(qulonglong(v));
    }
    case MariaKind::Text:
        // Numeric text is ASCII, so Latin-1 decoding is enough.
        return QString::fromLatin1(text, qsizetype(size));
    case MariaKind::Date:
        // An empty text is an invalid date or date-time, as is the zero date.
        return size == 0 ? QVariant(QDate()) : QVariant(dateOf(text, size));
    case MariaKind::DateTime:
        return size == 0 ? QVariant(QDateTime()) : QVariant(dateTimeOf(text, size));
    case MariaKind::Bytes:
        return QByteArray(text, qsizetype(size));
    case MariaKind::String:
        break;
    }
    // String columns, with the ASCII shortcut of textOf.
    return textOf(text, size);
}

} // namespace zv::sqlimpl
