#pragma once
// The two databases the connection tests run on: a SQLite file and a fresh MariaDB database.

#include "TempEnv.h"
#include "sql/SqlConnection.h"
#include "sql/SqlQuery.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(u'|').toStdString() << ']';
}

namespace sqltest {

enum class Backend { Sqlite, MariaDb };

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// A connection on a new, empty database of the parameter's kind, dropped afterwards.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool isSqlite() const { return GetParam() == Backend::Sqlite; }
    // Column types that differ between the two.
    QString longText() const { return isSqlite() ? QStringLiteral("TEXT") : QStringLiteral("LONGTEXT"); }
    QString blob() const { return isSqlite() ? QStringLiteral("BLOB") : QStringLiteral("LONGBLOB"); }
    // Opens a second connection on the same database.
    std::unique_ptr<zv::TSQLConnection> openAnother(const QString& name = QStringLiteral("OTHER")) const;
    void exec(const QString& sql) { conn->ExecuteDirect(sql); }
    // The single value of a one-row query.
    zv::TVariant scalar(const QString& sql);

    zvtest::TempEnv env;
    std::unique_ptr<zv::TSQLConnection> conn;
    QString mariaDb;

private:
    void configure(zv::TSQLConnection& c, const QString& name) const;
};

} // namespace sqltest
