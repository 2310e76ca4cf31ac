#pragma once
// The private MariaDB server that scripts/test starts, as the tests and the benchmarks reach it.
// Nothing here reports to GoogleTest: callers decide what a missing server means.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace zvtest {

struct MariaDbServer {
    QString socket;
    QString user;
    QString password;
};

// ZUVEL_TEST_MYSQL_SOCKET / _USER / _PASSWORD (user "zvtest" when unset); nullopt without a socket.
std::optional<MariaDbServer> mariaDbServerFromEnv();

// A Qt SQL connection (QMYSQL) on the server's socket, on database when one is given; not opened.
QSqlDatabase addMariaDbConnection(const QString& qtConnectionName, const MariaDbServer& server,
                                  const QString& database = {});

// Connection parameters of a database on the server: HostName, Database, User_Name, Password.
QStringList mariaDbParams(const MariaDbServer& server, const QString& database);

// Runs one statement on the server outside any database. On failure error holds what went wrong.
bool mariaDbAdminExec(const MariaDbServer& server, const QString& sql, QString* error = nullptr);

} // namespace zvtest
