/*
 * Builds one demo database for each listed connection and writes the DConnect.ini that the connect
 * code reads by connection name. The [dbConnect] section maps every connection and extra name to
 * the trade name, and each connection then gets its own section: a database file for SQLite, or
 * the MariaDB server socket, database and credentials otherwise. The SqlIntf.ini of the sources is
 * copied into the environment and read for the trade name. open() connects through these files, so
 * it must be called only after the constructor has written them, and ok() reports whether every
 * build succeeded.
 */
#include "DemoConnect.h"

#include "SQLFunc.h"
#include "TestDatabases.h"
#include "ZShData.h"

#include <QFile>
#include <QSqlDatabase>

DemoConnect::DemoConnect(zvtest::TempEnv& env, zvtest::Dialect dialect,
                         const std::vector<std::pair<QString, QString>>& connections,
                         const std::vector<std::pair<QString, QByteArray>>& extra)
    : m_dialect(dialect), m_demo(dialect) {
    QByteArray ini = "[dbConnect]\r\n";
    // The [dbConnect] section maps each connection name, and each extra name, to the trade name.
    for (const auto& c : connections)
        ini += c.first.toUtf8() + '=' + tradeName().toUtf8() + "\r\n";
    for (const auto& c : extra)
        ini += c.first.toUtf8() + '=' + tradeName().toUtf8() + "\r\n";
    for (const auto& [name, lines] : extra)
        ini += "\r\n[" + name.toUtf8() + "]\r\n" + lines;
    bool ok = true;
    for (const auto& [conn, db] : connections) {
        // The build runs for every connection even after a failure, because ok is evaluated after
        // the call.
        ok = m_demo.build(db) && ok;
        const QSqlDatabase qdb = m_demo.db(db);
        ini += "\r\n[" + conn.toUtf8() + "]\r\nTradeName=" + tradeName().toUtf8() + "\r\n";
        if (dialect == zvtest::Dialect::Sqlite) {
            ini += "Database=" + qdb.databaseName().toUtf8() + "\r\nUser_Name=\r\nPassword=\r\n";
        } else {
            const zvtest::MariaDbServer s = zvtest::mariaDbServer();
            ini += "HostName=" + s.socket.toUtf8() + "\r\nDatabase=" + qdb.databaseName().toUtf8() +
                   "\r\nUser_Name=" + s.user.toUtf8() + "\r\nPassword=" + s.password.toUtf8() + "\r\n";
        }
        // KeyGenEnable=False closes each connection section.
        ini += "KeyGenEnable=False\r\n";
    }
    env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"), ini);
    QFile dialectFile(zvtest::demoDir() + QStringLiteral("/../share/SqlIntf.ini"));
    EXPECT_TRUE(dialectFile.open(QIODevice::ReadOnly)) << "SqlIntf.ini of the sources";
    env.writeFile(QStringLiteral("programfiles/QZV/Share/SqlIntf.ini"), dialectFile.readAll());
    // Reads the dialect settings for the trade name once DConnect.ini and SqlIntf.ini are both in
    // place.
    ReadSQLIntf(tradeName());
    m_ok = ok;
}

QString DemoConnect::tradeName() const {
    return m_dialect == zvtest::Dialect::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("MYSQL");
}

std::unique_ptr<zv::TSQLConnection> DemoConnect::open(const QString& connectionName) const {
    auto conn = std::make_unique<zv::TSQLConnection>();
    // A failed connect is recorded as a test failure, but the unconnected object is still
    // returned.
    ConnectDBMS(*conn, connectionName, true);
    EXPECT_TRUE(conn->Connected()) << connectionName.toStdString();
    return conn;
}
