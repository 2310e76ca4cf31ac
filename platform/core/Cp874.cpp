/*
 * Converts between code page 874 bytes and Unicode through one 256-entry table built at compile
 * time, and chooses between UTF-8 and the code page when reading text. decode and decodeByte look
 * bytes up in the table, while encodeChar inverts it by ranges and a switch, so the two must
 * change together. decodeAuto decides in three steps: a BOM first, then strict UTF-8 validity,
 * then whether every decoded character is one the code page holds. readTextFile feeds it the whole
 * file.
 */
#include "platform/core/Cp874.h"

#include <QFile>
#include <array>

namespace zv::cp874 {

namespace {

// An unmapped byte b decodes to Undefined + b, so 0xDB gives U+F7DB, and encodeChar turns that
// back into 0xDB.
constexpr char16_t Undefined = 0xF700;

constexpr std::array<char16_t, 256> makeTable() {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<char16_t>(b < 0x80 ? b : Undefined + b);
    t[0x80] = 0x20AC; // €
    t[0x85] = 0x2026; // …
    t[0x91] = 0x2018;
    t[0x92] = 0x2019;
    t[0x93] = 0x201C;
    t[0x94] = 0x201D;
    t[0x95] = 0x2022;
    t[0x96] = 0x2013;
    t[0x97] = 0x2014;
    t[0xA0] = 0x00A0;
    // There are two contiguous runs: 0xA1..0xDA map to U+0E01..U+0E3A and 0xDF..0xFB map to
    // U+0E3F..U+0E5B, so 0xA3 gives U+0E03. Bytes 0xDB..0xDE and 0xFC..0xFF stay in the U+F700
    // block.
    for (int b = 0xA1; b <= 0xDA; ++b)
        t[b] = static_cast<char16_t>(0x0E01 + (b - 0xA1));
    for (int b = 0xDF; b <= 0xFB; ++b)
        t[b] = static_cast<char16_t>(0x0E3F + (b - 0xDF));
    return t;
}

constexpr std::array<char16_t, 256> Table = makeTable();

} // namespace

QChar decodeByte(unsigned char b) {
    return QChar(Table[b]);
}

int encodeChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    if (u >= 0x0E01 && u <= 0x0E3A)
        return 0xA1 + (u - 0x0E01);
    if (u >= 0x0E3F && u <= 0x0E5B)
        return 0xDF + (u - 0x0E3F);
    // A U+F7xx character gets a byte only when the table still maps that byte there. U+F7A1 gets
    // -1 because byte 0xA1 decodes to U+0E01.
    if (u > Undefined + 0x7F && u <= Undefined + 0xFF && Table[u - Undefined] == u)
        return u - Undefined;
    switch (u) {
    case 0x20AC:
        return 0x80;
    case 0x2026:
        return 0x85;
    case 0x2018:
        return 0x91;
    case 0x2019:
        return 0x92;
    case 0x201C:
        return 0x93;
    case 0x201D:
        return 0x94;
    case 0x2022:
        return 0x95;
    case 0x2013:
        return 0x96;
    case 0x2014:
        return 0x97;
    case 0x00A0:
        return 0xA0;
    default:
        return -1;
    }
}

QString decode(const QByteArray& bytes) {
    // Each byte gives exactly one UTF-16 unit, so the string is sized once and filled in place.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = QChar(Table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

QByteArray encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character outside the code page: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int b = encodeChar(c);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool isValidUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        // lo..hi narrows only the second byte; every later byte must be 0x80..0xBF. Lead bytes
        // 0x80..0xC1 and 0xF5..0xFF reach the final else and fail.
        unsigned lo = 0x80, hi = 0xBF; // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid, such as 0xE0 as the last byte.
        if (i + len > n)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (int k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += len;
    }
    return true;
}

bool holdsCharacter(QChar c) {
    const char16_t u = c.unicode();
    // Every U+F700..U+F7FF character counts, including those such as U+F7A1 for which encodeChar
    // returns -1.
    return encodeChar(c) >= 0 || (u >= Undefined && u <= Undefined + 0xFF);
}

QString decodeAuto(const QByteArray& bytes) {
    // A BOM alone selects UTF-8, with no validity check, and its three bytes are skipped.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (!isValidUtf8(bytes))
        return decode(bytes);
    // Short code-page words can be valid UTF-8 too ("ลบ" is C5 BA, "ź"): such a file is read as
    // UTF-8 only when every character it holds is one the code page has.
    QString text = QString::fromUtf8(bytes);
    for (const QChar c : std::as_const(text))
        if (!holdsCharacter(c))
            return decode(bytes);
    return text;
}

bool readTextFile(const QString& path, QString& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // A read error after a successful open also returns false and leaves out untouched.
    if (f.error() != QFileDevice::NoError)
        return false;
    out = decodeAuto(bytes);
    return true;
}

} // namespace zv::cp874
