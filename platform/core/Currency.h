#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths, as the original platform's Currency.

#include <QString>
#include <compare>
#include <cstdint>

namespace zv {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole units (baht).
    static constexpr Currency fromInt(std::int64_t units) { return fromRaw(units * Scale); }
    // Ten-thousandths.
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Rounds to the nearest ten-thousandth, ties to even, as the platform converted floats;
    // throws EConvertError for NaN, infinity or a value out of range.
    static Currency fromDouble(double value);
    // Exact parse of "[-]digits[.digits]" (more than four decimals round half to even);
    // false on anything else. Blanks around the number are allowed.
    static bool tryParse(const QString& text, Currency& out);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Whole part, truncated toward zero.
    constexpr std::int64_t truncUnits() const { return m_raw / Scale; }

    // Exact plain text: "-12.5", "3", "0.0001" (no thousands separator, no trailing zeros).
    QString toString() const;
    // toString's text as ASCII into to, which has room for kMaxChars; returns its end.
    static constexpr int kMaxChars = 26;
    char* toChars(char* to) const;
    // Exact text with a fixed number of decimals (0..4), rounded half away from zero.
    QString toFixed(int decimals) const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency& operator+=(Currency o) {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr Currency& operator-=(Currency o) {
        m_raw -= o.m_raw;
        return *this;
    }
    constexpr Currency operator*(std::int64_t n) const { return fromRaw(m_raw * n); }
    // Product of two amounts, rounded to four decimals half to even (128-bit intermediate);
    // throws EConvertError when the result is out of range.
    Currency mul(Currency o) const;
    // Quotient, rounded to four decimals half to even; throws EConvertError on division by zero.
    Currency div(Currency o) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace zv
