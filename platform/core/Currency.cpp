/*
 * Implements Currency's conversions and rounding arithmetic on the 64-bit count of
 * ten-thousandths. It uses 128-bit intermediates so that products and parsed digits can be
 * range-checked before narrowing. fromDouble, mul and div throw EConvertError, while tryParse
 * returns false instead. Rounding differs by path: tryParse, mul and div round half to even,
 * toFixed rounds half away from zero, and fromDouble follows the current floating-point rounding
 * mode.
 */
#include "platform/core/Currency.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zv {

namespace {

using Int128 = __int128;

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void overflow() {
    throw EConvertError(QStringLiteral("Currency value out of range"));
}

// Narrows a 128-bit result, throwing EConvertError instead of wrapping when it leaves the int64
// range.
std::int64_t checked(Int128 v) {
    if (v > Int64Max || v < Int64Min)
        overflow();
    return static_cast<std::int64_t>(v);
}

// n / d rounded to nearest, ties to even (d > 0).
Int128 divHalfEven(Int128 n, Int128 d) {
    Int128 q = n / d;
    Int128 r = n % d;
    if (r < 0)
        r = -r;
    const Int128 twice = r * 2;
    // For n=25, d=10: q=2, r=5 and twice equals d, and q is even, so 2 stays. For n=35, q=3 is odd
    // and becomes 4. For n=-35, q=-3, r is made 5, and q becomes -4.
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += (n < 0) ? -1 : 1;
    return q;
}

bool isBlank(QChar c) {
    // Every control character counts as blank, as well as the space.
    return c.unicode() <= 0x20;
}

} // namespace

Currency Currency::fromDouble(double value) {
    // Extended precision as the original FPU conversion; the default rounding mode is ties-to-even.
    const long double scaled = static_cast<long double>(value) * 10000.0L;
    // 2^63 itself is rejected while -2^63 is allowed; the check comes before llrintl because
    // llrintl has no defined result outside long long.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0L || scaled < -9223372036854775808.0L)
        overflow();
    return fromRaw(static_cast<std::int64_t>(std::llrintl(scaled)));
}

bool Currency::tryParse(const QString& text, Currency& out) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    Int128 whole = 0;
    int intDigits = 0;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') {
        whole = whole * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so whole stops one digit past the int64 range and the parse
        // fails.
        if (whole > Int128(Int64Max))
            return false;
        ++intDigits;
        ++i;
    }
    Int128 frac = 0;
    int fracDigits = 0;
    bool sticky = false; // a non-zero digit beyond the fifth decimal
    // Holds the fifth decimal, which decides the rounding; digits after it only set sticky.
    int fifth = 0;
    if (i < end && text[i] == u'.') {
        ++i;
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            const int d = text[i].unicode() - u'0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                fifth = d;
            else if (d != 0)
                sticky = true;
            ++fracDigits;
            ++i;
        }
    }
    // Rejects trailing characters, a bare sign, a lone "." and blank text, but accepts "5." and
    // ".5".
    if (i != end || intDigits + fracDigits == 0)
        return false;
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    Int128 raw = whole * Scale + frac;
    // For "0.00005": raw=0, fifth=5, no sticky and raw even, so raw stays 0. For "0.00015": raw=1
    // is odd, so raw becomes 2. For "0.000051": sticky is set, so raw becomes 1.
    if (fifth > 5 || (fifth == 5 && (sticky || raw % 2 != 0)))
        ++raw;
    if (negative)
        raw = -raw;
    // The sign is applied before this check, so "-922337203685477.5808" (raw -2^63) parses while
    // the same text without the minus fails.
    if (raw > Int64Max || raw < Int64Min)
        return false;
    out = fromRaw(static_cast<std::int64_t>(raw));
    return true;
}

char* Currency::toChars(char* to) const {
    const bool negative = m_raw < 0;
    // The magnitude is formed as -(raw+1)+1 in unsigned arithmetic, so the minimum value is not
    // negated as a signed number.
    const std::uint64_t mag = negative ? std::uint64_t(-(m_raw + 1)) + 1u : std::uint64_t(m_raw);
    if (negative)
        *to++ = '-';
    to = std::to_chars(to, to + 20, mag / std::uint64_t(Scale)).ptr;
    std::uint64_t frac = mag % std::uint64_t(Scale);
    if (frac != 0) {
        *to++ = '.';
        // Fraction digits stop once the remainder is zero, so raw 12500 gives "1.25" and raw 1
        // gives "0.0001".
        for (std::uint64_t unit = std::uint64_t(Scale) / 10; frac != 0; unit /= 10) {
            *to++ = char('0' + frac / unit);
            frac %= unit;
        }
    }
    return to;
}

QString Currency::toString() const {
    char buf[kMaxChars];
    return QString::fromLatin1(buf, toChars(buf) - buf);
}

QString Currency::toFixed(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    const bool negative = m_raw < 0;
    Int128 mag = negative ? -Int128(m_raw) : Int128(m_raw);
    Int128 unit = 1;
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    // For raw -12350 at 2 decimals: mag=12350 and unit=100, so (12350+50)/100 = 124, which prints
    // as "-1.24".
    mag = (mag + unit / 2) / unit; // half away from zero (unit is 1 or a power of ten)
    Int128 scale = 1;
    for (int k = 0; k < decimals; ++k)
        scale *= 10;
    const auto whole = static_cast<unsigned long long>(mag / scale);
    QString s = QString::number(whole);
    if (decimals > 0)
        s += u'.' +
             QString::number(static_cast<unsigned long long>(mag % scale)).rightJustified(decimals, u'0');
    // A value that rounds to zero loses its sign, so raw -1 at 0 decimals gives "0".
    return (negative && mag != 0) ? u'-' + s : s;
}

Currency Currency::mul(Currency o) const {
    // The raw product carries Scale twice, and one rounded division by Scale restores the scale.
    // For 1.5 times 2: 15000*20000/10000 = 30000.
    return fromRaw(checked(divHalfEven(Int128(m_raw) * Int128(o.m_raw), Scale)));
}

Currency Currency::div(Currency o) const {
    if (o.m_raw == 0)
        throw EConvertError(QStringLiteral("Division by zero"));
    Int128 n = Int128(m_raw) * Scale;
    Int128 d = o.m_raw;
    // Moves the sign onto the numerator because divHalfEven needs a positive divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromRaw(checked(divHalfEven(n, d)));
}

} // namespace zv
