#pragma once
// The main window's tests on the demo head office and station "Pos-0001", reached by connection
// name, with the main data module created; each test makes the form after writing its settings.
// Once per dialect.

#include "DemoConnect.h"
#include "framework/data/DataM.h"
#include "invoice/FInv0001.h"

#include <memory>

namespace zvtest {

class StationFormTest : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        connect =
            std::make_unique<DemoConnect>(env, GetParam(),
                                          std::vector<std::pair<QString, QString>>{
                                              {QStringLiteral("HeadOffice"), QStringLiteral("headoffice")},
                                              {QStringLiteral("Pos-0001"), QStringLiteral("pos-0001")}});
        ASSERT_TRUE(connect->ok());
        dm = std::make_unique<TdmZuvel>();
    }
    void TearDown() override {
        form.reset();
        dm.reset();
    }

    TempEnv env;
    DialogRecorder boxes;
    std::unique_ptr<DemoConnect> connect;
    std::unique_ptr<TdmZuvel> dm;
    std::unique_ptr<TfmFInv0001> form;
};

} // namespace zvtest
