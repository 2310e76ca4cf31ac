#pragma once
// A test on the demo head office reached by the connection name "HeadOffice", with the main data
// module created and its connection open; once per dialect.

#include "DemoConnect.h"
#include "framework/data/DataM.h"

#include <QStringList>
#include <memory>

namespace zvtest {

class HeadOfficeTest : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the data module's connection; errors raise.
    void exec(const QString& sql);
    // The first column of the first row as an integer.
    int count(const QString& sql);
    // Every row, columns joined with "|".
    QStringList rows(const QString& sql);

    TempEnv env;
    DialogRecorder boxes;
    std::unique_ptr<DemoConnect> connect;
    std::unique_ptr<TdmZuvel> dm;
};

} // namespace zvtest
