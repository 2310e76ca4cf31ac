#pragma once
// Demo databases reachable by connection name: builds them (SQLite files or MariaDB databases),
// writes DConnect.ini into the shared data folder of a TempEnv and SqlIntf.ini into its program-files
// share folder, and reads the dialect of the trade name.

#include "DemoData.h"
#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace zvtest {

class DemoConnect {
public:
    // connections: (connection name, manifest name of the demo database); extra: further
    // connections listed with the given section lines.
    DemoConnect(TempEnv& env, Dialect dialect, const std::vector<std::pair<QString, QString>>& connections,
                const std::vector<std::pair<QString, QByteArray>>& extra = {});

    DemoDatabases& demo() { return m_demo; }
    QString tradeName() const { return zvtest::tradeName(m_dialect); }
    bool ok() const { return m_ok; }
    // A new connection opened on the connection name (through DConnect.ini).
    std::unique_ptr<zv::TSQLConnection> open(const QString& connectionName) const;

private:
    Dialect m_dialect;
    DemoDatabases m_demo;
    bool m_ok = false;
};

// A test on demo databases reached by connection name, once per dialect.
class DemoConnectionTest : public ::testing::TestWithParam<Dialect> {
protected:
    // Sets the connections up as DemoConnect does and opens conn on the first of them.
    void connectDemo(const std::vector<std::pair<QString, QString>>& connections);

    TempEnv env;
    DialogRecorder boxes;
    std::unique_ptr<DemoConnect> connect;
    std::unique_ptr<zv::TSQLConnection> conn;
};

} // namespace zvtest
