/*
 * Runs each parameterized connection test on a new database. SetUp creates a MariaDB database only
 * for the MariaDb parameter, then configures and opens the MAIN connection. TearDown releases that
 * connection before dropping the database. configure is shared with openAnother, so a second
 * connection reaches the same SQLite file or MariaDB database as the first.
 */
#include "SqlBackends.h"

#include "TestDatabases.h"

using namespace zv;

namespace sqltest {

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    // This becomes the suffix of each instantiated test's name.
    return info.param == Backend::Sqlite ? "Sqlite" : "MariaDb";
}

void BackendTest::SetUp() {
    if (!isSqlite())
        mariaDb = zvtest::createMariaDbDatabase(QStringLiteral("zvsql"));
    conn = std::make_unique<TSQLConnection>();
    configure(*conn, QStringLiteral("MAIN"));
    conn->Open();
}

void BackendTest::TearDown() {
    // The connection goes first, so the database is no longer in use by it when dropped.
    conn.reset();
    if (!mariaDb.isEmpty())
        zvtest::dropMariaDbDatabase(mariaDb);
}

void BackendTest::configure(TSQLConnection& c, const QString& name) const {
    c.ConnectionName = name;
    c.LoginPrompt = false;
    if (isSqlite()) {
        c.DriverName = QStringLiteral("SQLITE");
        // The SQLite file lives in this test's temporary environment.
        c.Params = QStringList{QStringLiteral("Database=") + env.path(QStringLiteral("test.db"))};
        return;
    }
    const zvtest::MariaDbServer server = zvtest::mariaDbServer();
    c.DriverName = QStringLiteral("MYSQL");
    // The server's socket path is given as the host name.
    c.Params = QStringList{QStringLiteral("Database=") + mariaDb, QStringLiteral("HostName=") + server.socket,
                           QStringLiteral("User_Name=") + server.user,
                           QStringLiteral("Password=") + server.password};
}

std::unique_ptr<TSQLConnection> BackendTest::openAnother(const QString& name) const {
    auto other = std::make_unique<TSQLConnection>();
    configure(*other, name);
    other->Open();
    return other;
}

// The first column of the first row. An empty result marks the test failed, yet field 0 is still
// read.
TVariant BackendTest::scalar(const QString& sql) {
    TSQLQuery q(conn.get());
    q.SetSQLText(sql);
    q.Open();
    EXPECT_FALSE(q.Eof()) << sql.toStdString();
    return q.Fields(0).Value();
}

} // namespace sqltest
