/*
 * Talks to the key server one command at a time. Command joins a command word and its fields into
 * a request line with BuildKeyServLine. SendCommand opens a fresh TCP connection, writes the line,
 * reads one reply line and parses it with ParseKeyServReply. Narrow cuts the result to 32 bits for
 * the commands that return int32. Negative results are logged to the key interface log through
 * ErrorText, and m_lastLine, which Command sets before each request, names the command when Narrow
 * rejects a reply.
 */
#include "framework/keys/KeyServI.h"

#include "platform/core/SysUtils.h"
#include "platform/net/TcpClient.h"
#include "share/ProgLog.h"
#include "share/ZuvelSys.h"

#include <limits>

namespace {

// Offsets into a reply line: the GUID fills characters 0 to 37, character 38 is skipped, and the
// result is read from character 39 on, at most 100 characters.
constexpr qsizetype kGuidLength = 38;
constexpr qsizetype kValueStart = 39; // from 0: character 40
constexpr qsizetype kValueLength = 100;

void logLine(const QString& text) {
    TraceLog(text, QString::fromLatin1(kKeyInterfaceLog));
}

// A request line as the log shows it: line ends made visible.
QString printable(QString line) {
    line.replace(u'\r', QStringLiteral("\\r"));
    line.replace(u'\n', QStringLiteral("\\n"));
    return line;
}

// Accepts only an optional sign followed by decimal digits after trimming blanks, so "+" alone,
// "12a" or "1.5" give false. toLongLong then also fails for values beyond 64 bits, such as
// 9223372036854775808.
bool toInt64(const QByteArray& text, std::int64_t& value) {
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == '+' || t[0] == '-')
        ++i;
    if (i == t.size())
        return false;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9')
            return false;
    bool ok = false;
    value = t.toLongLong(&ok, 10);
    return ok;
}

} // namespace

// guid is taken before any check, so even a short or malformed reply yields its leading text as
// GUID. result starts at kKeyServConnectionFail and changes only on success. Example: 38 GUID
// characters, one separator, then " 42 " give those 38 characters and 42.
bool ParseKeyServReply(const QByteArray& line, QString& guid, std::int64_t& result) {
    guid = QString::fromLatin1(line.left(kGuidLength));
    result = kKeyServConnectionFail;
    const QByteArray value = line.mid(kValueStart, kValueLength);
    std::int64_t v = 0;
    // A line that ends at or before the separator has no result part.
    if (line.size() <= kValueStart || !toInt64(value, v))
        return false;
    result = v;
    return true;
}

// Fields follow the command word, each after a comma, with no quoting, so a field holding a comma,
// CR or LF is refused; the word itself is not checked. Example: "SETKEY" with "DB1", "ORDERS",
// "17" gives "SETKEY,DB1,ORDERS,17", and with no fields the line is the word alone.
bool BuildKeyServLine(const QString& command, const QStringList& fields, QString& line) {
    line.clear();
    QString text = command;
    for (const QString& f : fields) {
        if (f.contains(u',') || f.contains(u'\r') || f.contains(u'\n'))
            return false;
        text += u',' + f;
    }
    line = text;
    return true;
}

TKeyServI::TKeyServI(QString host, int port, int connectTimeout, int replyTimeout)
    : m_host(std::move(host)), m_port(port), m_connectTimeout(connectTimeout), m_replyTimeout(replyTimeout) {}

// guid is cleared first, so a failure never leaves the caller's previous GUID in place. A connect,
// write or read exception is logged and leaves result at kKeyServConnectionFail; only a completed
// exchange reaches the parser.
std::int64_t TKeyServI::SendCommand(const QString& line, QString& guid) {
    guid.clear();
    std::int64_t result = kKeyServConnectionFail;
    QByteArray reply;
    bool completed = false;
    {
        // The client exists only inside this block, so it is destroyed before the reply is parsed
        // and logged.
        zv::TIdTCPClient client(m_host, m_port);
        client.ConnectTimeout = m_connectTimeout;
        client.ReadTimeout = m_replyTimeout;
        try {
            if (!client.Connected())
                client.Connect();
            client.WriteLn(line.toUtf8());
            reply = client.ReadLn();
            client.Disconnect();
            completed = true;
        } catch (const zv::ETcpClosedGracefully&) {
            reply.clear();
            completed = true;
        } catch (const zv::Exception& e) {
            logLine(zv::Format(QStringLiteral("KeyServI : %s"), {e.Message()}));
        } catch (const std::exception& e) {
            logLine(zv::Format(QStringLiteral("KeyServI : %s"), {QString::fromLocal8Bit(e.what())}));
        }
    }
    if (completed) {
        std::int64_t value = 0;
        const bool converted = ParseKeyServReply(reply, guid, value);
        result = converted ? value : kKeyServConnectionFail;
    }
    // Logs every negative result, whether the server sent it or the exchange failed, with the
    // request line's CR and LF made visible.
    if (result < 0)
        logLine(zv::Format(QStringLiteral("KeyServI : %s (%s)"), {printable(line), ErrorText(result)}));
    return result;
}

std::int64_t TKeyServI::Command(const QString& word, const QStringList& fields, QString& guid) {
    QString line;
    // Joined without checks so that the log shows a refused field as it came in; for accepted
    // fields this is the same text BuildKeyServLine produces.
    m_lastLine = fields.isEmpty() ? word : QString(word + u',' + fields.join(u','));
    if (!BuildKeyServLine(word, fields, line)) {
        guid.clear();
        logLine(zv::Format(QStringLiteral("KeyServI : %s (%s)"),
                           {printable(m_lastLine), ErrorText(kKeyServParameterMismatch)}));
        return kKeyServParameterMismatch;
    }
    return SendCommand(line, guid);
}

// A 64-bit reply outside the int32 range, such as 3000000000, is logged and reported as
// kKeyServConnectionFail instead of being truncated.
std::int32_t TKeyServI::Narrow(std::int64_t result) {
    if (result < std::numeric_limits<std::int32_t>::min() ||
        result > std::numeric_limits<std::int32_t>::max()) {
        logLine(
            zv::Format(QStringLiteral("KeyServI : Reply %d out of range"), {static_cast<qint64>(result)}));
        logLine(zv::Format(QStringLiteral("KeyServI : %s (%s)"),
                           {printable(m_lastLine), ErrorText(kKeyServConnectionFail)}));
        return static_cast<std::int32_t>(kKeyServConnectionFail);
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t TKeyServI::Connect(const QString& appKey, const QString& dataBaseId, QString& guid) {
    const QString word = QStringLiteral("CONNECT");
    return Narrow(
        Command(word, {TZuvelWin32::MyComputerName(), TZuvelWin32::MyLoginName(), appKey, dataBaseId}, guid));
}

std::int32_t TKeyServI::Disconnect(std::int32_t loginId, QString& guid) {
    const QString word = QStringLiteral("DISCONNECT");
    return Narrow(Command(word, {QString::number(loginId)}, guid));
}

std::int32_t TKeyServI::SetKey(const QString& dataBaseId, const QString& table, std::int64_t key,
                               QString& guid) {
    const QString word = QStringLiteral("SETKEY");
    return Narrow(Command(word, {dataBaseId, table, QString::number(key)}, guid));
}

std::int64_t TKeyServI::NextKey(const QString& dataBaseId, const QString& table, std::int32_t count,
                                QString& guid) {
    // NextKey and LastKey return the full 64-bit result without Narrow, so no range check applies
    // to them.
    return Command(QStringLiteral("NEXTKEY"), {dataBaseId, table, QString::number(count)}, guid);
}

std::int64_t TKeyServI::LastKey(const QString& dataBaseId, const QString& table, QString& guid) {
    return Command(QStringLiteral("LASTKEY"), {dataBaseId, table}, guid);
}

std::int32_t TKeyServI::LockRec(std::int32_t loginId, const QString& dataBaseId, const QString& table,
                                const QString& recId, QString& guid) {
    const QString word = QStringLiteral("LOCKREC");
    return Narrow(Command(word, {QString::number(loginId), dataBaseId, table, recId}, guid));
}

std::int32_t TKeyServI::UnLockRec(std::int32_t loginId, const QString& dataBaseId, const QString& table,
                                  const QString& recId, QString& guid) {
    const QString word = QStringLiteral("UNLOCKREC");
    return Narrow(Command(word, {QString::number(loginId), dataBaseId, table, recId}, guid));
}

std::int32_t TKeyServI::UnLockTable(std::int32_t loginId, const QString& dataBaseId, const QString& table,
                                    QString& guid) {
    const QString word = QStringLiteral("UNLOCKTABLE");
    return Narrow(Command(word, {QString::number(loginId), dataBaseId, table}, guid));
}

std::int32_t TKeyServI::UnLockDataBase(std::int32_t loginId, const QString& dataBaseId, QString& guid) {
    const QString word = QStringLiteral("UNLOCKDATABASE");
    return Narrow(Command(word, {QString::number(loginId), dataBaseId}, guid));
}

std::int32_t TKeyServI::GetCurrentGuid(QString& guid) {
    const QString word = QStringLiteral("GETCURRENTGUID");
    return Narrow(Command(word, {}, guid));
}

std::int32_t TKeyServI::GetRetryValue(QString& guid) {
    const QString word = QStringLiteral("GETRETRYVALUE");
    return Narrow(Command(word, {}, guid));
}

void TKeyServI::ErrorText(std::int64_t code, QString& text) {
    text = ErrorText(code);
}

// Maps the eight codes of the header to their names. Any other negative code, such as -9, gives
// "Undefined Error Code" with the number, and zero or any positive value gives "No Error".
QString TKeyServI::ErrorText(std::int64_t code) {
    switch (code) {
    case -1:
        return QStringLiteral("No Command In Packet");
    case -2:
        return QStringLiteral("Undefined Command");
    case -3:
        return QStringLiteral("Parameter Mismatch");
    case -4:
        return QStringLiteral("DataBase Not Found");
    case -5:
        return QStringLiteral("Table Name Not Found");
    case -6:
        return QStringLiteral("Connection Fail");
    case -7:
        return QStringLiteral("Cannot Lock");
    case -8:
        return QStringLiteral("Invalid Locked User");
    default:
        break;
    }
    if (code < 0)
        return zv::Format(QStringLiteral("Undefined Error Code %d"), {static_cast<qint64>(code)});
    return QStringLiteral("No Error");
}
