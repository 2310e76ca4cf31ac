// Printer command texts and the printer profile of PrtParam.ini.

#include "DialogRecorder.h"
#include "Raised.h"
#include "TempEnv.h"
#include "invoice/textprint/ZHex.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

TEST(TextToCommand, NotationGivesTheBytes) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u"AB<CR><LF>"_s, Hex("41420D0A")},
        {u"<ESC>3<24>"_s, Hex("1B3318")},
        {u"<1bH><64>"_s, Hex("1B40")},
        {u"<300>"_s, Hex("2C")},
        {u"<>X"_s, Hex("58")},
        {u"X<ESC"_s, Hex("58")},
        {u"<NUL>"_s, Hex("00")},
        {u"<nul><NUL>A"_s, Hex("000041")},
        {u"<sp>"_s, Hex("20")},
        {u"<FFH>"_s, Hex("FF")},
        {u"<FF>"_s, Hex("0C")},
        {u"<CR>"_s, Hex("0D")},
        {u"<CRH>"_s, Hex("0C")},
        {u"<256>"_s, Hex("00")},
        {u"<-1>"_s, Hex("FF")},
        {u"<H>"_s, Hex("00")},
        {u"<US><DEL H>"_s, Hex("1FDE")}, // D and E are hex digits, L and the blank are skipped
        {u"<60><3EH>"_s, Hex("3C3E")},
        {u"a b"_s, Hex("612062")},
        {u"ไทย"_s, Hex("E4B7C2")},
        {QString(), QByteArray()},
    };
    TZuvelHex hex;
    for (const Case& c : cases)
        EXPECT_EQ(hex.TextToCommand(c.text).toHex(' '), c.bytes.toHex(' ')) << c.text.toStdString();
}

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

TEST(TextToCommand, AWordThatIsNoNumberIsAConversionError) {
    TZuvelHex hex;
    // A second "<" inside a word stays in the word.
    for (const QString& text :
         {u"<ESC1>"_s, u"<1 2>"_s, u"<SPACE>"_s, u"A<X>"_s, u"<99999999999>"_s, u"<<60>"_s})
        EXPECT_THROW(hex.TextToCommand(text), zv::EConvertError) << text.toStdString();
}

TEST(HexToInt, SkipsWhatIsNotADigit) {
    TZuvelHex hex;
    EXPECT_EQ(hex.HexToInt(u"1B"_s), 27);
    EXPECT_EQ(hex.HexToInt(u"F F"_s), 255);
    EXPECT_EQ(hex.HexToInt(u"XYZ"_s), 0);
    EXPECT_EQ(hex.HexToInt(u"100"_s) & 0xFF, 0);
}

class ProfileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& content) { return env.writeFile(u"program/PrtParam.ini"_s, content); }
    zvtest::TempEnv env;
};

TEST_F(ProfileTest, KeysConvertMissingKeysTakeTheDefaults) {
    const QString path =
        write("[Printer.LX]\r\nInitCmd=<ESC>@\r\nFormFeed=<FF>\r\nEndOf3rdLine=<CR><LF><LF>\r\n"
              "EndOfLine=\r\nSelectBold=<ESC>E\r\n");
    TPrinterProfile profile;
    QString error;
    ASSERT_TRUE(ReadPrinterProfile(path, u"Printer.LX"_s, profile, error)) << error.toStdString();
    EXPECT_EQ(profile[TPrinterProfile::InitCmd], Hex("1B40"));
    EXPECT_EQ(profile[TPrinterProfile::FormFeed], Hex("0C"));
    EXPECT_EQ(profile[TPrinterProfile::EndOf3rdLine], Hex("0D0A0A"));
    EXPECT_EQ(profile[TPrinterProfile::EndOfLine], QByteArray())
        << "a key present but empty gives no line end";
    EXPECT_EQ(profile[TPrinterProfile::SelectBold], Hex("1B45"));
    EXPECT_EQ(profile[TPrinterProfile::EndJob], QByteArray());

    TPrinterProfile missing;
    ASSERT_TRUE(ReadPrinterProfile(path, u"Printer.Other"_s, missing, error));
    EXPECT_EQ(missing[TPrinterProfile::EndOfLine], Hex("0D0A"));
    EXPECT_EQ(missing[TPrinterProfile::EndOf3rdLine], Hex("0D0A"));
    EXPECT_EQ(missing[TPrinterProfile::InitCmd], QByteArray());
}

TEST_F(ProfileTest, ABadWordNamesSectionAndKeyAndLeavesTheProfile) {
    const QString path = write("[Printer.LX]\nInitCmd=<ESC>@\nLineSpace=<ESC>3<1 2>\n");
    TPrinterProfile profile;
    profile[TPrinterProfile::InitCmd] = "kept";
    QString error;
    EXPECT_FALSE(ReadPrinterProfile(path, u"Printer.LX"_s, profile, error));
    EXPECT_TRUE(error.contains(u"[Printer.LX]"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"LineSpace"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"1 2"_s)) << error.toStdString();
    EXPECT_EQ(profile[TPrinterProfile::InitCmd], QByteArray("kept"));
}

} // namespace
