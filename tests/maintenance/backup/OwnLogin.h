#pragma once
// A MariaDB login with every right on the test's database and none on others (its restores work
// in place), and a connection of it.

#include "MariaDbServer.h"
#include "TestBackends.h"
#include "TestDatabases.h"
#include "platform/sql/SqlConnection.h"

#include <QStringList>
#include <QUuid>
#include <exception>
#include <gtest/gtest.h>
#include <memory>

namespace zvtest {

// The connection parameters of a login whose password is "own", on the database of the server
// the environment names.
inline QStringList ownLoginParams(const QString& user, const QString& database) {
    MariaDbServer server = mariaDbServer();
    server.user = user;
    server.password = QStringLiteral("own");
    return mariaDbParams(server, database);
}

// An open connection of such a login.
inline std::unique_ptr<zv::TSQLConnection> ownLoginConnection(const QString& connectionName,
                                                              const QString& user, const QString& database) {
    auto conn = std::make_unique<zv::TSQLConnection>();
    conn->ConnectionName = connectionName;
    conn->DriverName = tradeName(Backend::MariaDb);
    conn->Params = ownLoginParams(user, database);
    conn->LoginPrompt = false;
    conn->Open();
    return conn;
}

// The login and its open connection; the login is dropped with the object.
class TOwnLogin {
public:
    // rights: those granted on the database.
    explicit TOwnLogin(TestDatabase& db, const QString& rights = QStringLiteral("ALL PRIVILEGES"))
        : m_db(db) {
        m_user = QStringLiteral("zvown") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        QString pattern = db.database();
        pattern.replace(u'_', QStringLiteral("\\_"));
        db.exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'own'").arg(m_user));
        try {
            db.exec(QStringLiteral("GRANT %1 ON `%2`.* TO '%3'@'localhost'").arg(rights, pattern, m_user));
            m_conn = ownLoginConnection(QStringLiteral("OWN"), m_user, db.database());
        } catch (...) {
            dropUser();
            throw;
        }
    }
    ~TOwnLogin() {
        m_conn.reset();
        try {
            dropUser();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "login " << m_user.toStdString() << " not dropped: " << e.what();
        }
    }
    TOwnLogin(const TOwnLogin&) = delete;
    TOwnLogin& operator=(const TOwnLogin&) = delete;

    zv::TSQLConnection& conn() { return *m_conn; }
    const QString& user() const { return m_user; }
    // The connection parameters of the login, for another process.
    QStringList params() const { return ownLoginParams(m_user, m_db.database()); }

private:
    void dropUser() { m_db.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(m_user)); }

    TestDatabase& m_db;
    QString m_user;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

} // namespace zvtest
