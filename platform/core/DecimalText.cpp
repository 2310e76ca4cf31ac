/*
 * Turns doubles, integers and Currency values into a Decimal, a sign with a significant digit
 * string and an exponent worth 0.digits times 10^exponent, and prints it as fixed-point text.
 * Every builder and rounder ends in normalise, so the digits never carry leading or trailing
 * zeros. Zero is an empty string with exponent 0 and no sign. Rounding is half away from zero on
 * the decimal digits, applied after to_chars has already cut a double to the requested precision.
 */
#include "platform/core/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zv::detail {

namespace {

void normalise(Decimal& d) {
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    d.digits.erase(0, first);
    d.exponent -= static_cast<int>(first);
    // Dropping leading zeros lowers the exponent to keep the value; trailing zeros need no change.
    // "00120" with exponent 3 becomes "12" with exponent 1, both 1.2.
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// Keeps the first `keep` digits, rounding half away from zero.
void roundAt(Decimal& d, int keep) {
    if (d.isZero() || keep >= static_cast<int>(d.digits.size()))
        return;
    // A negative keep means the value is too small to reach half a unit at the kept place, so it
    // becomes zero. keep 0 may still round up to "1".
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            // All kept digits were 9, so the carry adds a leading digit: "996" kept to 2 becomes
            // "100" with the exponent one higher, which normalise trims to "1".
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    normalise(d);
}

} // namespace

Decimal toDecimal(double v, int precision) {
    Decimal d;
    d.negative = std::signbit(v);
    precision = std::clamp(precision, 1, 17);
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision - 1);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    // The +1 moves to the 0.digits form: 1234.5 at precision 3 prints "1.23e+03", which becomes
    // digits "123" with exponent 4.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    normalise(d);
    if (d.isZero())
        d.negative = false;
    return d;
}

Decimal toDecimal(std::int64_t v) {
    Decimal d;
    d.negative = v < 0;
    const unsigned long long mag =
        v < 0 ? static_cast<unsigned long long>(-(v + 1)) + 1ULL : static_cast<unsigned long long>(v);
    d.digits = std::to_string(mag);
    d.exponent = static_cast<int>(d.digits.size());
    normalise(d);
    return d;
}

Decimal toDecimal(Currency c) {
    Decimal d = toDecimal(c.raw());
    // Dividing by Scale only shifts the exponent down four places; zero keeps exponent 0.
    if (!d.isZero())
        d.exponent -= 4;
    return d;
}

void roundToDecimals(Decimal& d, int decimals) {
    // Keeping exponent+decimals digits cuts at the wanted decimal place: 1.2345 (digits "12345",
    // exponent 1) at 2 decimals keeps 3 digits, giving "123".
    roundAt(d, d.exponent + decimals);
    if (d.isZero())
        d.negative = false;
}

void roundToSignificant(Decimal& d, int count) {
    roundAt(d, count);
    if (d.isZero())
        d.negative = false;
}

QString fixedText(const Decimal& d, int decimals, QChar decimalSep, QChar thousandSep) {
    const int n = static_cast<int>(d.digits.size());
    const auto digitAt = [&](int index) -> char16_t { // index 0 = first digit after "0."
        return (index >= 0 && index < n) ? char16_t(d.digits[static_cast<size_t>(index)]) : u'0';
    };
    QString s;
    const int intDigits = std::max(d.exponent, 0);
    if (intDigits == 0) {
        s += u'0';
    } else {
        for (int i = 0; i < intDigits; ++i) {
            s += QChar(digitAt(i));
            const int left = intDigits - 1 - i;
            // A separator follows each digit that has a multiple of three digits to its right, so
            // 1234567 prints as 1,234,567.
            if (!thousandSep.isNull() && left > 0 && left % 3 == 0)
                s += thousandSep;
        }
    }
    if (decimals > 0) {
        s += decimalSep;
        for (int k = 0; k < decimals; ++k)
            s += QChar(digitAt(d.exponent + k));
    }
    return s;
}

} // namespace zv::detail
