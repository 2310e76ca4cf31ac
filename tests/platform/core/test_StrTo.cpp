/*
 * Tests the string-to-number and string-to-date parsers in their three forms: Try returns a flag,
 * Def returns a fallback, and the plain form throws EConvertError. The trim, case and quoting
 * helpers are tested too. The date tests run under DateParseTest, which installs a FixedClock at
 * noon on 15/06/2024 so that missing and two-digit years resolve against a known date. TearDown
 * removes that clock again.
 */
#include "QtPrint.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zv;

namespace {

// These inputs are accepted: surrounding spaces, a sign, leading zeros, and hex written with $ or
// 0x ($1F and 0x1f are both 31). These are refused: anything outside int, inner spaces, decimals,
// group separators and non-ASCII digits.
TEST(StrToInt, AcceptsAndRejects) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},
        {" 12 ", true, 12},
        {"-7", true, -7},
        {"+7", true, 7},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"1 2", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
        {"-", false, 0},
        {"1,000", false, 0},
        {"\xE0\xB9\x91", false, 0}, // Thai digit one
    };
    for (const auto& c : cases) {
        const QString s = QString::fromUtf8(c.text);
        // out starts at a sentinel. For every refused text, StrToIntDef must return the given
        // default of -99 and StrToInt must throw.
        int out = -99;
        EXPECT_EQ(TryStrToInt(s, out), c.ok) << c.text;
        EXPECT_EQ(StrToIntDef(s, -99), c.ok ? c.value : -99) << c.text;
        if (c.ok) {
            EXPECT_EQ(StrToInt(s), c.value);
        } else {
            EXPECT_THROW(StrToInt(s), EConvertError) << c.text;
        }
    }
    // The loop already checks that a bad integer throws. This block pins the exact wording of the
    // message.
    try {
        StrToInt(QStringLiteral("abc"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST(StrToInt64, Range) {
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), EConvertError);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("x"), 5), 5);
    std::int64_t out = 0;
    // A hex literal of sixteen Fs fills all 64 bits and wraps to -1. One past the int64 maximum
    // written in decimal throws instead.
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF"), out));
    EXPECT_EQ(out, -1);
}

// Only the period is a decimal point, and either side of it may be empty but not both. An exponent
// needs digits. Text with a second point, a value beyond a double's range (1e999) and a word such
// as inf are all refused.
TEST(StrToFloat, AcceptsAndRejects) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {" -2.25 ", true, -2.25}, {"1e3", true, 1000}, {"1.5E-2", true, 0.015},
        {".5", true, 0.5},   {"5.", true, 5},          {"+3", true, 3},     {"0", true, 0},
        {"1,5", false, 0},   {"abc", false, 0},        {"", false, 0},      {"1e", false, 0},
        {".", false, 0},     {"1.2.3", false, 0},      {"1e999", false, 0}, {"inf", false, 0},
        {"1 000", false, 0},
    };
    for (const auto& c : cases) {
        const QString s = QString::fromUtf8(c.text);
        double out = -99;
        EXPECT_EQ(TryStrToFloat(s, out), c.ok) << c.text;
        EXPECT_EQ(StrToFloatDef(s, -99), c.ok ? c.value : -99) << c.text;
        if (!c.ok) {
            EXPECT_THROW(StrToFloat(s), EConvertError) << c.text;
        }
    }
    try {
        StrToFloat(QStringLiteral("1,5"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1,5' is not a valid floating point value"));
    }
}

// Currency keeps four decimals exactly. 1.23456 rounds to raw 12346, and 1e2 is 100, which is raw
// 1,000,000. The int64 maximum is reachable as 922337203685477.5807, and 1e20 lies beyond it and
// throws. CurrToStr drops trailing zeros, so raw -125000 prints -12.5.
TEST(StrToCurr, ExactWithoutExponent) {
    EXPECT_EQ(StrToCurr(QStringLiteral("12.34")).raw(), 123400);
    EXPECT_EQ(StrToCurr(QStringLiteral(" 1.23456 ")).raw(), 12346);
    EXPECT_EQ(StrToCurr(QStringLiteral("1e2")).raw(), 1000000);
    EXPECT_EQ(StrToCurr(QStringLiteral("922337203685477.5807")).raw(),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(StrToCurr(QStringLiteral("x")), EConvertError);
    EXPECT_THROW(StrToCurr(QStringLiteral("1e20")), EConvertError);
    EXPECT_EQ(CurrToStr(Currency::fromRaw(-125000)), QStringLiteral("-12.5"));
}

class DateParseTest : public ::testing::Test {
protected:
    // Fixes the current moment at 15/06/2024 12:00. TearDown passes nullptr to drop the override.
    void SetUp() override { setClock(std::make_shared<FixedClock>(EncodeDate(2024, 6, 15) + 0.5)); }
    void TearDown() override { setClock(nullptr); }
};

// These rows read day before month. A missing year takes the clock's 2024, and a trailing period
// is allowed. Other trailing text, a different separator, month 13 or an impossible day such as
// 31/02 make the parse fail.
TEST_F(DateParseTest, StrToDate) {
    const struct {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"05/03/2024", true, 2024, 3, 5},
        {"5/3/2024", true, 2024, 3, 5},
        {" 5 / 3 / 2024 ", true, 2024, 3, 5},
        {"05/03/24", true, 2024, 3, 5},
        {"05/03/74", true, 1974, 3, 5},
        {"05/03/73", true, 2073, 3, 5},
        {"05/03/00", true, 2000, 3, 5},
        {"31/12", true, 2024, 12, 31},
        {"29/02/2024", true, 2024, 2, 29},
        {"05/03/2024.", true, 2024, 3, 5},
        {"31/02/2024", false, 0, 0, 0},
        {"abc", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"05-03-2024", false, 0, 0, 0},
        {"05/03/2024x", false, 0, 0, 0},
        {"2024", false, 0, 0, 0},
        {"05/13/2024", false, 0, 0, 0},
        {"05/03/", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QString s = QString::fromUtf8(c.text);
        // A failed parse must leave out untouched, which is checked against -5 below.
        TDateTime out = -5;
        EXPECT_EQ(TryStrToDate(s, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(toQDate(out), QDate(c.y, c.m, c.d)) << c.text;
            EXPECT_EQ(StrToDate(s), EncodeDate(c.y, c.m, c.d));
        } else {
            EXPECT_EQ(out, -5);
            EXPECT_THROW(StrToDate(s), EConvertError) << c.text;
        }
    }
    try {
        StrToDate(QStringLiteral("31/02/2024"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31/02/2024' is not a valid date"));
    }
}

// A two-digit year lands in the 100 years starting 50 before the clock's year. In 2024, 74 becomes
// 1974 and 73 becomes 2073. In 2060, 10 becomes 2010 and 09 becomes 2109. In 1990, 40 becomes 1940
// and 39 becomes 2039. A single digit counts the same way, so 2 is 2002.
TEST_F(DateParseTest, TwoDigitYearsFollowTheClock) {
    const struct {
        int clockYear;
        const char* text;
        int year;
    } cases[] = {
        {2060, "01/01/10", 2010}, {2060, "01/01/09", 2109}, {2024, "01/01/99", 1999},
        {1990, "01/01/40", 1940}, {1990, "01/01/39", 2039}, {2024, "01/01/2", 2002},
    };
    for (const auto& c : cases) {
        // Each case replaces the fixture's clock, and TearDown still clears it after the loop.
        setClock(std::make_shared<FixedClock>(EncodeDate(c.clockYear, 7, 1)));
        EXPECT_EQ(toQDate(StrToDate(QString::fromUtf8(c.text))).year(), c.year)
            << c.clockYear << " " << c.text;
    }
}

// The field order comes from ShortDateFormat and the separator from DateSeparator, both read at
// parse time. Both are restored before the checks run.
TEST_F(DateParseTest, OtherDateOrders) {
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    FormatSettings().DateSeparator = u'-';
    const TDateTime ymd = StrToDate(QStringLiteral("2024-03-05"));
    FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    FormatSettings().DateSeparator = u'/';
    const TDateTime mdy = StrToDate(QStringLiteral("3/5/2024"));
    FormatSettings() = saved;
    EXPECT_EQ(ymd, EncodeDate(2024, 3, 5));
    EXPECT_EQ(mdy, EncodeDate(2024, 3, 5));
}

// A date alone, a time alone, or both are accepted. With AM/PM, 12 am is 0 and 2 PM is 14:30's
// hour of 14, while 13 PM and hour 25 fail. In 10:20:30.5 the part after the point is taken as 5
// milliseconds, not half a second.
TEST_F(DateParseTest, StrToTimeAndDateTime) {
    const struct {
        const char* text;
        bool ok;
        TDateTime value;
    } cases[] = {
        {"05/03/2024 14:07:09", true, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0)},
        {"05/03/2024", true, EncodeDate(2024, 3, 5)},
        {"14:07", true, EncodeTime(14, 7, 0, 0)},
        {"2:30 PM", true, EncodeTime(14, 30, 0, 0)},
        {"12:00 am", true, 0},
        {"10:20:30.5", true, EncodeTime(10, 20, 30, 5)},
        {"05/03/2024 25:00", false, 0},
        {"13:00 PM", false, 0},
        {"14:", false, 0},
        {"x", false, 0},
    };
    for (const auto& c : cases) {
        TDateTime out = -5;
        EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(c.text), out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(out, c.value) << c.text;
        } else {
            EXPECT_THROW(StrToDateTime(QString::fromUtf8(c.text)), EConvertError) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(StrToTime(QStringLiteral("2:30 PM")), EncodeTime(14, 30, 0, 0));
    EXPECT_THROW(StrToTime(QStringLiteral("25:00")), EConvertError);
    // DateToStr drops the fraction, and DateTimeToStr shows it, with 0.5 printed as 12:00:00.
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5) + 0.5), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5) + 0.5), QStringLiteral("05/03/2024 12:00:00"));
}

// Trimming removes spaces and control characters such as tab, CR, LF and 0x01. It keeps the
// no-break space and the ideographic space. Text made only of spaces becomes empty.
TEST(TextRoutines, TrimRemovesControlsButKeepsNoBreakSpace) {
    const struct {
        QString in, both, left, right;
    } cases[] = {
        {QStringLiteral("  a b  "), QStringLiteral("a b"), QStringLiteral("a b  "), QStringLiteral("  a b")},
        {QString::fromUtf8("\t\r\na\x01"), QStringLiteral("a"), QString::fromUtf8("a\x01"),
         QString::fromUtf8("\t\r\na")},
        {QStringLiteral("\u00A0a\u00A0"), QStringLiteral("\u00A0a\u00A0"), QStringLiteral("\u00A0a\u00A0"),
         QStringLiteral("\u00A0a\u00A0")},
        {QStringLiteral("\u3000a"), QStringLiteral("\u3000a"), QStringLiteral("\u3000a"),
         QStringLiteral("\u3000a")},
        {QString(), QString(), QString(), QString()},
        {QStringLiteral("   "), QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both) << c.in.toStdString();
        EXPECT_EQ(TrimLeft(c.in), c.left) << c.in.toStdString();
        EXPECT_EQ(TrimRight(c.in), c.right) << c.in.toStdString();
    }
}

// The case functions change only ASCII letters. SameText and CompareText fold the same way, so ä
// and Ä differ, and a shorter prefix sorts first. QuotedStr doubles inner quotes, and an empty
// string becomes two quotes. IntToHex treats negatives as 64-bit, so -1 with width 2 still gives
// sixteen Fs.
TEST(TextRoutines, CaseChangesAsciiOnly) {
    EXPECT_EQ(UpperCase(QStringLiteral("abcกäz")), QStringLiteral("ABCกäZ"));
    EXPECT_EQ(LowerCase(QStringLiteral("ABCÄZ")), QStringLiteral("abcÄz"));
    EXPECT_TRUE(SameText(QStringLiteral("Hello"), QStringLiteral("hELLO")));
    EXPECT_FALSE(SameText(QStringLiteral("ä"), QStringLiteral("Ä")));
    EXPECT_FALSE(SameText(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_LT(CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_GT(CompareText(QStringLiteral("b"), QStringLiteral("A")), 0);
    EXPECT_EQ(CompareText(QStringLiteral("x"), QStringLiteral("X")), 0);
    EXPECT_LT(CompareText(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
}

} // namespace
