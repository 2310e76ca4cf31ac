/*
 * Tests the ZuvelDate helper: showing dates with a year offset, parsing typed date text, fixed
 * numeric layouts and back, calendar steps (months, due dates, elapsed periods) and the search for
 * billing dates by week patterns or days of the month. The ZDateTest fixture installs a FixedClock
 * through zv::setClock, so routines that fall back to today give 5 March 2024. TearDown removes it
 * with nullptr. Dates are compared as iso() text so failures print readable dates, and a Ymd of
 * zeros stands for no date.
 */
#include "share/ZDate.h"

#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "share/ZuvelSys.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using zv::EncodeDate;
using zv::EncodeTime;
using zv::TDateTime;

namespace {

// Dates shown as "yyyy-mm-dd" so failures read well; 0 is "none".
std::string iso(TDateTime d) {
    // 0 is the library's no-date value, so it is printed as "none" and not decoded.
    if (d == 0)
        return "none";
    int y = 0, m = 0, dd = 0;
    zv::DecodeDate(d, y, m, dd);
    char buf[16];
    // %04d pads short years, so year 987 prints as 0987.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
    return buf;
}

// Keeps the case tables readable. An empty {} gives all zeros, which expectedDate maps to no date.
struct Ymd {
    int y, m, d;
    TDateTime date() const { return EncodeDate(y, m, d); }
};

// A fixed "today" for everything that reads the clock.
class ZDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Today for every clock reader in the fixture: 5 March 2024 at 09:30. ShowDate's fallback
        // and ActualDate's failure result both come from it.
        m_clock = std::make_shared<zv::FixedClock>(EncodeDate(2024, 3, 5) + EncodeTime(9, 30, 0, 0));
        zv::setClock(m_clock);
    }
    // Removes the fixed clock so tests run later do not see the pinned time.
    void TearDown() override { zv::setClock(nullptr); }
    std::shared_ptr<zv::FixedClock> m_clock;
};

// YearBase is set when the library loads, so it must equal what SysYearOffset computes from the
// untouched environment.
TEST(ZDateYearBase, DefaultFollowsTheCalendarRule) {
    // Nothing in this program changed the environment before the library loaded.
    EXPECT_EQ(YearBase, TZuvelWin32::SysYearOffset());
}

// ZUVEL_THAI_CALENDAR "1" or "0" forces the offset whatever the locale. With it empty, LC_ALL
// decides: th_TH and C give 543, and the other locales give 0. Month names follow LC_ALL, but C
// gives the Thai name. ShowMonthYear uses the offset it is passed, so its year is 2024 + 543 =
// 2567 in every case.
TEST(ZDateLocale, YearOffsetAndMonthNamesFollowTheEnvironment) {
    const struct {
        const char* calendar;
        const char* lcAll;
        int offset;
        QString march;
    } cases[] = {
        {"1", "en_US.UTF-8", 543, QStringLiteral("March")}, {"0", "th_TH.UTF-8", 0, QStringLiteral("มีนาคม")},
        {"", "th_TH.UTF-8", 543, QStringLiteral("มีนาคม")},  {"", "C", 543, QStringLiteral("มีนาคม")},
        {"", "en_US.UTF-8", 0, QStringLiteral("March")},    {"", "de_DE.UTF-8", 0, QStringLiteral("März")},
    };
    for (const auto& c : cases) {
        zvtest::TempEnv env;
        env.setEnv("ZUVEL_THAI_CALENDAR", QString::fromLatin1(c.calendar));
        env.setEnv("LC_ALL", QString::fromLatin1(c.lcAll));
        EXPECT_EQ(ZuvelDate->YearOffset(), c.offset) << c.calendar << " " << c.lcAll;
        EXPECT_EQ(ZuvelDate->MonthName(3), c.march) << c.lcAll;
        EXPECT_EQ(ZuvelDate->ShowMonthYear(EncodeDate(2024, 3, 5), 543), c.march + QStringLiteral(", 2567"))
            << c.lcAll;
    }
    // Month numbers outside 1 to 12 raise EConvertError.
    EXPECT_THROW(ZuvelDate->MonthName(13), zv::EConvertError);
    EXPECT_THROW(ZuvelDate->MonthName(0), zv::EConvertError);
}

// ShowDate adds the offset to the year and drops the time of day. Year 1 becomes 544 without
// padding, and 9999 becomes the five-digit 10542. A value one day past 9999-12-31, a large
// negative value and NaN all show today from the fixed clock with the requested offset, so offset
// 0 gives 2024.
TEST_F(ZDateTest, ShowDateWithTheYearOffset) {
    const struct {
        TDateTime date;
        std::uint16_t offset;
        QString expected;
    } cases[] = {
        {EncodeDate(2023, 12, 31), 543, QStringLiteral("31/12/2566")},
        {EncodeDate(2023, 12, 31), 0, QStringLiteral("31/12/2023")},
        {EncodeDate(2024, 3, 5) + 0.75, 543, QStringLiteral("05/03/2567")},
        {EncodeDate(1, 1, 1), 543, QStringLiteral("01/01/544")},
        {EncodeDate(9999, 12, 31), 543, QStringLiteral("31/12/10542")},
        // Dates that cannot be written show today.
        {EncodeDate(9999, 12, 31) + 1, 543, QStringLiteral("05/03/2567")},
        {-1e9, 0, QStringLiteral("05/03/2024")},
        {std::numeric_limits<double>::quiet_NaN(), 543, QStringLiteral("05/03/2567")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelDate->ShowDate(c.date, c.offset), c.expected) << c.date;
}

// 13:07:09.456 shows as 13:07: seconds and milliseconds are dropped, not rounded up.
TEST_F(ZDateTest, DateTimeWeekdayMonthAndTimeTexts) {
    const TDateTime thursday = EncodeDate(2024, 3, 7) + EncodeTime(13, 7, 9, 456);
    EXPECT_EQ(ZuvelDate->ShowDatetime(thursday, 543), QStringLiteral("07/03/2567 13:07"));
    EXPECT_EQ(ZuvelDate->ShowDatetime(thursday, 0), QStringLiteral("07/03/2024 13:07"));
    EXPECT_EQ(ZuvelDate->ShowTime(thursday), QStringLiteral("13:07"));

    // ShowFullDate puts a weekday abbreviation before the date. 3 March 2024 is a Sunday, and each
    // case is the next day, through Saturday the 9th.
    const struct {
        Ymd day;
        QString expected;
    } weekdays[] = {
        {{2024, 3, 3}, QStringLiteral("อา 03/03/2567")}, {{2024, 3, 4}, QStringLiteral("จ. 04/03/2567")},
        {{2024, 3, 5}, QStringLiteral("อ. 05/03/2567")}, {{2024, 3, 6}, QStringLiteral("พ. 06/03/2567")},
        {{2024, 3, 7}, QStringLiteral("พฤ 07/03/2567")}, {{2024, 3, 8}, QStringLiteral("ศ. 08/03/2567")},
        {{2024, 3, 9}, QStringLiteral("ส. 09/03/2567")},
    };
    for (const auto& c : weekdays)
        EXPECT_EQ(ZuvelDate->ShowFullDate(c.day.date(), 543), c.expected) << iso(c.day.date());

    // Form 0 gives the Thai month name here. The forms shown as 1, 2 and -1 give the English name
    // in capitals. The year always gets the offset that is passed in.
    const struct {
        Ymd day;
        std::uint16_t offset;
        int form;
        QString expected;
    } months[] = {
        {{2024, 3, 5}, 543, 0, QStringLiteral("มีนาคม, 2567")},
        {{2024, 3, 5}, 543, 1, QStringLiteral("MARCH, 2567")},
        {{2024, 3, 5}, 0, 0, QStringLiteral("มีนาคม, 2024")},
        {{2024, 1, 1}, 543, 2, QStringLiteral("JANUARY, 2567")},
        {{2023, 12, 31}, 543, 0, QStringLiteral("ธันวาคม, 2566")},
        {{2024, 2, 29}, 0, -1, QStringLiteral("FEBRUARY, 2024")},
    };
    for (const auto& c : months)
        EXPECT_EQ(ZuvelDate->ShowFullMonthYear(c.day.date(), c.offset, c.form), c.expected)
            << iso(c.day.date());
}

// One parse case: the text, the offset to subtract, whether parsing must succeed, and the
// Christian date expected.
struct ParseCase {
    const char* text;
    std::uint16_t offset;
    bool ok;
    Ymd expected;
};

// StrToZuvelDate takes dd/mm/yyyy or yyyy/mm/dd with one separator, '/' or '-', used throughout.
// Day and month have two places, where a space may stand for a leading zero. Years have two or
// four digits. The offset is subtracted. Two-digit years take a fixed century: 00 with 543 is 2500
// - 543 = 1957, and 99 with 0 is 2099. "0067" counts as 67. "0100" and "10543" fall outside years
// 1 to 9999 once 543 is subtracted.
TEST_F(ZDateTest, StrToZuvelDateBothWays) {
    const ParseCase cases[] = {
        {"05/03/2567", 543, true, {2024, 3, 5}},
        {"05/03/67", 543, true, {2024, 3, 5}},
        {"05/03/24", 0, true, {2024, 3, 5}},
        {"05/03/2024", 0, true, {2024, 3, 5}},
        {"2567/03/05", 543, true, {2024, 3, 5}},
        {"2024/03/05", 0, true, {2024, 3, 5}},
        {"31-12-2566", 543, true, {2023, 12, 31}},
        {"2566-12-31", 543, true, {2023, 12, 31}},
        {" 5/ 3/2567", 543, true, {2024, 3, 5}},
        {"29/02/2567", 543, true, {2024, 2, 29}},
        {"05/03/00", 543, true, {1957, 3, 5}},
        {"05/03/99", 0, true, {2099, 3, 5}},
        {"05/03/0067", 543, true, {2024, 3, 5}},
        {"5/3/2567", 543, false, {}},
        {"31/02/2567", 543, false, {}},
        {"29/02/2566", 543, false, {}},
        {"00/03/2567", 543, false, {}},
        {"05/13/2567", 543, false, {}},
        {"05/03/0100", 543, false, {}},
        {"05/03/10543", 543, false, {}},
        // Parts are checked on their full range: 67000 or 65539 must not wrap into a valid date.
        {"05/03/67000", 543, false, {}},
        {"05/65539/2567", 543, false, {}},
        {"2567/03/65541", 543, false, {}},
        {"05/03/99999999999999999999", 543, false, {}},
        {"05/03/-5", 543, false, {}},
        {"aa/03/2567", 543, false, {}},
        {"05/03/", 543, false, {}},
        {"05/03/2567 10:00", 543, false, {}},
        {"05-03/2567", 543, false, {}},
        {"05/03/$9E7", 543, false, {}},
        {"05032567", 543, false, {}},
        {"", 543, false, {}},
    };
    for (const ParseCase& c : cases) {
        // A sentinel: a failed parse must leave the output variable exactly as it was.
        const TDateTime untouched = 12345.5;
        TDateTime date = untouched;
        EXPECT_EQ(ZuvelDate->StrToZuvelDate(QString::fromLatin1(c.text), c.offset, date), c.ok) << c.text;
        // IsDate must agree with StrToZuvelDate on every text.
        EXPECT_EQ(ZuvelDate->IsDate(QString::fromLatin1(c.text), c.offset), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(iso(date), iso(c.expected.date())) << c.text;
            EXPECT_EQ(iso(ZuvelDate->ActualDate(QString::fromLatin1(c.text), c.offset)),
                      iso(c.expected.date()))
                << c.text;
        } else {
            EXPECT_EQ(date, untouched) << c.text;
            // On a failed parse, ActualDate returns today from the fixed clock.
            EXPECT_EQ(iso(ZuvelDate->ActualDate(QString::fromLatin1(c.text), c.offset)), "2024-03-05")
                << c.text;
        }
    }
}

// ForceStrToZuvelDate takes no offset. It takes 543 off large years: 2567 becomes 2024, and 3110
// comes down twice, 3110 - 543 - 543 = 2024. 2100 and 1950 stay as they are. It accepts
// single-digit day and month, unlike StrToZuvelDate, but refuses two-digit years and '-'
// separators.
TEST_F(ZDateTest, ForceStrToZuvelDateGuessesTheEra) {
    const ParseCase cases[] = {
        {"05/03/2567", 0, true, {2024, 3, 5}},
        {"05/03/2024", 0, true, {2024, 3, 5}},
        {"5/3/2567", 0, true, {2024, 3, 5}},
        {"05/03/3110", 0, true, {2024, 3, 5}},
        {"05/03/2100", 0, true, {2100, 3, 5}},
        {"05/03/1950", 0, true, {1950, 3, 5}},
        {"05/03/67", 0, false, {}},
        {"31-12-2566", 0, false, {}},
        {"31/02/2024", 0, false, {}},
        {"05/03/67000", 0, false, {}},
        {"05/xx/2567", 0, false, {}},
    };
    for (const ParseCase& c : cases) {
        const TDateTime untouched = 12345.5;
        TDateTime date = untouched;
        EXPECT_EQ(ZuvelDate->ForceStrToZuvelDate(QString::fromLatin1(c.text), date), c.ok) << c.text;
        // A failure must leave the sentinel untouched here as well.
        EXPECT_EQ(iso(date), c.ok ? iso(c.expected.date()) : iso(untouched)) << c.text;
    }
}

// StrZero pads with zeros to the whole width, and the sign counts in that width. With no decimals
// the value is truncated: 7.9 gives 0007, and -0.5 gives 0000 with no sign. With decimals it
// rounds and carries: 7.999 gives 008.00. A value wider than the width is not cut, so 123 in width
// 2 stays 123.
TEST(ZDate, StrZeroAndZStrPos) {
    const struct {
        double value;
        int width;
        int decimals;
        QString expected;
    } cases[] = {
        {-5, 4, 0, QStringLiteral("-005")},
        {7.25, 6, 2, QStringLiteral("007.25")},
        {5, 2, 0, QStringLiteral("05")},
        {123, 2, 0, QStringLiteral("123")},
        {-7.25, 7, 2, QStringLiteral("-007.25")},
        {7.9, 4, 0, QStringLiteral("0007")},
        {0, 4, 0, QStringLiteral("0000")},
        {-0.5, 4, 0, QStringLiteral("0000")},
        {2567, 4, 0, QStringLiteral("2567")},
        // A fraction that rounds up carries; values between -1 and 0 keep their sign.
        {7.999, 6, 2, QStringLiteral("008.00")},
        {-0.5, 6, 2, QStringLiteral("-00.50")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelDate->StrZero(c.value, c.width, c.decimals), c.expected)
            << c.value << " " << c.width << " " << c.decimals;

    // ZStrPos gives the 1-based position of the n-th occurrence, or 0 when there are fewer.
    // Matches may overlap, so the third "aa" in "aaaa" starts at 3. An n of 0 gives 0.
    EXPECT_EQ(ZuvelDate->ZStrPos(QStringLiteral("/"), QStringLiteral("05/03/2567"), 1), 3);
    EXPECT_EQ(ZuvelDate->ZStrPos(QStringLiteral("/"), QStringLiteral("05/03/2567"), 2), 6);
    EXPECT_EQ(ZuvelDate->ZStrPos(QStringLiteral("/"), QStringLiteral("05/03/2567"), 3), 0);
    EXPECT_EQ(ZuvelDate->ZStrPos(QStringLiteral("aa"), QStringLiteral("aaaa"), 3), 3);
    EXPECT_EQ(ZuvelDate->ZStrPos(QStringLiteral("/"), QStringLiteral("05/03"), 0), 0);
}

// Layout points to a member so every formatter is called the same way on ZuvelDate. The 19 suffix
// writes the Christian year and 25 writes the year plus 543: 2024 becomes 2567, or 67 in two
// digits. "sl" adds slashes.
TEST(ZDate, FixedLayouts) {
    using Layout = QString (TZuvelDate::*)(TDateTime);
    const TDateTime date = EncodeDate(2024, 3, 5);
    const struct {
        const char* name;
        Layout layout;
        QString expected;
    } cases[] = {
        {"yymmdd19", &TZuvelDate::yymmdd19, QStringLiteral("240305")},
        {"ddmmyy19", &TZuvelDate::ddmmyy19, QStringLiteral("050324")},
        {"yymmdd25", &TZuvelDate::yymmdd25, QStringLiteral("670305")},
        {"yyyymmdd19", &TZuvelDate::yyyymmdd19, QStringLiteral("20240305")},
        {"yyyymmdd25", &TZuvelDate::yyyymmdd25, QStringLiteral("25670305")},
        {"ddmmyyyy19", &TZuvelDate::ddmmyyyy19, QStringLiteral("05032024")},
        {"ddmmyyyy25", &TZuvelDate::ddmmyyyy25, QStringLiteral("05032567")},
        {"mmddyyyy19", &TZuvelDate::mmddyyyy19, QStringLiteral("03052024")},
        {"ddmmyyyysl25", &TZuvelDate::ddmmyyyysl25, QStringLiteral("05/03/2567")},
        {"mmddyyyysl19", &TZuvelDate::mmddyyyysl19, QStringLiteral("03/05/2024")},
    };
    for (const auto& c : cases)
        EXPECT_EQ((ZuvelDate->*c.layout)(date), c.expected) << c.name;

    const TDateTime stamp = EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 9, 456);
    // ZuvelDateTimeToStr stops at minutes. ZuvelTimeStampStr adds the seconds and the first two
    // digits of the milliseconds, so 456 becomes 45.
    EXPECT_EQ(ZuvelDate->ZuvelDateTimeToStr(stamp), QStringLiteral("202403051307"));
    EXPECT_EQ(ZuvelDate->ZuvelTimeStampStr(stamp), QStringLiteral("2024030513070945"));
    // A year below 1000 is zero-padded to four digits.
    EXPECT_EQ(ZuvelDate->yyyymmdd19(EncodeDate(987, 1, 2)), QStringLiteral("09870102"));
}

TEST(ZDate, FixedLayoutsBackToDates) {
    // ZuvelStrToDate reads exactly yyyymmdd. yyyymmddToDate also accepts one separator character
    // between the parts and ignores text after the date.
    EXPECT_EQ(ZuvelDate->ZuvelStrToDate(QStringLiteral("20240305")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ZuvelDate->yyyymmddToDate(QStringLiteral("2024-03-05")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(ZuvelDate->yyyymmddToDate(QStringLiteral("2024/03/05 10:00")), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(ZuvelDate->ZuvelStrToDateTime(QStringLiteral("202403051307")),
                     EncodeDate(2024, 3, 5) + EncodeTime(13, 7, 0, 0));
    EXPECT_DOUBLE_EQ(ZuvelDate->ZuvelStrToTime(QStringLiteral("202403051307")), EncodeTime(13, 7, 0, 0));
    // An impossible day, non-digits, a short text and an empty one all raise EConvertError.
    for (const char* bad : {"20240230", "2024AB05", "2024", ""})
        EXPECT_THROW(ZuvelDate->ZuvelStrToDate(QString::fromLatin1(bad)), zv::EConvertError) << bad;
    // Hour 25 in the hhnn after the eight date digits is refused.
    EXPECT_THROW(ZuvelDate->ZuvelStrToDateTime(QStringLiteral("202403052507")), zv::EConvertError);
    EXPECT_THROW(ZuvelDate->ZuvelStrToTime(QStringLiteral("2024030513xx")), zv::EConvertError);
}

// Half a day is added to each date to show that the time of day changes none of the results. 1900
// is not a leap year and 2000 is, by the century rule.
TEST(ZDate, YearPartsAndLengths) {
    const struct {
        Ymd day;
        bool leap;
        int monthDays;
        int yearDays;
    } cases[] = {
        {{2024, 2, 10}, true, 29, 366}, {{2023, 2, 10}, false, 28, 365}, {{1900, 2, 1}, false, 28, 365},
        {{2000, 2, 1}, true, 29, 366},  {{2023, 4, 30}, false, 30, 365}, {{2024, 12, 31}, true, 31, 366},
    };
    for (const auto& c : cases) {
        const TDateTime d = c.day.date() + 0.5;
        EXPECT_EQ(ZuvelDate->IsLeapYear(d), c.leap) << iso(d);
        EXPECT_EQ(ZuvelDate->DaysOfMonth(d), c.monthDays) << iso(d);
        EXPECT_EQ(ZuvelDate->DaysOfYear(d), c.yearDays) << iso(d);
        EXPECT_EQ(ZuvelDate->Year(d), c.day.y);
        EXPECT_EQ(ZuvelDate->Month(d), c.day.m);
        EXPECT_EQ(ZuvelDate->Day(d), c.day.d);
    }
}

// ChangeMonth moves by months and clamps the day to the length of the target month, so 31 January
// + 1 gives 29 February 2024 and 28 February 2023. Steps cross year ends both ways, and 0 leaves
// the date as it is.
TEST(ZDate, ChangeMonthAtMonthEndsAndLeapYears) {
    const struct {
        Ymd from;
        int step;
        Ymd expected;
    } cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2023, 3, 31}, -1, {2023, 2, 28}},  {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 5, 31}, 1, {2024, 6, 30}},   {{2024, 12, 15}, 1, {2025, 1, 15}},
        {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 3, 15}, 0, {2024, 3, 15}},
        {{2024, 1, 31}, 28, {2024, 2, 29}},  {{2024, 3, 31}, -28, {2024, 2, 29}},
        {{2024, 2, 29}, 1, {2024, 3, 29}},   {{2100, 1, 31}, 1, {2100, 2, 28}},
        {{2024, 1, 1}, -1, {2023, 12, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iso(ZuvelDate->ChangeMonth(c.from.date() + 0.25, static_cast<std::int8_t>(c.step))),
                  iso(c.expected.date()))
            << iso(c.from.date()) << " step " << c.step;
    // NextMonth and PrevMonth give the same results as steps of +1 and -1.
    EXPECT_EQ(iso(ZuvelDate->NextMonth(EncodeDate(2024, 1, 31))), "2024-02-29");
    EXPECT_EQ(iso(ZuvelDate->PrevMonth(EncodeDate(2023, 3, 31))), "2023-02-28");
}

TEST(ZDate, EncodedateddAndGetDueDate) {
    // Encodedatedd clamps a day past the month's end to its last day, but month 13 or day 0 raises
    // EConvertError.
    EXPECT_EQ(iso(ZuvelDate->Encodedatedd(2023, 2, 31)), "2023-02-28");
    EXPECT_EQ(iso(ZuvelDate->Encodedatedd(2024, 2, 30)), "2024-02-29");
    EXPECT_EQ(iso(ZuvelDate->Encodedatedd(2024, 4, 15)), "2024-04-15");
    EXPECT_THROW(ZuvelDate->Encodedatedd(2024, 13, 1), zv::EConvertError);
    EXPECT_THROW(ZuvelDate->Encodedatedd(2024, 3, 0), zv::EConvertError);

    // GetDueDate puts the due date in the date's month plus months minus one, with the day
    // clamped. For example, 10 December 2024 with 3 months gives February 2025, and day 31 becomes
    // 28 there. With 0 months it is the month before: 10 March gives 5 February.
    const struct {
        Ymd date;
        int day;
        int months;
        Ymd expected;
    } cases[] = {
        {{2024, 1, 31}, 15, 1, {2024, 1, 15}}, {{2024, 1, 31}, 31, 2, {2024, 2, 29}},
        {{2024, 3, 10}, 5, 0, {2024, 2, 5}},   {{2024, 12, 10}, 31, 3, {2025, 2, 28}},
        {{2024, 3, 31}, 30, 2, {2024, 4, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iso(ZuvelDate->GetDueDate(c.date.date(), static_cast<std::uint16_t>(c.day),
                                            static_cast<std::uint16_t>(c.months))),
                  iso(c.expected.date()))
            << iso(c.date.date()) << " day " << c.day << " months " << c.months;
    // Due day 0 is refused.
    EXPECT_THROW(ZuvelDate->GetDueDate(EncodeDate(2024, 3, 10), 0, 1), zv::EConvertError);
}

// LeapYearCOUNT counts leap years from the earlier year to the later one, both included: 1988 to
// 2024 holds ten, and the same day in 2024 holds one. Age writes years plus months/100, so 35
// years 7 months is 35.07. A later date before the earlier one gives negative months and days
// instead of an error.
TEST(ZDate, ElapsedYearsMonthsAndDays) {
    const struct {
        Ymd later;
        Ymd earlier;
        int leapYears;
        double months;
        double age;
        const char* ymd;
    } cases[] = {
        {{2024, 3, 5}, {1988, 8, 5}, 10, 427, 35.07, "35.7.1"},
        {{2024, 3, 5}, {2024, 3, 5}, 1, 0, 0, "0.0.1"},
        {{2024, 3, 5}, {2023, 3, 5}, 1, 12, 1.00, "1.0.1"},
        {{2024, 3, 5}, {2024, 1, 5}, 1, 1, 0.02, "0.2.1"},
        {{2023, 6, 30}, {2021, 1, 1}, 0, 30, 2.06, "2.6.0"},
        {{2020, 1, 1}, {2024, 1, 1}, 0, -48, 0, "0.0.-1460"},
    };
    for (const auto& c : cases) {
        const TDateTime l = c.later.date();
        const TDateTime e = c.earlier.date();
        EXPECT_EQ(ZuvelDate->LeapYearCOUNT(l, e), c.leapYears) << iso(l) << " " << iso(e);
        EXPECT_DOUBLE_EQ(ZuvelDate->ElapMonth(l, e), c.months) << iso(l) << " " << iso(e);
        EXPECT_DOUBLE_EQ(ZuvelDate->Age(l, e), c.age) << iso(l) << " " << iso(e);
        EXPECT_EQ(ZuvelDate->Elapymd(l, e), QString::fromLatin1(c.ymd)) << iso(l) << " " << iso(e);
    }
}

// ElapDateTimeInmin counts whole minutes and ignores seconds, so 59.999 s gives 0.
// ElapDateTimeInHourMin writes hours.minutes: 150 minutes is 2.30, 80 minutes across midnight is
// 1.20, and 4320 is 72.
TEST(ZDate, ElapsedMinutes) {
    const TDateTime day = EncodeDate(2024, 3, 5);
    const struct {
        TDateTime later;
        TDateTime earlier;
        int minutes;
        double hourMin;
    } cases[] = {
        {day + EncodeTime(10, 45, 0, 0), day + EncodeTime(8, 15, 0, 0), 150, 2.30},
        {day + EncodeTime(8, 15, 0, 0), day + EncodeTime(10, 45, 0, 0), -150, -2.30},
        {day + 1 + EncodeTime(1, 10, 0, 0), day + EncodeTime(23, 50, 0, 0), 80, 1.20},
        {day + EncodeTime(10, 45, 59, 999), day + EncodeTime(10, 45, 0, 0), 0, 0},
        {day + 3, day, 4320, 72},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuvelDate->ElapDateTimeInmin(c.later, c.earlier), c.minutes);
        EXPECT_DOUBLE_EQ(ZuvelDate->ElapDateTimeInHourMin(c.later, c.earlier), c.hourMin);
    }
}

// Values far outside the date range, or NaN, raise EConvertError in either argument position.
TEST(ZDate, ElapsedRoutinesRefuseValuesOutsideTheDateRange) {
    const TDateTime day = EncodeDate(2024, 3, 5);
    for (const TDateTime far : {1e11, 1e14, -1e14, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(ZuvelDate->ElapMonth(far, day), zv::EConvertError) << far;
        EXPECT_THROW(ZuvelDate->ElapMonth(day, far), zv::EConvertError) << far;
        EXPECT_THROW(ZuvelDate->Age(far, day), zv::EConvertError) << far;
        EXPECT_THROW(ZuvelDate->Elapymd(day, far), zv::EConvertError) << far;
        EXPECT_THROW(ZuvelDate->ElapDateTimeInmin(far, day), zv::EConvertError) << far;
    }
}

// IsBirthDay needs the same day and month. IsBirthMonth needs the month alone, so 31 March matches
// 5 March.
TEST(ZDate, BirthDayAndMonth) {
    EXPECT_TRUE(ZuvelDate->IsBirthDay(EncodeDate(2024, 3, 5), EncodeDate(1988, 3, 5)));
    EXPECT_FALSE(ZuvelDate->IsBirthDay(EncodeDate(2024, 3, 5), EncodeDate(1988, 3, 6)));
    EXPECT_FALSE(ZuvelDate->IsBirthDay(EncodeDate(2024, 3, 5), EncodeDate(1988, 4, 5)));
    EXPECT_TRUE(ZuvelDate->IsBirthMonth(EncodeDate(2024, 3, 5), EncodeDate(1988, 3, 31)));
    EXPECT_FALSE(ZuvelDate->IsBirthMonth(EncodeDate(2024, 3, 5), EncodeDate(2024, 4, 5)));
}

// FirstOfJanThisYear ignores the time of day. EndYearFromFirstOfJan is 31 December twenty years
// on: 2024 gives 2044.
TEST_F(ZDateTest, YearBoundsFromToday) {
    m_clock->set(EncodeDate(2024, 7, 15) + 0.5);
    EXPECT_EQ(iso(ZuvelDate->FirstOfJanThisYear()), "2024-01-01");
    EXPECT_EQ(iso(ZuvelDate->EndYearFromFirstOfJan()), "2044-12-31");
    m_clock->set(EncodeDate(2025, 1, 1));
    EXPECT_EQ(iso(ZuvelDate->FirstOfJanThisYear()), "2025-01-01");
    EXPECT_EQ(iso(ZuvelDate->EndYearFromFirstOfJan()), "2045-12-31");
}

// BuildWeektabWom writes, for each day of the date's month, its weekday (1 Sunday to 7 Saturday)
// and its week of the month, with weeks starting on Sunday. 1 June is Saturday in week 1, 2 June
// is Sunday in week 2, and 30 June is Sunday in week 6.
TEST(ZDateBilling, WeekTablesOfAMonth) {
    // June 2024 starts on a Saturday and has 30 days; -1 shows what was cleared.
    std::array<std::int32_t, 31> weekdays;
    std::array<std::int32_t, 31> numbers;
    weekdays.fill(-1);
    numbers.fill(-1);
    ZuvelDate->BuildWeektabWom(weekdays, numbers, EncodeDate(2024, 6, 20));
    const struct {
        int day;
        int weekday;
        int week;
    } wom[] = {{1, 7, 1}, {2, 1, 2}, {8, 7, 2}, {9, 1, 3}, {29, 7, 5}, {30, 1, 6}};
    for (const auto& c : wom) {
        EXPECT_EQ(weekdays[c.day - 1], c.weekday) << c.day;
        EXPECT_EQ(numbers[c.day - 1], c.week) << c.day;
    }
    // Slot 30 would be 31 June. Days past the month's end are set to 0, not left at -1.
    EXPECT_EQ(weekdays[30], 0);
    EXPECT_EQ(numbers[30], 0);

    // BuildWeektabDow numbers each day by which occurrence of its weekday it is: days 1 to 7 are
    // first, 8 is second, and 29 and 30 are fifth.
    ZuvelDate->BuildWeektabDow(weekdays, numbers, EncodeDate(2024, 6, 1));
    const struct {
        int day;
        int occurrence;
    } dow[] = {{1, 1}, {2, 1}, {7, 1}, {8, 2}, {29, 5}, {30, 5}};
    for (const auto& c : dow)
        EXPECT_EQ(numbers[c.day - 1], c.occurrence) << c.day;

    // Short tables are filled as far as they reach and nothing is written past them.
    std::vector<std::int32_t> buffer(14, -7);
    // Ten weekday slots and two week slots are taken from one 14-slot buffer, so any write past
    // the spans would show in the -7 guards at 12 and 13.
    ZuvelDate->BuildWeektabWom(std::span(buffer).first(10), std::span(buffer).subspan(10, 2),
                               EncodeDate(2024, 6, 1));
    EXPECT_EQ(buffer[9], 2);  // 10 June, a Monday
    EXPECT_EQ(buffer[10], 1); // week of 1 June
    EXPECT_EQ(buffer[11], 2); // week of 2 June
    EXPECT_EQ(buffer[12], -7);
    EXPECT_EQ(buffer[13], -7);
}

// Weekday flags are one Y or N per weekday, Sunday first. Number flags are per week of the month,
// or per occurrence for the Dow search.
struct WeekPatternCase {
    const char* weekdayFlags;
    const char* numberFlags;
    Ymd from;
    Ymd expected; // {0,0,0}: no date
};

// A Ymd of zeros maps to 0 so that iso prints "none".
TDateTime expectedDate(const Ymd& ymd) {
    return ymd.y == 0 ? 0 : ymd.date();
}

// GetBillDateByWom returns the first date on or after the start date whose weekday and
// week-of-month flags are both 'Y', or 0. 1 March 2024 is a Friday, so week 3 runs from 10 to 16
// March and its Monday is the 11th. Only capital Y counts, so "yyyyyyy" matches nothing. The
// search reaches March 2025 from March 2024, but not August 2026 from April 2025.
TEST(ZDateBilling, NextDateByWeekOfMonth) {
    const WeekPatternCase cases[] = {
        // Monday of week 3: 11 March 2024, then 15 April 2024.
        {"NYNNNNN", "NNYNNN", {2024, 3, 5}, {2024, 3, 11}},
        {"NYNNNNN", "NNYNNN", {2024, 3, 11}, {2024, 3, 11}},
        {"NYNNNNN", "NNYNNN", {2024, 3, 12}, {2024, 4, 15}},
        // Friday or Saturday of week 1.
        {"NNNNNYY", "YNNNNN", {2024, 3, 2}, {2024, 3, 2}},
        {"NNNNNYY", "YNNNNN", {2024, 3, 3}, {2024, 4, 5}},
        // Monday of week 6 needs a 31-day month that starts on a Saturday: March 2025 is the
        // twelfth month after March 2024; from April 2025 the next is August 2026, too far.
        {"NYNNNNN", "NNNNNY", {2024, 3, 5}, {2025, 3, 31}},
        {"NYNNNNN", "NNNNNY", {2025, 4, 1}, {0, 0, 0}},
        // Patterns that never match end the search.
        {"NNNNNNY", "NNNNNY", {2024, 3, 5}, {0, 0, 0}},
        {"NNNNNNN", "YYYYYY", {2024, 3, 5}, {0, 0, 0}},
        {"yyyyyyy", "YYYYYY", {2024, 3, 5}, {0, 0, 0}},
        {"", "", {2024, 3, 5}, {0, 0, 0}},
        // Flags shorter than the weeks: only the weeks they name.
        {"YYYYYYY", "NY", {2024, 3, 10}, {2024, 4, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iso(ZuvelDate->GetBillDateByWom(QString::fromLatin1(c.weekdayFlags),
                                                  QString::fromLatin1(c.numberFlags), c.from.date())),
                  iso(expectedDate(c.expected)))
            << c.weekdayFlags << " " << c.numberFlags << " from " << iso(c.from.date());
}

// GetBillDateByDow matches the n-th occurrence of a flagged weekday. 5 March 2024 is the first
// Tuesday and the 12th the second. 2 January 2025 is the first Thursday, which comes before the
// first Monday, the 6th. A sixth occurrence never exists.
TEST(ZDateBilling, NextDateByNthWeekday) {
    const WeekPatternCase cases[] = {
        // Second Tuesday: 12 March 2024, then 9 April 2024.
        {"NNYNNNN", "NYNNN", {2024, 3, 5}, {2024, 3, 12}},
        {"NNYNNNN", "NYNNN", {2024, 3, 13}, {2024, 4, 9}},
        // Fifth Friday of March 2024 is the 29th.
        {"NNNNNYN", "NNNNY", {2024, 3, 5}, {2024, 3, 29}},
        // First Monday or first Thursday of the month.
        {"NYNNYNN", "YNNNN", {2024, 12, 10}, {2025, 1, 2}},
        {"NNNNNNN", "YYYYY", {2024, 3, 5}, {0, 0, 0}},
        {"YYYYYYY", "NNNNNY", {2024, 3, 5}, {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iso(ZuvelDate->GetBillDateByDow(QString::fromLatin1(c.weekdayFlags),
                                                  QString::fromLatin1(c.numberFlags), c.from.date())),
                  iso(expectedDate(c.expected)))
            << c.weekdayFlags << " " << c.numberFlags << " from " << iso(c.from.date());
}

// GetBillDateByDom returns the earliest listed day on or after the date, within the date's month
// or the next. Days outside 1 to 31 are ignored. Each case is read with the comments that group
// it.
TEST(ZDateBilling, NextDateByDayOfMonth) {
    // Candidates come from the date's month and the next only; without one the date itself.
    const struct {
        std::vector<std::int32_t> days;
        Ymd from;
        Ymd expected;
    } cases[] = {
        {{5, 20}, {2024, 1, 21}, {2024, 2, 5}},
        {{5, 20}, {2024, 1, 31}, {2024, 2, 5}},
        {{5, 20}, {2024, 1, 5}, {2024, 1, 5}},
        {{20, 5}, {2024, 1, 6}, {2024, 1, 20}},
        {{5}, {2024, 12, 10}, {2025, 1, 5}},
        {{0, -3, 15}, {2024, 1, 16}, {2024, 2, 15}},
        {{29}, {2024, 2, 1}, {2024, 2, 29}},
        {{31}, {2024, 1, 31}, {2024, 1, 31}},
        // A day the date's month lacks drops both candidates: no date, so the date itself.
        {{29}, {2023, 2, 1}, {2023, 2, 1}},
        {{31}, {2024, 2, 15}, {2024, 2, 15}},
        {{31}, {2024, 4, 5}, {2024, 4, 5}},
        {{31, 15}, {2024, 4, 5}, {2024, 4, 15}},
        {{31, 3}, {2024, 4, 5}, {2024, 5, 3}},
        // A day only the next month lacks drops that candidate alone.
        {{30}, {2023, 1, 31}, {2023, 1, 31}},
        {{30}, {2024, 1, 29}, {2024, 1, 30}},
        {{31}, {2024, 8, 31}, {2024, 8, 31}},
        {{31}, {2024, 3, 20}, {2024, 3, 31}},
        {{30}, {2024, 3, 31}, {2024, 4, 30}},
        // Nothing from 1 to 31, or no days at all.
        {{0, -3, 32}, {2024, 3, 5}, {2024, 3, 5}},
        {{}, {2024, 3, 5}, {2024, 3, 5}},
    };
    for (const auto& c : cases) {
        QString days;
        for (const std::int32_t d : c.days)
            days += QString::number(d) + u' ';
        // The listed days are printed only to label failures.
        EXPECT_EQ(iso(ZuvelDate->GetBillDateByDom(c.days, c.from.date())), iso(expectedDate(c.expected)))
            << "days " << days.toStdString() << "from " << iso(c.from.date());
    }
    // The date itself keeps its time of day.
    const zv::TDateTime noon = zv::EncodeDate(2023, 2, 1) + 0.5;
    const std::int32_t day29[] = {29};
    // When no candidate is found, the same value comes back, fraction included.
    EXPECT_EQ(ZuvelDate->GetBillDateByDom(day29, noon), noon);
}

} // namespace
