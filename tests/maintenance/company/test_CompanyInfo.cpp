// Company information of the demo head office into the globals, with and without the
// registration column, without a row and with a failing query.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "maintenance/ZShCmpny.h"
#include "share/SQLFunc.h"

#include <gtest/gtest.h>
#include <memory>

using zvtest::Dialect;

namespace {

// Ties each global the reading routine fills to its name, used in failure messages, and to the
// value the demo head office row is expected to leave in it.
struct GlobalCase {
    QString* global;
    const char* name;
    const char16_t* value;
};

// CompanyTaxID and CompanyRegNo differ only in their last digit, so the test without the
// registration column can tell which of the two values was copied.
const GlobalCase kHeadOffice[] = {
    {&ThaiCompanyName, "ThaiCompanyName", u"บริษัท สยามสุขใจ ค้าปลีก จำกัด"},
    {&ThaiAddress_1, "ThaiAddress_1", u"เลขที่ 99/9 ถนนพระราม 4"},
    {&ThaiAddress_2, "ThaiAddress_2", u"แขวงคลองเตย เขตคลองเตย"},
    {&ThaiAddress_3, "ThaiAddress_3", u"กรุงเทพมหานคร"},
    {&EngCompanyName, "EngCompanyName", u"Siam Sukjai Retail Co., Ltd."},
    {&EngAddress_1, "EngAddress_1", u"99/9 Rama IV Road"},
    {&EngAddress_2, "EngAddress_2", u"Khlong Toei, Khlong Toei"},
    {&EngAddress_3, "EngAddress_3", u"Bangkok"},
    {&CompanyTelNo, "CompanyTelNo", u"02-249-9999"},
    {&CompanyFax, "CompanyFax", u"02-249-9900"},
    {&CompanyPost, "CompanyPost", u"10110"},
    {&CompanyTaxID, "CompanyTaxID", u"0105556123453"},
    {&CompanyRegNo, "CompanyRegNo", u"0105556123456"},
};

// Writes one marker into every listed global and into CompanyBranchNo, which is not in the table,
// so a test can see which globals a routine wrote and which it left alone.
void setAll(const QString& value) {
    for (const GlobalCase& g : kHeadOffice)
        *g.global = value;
    CompanyBranchNo = value;
}

class CompanyInfo : public zvtest::DemoConnectionTest {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE ends SetUp at a fatal failure inside connectDemo, before the
        // globals get their marker.
        ASSERT_NO_FATAL_FAILURE(connectDemo({{QStringLiteral("HeadOffice"), QStringLiteral("headoffice")}}));
        // The globals outlive each test, so every test starts from the same marker rather than
        // from what the last test read.
        setAll(QStringLiteral("before"));
    }
};

} // namespace

TEST_P(CompanyInfo, ReadsTheRowIntoTheGlobals) {
    EXPECT_TRUE(HasCompanyInfo(*conn));
    ASSERT_TRUE(ReadCompanyInfo(*conn));
    for (const GlobalCase& g : kHeadOffice)
        EXPECT_EQ(*g.global, QString::fromUtf16(g.value)) << g.name;
    EXPECT_EQ(CompanyBranchNo, QStringLiteral("before")) << "no routine fills the branch number";
    // The success path shows no message box.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(CompanyInfo, WithoutTheRegistrationColumnTheRegistrationIsTheTaxId) {
    // Without the registration column, ReadCompanyInfo must still succeed and take the
    // registration number from the tax ID.
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE COMPANYINFO DROP COLUMN CMPNY_REG_NO"));
    ASSERT_TRUE(ReadCompanyInfo(*conn));
    // The expected value ends in 3, which is the tax ID's value, not the registration column's
    // value ending in 6.
    EXPECT_EQ(CompanyRegNo, QStringLiteral("0105556123453"));
    EXPECT_EQ(CompanyTaxID, CompanyRegNo);
    // The other columns are still read as before.
    EXPECT_EQ(ThaiCompanyName, QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด"));
}

TEST_P(CompanyInfo, WithoutARowTheGlobalsStay) {
    // With an empty table, both routines report false, show no box, and leave every global at its
    // marker.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM COMPANYINFO"));
    EXPECT_FALSE(HasCompanyInfo(*conn));
    EXPECT_FALSE(ReadCompanyInfo(*conn));
    for (const GlobalCase& g : kHeadOffice)
        EXPECT_EQ(*g.global, QStringLiteral("before")) << g.name;
    EXPECT_EQ(boxes.count(), 0) << "a missing row is no error";
}

TEST_P(CompanyInfo, AFailingQueryIsShownAndReportedFalse) {
    // With the table gone, each routine shows exactly one box: the count goes from 0 to 1 after
    // HasCompanyInfo and from 1 to 2 after ReadCompanyInfo.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE COMPANYINFO"));
    EXPECT_FALSE(HasCompanyInfo(*conn));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(ReadCompanyInfo(*conn));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(ThaiCompanyName, QStringLiteral("before"));
}

// Each TEST_P runs once on SQLite and once on MariaDB, and BackendNamer supplies the suffix that
// names each run.
INSTANTIATE_TEST_SUITE_P(Demo, CompanyInfo, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

// A plain test with no connection: ClearCompanyInfo works on the globals alone.
TEST(ClearCompanyInfo, SetsSampleNamesAndEmptiesTheRest) {
    setAll(QStringLiteral("before"));
    ClearCompanyInfo();
    EXPECT_FALSE(ThaiCompanyName.isEmpty());
    EXPECT_FALSE(EngCompanyName.isEmpty());
    // The sample names are only required to differ from the marker; their text is not fixed here.
    EXPECT_NE(ThaiCompanyName, QStringLiteral("before"));
    EXPECT_NE(EngCompanyName, QStringLiteral("before"));
    // Every other listed global must be emptied.
    for (const GlobalCase& g : kHeadOffice)
        if (g.global != &ThaiCompanyName && g.global != &EngCompanyName) {
            EXPECT_TRUE(g.global->isEmpty()) << g.name;
        }
    // ClearCompanyInfo does not touch the branch number either.
    EXPECT_EQ(CompanyBranchNo, QStringLiteral("before"));
}
