#pragma once
// A demo station database (built from demo/) with an open TSQLConnection on it, and a fixture
// that runs each test on SQLite and on the private MariaDB server with that server's dialect.

#include "DemoData.h"
#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace postest {

class StationDb {
public:
    // name: a database of demo/data/databases.txt (pos-0001, pos-0002). Failures are test failures.
    StationDb(zvtest::Dialect dialect, const QString& name);
    ~StationDb();
    StationDb(const StationDb&) = delete;
    StationDb& operator=(const StationDb&) = delete;

    zv::TSQLConnection& conn() { return *m_conn; }
    bool connected() const { return m_conn && m_conn->Connected(); }
    // Runs a statement on the database; a failure is a test failure.
    void exec(const QString& sql);

private:
    zvtest::DemoDatabases m_demo;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

class PosFixture : public ::testing::TestWithParam<zvtest::Dialect> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The station database, built on first use.
    StationDb& db(const QString& name = QStringLiteral("pos-0001"));
    QString trade() const;
    QString file(const QString& name) const { return env.path(name); }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;

private:
    std::map<QString, std::unique_ptr<StationDb>> m_dbs;
};

// Test names: Sqlite / MariaDb.

// Field names of a dataset in order.
QStringList fieldNames(const zv::TClientDataSet& ds);
// A dataset loaded from a data-packet file.
std::unique_ptr<zv::TClientDataSet> loadFile(const QString& fileName);

} // namespace postest

#define POS_INSTANTIATE(suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Servers, suite,                                                                 \
                             ::testing::Values(zvtest::Dialect::Sqlite, zvtest::Dialect::MariaDb),           \
                             zvtest::BackendNamer())
