// Printer command texts and the printer profile of PrtParam.ini.

#include "DialogRecorder.h"
#include "Raised.h"
#include "TempEnv.h"
#include "invoice/textprint/ZHex.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Turns a hex digit string into bytes, so each expected case reads as the codes sent to the
// printer.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// A word in angle brackets is a control name, a decimal number or, with a trailing H, hex; text
// outside brackets passes through. Numbers keep only their low byte, so <300> gives 300 - 256 =
// 44, 0x2C, and <-1> gives 0xFF. <FF> is the form-feed name, 0x0C, but <FFH> is hex 0xFF. In <CRH>
// the R is skipped and C alone gives 0x0C. An empty word, or an unclosed one at the end, adds
// nothing, and the Thai text gives one byte per character.
TEST(TextToCommand, NotationGivesTheBytes) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("AB<CR><LF>"), Hex("41420D0A")},
        {QStringLiteral("<ESC>3<24>"), Hex("1B3318")},
        {QStringLiteral("<1bH><64>"), Hex("1B40")},
        {QStringLiteral("<300>"), Hex("2C")},
        {QStringLiteral("<>X"), Hex("58")},
        {QStringLiteral("X<ESC"), Hex("58")},
        {QStringLiteral("<NUL>"), Hex("00")},
        {QStringLiteral("<nul><NUL>A"), Hex("000041")},
        {QStringLiteral("<sp>"), Hex("20")},
        {QStringLiteral("<FFH>"), Hex("FF")},
        {QStringLiteral("<FF>"), Hex("0C")},
        {QStringLiteral("<CR>"), Hex("0D")},
        {QStringLiteral("<CRH>"), Hex("0C")},
        {QStringLiteral("<256>"), Hex("00")},
        {QStringLiteral("<-1>"), Hex("FF")},
        {QStringLiteral("<H>"), Hex("00")},
        {QStringLiteral("<US><DEL H>"), Hex("1FDE")}, // D and E are hex digits, L and the blank are skipped
        {QStringLiteral("<60><3EH>"), Hex("3C3E")},
        {QStringLiteral("a b"), Hex("612062")},
        {QStringLiteral("ไทย"), Hex("E4B7C2")},
        {QString(), QByteArray()},
    };
    TZuvelHex hex;
    for (const Case& c : cases)
        EXPECT_EQ(hex.TextToCommand(c.text).toHex(' '), c.bytes.toHex(' ')) << c.text.toStdString();
}

// The 33 names map to the byte values 0 to 32 in list order, so the array index is the expected
// byte.
TEST(TextToCommand, EveryControlNameInOrder) {
    const char* names[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP"};
    TZuvelHex hex;
    for (int i = 0; i < 33; ++i) {
        const QByteArray bytes = hex.TextToCommand(u'<' + QLatin1String(names[i]) + u'>');
        ASSERT_EQ(bytes.size(), 1) << names[i];
        EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), i) << names[i];
    }
}

// Without H, a word must be a known name or a whole decimal number. A name with a digit, digits
// around a blank, an unknown name and an eleven-digit number all throw EConvertError.
TEST(TextToCommand, AWordThatIsNoNumberIsAConversionError) {
    TZuvelHex hex;
    // A second "<" inside a word stays in the word.
    for (const QString& text :
         {QStringLiteral("<ESC1>"), QStringLiteral("<1 2>"), QStringLiteral("<SPACE>"),
          QStringLiteral("A<X>"), QStringLiteral("<99999999999>"), QStringLiteral("<<60>")})
        EXPECT_THROW(hex.TextToCommand(text), zv::EConvertError) << text.toStdString();
}

// HexToInt reads only hex digits and skips everything else, so F F is 0xFF and XYZ, which has no
// digit, is 0. The last check keeps the low byte of 0x100, which is 0.
TEST(HexToInt, SkipsWhatIsNotADigit) {
    TZuvelHex hex;
    EXPECT_EQ(hex.HexToInt(QStringLiteral("1B")), 27);
    EXPECT_EQ(hex.HexToInt(QStringLiteral("F F")), 255);
    EXPECT_EQ(hex.HexToInt(QStringLiteral("XYZ")), 0);
    EXPECT_EQ(hex.HexToInt(QStringLiteral("100")) & 0xFF, 0);
}

// Each test writes its own PrtParam.ini under the program folder of a temporary environment and
// reads it back by path.
class ProfileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& content) {
        return env.writeFile(QStringLiteral("program/PrtParam.ini"), content);
    }
    zvtest::TempEnv env;
};

TEST_F(ProfileTest, KeysConvertMissingKeysTakeTheDefaults) {
    const QString path =
        write("[Printer.LX]\r\nInitCmd=<ESC>@\r\nFormFeed=<FF>\r\nEndOf3rdLine=<CR><LF><LF>\r\n"
              "EndOfLine=\r\nSelectBold=<ESC>E\r\n");
    TPrinterProfile profile;
    QString error;
    ASSERT_TRUE(ReadPrinterProfile(path, QStringLiteral("Printer.LX"), profile, error))
        << error.toStdString();
    EXPECT_EQ(profile[TPrinterProfile::InitCmd], Hex("1B40"));
    EXPECT_EQ(profile[TPrinterProfile::FormFeed], Hex("0C"));
    EXPECT_EQ(profile[TPrinterProfile::EndOf3rdLine], Hex("0D0A0A"));
    EXPECT_EQ(profile[TPrinterProfile::EndOfLine], QByteArray())
        << "a key present but empty gives no line end";
    EXPECT_EQ(profile[TPrinterProfile::SelectBold], Hex("1B45"));
    EXPECT_EQ(profile[TPrinterProfile::EndJob], QByteArray());

    // A section that is not in the file still reads successfully: both line ends fall back to CR
    // LF and the other commands stay empty.
    TPrinterProfile missing;
    ASSERT_TRUE(ReadPrinterProfile(path, QStringLiteral("Printer.Other"), missing, error));
    EXPECT_EQ(missing[TPrinterProfile::EndOfLine], Hex("0D0A"));
    EXPECT_EQ(missing[TPrinterProfile::EndOf3rdLine], Hex("0D0A"));
    EXPECT_EQ(missing[TPrinterProfile::InitCmd], QByteArray());
}

// A word that fails to convert makes the read fail, with a message naming the section, the key and
// the word. The profile passed in keeps its earlier content, here the marker in InitCmd, even
// though the file's InitCmd would have converted.
TEST_F(ProfileTest, ABadWordNamesSectionAndKeyAndLeavesTheProfile) {
    const QString path = write("[Printer.LX]\nInitCmd=<ESC>@\nLineSpace=<ESC>3<1 2>\n");
    TPrinterProfile profile;
    profile[TPrinterProfile::InitCmd] = "kept";
    QString error;
    EXPECT_FALSE(ReadPrinterProfile(path, QStringLiteral("Printer.LX"), profile, error));
    EXPECT_TRUE(error.contains(QStringLiteral("[Printer.LX]"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("LineSpace"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("1 2"))) << error.toStdString();
    EXPECT_EQ(profile[TPrinterProfile::InitCmd], QByteArray("kept"));
}

} // namespace
