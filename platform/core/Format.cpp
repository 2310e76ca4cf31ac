/*
 * Turns numbers into text for Format, FloatToStr, FormatFloat and FormatCurr. Each value first
 * becomes a Decimal digit string and is rounded on those digits. It is then laid out by fixedText
 * or by the scientific, general, number and currency helpers, which read separators and currency
 * layouts from FormatSettings(). Format runs a Formatter over a printf-like template, taking
 * arguments in order or by explicit index. FormatFloat and FormatCurr split a picture format into
 * positive, negative and zero sections, analyse the chosen section's placeholders, then walk its
 * text again to emit digits, separators, exponent and literals.
 */
#include "platform/core/SysUtils.h"

#include "platform/core/DecimalText.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

using detail::Decimal;

namespace {

// Also the fallback precision for E and G and the least number of digits taken from any double.
constexpr int FloatDigits = 15; // significant digits the platform printed for a double

QString specialText(double v) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString exponentPart(int exponent, int minDigits, bool alwaysSign) {
    QString s;
    if (exponent < 0)
        s += u'-';
    else if (alwaysSign)
        s += u'+';
    // Example: exponent -5 with minDigits 3 gives "-005", and exponent 12 with alwaysSign and
    // minDigits 2 gives "+12"; a longer exponent is never cut.
    s += QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
    return s;
}

// "-d.ddd" with `precision` digits and "E" exponent; the general form drops trailing zeros and a "+".
QString scientificText(Decimal d, int precision, int expDigits, bool general) {
    detail::roundToSignificant(d, precision);
    const QChar dec = FormatSettings().DecimalSeparator;
    QString s = d.negative ? QStringLiteral("-") : QString();
    // The fixed form pads with zeros up to precision digits; the general form shows only the
    // stored digits, and a single "0" for zero.
    const int shown = general ? std::max<int>(1, static_cast<int>(d.digits.size())) : precision;
    for (int i = 0; i < shown; ++i) {
        if (i == 1)
            s += dec;
        s += QChar(i < static_cast<int>(d.digits.size()) ? char16_t(d.digits[static_cast<size_t>(i)]) : u'0');
    }
    s += u'E';
    // Digits stand for 0.ddd × 10^exponent, so with one digit before the point the shown exponent
    // is exponent - 1: 1234.5 at precision 3, fixed, with expDigits 3 gives "1.23E+003".
    s += exponentPart(d.isZero() ? 0 : d.exponent - 1, expDigits, !general);
    return s;
}

// The platform's general format: fixed when it fits in `precision` digits and is not tiny.
QString generalText(Decimal d, int precision, int expDigits) {
    detail::roundToSignificant(d, precision);
    if (d.isZero())
        return QStringLiteral("0");
    // Example: 0.0001 (digits "1", exponent -3) stays fixed with 1 - (-3) = 4 decimals, "0.0001";
    // 0.00001 (exponent -4) becomes "1E-5"; at precision 15, 1E15 (exponent 16) goes scientific.
    if (d.exponent > precision || d.exponent < -3)
        return scientificText(d, precision, expDigits, true);
    const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    const QString s = detail::fixedText(d, decimals, FormatSettings().DecimalSeparator);
    return d.negative ? u'-' + s : s;
}

QString numberText(Decimal d, int decimals, bool thousands) {
    decimals = std::clamp(decimals, 0, 18);
    detail::roundToDecimals(d, decimals);
    // A value of 10^18 or more after rounding leaves fixed notation for the 15-digit general form,
    // and then has no thousands separators.
    if (d.exponent > 18) // too wide for fixed notation
        return generalText(d, FloatDigits, 0);
    const TFormatSettings& fs = FormatSettings();
    const QString s =
        detail::fixedText(d, decimals, fs.DecimalSeparator, thousands ? fs.ThousandSeparator : QChar());
    return d.negative ? u'-' + s : s;
}

QString currencyText(Decimal d, int decimals) {
    detail::roundToDecimals(d, std::clamp(decimals, 0, 18));
    const TFormatSettings& fs = FormatSettings();
    const QString n =
        detail::fixedText(d, std::clamp(decimals, 0, 18), fs.DecimalSeparator, fs.ThousandSeparator);
    const QString& c = fs.CurrencyString;
    // fixedText writes no sign, so each layout places the minus or parentheses itself: -12.5 with
    // "$" and 2 decimals gives "($12.50)" for NegCurrFormat 0 and "-12.50 $" for 8. Codes outside
    // the listed cases take the default layout.
    if (!d.negative) {
        switch (fs.CurrencyFormat) {
        case 1:
            return n + c;
        case 2:
            return c + u' ' + n;
        case 3:
            return n + u' ' + c;
        default:
            return c + n;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0:
        return u'(' + c + n + u')';
    case 2:
        return c + u'-' + n;
    case 3:
        return c + n + u'-';
    case 4:
        return u'(' + n + c + u')';
    case 5:
        return u'-' + n + c;
    case 6:
        return n + u'-' + c;
    case 7:
        return n + c + u'-';
    case 8:
        return u'-' + n + u' ' + c;
    case 9:
        return u'-' + c + u' ' + n;
    case 10:
        return n + u' ' + c + u'-';
    case 11:
        return c + u' ' + n + u'-';
    case 12:
        return c + u' ' + u'-' + n;
    case 13:
        return n + u'-' + u' ' + c;
    case 14:
        return u'(' + c + u' ' + n + u')';
    case 15:
        return u'(' + n + u' ' + c + u')';
    default:
        return u'-' + c + n;
    }
}

// ---- Format ----

class Formatter {
public:
    // Holds references to the template and the arguments, so it must not outlive them; Format uses
    // it only as a temporary.
    Formatter(const QString& fmt, const QList<TVariant>& args) : m_fmt(fmt), m_args(args) {}

    QString run() {
        QString out;
        out.reserve(m_fmt.size() + 16);
        const qsizetype n = m_fmt.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype next = m_fmt.indexOf(u'%', i);
            if (next < 0) {
                out += QStringView(m_fmt).mid(i);
                break;
            }
            out += QStringView(m_fmt).mid(i, next - i);
            i = next + 1;
            // A "%" at the very end has no conversion letter and raises EConvertError, while "%%"
            // writes one percent sign.
            if (i >= n)
                invalid();
            if (m_fmt[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            out += spec(i);
        }
        return out;
    }

private:
    [[noreturn]] void invalid() const {
        throw EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(m_fmt.left(31)));
    }
    [[noreturn]] void missing() const {
        throw EConvertError(QStringLiteral("No argument for format '%1'").arg(m_fmt.left(31)));
    }

    const TVariant& nextArg() {
        if (m_next < 0 || m_next >= m_args.size())
            missing();
        // m_next moves past each argument used, including those read for a "*" width or precision.
        return m_args[m_next++];
    }

    // A number or "*" (taken from the arguments); -1 when there is neither.
    int number(qsizetype& i) {
        if (i < m_fmt.size() && m_fmt[i] == u'*') {
            ++i;
            const TVariant& a = nextArg();
            if (a.type() != VarType::Integer)
                invalid();
            // A "*" argument must be an Integer. It is clamped to -1 .. 2^20, and -1 acts as no
            // width. Written numbers also stop growing at 2^20 (1048576).
            return static_cast<int>(std::clamp<std::int64_t>(a.toInt64(), -1, 1 << 20));
        }
        if (i >= m_fmt.size() || m_fmt[i] < u'0' || m_fmt[i] > u'9')
            return -1;
        std::int64_t v = 0;
        while (i < m_fmt.size() && m_fmt[i] >= u'0' && m_fmt[i] <= u'9') {
            v = std::min<std::int64_t>(v * 10 + (m_fmt[i].unicode() - u'0'), 1 << 20);
            ++i;
        }
        return static_cast<int>(v);
    }

    QString spec(qsizetype& i) {
        // Grammar: [index ":"] ["-"] [width] ["." precision] letter. A leading number is the index
        // only when ":" follows; otherwise it is the width, and no "-" can come after it. So
        // "%2:-6d" left-aligns the third argument in 6 columns, and "%-6d" of 42 gives "42    ".
        int value = number(i);
        if (value >= 0 && i < m_fmt.size() && m_fmt[i] == u':') {
            ++i;
            m_next = value;
            value = -1;
        }
        bool left = false;
        if (value < 0 && i < m_fmt.size() && m_fmt[i] == u'-') {
            left = true;
            ++i;
        }
        const int width = value >= 0 ? value : number(i);
        int prec = -1;
        if (i < m_fmt.size() && m_fmt[i] == u'.') {
            ++i;
            // A "." with no number means precision 0, which makes "S" cut the string to empty.
            prec = std::max(number(i), 0);
        }
        if (i >= m_fmt.size())
            invalid();
        const char16_t kind = asciiUpper(m_fmt[i].unicode());
        ++i;
        QString text = convert(kind, prec);
        // Width only pads: text longer than the width is never cut.
        if (width > text.size())
            text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        return text;
    }

    static char16_t asciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

    static bool isNumber(const TVariant& a) {
        switch (a.type()) {
        case VarType::Integer:
        case VarType::Float:
        case VarType::Currency:
        case VarType::DateTime:
            return true;
        default:
            return false;
        }
    }

    Decimal decimalOf(const TVariant& a, int precision) {
        switch (a.type()) {
        case VarType::Integer:
            return detail::toDecimal(a.toInt64());
        case VarType::Currency:
            return detail::toDecimal(a.toCurrency());
        default:
            // A double is converted with no fewer than 15 significant digits, while Integer and
            // Currency keep their exact digits.
            return detail::toDecimal(a.toDouble(), std::max(precision, FloatDigits));
        }
    }

    QString convert(char16_t kind, int prec) {
        switch (kind) {
        case u'S': {
            const TVariant& a = nextArg();
            QString s = a.toString();
            if (prec >= 0 && prec < s.size())
                s.truncate(prec);
            return s;
        }
        case u'D':
        case u'U':
        case u'X': {
            const TVariant& a = nextArg();
            if (a.type() != VarType::Integer)
                invalid();
            const std::int64_t v = a.toInt64();
            QString s;
            bool negative = false;
            if (kind == u'D') {
                negative = v < 0;
                // Negating v + 1 avoids overflow at the smallest int64, whose magnitude 2^63 still
                // fits in quint64. The sign is added after zero padding, so "%.5d" of -42 gives
                // "-00042".
                s = QString::number(negative ? static_cast<quint64>(-(v + 1)) + 1 : static_cast<quint64>(v));
            } else {
                // A negative value in the 32-bit range prints as the platform's unsigned Integer.
                const quint64 u = (v < 0 && v >= std::numeric_limits<std::int32_t>::min())
                                      ? static_cast<quint64>(static_cast<std::uint32_t>(v))
                                      : static_cast<quint64>(v);
                // Example: -1 prints as 4294967295 or "FFFFFFFF", and a value below the 32-bit
                // range prints as its 64-bit two's complement.
                s = kind == u'U' ? QString::number(u) : QString::number(u, 16).toUpper();
            }
            if (prec > s.size())
                s = s.rightJustified(prec, u'0');
            return negative ? u'-' + s : s;
        }
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M': {
            const TVariant& a = nextArg();
            if (!isNumber(a))
                invalid();
            if (a.type() == VarType::Float || a.type() == VarType::DateTime) {
                const double v = a.toDouble();
                // Only Float and DateTime can hold NaN or infinity; these print as "NAN", "INF" or
                // "-INF" for every numeric letter.
                if (!std::isfinite(v))
                    return specialText(v);
            }
            switch (kind) {
            case u'E': {
                // A missing precision, or one above 18, falls back to 15 significant digits, and 0
                // is raised to 1.
                const int p = (prec < 0 || prec > 18) ? FloatDigits : std::max(prec, 1);
                return scientificText(decimalOf(a, p), p, 3, false);
            }
            case u'G': {
                const int p = (prec < 0 || prec > 18) ? FloatDigits : std::max(prec, 1);
                return generalText(decimalOf(a, p), p, 3);
            }
            case u'F':
                // F and N default to 2 decimals and M to CurrencyDecimals; only N adds thousands
                // separators.
                return numberText(decimalOf(a, FloatDigits), prec < 0 ? 2 : prec, false);
            case u'N':
                return numberText(decimalOf(a, FloatDigits), prec < 0 ? 2 : prec, true);
            default:
                return currencyText(decimalOf(a, FloatDigits),
                                    prec < 0 ? FormatSettings().CurrencyDecimals : prec);
            }
        }
        default:
            // Any other conversion letter raises EConvertError.
            invalid();
        }
    }

    const QString& m_fmt;
    const QList<TVariant>& m_args;
    qsizetype m_next = 0;
};

// ---- FormatFloat / FormatCurr ----

struct Section {
    // Example: "#,##0.0#" has intPlaces 4, intRequired 1, decPlaces 2, decRequired 1 and thousands
    // set.
    QString text;
    bool scientific = false;
    int intPlaces = 0;   // digit placeholders before the decimal point
    int intRequired = 0; // of which from the first "0" on
    int decPlaces = 0;   // placeholders after the decimal point
    int decRequired = 0; // up to the last "0" after it
    bool hasPoint = false;
    bool thousands = false;
};

// Splits at ";" outside quotes; text after a third ";" belongs to the third section.
QStringList splitSections(const QString& fmt) {
    // Quote characters stay in the parts, so later passes still see quoted text as quoted.
    // Example: "a;b;c;d" gives "a", "b" and "c;d", and "0;'x;y'" gives two parts.
    QStringList parts{QString()};
    QChar quote;
    for (QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';' && parts.size() < 3) {
            parts << QString();
            continue;
        }
        parts.last() += c;
    }
    return parts;
}

bool isExponentAt(const QString& s, qsizetype i) {
    // Only "E" or "e" followed by a sign marks an exponent; a bare "E" is literal text.
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

Section analyse(const QString& text) {
    Section sec;
    sec.text = text;
    QChar quote;
    bool afterPoint = false;
    int lastRequiredDec = 0;
    int firstRequiredInt = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (isExponentAt(text, i)) {
            sec.scientific = true;
            break;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++sec.decPlaces;
                if (c == u'0')
                    lastRequiredDec = sec.decPlaces;
            } else {
                if (c == u'0' && firstRequiredInt < 0)
                    firstRequiredInt = sec.intPlaces;
                ++sec.intPlaces;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            sec.hasPoint = true;
        } else if (c == u',') {
            sec.thousands = true;
        }
    }
    // Integer placeholders from the first "0" onward are required: "#0#" requires 2 digits.
    sec.intRequired = firstRequiredInt < 0 ? 0 : sec.intPlaces - firstRequiredInt;
    sec.decRequired = lastRequiredDec;
    return sec;
}

// Value rounded as the section shows it.
Decimal roundFor(const Section& sec, Decimal d) {
    if (sec.scientific)
        detail::roundToSignificant(d, std::max(1, sec.intPlaces + sec.decPlaces));
    else
        detail::roundToDecimals(d, sec.decPlaces);
    return d;
}

QString applySection(const Section& sec, Decimal d, bool withSign) {
    const TFormatSettings& fs = FormatSettings();
    d = roundFor(sec, d);
    int exponent = 0;
    if (sec.scientific && !d.isZero()) {
        // Shifts the exponent so that intPlaces digits stand before the point: 1234.5 in
        // "0.00E+00" rounds to "123" × 10^4, shows "1.23" and exponent 3, giving "1.23E+03".
        exponent = d.exponent - sec.intPlaces;
        d.exponent = sec.intPlaces;
    }
    // Integer digits, zero padded to the required count, and the decimal digits to show.
    std::string intDigits;
    for (int k = 0; k < d.exponent; ++k)
        intDigits += k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(k)] : '0';
    if (static_cast<int>(intDigits.size()) < sec.intRequired)
        intDigits.insert(0, static_cast<size_t>(sec.intRequired) - intDigits.size(), '0');
    std::string decDigits;
    for (int k = 0; k < sec.decPlaces; ++k) {
        const int idx = d.exponent + k;
        decDigits +=
            (idx >= 0 && idx < static_cast<int>(d.digits.size())) ? d.digits[static_cast<size_t>(idx)] : '0';
    }
    int decShown = sec.decPlaces;
    // Trailing zero decimals from "#" are dropped, but never those up to the last required "0".
    while (decShown > sec.decRequired && decDigits[static_cast<size_t>(decShown - 1)] == '0')
        --decShown;

    QString out;
    if (withSign && d.negative)
        out += u'-';
    const int len = static_cast<int>(intDigits.size());
    const auto putDigit = [&](int pos) { // pos 0 = units
        out += QChar(char16_t(intDigits[static_cast<size_t>(len - 1 - pos)]));
        // Digits are written from the highest position down, so a separator after positions 3, 6
        // and so on lands between groups: 1234567 gives "1,234,567".
        if (sec.thousands && pos > 0 && pos % 3 == 0)
            out += fs.ThousandSeparator;
    };
    bool intDone = false;
    const auto putAllInt = [&]() {
        for (int pos = len - 1; pos >= 0; --pos)
            putDigit(pos);
        intDone = true;
    };
    int intSeen = 0;
    int decSeen = 0;
    bool afterPoint = false;
    bool afterExponent = false;
    QChar quote;
    const QString& t = sec.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (sec.scientific && isExponentAt(t, i)) {
            // With no integer placeholders, the integer digits are written at the exponent or the
            // point instead.
            if (!intDone && sec.intPlaces == 0)
                putAllInt();
            // Every placeholder after the exponent sign belongs to the exponent; "0" sets its width.
            int zeros = 0;
            qsizetype j = i + 2;
            while (j < t.size() && (t[j] == u'0' || t[j] == u'#')) {
                if (t[j] == u'0')
                    ++zeros;
                ++j;
            }
            out += c;
            // The exponent width is the count of "0" after the sign, at most 4. "+" always shows
            // the sign, while "-" shows it only for negative exponents.
            out += exponentPart(exponent, std::min(zeros, 4), t[i + 1] == u'+');
            i = j - 1;
            afterExponent = true;
        } else if ((c == u'0' || c == u'#') && afterExponent) {
            out += c; // a placeholder standing apart after the exponent is literal text
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                if (decSeen < decShown)
                    out += QChar(char16_t(decDigits[static_cast<size_t>(decSeen)]));
                ++decSeen;
            } else {
                const int pos = sec.intPlaces - 1 - intSeen;
                if (intSeen == 0) {
                    // The first integer placeholder also writes every digit above the format's
                    // width: with "#,##0", 1234567 gets positions 6 .. 3 there and 2, 1 and 0 from
                    // the others. Later placeholders beyond the value's length write nothing.
                    for (int p = len - 1; p >= std::max(pos, 0); --p)
                        putDigit(p);
                } else if (pos >= 0 && pos < len) {
                    putDigit(pos);
                }
                ++intSeen;
                if (intSeen == sec.intPlaces)
                    intDone = true;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            if (!intDone && sec.intPlaces == 0)
                putAllInt();
            // The separator appears only when at least one decimal digit is shown.
            if (decShown > 0)
                out += fs.DecimalSeparator;
        } else if (c == u',') {
            // thousands flag only
        } else {
            out += c;
        }
    }
    // A section without digit placeholders is literal text ("00;1;_" shows -3 as "1").
    return out;
}

QString formatSections(const QString& fmt, const Decimal& value) {
    const QStringList parts = splitSections(fmt);
    const Section positive = analyse(parts[0]);
    // Without an exponent in the format, values of 10^18 or more use the 15-digit general form.
    if (!positive.scientific && value.exponent > 18) // too wide for fixed notation: general format
        return generalText(value, FloatDigits, 0);
    const Decimal rounded = roundFor(positive, value);
    // Zero is judged after rounding by the first section: 0.004 under "0.00;-0.00;'zero'" gives
    // "zero", and with no third section -0.004 shows "0.00" without a sign.
    if (rounded.isZero()) {
        if (parts.size() >= 3 && !parts[2].isEmpty())
            return applySection(analyse(parts[2]), Decimal{}, false);
        Decimal zero;
        return applySection(positive, zero, false);
    }
    // The negative section gets the magnitude, so its own literal text supplies any sign.
    if (value.negative && parts.size() >= 2 && !parts[1].isEmpty()) {
        Decimal mag = value;
        mag.negative = false;
        return applySection(analyse(parts[1]), mag, false);
    }
    return applySection(positive, value, true);
}

} // namespace

QString Format(const QString& fmt, const QList<TVariant>& args) {
    return Formatter(fmt, args).run();
}

QString Format(const QString& fmt, std::initializer_list<TVariant> args) {
    return Format(fmt, QList<TVariant>(args));
}

QString FloatToStr(double v) {
    if (!std::isfinite(v))
        return specialText(v);
    // Uses 15 significant digits and an unpadded exponent: 1e20 gives "1E20", and 0.1 + 0.2 gives
    // "0.3".
    return generalText(detail::toDecimal(v, FloatDigits), FloatDigits, 0);
}

QString FormatFloat(const QString& fmt, double value) {
    if (!std::isfinite(value))
        return specialText(value);
    if (fmt.isEmpty())
        return FloatToStr(value);
    return formatSections(fmt, detail::toDecimal(value, FloatDigits));
}

QString FormatCurr(const QString& fmt, Currency value) {
    // A Currency holds no NaN or infinity, so only the empty format needs its own path.
    if (fmt.isEmpty())
        return CurrToStr(value);
    return formatSections(fmt, detail::toDecimal(value));
}

} // namespace zv
