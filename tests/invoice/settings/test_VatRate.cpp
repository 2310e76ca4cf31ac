// The VAT rate of a sale date on the demo station: across the rate changes, outside every
// period, with overlapping periods and with a failing query.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "invoice/FInvCmpny.h"

#include <gtest/gtest.h>
#include <memory>

using zvtest::Dialect;

namespace {

class VatRate : public zvtest::DemoConnectionTest {
protected:
    // Each test runs against the demo database of station Pos-0001.
    void SetUp() override { connectDemo({{QStringLiteral("Pos-0001"), QStringLiteral("pos-0001")}}); }
};

// A sale date with the whole-number VAT rate expected for it.
struct DateCase {
    int y, m, d;
    int rate;
};

} // namespace

TEST_P(VatRate, FollowsTheRateChanges) {
    // Each pair of neighbouring dates straddles a rate change. For example, 1997-08-15 still gives
    // 7 and 1997-08-16 gives 10; 1999-03-31 still gives 10 and 1999-04-01 gives 7. Dates outside
    // every period also give 7.
    const DateCase cases[] = {
        {1991, 12, 31, 7}, // before every period
        {1992, 1, 1, 7},   {1997, 8, 15, 7}, {1997, 8, 16, 10}, {1998, 6, 1, 10},
        {1999, 3, 31, 10}, {1999, 4, 1, 7},  {2024, 3, 15, 7},  {2100, 1, 1, 7}, // after every period
    };
    for (const DateCase& c : cases) {
        // A non-empty starting value shows that a successful lookup clears the error text.
        QString error = QStringLiteral("stale");
        const zv::Currency rate = GetVatRate(*conn, zv::EncodeDate(c.y, c.m, c.d), error);
        EXPECT_EQ(error, QString());
        EXPECT_EQ(rate, zv::Currency::fromInt(c.rate)) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(VatRate, TheEarliestStartWinsWhenPeriodsOverlap) {
    // Two added periods overlap existing ones: 8.5 for 1998 lies inside the 10 period that starts
    // 1997-08-16, and 6.25 for 2024 lies inside the 7 period that starts 1999-04-01. In each case
    // the older start wins.
    conn->ExecuteDirect(
        QStringLiteral("INSERT INTO VATRATE (VAR_KEY, VAR_RATE, VAR_ST_DATE, VAR_EN_DATE, VAR_LASTUPD) "
                       "VALUES (4, 8.5, '1998-01-01', '1998-12-31', '')"));
    conn->ExecuteDirect(
        QStringLiteral("INSERT INTO VATRATE (VAR_KEY, VAR_RATE, VAR_ST_DATE, VAR_EN_DATE, VAR_LASTUPD) "
                       "VALUES (5, 6.25, '2024-01-01', '2024-12-31', '')"));
    QString error;
    EXPECT_EQ(GetVatRate(*conn, zv::EncodeDate(1998, 6, 1), error), zv::Currency::fromInt(10))
        << "from 1997-08-16";
    EXPECT_EQ(GetVatRate(*conn, zv::EncodeDate(2024, 6, 1), error), zv::Currency::fromInt(7))
        << "from 1999-04-01";
    // Moving key 5's start to 2023-12-31, a day before key 3's new start, makes 6.25 the earliest
    // start for 2024-06-01; fromRaw(62500) is that 6.25 rate.
    conn->ExecuteDirect(QStringLiteral("UPDATE VATRATE SET VAR_ST_DATE = '2024-01-01' WHERE VAR_KEY = 3"));
    conn->ExecuteDirect(QStringLiteral("UPDATE VATRATE SET VAR_ST_DATE = '2023-12-31' WHERE VAR_KEY = 5"));
    EXPECT_EQ(GetVatRate(*conn, zv::EncodeDate(2024, 6, 1), error), zv::Currency::fromRaw(62500))
        << "6.25 starts first";
}

TEST_P(VatRate, AFailingQueryGivesSevenAndItsMessageForTheCaller) {
    conn->ExecuteDirect(QStringLiteral("DROP TABLE VATRATE"));
    QString error;
    zv::Currency rate;
    // A missing table must not throw. The lookup falls back to 7 and leaves the message for the
    // caller, without showing a box.
    EXPECT_NO_THROW(rate = GetVatRate(*conn, zv::EncodeDate(1998, 6, 1), error));
    EXPECT_EQ(rate, zv::Currency::fromInt(7));
    EXPECT_TRUE(error.contains(QStringLiteral("VATRATE"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Demo, VatRate, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
