/*
 * Sets up each head office test. It builds the headoffice demo database under the connection name
 * HeadOffice, then creates the main data module and connects its connection through that name.
 */
#include "DemoDataModule.h"

#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"

namespace zvtest {

void HeadOfficeTest::SetUp() {
    connect =
        std::make_unique<DemoConnect>(env, GetParam(),
                                      std::vector<std::pair<QString, QString>>{
                                          {QStringLiteral("HeadOffice"), QStringLiteral("headoffice")}});
    ASSERT_TRUE(connect->ok());
    dm = std::make_unique<TdmZuvel>();
    ConnectDBMS(dm->ZuvelConnection, QStringLiteral("HeadOffice"), true);
    ASSERT_TRUE(dm->ZuvelConnection.Connected());
}

void HeadOfficeTest::TearDown() {
    // The data module is released in TearDown, before the fixture's members such as connect and
    // env are destroyed.
    dm.reset();
}

void HeadOfficeTest::exec(const QString& sql) {
    dm->ZuvelConnection.ExecuteDirect(sql);
}

int HeadOfficeTest::count(const QString& sql) {
    zv::TSQLQuery q(&dm->ZuvelConnection);
    q.SetSQLText(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

QStringList HeadOfficeTest::rows(const QString& sql) {
    return queryRows(dm->ZuvelConnection, sql);
}

} // namespace zvtest
