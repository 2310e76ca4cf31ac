#pragma once
// A fresh, empty database on one of the servers the shipped dialects serve, with an open
// TSQLConnection whose DriverName is the dialect's trade name: an SQLite file, a database on the
// private MariaDB server, or a Firebird database file opened through the embedded engine.

#include "sql/SqlConnection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace dialecttest {

class ServerDatabase {
public:
    // tradeName: SQLITE, MYSQL or FIREBIRD. Failures are reported as test failures; connected()
    // then stays false.
    explicit ServerDatabase(const QString& tradeName);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool connected() const { return m_conn && m_conn->Connected(); }
    zv::TSQLConnection& conn() { return *m_conn; }

private:
    bool createFirebirdFile(const QString& path);

    QTemporaryDir m_dir;
    QString m_mariaDatabase;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

// The lock folder of the embedded Firebird engine, set once per process in FIREBIRD_LOCK (kept
// when the environment already names one).
QString firebirdLockFolder();

} // namespace dialecttest
