#pragma once
// The sale reader on demo stations reached by connection name, its files in a run folder of the
// test's own; once per dialect.

#include "DemoConnect.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/SaleReader.h"

#include <QDir>
#include <memory>

namespace zvtest {

class SaleReaderTest : public ::testing::TestWithParam<Dialect> {
protected:
    // stations: (connection name, demo database); the reader's prefix is "Pos-".
    void connectStations(const std::vector<std::pair<QString, QString>>& stations) {
        connect = std::make_unique<DemoConnect>(env, GetParam(), stations);
        ASSERT_TRUE(connect->ok());
        QDir().mkpath(env.path(QStringLiteral("run")));
        files.SaleFile = env.path(QStringLiteral("run/PosData.cds"));
        files.PrintFile = env.path(QStringLiteral("run/FullTInv.cds"));
        settings.PosPrefix = QStringLiteral("Pos-");
    }

    TempEnv env;
    DialogRecorder boxes;
    std::unique_ptr<DemoConnect> connect;
    zv::TSQLConnection conn;
    TPosDataIntf pos;
    TSaleReader reader{conn, pos};
    TSaleReader::TSettings settings;
    TSaleReader::TFiles files;
};

} // namespace zvtest
