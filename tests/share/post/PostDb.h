#pragma once
// A private database for one test: an SQLite file in a temporary folder, or a fresh database on
// the private MariaDB server (dropped afterwards).

#include "sql/SqlConnection.h"
#include "sql/SqlQuery.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

enum class DbKind { Sqlite, MariaDb };

class PostDb {
public:
    explicit PostDb(DbKind kind);
    ~PostDb();
    PostDb(const PostDb&) = delete;
    PostDb& operator=(const PostDb&) = delete;

    DbKind kind() const { return m_kind; }
    zv::TSQLConnection& conn() { return *m_conn; }
    // Another connection on the same database (for a second program or thread).
    std::unique_ptr<zv::TSQLConnection> newConnection() const;
    void exec(const QString& sql) { m_conn->ExecuteDirect(sql); }
    // The first column of the first row, null without a row.
    zv::TVariant value(const QString& sql);
    int count(const QString& sql) { return value(sql).toInt(); }

private:
    DbKind m_kind;
    QTemporaryDir m_dir;
    QString m_mariaName;
    QStringList m_params;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

const char* DbKindName(DbKind kind);

// Test name suffix for TEST_P over both databases.
struct DbKindNamer {
    std::string operator()(const ::testing::TestParamInfo<DbKind>& info) const {
        return DbKindName(info.param);
    }
};
