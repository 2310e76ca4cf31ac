// Thai three-level lines: marks above and below their base character, combined upper vowel and
// tone for each printer code page, the KU translation.

#include "invoice/textprint/ThPosPrt.h"
#include "platform/core/Cp874.h"

#include <gtest/gtest.h>

namespace {

QByteArray Tis(const QString& s) {
    return zv::cp874::encode(s);
}

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

TEST(CodePageOf, ExactNamesElseNone) {
    const char* names[] = {"TIS", "IBM", "SUREONE", "SAHAVIRIYA", "NIX60", "NIX50", "KU", "NONE"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TThaiPosPrt::CodePageOf(QLatin1String(names[i])), i) << names[i];
    for (const QString& other : {QStringLiteral("tis"), QStringLiteral("Ku"), QStringLiteral(""),
                                 QStringLiteral("TIS "), QStringLiteral("UTF8")})
        EXPECT_EQ(TThaiPosPrt::CodePageOf(other), TThaiPosPrt::cpNONE) << other.toStdString();
}

TEST(SplitLevels, LatinTextStaysOnTheBaseLine) {
    const TThaiLevels l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, "Total  1,234.50  ");
    EXPECT_EQ(l.Upper, QByteArray());
    EXPECT_EQ(l.Base, QByteArray("Total  1,234.50"));
    EXPECT_EQ(l.Lower, QByteArray());
}

// The combined byte of each upper vowel with each tone, on every code page that combines.
TEST(SplitLevels, UpperVowelAndToneCombinePerCodePage) {
    struct Table {
        std::uint8_t codePage;
        const char* d1; // with E8 E9 EA EB
        const char* d4; // with E8 E9 EA EB EC
        const char* d5;
        const char* d6;
        const char* d7;
    };
    const Table tables[] = {
        {TThaiPosPrt::cpTIS, "92939495", "969798999A", "9B9C9D9E", "DBDCDDDE", "FBFCFDFE"},
        {TThaiPosPrt::cpIBM, "81828384", "8B8C8D8E8F", "90919293", "95969798", "9A9B9C9D"},
        {TThaiPosPrt::cpSUREONE, "80818283", "9091929394", "84858687", "88898A8B", "8C8D8E8F"},
        {TThaiPosPrt::cpSAHAVIRIYA, "80818283", "9091929394", "84858687", "88898A8B", "8C8D8E8F"},
        {TThaiPosPrt::cpNIX60, "9C9D9E9F", "8B8C8D8E8F", "90919293", "94959697", "98999A9B"},
        {TThaiPosPrt::cpNIX50, "80818283", "8485868788", "898A8B8C", "8D8E8F90", "91929394"},
    };
    for (const Table& t : tables) {
        const std::pair<unsigned char, const char*> vowels[] = {
            {0xD1, t.d1}, {0xD4, t.d4}, {0xD5, t.d5}, {0xD6, t.d6}, {0xD7, t.d7}};
        for (const auto& [vowel, combined] : vowels) {
            const QByteArray expected = Hex(combined);
            for (int k = 0; k < expected.size(); ++k) {
                // ก + vowel + tone, then ว
                const QByteArray text = QByteArray("\xA1") + char(vowel) + char(0xE8 + k) + "\xC7";
                const TThaiLevels l = TThaiPosPrt::SplitLevels(t.codePage, text);
                EXPECT_EQ(l.Base, QByteArray("\xA1\xC7")) << int(t.codePage);
                EXPECT_EQ(l.Upper.toHex(), expected.mid(k, 1).toHex())
                    << "code page " << int(t.codePage) << " vowel " << int(vowel) << " tone " << k;
                EXPECT_EQ(l.Lower, QByteArray());
            }
        }
        // Thanthakhat combines with sara i only; elsewhere the tone replaces the vowel.
        EXPECT_EQ(TThaiPosPrt::ComposeTone(t.codePage, 0xD1, 0xEC), 0xEC);
        EXPECT_EQ(TThaiPosPrt::ComposeTone(t.codePage, 0xE7, 0xE8), 0xE8);
        EXPECT_EQ(TThaiPosPrt::ComposeTone(t.codePage, ' ', 0xE9), 0xE9);
    }
}

TEST(SplitLevels, WithoutCombiningTheToneReplacesTheVowel) {
    const QByteArray text = Tis(QStringLiteral("กิ่ว"));
    EXPECT_EQ(TThaiPosPrt::SplitLevels(TThaiPosPrt::cpNONE, text).Upper, Hex("E8"));
    EXPECT_EQ(TThaiPosPrt::SplitLevels(TThaiPosPrt::cpIBM, text).Upper, Hex("8B"));
    EXPECT_EQ(TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, text).Upper, Hex("96"));
}

TEST(SplitLevels, LowerVowelsToneAndSaraAm) {
    // ปู่: sara uu below, mai ek above, both in column 1.
    TThaiLevels l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, Tis(QStringLiteral("ปู่")));
    EXPECT_EQ(l.Base, Tis(QStringLiteral("ป")));
    EXPECT_EQ(l.Lower, Hex("D9"));
    EXPECT_EQ(l.Upper, Hex("E8"));
    // น้ำ: the tone sits above น; sara am (D3) is a base character of its own column.
    l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, Tis(QStringLiteral("น้ำ")));
    EXPECT_EQ(l.Base, Tis(QStringLiteral("นำ")));
    EXPECT_EQ(l.Upper, Hex("E9"));
    EXPECT_EQ(l.Lower, QByteArray());
}

TEST(SplitLevels, MarksAreGivenBackAtTwoBlanks) {
    // นี้ + two blanks + X: X keeps its column 6.
    TThaiLevels l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, Tis(QStringLiteral("นี้  X")));
    EXPECT_EQ(l.Base, Tis(QStringLiteral("น")) + QByteArray("    X"));
    EXPECT_EQ(l.Upper, Hex("9C"));
    // With one blank X moves left by the two marks.
    l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, Tis(QStringLiteral("นี้ X")));
    EXPECT_EQ(l.Base, Tis(QStringLiteral("น")) + QByteArray(" X"));
}

TEST(SplitLevels, AMarkWithoutABaseIsDroppedButCounted) {
    const QByteArray text = QByteArray("\xE8") + "  X";
    const TThaiLevels l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpTIS, text);
    EXPECT_EQ(l.Upper, QByteArray());
    EXPECT_EQ(l.Base, QByteArray("   X"));
}

TEST(SplitLevels, KuTranslatesEveryHighByte) {
    // Thai digits become Arabic digits; the combined byte 96 becomes EE.
    TThaiLevels l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpKU, Hex("F0F1F2F3F4F5F6F7F8F9"));
    EXPECT_EQ(l.Base, QByteArray("0123456789"));
    l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpKU, Tis(QStringLiteral("กิ่ว")));
    EXPECT_EQ(l.Upper, Hex("EE"));
    EXPECT_EQ(l.Base, Hex("A1C4")) << "ก stays A1, ว (C7) becomes C4";
    l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpKU, Tis(QStringLiteral("ปู่")));
    EXPECT_EQ(l.Lower, Hex("D8"));
    EXPECT_EQ(l.Upper, Hex("E0")) << "mai ek E8 through the table";
    // Bytes below 80 are never translated; the printer's gaps become blanks (then trimmed).
    l = TThaiPosPrt::SplitLevels(TThaiPosPrt::cpKU, QByteArray("A\xA3z"));
    EXPECT_EQ(l.Base, QByteArray("A z"));
}

} // namespace
