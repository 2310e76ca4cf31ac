#pragma once
// Demo databases reachable by connection name: builds them (SQLite files or MariaDB databases),
// writes DConnect.ini into the shared data folder of a TempEnv and SqlIntf.ini into its program-files
// share folder, and reads the dialect of the trade name.

#include "DemoDatabases.h"
#include "QStringPrint.h"
#include "TempEnv.h"
#include "sql/SqlConnection.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

class DemoConnect {
public:
    // connections: (connection name, manifest name of the demo database); extra: further
    // connections listed with the given section lines.
    DemoConnect(zvtest::TempEnv& env, zvtest::Dialect dialect,
                const std::vector<std::pair<QString, QString>>& connections,
                const std::vector<std::pair<QString, QByteArray>>& extra = {});

    zvtest::DemoDatabases& demo() { return m_demo; }
    QString tradeName() const;
    bool ok() const { return m_ok; }
    // A new connection opened on the connection name (through DConnect.ini).
    std::unique_ptr<zv::TSQLConnection> open(const QString& connectionName) const;

private:
    zvtest::Dialect m_dialect;
    zvtest::DemoDatabases m_demo;
    bool m_ok = false;
};

// Names the dialect in parameterised test names.
struct DialectName {
    std::string operator()(const ::testing::TestParamInfo<zvtest::Dialect>& info) const {
        return info.param == zvtest::Dialect::Sqlite ? "SQLite" : "MariaDB";
    }
};
