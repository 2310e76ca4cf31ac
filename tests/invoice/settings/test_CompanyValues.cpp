// The company values of the invoice program from the head office, with and without the
// registration column, and kept when the row is missing.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "invoice/FInvCmpny.h"

#include <gtest/gtest.h>
#include <memory>

using zvtest::Dialect;

namespace {

// Each test runs against the demo database of every instantiated dialect; boxes records the
// message boxes shown.
class CompanyValues : public zvtest::DemoConnectionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(connectDemo({{QStringLiteral("HeadOffice"), QStringLiteral("headoffice")}}));
        // The global is reset so that each test starts from empty values, and values left by an
        // earlier test cannot meet its expectations.
        InvCompanyValues = TCompanyInfo();
    }
};

} // namespace

TEST_P(CompanyValues, AreReadFromTheHeadOffice) {
    ASSERT_TRUE(ReadCompanyValues(*conn));
    const TCompanyInfo& v = InvCompanyValues;
    struct Case {
        const QString* value;
        const char* name;
        const char16_t* expected;
    };
    const Case cases[] = {
        {&v.ThaiCompanyName, "ThaiCompanyName", u"บริษัท สยามสุขใจ ค้าปลีก จำกัด"},
        {&v.ThaiAddress_1, "ThaiAddress_1", u"เลขที่ 99/9 ถนนพระราม 4"},
        {&v.ThaiAddress_2, "ThaiAddress_2", u"แขวงคลองเตย เขตคลองเตย"},
        {&v.ThaiAddress_3, "ThaiAddress_3", u"กรุงเทพมหานคร"},
        {&v.EngCompanyName, "EngCompanyName", u"Siam Sukjai Retail Co., Ltd."},
        {&v.EngAddress_1, "EngAddress_1", u"99/9 Rama IV Road"},
        {&v.EngAddress_2, "EngAddress_2", u"Khlong Toei, Khlong Toei"},
        {&v.EngAddress_3, "EngAddress_3", u"Bangkok"},
        {&v.TelNo, "TelNo", u"02-249-9999"},
        {&v.Fax, "Fax", u"02-249-9900"},
        {&v.Post, "Post", u"10110"},
        {&v.TaxID, "TaxID", u"0105556123453"},
        {&v.RegNo, "RegNo", u"0105556123456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(*c.value, QString::fromUtf16(c.expected)) << c.name;
    // A successful read shows no message box.
    EXPECT_EQ(boxes.count(), 0);
}

// Without CMPNY_REG_NO, RegNo takes the tax ID's value, e.g. 0105556123453 for both.
TEST_P(CompanyValues, WithoutTheRegistrationColumnTheTaxIdIsPrinted) {
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE COMPANYINFO DROP COLUMN CMPNY_REG_NO"));
    ASSERT_TRUE(ReadCompanyValues(*conn));
    EXPECT_EQ(InvCompanyValues.RegNo, QStringLiteral("0105556123453"));
}

// Each read queries the table afresh, so an update is seen at the next read. With no row left, the
// read returns false and every value of the previous read stays as it was, without a box.
TEST_P(CompanyValues, AChangedRowIsSeenAtTheNextReadAndAMissingOneKeepsTheValues) {
    ASSERT_TRUE(ReadCompanyValues(*conn));
    conn->ExecuteDirect(
        QStringLiteral("UPDATE COMPANYINFO SET CMPNY_TELNO = '02-000-0000' WHERE CMPNY_CODE = 1"));
    ASSERT_TRUE(ReadCompanyValues(*conn));
    EXPECT_EQ(InvCompanyValues.TelNo, QStringLiteral("02-000-0000"));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM COMPANYINFO"));
    EXPECT_FALSE(ReadCompanyValues(*conn));
    EXPECT_EQ(InvCompanyValues.TelNo, QStringLiteral("02-000-0000"));
    EXPECT_EQ(InvCompanyValues.ThaiCompanyName, QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด"));
    EXPECT_EQ(boxes.count(), 0);
}

// Each test runs once on SQLite and once on MariaDB, and BackendNamer names each instance after
// its backend.
INSTANTIATE_TEST_SUITE_P(Demo, CompanyValues, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
