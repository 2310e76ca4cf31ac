#include "TestDatabases.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace zvtest {

MariaDbServer mariaDbServer() {
    MariaDbServer s{qEnvironmentVariable("ZUVEL_TEST_MYSQL_SOCKET"),
                    qEnvironmentVariable("ZUVEL_TEST_MYSQL_USER"),
                    qEnvironmentVariable("ZUVEL_TEST_MYSQL_PASSWORD")};
    if (s.socket.isEmpty()) {
        ADD_FAILURE() << "ZUVEL_TEST_MYSQL_SOCKET is not set: run the tests through scripts/test";
        throw std::runtime_error("no MariaDB test server");
    }
    if (s.user.isEmpty())
        s.user = QStringLiteral("zvtest");
    return s;
}

namespace {
bool adminExec(const QString& sql) {
    const MariaDbServer s = mariaDbServer();
    const QString conn = QStringLiteral("zvtest-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), conn);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + s.socket);
        if (!db.open()) {
            ADD_FAILURE() << "cannot reach the private MariaDB server: "
                          << db.lastError().text().toStdString();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}
} // namespace

QString createMariaDbDatabase(const QString& prefix) {
    const QString name = prefix + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(12);
    adminExec(
        QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
    return name;
}

void dropMariaDbDatabase(const QString& name) {
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
}

} // namespace zvtest
