#pragma once
// A MariaDB login with every right on the test's database and none on others (its restores work
// in place), and a connection of it.

#include "MariaDbServer.h"
#include "TestBackends.h"
#include "TestDatabases.h"

#include <QStringList>
#include <QUuid>
#include <exception>
#include <gtest/gtest.h>
#include <memory>

namespace zvtest {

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
            m_conn = std::make_unique<zv::TSQLConnection>();
            m_conn->ConnectionName = QStringLiteral("OWN");
            m_conn->DriverName = tradeName(Backend::MariaDb);
            m_conn->Params = params();
            m_conn->LoginPrompt = false;
            m_conn->Open();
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
    QStringList params() const {
        MariaDbServer server = mariaDbServer();
        server.user = m_user;
        server.password = QStringLiteral("own");
        return mariaDbParams(server, m_db.database());
    }

private:
    void dropUser() { m_db.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(m_user)); }

    TestDatabase& m_db;
    QString m_user;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

} // namespace zvtest
