#pragma once
// Databases for one test on the servers the system runs on: an SQLite file in a temporary folder,
// a fresh database on the private MariaDB server (dropped afterwards), or a Firebird database file
// made by isql-fb and opened through the embedded engine (no server).

#include "TempEnv.h"
#include "platform/core/Variant.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zvtest {

enum class Backend { Sqlite, MariaDb, Firebird };

// Every row of a query, its columns as text joined with "|"; a null as nullText.
QStringList queryRows(zv::TSQLConnection& conn, const QString& sql, const QString& nullText = {});

// The trade name of DConnect.ini and DriverName of a connection: SQLITE, MYSQL, FIREBIRD.
QString tradeName(Backend backend);
// SQLite, MariaDB, Firebird: the suffix of parameterised test names.
const char* backendName(Backend backend);

struct BackendNamer {
    std::string operator()(const ::testing::TestParamInfo<Backend>& info) const {
        return backendName(info.param);
    }
};

// Connection parameters of an existing database: a file for SQLite and Firebird (as SYSDBA), a
// database name on the private MariaDB server (whose absence fails the test).
QStringList connectionParams(Backend backend, const QString& database);
// A connection on an existing database, not yet opened.
std::unique_ptr<zv::TSQLConnection> makeConnection(Backend backend, const QString& connectionName,
                                                   const QString& database);

class TestDatabase {
public:
    // A fresh, empty database: name.db / name.fdb in a private temporary folder, or a MariaDB
    // database named after "zv" + name. Its connections are called connectionName. A database
    // that cannot be made or opened is a test failure and leaves connected() false.
    TestDatabase(Backend backend, const QString& name, const QString& connectionName);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return m_backend; }
    // The SQLite or Firebird file, or the MariaDB database name.
    const QString& database() const { return m_database; }
    bool connected() const { return m_conn && m_conn->Connected(); }
    zv::TSQLConnection& conn() { return *m_conn; }
    // Destroys the connection (its queries lose it); conn() must not be used afterwards.
    void destroyConnection() { m_conn.reset(); }
    // Another connection on the same database (for a second program or thread), opened: throws as
    // TSQLConnection::Open does.
    std::unique_ptr<zv::TSQLConnection> newConnection() const;
    void exec(const QString& sql) { m_conn->ExecuteDirect(sql); }
    // The first column of the first row, null without a row.
    zv::TVariant value(const QString& sql);
    // The first column of a query that must give a row (none is a test failure).
    zv::TVariant scalar(const QString& sql);
    int count(const QString& sql) { return value(sql).toInt(); }
    // Column types of large binary and text values.
    QString blobType() const;
    QString textType() const;

private:
    bool createFirebirdFile(const QString& path);

    Backend m_backend;
    QString m_connectionName;
    QTemporaryDir m_dir;
    QString m_database; // file or MariaDB database name; empty when it could not be made
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

// A fresh database of the parameter's kind for each test, reached through the connection "MAIN",
// with the environment pointed into a private folder.
class DatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override { db.reset(); }

    bool isSqlite() const { return GetParam() == Backend::Sqlite; }
    zv::TSQLConnection& conn() { return db->conn(); }
    void exec(const QString& sql) { db->exec(sql); }
    zv::TVariant scalar(const QString& sql) { return db->scalar(sql); }

    TempEnv env;
    std::unique_ptr<TestDatabase> db;
};

struct IsqlResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a script through isql-fb (-q -bail, then options) from a file in folder, without the
// ISC_USER / ISC_PASSWORD of the environment. lockFolder, when given, holds the embedded engine's
// lock files. A missing isql-fb or a run that does not end is a test failure (exitCode -1).
IsqlResult runIsql(const QString& folder, const QString& script, const QStringList& options = {},
                   const QString& lockFolder = {});

// The lock folder of the embedded Firebird engine, set once per process in FIREBIRD_LOCK (kept
// when the environment already names one).
QString firebirdLockFolder();

} // namespace zvtest
