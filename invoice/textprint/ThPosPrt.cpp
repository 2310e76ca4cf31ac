/*
 * Lays out a line of code-page-874 Thai bytes on three printer rows: marks above, base characters,
 * and marks below. Each byte is classed by a table built at compile time. A base byte advances the
 * column, and a mark lands on the column of the base byte before it. A tone mark that meets a
 * vowel already above is merged into one printer byte from the code page's combining table. For
 * the KU code page the finished rows are then mapped byte by byte through the KU table.
 */
#include "invoice/textprint/ThPosPrt.h"

#include <array>

namespace {

// The names are listed in CodePage enum order, and CodePageOf returns the index of the match, so
// the two must stay in step.
const char* const kNames[] = {"TIS", "IBM", "SUREONE", "SAHAVIRIYA", "NIX60", "NIX50", "KU", "NONE"};

// Combined bytes per code page, by upper vowel: D1, D4, D5, D6, D7 with the tones E8..EB (EC for
// D4 only); 0 where there is none.
struct Combining {
    unsigned char d1[4], d4[5], d5[4], d6[4], d7[4];
};

constexpr Combining kTis{{0x92, 0x93, 0x94, 0x95},
                         {0x96, 0x97, 0x98, 0x99, 0x9A},
                         {0x9B, 0x9C, 0x9D, 0x9E},
                         {0xDB, 0xDC, 0xDD, 0xDE},
                         {0xFB, 0xFC, 0xFD, 0xFE}};
constexpr Combining kIbm{{0x81, 0x82, 0x83, 0x84},
                         {0x8B, 0x8C, 0x8D, 0x8E, 0x8F},
                         {0x90, 0x91, 0x92, 0x93},
                         {0x95, 0x96, 0x97, 0x98},
                         {0x9A, 0x9B, 0x9C, 0x9D}};
constexpr Combining kSureOne{{0x80, 0x81, 0x82, 0x83},
                             {0x90, 0x91, 0x92, 0x93, 0x94},
                             {0x84, 0x85, 0x86, 0x87},
                             {0x88, 0x89, 0x8A, 0x8B},
                             {0x8C, 0x8D, 0x8E, 0x8F}};
constexpr Combining kNix60{{0x9C, 0x9D, 0x9E, 0x9F},
                           {0x8B, 0x8C, 0x8D, 0x8E, 0x8F},
                           {0x90, 0x91, 0x92, 0x93},
                           {0x94, 0x95, 0x96, 0x97},
                           {0x98, 0x99, 0x9A, 0x9B}};
constexpr Combining kNix50{{0x80, 0x81, 0x82, 0x83},
                           {0x84, 0x85, 0x86, 0x87, 0x88},
                           {0x89, 0x8A, 0x8B, 0x8C},
                           {0x8D, 0x8E, 0x8F, 0x90},
                           {0x91, 0x92, 0x93, 0x94}};

// KU shares the TIS combining bytes because its rows are translated afterwards, and SAHAVIRIYA
// shares SUREONE's. NONE and any unknown value give nullptr, which leaves tones as they are.
const Combining* TableOf(std::uint8_t codePage) {
    switch (codePage) {
    case TThaiPosPrt::cpTIS:
    case TThaiPosPrt::cpKU:
        return &kTis;
    case TThaiPosPrt::cpIBM:
        return &kIbm;
    case TThaiPosPrt::cpSUREONE:
    case TThaiPosPrt::cpSAHAVIRIYA:
        return &kSureOne;
    case TThaiPosPrt::cpNIX60:
        return &kNix60;
    case TThaiPosPrt::cpNIX50:
        return &kNix50;
    default:
        return nullptr;
    }
}

// Bytes 80..FF of the KU printer.
constexpr std::array<unsigned char, 128> kKu = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, // 8_
    0x90, 0x91, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0x9F, // 9_
    0xA0, 0xA1, 0xA2, 0x20, 0xA3, 0x20, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, // A_
    0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, // B_
    0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0x20, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xD6, // C_
    0xCC, 0xDD, 0xCE, 0xCF, 0xD9, 0xDA, 0xDB, 0xDC, 0xD7, 0xD8, 0x20, 0xF7, 0xF8, 0xF9, 0xFA, 0x20, // D_
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0x20, 0xD5, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0x20, 0x20, 0x20, // E_
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x20, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, // F_
};

enum class ByteClass { Blank, Upper, Lower, Tone, Base };

// Every byte not listed here, ASCII and control bytes included, is a base character and takes a
// column.
constexpr std::array<ByteClass, 256> MakeClasses() {
    std::array<ByteClass, 256> c{};
    for (auto& x : c)
        x = ByteClass::Base;
    c[0x20] = ByteClass::Blank;
    for (int b : {0xD1, 0xD4, 0xD5, 0xD6, 0xD7, 0xE7})
        c[b] = ByteClass::Upper;
    c[0xD8] = c[0xD9] = ByteClass::Lower;
    for (int b = 0xE8; b <= 0xEC; ++b)
        c[b] = ByteClass::Tone;
    return c;
}
constexpr std::array<ByteClass, 256> kClass = MakeClasses();

void TrimRight(QByteArray& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == ' ')
        --n;
    s.truncate(n);
}

// Bytes below 0x80 are kept. Each byte from 0x80 up is replaced by the kKu entry at its offset
// from 0x80.
void TranslateKu(QByteArray& s) {
    for (char& ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80)
            ch = char(kKu[b - 0x80]);
    }
}

} // namespace

std::uint8_t TThaiPosPrt::CodePageOf(const QString& name) {
    for (int i = 0; i < CodePageCount; ++i) {
        if (name == QLatin1String(kNames[i]))
            return std::uint8_t(i);
    }
    return cpNONE;
}

const char* TThaiPosPrt::CodePageName(std::uint8_t codePage) {
    return codePage < CodePageCount ? kNames[codePage] : "NONE";
}

unsigned char TThaiPosPrt::ComposeTone(std::uint8_t codePage, unsigned char above, unsigned char tone) {
    const Combining* t = TableOf(codePage);
    // Only tones 0xE8..0xEC are composed. For 0xEC (i = 4) only the D4 row has an entry, so every
    // other vowel falls back to the plain tone.
    if (!t || tone < 0xE8 || tone > 0xEC)
        return tone;
    const int i = tone - 0xE8;
    unsigned char combined = 0;
    switch (above) {
    case 0xD1:
        combined = i < 4 ? t->d1[i] : 0;
        break;
    case 0xD4:
        combined = t->d4[i];
        break;
    case 0xD5:
        combined = i < 4 ? t->d5[i] : 0;
        break;
    case 0xD6:
        combined = i < 4 ? t->d6[i] : 0;
        break;
    case 0xD7:
        combined = i < 4 ? t->d7[i] : 0;
        break;
    default:
        break;
    }
    // Example: a tone with no vowel above it still finds a blank in upper. That matches no case,
    // so the tone comes back unchanged.
    return combined ? combined : tone;
}

TThaiLevels TThaiPosPrt::SplitLevels(std::uint8_t codePage, const QByteArray& text) {
    const qsizetype n = text.size();
    // The rows are as long as the input and start out blank, so no row can outgrow the text.
    // Trailing blanks are trimmed at the end.
    TThaiLevels out{QByteArray(n, ' '), QByteArray(n, ' '), QByteArray(n, ' ')};
    char* upper = out.Upper.data();
    char* base = out.Base.data();
    char* lower = out.Lower.data();
    qsizetype c = 1; // 1-based column of the next base character
    qsizetype marks = 0;
    bool afterBlank = false;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        switch (kClass[b]) {
        case ByteClass::Blank:
            if (!afterBlank) {
                afterBlank = true;
                ++c;
            } else if (marks > 0) {
                afterBlank = false;
                c += marks + 1;
                marks = 0;
            } else {
                ++c;
            }
            break;
        case ByteClass::Upper:
            afterBlank = false;
            ++marks;
            // A mark goes above the previous base character, at index c-2. A mark before any base
            // character (c is 1) is dropped.
            if (c > 1 && c - 2 < n)
                upper[c - 2] = ch;
            break;
        case ByteClass::Lower:
            afterBlank = false;
            ++marks;
            if (c > 1 && c - 2 < n)
                lower[c - 2] = ch;
            break;
        case ByteClass::Tone:
            afterBlank = false;
            ++marks;
            if (c > 1 && c - 2 < n)
                upper[c - 2] = char(ComposeTone(codePage, static_cast<unsigned char>(upper[c - 2]), b));
            break;
        case ByteClass::Base:
            afterBlank = false;
            if (c - 1 < n)
                base[c - 1] = ch;
            ++c;
            break;
        }
    }
    TrimRight(out.Upper);
    TrimRight(out.Base);
    TrimRight(out.Lower);
    // Translation runs last because the byte classes and tone composition work on code-page-874
    // bytes.
    if (codePage == cpKU) {
        TranslateKu(out.Upper);
        TranslateKu(out.Base);
        TranslateKu(out.Lower);
    }
    return out;
}
