/*
 * Checks zv::cp874 against glibc's CP874 iconv converter and against fixed cases. Every byte the
 * converter accepts must decode to the same code point. Every byte it rejects maps to U+F700 plus
 * the byte, so all 256 bytes decode and encode back unchanged. Encoding turns characters outside
 * the page into '?'. decodeAuto chooses between UTF-8 and the code page, and readTextFile applies
 * the same choice to a file's bytes.
 */
#include "QtPrint.h"
#include "platform/core/Cp874.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>

namespace cp874 = zv::cp874;

namespace {

// The code point glibc's CP874 converter gives a byte; -1 when it rejects the byte.
int iconvDecode(iconv_t cd, unsigned char byte) {
    // Resets the converter's state, so a rejected byte cannot affect the next call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // A successful conversion of one byte gives exactly one UTF-32 unit, which is four bytes; any
    // other output length is treated as a rejection.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || sizeof out - outLeft != 4)
        return -1;
    // Assembles the little-endian unit; for example, the bytes 01 0E 00 00 give 0x0E01.
    return out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
}

TEST(Cp874, EveryByteMatchesIconvOrTheReservedArea) {
    iconv_t cd = iconv_open("UTF-32LE", "CP874");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP874 converter";
    QList<int> undefined;
    for (int b = 0; b < 256; ++b) {
        const int expected = iconvDecode(cd, static_cast<unsigned char>(b));
        const QChar got = cp874::decodeByte(static_cast<unsigned char>(b));
        if (expected >= 0) {
            EXPECT_EQ(got.unicode(), expected) << "byte " << b;
        } else {
            undefined << b;
            // Bytes the converter rejects decode into the private-use range; for example, byte
            // 0xDB gives U+F7DB.
            EXPECT_EQ(got.unicode(), 0xF700 + b) << "byte " << b;
        }
        // encodeChar must return the original byte for every decoded character, the private-use
        // ones included.
        EXPECT_EQ(cp874::encodeChar(got), b) << "byte " << b;
        EXPECT_EQ(cp874::decode(QByteArray(1, static_cast<char>(b))), QString(got)) << "byte " << b;
    }
    iconv_close(cd);
    const QList<int> reserved = {0x81, 0x82, 0x83, 0x84, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
                                 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
                                 0x9F, 0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF};
    // The rejected bytes must match this list exactly, so a change in either the mapping or the
    // converter fails here.
    EXPECT_EQ(undefined, reserved);
}

TEST(Cp874, RoundTripsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(cp874::encode(cp874::decode(all)), all);
}

// A character outside the BMP arrives as a surrogate pair but must become a single '?'. U+F741 is
// refused because byte 0x41 has a normal mapping, so only U+F700 plus a rejected byte encodes back
// to that byte.
TEST(Cp874, EncodesThaiAndReplacesTheRest) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("ใบกำกับภาษี"), QByteArray("\xE3\xBA\xA1\xD3\xA1\xD1\xBA\xC0\xD2\xC9\xD5")},
        {QStringLiteral("฿1€…"), QByteArray("\xDF"
                                            "1\x80\x85")},
        {QStringLiteral("中a"), QByteArray("?a")},
        {QStringLiteral("é"), QByteArray("?")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QByteArray("?")}, // one character outside the BMP
        {QString(QChar(0xF700 + 0x41)), QByteArray("?")},         // not one of the undefined bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp874::encode(c.text), c.bytes) << c.text.toStdString();
    EXPECT_EQ(cp874::decode(QByteArray("\xE3\xBA\xA1\xD3\xA1\xD1\xBA\xC0\xD2\xC9\xD5")),
              QStringLiteral("ใบกำกับภาษี"));
}

// Overlong forms, encoded surrogates, values above U+10FFFF, truncated sequences, a bad
// continuation byte and 0xFF are all invalid; empty input counts as valid.
TEST(Cp874, Utf8Detection) {
    const struct {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {QByteArray("abc"), true},
        {QByteArray("\xC3\xA9"), true},
        {QByteArray("\xE0\xB8\x81"), true},
        {QByteArray("\xF0\x9F\x98\x80"), true},
        {QByteArray(), true},
        {QByteArray("\xA1"), false},
        {QByteArray("\xC0\xAF"), false},
        {QByteArray("\xE0\x80\xAF"), false},
        {QByteArray("\xED\xA0\x80"), false},
        {QByteArray("\xF4\x90\x80\x80"), false},
        {QByteArray("\xE0\xB8"), false},
        {QByteArray("\xC3\x28"), false},
        {QByteArray("\xFF"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp874::isValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
}

// A BOM forces UTF-8 and is dropped. Otherwise valid UTF-8 is used only when every character it
// yields exists in the code page, with the U+F700 range counting. In every other case the bytes
// are read as code page 874.
TEST(Cp874, DecodeAutoAndReadTextFile) {
    EXPECT_EQ(cp874::decodeAuto(QByteArray("\xEF\xBB\xBF\xE0\xB8\x81")), QStringLiteral("ก"));
    EXPECT_EQ(cp874::decodeAuto(QByteArray("\xE0\xB8\x81")), QStringLiteral("ก"));
    EXPECT_EQ(cp874::decodeAuto(QByteArray("\xA1\xD2")), QStringLiteral("กา"));
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        // code-page words that happen to be valid UTF-8
        {QByteArray("\xC5\xBA"), QStringLiteral("ลบ")},
        {QByteArray("\xC3\xB6"), QStringLiteral("รถ")},
        {QByteArray("\xE1\xB4\xA7"), QStringLiteral("แดง")},
        {QByteArray("abc \xC5\xBA\r\n"), QStringLiteral("abc ลบ\r\n")},
        // UTF-8 holding only code-page characters
        {QByteArray("\xE0\xB8\x81\xE0\xB8\xB2 \xE2\x82\xAC \xC2\xA0 \xE0\xB9\x9B"),
         QStringLiteral("กา € \u00A0 ๛")},
        {QByteArray("\xEF\x9C\x80"), QString(QChar(0xF700))},
        // with a BOM UTF-8 whatever it holds
        {QByteArray("\xEF\xBB\xBF\xC5\xBA"), QStringLiteral("ź")},
        {QByteArray("\xEF\xBB\xBF"), QString()},
        // characters outside the code page: read as code page 874 (the bytes survive)
        {QByteArray("\xC3\xA9"), cp874::decode(QByteArray("\xC3\xA9"))},
        {QByteArray("\xF0\x9F\x98\x80"), cp874::decode(QByteArray("\xF0\x9F\x98\x80"))},
        {QByteArray("plain"), QStringLiteral("plain")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp874::decodeAuto(c.bytes), c.text) << c.bytes.toHex().toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("thai.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xA1\xD2\r\n");
    f.close();
    QString text;
    EXPECT_TRUE(cp874::readTextFile(path, text));
    EXPECT_EQ(text, QStringLiteral("กา\r\n"));
    QString untouched = QStringLiteral("keep");
    // A failed read returns false and leaves the output string as it was.
    EXPECT_FALSE(cp874::readTextFile(dir.filePath(QStringLiteral("missing.txt")), untouched));
    EXPECT_EQ(untouched, QStringLiteral("keep"));
}

} // namespace
