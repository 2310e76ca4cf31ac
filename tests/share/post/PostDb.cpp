/*
 * Gives one test its own database: an SQLite file inside the object's temporary folder, or a newly
 * created MariaDB database on the test server. The parameter list built here is copied into every
 * connection, so newConnection reaches the same database as conn.
 */
#include <gtest/gtest.h>

#include "PostDb.h"

#include "TestDatabases.h"

PostDb::PostDb(DbKind kind) : m_kind(kind) {
    if (kind == DbKind::Sqlite) {
        m_params << QStringLiteral("Database=") + m_dir.path() + QStringLiteral("/post.db");
    } else {
        const zvtest::MariaDbServer s = zvtest::mariaDbServer();
        m_mariaName = zvtest::createMariaDbDatabase(QStringLiteral("zvpost"));
        m_params << QStringLiteral("HostName=") + s.socket << QStringLiteral("Database=") + m_mariaName
                 << QStringLiteral("User_Name=") + s.user << QStringLiteral("Password=") + s.password;
    }
    m_conn = newConnection();
}

PostDb::~PostDb() {
    // The main connection is closed before the MariaDB database is dropped, so the drop does not
    // meet this object's own open session.
    m_conn.reset();
    if (!m_mariaName.isEmpty())
        zvtest::dropMariaDbDatabase(m_mariaName);
}

std::unique_ptr<zv::TSQLConnection> PostDb::newConnection() const {
    auto conn = std::make_unique<zv::TSQLConnection>();
    conn->ConnectionName = QStringLiteral("posttest");
    conn->DriverName = m_kind == DbKind::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("MYSQL");
    conn->Params = m_params;
    conn->Open();
    return conn;
}

zv::TVariant PostDb::value(const QString& sql) {
    zv::TSQLQuery q(m_conn.get());
    q.SetSQLText(sql);
    q.Open();
    // An empty result yields Null, so count() on no rows relies on Null's toInt.
    return q.Eof() ? zv::TVariant::Null() : q.Fields(0).Value();
}

const char* DbKindName(DbKind kind) {
    return kind == DbKind::Sqlite ? "SQLite" : "MariaDB";
}
