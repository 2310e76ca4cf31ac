/*
 * Converts between text and integers, floats, money and dates, and trims, changes case and
 * compares text, taking every separator and format from one process-wide TFormatSettings that
 * FormatSettings() returns. Most parsers come in three forms: a Try form that returns false on bad
 * text, a plain form that throws EConvertError quoting the text, and a Def form that returns the
 * given default. Floats and money share floatSyntax, which rewrites the text as ASCII for
 * std::from_chars or Currency::tryParse. Dates and times are read by a Scanner that moves along
 * the text. Case folding and comparison touch ASCII letters only.
 */
#include "platform/core/SysUtils.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zv {

void Abort() {
    throw EAbort();
}

// A function-local static built on first call, so a change made through this reference is seen by
// every later parse and format in the process.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

// ---- case and blanks ----

QStringView TrimView(QStringView s) {
    // Any code unit at or below U+0020 counts as a blank, control characters included. An
    // all-blank string leaves b == e and gives an empty view.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

QString Trim(const QString& s) {
    const QStringView t = TrimView(s);
    // When nothing was cut, the argument itself is returned, so no new string is built.
    return t.size() == s.size() ? s : t.toString();
}

QString TrimLeft(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= 0x20)
        ++b;
    return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= 0x20)
        --e;
    return e == s.size() ? s : s.left(e);
}

// Only a to z move by 32. Letters outside ASCII, such as é, come back unchanged.
QString UpperCase(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString LowerCase(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

namespace {
char16_t asciiUpper(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
}
} // namespace

// Gives the difference of the first unequal code units after upper-casing, else the length
// difference, so only the sign is meaningful. For example, "abc" against "ABD" gives 'C' − 'D' =
// −1, and "ab" against "ABC" gives 2 − 3 = −1.
int CompareText(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(asciiUpper(a[i])) - int(asciiUpper(b[i]));
        if (d != 0)
            return d;
    }
    return static_cast<int>(a.size() - b.size());
}

// The length test comes first, so strings of different sizes are never scanned.
bool SameText(QStringView a, QStringView b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

QString QuotedStr(const QString& s) {
    QString r = s;
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

// ---- integers ----

QString IntToStr(std::int64_t v) {
    return QString::number(v);
}

// A negative value prints as its 64-bit two's-complement pattern: −1 gives sixteen F's even with
// digits = 4, since rightJustified pads but does not cut.
QString IntToHex(std::int64_t v, int digits) {
    return QString::number(static_cast<quint64>(v), 16).toUpper().rightJustified(digits, u'0');
}

// After trimming, the text is an optional sign, an optional "$" or "0x" prefix and at least one
// digit, with nothing after it. For example, "-$10" gives −16, and "$" alone fails at the length
// check below.
bool TryStrToInt64(const QString& s, std::int64_t& out) {
    const QString t = Trim(s);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    // The magnitude is built in 128 bits so that overflow can be caught. The check below stops
    // once it passes 2^64, and one more step at base 16 cannot exceed 128 bits.
    unsigned __int128 mag = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return false;
        mag = mag * base + d;
        if (mag > (unsigned __int128)1 << 64)
            return false;
    }
    // Unsigned hex up to 2^64 − 1 is taken as a bit pattern. The same magnitude written in decimal
    // fails the limit below instead.
    if (base == 16 && !negative && mag <= std::numeric_limits<std::uint64_t>::max()) {
        out = static_cast<std::int64_t>(static_cast<std::uint64_t>(mag)); // "$FFFFFFFFFFFFFFFF" is -1
        return true;
    }
    // The negative limit is one larger, so "-9223372036854775808" fits while the same digits
    // without the sign fail.
    const unsigned __int128 limit = negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
    if (mag > limit)
        return false;
    // The negation is done in 128 bits, because a magnitude of 2^63 has no int64 form before it is
    // negated.
    out = negative ? static_cast<std::int64_t>(-static_cast<__int128>(mag)) : static_cast<std::int64_t>(mag);
    return true;
}

// The range is checked after the 64-bit parse, so "$FFFFFFFF" parses as 4294967295, exceeds the
// int maximum and fails rather than becoming −1.
bool TryStrToInt(const QString& s, int& out) {
    std::int64_t v = 0;
    if (!TryStrToInt64(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

std::int64_t StrToInt64(const QString& s) {
    std::int64_t v = 0;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToInt(const QString& s) {
    int v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString& s, int def) {
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64Def(const QString& s, std::int64_t def) {
    std::int64_t v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

// ---- floats and money ----

namespace {

// "[sign]digits[.digits][E[sign]digits]" with the decimal separator, as ASCII for from_chars;
// empty when the text is not a number.
std::string floatSyntax(const QString& s, bool& hasExponent) {
    // Thousand separators are not accepted. Digits are counted across both sides of the separator,
    // so ".5" and "5." pass while "." alone returns empty.
    const QString t = Trim(s);
    const QChar dec = FormatSettings().DecimalSeparator;
    std::string out;
    hasExponent = false;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        // A leading '+' is dropped, since std::from_chars does not accept it.
        if (t[i] == u'-')
            out += '-';
        ++i;
    }
    int digits = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        out += static_cast<char>(t[i].unicode());
        ++digits;
        ++i;
    }
    // The configured separator is written as '.', the only one from_chars reads.
    if (i < t.size() && t[i] == dec) {
        out += '.';
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            out += static_cast<char>(t[i].unicode());
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return {};
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        hasExponent = true;
        out += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
            out += static_cast<char>(t[i].unicode());
            ++i;
        }
        int expDigits = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            out += static_cast<char>(t[i].unicode());
            ++expDigits;
            ++i;
        }
        // An exponent marker needs at least one digit, so "1e" and "1e+" are rejected.
        if (expDigits == 0)
            return {};
    }
    // Anything left over, such as a second separator, makes the text invalid.
    if (i != t.size())
        return {};
    return out;
}

} // namespace

bool TryStrToFloat(const QString& s, double& out) {
    bool hasExponent = false;
    const std::string text = floatSyntax(s, hasExponent);
    if (text.empty())
        return false;
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // Text too large for a double, such as "1e400", fails through ec. The pointer test requires
    // that the whole rewritten text was read.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

double StrToFloat(const QString& s) {
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double def) {
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

bool TryStrToCurr(const QString& s, Currency& out) {
    bool hasExponent = false;
    std::string text = floatSyntax(s, hasExponent);
    if (text.empty())
        return false;
    // Text without an exponent goes to Currency::tryParse in its ASCII form. Text with an exponent
    // is read as a double and converted, and a conversion error from fromDouble becomes false.
    if (!hasExponent)
        return Currency::tryParse(QString::fromLatin1(text), out);
    double v = 0;
    if (!TryStrToFloat(s, v))
        return false;
    try {
        out = Currency::fromDouble(v);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

Currency StrToCurr(const QString& s) {
    Currency c;
    if (!TryStrToCurr(s, c))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return c;
}

// Currency::toString writes '.', and it is swapped for the configured separator.
QString CurrToStr(Currency v) {
    QString s = v.toString();
    if (FormatSettings().DecimalSeparator != u'.')
        s.replace(u'.', FormatSettings().DecimalSeparator);
    return s;
}

// ---- dates ----

namespace {

enum class DateOrder { DMY, MDY, YMD };

// The first of d, m or y in ShortDateFormat, in either case, sets the order. The default
// "dd/mm/yyyy" gives DMY, and a format with none of these letters also gives DMY.
DateOrder dateOrder() {
    for (QChar c : FormatSettings().ShortDateFormat) {
        switch (asciiUpper(c)) {
        case u'D':
            return DateOrder::DMY;
        case u'M':
            return DateOrder::MDY;
        case u'Y':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::DMY;
}

// Holds a reference to the text, which must outlive the scanner. Each reader skips U+0020 spaces
// only, then consumes on success and stays put on failure.
class Scanner {
public:
    explicit Scanner(const QString& s) : m_s(s) {}
    void blanks() {
        while (m_pos < m_s.size() && m_s[m_pos] == u' ')
            ++m_pos;
    }
    // Up to four digits, after blanks.
    bool number(int& value, int& length) {
        blanks();
        value = 0;
        length = 0;
        // Reading stops once the value reaches 1000, so at most four digits are taken: "12345"
        // yields 1234 and leaves "5" for the next reader.
        while (m_pos < m_s.size() && m_s[m_pos] >= u'0' && m_s[m_pos] <= u'9' && value < 1000) {
            value = value * 10 + (m_s[m_pos].unicode() - u'0');
            ++length;
            ++m_pos;
        }
        return length > 0;
    }
    bool character(QChar c) {
        blanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool text(const QString& t) {
        blanks();
        // An empty t never matches, so an empty AM or PM string in the settings cannot match
        // everywhere. A mid() that runs past the end is shorter than t and fails on length.
        if (!t.isEmpty() && SameText(m_s.mid(m_pos, t.size()), t)) {
            m_pos += t.size();
            return true;
        }
        return false;
    }
    bool atEnd() const { return m_pos >= m_s.size(); }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype p) { m_pos = p; }

private:
    const QString& m_s;
    qsizetype m_pos = 0;
};

// Needs at least two numbers joined by DateSeparator. With three, the settings' order picks the
// year, month and day. With two, the current year is used, with day then month for DMY and month
// then day otherwise.
bool scanDate(Scanner& sc, TDateTime& out) {
    const QChar sep = FormatSettings().DateSeparator;
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.number(n1, l1) && sc.character(sep) && sc.number(n2, l2)))
        return false;
    const DateOrder order = dateOrder();
    int y = 0, m = 0, d = 0;
    if (sc.character(sep)) {
        if (!sc.number(n3, l3))
            return false;
        int yearLength = l3;
        switch (order) {
        case DateOrder::MDY:
            y = n3, m = n1, d = n2;
            break;
        case DateOrder::DMY:
            y = n3, m = n2, d = n1;
            break;
        case DateOrder::YMD:
            y = n1, m = n2, d = n3, yearLength = l1;
            break;
        }
        // A year of one or two digits gets the century of low = current year − 50, plus 100 more
        // if it is still below low. For example, with low 1975, "30" gives 1930 and then 2030,
        // while "80" gives 1980.
        if (yearLength <= 2) {
            // Century window: current year - 50 .. current year + 49.
            int cy = 0, cm = 0, cd = 0;
            DecodeDate(Now(), cy, cm, cd);
            const int low = cy - 50;
            y += low / 100 * 100;
            if (y < low)
                y += 100;
        }
    } else {
        int cm = 0, cd = 0;
        DecodeDate(Now(), y, cm, cd);
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // One optional period may follow the date; whatever comes next must be a time or the end.
    sc.character(u'.');
    sc.blanks();
    return TryEncodeDate(y, m, d, out);
}

// AM or PM may come before or after the numbers. The configured strings are tried before the
// literal "AM" and "PM".
bool scanTime(Scanner& sc, TDateTime& out) {
    const TFormatSettings& fs = FormatSettings();
    int baseHour = -1;
    if (sc.text(fs.TimeAMString) || sc.text(QStringLiteral("AM")))
        baseHour = 0;
    else if (sc.text(fs.TimePMString) || sc.text(QStringLiteral("PM")))
        baseHour = 12;
    int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
    if (!sc.number(hour, len))
        return false;
    if (sc.character(fs.TimeSeparator)) {
        if (!sc.number(min, len))
            return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(sec, len))
                return false;
            // Minutes, seconds and fractions are each optional in turn. The fraction is read as a
            // plain number, so "12:00:00.5" gives 5 ms, not 500.
            if (sc.character(fs.DecimalSeparator) && !sc.number(msec, len))
                return false;
        }
    }
    if (baseHour < 0) {
        if (sc.text(fs.TimeAMString) || sc.text(QStringLiteral("AM")))
            baseHour = 0;
        else if (sc.text(fs.TimePMString) || sc.text(QStringLiteral("PM")))
            baseHour = 12;
    }
    // With AM or PM, the hour must be 1 to 12, and 12 counts as 0: 12 AM is 0, 12 PM is 12 and 3
    // PM is 15. The ranges of the other fields are checked by TryEncodeTime.
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    sc.blanks();
    return TryEncodeTime(hour, min, sec, msec, out);
}

} // namespace

// The whole text must be used up, so a date followed by a time fails here.
bool TryStrToDate(const QString& s, TDateTime& out) {
    Scanner sc(s);
    TDateTime d = 0;
    if (!scanDate(sc, d) || !sc.atEnd())
        return false;
    out = d;
    return true;
}

TDateTime StrToDate(const QString& s) {
    TDateTime d = 0;
    if (!TryStrToDate(s, d))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return d;
}

namespace {
bool tryStrToTime(const QString& s, TDateTime& out) {
    Scanner sc(s);
    TDateTime t = 0;
    if (!scanTime(sc, t) || !sc.atEnd())
        return false;
    out = t;
    return true;
}
} // namespace

TDateTime StrToTime(const QString& s) {
    TDateTime t = 0;
    if (!tryStrToTime(s, t))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return t;
}

bool TryStrToDateTime(const QString& s, TDateTime& out) {
    Scanner sc(s);
    TDateTime d = 0;
    TDateTime t = 0;
    if (scanDate(sc, d) && (sc.atEnd() || (scanTime(sc, t) && sc.atEnd()))) {
        // For a negative date value the time is subtracted, so both parts move away from zero
        // together.
        out = d >= 0 ? d + t : d - t;
        return true;
    }
    // When there is no date, or the text after the date is not a time, a fresh scan reads the
    // whole text as a time alone. For example, "14:30" fails scanDate for lack of a date separator
    // and parses here.
    return tryStrToTime(s, out);
}

TDateTime StrToDateTime(const QString& s) {
    TDateTime dt = 0;
    if (!TryStrToDateTime(s, dt))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return dt;
}

QString DateToStr(TDateTime dt) {
    return FormatDateTime(QStringLiteral("ddddd"), dt);
}

QString DateTimeToStr(TDateTime dt) {
    return FormatDateTime(QStringLiteral("c"), dt);
}

} // namespace zv
