/*
 * Gives each test its own database. The constructor puts the driver name and connection parameters
 * in place, either for an SQLite file in the temporary folder or for a newly created MariaDB
 * database, and then opens the connection. The destructor releases the connection before it drops
 * that MariaDB database, and it drops nothing when the name is empty.
 */
#include "TestDb.h"

#include "TestDatabases.h"

TestDb::TestDb(DbKind kind) : m_kind(kind), m_conn(std::make_unique<zv::TSQLConnection>()) {
    m_conn->ConnectionName = QStringLiteral("dstest");
    if (kind == DbKind::Sqlite) {
        m_conn->DriverName = QStringLiteral("SQLITE");
        m_conn->Params << QStringLiteral("Database=") + m_dir.path() + QStringLiteral("/test.db");
    } else {
        const zvtest::MariaDbServer s = zvtest::mariaDbServer();
        m_mariaName = zvtest::createMariaDbDatabase(QStringLiteral("zvds"));
        m_conn->DriverName = QStringLiteral("MYSQL");
        m_conn->Params << QStringLiteral("HostName=") + s.socket << QStringLiteral("Database=") + m_mariaName
                       << QStringLiteral("User_Name=") + s.user << QStringLiteral("Password=") + s.password;
    }
    m_conn->Open();
}

TestDb::~TestDb() {
    m_conn.reset();
    if (!m_mariaName.isEmpty())
        zvtest::dropMariaDbDatabase(m_mariaName);
}

const char* DbKindName(DbKind kind) {
    return kind == DbKind::Sqlite ? "SQLite" : "MariaDB";
}
