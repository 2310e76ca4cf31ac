/*
 * Gives tests access to the private MariaDB server: it reads the server from the environment, and
 * creates and drops uniquely named utf8mb4 databases through admin statements. Each failure
 * becomes a GoogleTest failure.
 */
#include "TestDatabases.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>

namespace zvtest {

MariaDbServer mariaDbServer() {
    const std::optional<MariaDbServer> s = mariaDbServerFromEnv();
    if (!s) {
        ADD_FAILURE() << "ZUVEL_TEST_MYSQL_SOCKET is not set: run the tests through scripts/test";
        // The throw ends the caller's work; TestDatabase's constructor catches it.
        throw std::runtime_error("no MariaDB test server");
    }
    return *s;
}

namespace {
bool adminExec(const QString& sql) {
    QString error;
    const bool ok = mariaDbAdminExec(mariaDbServer(), sql, &error);
    if (!ok)
        ADD_FAILURE() << error.toStdString();
    return ok;
}
} // namespace

QString createMariaDbDatabase(const QString& prefix) {
    // Example: prefix "zvtest" gives "zvtest_" followed by the first 12 of the UUID's 32 hex
    // digits, which Id128 prints without braces or dashes.
    const QString name = prefix + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(12);
    adminExec(
        QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
    return name;
}

void dropMariaDbDatabase(const QString& name) {
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
}

} // namespace zvtest
