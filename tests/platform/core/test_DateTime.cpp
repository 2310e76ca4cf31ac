/*
 * Tests zv's date-time functions, where TDateTime is a double counting days from 1899-12-30 and
 * its fraction is the time of day. Encoding validates its parts; Try versions report failure
 * without touching the output, while the plain versions throw EConvertError. Decoding splits
 * negative values into a day and an unsigned time of day, and values past MaxDateTime decode to
 * zeros. It also checks day-of-week, leap-year and month arithmetic, conversions to and from Qt
 * types, and the replaceable clock behind Now, Date and Time.
 */
#include "QtPrint.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

struct DateCase {
    int year, month, day;
    double value;
};

// Because the count starts at 1899-12-30, 1900-01-01 is 2, and 1900-03-01 is 2 + 31 + 28 = 61,
// since 1900 has no February 29. Every case must also decode back to its own date.
TEST(DateTime, EncodeDateCountsDaysFromTheBase) {
    const DateCase cases[] = {
        {1899, 12, 30, 0},  {1899, 12, 31, 1},       {1899, 12, 29, -1},   {1900, 1, 1, 2},
        {1900, 3, 1, 61},   {2000, 1, 1, 36526},     {2024, 2, 29, 45351}, {2024, 3, 1, 45352},
        {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {1800, 1, 1, -36522},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value) << c.year << "-" << c.month << "-" << c.day;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
}

TEST(DateTime, InvalidDatesAndTimesAreRejected) {
    const int dates[][3] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1},
                            {10000, 1, 1}, {2024, 4, 31}, {2024, 1, 0}};
    for (const auto& d : dates) {
        // The preset 123 shows that a rejected date leaves the output untouched.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], out)) << d[0] << "-" << d[1] << "-" << d[2];
        EXPECT_EQ(out, 123);
        EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError);
    }
    const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times) {
        TDateTime out = 0;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], out));
        EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
    }
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

struct SplitCase {
    double value;
    int year, month, day, hour, min, sec, msec;
};

// For negative values the fraction is still a time of day. -1.25 is 1899-12-29 at 06:00, not
// 18:00, and -2.75 is two days back at 18:00. 0.99999999999 rounds to 86400000 ms, which moves it
// into the next day at midnight.
TEST(DateTime, DecodeSplitsDayAndTimeOfDay) {
    const SplitCase cases[] = {
        {-1.25, 1899, 12, 29, 6, 0, 0, 0}, // before the base the fraction is still the time of day
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0},
        {36526.75, 2000, 1, 1, 18, 0, 0, 0},
        {0.99999999999, 1899, 12, 31, 0, 0, 0, 0}, // rounds to the millisecond, into the next day
        {45351.5 + 1.0 / 86400000 * 45, 2024, 2, 29, 12, 0, 0, 45},
        {EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 999), 2024, 3, 5, 23, 59, 59, 999},
    };
    for (const auto& c : cases) {
        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, z);
        EXPECT_EQ(QDate(y, m, d), QDate(c.year, c.month, c.day)) << c.value;
        EXPECT_EQ(QTime(h, n, s, z), QTime(c.hour, c.min, c.sec, c.msec)) << c.value;
        EXPECT_EQ(toQDate(c.value), QDate(c.year, c.month, c.day)) << c.value;
        EXPECT_EQ(toQTime(c.value), QTime(c.hour, c.min, c.sec, c.msec)) << c.value;
    }
}

TEST(DateTime, ValuesBeyondTheDateRangeDecodeToZeros) {
    for (const TDateTime v : {1e11, 1e14, -1e14, 1e300, MaxDateTime + 1}) {
        // Presetting every part to -1 shows that decoding writes zeros to all seven parts.
        int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, z = -1;
        DecodeDate(v, y, m, d);
        DecodeTime(v, h, n, s, z);
        EXPECT_EQ(QList<int>({y, m, d, h, n, s, z}), QList<int>({0, 0, 0, 0, 0, 0, 0})) << v;
        EXPECT_FALSE(toQDate(v).isValid()) << v;
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(MaxDateTime, y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({9999, 12, 31}));
}

// Days run from 1 for Sunday to 7 for Saturday, and the fraction is ignored, so -1.25 counts as
// -1, a Friday, in line with the decode above.
TEST(DateTime, DayOfWeekStartsOnSunday) {
    const struct {
        TDateTime value;
        int dow;
    } cases[] = {
        {0, 7},  // 1899-12-30 was a Saturday
        {-1, 6}, // Friday
        {-1.25, 6},
        {EncodeDate(2000, 1, 1), 7},
        {EncodeDate(2024, 2, 29), 5},      // Thursday
        {EncodeDate(2024, 3, 3) + 0.9, 1}, // Sunday evening
        {EncodeDate(2024, 3, 4), 2},
        {EncodeDate(1, 1, 1), 2}, // proleptic Gregorian Monday
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayOfWeek(c.value), c.dow) << c.value;
}

// The Gregorian rule applies: 1900 and 2100 are not leap years, while 2000 and 2400 are.
TEST(DateTime, LeapYearsAndMonthLengths) {
    const struct {
        int year;
        bool leap;
    } years[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true},
                 {2100, false}, {2400, true}, {4, true}};
    for (const auto& y : years) {
        EXPECT_EQ(IsLeapYear(y.year), y.leap) << y.year;
        EXPECT_EQ(DaysInAMonth(y.year, 2), y.leap ? 29 : 28) << y.year;
    }
    const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(DaysInAMonth(2023, m), lengths[m - 1]) << m;
}

struct IncCase {
    int y, m, d;
    int months;
    int ey, em, ed;
};

// The day is clamped to the length of the target month. 2024-01-31 plus 13 months is February
// 2025, so 28. 2024-05-31 minus 25 months is April 2022, so 30.
TEST(DateTime, IncMonthClampsToTheMonthEnd) {
    const IncCase cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},   {2023, 1, 31, 1, 2023, 2, 28},   {2024, 3, 31, -1, 2024, 2, 29},
        {2024, 12, 15, 1, 2025, 1, 15},  {2024, 1, 15, -1, 2023, 12, 15}, {2024, 1, 31, 13, 2025, 2, 28},
        {2024, 5, 31, -25, 2022, 4, 30}, {2024, 2, 29, 12, 2025, 2, 28},  {2024, 6, 10, 0, 2024, 6, 10},
        {2024, 8, 31, -12, 2023, 8, 31},
    };
    for (const auto& c : cases) {
        const TDateTime r = IncMonth(EncodeDate(c.y, c.m, c.d), c.months);
        EXPECT_EQ(toQDate(r), QDate(c.ey, c.em, c.ed)) << c.y << "-" << c.m << "-" << c.d << " " << c.months;
    }
    // The time of day stays.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31) + 0.5, 1), EncodeDate(2024, 2, 29) + 0.5);
}

TEST(DateTime, DateOfAndTimeOf) {
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    EXPECT_EQ(DateOf(v), EncodeDate(2024, 3, 5));
    EXPECT_EQ(toQTime(TimeOf(v)), QTime(14, 30));
}

// An invalid QDate gives 0, which is the base date itself. 1899-12-29 at 06:00 gives -1.25,
// matching the decoding rule above.
TEST(DateTime, QtConversionsRoundTrip) {
    const QDateTime qdt(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    const TDateTime v = fromQDateTime(qdt);
    EXPECT_EQ(toQDateTime(v), qdt);
    EXPECT_EQ(fromQDate(QDate(2000, 1, 1)), 36526);
    EXPECT_DOUBLE_EQ(fromQTime(QTime(6, 0)), 0.25);
    EXPECT_EQ(fromQDate(QDate()), 0);
    EXPECT_EQ(fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

class ClockTest : public ::testing::Test {
protected:
    // Restoring the system clock after each test keeps a fixed clock from leaking into later
    // tests.
    void TearDown() override { setClock(nullptr); }
};

TEST_F(ClockTest, FixedClockServesNowDateAndTime) {
    const TDateTime at = EncodeDate(2024, 6, 15) + EncodeTime(9, 30, 0, 0);
    auto clock = std::make_shared<FixedClock>(at);
    setClock(clock);
    EXPECT_EQ(Now(), at);
    EXPECT_EQ(Date(), EncodeDate(2024, 6, 15));
    EXPECT_EQ(toQTime(Time()), QTime(9, 30));
    // The clock is shared rather than copied, so setting it afterwards changes what Date and
    // currentClock report right away.
    clock->set(EncodeDate(2030, 1, 1));
    EXPECT_EQ(Date(), EncodeDate(2030, 1, 1));
    EXPECT_EQ(currentClock().now(), EncodeDate(2030, 1, 1));
}

TEST_F(ClockTest, NullRestoresTheSystemClock) {
    setClock(std::make_shared<FixedClock>(EncodeDate(1990, 1, 1)));
    setClock(nullptr);
    const TDateTime system = fromQDateTime(QDateTime::currentDateTime());
    // The tolerance is one hour, written as 1/24 of a day.
    EXPECT_NEAR(Now(), system, 1.0 / 24); // within the hour: the system clock again, not 1990
}

} // namespace
