/*
 * Builds the demo database for each connection name and writes a DConnect.ini that maps those
 * names to them. It then loads the SQL interface of the dialect's trade name, so the product's
 * ConnectDBMS can open them by name. open and connectDemo rely on the constructor having written
 * that file first.
 */
#include "DemoConnect.h"

#include "SourceFiles.h"
#include "TestDatabases.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

namespace zvtest {

DemoConnect::DemoConnect(TempEnv& env, Dialect dialect,
                         const std::vector<std::pair<QString, QString>>& connections,
                         const std::vector<std::pair<QString, QByteArray>>& extra)
    : m_dialect(dialect), m_demo(dialect) {
    // Lines end in CRLF. Every name, extra ones included, is listed under [dbConnect] before any
    // per-connection section follows.
    QByteArray ini = "[dbConnect]\r\n";
    for (const auto& c : connections)
        ini += c.first.toUtf8() + '=' + tradeName().toUtf8() + "\r\n";
    for (const auto& c : extra)
        ini += c.first.toUtf8() + '=' + tradeName().toUtf8() + "\r\n";
    for (const auto& [name, lines] : extra)
        ini += "\r\n[" + name.toUtf8() + "]\r\n" + lines;
    bool ok = true;
    for (const auto& [conn, db] : connections) {
        // The build call is written before && ok, so every database is still built after one
        // fails, and ok keeps the failure.
        ok = m_demo.build(db) && ok;
        const QSqlDatabase qdb = m_demo.db(db);
        ini += "\r\n[" + conn.toUtf8() + "]\r\nTradeName=" + tradeName().toUtf8() + "\r\n";
        ini += connectionParams(dialect, qdb.databaseName()).join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        if (dialect == Dialect::Sqlite)
            ini += "User_Name=\r\nPassword=\r\n";
        ini += "KeyGenEnable=False\r\n";
    }
    env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"), ini);
    EXPECT_TRUE(installShippedDialect(env)) << "SqlIntf.ini of the sources";
    ReadSQLIntf(tradeName());
    m_ok = ok;
}

std::unique_ptr<zv::TSQLConnection> DemoConnect::open(const QString& connectionName) const {
    auto conn = std::make_unique<zv::TSQLConnection>();
    ConnectDBMS(*conn, connectionName, true);
    EXPECT_TRUE(conn->Connected()) << connectionName.toStdString();
    return conn;
}

// ASSERT_TRUE returns from this void method on failure, which leaves conn null. connections must
// not be empty, since front() names the connection opened.
void DemoConnectionTest::connectDemo(const std::vector<std::pair<QString, QString>>& connections) {
    connect = std::make_unique<DemoConnect>(env, GetParam(), connections);
    ASSERT_TRUE(connect->ok());
    conn = connect->open(connections.front().first);
}

} // namespace zvtest
