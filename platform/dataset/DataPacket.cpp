#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataPacket_p.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/Field.h"

#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace zv {

// ---- escapes

namespace {
bool forbidden(char16_t c) {
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF;
}

// "\\uXXXX" for a unit the packet escapes write as a number.
char* putUnitEscape(char* o, char16_t c) {
    static constexpr char hex[] = "0123456789ABCDEF";
    *o++ = '\\';
    *o++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *o++ = hex[(c >> shift) & 0xF];
    return o;
}

// Six chars hold the escape exactly, with no terminator needed, because the length is passed
// explicitly.
QString hex4(char16_t c) {
    char text[6];
    return QString::fromLatin1(text, putUnitEscape(text, c) - text);
}
} // namespace

QString PacketEscape(const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'\\' || forbidden(c) || (c >= 0xD800 && c <= 0xDFFF))
            break;
    }
    if (i == n)
        return text;
    QString out = text.left(i);
    out.reserve(n + 16);
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            out += QChar(c);
            out += QChar(p[++i]); // a proper pair
        } else if (forbidden(c) || (c >= 0xD800 && c <= 0xDFFF)) {
            out += hex4(c);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString PacketUnescape(const QString& text) {
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar k = text[i + 1];
        if (k == u'\\') {
            out += u'\\';
            ++i;
        } else if (k == u'u' && i + 6 <= text.size()) {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// ---- types

namespace {
// The fieldtype attribute, the SUBTYPE attribute (empty for none), and whether the field's Size is
// written as WIDTH.
struct TypeName {
    QString type;
    QString subtype;
    bool width = false;
};

// Several types share a fieldtype and are told apart by SUBTYPE; ftMemo and ftOraClob both give
// bin.hex/Text, and the blob family gives bin.hex/Binary. Any type without a case of its own is
// written as string.uni with a width.
TypeName typeNameOf(TFieldType t) {
    switch (t) {
    case ftSmallint:
        return {QStringLiteral("i2"), {}};
    case ftInteger:
        return {QStringLiteral("i4"), {}};
    case ftAutoInc:
        return {QStringLiteral("i4"), QStringLiteral("Autoinc")};
    case ftWord:
        return {QStringLiteral("ui2"), {}};
    case ftLargeint:
        return {QStringLiteral("i8"), {}};
    case ftBoolean:
        return {QStringLiteral("boolean"), {}};
    case ftFloat:
        return {QStringLiteral("r8"), {}};
    case ftCurrency:
        return {QStringLiteral("r8"), QStringLiteral("Money")};
    case ftBCD:
        return {QStringLiteral("fixed"), {}};
    case ftFMTBcd:
        return {QStringLiteral("fixedFMT"), {}};
    case ftString:
        return {QStringLiteral("string"), {}, true};
    case ftFixedChar:
        return {QStringLiteral("string"), QStringLiteral("FixedChar"), true};
    case ftGuid:
        return {QStringLiteral("string"), QStringLiteral("Guid"), true};
    case ftWideString:
        return {QStringLiteral("string.uni"), {}, true};
    case ftDate:
        return {QStringLiteral("date"), {}};
    case ftTime:
        return {QStringLiteral("time"), {}};
    case ftDateTime:
        return {QStringLiteral("dateTime"), {}};
    case ftTimeStamp:
        return {QStringLiteral("SQLdateTime"), {}};
    case ftMemo:
    case ftOraClob:
        return {QStringLiteral("bin.hex"), QStringLiteral("Text")};
    case ftFmtMemo:
        return {QStringLiteral("bin.hex"), QStringLiteral("Formatted")};
    case ftGraphic:
        return {QStringLiteral("bin.hex"), QStringLiteral("Graphics")};
    case ftBytes:
        return {QStringLiteral("bin.hex"), QStringLiteral("Bytes"), true};
    case ftVarBytes:
        return {QStringLiteral("bin.hex"), QStringLiteral("VarBytes"), true};
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return {QStringLiteral("bin.hex"), QStringLiteral("Binary")};
    case ftDataSet:
        return {QStringLiteral("nested"), {}};
    default:
        return {QStringLiteral("string.uni"), {}, true};
    }
}

// Looks up the fieldtype first and lets the subtype refine it; a subtype it does not know leaves
// the base type, e.g. bin.hex/Binary gives ftBlob. It is not an exact inverse of typeNameOf: i1
// reads as ftSmallint, ui1 as ftWord, ui4 as ftLargeint, and bin.hex/Text as ftMemo whichever type
// wrote it. It returns false only for an unknown fieldtype.
bool typeFromName(const QString& type, const QString& subtype, TFieldType& out) {
    static const QHash<QString, TFieldType> plain = {{QStringLiteral("i1"), ftSmallint},
                                                     {QStringLiteral("i2"), ftSmallint},
                                                     {QStringLiteral("i4"), ftInteger},
                                                     {QStringLiteral("i8"), ftLargeint},
                                                     {QStringLiteral("ui1"), ftWord},
                                                     {QStringLiteral("ui2"), ftWord},
                                                     {QStringLiteral("ui4"), ftLargeint},
                                                     {QStringLiteral("r8"), ftFloat},
                                                     {QStringLiteral("fixed"), ftBCD},
                                                     {QStringLiteral("fixedFMT"), ftFMTBcd},
                                                     {QStringLiteral("string"), ftString},
                                                     {QStringLiteral("string.uni"), ftWideString},
                                                     {QStringLiteral("boolean"), ftBoolean},
                                                     {QStringLiteral("date"), ftDate},
                                                     {QStringLiteral("time"), ftTime},
                                                     {QStringLiteral("dateTime"), ftDateTime},
                                                     {QStringLiteral("SQLdateTime"), ftTimeStamp},
                                                     {QStringLiteral("bin.hex"), ftBlob},
                                                     {QStringLiteral("nested"), ftDataSet}};
    const auto it = plain.find(type);
    if (it == plain.end())
        return false;
    out = it.value();
    if (type == QStringLiteral("i4") && subtype == QStringLiteral("Autoinc"))
        out = ftAutoInc;
    else if (type == QStringLiteral("r8") && subtype == QStringLiteral("Money"))
        out = ftCurrency;
    else if (type == QStringLiteral("string") && subtype == QStringLiteral("FixedChar"))
        out = ftFixedChar;
    else if (type == QStringLiteral("string") && subtype == QStringLiteral("Guid"))
        out = ftGuid;
    else if (type == QStringLiteral("bin.hex")) {
        if (subtype == QStringLiteral("Text"))
            out = ftMemo;
        else if (subtype == QStringLiteral("Formatted"))
            out = ftFmtMemo;
        else if (subtype == QStringLiteral("Graphics"))
            out = ftGraphic;
        else if (subtype == QStringLiteral("Bytes"))
            out = ftBytes;
        else if (subtype == QStringLiteral("VarBytes"))
            out = ftVarBytes;
    }
    return true;
}

// A field name usable as an attribute as it is; others get a generated attribute name.
bool plainAttrName(const QString& name) {
    // "RowState" would clash with the row state attribute, and "_zv" is the prefix of generated
    // names. The check against names starting "xml" in any case follows XML's reservation of such
    // names.
    if (name.isEmpty() || name == QStringLiteral("RowState") || name.startsWith(QStringLiteral("_zv")) ||
        name.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive))
        return false;
    // The first character must be an ASCII letter or '_'; later ones may also be digits, '-' or
    // '.'. So "Amount_1" is plain, while "1st" and "Unit price" get generated names.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

// Field names a dataset or a restore would take for each other, seen in one field list. A dataset
// finds fields ignoring the case of ASCII letters; a restore matches them to columns of ASCII
// names ignoring case in any script (a Kelvin sign stands for a "k" there).
class TFieldNames {
public:
    // The name of an earlier field that name would be taken for; else empty, and name is kept.
    QString Add(const QString& name) {
        // try_emplace inserts only when the key is new. On a clash the earlier name stays and is
        // returned, e.g. "Name" then "NAME" returns "Name" for the second.
        const auto [it, fresh] = m_seen.try_emplace(keyOf(name), name);
        return fresh ? QString() : it->second;
    }

private:
    // Names that case-fold to pure ASCII are keyed by the fold. Others are keyed by
    // UpperCase(name), so they clash only with names that give the same text there.
    static QString keyOf(const QString& name) {
        QString folded = name.toCaseFolded();
        const bool ascii =
            std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; });
        return ascii ? folded : UpperCase(name);
    }
    std::unordered_map<QString, QString> m_seen;
};

// index is the field's position in its own list, with nested lists counting from 0. For example,
// field 3 named "Unit price" gets "_zv3".
QString rowAttrOf(const TPacketField& f, int index) {
    return plainAttrName(f.Name) ? f.Name : QStringLiteral("_zv%1").arg(index);
}

QString doubleText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Fields whose bin.hex content is text: written as base64 of UTF-8 and read back as a QString.
bool isTextField(TFieldType t) {
    return t == ftMemo || t == ftFmtMemo || t == ftOraClob;
}

// Digits of v, zero-padded to n places, at out.
void putDigits(char16_t* out, int v, int n) {
    // Fills from the rightmost place, so a value with more digits than n keeps only its low ones
    // (12345 with n = 4 gives "2345"). The callers keep values in range.
    for (int k = n - 1; k >= 0; --k, v /= 10)
        out[k] = static_cast<char16_t>(u'0' + v % 10);
}

// yyyyMMdd
QString dateText(const QDate& d) {
    // The direct path covers valid dates in years 1 to 9999, which always fill eight digits.
    // Invalid dates and other years are left to QDate::toString.
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (!d.isValid() || y < 1 || y > 9999)
        return d.toString(QStringLiteral("yyyyMMdd"));
    QString s(8, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    putDigits(p, y, 4);
    putDigits(p + 4, m, 2);
    putDigits(p + 6, day, 2);
    return s;
}

// HH:mm:sszzz
QString timeText(const QTime& t) {
    // An invalid time gives an empty string. Otherwise there are eleven characters with no
    // separator before the milliseconds, e.g. 9:05:03.042 gives "09:05:03042".
    if (!t.isValid())
        return {};
    QString s(11, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    putDigits(p, t.hour(), 2);
    p[2] = u':';
    putDigits(p + 3, t.minute(), 2);
    p[5] = u':';
    putDigits(p + 6, t.second(), 2);
    putDigits(p + 8, t.msec(), 3);
    return s;
}

// A decimal text "[-]digits[.digits]" without leading zeros of the whole part, trailing zeros of
// the decimals or a sign on zero, appended to out: the text appendCurrency writes for an amount
// money holds. False, with nothing appended, for any other text.
template <typename Char> bool appendDecimalText(std::string& out, const Char* p, std::size_t n) {
    // Accepts an optional '-', digits, then optionally '.' and digits; a text such as "+5", "1e3"
    // or "" is refused. Worked cases: "-007.50" gives "-7.5", ".5" gives "0.5", "5." gives "5",
    // and "-0.00" gives "0".
    const auto digit = [](Char c) {
        return c >= Char('0') && c <= Char('9');
    };
    std::size_t i = 0;
    const bool negative = n > 0 && p[0] == Char('-');
    if (negative)
        ++i;
    std::size_t whole = i;
    for (; i < n && digit(p[i]); ++i) {
    }
    const std::size_t wholeEnd = i;
    std::size_t frac = i;
    std::size_t fracEnd = i;
    if (i < n && p[i] == Char('.')) {
        frac = ++i;
        for (; i < n && digit(p[i]); ++i) {
        }
        fracEnd = i;
    }
    // Refuses leftover characters and texts with no digit on either side of the point, such as "-"
    // or ".".
    if (i != n || (whole == wholeEnd && frac == fracEnd))
        return false;
    while (whole < wholeEnd && p[whole] == Char('0'))
        ++whole;
    while (fracEnd > frac && p[fracEnd - 1] == Char('0'))
        --fracEnd;
    // The sign is written only when a nonzero digit remains, so a negative zero comes out as "0".
    if (negative && (whole < wholeEnd || frac < fracEnd))
        out.push_back('-');
    if (whole == wholeEnd)
        out.push_back('0');
    for (; whole < wholeEnd; ++whole)
        out.push_back(static_cast<char>(p[whole]));
    if (frac < fracEnd) {
        out.push_back('.');
        for (; frac < fracEnd; ++frac)
            out.push_back(static_cast<char>(p[frac]));
    }
    return true;
}

// A fixed field's value held as its text (one money cannot hold exactly), as the packet writes it;
// false when the text is no decimal.
bool decimalOfText(const TVariant& v, std::string& out) {
    // Only a String-kind variant qualifies, so a Currency value returns false and goes to the
    // money path. Text is appended to out only on success.
    if (v.type() != VarType::String)
        return false;
    const QString s = v.toString();
    return appendDecimalText(out, reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

bool isFixedField(TFieldType t) {
    return t == ftBCD || t == ftFMTBcd;
}

// The canonical text for each type. Integers are written via toInt64, booleans as TRUE/FALSE,
// floats in shortest form and money via Currency::toString. Dates are yyyyMMdd, times HH:mm:sszzz,
// and date-times join the two with 'T'. Memo-like fields are base64 of UTF-8, other bin.hex types
// are base64 of the bytes (or of a string's UTF-8), and everything else is packet-escaped.
QString valueText(const TPacketField& f, const TVariant& v) {
    switch (f.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint:
        return QString::number(v.toInt64());
    case ftBoolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ftFloat:
        return doubleText(v.toDouble());
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // ftCurrency never takes the text path. A BCD field holding the text "12.50" writes
        // "12.5", and one holding a Currency value falls to toString.
        if (std::string text; isFixedField(f.DataType) && decimalOfText(v, text))
            return QString::fromLatin1(text.data(), qsizetype(text.size()));
        return v.toCurrency().toString();
    case ftDate:
        return dateText(toQDate(v.toDateTime()));
    case ftTime:
        return timeText(toQTime(v.toDateTime()));
    case ftDateTime:
    case ftTimeStamp: {
        const QDateTime dt = toQDateTime(v.toDateTime());
        return dateText(dt.date()) + u'T' + timeText(dt.time());
    }
    default:
        break;
    }
    // This is tested before the bin.hex branch because text fields also map to bin.hex but must
    // always be converted from a string.
    if (isTextField(f.DataType))
        return QString::fromLatin1(v.toString().toUtf8().toBase64());
    if (typeNameOf(f.DataType).type == QStringLiteral("bin.hex"))
        return QString::fromLatin1(
            (v.type() == VarType::String ? v.toString().toUtf8() : v.toBytes()).toBase64());
    return PacketEscape(v.toString());
}

// An empty view counts as all digits; parseTime relies on this when there are no milliseconds.
bool allDigits(QStringView s) {
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Accepts 8 to 11 characters. The digits after the seconds are taken as a whole number of
// milliseconds, so the writer's three digits round-trip ("…03042" gives 42 ms), while a single
// trailing "7" gives 7 ms.
bool parseTime(QStringView s, int& h, int& m, int& sec, int& ms) {
    // hh:mm:ssmmm (milliseconds optional), digits only
    if (s.size() < 8 || s.size() > 11 || s[2] != u':' || s[5] != u':' || !allDigits(s.mid(0, 2)) ||
        !allDigits(s.mid(3, 2)) || !allDigits(s.mid(6, 2)) || !allDigits(s.mid(8)))
        return false;
    // d starts true so that a time without milliseconds passes; the other flags are set by toInt.
    bool a, b, c, d = true;
    h = s.mid(0, 2).toInt(&a);
    m = s.mid(3, 2).toInt(&b);
    sec = s.mid(6, 2).toInt(&c);
    ms = s.size() > 8 ? s.mid(8).toInt(&d) : 0;
    // Hours 0 to 23, minutes and seconds 0 to 59 and milliseconds 0 to 999; anything outside this
    // makes the text invalid.
    return a && b && c && d && h < 24 && m < 60 && sec < 60 && ms < 1000 && ms >= 0;
}

// yyyyMMdd: eight digits read at once; anything else as the date parser reads it.
QDate packetDate(QStringView s) {
    // The fast path builds the date straight from the digits. A component out of range gives an
    // invalid QDate, which the callers reject.
    if (s.size() == 8 && allDigits(s)) {
        auto num = [s](int at, int n) {
            int v = 0;
            for (int k = at; k < at + n; ++k)
                v = v * 10 + (s[k].unicode() - u'0');
            return v;
        };
        return QDate(num(0, 4), num(4, 2), num(6, 2));
    }
    return QDate::fromString(s.toString(), QStringLiteral("yyyyMMdd"));
}

// No more decimals than money holds (or no decimal point at all).
bool atMostFourDecimals(QStringView s) {
    // Counts the characters after the first '.': "1.2345" passes, "1.23456" does not, and "12"
    // passes.
    const qsizetype dot = s.indexOf(u'.');
    return dot < 0 || s.size() - dot - 1 <= 4;
}

// The reader's inverse of valueText. It returns false for text the type cannot take. out may
// already be overwritten when false is returned; for an integer that fails to parse it holds 0.
bool parseValue(const TPacketField& f, QStringView s, TVariant& out) {
    bool ok = true;
    switch (f.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint:
        // Base-10 64-bit only, so "12.0" or a value beyond the int64 range fails.
        out = TVariant(static_cast<std::int64_t>(s.toLongLong(&ok)));
        return ok;
    case ftBoolean:
        // Accepts TRUE/FALSE in any case, plus "1" and "0".
        if (s.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("1"))
            out = TVariant(true);
        else if (s.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("0"))
            out = TVariant(false);
        else
            return false;
        return true;
    case ftFloat:
        out = TVariant(s.toDouble(&ok));
        return ok;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        // Money must parse with Currency::tryParse or it fails. A fixed field with at most four
        // decimals is tried the same way first. Other fixed texts are normalised: if trimming
        // leaves at most four decimals they become money ("2.500000" gives 2.5); otherwise the
        // exact text is kept ("123.456789").
        Currency c;
        const bool fixed = isFixedField(f.DataType);
        if (!fixed || atMostFourDecimals(s)) {
            if (Currency::tryParse(s.toString(), c)) {
                out = TVariant(c);
                return true;
            }
            if (!fixed)
                return false;
        }
        // A fixed value money cannot hold exactly stays its text.
        std::string text;
        if (appendDecimalText(text, reinterpret_cast<const char16_t*>(s.data()), std::size_t(s.size()))) {
            const QString exact = QString::fromLatin1(text.data(), qsizetype(text.size()));
            if (atMostFourDecimals(exact) && Currency::tryParse(exact, c))
                out = TVariant(c);
            else
                out = TVariant(exact);
            return true;
        }
        // Last try for a fixed text that is no plain decimal: whatever Currency::tryParse accepts.
        if (!Currency::tryParse(s.toString(), c))
            return false;
        out = TVariant(c);
        return true;
    }
    case ftDate: {
        const QDate d = packetDate(s);
        // Exactly eight characters are required; the result holds the date only, with no time
        // part.
        if (!d.isValid() || s.size() != 8)
            return false;
        out = TVariant::fromDateTime(fromQDate(d));
        return true;
    }
    case ftTime: {
        int h, m, sec, ms;
        if (!parseTime(s, h, m, sec, ms))
            return false;
        out = TVariant::fromDateTime(EncodeTime(h, m, sec, ms));
        return true;
    }
    case ftDateTime:
    case ftTimeStamp: {
        // The date part runs up to the first 'T', or is the whole text when there is none, in
        // which case the time is midnight. The date part must be eight characters, and the time
        // after 'T' is checked like ftTime.
        const qsizetype t = s.indexOf(u'T');
        const QStringView datePart = t < 0 ? s : s.left(t);
        const QDate d = packetDate(datePart);
        if (!d.isValid() || datePart.size() != 8)
            return false;
        int h = 0, m = 0, sec = 0, ms = 0;
        if (t >= 0 && !parseTime(s.mid(t + 1), h, m, sec, ms))
            return false;
        const TDateTime date = fromQDate(d);
        const TDateTime time = EncodeTime(h, m, sec, ms);
        // For a negative date value the time is subtracted, e.g. date -3 with time 0.25 gives
        // -3.25; a nonnegative date adds it.
        out = TVariant::fromDateTime(date >= 0 ? date + time : date - time);
        return true;
    }
    default:
        break;
    }
    if (typeNameOf(f.DataType).type == QStringLiteral("bin.hex")) {
        // Strict base64: any decoding error makes the value invalid instead of being skipped.
        const auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        if (isTextField(f.DataType))
            out = TVariant(QString::fromUtf8(*r));
        else
            out = TVariant(*r);
        return true;
    }
    // Strings, and types without a case of their own, are unescaped; this branch never fails.
    out = TVariant(PacketUnescape(s.toString()));
    return true;
}
} // namespace

// Parses one value by the same rules the reader applies to row attributes; out may change even
// when false is returned.
bool ParsePacketValue(const TPacketField& f, QStringView text, TVariant& out) {
    return parseValue(f, text, out);
}

QString PacketRowAttr(const TPacketField& f, int index) {
    return rowAttrOf(f, index);
}

namespace {
// The type a reader gives a field written with type t; false for none.
bool readTypeOf(TFieldType t, TFieldType& out) {
    // The table is built once by passing each type through typeNameOf and typeFromName. Each name
    // typeNameOf gives is in typeFromName's lookup, so every type from 0 to ftFMTBcd maps, e.g. a
    // bin.hex/Binary type reads as ftBlob. Only types outside that range give false.
    struct Entry {
        bool known = false;
        TFieldType type = ftUnknown;
    };
    static const std::array<Entry, ftFMTBcd + 1> table = [] {
        std::array<Entry, ftFMTBcd + 1> a;
        for (int i = 0; i <= ftFMTBcd; ++i) {
            const TypeName n = typeNameOf(static_cast<TFieldType>(i));
            a[i].known = typeFromName(n.type, n.subtype, a[i].type);
        }
        return a;
    }();
    if (t < 0 || t > ftFMTBcd || !table[t].known)
        return false;
    out = table[t].type;
    return true;
}
} // namespace

// Fails where the reader would refuse the packet: on an empty name, a type outside readTypeOf's
// table, or a name that clashes with an earlier one in the same list. Names are checked per list,
// as each readFields call does. out is cleared first and may hold a partial list when false is
// returned.
bool PacketFieldsAsRead(const std::vector<TPacketField>& fields, std::vector<TPacketField>& out) {
    out.clear();
    out.reserve(fields.size());
    TFieldNames names;
    for (const TPacketField& f : fields) {
        const TypeName t = typeNameOf(f.DataType);
        TPacketField r;
        r.Name = f.Name;
        if (r.Name.isEmpty() || !readTypeOf(f.DataType, r.DataType) || !names.Add(r.Name).isEmpty())
            return false;
        const bool bcd = f.DataType == ftBCD || f.DataType == ftFMTBcd;
        const int decimals = bcd ? f.Size : 0;
        // Derived as writeFields writes them. ftBCD with Size 2 and Precision 0 gives 2 decimals
        // and width 19; ftString with Size 20 gives 20; ftInteger gives 0 because no WIDTH is
        // written.
        const int width = bcd ? (f.Precision > 0 ? f.Precision : 19) : (t.width && f.Size > 0 ? f.Size : 0);
        if (r.DataType == ftBCD || r.DataType == ftFMTBcd) {
            r.Size = decimals;
            r.Precision = width;
        } else {
            r.Size = width;
        }
        r.Required = f.Required;
        r.ReadOnly = f.ReadOnly;
        // A nested list is followed only when both sides are nested, and its children are checked
        // by the same rules.
        if (r.DataType == ftDataSet && f.DataType == ftDataSet && !PacketFieldsAsRead(f.Children, r.Children))
            return false;
        out.push_back(std::move(r));
    }
    return true;
}

namespace {
// The value a reader gets back, told without the text where that is plain: strings come back as
// they are (the escapes are undone), integers, money and truth values unchanged.
bool readsBackAsIs(TFieldType written, TFieldType read, const TVariant& v, TVariant& out) {
    // This shortcut avoids going through the text when the value's kind is the one that comes back
    // unchanged. For strings this holds only when the read type is also a string type. Any other
    // kind, or a type not listed, returns false so that the caller converts through the text.
    VarType kept = VarType::Unassigned; // the kind of value that comes back unchanged
    switch (written) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftWideString:
        if (read == ftString || read == ftWideString || read == ftFixedChar || read == ftGuid)
            kept = VarType::String;
        break;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint:
        kept = VarType::Integer;
        break;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        kept = VarType::Currency;
        break;
    case ftBoolean:
        kept = VarType::Boolean;
        break;
    case ftFloat: // the shortest text that reads back as the same number
        // Infinite and NaN doubles are left to the text round trip.
        if (v.type() == VarType::Float && std::isfinite(v.toDouble()))
            kept = VarType::Float;
        break;
    default:
        break;
    }
    if (kept == VarType::Unassigned || v.type() != kept)
        return false;
    out = v;
    return true;
}
} // namespace

bool PacketRowAsRead(const std::vector<TPacketField>& written, const std::vector<TPacketField>& read,
                     const TPacketRow& row, TPacketRow& out) {
    // The row a reader gives back after row is written with written fields and read with read
    // fields, typically the lists from PacketFieldsAsRead. It returns false where the reader would
    // refuse the value or the nesting. The lists must be the same length.
    const std::size_t count = written.size();
    if (read.size() != count)
        return false;
    out.Values.assign(count, TVariant::Null());
    out.Nested.assign(count, {});
    out.RowState = row.RowState;
    // Values past the row's end, and null or unassigned ones, stay Null because the writer omits
    // them. Values beyond the field count are ignored, as writeRow does.
    const std::size_t n = std::min(count, row.Values.size());
    for (std::size_t i = 0; i < n; ++i) {
        const TVariant& v = row.Values[i];
        if (written[i].DataType == ftDataSet || v.isNullOrUnassigned())
            continue;
        if (read[i].DataType == ftDataSet)
            return false;
        // Failing the shortcut, the value goes through the writer's text and the reader's parser,
        // as a real write and read would.
        if (!readsBackAsIs(written[i].DataType, read[i].DataType, v, out.Values[i]) &&
            !parseValue(read[i], valueText(written[i], v), out.Values[i]))
            return false;
    }
    // Empty nested lists are skipped, as the writer writes nothing for them. Each child row is
    // predicted recursively with the child field lists.
    for (std::size_t i = 0; i < count && i < row.Nested.size(); ++i) {
        if (written[i].DataType != ftDataSet || row.Nested[i].empty())
            continue;
        if (read[i].DataType != ftDataSet)
            return false;
        for (const TPacketRow& child : row.Nested[i]) {
            TPacketRow c;
            if (!PacketRowAsRead(written[i].Children, read[i].Children, child, c))
                return false;
            out.Nested[i].push_back(std::move(c));
        }
    }
    return true;
}

// Copies the field definitions one to one. Children are copied only for a nested field that has
// child definitions.
std::vector<TPacketField> PacketFieldsOf(const TFieldDefs& defs) {
    std::vector<TPacketField> out;
    for (const TFieldDef& d : defs) {
        TPacketField f;
        f.Name = d.Name;
        f.DataType = d.DataType;
        f.Size = d.Size;
        f.Precision = d.Precision;
        f.Required = d.Required;
        f.ReadOnly = d.ReadOnly;
        if (d.DataType == ftDataSet && d.ChildDefsOrNull())
            f.Children = PacketFieldsOf(*d.ChildDefsOrNull());
        out.push_back(std::move(f));
    }
    return out;
}

// defs is cleared first. Children are written into ChildDefs() for each nested field, even when
// the list is empty.
void PacketFieldsToDefs(const std::vector<TPacketField>& fields, TFieldDefs& defs) {
    defs.Clear();
    for (const TPacketField& f : fields) {
        TFieldDef& d = defs.AddFieldDef();
        d.Name = f.Name;
        d.DataType = f.DataType;
        d.Size = f.Size;
        d.Precision = f.Precision;
        d.Required = f.Required;
        d.ReadOnly = f.ReadOnly;
        if (f.DataType == ftDataSet)
            PacketFieldsToDefs(f.Children, d.ChildDefs());
    }
}

// ---- writer

namespace {

void appendAscii(std::string& out, const char* text) {
    out.append(text);
}

// The reference written for a character an attribute value cannot hold as it is; null for others.
const char* xmlReference(char16_t c) {
    // Each reference is at most six bytes, which the room appendText makes per unit relies on.
    switch (c) {
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'&':
        return "&amp;";
    case u'"':
        return "&quot;";
    case u'\t':
        return "&#9;";
    case u'\n':
        return "&#10;";
    case u'\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

// Text as an attribute value or element text in UTF-8, with the XML escapes: markup characters
// and the blanks an attribute value would otherwise lose become references. With Packet, the
// packet escapes are made in the same pass (the bytes PacketEscape's text would give); without,
// characters XML cannot carry are left out (the packet escapes replaced them before).
template <bool Packet> void appendText(std::string& out, QStringView text) {
    // Works in blocks of 4096 units. out grows by six bytes per unit of the block, bytes are
    // written through a raw pointer, and out is cut back to the bytes actually written. The
    // pointer is taken again after each resize because the data may move.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype n = text.size();
    // Written straight into room made for a block of units; a unit takes at most six bytes
    // ("&quot;", "\\u0001"), a pair four.
    constexpr qsizetype kBlock = 4096;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = std::min(n, i + kBlock);
        const std::size_t at = out.size();
        out.resize(at + 6 * static_cast<std::size_t>(end - i));
        char* o = out.data() + at;
        while (i < end) {
            const char16_t c = p[i++];
            if (c < 0x80) {
                if (c >= 0x20 && c != u'<' && c != u'>' && c != u'&' && c != u'"' &&
                    (!Packet || c != u'\\')) {
                    *o++ = static_cast<char>(c);
                } else if (const char* reference = xmlReference(c)) {
                    const std::size_t len = std::strlen(reference);
                    std::memcpy(o, reference, len);
                    o += len;
                } else if (Packet && c == u'\\') {
                    *o++ = '\\';
                    *o++ = '\\';
                } else if (Packet && forbidden(c)) {
                    o = putUnitEscape(o, c);
                }
                continue; // any other control is not XML
            }
            // Two bytes for U+0080 to U+07FF, e.g. U+00E9 gives C3 A9.
            if (c < 0x800) {
                *o++ = static_cast<char>(0xC0 | (c >> 6));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
                continue;
            }
            // Three bytes for the rest of the BMP apart from surrogates and U+FFFE/U+FFFF, e.g.
            // U+20AC gives E2 82 AC.
            if (c < 0xD800 || (c > 0xDFFF && c < 0xFFFE)) {
                *o++ = static_cast<char>(0xE0 | (c >> 12));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
                continue;
            }
            // The pair may reach one unit past the block; its four bytes still fit in the six
            // reserved for its first unit. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written as F0 9F 98 80.
            if (c <= 0xDBFF && i < n && p[i] >= 0xDC00 && p[i] <= 0xDFFF) {
                const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (p[i++] - 0xDC00);
                *o++ = static_cast<char>(0xF0 | (code >> 18));
                *o++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (code & 0x3F));
            } else if (Packet) {
                // Without Packet these units are dropped.
                o = putUnitEscape(o, c); // 0xFFFE, 0xFFFF, a lone surrogate
            }
        }
        out.resize(static_cast<std::size_t>(o - out.data()));
    }
}

// XML escaping only, for text that is already packet-escaped or needs no packet escapes.
void appendEscaped(std::string& out, QStringView text) {
    appendText<false>(out, text);
}

void appendInt(std::string& out, std::int64_t v) {
    // 24 bytes hold any int64 in decimal, sign included.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

// As Currency::toString: "-12.5", "3", "0.0001".
void appendCurrency(std::string& out, Currency c) {
    // The magnitude is taken as -(raw + 1) + 1 in unsigned arithmetic so that the most negative
    // raw value does not overflow. The fraction is padded to four places and its trailing zeros
    // dropped: a remainder of 50 gives ".005", 5000 gives ".5", and 0 writes no point.
    const std::int64_t raw = c.raw();
    const bool negative = raw < 0;
    const unsigned long long mag =
        negative ? static_cast<unsigned long long>(-(raw + 1)) + 1ULL : static_cast<unsigned long long>(raw);
    char buf[32];
    char* end = buf;
    if (negative)
        *end++ = '-';
    end = std::to_chars(end, buf + sizeof buf, mag / Currency::Scale).ptr;
    unsigned frac = static_cast<unsigned>(mag % Currency::Scale);
    if (frac != 0) {
        *end++ = '.';
        int digits = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int k = digits - 1; k >= 0; --k, frac /= 10)
            end[k] = static_cast<char>('0' + frac % 10);
        end += digits;
    }
    out.append(buf, end - buf);
}

// The value as valueText gives it, straight into the output.
void appendValue(std::string& out, const TPacketField& f, const TVariant& v) {
    // Writes the same text valueText would give, but directly into out. String-kind values of
    // string fields get the packet and XML escapes in one pass; every other case goes through
    // valueText and then the XML escapes.
    switch (f.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint:
        appendInt(out, v.toInt64());
        return;
    case ftBoolean:
        appendAscii(out, v.toBool() ? "TRUE" : "FALSE");
        return;
    case ftFloat: {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        out.append(buf, r.ptr - buf);
        return;
    }
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        // decimalOfText appends only on success, so the money path starts from untouched output.
        if (isFixedField(f.DataType) && decimalOfText(v, out))
            return;
        appendCurrency(out, v.toCurrency());
        return;
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftWideString:
        if (v.type() == VarType::String) {
            appendText<true>(out, v.toString());
            return;
        }
        break;
    default:
        break;
    }
    appendEscaped(out, valueText(f, v));
}

} // namespace

// The writer's state. out holds output not yet sent to the device. layout is shared and never
// changed once built. failed and reason are set by fail and turned into an exception by check.
// valueOpen and valueMark serve the value-by-value row API.
struct TDataPacketWriter::Impl {
    // Pending output goes to the device in pieces of about this size.
    static constexpr qsizetype kChunk = 64 * 1024;

    struct Level {
        // For a field "Qty" at index 0: attrs holds ` Qty="`, after holds `" Qty="`, and names
        // holds `Qty`.
        std::vector<std::string> attrs; // ` NAME="` per field
        std::vector<std::string> after; // `" NAME="` per field: the one before closed, this one opened
        std::vector<std::string> names; // the row attribute name per field
        std::vector<std::unique_ptr<Level>> children;
    };

    // What a packet's fields make: the document up to its first row and the attribute names.
    struct Layout {
        std::vector<TPacketField> fields;
        bool readOnly = false;
        // Everything from the XML declaration to the opening ROWDATA tag, so a writer with a
        // cached layout only copies it.
        std::string head;
        Level root;
    };

    QIODevice& device;
    std::string out;
    std::shared_ptr<const Layout> layout;
    bool failed = false;
    bool finished = false;
    QString reason;
    bool valueOpen = false;    // a row written value by value has an attribute open
    std::size_t valueMark = 0; // where that attribute begins

    explicit Impl(QIODevice& dev) : device(dev) { out.reserve(16 * 1024); }

    // The names are XML-escaped once here. children is sized to the list so indexes match field
    // positions; only nested fields have an entry.
    void buildLevel(Level& level, const std::vector<TPacketField>& list) {
        level.children.resize(list.size());
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            std::string name;
            appendEscaped(name, rowAttrOf(list[i], i));
            level.attrs.push_back(' ' + name + "=\"");
            level.after.push_back('"' + level.attrs.back());
            level.names.push_back(name);
            if (list[i].DataType == ftDataSet) {
                level.children[i] = std::make_unique<Level>();
                buildLevel(*level.children[i], list[i].Children);
            }
        }
    }

    // The attribute name is written raw, so callers pass only literal ASCII names; the value is
    // XML-escaped.
    void attr(const char* name, QStringView value) {
        out.push_back(' ');
        out.append(name);
        out.append("=\"");
        appendEscaped(out, value);
        out.push_back('"');
    }

    void attr(const char* name, int value) {
        out.push_back(' ');
        out.append(name);
        out.append("=\"");
        appendInt(out, value);
        out.push_back('"');
    }

    // Sends the whole buffer in one write; a short write or -1 is recorded through fail. The
    // buffer is cleared in both cases, so after a failure output is dropped instead of piling up,
    // and the error surfaces at the next check. errno is reset so that an old value is not
    // reported.
    void flush() {
        if (out.empty())
            return;
        if (!failed) {
            errno = 0;
            const qint64 written = device.write(out.data(), static_cast<qint64>(out.size()));
            if (written != static_cast<qint64>(out.size()))
                fail(errno, written, static_cast<qint64>(out.size()));
        }
        out.clear();
    }

    // The system's reason: the file layer's error, else errno, else what was written.
    void fail(int error, qint64 written, qint64 size) {
        failed = true;
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        if (file && file->error() != QFileDevice::NoError)
            reason = file->errorString();
        else if (error != 0)
            reason = QString::fromLocal8Bit(std::strerror(error));
        else if (written >= 0)
            reason = QStringLiteral("only %1 of %2 bytes were written").arg(written).arg(size);
        else
            reason = device.errorString();
    }

    // Buffered bytes of a file reach the system now, so a full disk is seen here.
    void flushDevice() {
        // Only file devices get flushed; for other devices this does nothing.
        auto* file = qobject_cast<QFileDevice*>(&device);
        if (failed || !file)
            return;
        errno = 0;
        if (!file->flush())
            fail(errno, -1, 0);
    }

    // attrname is packet-escaped and then XML-escaped by attr, so a name holding a backslash is
    // written with it doubled. BCD fields always carry DECIMALS and WIDTH (19 when Precision is
    // not positive). rowattr appears only for names that are not plain, giving their "_zvN" name,
    // which the reader checks against the field's position.
    void writeFields(const std::vector<TPacketField>& list) {
        out.append("<FIELDS>");
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            const TPacketField& f = list[i];
            const TypeName t = typeNameOf(f.DataType);
            out.append("<FIELD");
            attr("attrname", PacketEscape(f.Name));
            attr("fieldtype", t.type);
            if (f.DataType == ftBCD || f.DataType == ftFMTBcd) {
                attr("DECIMALS", f.Size);
                attr("WIDTH", f.Precision > 0 ? f.Precision : 19);
            } else if (t.width && f.Size > 0) {
                attr("WIDTH", f.Size);
            }
            if (!t.subtype.isEmpty())
                attr("SUBTYPE", t.subtype);
            if (f.Required)
                attr("required", u"true");
            if (f.ReadOnly)
                attr("readonly", u"true");
            if (!plainAttrName(f.Name))
                attr("rowattr", rowAttrOf(f, i));
            if (f.DataType == ftDataSet) {
                out.push_back('>');
                writeFields(f.Children);
                out.append("</FIELD>");
            } else {
                out.append("/>");
            }
        }
        out.append("</FIELDS>");
    }

    // Null and unassigned values and nested fields write no attribute, and RowState is written
    // only when nonzero. Nested rows go inside an element named by the field, each as ROW plus
    // that name, e.g. <ROW><Lines><ROWLines Qty="2"/></Lines></ROW>. A row without nested rows
    // closes itself.
    void writeRow(const Level& level, const std::vector<TPacketField>& list, const TPacketRow& row,
                  const std::string& tag) {
        out.push_back('<');
        out.append(tag);
        if (row.RowState != 0) {
            out.append(" RowState=\"");
            appendInt(out, row.RowState);
            out.push_back('"');
        }
        const int n = std::min(static_cast<int>(list.size()), static_cast<int>(row.Values.size()));
        for (int i = 0; i < n; ++i) {
            const TPacketField& f = list[i];
            const TVariant& v = row.Values[i];
            if (f.DataType == ftDataSet || v.isNullOrUnassigned())
                continue;
            out.append(level.attrs[i]);
            appendValue(out, f, v);
            out.push_back('"');
        }
        bool open = false;
        for (int i = 0; i < static_cast<int>(list.size()) && i < static_cast<int>(row.Nested.size()); ++i) {
            if (list[i].DataType != ftDataSet || row.Nested[i].empty())
                continue;
            if (!open)
                out.push_back('>');
            open = true;
            const std::string& name = level.names[i];
            out.push_back('<');
            out.append(name);
            out.push_back('>');
            const std::string childTag = "ROW" + name;
            for (const TPacketRow& child : row.Nested[i])
                writeRow(*level.children[i], list[i].Children, child, childTag);
            out.append("</");
            out.append(name);
            out.push_back('>');
        }
        if (open) {
            out.append("</");
            out.append(tag);
            out.push_back('>');
        } else {
            out.append("/>");
        }
        // Flushing happens only between top-level rows, so a single large row is buffered whole
        // before it is sent.
        if (out.size() >= kChunk)
            flush();
    }

    // Called after each public write, so a device error is thrown from the call that caused it or
    // from the next one. The message names the file when there is one.
    void check() const {
        if (!failed)
            return;
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        if (file && !file->fileName().isEmpty())
            throw EDatabaseError(
                QStringLiteral("Cannot write the data packet %1: %2").arg(file->fileName(), reason));
        throw EDatabaseError(QStringLiteral("Cannot write the data packet: %1").arg(reason));
    }
};

namespace {
// Compares every property, including names, flags and nested lists, in order. It decides when a
// cached layout may be reused and when the reader's fallback header still matches.
bool sameFields(const std::vector<TPacketField>& a, const std::vector<TPacketField>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TPacketField& x = a[i];
        const TPacketField& y = b[i];
        if (x.DataType != y.DataType || x.Size != y.Size || x.Precision != y.Precision ||
            x.Required != y.Required || x.ReadOnly != y.ReadOnly || x.Name != y.Name ||
            !sameFields(x.Children, y.Children))
            return false;
    }
    return true;
}
} // namespace

TDataPacketWriter::TDataPacketWriter(QIODevice& device, const std::vector<TPacketField>& fields,
                                     const TPacketProps& props)
    : d(std::make_unique<Impl>(device)) {
    // The same fields are written again and again (one sale after another): their layout is kept.
    thread_local std::shared_ptr<const Impl::Layout> last;
    // The cache is per thread, so it needs no lock. Because the layout is const and shared, a
    // writer keeps its own layout alive even after a later writer replaces last.
    if (last && last->readOnly == props.ReadOnly && sameFields(last->fields, fields)) {
        d->layout = last;
    } else {
        auto layout = std::make_shared<Impl::Layout>();
        layout->fields = fields;
        layout->readOnly = props.ReadOnly;
        d->buildLevel(layout->root, layout->fields);
        // The head is built in out because writeFields and attr write there. It is copied into the
        // layout and the buffer is cleared before the head is appended again below.
        std::string& head = d->out;
        head.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
        head.append("<DATAPACKET Version=\"2.0\"><METADATA>");
        d->writeFields(layout->fields);
        head.append(props.ReadOnly ? "<PARAMS READONLY=\"TRUE\"/>" : "<PARAMS/>");
        head.append("</METADATA><ROWDATA>");
        layout->head = head;
        head.clear();
        d->layout = layout;
        last = std::move(layout);
    }
    // The head is sent and checked at once, so an unwritable device throws from the constructor.
    d->out.append(d->layout->head);
    d->flush();
    d->check();
}

// Destruction writes nothing: buffered rows reach the device only through the flushes in writeRow
// and EndRow, or through Finish.
TDataPacketWriter::~TDataPacketWriter() = default;

void TDataPacketWriter::WriteRow(const TPacketRow& row) {
    static const std::string tag = "ROW";
    d->writeRow(d->layout->root, d->layout->fields, row, tag);
    ++m_rows;
    d->check();
}

// Convenience for a row without nested rows.
void TDataPacketWriter::WriteRow(const std::vector<TVariant>& values, int rowState) {
    TPacketRow row;
    row.Values = values;
    row.RowState = rowState;
    WriteRow(row);
}

// Value-by-value protocol: BeginRow, then any number of WriteValue or ValueText calls (UndoValue
// drops the value opened last), then EndRow. This path writes no RowState attribute.
void TDataPacketWriter::BeginRow() {
    d->out.append("<ROW");
    d->valueOpen = false;
}

// The first value appends ` NAME="` and later ones `" NAME="`, which also closes the previous
// value. The caller appends the value's text, already escaped, to the returned buffer and leaves
// what is there alone. It throws for an index out of range or a nested field.
std::string& TDataPacketWriter::ValueText(int field) {
    const auto& fields = d->layout->fields;
    if (field < 0 || field >= static_cast<int>(fields.size()) || fields[field].DataType == ftDataSet)
        throw EDatabaseError(QStringLiteral("No plain field %1 in the data packet").arg(field));
    const Impl::Level& root = d->layout->root;
    if (d->valueOpen) {
        // The mark lies just after the closing quote of the previous value: from `<ROW A="1`,
        // opening B gives `<ROW A="1" B="`, and UndoValue cuts back to `<ROW A="1"`.
        d->valueMark = d->out.size() + 1;
        d->out.append(root.after[field]);
    } else {
        d->valueMark = d->out.size();
        d->out.append(root.attrs[field]);
    }
    d->valueOpen = true;
    return d->out;
}

void TDataPacketWriter::UndoValue() {
    if (!d->valueOpen)
        return;
    // After the cut no value is open, so EndRow or the next ValueText writes no extra quote.
    d->out.resize(d->valueMark);
    d->valueOpen = false;
}

void TDataPacketWriter::WriteValue(int field, const TVariant& value) {
    // A null value writes nothing, so the field reads back as Null.
    if (value.isNullOrUnassigned())
        return;
    std::string& out = ValueText(field);
    appendValue(out, d->layout->fields[field], value);
}

void TDataPacketWriter::EndRow() {
    // Closes the value still open, if any; e.g. `<ROW A="1` ends as `<ROW A="1"/>`.
    if (d->valueOpen)
        d->out.push_back('"');
    d->valueOpen = false;
    d->out.append("/>");
    if (d->out.size() >= Impl::kChunk)
        d->flush();
    ++m_rows;
    d->check();
}

void AppendPacketInteger(std::string& out, std::int64_t value) {
    appendInt(out, value);
}

void AppendPacketCurrency(std::string& out, Currency value) {
    appendCurrency(out, value);
}

// False, with nothing appended, for text that is no plain decimal.
bool AppendPacketDecimal(std::string& out, const char* text, std::size_t size) {
    return appendDecimalText(out, text, size);
}

// The bytes of valid UTF-8 go out as they are, which is what decoding them and writing the
// characters gives; ASCII that XML or the packet escapes change goes as appendEscaped and
// PacketEscape write it.
bool AppendPacketUtf8(std::string& out, const char* text, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t start = out.size();
    std::size_t run = 0; // start of the bytes not yet appended
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\\') {
                ++i;
                continue;
            }
            out.append(text + run, i - run);
            if (c == '\\') {
                out.append("\\\\");
            } else if (const char* reference = xmlReference(c)) {
                out.append(reference);
            } else {
                static constexpr char hex[] = "0123456789ABCDEF";
                out.append("\\u00");
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
            }
            run = ++i;
            continue;
        }
        std::size_t n = 0;
        char32_t code = 0;
        // Lead bytes 0x80 to 0xC1 and 0xF5 and up leave n at 0, so the sequence is refused; 0xC0
        // and 0xC1 could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF)
            n = 2, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4, code = c & 0x07;
        bool plain = n > 0 && i + n <= size;
        for (std::size_t k = 1; plain && k < n; ++k) {
            plain = (p[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (plain && n == 3)
            plain = code >= 0x800 && (code < 0xD800 || code > 0xDFFF) && code != 0xFEFF && code != 0xFFFE &&
                    code != 0xFFFF;
        else if (plain && n == 4)
            plain = code >= 0x10000 && code <= 0x10FFFF;
        if (!plain) {
            out.resize(start);
            return false;
        }
        i += n;
    }
    out.append(text + run, size - run);
    return true;
}

// Only the first call writes anything. The closing tags are sent, the file's own buffer is
// flushed, and any failure then throws.
void TDataPacketWriter::Finish() {
    if (d->finished)
        return;
    d->finished = true;
    d->out.append("</ROWDATA></DATAPACKET>\n");
    d->flush();
    d->flushDevice();
    d->check();
}

// ---- reader

struct TDataPacketReader::Impl {
    // Far above any real packet; the readers below recurse once per level.
    static constexpr int MaxNestingDepth = 64;

    // source names the packet in messages. done means no more rows. start is where the packet
    // begins on the device, and delivered counts the rows the scanner has handed out, both used by
    // fallBack. root maps row attributes to fields.
    QIODevice& device;
    QXmlStreamReader r;
    QString source;
    bool done = false;
    // The scanner reads the rows while the packet keeps the writer's layout; from where it gives
    // up, the general reader takes over, from the start of the packet.
    std::unique_ptr<TPacketScanner> scanner;
    qint64 start = 0;
    std::int64_t delivered = 0;
    struct Level {
        const std::vector<TPacketField>* fields = nullptr;
        QHash<QString, int> byAttr;
        // attrs gives each field's row attribute by position, byAttr maps an attribute back to its
        // position, and children holds the levels of nested fields.
        std::vector<QString> attrs;                   // by field position
        std::vector<std::unique_ptr<Level>> children; // per field (nested only)
    };
    Level root;

    explicit Impl(QIODevice& dev) : device(dev), r(&dev) {}

    // The line number is the XML reader's; for the probe reader it counts within the head.
    [[noreturn]] void damaged(const QString& what) {
        throw EDatabaseError(
            QStringLiteral("%1 is damaged: %2 (line %3)").arg(source, what).arg(r.lineNumber()));
    }

    void checkReader() {
        if (r.hasError())
            damaged(r.errorString());
    }

    void buildLevel(Level& level, const std::vector<TPacketField>& fields) {
        // Keeps a pointer to fields, so that vector must stay in place for as long as the level is
        // used.
        level.fields = &fields;
        level.children.resize(fields.size());
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            level.attrs.push_back(rowAttrOf(fields[i], i));
            level.byAttr.insert(level.attrs.back(), i);
            if (fields[i].DataType == ftDataSet) {
                level.children[i] = std::make_unique<Level>();
                buildLevel(*level.children[i], fields[i].Children);
            }
        }
    }

    // Elements other than FIELD are skipped. Names already in out are preloaded, so a second
    // FIELDS block in the same list continues it and is checked against it. A nested FIELD reads
    // the FIELDS elements inside it into its Children, one level deeper.
    void readFields(std::vector<TPacketField>& out, int depth = 0) {
        // positioned on <FIELDS>
        if (depth > MaxNestingDepth)
            damaged(QStringLiteral("datasets nested deeper than %1 levels").arg(MaxNestingDepth));
        // Rows name their values by field: a name taken for another's makes the packet ambiguous.
        TFieldNames names;
        for (const TPacketField& f : out)
            names.Add(f.Name);
        while (r.readNextStartElement()) {
            if (r.name() != QStringLiteral("FIELD")) {
                r.skipCurrentElement();
                continue;
            }
            const auto a = r.attributes();
            TPacketField f;
            // The writer packet-escaped the name, so it is unescaped here.
            f.Name = PacketUnescape(a.value(QStringLiteral("attrname")).toString());
            const QString type = a.value(QStringLiteral("fieldtype")).toString();
            if (!typeFromName(type, a.value(QStringLiteral("SUBTYPE")).toString(), f.DataType))
                damaged(QStringLiteral("unknown field type '%1' of field '%2'").arg(type, f.Name));
            if (f.Name.isEmpty())
                damaged(QStringLiteral("a field without a name"));
            if (const QString earlier = names.Add(f.Name); !earlier.isEmpty())
                damaged(earlier == f.Name
                            ? QStringLiteral("two fields named '%1'").arg(f.Name)
                            : QStringLiteral("two fields named '%1' and '%2'").arg(earlier, f.Name));
            if (f.DataType == ftBCD || f.DataType == ftFMTBcd) {
                // A missing attribute reads as 0.
                f.Size = a.value(QStringLiteral("DECIMALS")).toInt();
                f.Precision = a.value(QStringLiteral("WIDTH")).toInt();
            } else {
                f.Size = a.value(QStringLiteral("WIDTH")).toInt();
            }
            f.Required =
                a.value(QStringLiteral("required")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
            f.ReadOnly =
                a.value(QStringLiteral("readonly")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
            const QString rowattr = a.value(QStringLiteral("rowattr")).toString();
            const int index = static_cast<int>(out.size());
            // A plain name must carry no rowattr; any other must carry exactly its generated name,
            // e.g. "Unit price" at position 2 must carry rowattr="_zv2".
            if (plainAttrName(f.Name) ? !rowattr.isEmpty() : rowattr != rowAttrOf(f, index))
                damaged(QStringLiteral("bad attribute name of field '%1'").arg(f.Name));
            if (f.DataType == ftDataSet) {
                while (r.readNextStartElement()) {
                    if (r.name() == QStringLiteral("FIELDS"))
                        readFields(f.Children, depth + 1);
                    else
                        r.skipCurrentElement();
                }
            } else {
                r.skipCurrentElement();
            }
            out.push_back(std::move(f));
        }
        checkReader();
    }

    // Reads up to the rows: true at the opening ROWDATA tag, false for a packet without rows.
    bool readHeader(std::vector<TPacketField>& fields, TPacketProps& props) {
        // The root element must be DATAPACKET. Elements other than METADATA and ROWDATA are
        // skipped, and ROWDATA before any METADATA makes the packet damaged.
        if (!r.readNextStartElement() || r.name() != QStringLiteral("DATAPACKET")) {
            checkReader();
            throw EDatabaseError(QStringLiteral("%1 is not a data packet").arg(source));
        }
        bool haveMeta = false;
        while (r.readNextStartElement()) {
            if (r.name() == QStringLiteral("METADATA")) {
                haveMeta = true;
                while (r.readNextStartElement()) {
                    if (r.name() == QStringLiteral("FIELDS"))
                        readFields(fields);
                    else if (r.name() == QStringLiteral("PARAMS")) {
                        // Only READONLY="TRUE", in any case, makes the packet read-only; the props
                        // value is otherwise left as it was.
                        props.ReadOnly = r.attributes()
                                             .value(QStringLiteral("READONLY"))
                                             .compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
                        r.skipCurrentElement();
                    } else
                        r.skipCurrentElement();
                }
                checkReader();
            } else if (r.name() == QStringLiteral("ROWDATA")) {
                if (!haveMeta)
                    damaged(QStringLiteral("rows before the field list"));
                return true;
            } else {
                r.skipCurrentElement();
            }
        }
        checkReader();
        if (!haveMeta)
            damaged(QStringLiteral("no field list"));
        return false; // a packet without ROWDATA holds no rows
    }

    // The header read from the device's bytes up to the first "<ROWDATA>", which must be where
    // the XML reader finds the rows (no DTD, no other markup before it); then the scanner takes
    // the bytes after it. False when the packet does not start that way or is not in UTF-8.
    bool startScanner(std::vector<TPacketField>& fields, TPacketProps& props) {
        // Chunks of 64 KiB are read until "<ROWDATA" turns up, up to 16 MiB. Each search restarts
        // 8 bytes back so that a tag split across two chunks is still found. The tag must have no
        // attributes, and "<!" anywhere in the head (DTD, comment, CDATA) rules the fast path out.
        static constexpr qint64 kHeadChunk = 64 * 1024;
        static constexpr qsizetype kHeadLimit = 16 * 1024 * 1024;
        QByteArray bytes;
        qsizetype at = -1;
        while (at < 0 && bytes.size() < kHeadLimit) {
            const qsizetype from = std::max<qsizetype>(0, bytes.size() - 8);
            const QByteArray more = device.read(kHeadChunk);
            if (more.isEmpty())
                return false;
            bytes += more;
            at = bytes.indexOf("<ROWDATA", from);
        }
        if (at < 0 || at + 9 > bytes.size() || bytes[at + 8] != '>')
            return false;
        const QByteArray head = bytes.left(at + 9);
        if (head.contains("<!"))
            return false;
        // The probe parses the head from memory. Its errors, including the damaged exceptions it
        // catches, only mean the fast path is not taken; the general reader then reports them.
        Impl probe(device);
        probe.r.setDevice(nullptr);
        probe.r.addData(head);
        probe.source = source;
        // The declared encoding is told while the reader stands on the declaration.
        probe.r.readNext();
        if (!TPacketScanner::ReadsEncoding(head, probe.r.documentEncoding()))
            return false;
        try {
            if (!probe.readHeader(fields, props))
                return false;
        } catch (const EDatabaseError&) {
            return false;
        }
        // The XML reader must have consumed exactly the head, so the ROWDATA tag it stopped on is
        // the one found in the bytes. The offset counts UTF-16 units, hence the decoding.
        if (probe.r.hasError() || probe.r.characterOffset() != QString::fromUtf8(head).size())
            return false;
        // The scanner gets the bytes already read past the tag and their offset from the packet's
        // start.
        scanner = std::make_unique<TPacketScanner>(device, at + 9, bytes.mid(at + 9), fields);
        if (!scanner->Usable()) {
            scanner.reset();
            return false;
        }
        buildLevel(root, fields);
        return true;
    }

    // The general reader from the start of the packet, past the rows already given.
    void fallBack(const std::vector<TPacketField>& fields) {
        scanner.reset();
        if (!device.seek(start))
            throw EDatabaseError(QStringLiteral("%1 cannot be read: %2").arg(source, device.errorString()));
        r.setDevice(&device);
        std::vector<TPacketField> again;
        TPacketProps props;
        if (!readHeader(again, props) || !sameFields(again, fields)) {
            done = true;
            return;
        }
        TPacketRow row;
        for (std::int64_t k = 0; k < delivered; ++k)
            if (!readRowGeneral(row))
                return;
    }

    // Each element under ROWDATA must be ROW. After ROWDATA ends, the rest of the document is read
    // and any further element or XML error throws, so a truncated packet is reported, not silently
    // cut short.
    bool readRowGeneral(TPacketRow& row) {
        if (done)
            return false;
        if (r.readNextStartElement()) {
            if (r.name() != QStringLiteral("ROW"))
                damaged(QStringLiteral("unexpected element '%1'").arg(r.name().toString()));
            readRow(root, row);
            return true;
        }
        checkReader();
        // End of ROWDATA: the document must close properly.
        done = true;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement())
                damaged(QStringLiteral("unexpected element '%1'").arg(r.name().toString()));
        }
        checkReader();
        return false;
    }

    // Values start as Null, so fields without an attribute read as Null. Nested rows come in child
    // elements named by the field's attribute name, each holding ROW plus that name. An attribute
    // naming an unknown or nested field, or a value the field cannot take, makes the packet
    // damaged.
    void readRow(const Level& level, TPacketRow& row) {
        // positioned on a row element
        const auto& fields = *level.fields;
        row.Values.assign(fields.size(), TVariant::Null());
        row.Nested.assign(fields.size(), {});
        row.RowState = 0;
        // Attributes come in field order as a rule: the next field's name is tried first.
        std::size_t next = 0;
        for (const QXmlStreamAttribute& a : r.attributes()) {
            const QStringView name = a.name();
            if (name == u"RowState") {
                bool ok = false;
                row.RowState = a.value().toInt(&ok);
                if (!ok)
                    damaged(QStringLiteral("bad RowState '%1'").arg(a.value().toString()));
                continue;
            }
            int index = -1;
            if (next < level.attrs.size() && name == level.attrs[next]) {
                index = static_cast<int>(next);
            } else if (const auto it = level.byAttr.find(name.toString()); it != level.byAttr.end()) {
                index = it.value();
            }
            if (index < 0 || fields[index].DataType == ftDataSet)
                damaged(QStringLiteral("a value of the unknown field '%1'").arg(name.toString()));
            // Rows written in field order match on the first comparison for every attribute, so
            // the hash lookup is needed only for skipped or reordered fields.
            next = static_cast<std::size_t>(index) + 1;
            const TPacketField& f = fields[index];
            if (!parseValue(f, a.value().toString(), row.Values[index]))
                damaged(QStringLiteral("the value '%1' of field '%2' is not valid")
                            .arg(a.value().toString().left(40), f.Name));
        }
        while (r.readNextStartElement()) {
            const auto it = level.byAttr.find(r.name().toString());
            if (it == level.byAttr.end() || fields[it.value()].DataType != ftDataSet)
                damaged(QStringLiteral("unexpected element '%1'").arg(r.name().toString()));
            const int idx = it.value();
            const QString childTag = QStringLiteral("ROW") + r.name().toString();
            while (r.readNextStartElement()) {
                if (r.name() != childTag)
                    damaged(QStringLiteral("unexpected element '%1'").arg(r.name().toString()));
                TPacketRow child;
                readRow(*level.children[idx], child);
                row.Nested[idx].push_back(std::move(child));
            }
            checkReader();
        }
        checkReader();
    }
};

TDataPacketReader::TDataPacketReader(QIODevice& device, const QString& source)
    : TDataPacketReader(device, source, TPacketReading::Fast) {}

// peek does not consume the bytes. A UTF-8 BOM and blanks are skipped, and the first other byte
// must be '<'. The fast path needs a seekable device because falling back seeks to the start. When
// the scanner cannot start, partial results are cleared, the device is returned to the start, and
// the XML reader is bound again so it starts over.
TDataPacketReader::TDataPacketReader(QIODevice& device, const QString& source, TPacketReading reading)
    : d(std::make_unique<Impl>(device)) {
    d->source = source.isEmpty() ? QStringLiteral("The data packet") : source;
    // Anything but markup at the start is no XML packet (the binary format among others).
    QByteArray head = device.peek(64);
    int i = 0;
    if (head.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (head.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 is empty: it holds no data packet").arg(d->source));
    if (i >= head.size() || head[i] != '<')
        throw EDatabaseError(
            QStringLiteral("%1 is not an XML data packet: data packets in the binary format cannot be read")
                .arg(d->source));
    if (reading == TPacketReading::Fast && !device.isSequential()) {
        d->start = device.pos();
        if (d->startScanner(m_fields, m_props))
            return;
        m_fields.clear();
        m_props = {};
        if (!device.seek(d->start))
            throw EDatabaseError(
                QStringLiteral("%1 cannot be read: %2").arg(d->source, device.errorString()));
        d->r.setDevice(&device);
    }
    // A packet without ROWDATA has no rows, so reading ends at once.
    d->done = !d->readHeader(m_fields, m_props);
    d->buildLevel(d->root, m_fields);
}

TDataPacketReader::~TDataPacketReader() = default;

bool TDataPacketReader::ReadRow(TPacketRow& row) {
    return nextRow(&row);
}

bool TDataPacketReader::SkipRow() {
    return nextRow(nullptr);
}

// The next row through the scanner while it can, else the general reader; a null row is only
// checked, not kept.
bool TDataPacketReader::nextRow(TPacketRow* row) {
    if (d->done)
        return false;
    // delivered counts each row the scanner gives, so that fallBack can skip them. After a give-up
    // the same request goes on to the general reader, which returns the row the scanner could not
    // read.
    if (d->scanner) {
        switch (d->scanner->Next(row)) {
        case TPacketScanner::Result::Row:
            ++d->delivered;
            return true;
        case TPacketScanner::Result::End:
            d->done = true;
            return false;
        case TPacketScanner::Result::GiveUp:
            d->fallBack(m_fields);
            if (d->done)
                return false;
            break;
        }
    }
    if (row)
        return d->readRowGeneral(*row);
    TPacketRow skipped;
    return d->readRowGeneral(skipped);
}

// True from a successful fast start until the scanner gives up; reaching the end does not clear
// it.
bool TDataPacketReader::Scanning() const {
    return d->scanner != nullptr;
}

} // namespace zv
