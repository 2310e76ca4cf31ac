#pragma once
// A private database for one test: an SQLite file in a temporary folder, or a fresh database on
// the private MariaDB server (dropped afterwards).

#include "sql/SqlConnection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

enum class DbKind { Sqlite, MariaDb };

class TestDb {
public:
    explicit TestDb(DbKind kind);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    DbKind kind() const { return m_kind; }
    zv::TSQLConnection& conn() { return *m_conn; }
    void exec(const QString& sql) { m_conn->ExecuteDirect(sql); }
    // Column type texts of the two dialects.
    QString blobType() const {
        return m_kind == DbKind::Sqlite ? QStringLiteral("BLOB") : QStringLiteral("LONGBLOB");
    }
    QString textType() const {
        return m_kind == DbKind::Sqlite ? QStringLiteral("TEXT") : QStringLiteral("LONGTEXT");
    }

private:
    DbKind m_kind;
    QTemporaryDir m_dir;
    QString m_mariaName;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

const char* DbKindName(DbKind kind);
