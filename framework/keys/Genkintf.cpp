/*
 * Implements TTcpGenKeyIntf, which hands out record keys and locks from a key server when logged
 * in, and otherwise derives keys from the largest key stored in each registry table. Server
 * commands run inside timed series. SeriesTime sets a deadline of twice the reply time-out,
 * KeyServer() cuts each client's time-outs to the time that is left, and RunSeries repeats
 * attempts with pauses before asking the operator whether to start over. Each reply carries the
 * GUID of the server instance. An answer whose GUID differs from m_serverGuid is not used, and
 * CheckServerGuid then calls ReLogin, which seeds every counter from the database before it adopts
 * the new GUID. Until SetRegistry installs a registry, every table lookup finds nothing.
 */
#include "framework/keys/Genkintf.h"

#include "framework/keys/KeyServI.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/dbxConf.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <limits>

using namespace zv;

namespace {

// Used when the setting is missing, when the client is not logged in, and when the operator
// declines in GetRetryValue.
constexpr int kDefaultRetry = 3;
// A retry count beyond this (from the settings or the server) is taken as this.
constexpr int kMaxRetry = 100;
// Keys are 32-bit. Larger server results are not accepted as keys, and database maxima are clamped
// to this value.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// A time-out setting in seconds (a decimal fraction allowed) as milliseconds; missing, blank,
// unreadable, zero or negative values give the default.
int timeoutSetting(const TIniFile& ini, const QString& section, const QString& key, int defaultSeconds) {
    bool ok = false;
    const double seconds = Trim(ini.ReadString(section, key, QString())).toDouble(&ok);
    // For example, "2.5" gives 2500 ms, while "0", "-1" or "abc" give defaultSeconds * 1000. The
    // clamp holds anything beyond one day to 86,400,000 ms, which also keeps the int cast in
    // range.
    if (!ok || seconds <= 0)
        return defaultSeconds * 1000;
    // At least 1 ms: a time-out of 0 would wait without end.
    return static_cast<int>(std::clamp(seconds * 1000.0, 1.0, 86400000.0));
}

// A server result counts as a key only when it is non-negative and fits in 32 bits; any other
// result is treated as a failure.
bool isKey(std::int64_t r) {
    return r >= 0 && r <= kInt32Max;
}

} // namespace

// Starts the time of a series when none runs; a series inside another shares its time.
class TTcpGenKeyIntf::SeriesTime {
public:
    // m_started records whether this object opened the series. Only in that case does the
    // destructor reset the deadline, so a nested SeriesTime runs under the outer deadline. For
    // example, a reply time-out of 10000 ms gives a series of 20000 ms.
    explicit SeriesTime(TTcpGenKeyIntf& owner) : m_owner(owner), m_started(owner.m_seriesEnd.isForever()) {
        if (m_started)
            m_owner.m_seriesEnd = QDeadlineTimer(2 * static_cast<qint64>(m_owner.m_replyTimeout));
    }
    ~SeriesTime() {
        if (m_started)
            m_owner.m_seriesEnd = QDeadlineTimer(QDeadlineTimer::Forever);
    }
    SeriesTime(const SeriesTime&) = delete;
    SeriesTime& operator=(const SeriesTime&) = delete;

private:
    TTcpGenKeyIntf& m_owner;
    bool m_started;
};

TTcpGenKeyIntf::TTcpGenKeyIntf(bool useServer, const QString& appKey, const QString& section,
                               TSQLConnection* connection)
    : m_connection(connection) {
    m_loggedIn = false;
    if (m_connection) {
        TSQLQuery query(m_connection);
        // The database id is read first because every login and key command sends it. When there
        // is no connection or no row, m_dataBaseId stays unset.
        RunSQL(query, QStringLiteral("SELECT * FROM ZUVELVERSION WHERE VER_KEY = 1"), true);
        if (query.Active() && !query.Eof()) {
            if (const TSQLField* f = query.FindField(QStringLiteral("VER_DATA_ID")))
                m_dataBaseId = f->AsString();
        }
    }
    const TIniFile ini(GetDbxConnectFileName());
    // The loops run attempts 0..m_retry, so 3 means four attempts and 0 means one. A setting of -5
    // gives 0, and 500 gives 100.
    m_retry =
        std::clamp(ini.ReadInteger(section, QStringLiteral("KeyGenRetry"), kDefaultRetry), 0, kMaxRetry);
    m_server = GetGenKeyServer(section);
    m_port = GetGenKeyPort(section);
    m_appKey = appKey;
    // A negative tick count becomes 0, which means no pause between attempts.
    m_tickCount = std::max(0, ini.ReadInteger(section, QStringLiteral("KeyGenTickCount"), 1000));
    m_connectTimeout = timeoutSetting(ini, section, QStringLiteral("KeyGenConnectTimeout"), 5);
    m_replyTimeout = timeoutSetting(ini, section, QStringLiteral("KeyGenReplyTimeout"), 10);
    if (!useServer)
        return;
    TKeyServI server = KeyServer();
    QString guid;
    // No series is running yet, so the login uses the full configured connect and reply time-outs.
    m_loginId = server.Connect(m_appKey, m_dataBaseId, guid);
    m_serverGuid = guid;
    if (m_loginId <= 0) {
        MessageDlg(Format(QStringLiteral("ไม่สามารถติดต่อ KeyGen Server (%s port %d)"), {m_server, m_port}),
                   mtError, mbOK);
        return;
    }
    m_loggedIn = true;
    // GetRetryValue returns early unless m_loggedIn is true, so the flag must be set before this
    // call. The server's count replaces the value read from the settings.
    m_retry = GetRetryValue();
}

TTcpGenKeyIntf::~TTcpGenKeyIntf() {
    if (!m_loggedIn)
        return;
    TKeyServI server = KeyServer();
    QString guid;
    server.Disconnect(m_loginId, guid);
    m_serverGuid = guid;
}

void TTcpGenKeyIntf::SetRegistry(std::span<const TKeyTableRow> rows) {
    m_rows = rows;
    // An empty span gives -1, so the lookup and seeding loops run zero times.
    m_highIndex = static_cast<int>(rows.size()) - 1;
}

int TTcpGenKeyIntf::FindTable(const QString& table) const {
    for (int i = 0; i <= m_highIndex; ++i)
        if (table == QLatin1String(m_rows[static_cast<size_t>(i)].TableName))
            return i;
    return -1;
}

int TTcpGenKeyIntf::FindTableShown(const QString& table) const {
    const int index = FindTable(table);
    if (index < 0)
        MessageDlg(Format(QStringLiteral("Key Gen ไม่พบตาราง %s"), {table}), mtError, mbOK);
    return index;
}

TKeyServI TTcpGenKeyIntf::KeyServer() const {
    // Outside a series, the client gets the full time-outs. Inside one, with 3000 ms left, connect
    // 5000 and reply 10000, both waits become 3000; an expired series still gets 1 ms.
    if (m_seriesEnd.isForever())
        return TKeyServI(m_server, m_port, m_connectTimeout, m_replyTimeout);
    // At least 1 ms: a time-out of 0 would wait without end.
    const int left = static_cast<int>(std::clamp<qint64>(m_seriesEnd.remainingTime(), 1, m_replyTimeout));
    return TKeyServI(m_server, m_port, std::min(m_connectTimeout, left), left);
}

bool TTcpGenKeyIntf::SeriesOver() const {
    // When no series is running, nothing is ever over.
    return !m_seriesEnd.isForever() && m_seriesEnd.hasExpired();
}

bool TTcpGenKeyIntf::PauseInSeries(bool checkGuid) {
    // The time is checked before the pause, and again afterwards because the pause and a GUID
    // check that logs in again can use up the rest.
    if (SeriesOver())
        return false;
    Pause();
    if (checkGuid)
        CheckServerGuid();
    return !SeriesOver();
}

QString TTcpGenKeyIntf::KeyColumn(int index) const {
    // A spec of "ID,NAME" gives "ID", and a spec with no comma is used whole.
    const QString spec = QString::fromLatin1(m_rows[static_cast<size_t>(index)].KeySpec);
    const qsizetype comma = spec.indexOf(u',');
    return comma < 0 ? spec : spec.left(comma);
}

void TTcpGenKeyIntf::Pause() const {
    // The pause lasts the tick count, but never runs past the series end; a zero or negative value
    // skips the sleep.
    qint64 ms = m_tickCount;
    if (!m_seriesEnd.isForever())
        ms = std::min(ms, m_seriesEnd.remainingTime());
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool TTcpGenKeyIntf::AskRetry(const QString& text, const QString& serverGuid, std::int64_t code,
                              const QString& replyGuid) {
    const QStringList lines{
        Format(QStringLiteral("พบอุปสรรคในการติดต่อ KeyGenServer (%s port %d)"), {m_server, m_port}),
        Format(QStringLiteral("คำสั่ง : %s"), {text}),
        Format(QStringLiteral("Login Guid : %s"), {serverGuid}),
        Format(QStringLiteral("Current Guid : %s"), {replyGuid}),
        Format(QStringLiteral("Error : %s"), {TKeyServI::ErrorText(code)}),
        QStringLiteral("เลือก .."),
        QStringLiteral("Yes - เพื่อลองติดต่อใหม่"),
        QStringLiteral("No - เพื่อปิดงานปัจจุบันแบบไม่ใช้ GenKey"),
        QStringLiteral("     (ไม่แนะนำเพราะอาจทำให้เลขที่ต่างๆซ้ำ)"),
    };
    return MessageDlg(lines.join(QStringLiteral("\r\n")), mtConfirmation, mbYesNo) == mrYes;
}

bool TTcpGenKeyIntf::RunSeries(const QString& text, const Attempt& attempt, const IsSuccess& success,
                               std::int64_t& result, const StaleAnswer& dropStale) {
    for (;;) {
        QString guid;
        result = kKeyServConnectionFail;
        {
            const SeriesTime series(*this);
            // i grows only for unanswered attempts. Answers from a stale instance repeat without
            // counting, so only the series deadline ends them.
            for (int i = 0; i <= m_retry;) {
                result = attempt(guid);
                const bool answered = success(result);
                if (answered && guid == m_serverGuid)
                    return true;
                // An answer of a server instance this client is not logged in to (a restart not yet
                // seeded) is never used and costs no attempt: the GUID check after the pause logs in
                // again, and the attempt is repeated while the series' time lasts.
                if (!answered)
                    ++i;
                else if (dropStale)
                    dropStale();
                // The pause here also checks the GUID, so a server restart is logged in to and
                // seeded before the next attempt.
                if (!PauseInSeries(true))
                    break;
            }
        }
        // The SeriesTime has already been destroyed, so the operator's time in the dialog does not
        // count. Choosing Yes starts a fresh series with the full time.
        if (!AskRetry(text, m_serverGuid, result, guid))
            return false;
    }
}

// Returns 0 without asking when not logged in. Otherwise it returns the result of reading the
// GUID, not the result of any ReLogin that follows.
std::int64_t TTcpGenKeyIntf::CheckServerGuid() {
    if (!m_loggedIn)
        return 0;
    std::int64_t result = kKeyServConnectionFail;
    QString guid;
    for (int i = 0; i <= m_retry && !SeriesOver(); ++i) {
        TKeyServI server = KeyServer();
        result = server.GetCurrentGuid(guid);
        if (result == 0)
            break;
        Pause();
    }
    // A new login happens only after a successful read that reports a different instance.
    if (result == 0 && guid != m_serverGuid)
        ReLogin();
    return result;
}

std::int64_t TTcpGenKeyIntf::ReLogin() {
    if (!m_loggedIn)
        return kKeyServConnectionFail;
    TKeyServI server = KeyServer();
    QString guid;
    // m_loginId and m_serverGuid keep their old values until seeding succeeds, so a failed seed is
    // tried again at the next GUID check.
    const std::int32_t login = server.Connect(m_appKey, m_dataBaseId, guid);
    if (login <= 0)
        return kKeyServConnectionFail;
    // Seeding runs a series of its own for each counter, outside the time of the series that
    // found the restart.
    struct OuterTime {
        QDeadlineTimer& end;
        QDeadlineTimer saved;
        QElapsedTimer took;
        // Clearing the deadline lets each SeedKey open its own series. On exit, the saved deadline
        // is pushed back by the seeding time. For example, with 4000 ms left and a 6000 ms seed,
        // 4000 ms are still left afterwards.
        explicit OuterTime(QDeadlineTimer& e) : end(e), saved(e) {
            end = QDeadlineTimer(QDeadlineTimer::Forever);
            took.start();
        }
        ~OuterTime() {
            end = saved;
            if (!end.isForever())
                end += took.elapsed();
        }
    };
    std::int32_t seeded = 0;
    {
        const OuterTime outer(m_seriesEnd);
        seeded = SeedAllKeys(m_connection);
    }
    // SeedAllKeys reports the result of the last counter only.
    if (seeded != 0)
        return kKeyServConnectionFail;
    // Only a login that succeeded and seeded the counters makes answers of this instance usable.
    m_loginId = login;
    m_serverGuid = guid;
    return 0;
}

std::int32_t TTcpGenKeyIntf::GetRetryValue() {
    if (!m_loggedIn)
        return kDefaultRetry;
    for (;;) {
        std::int64_t result = kKeyServConnectionFail;
        QString guid;
        {
            const SeriesTime series(*this);
            // Each attempt checks the GUID first, so the retry count is asked of the instance the
            // client is logged in to.
            for (int i = 0; i <= m_retry; ++i) {
                result = CheckServerGuid();
                if (result == 0) {
                    TKeyServI server = KeyServer();
                    result = server.GetRetryValue(guid);
                    // Only a positive count is accepted, and it is capped at kMaxRetry; 250 gives
                    // 100.
                    if (result > 0)
                        return static_cast<std::int32_t>(std::min<std::int64_t>(result, kMaxRetry));
                }
                // There is no GUID check here because CheckServerGuid already runs at the start of
                // each attempt.
                if (!PauseInSeries(false))
                    break;
            }
        }
        if (!AskRetry(QStringLiteral("GetRetryValue"), m_serverGuid, result, guid))
            return kDefaultRetry;
    }
}

std::int32_t TTcpGenKeyIntf::TableFloor(int index, const QString& alias, bool silent) {
    const TKeyTableRow& row = m_rows[static_cast<size_t>(index)];
    const QString sql = Format(QStringLiteral("SELECT MAX(%s) AS %s FROM %s"),
                               {KeyColumn(index), alias, QString::fromLatin1(row.TableName)});
    std::int64_t max = 0;
    // In silent mode a failing query reads as 0 and the floor falls back to LowestKey, so a
    // seeding pass over all tables goes on past a bad table.
    if (silent) {
        try {
            TSQLQuery query(m_connection);
            query.SetSQLText(sql);
            query.Open();
            max = query.Eof() ? 0 : query.FieldByName(alias).AsLargeInt();
        } catch (const std::exception&) {
            max = 0;
        }
    } else {
        TSQLQuery query(m_connection);
        RunSQL(query, sql, true);
        const TSQLField& field = query.FieldByName(alias); // raises after a failed query
        max = query.Eof() ? 0 : field.AsLargeInt();
    }
    // For example, a maximum of 57 with LowestKey 1000 gives 1000, and a maximum of 5,000,000,000
    // gives 2147483647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::max<std::int64_t>(max, row.LowestKey), 0, kInt32Max));
}

std::int32_t TTcpGenKeyIntf::NextKey(const QString& table, std::int32_t count) {
    if (m_loggedIn) {
        std::int64_t result = 0;
        const bool ok = RunSeries(
            Format(QStringLiteral("NextKey %s"), {table}),
            [&](QString& guid) {
                TKeyServI server = KeyServer();
                return server.NextKey(m_dataBaseId, table, count, guid);
            },
            [count](std::int64_t r) { return isKey(r) && (r > 0 || count == 0); }, result);
        if (ok)
            return static_cast<std::int32_t>(result);
    }
    // This point is reached when the client is not logged in or the operator chose No.
    const int index = FindTableShown(table);
    if (index < 0) {
        return 0;
    }
    // For example, floor 1000 and count 5 give 1005. Nothing is reserved here, so the same table
    // contents give the same result.
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(TableFloor(index, QStringLiteral("RECORDCOUNT"), false)) + count,
        kInt32Max));
}

std::int32_t TTcpGenKeyIntf::LastKey(const QString& table) {
    if (m_loggedIn) {
        std::int64_t result = 0;
        const bool ok = RunSeries(
            Format(QStringLiteral("LastKey %s"), {table}),
            [&](QString& guid) {
                TKeyServI server = KeyServer();
                return server.LastKey(m_dataBaseId, table, guid);
            },
            isKey, result);
        if (ok)
            return static_cast<std::int32_t>(result);
    }
    const int index = FindTableShown(table);
    if (index < 0) {
        return 10000;
    }
    return TableFloor(index, QStringLiteral("RECORDCOUNT"), false);
}

std::int32_t TTcpGenKeyIntf::SetKey(const QString& table, std::int32_t key) {
    if (!m_loggedIn)
        return key;
    QString guid;
    // Set on a restarted server: log in to it (which seeds its counters) and set the key again.
    if (KeyServer().SetKey(m_dataBaseId, table, key, guid) >= 0 && guid != m_serverGuid) {
        {
            const SeriesTime series(*this);
            CheckServerGuid();
        }
        KeyServer().SetKey(m_dataBaseId, table, key, guid);
    }
    // The value returned is what LastKey reports afterwards, not the key passed in.
    return LastKey(table);
}

std::int32_t TTcpGenKeyIntf::RefreshKey(const QString& table) {
    const int index = FindTableShown(table);
    if (index < 0) {
        return 0;
    }
    const TKeyTableRow& row = m_rows[static_cast<size_t>(index)];
    TSQLQuery query(m_connection);
    query.SetSQLText(Format(QStringLiteral("SELECT MAX(%s) AS MAXKEY FROM %s"),
                            {KeyColumn(index), QString::fromLatin1(row.TableName)}));
    query.Open(); // errors raise to the caller
    std::int64_t m = query.Eof() ? 0 : query.FieldByName(QStringLiteral("MAXKEY")).AsLargeInt();
    query.Close();
    // The database floor is worked out before the server is asked. It is also the answer when the
    // client is not logged in or the operator chooses No.
    m = std::clamp<std::int64_t>(std::max<std::int64_t>(m, row.LowestKey), 0, kInt32Max);
    if (!m_loggedIn)
        return static_cast<std::int32_t>(m);
    std::int64_t result = 0;
    const bool ok = RunSeries(
        Format(QStringLiteral("RefreshKey %s"), {table}),
        [&](QString& guid) {
            // The counter is only raised. A server value already at or above m is kept as it is.
            std::int64_t r = KeyServer().LastKey(m_dataBaseId, table, guid);
            if (r >= 0 && r < m)
                r = KeyServer().SetKey(m_dataBaseId, table, m, guid);
            return r;
        },
        isKey, result);
    return static_cast<std::int32_t>(ok ? result : m);
}

bool TTcpGenKeyIntf::LockRec(const QString& table, const QString& recId) {
    if (!m_loggedIn)
        return true;
    const QString text = Format(QStringLiteral("LockRec %s"), {table});
    for (;;) {
        std::int64_t result = 0;
        std::int32_t login = 0;
        const bool answered = RunSeries(
            text,
            [&](QString& guid) {
                // The login id is captured for each attempt, so a stale grant is given back under
                // the id it was granted to.
                login = m_loginId;
                return static_cast<std::int64_t>(
                    KeyServer().LockRec(login, m_dataBaseId, table, recId, guid));
            },
            [](std::int64_t r) { return r > 0; }, result,
            // Another server instance granted it: not ours to keep.
            [&] { ReleaseStaleLock(login, table, recId); });
        if (!answered)
            return false;
        // RunSeries accepts any positive answer, but only 1 means granted; any other positive
        // answer asks the operator again.
        if (result == 1)
            return true;
        // The accepted reply came from the logged-in instance, so its GUID is shown as the current
        // one.
        if (!AskRetry(text, m_serverGuid, result, m_serverGuid))
            return false;
    }
}

void TTcpGenKeyIntf::ReleaseStaleLock(std::int32_t loginId, const QString& table, const QString& recId) {
    QString guid;
    KeyServer().UnLockRec(loginId, m_dataBaseId, table, recId, guid);
}

bool TTcpGenKeyIntf::UnLockRec(const QString& table, const QString& recId) {
    if (!m_loggedIn)
        return true;
    std::int64_t result = 0;
    // The result is not checked: an unlock reports true even after the operator chooses No.
    RunSeries(
        Format(QStringLiteral("UnLockRec %s"), {table}),
        [&](QString& guid) {
            TKeyServI server = KeyServer();
            return static_cast<std::int64_t>(server.UnLockRec(m_loginId, m_dataBaseId, table, recId, guid));
        },
        [](std::int64_t r) { return r > 0; }, result);
    return true;
}

bool TTcpGenKeyIntf::UnLockTable(const QString& table) {
    if (!m_loggedIn)
        return true;
    std::int64_t result = 0;
    RunSeries(
        Format(QStringLiteral("UnLockTable %s"), {table}),
        [&](QString& guid) {
            TKeyServI server = KeyServer();
            return static_cast<std::int64_t>(server.UnLockTable(m_loginId, m_dataBaseId, table, guid));
        },
        [](std::int64_t r) { return r > 0; }, result);
    return true;
}

bool TTcpGenKeyIntf::UnLockDataBase() {
    if (!m_loggedIn)
        return true;
    std::int64_t result = 0;
    RunSeries(
        QStringLiteral("UnlockDataBase"),
        [&](QString& guid) {
            TKeyServI server = KeyServer();
            return static_cast<std::int64_t>(server.UnLockDataBase(m_loginId, m_dataBaseId, guid));
        },
        [](std::int64_t r) { return r > 0; }, result);
    return true;
}

std::int64_t TTcpGenKeyIntf::SeedKey(const QString& table, std::int64_t value) {
    for (;;) {
        std::int64_t result = kKeyServConnectionFail;
        QString guid;
        {
            // No GUID check runs in this series, because ReLogin calls it before the new GUID is
            // adopted.
            const SeriesTime series(*this);
            for (int i = 0; i <= m_retry; ++i) {
                result = KeyServer().LastKey(m_dataBaseId, table, guid);
                if (result >= 0) {
                    // The counter is never lowered. With a value of 0, any non-negative counter is
                    // left alone.
                    if (result >= value)
                        return 0;
                    result = KeyServer().SetKey(m_dataBaseId, table, value, guid);
                    if (result == 0)
                        return result;
                }
                if (!PauseInSeries(false))
                    break;
            }
        }
        if (!AskRetry(Format(QStringLiteral("SetMaxKey %s"), {table}), m_serverGuid, result, guid))
            return result;
    }
}

std::int32_t TTcpGenKeyIntf::SeedAllKeys(TSQLConnection* connection) {
    // The connection is stored even when not logged in, because the later database fallbacks query
    // through it.
    m_connection = connection;
    if (!m_loggedIn)
        return 0;
    std::int64_t result = 0;
    for (int i = 0; i <= m_highIndex; ++i)
        result = SeedKey(QString::fromLatin1(m_rows[static_cast<size_t>(i)].TableName),
                         TableFloor(i, QStringLiteral("MAXKEY"), true));
    SeedLastUpd(connection);
    return static_cast<std::int32_t>(result);
}

void TTcpGenKeyIntf::SeedLastUpd(TSQLConnection* connection) {
    if (!m_loggedIn)
        return;
    std::int64_t value = 0;
    try {
        TSQLQuery query(connection);
        // A missing row or an unreadable or failing read gives 0, which leaves the "LASTUPD"
        // counter unchanged.
        query.SetSQLText(Format(QStringLiteral("SELECT SYN_LASTSEND FROM ZUVELSYNC WHERE SYN_KEY= %d"), {1}));
        query.Open();
        if (!query.Eof()) {
            bool ok = false;
            value = Trim(query.Fields(0).AsString()).toLongLong(&ok);
            if (!ok)
                value = 0;
        }
    } catch (const std::exception&) {
        value = 0;
    }
    SeedKey(QStringLiteral("LASTUPD"), value);
}
