#pragma once
// The demo head office reached through the main data module, on SQLite, the private MariaDB
// server or an embedded Firebird file, with the key generator of the invoice program (key
// server off), a database log in the temporary folder and modal forms answered by handlers.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "framework/data/DataM.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace addrtest {

class HeadOffice : public ::testing::TestWithParam<zvtest::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    zv::TSQLConnection& conn() { return dm->ZuvelConnection; }
    void exec(const QString& sql) { conn().ExecuteDirect(sql); }
    // The first column of the first row as text (empty without a row).
    QString value(const QString& sql);
    int count(const QString& sql) { return value(sql).toInt(); }
    // Every row, columns joined with "|".
    QStringList rows(const QString& sql);
    QStringList logLines() const;

    // The next modal form runs through the handler while shown; a form still open afterwards is
    // cancelled. The answer is the form's result (mrCancel for a rejected one).
    void onModal(std::function<void(QDialog&)> work);

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    zvtest::DialogAnswerer modal;
    std::unique_ptr<zvtest::DemoConnect> connect;
    std::unique_ptr<zvtest::TestDatabase> firebird;
    std::unique_ptr<TdmZuvel> dm;
};

// The backends the tests run on.
inline auto AllBackends() {
    return ::testing::Values(zvtest::Backend::Sqlite, zvtest::Backend::MariaDb, zvtest::Backend::Firebird);
}

// Lets queued deletions run (forms that free themselves on close).
void RunDeferredDeletes();

} // namespace addrtest
