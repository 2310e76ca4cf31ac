/*
 * Tests Format, the printf-like formatter over a QList<TVariant>, along with FloatToStr and
 * FormatFloat and their use of the global FormatSettings. Table rows pair a format and arguments
 * with the expected text, and error rows expect EConvertError with an exact message. The
 * FormatSettingsTest fixture copies the settings in SetUp and restores them in TearDown, so
 * separator or currency changes cannot leak into later tests.
 */
#include "QtPrint.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// One row of the Substitutes table. The args are TVariants, so a row can mix strings, integers,
// doubles, Currency and Null.
struct FormatCase {
    const char* fmt;
    QList<TVariant> args;
    const char* expected;
};

TEST(Format, Substitutes) {
    // In these rows a width never cuts text (%1s); only precision does (%.2s). %u and %x show
    // negatives as 32-bit unsigned, so -1 gives 4294967295 and FFFFFFFF. %f with no precision uses
    // two decimals. Halves round away from zero (2.5 to 3, -2.5 to -3), and -0.001 at two places
    // prints with no sign. 1.005 is expected as 1.01 even though the nearest double lies just
    // below it. Currency.fromRaw holds four implied decimals, so raw 12345 is 1.2345, giving 1.23
    // at %.2f and 1.235 at %.3f.
    const FormatCase cases[] = {
        {"%s", {"abc"}, "abc"},
        {"%5s|", {"ab"}, "   ab|"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%1s", {"abc"}, "abc"},
        {"%s", {TVariant::Null()}, ""},
        {"%s", {TVariant()}, ""},
        {"%s", {42}, "42"},
        {"%s", {QStringLiteral("ใบกำกับภาษี")}, "ใบกำกับภาษี"},
        {"%d", {42}, "42"},
        {"%4.4d", {42}, "0042"},
        {"%.4d", {-42}, "-0042"},
        {"%6d", {-42}, "   -42"},
        {"%-6d|", {42}, "42    |"},
        {"%d", {std::int64_t(-9223372036854775807LL - 1)}, "-9223372036854775808"},
        {"%u", {-1}, "4294967295"},
        {"%u", {7}, "7"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%D", {7}, "7"},
        {"%f", {1.005}, "1.01"},
        {"%.3f", {2.0}, "2.000"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%.2f", {-0.001}, "0.00"},
        {"%.2f", {Currency::fromRaw(12345)}, "1.23"},
        {"%.3f", {Currency::fromRaw(12345)}, "1.235"},
        {"%.3f", {Currency::fromRaw(-12345)}, "-1.235"},
        {"%f", {7}, "7.00"},
        {"%8.1f|", {-3.14159}, "    -3.1|"},
        {"%12.2n", {1234.5}, "    1,234.50"},
        {"%n", {-1234567.891}, "-1,234,567.89"},
        {"%.0n", {999.5}, "1,000"},
        {"%n", {0.0}, "0.00"},
        {"%.2n", {Currency::fromRaw(9223372036854775807LL)}, "922,337,203,685,477.58"},
        {"%m", {Currency::fromRaw(12345000)}, "฿1,234.50"},
        {"%m", {-5}, "-฿5.00"},
        {"%.0m", {2.5}, "฿3"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%.1e", {0.0}, "0E+000"},
        {"%g", {2.0}, "2"},
        {"%g", {0.5}, "0.5"},
        {"%.2g", {123456789.123456789}, "1.2E008"},
        {"%.15g", {123456789.123456789}, "123456789.123457"},
        {"%g", {1e-6}, "1E-006"},
        {"%d%%", {50}, "50%"},
        {"%%s", {}, "%s"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%1:s %s", {"a", "b", "c"}, "b c"},
        {"%0:s-%0:s", {"x"}, "x-x"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {5, 42}, "42   |"},
        {"%.*f", {3, 1.5}, "1.500"},
        {"%*.*f", {7, 1, 2.25}, "    2.3"},
        {"%s and %s", {"%s", "x"}, "%s and x"},
        {"%s", {"100%"}, "100%"},
        {"%s%d", {"%d", 1}, "%d1"},
        {"", {}, ""},
        {"no args", {}, "no args"},
        {"extra", {1, 2}, "extra"},
    };
    // An index such as %1: moves the argument position, so a following plain %s takes the next
    // one: "%1:s %s" with a, b, c gives "b c". %* takes width or precision from the list before
    // the value. Arguments are inserted as text and not rescanned, so a %s inside an argument
    // stays literal. Unused extra arguments are ignored.
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST(Format, InitializerListOverload) {
    // The braced-list overload builds the argument list in place.
    EXPECT_EQ(Format(QStringLiteral("%s=%d"), {"n", 3}), QStringLiteral("n=3"));
}

// One row of the error table. The message is the full expected EConvertError text.
struct ErrorCase {
    const char* fmt;
    QList<TVariant> args;
    const char* message;
};

TEST(Format, BadFormatsAndMissingArgumentsThrow) {
    // Kind mismatches and malformed specifiers all share the "invalid or incompatible" message.
    // Such specifiers include a bare trailing %, a width with no type and a non-integer *
    // argument. Running out of arguments, even for a * width, gives "No argument". In the last row
    // the quoted format is expected without its closing " %s".
    const ErrorCase cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {"12"}, "Format '%d' invalid or incompatible with argument"},
        {"%x", {Currency::fromInt(1)}, "Format '%x' invalid or incompatible with argument"},
        {"%f", {"x"}, "Format '%f' invalid or incompatible with argument"},
        {"%n", {TVariant::Null()}, "Format '%n' invalid or incompatible with argument"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc%", {}, "Format 'abc%' invalid or incompatible with argument"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
        {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%s %s", {"a"}, "No argument for format '%s %s'"},
        {"%2:s", {"a"}, "No argument for format '%2:s'"},
        {"%d", {}, "No argument for format '%d'"},
        {"%*d", {5}, "No argument for format '%*d'"},
        {"a long format text that goes on %s",
         {},
         "No argument for format 'a long format text that goes on'"},
    };
    for (const auto& c : cases) {
        try {
            Format(QString::fromUtf8(c.fmt), c.args);
            // Reaching this line means nothing was thrown. An exception of any other type escapes
            // the catch and fails the test on its own.
            ADD_FAILURE() << "no error for " << c.fmt;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// Up to 15 significant digits are shown, so 1/3 prints fifteen 3s and 0.1 + 0.2 prints 0.3.
// Exponents have no padding or plus sign. A 15-digit integer stays plain while 1e15 switches to
// 1E15, and 0.0001 stays plain while 1e-5 becomes 1E-5.
TEST(Format, FloatToStr) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {-2.5, "-2.5"},
        {0, "0"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.text)) << c.value;
}

// Copies the global settings before each test and writes them back after it, whether or not the
// test's expectations passed.
class FormatSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = FormatSettings(); }
    void TearDown() override { FormatSettings() = m_saved; }

private:
    TFormatSettings m_saved;
};

TEST_F(FormatSettingsTest, SeparatorsComeFromTheSettings) {
    // With the separators swapped, %n, FloatToStr and the FormatFloat picture all take the decimal
    // and thousand characters from the settings. The literal "," and "." in the picture are read
    // as placeholders, not as output.
    FormatSettings().DecimalSeparator = u',';
    FormatSettings().ThousandSeparator = u'.';
    EXPECT_EQ(Format(QStringLiteral("%n"), {1234.5}), QStringLiteral("1.234,50"));
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
}

TEST_F(FormatSettingsTest, CurrencyPlacement) {
    FormatSettings().CurrencyString = QStringLiteral("THB");
    // As the two expectations show, CurrencyFormat 3 puts the currency string after the amount
    // with a space. NegCurrFormat 0 wraps negatives in parentheses with the string in front.
    FormatSettings().CurrencyFormat = 3;
    FormatSettings().NegCurrFormat = 0;
    EXPECT_EQ(Format(QStringLiteral("%m"), {1.5}), QStringLiteral("1.50 THB"));
    EXPECT_EQ(Format(QStringLiteral("%m"), {-1.5}), QStringLiteral("(THB1.50)"));
}

} // namespace
