/*
 * Table-driven checks of the ZuvelMoney helpers: baht rounding by mode and by stored code,
 * rounding to a number of decimals, zero-padded text, Thai and English amount words, number tests,
 * a percentage split, and pack-and-unit quantity text. Each test walks a local array of cases and
 * streams the inputs into the failure message, so one bad row does not hide the rest. Amounts
 * enter as text through cur. Expectations compare either toString, which drops trailing zeros
 * (1.50 prints as 1.5), or raw values, where one baht is 10000 raw units.
 */
#include "share/ZMoney.h"

#include "QtPrint.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

using zv::Currency;
using R = TZuvelMoneyRound;

namespace {

// Parses a table amount. A typo in a table becomes a non-fatal failure naming the text, and c is
// returned as it stood, so the loop goes on with the remaining rows.
Currency cur(const char* text) {
    Currency c;
    if (!Currency::tryParse(QString::fromLatin1(text), c))
        ADD_FAILURE() << "bad amount in the test table: " << text;
    return c;
}

// One row of the rounding table: the mode, the input amount, and the text toString must give after
// rounding.
struct RoundCase {
    R mode;
    const char* amount;
    const char* expected;
};

// One group of rows per mode: positive, negative and the exact half or step boundary.
TEST(ZMoneyRound, EveryModeRoundsTheMagnitudeAndKeepsTheSign) {
    // Every mode rounds the magnitude and then restores the sign, so Down modes move toward zero
    // and Up modes away from it: mrDownToBaht takes -1.30 to -1, mrUpToBaht takes it to -2. Near
    // modes send an exact half away from zero (2.50 to 3, -2.50 to -3) and anything under the half
    // down (2.4999 to 2). Step modes use 0.25, 0.50, 5, 10, 50 or 100 baht, and an amount already
    // on a step stays put. mrFourDigits and finer leave four-decimal amounts unchanged.
    const RoundCase cases[] = {
        {R::mrNoRound, "1.2345", "1.2345"},
        {R::mrNoRound, "-1.2345", "-1.2345"},
        {R::mrDownToBaht, "1.9999", "1"},
        {R::mrDownToBaht, "-1.30", "-1"},
        {R::mrDownToBaht, "2", "2"},
        {R::mrNearBaht, "2.50", "3"},
        {R::mrNearBaht, "-2.50", "-3"},
        {R::mrNearBaht, "2.4999", "2"},
        {R::mrNearBaht, "-2.4999", "-2"},
        {R::mrUpToBaht, "1.0001", "2"},
        {R::mrUpToBaht, "-1.30", "-2"},
        {R::mrUpToBaht, "3", "3"},
        {R::mrUpToBaht, "0", "0"},
        {R::mrDownTo25, "1.24", "1"},
        {R::mrDownTo25, "1.25", "1.25"},
        {R::mrDownTo25, "-1.49", "-1.25"},
        {R::mrNear25, "1.125", "1.25"},
        {R::mrNear25, "1.1249", "1"},
        {R::mrNear25, "-1.125", "-1.25"},
        {R::mrNear25, "1.375", "1.5"},
        {R::mrNear25, "1.8751", "2"},
        {R::mrUpTo25, "1.10", "1.25"},
        {R::mrUpTo25, "1.25", "1.25"},
        {R::mrUpTo25, "-1.01", "-1.25"},
        {R::mrDownTo50, "1.49", "1"},
        {R::mrDownTo50, "1.50", "1.5"},
        {R::mrDownTo50, "-1.99", "-1.5"},
        {R::mrNear50, "1.25", "1.5"},
        {R::mrNear50, "1.2499", "1"},
        {R::mrNear50, "-1.25", "-1.5"},
        {R::mrNear50, "1.75", "2"},
        {R::mrUpTo50, "1.01", "1.5"},
        {R::mrUpTo50, "1.50", "1.5"},
        {R::mrUpTo50, "-1.51", "-2"},
        {R::mrOneDigits, "1.25", "1.3"},
        {R::mrOneDigits, "1.2499", "1.2"},
        {R::mrOneDigits, "-1.25", "-1.3"},
        {R::mrTwoDigits, "1.005", "1.01"},
        {R::mrTwoDigits, "1.0049", "1"},
        {R::mrTwoDigits, "-1.005", "-1.01"},
        {R::mrThreeDigits, "1.0005", "1.001"},
        {R::mrThreeDigits, "1.0004", "1"},
        {R::mrThreeDigits, "-1.0005", "-1.001"},
        {R::mrFourDigits, "1.2345", "1.2345"},
        {R::mrFourDigits, "-1.2345", "-1.2345"},
        {R::mrFiveDigits, "-0.0001", "-0.0001"},
        {R::mrSixDigits, "9.9999", "9.9999"},
        {R::mrDownTo5Baht, "9.99", "5"},
        {R::mrDownTo5Baht, "10", "10"},
        {R::mrDownTo5Baht, "-9.99", "-5"},
        {R::mrNear5Baht, "12.50", "15"},
        {R::mrNear5Baht, "12.4999", "10"},
        {R::mrNear5Baht, "-12.50", "-15"},
        {R::mrUpto5Baht, "10.01", "15"},
        {R::mrUpto5Baht, "10", "10"},
        {R::mrUpto5Baht, "-5.01", "-10"},
        {R::mrDownTo10Baht, "19.99", "10"},
        {R::mrDownTo10Baht, "-19.99", "-10"},
        {R::mrNear10Baht, "15", "20"},
        {R::mrNear10Baht, "14.9999", "10"},
        {R::mrNear10Baht, "-15", "-20"},
        {R::mrUpto10Baht, "10", "10"},
        {R::mrUpto10Baht, "10.01", "20"},
        {R::mrUpto10Baht, "-10.01", "-20"},
        {R::mrDownTo50Baht, "99.99", "50"},
        {R::mrDownTo50Baht, "-99.99", "-50"},
        {R::mrNear50Baht, "25", "50"},
        {R::mrNear50Baht, "24.9999", "0"},
        {R::mrNear50Baht, "-75", "-100"},
        {R::mrUpto50Baht, "50.0001", "100"},
        {R::mrUpto50Baht, "50", "50"},
        {R::mrUpto50Baht, "-0.01", "-50"},
        {R::mrDownTo100Baht, "199.99", "100"},
        {R::mrDownTo100Baht, "-199.99", "-100"},
        {R::mrNear100Baht, "150", "200"},
        {R::mrNear100Baht, "149.9999", "100"},
        {R::mrNear100Baht, "-50", "-100"},
        {R::mrUpto100Baht, "100", "100"},
        {R::mrUpto100Baht, "100.01", "200"},
        {R::mrUpto100Baht, "-0.0001", "-100"},
    };
    // Each row runs through both the enum overload and the 16-bit code overload, so the two entry
    // points must agree. The mode is printed as its ordinal.
    for (const RoundCase& c : cases) {
        EXPECT_EQ(ZuvelMoney->Round_Baht(cur(c.amount), c.mode).toString(), QString::fromLatin1(c.expected))
            << "mode " << static_cast<int>(c.mode) << ", amount " << c.amount;
        // The stored code gives the same result as the mode.
        EXPECT_EQ(ZuvelMoney->Round_Baht(cur(c.amount), static_cast<std::uint16_t>(c.mode)).toString(),
                  QString::fromLatin1(c.expected))
            << "code " << static_cast<int>(c.mode) << ", amount " << c.amount;
    }
}

// The code overloads map a stored number to the mode with the same ordinal, so these pinned
// ordinals are what stored codes mean. Inserting or reordering a mode would break them. The size
// check holds the enum to one byte.
TEST(ZMoneyRound, OrdinalsAreTheStoredCodes) {
    const std::pair<R, int> cases[] = {
        {R::mrNoRound, 0},     {R::mrUpToBaht, 3},    {R::mrUpTo50, 9},
        {R::mrOneDigits, 10},  {R::mrSixDigits, 15},  {R::mrDownTo5Baht, 16},
        {R::mrUpto10Baht, 21}, {R::mrNear50Baht, 23}, {R::mrUpto100Baht, 27},
    };
    for (const auto& [mode, ordinal] : cases)
        EXPECT_EQ(static_cast<int>(mode), ordinal);
    EXPECT_EQ(sizeof(TZuvelMoneyRound), 1u);
}

// Codes past the last mode (27) mean no rounding: 12.3456 comes back unchanged and RoundType
// yields mrNoRound. This holds up to 65535, the largest 16-bit code, and for an enum value forced
// to 28 by a cast.
TEST(ZMoneyRound, CodesOutsideTheModesLeaveTheAmount) {
    for (const std::uint16_t code : {28, 100, 255, 65535}) {
        EXPECT_EQ(ZuvelMoney->Round_Baht(cur("12.3456"), code).toString(), QStringLiteral("12.3456")) << code;
        EXPECT_EQ(ZuvelMoney->RoundType(code), R::mrNoRound) << code;
    }
    EXPECT_EQ(ZuvelMoney->Round_Baht(cur("12.3456"), static_cast<R>(28)).toString(),
              QStringLiteral("12.3456"));
}

// RoundType gives the mode with the code's ordinal. PrRoundType reads some codes differently: 7
// gives mrOneDigits, 8 gives mrTwoDigits, 12 gives mrSixDigits, and 13 and 27 give mrNoRound.
// Codes 0, 2 and 6 match RoundType, and 28 is no rounding for both.
TEST(ZMoneyRound, RoundTypeAndPriceRoundType) {
    const struct {
        std::uint16_t code;
        R round;
        R price;
    } cases[] = {
        {0, R::mrNoRound, R::mrNoRound},     {2, R::mrNearBaht, R::mrNearBaht},
        {6, R::mrUpTo25, R::mrUpTo25},       {7, R::mrDownTo50, R::mrOneDigits},
        {8, R::mrNear50, R::mrTwoDigits},    {12, R::mrThreeDigits, R::mrSixDigits},
        {13, R::mrFourDigits, R::mrNoRound}, {27, R::mrUpto100Baht, R::mrNoRound},
        {28, R::mrNoRound, R::mrNoRound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuvelMoney->RoundType(c.code), c.round) << c.code;
        EXPECT_EQ(ZuvelMoney->PrRoundType(c.code), c.price) << c.code;
    }
}

// Near the ends of the int64 range, a result that would need a larger magnitude stops at the last
// step that fits instead of wrapping. With max = 9223372036854775807 raw, rounding up or to the
// nearest baht gives max / 10000 * 10000 = 9223372036854770000. Integer division truncates toward
// zero, so min / 10000 * 10000 equals -topBaht, and min / 5000 * 5000 is the last 0.50-baht step
// in range.
TEST(ZMoneyRound, ExtremeAmountsDoNotOverflow) {
    const Currency top = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Currency bottom = Currency::fromRaw(std::numeric_limits<std::int64_t>::min());
    const std::int64_t topBaht = std::numeric_limits<std::int64_t>::max() / 10000 * 10000;
    EXPECT_EQ(ZuvelMoney->Round_Baht(top, R::mrUpToBaht).raw(), topBaht);
    EXPECT_EQ(ZuvelMoney->Round_Baht(top, R::mrNearBaht).raw(), topBaht);
    EXPECT_EQ(ZuvelMoney->RoundTo(top, 0).raw(), topBaht);
    EXPECT_EQ(ZuvelMoney->Round_Baht(bottom, R::mrDownToBaht).raw(), -topBaht);
    EXPECT_EQ(ZuvelMoney->Round_Baht(bottom, R::mrUpTo50).raw(),
              std::numeric_limits<std::int64_t>::min() / 5000 * 5000);
}

// RoundTo keeps the given number of decimals and sends an exact half away from zero (0.005 to
// 0.01, -2.5 to -3). The carry can reach the whole part (999.9999 to 1000). More than four
// decimals leaves the amount as is, and a negative count rounds to whole baht (12.3456 to 12).
TEST(ZMoney, RoundToHalfAwayFromZero) {
    const struct {
        const char* amount;
        int digits;
        const char* expected;
    } cases[] = {
        {"0.005", 2, "0.01"},     {"-0.005", 2, "-0.01"},  {"0.0049", 2, "0"},      {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},        {"2.4999", 0, "2"},      {"1.2345", 3, "1.235"},  {"1.2344", 3, "1.234"},
        {"1.95", 1, "2"},         {"1.2345", 4, "1.2345"}, {"1.2345", 9, "1.2345"}, {"999.9999", 2, "1000"},
        {"-999.995", 2, "-1000"}, {"12.3456", -1, "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelMoney->RoundTo(cur(c.amount), c.digits).toString(), QString::fromLatin1(c.expected))
            << c.amount << " to " << c.digits;
}

// StrZero counts the width over the whole text, sign and point included, so -1234.50 in 16 gets
// one zero fewer than 1234.50. With decimals the fraction is rounded and may carry (1.999 to
// 0002.00); with none it is cut off (5.9 to 0005), and -0.5 then loses its sign. Text longer than
// the width keeps its leading characters (12345 in 3 gives 123), and width 0 gives an empty
// string.
TEST(ZMoney, StrZeroPadsToWidth) {
    const struct {
        const char* amount;
        int width;
        int decimals;
        QString expected;
    } cases[] = {
        {"1234.50", 16, 2, QStringLiteral("0000000001234.50")},
        {"-1234.50", 16, 2, QStringLiteral("-000000001234.50")},
        {"5", 4, 0, QStringLiteral("0005")},
        {"-5", 4, 0, QStringLiteral("-005")},
        {"5.9", 4, 0, QStringLiteral("0005")},
        {"-0.5", 4, 0, QStringLiteral("0000")},
        {"12345", 3, 0, QStringLiteral("123")},
        {"1.5", 8, 6, QStringLiteral("1.500000")},
        {"0.004", 7, 2, QStringLiteral("0000.00")},
        {"7", 0, 2, QString()},
        // A fraction that rounds up carries into the whole part.
        {"1.999", 7, 2, QStringLiteral("0002.00")},
        {"-9.9999", 7, 1, QStringLiteral("-0010.0")},
        // Amounts between -1 and 0 keep their sign.
        {"-0.5", 7, 2, QStringLiteral("-000.50")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelMoney->StrZero(cur(c.amount), c.width, c.decimals), c.expected)
            << c.amount << " " << c.width << " " << c.decimals;
}

// ThaiWord spells one six-digit group from the hundred-thousands place down to the ones, and gives
// an empty string for 000000. The rows cover each place, plus the special forms: a ones digit of
// one after a higher nonzero digit, and a tens digit of one or two.
TEST(ZMoney, ThaiWordOfAGroup) {
    const struct {
        const char* group;
        QString expected;
    } cases[] = {
        {"000000", QString()},
        {"000001", QStringLiteral("หนึ่ง")},
        {"000010", QStringLiteral("สิบ")},
        {"000011", QStringLiteral("สิบเอ็ด")},
        {"000020", QStringLiteral("ยี่สิบ")},
        {"000021", QStringLiteral("ยี่สิบเอ็ด")},
        {"000031", QStringLiteral("สามสิบเอ็ด")},
        {"000101", QStringLiteral("หนึ่งร้อยหนึ่ง")},
        {"000111", QStringLiteral("หนึ่งร้อยสิบเอ็ด")},
        {"001000", QStringLiteral("หนึ่งพัน")},
        {"010000", QStringLiteral("หนึ่งหมื่น")},
        {"100001", QStringLiteral("หนึ่งแสนหนึ่ง")},
        {"220022", QStringLiteral("สองแสนสองหมื่นยี่สิบสอง")},
        {"999999", QStringLiteral("เก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้า")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelMoney->ThaiWord(QString::fromLatin1(c.group)), c.expected) << c.group;
    // Anything but exactly six ASCII digits throws EConvertError: a letter, five digits, an empty
    // string or a sign.
    for (const char* bad : {"00a000", "12345", "", "-00001"})
        EXPECT_THROW(ZuvelMoney->ThaiWord(QString::fromLatin1(bad)), zv::EConvertError) << bad;
}

// ThaiNote rounds to satang first, with halves away from zero, then drops the sign: 0.004 and
// -0.004 give the zero text, 0.005 gives one satang. A zero whole part leaves only the satang
// words. Whole parts above a million are a spelled group of millions followed by the remaining
// group. Once the rounded amount reaches 1000000000000 baht, the limit text is returned;
// 999999999999.995 gets there by rounding up.
TEST(ZMoney, ThaiNote) {
    const QString limit = QStringLiteral("(ไม่สามารถแปลค่าเกินแสนล้านได้)");
    const struct {
        const char* amount;
        QString expected;
    } cases[] = {
        {"0", QStringLiteral("(ศูนย์ถ้วน)")},
        {"0.004", QStringLiteral("(ศูนย์ถ้วน)")},
        {"-0.004", QStringLiteral("(ศูนย์ถ้วน)")},
        {"0.005", QStringLiteral("(หนึ่งสตางค์)")},
        {"0.01", QStringLiteral("(หนึ่งสตางค์)")},
        {"0.21", QStringLiteral("(ยี่สิบเอ็ดสตางค์)")},
        {"-0.21", QStringLiteral("(ยี่สิบเอ็ดสตางค์)")},
        {"0.50", QStringLiteral("(ห้าสิบสตางค์)")},
        {"1", QStringLiteral("(หนึ่งบาทถ้วน)")},
        {"21", QStringLiteral("(ยี่สิบเอ็ดบาทถ้วน)")},
        {"100", QStringLiteral("(หนึ่งร้อยบาทถ้วน)")},
        {"101.01", QStringLiteral("(หนึ่งร้อยหนึ่งบาทหนึ่งสตางค์)")},
        {"1234.50", QStringLiteral("(หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์)")},
        {"-1234.50", QStringLiteral("(หนึ่งพันสองร้อยสามสิบสี่บาทห้าสิบสตางค์)")},
        {"1000000", QStringLiteral("(หนึ่งล้านบาทถ้วน)")},
        {"1000001", QStringLiteral("(หนึ่งล้านหนึ่งบาทถ้วน)")},
        {"2000000.01", QStringLiteral("(สองล้านบาทหนึ่งสตางค์)")},
        {"11000000", QStringLiteral("(สิบเอ็ดล้านบาทถ้วน)")},
        {"21021021.21", QStringLiteral("(ยี่สิบเอ็ดล้านสองหมื่นหนึ่งพันยี่สิบเอ็ดบาทยี่สิบเอ็ดสตางค์)")},
        {"999999999999.99",
         QStringLiteral(
             "(เก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าบาทเก้าสิบเก้าสตางค์)")},
        {"999999999999.995", limit},
        {"1000000000000", limit},
        {"-1000000000000", limit},
        {"900000000000000", limit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelMoney->ThaiNote(cur(c.amount)), c.expected) << c.amount;
}

// NumToWords gives an empty string for zero and negatives, and each word is followed by one space.
// And joins a hundred, thousand or million part to a remainder below 100 (1005, 1000050), but not
// to a following hundreds or thousands part (1100, 1050000). A count of millions is spelled in
// full (Two Thousand ... Million).
TEST(ZMoney, NumToWords) {
    const struct {
        std::int32_t number;
        const char* expected;
    } cases[] = {
        {0, ""},
        {-5, ""},
        {1, "One "},
        {12, "Twelve "},
        {19, "Nineteen "},
        {20, "Twenty "},
        {21, "Twenty One "},
        {99, "Ninety Nine "},
        {100, "One Hundred "},
        {101, "One Hundred and One "},
        {110, "One Hundred and Ten "},
        {1000, "One Thousand "},
        {1005, "One Thousand and Five "},
        {1100, "One Thousand One Hundred "},
        {1234, "One Thousand Two Hundred and Thirty Four "},
        {1000050, "One Million and Fifty "},
        {1050000, "One Million Fifty Thousand "},
        {2147483647,
         "Two Thousand One Hundred and Forty Seven Million Four Hundred and Eighty Three Thousand Six "
         "Hundred and Forty Seven "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelMoney->NumToWords(c.number), QString::fromLatin1(c.expected)) << c.number;
}

// Both functions use the NumToWords layout, then the unit word, then either Only or the minor
// amount in words. The fraction is rounded to two places (0.005 gives One), the sign is dropped,
// and a zero whole part leaves just the unit word. Whole parts beyond 32 bits are still spelled; a
// count of millions above a million repeats Million.
TEST(ZMoney, EngNoteAndEngCrncy) {
    const struct {
        const char* amount;
        const char* note;
        const char* dollars;
    } cases[] = {
        {"0", "Baht Only", "Dollars Only"},
        {"0.005", "Baht One Stang", "Dollars One Cents"},
        {"0.50", "Baht Fifty Stang", "Dollars Fifty Cents"},
        {"100", "One Hundred Baht Only", "One Hundred Dollars Only"},
        {"1005", "One Thousand and Five Baht Only", "One Thousand and Five Dollars Only"},
        {"1234.50", "One Thousand Two Hundred and Thirty Four Baht Fifty Stang",
         "One Thousand Two Hundred and Thirty Four Dollars Fifty Cents"},
        {"-1234.50", "One Thousand Two Hundred and Thirty Four Baht Fifty Stang",
         "One Thousand Two Hundred and Thirty Four Dollars Fifty Cents"},
        {"1000050", "One Million and Fifty Baht Only", "One Million and Fifty Dollars Only"},
        // Beyond 32-bit whole baht.
        {"2147483648",
         "Two Thousand One Hundred and Forty Seven Million Four Hundred and Eighty Three Thousand Six "
         "Hundred and Forty Eight Baht Only",
         "Two Thousand One Hundred and Forty Seven Million Four Hundred and Eighty Three Thousand Six "
         "Hundred and "
         "Forty Eight Dollars Only"},
        {"5000000000000.25", "Five Million Million Baht Twenty Five Stang",
         "Five Million Million Dollars Twenty Five Cents"},
        {"-922337203685477.58",
         "Nine Hundred and Twenty Two Million Three Hundred and Thirty Seven Thousand Two "
         "Hundred and Three Million Six Hundred and Eighty Five Thousand Four Hundred and "
         "Seventy Seven Baht Fifty Eight Stang",
         "Nine Hundred and Twenty Two Million Three Hundred and Thirty Seven Thousand Two Hundred and Three "
         "Million "
         "Six Hundred and Eighty Five Thousand Four Hundred and Seventy Seven Dollars Fifty Eight Cents"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuvelMoney->EngNote(cur(c.amount)), QString::fromLatin1(c.note)) << c.amount;
        EXPECT_EQ(ZuvelMoney->EngCrncy(cur(c.amount), QStringLiteral("Dollars"), QStringLiteral("Cents")),
                  QString::fromLatin1(c.dollars))
            << c.amount;
    }
}

// IsInteger accepts exactly the int64 range: the minimum passes and one past the maximum fails.
// IsFloat also accepts that value, decimals and exponents. Empty text and trailing letters fail
// both. IsEqual is exact, so 0.0001 apart is unequal, while 0 equals -0.
TEST(ZMoney, IsIntegerIsFloatIsEqual) {
    const struct {
        const char* text;
        bool integer;
        bool number;
    } cases[] = {
        {"123", true, true},
        {"-9223372036854775808", true, true},
        {"9223372036854775808", false, true},
        {"12.5", false, true},
        {"1e3", false, true},
        {"abc", false, false},
        {"", false, false},
        {"12a", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuvelMoney->IsInteger(QString::fromLatin1(c.text)), c.integer) << c.text;
        EXPECT_EQ(ZuvelMoney->IsFloat(QString::fromLatin1(c.text)), c.number) << c.text;
    }
    EXPECT_TRUE(ZuvelMoney->IsEqual(cur("1.2345"), cur("1.2345")));
    EXPECT_FALSE(ZuvelMoney->IsEqual(cur("1.2345"), cur("1.2346")));
    EXPECT_TRUE(ZuvelMoney->IsEqual(cur("0"), cur("-0")));
}

// share is total × percent / 100 rounded to two places with halves away from zero, and rest is
// total minus share. Example: 33.33 at 33.33% is 11.108889, giving 11.11 and 22.22. Another:
// -10.01 at 50% is -5.005, giving -5.01 and -5.
TEST(ZMoney, ShareValueSplitsTheTotal) {
    const struct {
        const char* total;
        const char* percent;
        const char* share;
        const char* rest;
    } cases[] = {
        {"100", "7", "7", "93"},         {"33.33", "33.33", "11.11", "22.22"}, {"0.01", "50", "0.01", "0"},
        {"-10.01", "50", "-5.01", "-5"}, {"1000", "0", "0", "1000"},
    };
    for (const auto& c : cases) {
        Currency share;
        Currency rest;
        ZuvelMoney->ShareValue(cur(c.total), cur(c.percent), share, rest);
        EXPECT_EQ(share.toString(), QString::fromLatin1(c.share)) << c.total << " x " << c.percent;
        EXPECT_EQ(rest.toString(), QString::fromLatin1(c.rest)) << c.total << " x " << c.percent;
    }
}

// ShowQty mode 1 gives whole packs, mode 2 leftover units, mode 3 both joined with the units
// behind the point, padded to the pack size's digit count, and any other mode 0. So 25 by 12 gives
// 2.01, and 130 by 120 gives 1.010. ReformatQty prints the joined form with separators, the packs
// right-aligned in twelve characters. A pack of 0 gives zeros and an empty string.
TEST(ZMoneyQuantity, ShowQtyAndReformatQty) {
    const struct {
        double quantity;
        double pack;
        double packs;
        double units;
        double joined;
        QString text;
    } cases[] = {
        {25, 12, 2, 1, 2.01, QStringLiteral("           2.01")},
        {24, 12, 2, 0, 2, QStringLiteral("           2.00")},
        {130, 120, 1, 10, 1.01, QStringLiteral("           1.010")},
        {12345, 12, 1028, 9, 1028.09, QStringLiteral("       1,028.09")},
        {5, 0.5, 10, 0, 10, QStringLiteral("          10.00")},
        // No pack size: nothing to split.
        {25, 0, 0, 0, 0, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZuvelMoney->ShowQty(c.quantity, c.pack, 1), c.packs) << c.quantity << "/" << c.pack;
        EXPECT_DOUBLE_EQ(ZuvelMoney->ShowQty(c.quantity, c.pack, 2), c.units) << c.quantity << "/" << c.pack;
        EXPECT_DOUBLE_EQ(ZuvelMoney->ShowQty(c.quantity, c.pack, 3), c.joined) << c.quantity << "/" << c.pack;
        EXPECT_DOUBLE_EQ(ZuvelMoney->ShowQty(c.quantity, c.pack, 4), 0) << c.quantity << "/" << c.pack;
        EXPECT_EQ(ZuvelMoney->ReformatQty(c.quantity, c.pack), c.text) << c.quantity << "/" << c.pack;
    }
}

// Kind 1 reads style1 and kind 2 reads style2; another kind, a zero pack or an unknown style gives
// an empty string. Styles 1 to 4 print the total, packs+units, packs*pack+units or
// packs+units/pack; style 3 with a pack of 1 prints the plain total. Kind 2 styles 5 to 8 append =
// and quantity × factor in six decimals, and a non-numeric factor counts as 1.
TEST(ZMoneyQuantity, ShowSkuQtyByKindAndStyle) {
    const struct {
        int kind;
        int style1;
        int style2;
        int decimals;
        double pack;
        double quantity;
        const char* factor;
        QString expected;
    } cases[] = {
        {1, 1, 0, 0, 12, 25, "1", QStringLiteral("25")},
        {1, 2, 0, 0, 12, 25, "1", QStringLiteral("2+1")},
        {1, 3, 0, 0, 12, 25, "1", QStringLiteral("2*12+1")},
        {1, 4, 0, 0, 12, 25, "1", QStringLiteral("2+1/12")},
        {1, 5, 0, 0, 12, 25, "1", QString()},
        {1, 3, 0, 0, 1, 25, "1", QStringLiteral("25")},
        {1, 1, 0, 0, 12, 1234, "1", QStringLiteral("1,234")},
        {1, 2, 0, 2, 12, 25.5, "1", QStringLiteral("2+1.50")},
        {1, 1, 0, 2, 12, 25.5, "1", QStringLiteral("25.50")},
        {2, 0, 1, 0, 12, 25, "0.5", QStringLiteral("25")},
        {2, 0, 2, 0, 12, 25, "0.5", QStringLiteral("2+1")},
        {2, 0, 3, 0, 12, 25, "0.5", QStringLiteral("2*12+1")},
        {2, 0, 4, 0, 12, 25, "0.5", QStringLiteral("2+1/12")},
        {2, 0, 5, 0, 12, 25, "0.5", QStringLiteral("25=12.500000")},
        {2, 0, 6, 0, 12, 25, "0.5", QStringLiteral("2+1=12.500000")},
        {2, 0, 7, 0, 12, 25, "0.5", QStringLiteral("2*12+1=12.500000")},
        {2, 0, 8, 0, 12, 25, "0.5", QStringLiteral("2+1/12=12.500000")},
        {2, 0, 0, 0, 12, 25, "0.5", QString()},
        {2, 0, 9, 0, 12, 25, "0.5", QString()},
        {2, 0, 5, 0, 12, 25, "abc", QStringLiteral("25=25.000000")},
        {2, 0, 5, 0, 12, 1234, "1", QStringLiteral("1,234=1,234.000000")},
        {3, 1, 1, 0, 12, 25, "1", QString()},
        {1, 1, 1, 0, 0, 25, "1", QString()},
        {2, 1, 5, 0, 0, 25, "1", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZuvelMoney->ShowSkuQty(c.kind, c.style1, c.style2, c.decimals, c.pack, c.quantity,
                                         QString::fromLatin1(c.factor)),
                  c.expected)
            << "kind " << c.kind << " styles " << c.style1 << "/" << c.style2 << " pack " << c.pack;
}

// A Thai character repeats like any other, and a count of zero or below gives an empty string.
TEST(ZMoney, Replicate) {
    EXPECT_EQ(ZuvelMoney->Replicate(u'-', 3), QStringLiteral("---"));
    EXPECT_EQ(ZuvelMoney->Replicate(u'ก', 2), QStringLiteral("กก"));
    EXPECT_EQ(ZuvelMoney->Replicate(u'-', 0), QString());
    EXPECT_EQ(ZuvelMoney->Replicate(u'-', -1), QString());
}

} // namespace
