/*
 * Tests zv::Currency, a fixed-point amount held as a 64-bit count of ten-thousandths, so raw 15000
 * is 1.5. fromDouble, tryParse, mul and div round half to even at the fourth decimal, while
 * toFixed rounds half away from zero. Values out of range, NaN, division by zero and overflow
 * throw EConvertError. tryParse leaves its output unchanged on failure.
 */
#include "QtPrint.h"
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

using zv::Currency;

namespace {

struct DoubleCase {
    double value;
    std::int64_t raw;
};

// Ties go to the even raw value: 0.03125 is 312.5 units and gives 312, while 0.09375 is 937.5 and
// gives 938. 1.23456 is 12345.6 and rounds to 12346.
TEST(Currency, FromDoubleRoundsToNearestTiesToEven) {
    const DoubleCase cases[] = {
        {1.5, 15000},       {0.1, 1000},    {-2.5, -25000}, {1.23456, 12346},
        {-1.23456, -12346}, {0.03125, 312}, {0.09375, 938}, {-0.03125, -312},
        {0.15625, 1562},    {1e-5, 0},      {0.00004, 0},   {922337203685.4775, 9223372036854775},
        {-0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw) << c.value;
}

// 1e15 times 10000 is 1e19, which exceeds the largest int64 of about 9.22e18.
TEST(Currency, FromDoubleOutOfRangeThrows) {
    for (double v :
         {1e15, -1e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(Currency::fromDouble(v), zv::EConvertError) << v;
}

struct TextCase {
    std::int64_t raw;
    const char* text;
};

// Text carries no trailing zeros. The int64 minimum must print exactly, even though its magnitude
// has no positive int64.
TEST(Currency, ToStringIsExact) {
    const TextCase cases[] = {
        {-125000, "-12.5"},
        {30000, "3"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {0, "0"},
        {123456789, "12345.6789"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(), QString::fromUtf8(c.text)) << c.raw;
}

struct FixedCase {
    std::int64_t raw;
    int decimals;
    const char* text;
};

// 9.9995 to three places carries into the integer part and gives "10.000". -0.0049 to two places
// gives "0.00" with no minus sign.
TEST(Currency, ToFixedRoundsHalfAwayFromZero) {
    const FixedCase cases[] = {
        {12345, 2, "1.23"},
        {12350, 2, "1.24"},
        {-12350, 2, "-1.24"},
        {-49, 2, "0.00"},
        {15000, 0, "2"},
        {-25000, 0, "-3"},
        {1, 4, "0.0001"},
        {99995, 3, "10.000"},
        {7, 3, "0.001"},
        {123456789, 1, "12345.7"},
        {std::numeric_limits<std::int64_t>::min(), 2, "-922337203685477.58"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromRaw(c.raw).toFixed(c.decimals), QString::fromUtf8(c.text))
            << c.raw << " " << c.decimals;
}

struct ParseCase {
    const char* text;
    bool ok;
    std::int64_t raw;
};

// Surrounding whitespace is trimmed. 0.00005 is half a unit and gives 0 (even), 0.00015 gives 2,
// and 0.000051 is just over half and gives 1. Exponents, grouping commas and inner spaces are
// refused. The preset -77 shows that a failure writes nothing.
TEST(Currency, TryParse) {
    const ParseCase cases[] = {
        {"12.5", true, 125000},
        {" -3 ", true, -30000},
        {"\t0.0001\r\n", true, 1},
        {"0.00005", true, 0},
        {"0.00015", true, 2},
        {"0.000051", true, 1},
        {"-0.00015", true, -2},
        {"1.23456", true, 12346},
        {".5", true, 5000},
        {"7.", true, 70000},
        {"-922337203685477.5808", true, std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.5808", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1.2.3", false, 0},
        {"1,000", false, 0},
        {"1e3", false, 0},
        {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        Currency out = Currency::fromRaw(-77);
        EXPECT_EQ(Currency::tryParse(QString::fromUtf8(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out.raw(), c.ok ? c.raw : -77) << c.text;
    }
}

struct ArithCase {
    std::int64_t a;
    std::int64_t b;
    std::int64_t product;
    std::int64_t quotient;
};

// The last case multiplies raw 9e15 by raw 10000, whose raw product of 9e19 exceeds int64. It
// passes only if the product is formed at a wider width before scaling back.
TEST(Currency, MulAndDivRoundHalfToEven) {
    const ArithCase cases[] = {
        {15000, 22500, 33750, 6667}, // 1.5 × 2.25 = 3.375; 1.5 / 2.25 = 0.66666…
        {1, 5000, 0, 2},             // 0.0001 × 0.5 = 0.00005 → 0; 0.0001 / 0.5
        {3, 5000, 2, 6},             // 0.00015 → 0.0002
        {-3, 5000, -2, -6},
        {10000, 30000, 30000, 3333}, // 1 × 3; 1 / 3
        {20000, 30000, 60000, 6667}, // 2 × 3; 2 / 3
        {1, 20000, 2, 0},            // 0.0001 / 2 = 0.00005 → 0
        {3, -20000, -6, -2},         // 0.0003 / -2 = -0.00015 → -0.0002
        {9000000000000000, 10000, 9000000000000000, 9000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Currency::fromRaw(c.a).mul(Currency::fromRaw(c.b)).raw(), c.product) << c.a << "*" << c.b;
        EXPECT_EQ(Currency::fromRaw(c.a).div(Currency::fromRaw(c.b)).raw(), c.quotient) << c.a << "/" << c.b;
    }
}

// Currency() is zero. fromInt(100000000000) is raw 1e15. Multiplying by 100000 would need raw
// 1e20, and dividing by 0.0001 would need raw 1e19; both exceed int64.
TEST(Currency, DivisionByZeroAndOverflowThrow) {
    EXPECT_THROW(Currency::fromInt(1).div(Currency()), zv::EConvertError);
    EXPECT_THROW(Currency::fromInt(100000000000).mul(Currency::fromInt(100000)), zv::EConvertError);
    EXPECT_THROW(Currency::fromInt(100000000000).div(Currency::fromRaw(1)), zv::EConvertError);
}

// Multiplying by an integer scales the raw value (12345 × 3 = 37035), and truncUnits cuts toward
// zero, so -2.5 gives -2.
TEST(Currency, OperatorsAndComparison) {
    const Currency a = Currency::fromRaw(12345);
    const Currency b = Currency::fromInt(2);
    EXPECT_EQ((a + b).raw(), 32345);
    EXPECT_EQ((a - b).raw(), -7655);
    EXPECT_EQ((-a).raw(), -12345);
    EXPECT_EQ((a * 3).raw(), 37035);
    EXPECT_LT(a, b);
    EXPECT_EQ(Currency::fromRaw(-25000).truncUnits(), -2);
    EXPECT_DOUBLE_EQ(Currency::fromRaw(12345).toDouble(), 1.2345);
}

} // namespace
