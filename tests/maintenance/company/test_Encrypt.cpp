// The fixed-width scrambles of passwords and user names work on code-page-874 bytes.

#include "QtPrint.h"
#include "maintenance/ZShCmpny.h"
#include "platform/core/Cp874.h"

#include <gtest/gtest.h>

namespace {

// Pairs the text form and the byte form of one scramble with its fixed output width, so one loop
// checks both scrambles.
struct Scramble {
    const char* name;
    QString (*text)(const QString&);
    QByteArray (*bytes)(const QByteArray&);
    int width;
};

const Scramble kScrambles[] = {{"EncryptPassword", &EncryptPassword, &EncryptPasswordBytes, 8},
                               {"EncryptUserName", &EncryptUserName, &EncryptUserNameBytes, 15}};

} // namespace

TEST(Encrypt, TwiceGivesThePaddedOrCutText) {
    struct Case {
        const char16_t* text;
    };
    // Covers empty text, short text, Thai text, text longer than both widths, text with a space,
    // and mixed text longer than eight characters.
    const Case cases[] = {
        {u""}, {u"abc"}, {u"รหัสผ่าน"}, {u"abcdefghijklmnopqrst"}, {u"สมชาย ใจดี"}, {u"ก1ข2ค3ง4จ5ฉ6ช7ซ8"}};
    for (const Scramble& s : kScrambles) {
        for (const Case& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            const QString once = s.text(text);
            EXPECT_EQ(once.size(), s.width) << s.name;
            // A single pass must not return the plain padded text.
            EXPECT_NE(once, text.leftJustified(s.width, u' ', true)) << s.name << " scrambles";
            // Two passes give back the text padded with spaces or cut to the width; for example,
            // abc at width 8 comes back as abc followed by five spaces.
            EXPECT_EQ(s.text(once), text.leftJustified(s.width, u' ', true)) << s.name;
        }
    }
}

TEST(Encrypt, OnlyTheFirstCharactersCount) {
    // Characters past the width are ignored, and trailing spaces up to the width match the
    // padding.
    EXPECT_EQ(EncryptPassword(QStringLiteral("abcdefghij")), EncryptPassword(QStringLiteral("abcdefgh")));
    EXPECT_EQ(EncryptPassword(QStringLiteral("abc")), EncryptPassword(QStringLiteral("abc     ")));
    EXPECT_EQ(EncryptUserName(QStringLiteral("สมชาย")), EncryptUserName(QStringLiteral("สมชาย          ")));
}

TEST(Encrypt, WorksOnCodePage874Bytes) {
    for (const Scramble& s : kScrambles) {
        // Zero bytes show the key: Thai and Latin letters of the code page, one byte each.
        const QByteArray key = s.bytes(QByteArray(s.width, '\0'));
        ASSERT_EQ(key.size(), s.width) << s.name;
        bool thai = false;
        bool latin = false;
        for (char b : key) {
            const auto u = static_cast<unsigned char>(b);
            // The test counts bytes from 0xA1 to 0xFB as Thai letters of the code page.
            thai = thai || (u >= 0xA1 && u <= 0xFB);
            latin = latin || ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
        }
        EXPECT_TRUE(thai && latin) << s.name;
        // The text form is the byte form decoded from the code page.
        const QString text = QStringLiteral("ทดสอบ");
        QByteArray padded = zv::cp874::encode(text);
        // The five Thai letters encode to five bytes, so three spaces are added for width 8 and
        // ten for width 15; the expected result is the padded bytes XOR the key.
        padded.append(QByteArray(s.width - padded.size(), ' '));
        QByteArray expected(s.width, '\0');
        for (int i = 0; i < s.width; ++i)
            expected[i] = static_cast<char>(padded[i] ^ key[i]);
        // The byte form pads its own input; the text form, re-encoded, must give the same bytes.
        EXPECT_EQ(s.bytes(zv::cp874::encode(text)), expected) << s.name;
        EXPECT_EQ(zv::cp874::encode(s.text(text)), expected) << s.name;
    }
}
