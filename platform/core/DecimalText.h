#pragma once
// Decimal digit strings behind the number formatting routines (internal to the core library).

#include "platform/core/Currency.h"

#include <QString>
#include <cstdint>
#include <string>

namespace zv::detail {

struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, no leading or trailing zeros; empty for zero
    int exponent = 0;   // value = 0.digits × 10^exponent
    bool isZero() const { return digits.empty(); }
};

// A finite double to at most `precision` significant digits (1..17), correctly rounded.
Decimal toDecimal(double v, int precision);
Decimal toDecimal(Currency c);
Decimal toDecimal(std::int64_t v);

// Rounding half away from zero on the digits.
void roundToDecimals(Decimal& d, int decimals);
void roundToSignificant(Decimal& d, int count);

// Digits of an already rounded value, no sign: "1234.50" / "1,234.50" with the given separators.
QString fixedText(const Decimal& d, int decimals, QChar decimalSep, QChar thousandSep = QChar());

} // namespace zv::detail
