/*
 * These tests check the text helpers from YK_Tools: hex formatting and parsing, hex digit values,
 * character-set membership, and the messages for PC/SC return codes, card status words and system
 * error numbers. Most of them are tables of input and exact expected output, each checked in a
 * loop that tags a failure with its input.
 */
#include "QtPrint.h"
#include "platform/pcsc/YK_Tools.h"

#include <gtest/gtest.h>

using namespace zv::pcsc;

namespace {

TEST(Tools, HexConversions) {
    // The output uses uppercase, two digits per byte and one space between bytes, with no trailing
    // space. Empty input gives a null QString.
    EXPECT_EQ(BytesToHexStr(QByteArray::fromHex("3B6700")), QStringLiteral("3B 67 00"));
    EXPECT_EQ(BytesToHexStr({}), QString());
    EXPECT_EQ(BytesToHexStr(QByteArray::fromHex("ff0a")), QStringLiteral("FF 0A"));
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // Any character that is not a hex digit is skipped, and the remaining digits are paired. An
    // odd count gets a leading zero, so "123" becomes 01 23 and "zz-1g2" keeps 1 and 2, giving
    // 0x12. Spaces do not split bytes: "9 0 00" gives 90 00.
    const Case cases[] = {
        {QStringLiteral("ff ca 00 00 00"), QByteArray::fromHex("FFCA000000")},
        {QStringLiteral("123"), QByteArray::fromHex("0123")},
        {QString(), QByteArray()},
        {QStringLiteral("9 0 00"), QByteArray::fromHex("9000")},
        {QStringLiteral("A"), QByteArray::fromHex("0A")},
        {QStringLiteral("zz-1g2"), QByteArray::fromHex("12")},
        {QStringLiteral("๑๒ 3b"), QByteArray::fromHex("3B")}, // Thai digits are not hex digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexStrToBytes(c.text), c.bytes) << c.text.toStdString();
    EXPECT_EQ(HexDigitValue(u'7'), 7);
    EXPECT_EQ(HexDigitValue(u'b'), 11);
    EXPECT_EQ(HexDigitValue(u'F'), 15);
    // 255 marks a character that is not a hex digit.
    EXPECT_EQ(HexDigitValue(u'G'), 255);
    EXPECT_EQ(HexDigitValue(u' '), 255);
    // '\xE0' is negative where char is signed; the check shows it still finds bit 0xE0.
    TCharSet set;
    set.set(0xE0);
    EXPECT_TRUE(IsInCharSet('\xE0', set));
    EXPECT_FALSE(IsInCharSet('a', set));
}

TEST(Tools, SCardErrorTexts) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // Codes from 0x80100001 to 0x80100031 and from 0x80100065 to 0x8010006F have texts of their
    // own. Codes in the gap, codes past either range and unrelated values fall back to "Unknown
    // error code." The codes exceed INT32_MAX, so they are cast to std::int32_t.
    const Case cases[] = {
        {0, "OK"},
        {0x80100001, "An internal consistency check failed."},
        {0x8010000C, "The operation requires a Smart Card, but no Smart Card is currently in the device."},
        {0x8010001D, "The Smart card resource manager is not running."},
        {0x80100022, "This smart card does not support the requested feature."},
        {0x8010002E, "Cannot find a smart card reader."},
        {0x80100031, "The Smart card resource manager is too busy to complete this operation."},
        {0x80100065,
         "The reader cannot communicate with the card, due to ATR string configuration conflicts."},
        {0x8010006F, "No PIN was presented to the Smart card."},
        {0x80100032, "Unknown error code."},
        {0x80100064, "Unknown error code."},
        {0x80100070, "Unknown error code."},
        {0x80100100, "Unknown error code."},
        {1, "Unknown error code."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SCardErrorText(static_cast<std::int32_t>(c.code)), QLatin1String(c.text))
            << std::hex << c.code;
    // Every code of the two ranges has a text of its own.
    for (std::uint32_t code = 0x80100001; code <= 0x80100031; ++code)
        EXPECT_NE(SCardErrorText(static_cast<std::int32_t>(code)), QStringLiteral("Unknown error code."))
            << std::hex << code;
    for (std::uint32_t code = 0x80100065; code <= 0x8010006F; ++code)
        EXPECT_NE(SCardErrorText(static_cast<std::int32_t>(code)), QStringLiteral("Unknown error code."))
            << std::hex << code;
}

TEST(Tools, StatusWordTexts) {
    struct Case {
        std::uint16_t sw;
        QString text;
    };
    // The texts are compared exactly, including trailing spaces. 61XX reports XX remaining bytes
    // in decimal (0x6113 gives 19). 63CX reports counter X (0x63CF gives 15), while other 63XX
    // words get the general text. 9FXX and 90XX with XX nonzero report XX bytes available. 6CXX
    // reports the expected Le. Only 0x6D00 is known; 0x6D01 is not.
    const Case cases[] = {
        {0x9000, QStringLiteral("OK")},
        {0x9100, QStringLiteral("OK")},
        {0x6200, QStringLiteral("State of non-volatile memory unchanged")},
        {0x6900, QStringLiteral("Command not allowed. ")},
        {0x6A86, QStringLiteral("Wrong parameters P1 or P2.")},
        {0x6B00, QStringLiteral("Wrong parameters P1 or P2.")},
        {0x6F00, QStringLiteral("Unknown error.")},
        {0x6113, QStringLiteral("19 response bytes are still available.")},
        {0x610D, QStringLiteral("13 response bytes are still available.")},
        {0x63C2, QStringLiteral("State of non-volatile memory changed. Counter = 2")},
        {0x63CF, QStringLiteral("State of non-volatile memory changed. Counter = 15")},
        {0x6310, QStringLiteral("State of non-volatile memory changed.")},
        {0x6300, QStringLiteral("State of non-volatile memory changed.")},
        {0x6401, QStringLiteral("State of non-volatile memory unchanged.")},
        {0x9F10, QStringLiteral("OK. 16 response byte(s) available")},
        {0x9001, QStringLiteral("OK. 1 response byte(s) available")},
        {0x91AE, QStringLiteral("DESFire specific error code: ")},
        {0x6C0D, QStringLiteral("Wrong length Le: 13 expected.")},
        {0x6D00, QStringLiteral("Instruction code not supported or invalid.")},
        {0x6D01, QStringLiteral("Unknown error code.")},
        {0x6600, QStringLiteral("Unknown error code.")},
        {0x0000, QStringLiteral("Unknown error code.")},
        {0xA000, QStringLiteral("Unknown error code.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusWordText(c.sw), c.text) << std::hex << c.sw;
}

TEST(Tools, SysErrorTexts) {
    // Known numbers give the system's message with a period added. An unknown number gives
    // "Unknown."
    EXPECT_EQ(SysErrorText(2), QStringLiteral("No such file or directory."));
    EXPECT_EQ(SysErrorText(123456), QStringLiteral("Unknown."));
    EXPECT_TRUE(SysErrorText(32).endsWith(u'.'));
}

} // namespace
