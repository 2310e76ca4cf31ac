/*
 * Reads the private MariaDB server's socket and credentials from the environment and builds QMYSQL
 * connections over its Unix socket. mariaDbAdminExec opens a temporary connection with no database
 * selected, runs one statement and removes that connection again, so each call leaves no Qt
 * connection behind.
 */
#include "MariaDbServer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace zvtest {

std::optional<MariaDbServer> mariaDbServerFromEnv() {
    MariaDbServer s{qEnvironmentVariable("ZUVEL_TEST_MYSQL_SOCKET"),
                    qEnvironmentVariable("ZUVEL_TEST_MYSQL_USER"),
                    qEnvironmentVariable("ZUVEL_TEST_MYSQL_PASSWORD")};
    // Only the socket is required; the password may stay empty.
    if (s.socket.isEmpty())
        return std::nullopt;
    if (s.user.isEmpty())
        s.user = QStringLiteral("zvtest");
    return s;
}

QSqlDatabase addMariaDbConnection(const QString& qtConnectionName, const MariaDbServer& server,
                                  const QString& database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), qtConnectionName);
    if (!database.isEmpty())
        db.setDatabaseName(database);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + server.socket);
    return db;
}

QStringList mariaDbParams(const MariaDbServer& server, const QString& database) {
    // The socket path goes into HostName. For example, socket /tmp/m.sock and database d give
    // HostName=/tmp/m.sock and Database=d.
    return {QStringLiteral("HostName=") + server.socket, QStringLiteral("Database=") + database,
            QStringLiteral("User_Name=") + server.user, QStringLiteral("Password=") + server.password};
}

bool mariaDbAdminExec(const MariaDbServer& server, const QString& sql, QString* error) {
    const QString conn = QStringLiteral("zvtest-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    QString message;
    {
        QSqlDatabase db = addMariaDbConnection(conn, server);
        if (!db.open()) {
            message = QStringLiteral("cannot reach the private MariaDB server: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                message = sql + QStringLiteral(": ") + q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (error)
        *error = message;
    return ok;
}

} // namespace zvtest
