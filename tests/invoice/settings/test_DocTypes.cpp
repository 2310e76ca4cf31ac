// The document types the settings dialog offers for numbering full tax invoices: only those of
// the full-tax-invoice property, in code order; a failing query is handed back, not shown.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "invoice/FInvDocTypes.h"

#include <gtest/gtest.h>

using zvtest::Dialect;

namespace {

// Connects to one demo database named HeadOffice before each test; ASSERT_NO_FATAL_FAILURE stops
// the test at once when the connection step fails, so no query runs without a connection.
class DocTypes : public zvtest::DemoConnectionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(connectDemo({{QStringLiteral("HeadOffice"), QStringLiteral("headoffice")}}));
    }
};

} // namespace

TEST_P(DocTypes, FullTaxInvoiceKindsInCodeOrder) {
    // The doubled single quote is an escaped quote in the SQL literal; the item text must come
    // back with a single quote. Key 1004 is the highest, yet AAA is expected first, which shows
    // the list is sorted by code, not by key.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DOCTYPE (DT_KEY, DT_DOCCODE, DT_THAIDESC, DT_PROPERTIES) "
                                       "VALUES (1004, 'AAA', 'ใบกำกับ ''พิเศษ''', 103)"));
    TFullInvDocTypes types;
    // A non-empty starting value proves that a successful Read clears the error text rather than
    // leaving it untouched.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(types.Read(*conn, error));
    EXPECT_EQ(error, QString());
    // Each item pairs the text "code.description" with the document type key.
    const QList<TDocTypeItem> expected{{QStringLiteral("AAA.ใบกำกับ 'พิเศษ'"), 1004},
                                       {QStringLiteral("FTB.ใบกำกับภาษีเต็มรูป (เล่ม)"), 1002},
                                       {QStringLiteral("FTI.ใบกำกับภาษีเต็มรูป"), 1001}};
    EXPECT_EQ(types.Items, expected);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(DocTypes, AFailingQueryGivesNoItemsAndItsMessage) {
    TFullInvDocTypes types;
    QString error;
    ASSERT_TRUE(types.Read(*conn, error));
    // The first Read must fill the list, so that the emptied list after the failure shows Read
    // clears earlier items.
    ASSERT_FALSE(types.Items.isEmpty());
    conn->ExecuteDirect(QStringLiteral("DROP TABLE DOCTYPE"));
    EXPECT_FALSE(types.Read(*conn, error));
    EXPECT_TRUE(types.Items.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("DOCTYPE"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Demo, DocTypes, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
