#pragma once
// TTcpGenKeyIntf: new record keys and record locks, from the key server when it is used and
// accepts the login, else computed from the database (the larger of the table's largest key and
// its lowest key, plus the count asked for; locks always granted).

#include <QDeadlineTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

namespace zv {
class TSQLConnection;
}

class TKeyServI;

// One row of the key table registry: table, key spec (the key column is the text before the
// first comma), lowest key.
struct TKeyTableRow {
    const char* TableName;
    const char* KeySpec;
    std::int32_t LowestKey;
};

class TTcpGenKeyIntf {
public:
    // Reads the database id and the KeyGen settings of the DConnect.ini section; with useServer,
    // logs in (an error box and no server use when that fails) and asks the server's retry count.
    TTcpGenKeyIntf(bool useServer, const QString& appKey, const QString& section,
                   zv::TSQLConnection* connection);
    // Logs out when logged in.
    virtual ~TTcpGenKeyIntf();
    TTcpGenKeyIntf(const TTcpGenKeyIntf&) = delete;
    TTcpGenKeyIntf& operator=(const TTcpGenKeyIntf&) = delete;

    // The last key of a new block of count keys (the next key when count is 1); 0 for a table
    // outside the registry (after an error box).
    std::int32_t NextKey(const QString& table, std::int32_t count);
    // The table's last key; 10000 for a table outside the registry (after an error box).
    std::int32_t LastKey(const QString& table);
    // Sets the server's counter of the table and returns LastKey; a server restarted meanwhile
    // is logged in to (its counters seeded) before the key is set again.
    std::int32_t SetKey(const QString& table, std::int32_t key);
    std::int32_t RefreshKey(const QString& table);
    // True only for a lock granted by the server instance the client is logged in to; a grant in
    // a reply of another instance (a restart) is given back before the series goes on.
    bool LockRec(const QString& table, const QString& recId);
    bool UnLockRec(const QString& table, const QString& recId);
    bool UnLockTable(const QString& table);
    bool UnLockDataBase();
    bool UseGenKeyServer() const { return m_loggedIn; }
    // Raises the server's counter of every registry table (and "LASTUPD") to the database's
    // largest key; a counter already ahead is left alone. 0 when the last counter is done.
    std::int32_t SeedAllKeys(zv::TSQLConnection* connection);
    void SeedLastUpd(zv::TSQLConnection* connection);

    // Settings as read (for the caller's information and the tests).
    const QString& Server() const { return m_server; }
    int Port() const { return m_port; }
    int RetryCount() const { return m_retry; }
    int TickCount() const { return m_tickCount; }
    int ConnectTimeout() const { return m_connectTimeout; }
    int ReplyTimeout() const { return m_replyTimeout; }
    const QString& DataBaseId() const { return m_dataBaseId; }
    std::int32_t LoginId() const { return m_loginId; }
    const QString& ServerGuid() const { return m_serverGuid; }

protected:
    // Installs the table registry (names matched exactly, letter case included).
    void SetRegistry(std::span<const TKeyTableRow> rows);
    // Index of the table in the registry, -1 when absent.
    int FindTable(const QString& table) const;
    // FindTable, with the missing table shown in an error box.
    int FindTableShown(const QString& table) const;
    QString KeyColumn(int index) const;

private:
    using Attempt = std::function<std::int64_t(QString& guid)>;
    using IsSuccess = std::function<bool(std::int64_t)>;
    using StaleAnswer = std::function<void()>;
    class SeriesTime;

    // Attempt series with retries, GUID check and the operator's choice; false after No, with
    // the last result in result. Only a success answered by the instance last logged in to
    // counts; dropStale runs for a success answered by another one. A series ends after twice
    // the reply time-out at the latest.
    bool RunSeries(const QString& text, const Attempt& attempt, const IsSuccess& success,
                   std::int64_t& result, const StaleAnswer& dropStale = {});
    bool AskRetry(const QString& text, const QString& serverGuid, std::int64_t code,
                  const QString& replyGuid);
    std::int64_t CheckServerGuid();
    std::int64_t ReLogin();
    std::int32_t GetRetryValue();
    void Pause() const;
    // True when the series under way has used up its time.
    bool SeriesOver() const;
    // The pause before the next attempt of a series (and the server's GUID checked again when
    // asked); false when the series' time is up before or after it.
    bool PauseInSeries(bool checkGuid);
    // A client of the configured key server, for one command; within a series its waits end
    // with the series' time.
    TKeyServI KeyServer() const;
    // Gives back a lock granted to loginId by a reply of another server instance.
    void ReleaseStaleLock(std::int32_t loginId, const QString& table, const QString& recId);
    // The registry table's largest key raised to its lowest key; query errors shown (the
    // missing column then raises) or, when silent, read as 0.
    std::int32_t TableFloor(int index, const QString& alias, bool silent);
    // Raises a counter to value, never lowers it: LASTKEY, then SETKEY only when the value is
    // ahead. Series without GUID check; asks "SetMaxKey %s" until done (0) or No.
    std::int64_t SeedKey(const QString& table, std::int64_t value);

    std::span<const TKeyTableRow> m_rows;
    bool m_loggedIn = false;
    int m_highIndex = -1;
    QString m_appKey;
    std::int32_t m_loginId = 0;
    QString m_dataBaseId;
    zv::TSQLConnection* m_connection = nullptr;
    QString m_server;
    int m_port = 10023;
    QString m_serverGuid;
    int m_retry = 3;
    int m_tickCount = 1000;
    int m_connectTimeout = 5000; // milliseconds
    int m_replyTimeout = 10000;  // milliseconds
    // End of the series under way (forever: none); a series gets twice the reply time-out.
    QDeadlineTimer m_seriesEnd{QDeadlineTimer::Forever};
};
