#pragma once
// TKeyServI: the wire layer of the key server. One TCP connection per command: one request line
// out ("WORD,field,field" and CR LF), one reply line back (GUID, separator, signed result).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// Result codes of the key server; 0 or above is an answer.
inline constexpr std::int64_t kKeyServNoCommand = -1;
inline constexpr std::int64_t kKeyServUndefinedCommand = -2;
inline constexpr std::int64_t kKeyServParameterMismatch = -3;
inline constexpr std::int64_t kKeyServDataBaseNotFound = -4;
inline constexpr std::int64_t kKeyServTableNotFound = -5;
inline constexpr std::int64_t kKeyServConnectionFail = -6;
inline constexpr std::int64_t kKeyServCannotLock = -7;
inline constexpr std::int64_t kKeyServInvalidLockedUser = -8;

// The log file of the key exchange, in the product's data folder.
inline constexpr const char* kKeyInterfaceLog = "ZuvelKeyInterface.Log";

// Splits a reply line (without its line end): characters 1 to 38 are the GUID, 39 is skipped,
// at most 100 characters from 40 are the result, a signed decimal of up to 64 bits (blanks around
// it allowed). False when the result is missing or does not convert; guid is set in every case.
bool ParseKeyServReply(const QByteArray& line, QString& guid, std::int64_t& result);

// The request line of a command and its fields; false (line empty) when a field holds the
// separator, CR or LF, which would change the command the server reads.
bool BuildKeyServLine(const QString& command, const QStringList& fields, QString& line);

class TKeyServI {
public:
    // Time-outs in milliseconds for connecting and for the whole reply (0: no limit).
    TKeyServI(QString host, int port, int connectTimeout = 5000, int replyTimeout = 10000);

    const QString& Host() const { return m_host; }
    int Port() const { return m_port; }

    // Sends one line and reads the reply; -6 when no usable reply arrives. Never throws.
    std::int64_t SendCommand(const QString& line, QString& guid);

    std::int32_t Connect(const QString& appKey, const QString& dataBaseId, QString& guid);
    std::int32_t Disconnect(std::int32_t loginId, QString& guid);
    std::int32_t SetKey(const QString& dataBaseId, const QString& table, std::int64_t key, QString& guid);
    std::int64_t NextKey(const QString& dataBaseId, const QString& table, std::int32_t count, QString& guid);
    std::int64_t LastKey(const QString& dataBaseId, const QString& table, QString& guid);
    std::int32_t LockRec(std::int32_t loginId, const QString& dataBaseId, const QString& table,
                         const QString& recId, QString& guid);
    std::int32_t UnLockRec(std::int32_t loginId, const QString& dataBaseId, const QString& table,
                           const QString& recId, QString& guid);
    std::int32_t UnLockTable(std::int32_t loginId, const QString& dataBaseId, const QString& table,
                             QString& guid);
    std::int32_t UnLockDataBase(std::int32_t loginId, const QString& dataBaseId, QString& guid);
    std::int32_t GetCurrentGuid(QString& guid);
    std::int32_t GetRetryValue(QString& guid);

    static void ErrorText(std::int64_t code, QString& text);
    static QString ErrorText(std::int64_t code);

private:
    // Builds and sends a command; -3 without traffic when a field is refused.
    std::int64_t Command(const QString& word, const QStringList& fields, QString& guid);
    // A 32-bit result; a reply beyond that range is no usable reply (-6).
    std::int32_t Narrow(std::int64_t result);

    QString m_host;
    int m_port;
    int m_connectTimeout;
    int m_replyTimeout;
    QString m_lastLine; // the last command with its fields, for the log
};
