/*
 * Thai and Buddhist-era date helpers over zv::TDateTime: splitting a date into parts, month
 * stepping with day clamping, display and parsing with a year offset, fixed-width digit stamps,
 * elapsed-time measures and searches for billing days. Most methods decode through SetZuvelDate
 * into the object's m_year, m_month and m_day fields, so each call overwrites what the previous
 * one left, and a method that decodes twice must copy the fields it still needs first. The one
 * instance lives here and is reached through ZuvelDate. The billing searches build per-month
 * weekday tables with buildWeektab and walk forward through at most thirteen months with
 * scanMonths.
 */
#include "share/ZDate.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZString.h"
#include "share/ZuvelSys.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using zv::TDateTime;

namespace {

// constinit makes this a constant initialisation, so ZuvelDate points at a usable object before
// any dynamic initialiser in another file runs.
constinit TZuvelDate theZuvelDate;

// Added to a Gregorian year by the "25" formatters and subtracted from a typed year by
// ForceStrToZuvelDate.
constexpr int BuddhistEra = 543;

// Indexed by month - 1; used by MonthName for Thai locales and by ShowFullMonthYear when form is
// 0.
const QString thaiMonths[] = {
    QStringLiteral("มกราคม"),  QStringLiteral("กุมภาพันธ์"),  QStringLiteral("มีนาคม"),
    QStringLiteral("เมษายน"),  QStringLiteral("พฤษภาคม"),  QStringLiteral("มิถุนายน"),
    QStringLiteral("กรกฎาคม"), QStringLiteral("สิงหาคม"),   QStringLiteral("กันยายน"),
    QStringLiteral("ตุลาคม"),   QStringLiteral("พฤศจิกายน"), QStringLiteral("ธันวาคม"),
};
// Used by ShowFullMonthYear for any form other than 0.
const char* const englishMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// Two characters per weekday, Sunday first.
QString thaiWeekdayAbbreviations() {
    return QStringLiteral("อาจ.อ.พ.พฤศ.ส.");
}

// The first day of 0001-01-01 and the day after 9999-12-31.
constexpr TDateTime FirstWritableDay = -693593.0;
constexpr TDateTime PastLastWritableDay = 2958466.0;

// NaN already fails the range comparisons; isfinite also keeps infinities out before
// FormatDateTime is tried.
bool isWritable(TDateTime date) {
    return std::isfinite(date) && date >= FirstWritableDay && date < PastLastWritableDay;
}

// The locale that names months: LC_ALL, LC_TIME, LANG; without encoding and modifier.
QString timeLocaleName() {
    // The first variable that is set wins, in this order; "th_TH.UTF-8" gives "th_TH" and
    // "en_US@euro" gives "en_US". An empty result means none was set.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) {
            QString locale = QString::fromLatin1(value);
            const qsizetype cut = locale.indexOf(QRegularExpression(QStringLiteral("[.@]")));
            return cut < 0 ? locale : locale.left(cut);
        }
    }
    return QString();
}

// Thai names for a Thai locale and for the unnamed C/POSIX one (the system's regional settings).
bool namesMonthsInThai(const QString& locale) {
    // The empty name from timeLocaleName counts as C, so Thai names are the default.
    return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
           locale.startsWith(QLatin1String("th"), Qt::CaseInsensitive);
}

// A non-negative decimal integer with blanks around it; nullopt for anything else.
std::optional<std::int64_t> decimalPart(const QString& text) {
    // Eighteen characters at most keep value * 10 + digit inside int64 for every accepted text. A
    // "+" is allowed and counts toward the eighteen; "-" is rejected, so negative numbers give
    // nullopt, and "+" alone gives nullopt.
    const QString t = zv::Trim(text);
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    qsizetype i = 0;
    if (t.at(0) == u'+')
        i = 1;
    if (i == t.size())
        return std::nullopt;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Builds the date when year, month and day make one; the values are checked on their full range.
// Otherwise date is left as it is.
bool tryBuildDate(std::int64_t year, std::int64_t month, std::int64_t day, TDateTime& date) {
    // Checked in int64 before narrowing to int, so a huge parsed number cannot wrap into a valid
    // one; TryEncodeDate then rejects days such as 31 in a 30-day month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    TDateTime built = 0;
    if (!zv::TryEncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), built))
        return false;
    date = built;
    return true;
}

// The three parts of a text split at the first and second separator; false when either is missing.
bool splitAt(const QString& text, const QString& separator, std::int32_t& p1, QString& first, QString& second,
             QString& third) {
    // Positions are 1-based with 0 for absent. "05/03/2000" gives p1 3 and p2 6, so first "05",
    // second "03", third "2000"; a third separator stays in the third part, where decimalPart
    // rejects it.
    p1 = TZuvelString::ZStrPos(separator, text, 1);
    const std::int32_t p2 = TZuvelString::ZStrPos(separator, text, 2);
    if (p1 == 0 || p2 == 0)
        return false;
    first = text.left(p1 - 1);
    second = text.mid(p1, p2 - p1 - 1);
    third = text.mid(p2);
    return true;
}

// One month's tables indexed by day - 1; 31 slots fit the longest month, and unused days stay 0.
struct MonthTables {
    std::array<std::int32_t, 31> weekdays{};
    std::array<std::int32_t, 31> numbers{};
};

// A table value of 0 becomes index -1 here and never matches. With flags "NYNNNNN", index 1 is the
// only one that matches.
bool flagIsYes(const QString& flags, std::int32_t index) {
    return index >= 0 && index < flags.size() && flags.at(index) == u'Y';
}

// The given month and the twelve after it, in turn: dayIn names the day of the month that is
// wanted, from fromDay on (the start day in the first month, else 1), or 0 for none. The first
// such day, or 0 when no month offers one.
TDateTime scanMonths(int startYear, int startMonth, int startDay,
                     const std::function<int(int year, int month, int fromDay)>& dayIn) {
    // Counting months from year 0 makes December roll over: year 2000, month 12, step 1 gives
    // 24012, that is year 2001, month 1. The loop stops past 9999 so EncodeDate never gets year
    // 10000; 0 is the "not found" result.
    for (int step = 0; step <= 12; ++step) {
        const int months = startYear * 12 + (startMonth - 1) + step;
        const int year = months / 12;
        const int month = months % 12 + 1;
        if (year > 9999)
            break;
        const int day = dayIn(year, month, step == 0 ? startDay : 1);
        if (day != 0)
            return zv::EncodeDate(year, month, day);
    }
    return 0;
}

} // namespace

TZuvelDate* ZuvelDate = &theZuvelDate;

// Every accessor below reads the fields this fills, narrowed to uint16.
void TZuvelDate::SetZuvelDate(TDateTime date) {
    int y = 0;
    int m = 0;
    int d = 0;
    zv::DecodeDate(date, y, m, d);
    m_year = static_cast<std::uint16_t>(y);
    m_month = static_cast<std::uint16_t>(m);
    m_day = static_cast<std::uint16_t>(d);
}

std::uint16_t TZuvelDate::Year(TDateTime date) {
    SetZuvelDate(date);
    return m_year;
}

std::uint16_t TZuvelDate::Month(TDateTime date) {
    SetZuvelDate(date);
    return m_month;
}

std::uint16_t TZuvelDate::Day(TDateTime date) {
    SetZuvelDate(date);
    return m_day;
}

bool TZuvelDate::IsLeapYear(TDateTime date) {
    SetZuvelDate(date);
    return zv::IsLeapYear(m_year);
}

std::uint16_t TZuvelDate::DaysOfMonth(TDateTime date) {
    SetZuvelDate(date);
    return static_cast<std::uint16_t>(zv::DaysInAMonth(m_year, m_month));
}

std::uint16_t TZuvelDate::DaysOfYear(TDateTime date) {
    return IsLeapYear(date) ? 366 : 365;
}

// Moves from the month's last day (step > 0) or its first day (step <= 0) by step days to land in
// the adjacent month, then Encodedatedd clamps the remembered day. The 31st of January with step 1
// lands on 1 February, and day 31 clamps to 28 or 29. Step 0 stays in the same month and returns
// the same date.
TDateTime TZuvelDate::ChangeMonth(TDateTime date, std::int8_t step) {
    SetZuvelDate(date);
    const std::uint16_t day = m_day;
    const int edge = step <= 0 ? 1 : zv::DaysInAMonth(m_year, m_month);
    SetZuvelDate(zv::EncodeDate(m_year, m_month, edge) + step);
    return Encodedatedd(m_year, m_month, day);
}

TDateTime TZuvelDate::NextMonth(TDateTime date) {
    return ChangeMonth(date, 1);
}

TDateTime TZuvelDate::PrevMonth(TDateTime date) {
    return ChangeMonth(date, -1);
}

// Only a valid year and month clamp the day, e.g. 30 in February becomes 28 or 29; other values,
// and day 0, pass unchanged to EncodeDate and stay in the fields.
TDateTime TZuvelDate::Encodedatedd(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    m_year = year;
    m_month = month;
    m_day = day;
    if (year >= 1 && year <= 9999 && month >= 1 && month <= 12)
        m_day = std::min<std::uint16_t>(day, static_cast<std::uint16_t>(zv::DaysInAMonth(year, month)));
    return zv::EncodeDate(m_year, m_month, m_day);
}

// months counts the date's own month as 1: a March date with day 15 and months 3 gives 15 May;
// months 0 gives the month before.
TDateTime TZuvelDate::GetDueDate(TDateTime date, std::uint16_t day, std::uint16_t months) {
    SetZuvelDate(zv::IncMonth(date, static_cast<int>(months) - 1));
    return Encodedatedd(m_year, m_month, day);
}

// Today stands in when the date is outside the writable range or formatting raises. The result
// depends on the fixed dd/mm/yyyy layout: "dd/mm/" is six characters, and the four year digits
// plus offset replace the rest, so "05/03/2000" with offset 543 becomes "05/03/2543".
QString TZuvelDate::ShowDate(TDateTime date, std::uint16_t offset) {
    QString text;
    try {
        if (isWritable(date))
            text = zv::FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
    } catch (const zv::Exception&) {
        text.clear();
    }
    if (text.isEmpty())
        text = zv::FormatDateTime(QStringLiteral("dd/mm/yyyy"), zv::Date());
    return text.left(6) + QString::number(text.mid(6, 4).toInt() + offset);
}

// No range check here; mid(10, 6) keeps " hh:nn" after the shifted year.
QString TZuvelDate::ShowDatetime(TDateTime date, std::uint16_t offset) {
    const QString text = zv::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), date);
    return text.left(6) + QString::number(text.mid(6, 4).toInt() + offset) + text.mid(10, 6);
}

QString TZuvelDate::ShowFullDate(TDateTime date, std::uint16_t offset) {
    const TDateTime shown = isWritable(date) ? date : zv::Date();
    // DayOfWeek runs 1..7 with 1 as Sunday, so 2 * (day - 1) picks that day's two-character slice.
    const QString weekday = thaiWeekdayAbbreviations().mid(2 * (zv::DayOfWeek(shown) - 1), 2);
    return weekday + QStringLiteral(" ") + ShowDate(shown, offset);
}

// The month name follows the locale rules of MonthName, unlike ShowFullMonthYear, which takes the
// language from form.
QString TZuvelDate::ShowMonthYear(TDateTime date, std::uint16_t offset) {
    SetZuvelDate(date);
    const int year = m_year + offset;
    return MonthName(m_month) + QStringLiteral(", ") + QString::number(year);
}

QString TZuvelDate::ShowFullMonthYear(TDateTime date, std::uint16_t offset, std::int32_t form) {
    SetZuvelDate(date);
    const QString name =
        form == 0 ? thaiMonths[m_month - 1] : QString::fromLatin1(englishMonths[m_month - 1]);
    return name + QStringLiteral(", ") + QString::number(m_year + offset);
}

QString TZuvelDate::ShowTime(TDateTime date) {
    return zv::FormatDateTime(QStringLiteral("hh:nn"), date);
}

QString TZuvelDate::MonthName(std::uint16_t month) {
    // Must stay before the array lookup: month 0 or 13 stops here and never indexes thaiMonths.
    zv::EncodeDate(2000, month, 1); // an impossible month raises as the platform did
    const QString locale = timeLocaleName();
    if (namesMonthsInThai(locale))
        return thaiMonths[month - 1];
    return QLocale(locale).monthName(month, QLocale::LongFormat);
}

// Dashes are tried only when the text has no slash at all. p1 == 3 means a two-character first
// part, read as day/month/year; otherwise year/month/day, so "5/3/2000" reads year 5 and day 2000
// and fails. A two-digit year gets 2500 with a nonzero offset, else 2000: "05/03/43" with offset
// 543 gives 2543 - 543 = 2000. On failure, date is left unchanged.
bool TZuvelDate::StrToZuvelDate(const QString& text, std::uint16_t offset, TDateTime& date) {
    std::int32_t p1 = 0;
    QString first;
    QString second;
    QString third;
    bool found = splitAt(text, QStringLiteral("/"), p1, first, second, third);
    if (!found && TZuvelString::ZStrPos(QStringLiteral("/"), text, 1) == 0)
        found = splitAt(text, QStringLiteral("-"), p1, first, second, third);
    if (!found)
        return false;
    const bool dayFirst = p1 == 3;
    const auto year = decimalPart(dayFirst ? third : first);
    const auto month = decimalPart(second);
    const auto day = decimalPart(dayFirst ? first : third);
    if (!year || !month || !day)
        return false;
    std::int64_t y = *year;
    if (y < 100)
        y += offset != 0 ? 2500 : 2000;
    y -= offset;
    return tryBuildDate(y, *month, *day, date);
}

bool TZuvelDate::IsDate(const QString& text, std::uint16_t offset) {
    TDateTime date = 0;
    return StrToZuvelDate(text, offset, date);
}

// Today is returned for any text StrToZuvelDate rejects.
TDateTime TZuvelDate::ActualDate(const QString& text, std::uint16_t offset) {
    TDateTime date = 0;
    return StrToZuvelDate(text, offset, date) ? date : zv::Date();
}

// Always day/month/year with slashes; the era is guessed from the distance to the current
// Gregorian year. If the current year is 2000, then 2543 is 543 away and becomes 2000, 2000 stays,
// and 43 is 1957 away, becomes 43 - 1086 and is rejected. Year() here also overwrites the shared
// fields.
bool TZuvelDate::ForceStrToZuvelDate(const QString& text, TDateTime& date) {
    std::int32_t p1 = 0;
    QString first;
    QString second;
    QString third;
    if (!splitAt(text, QStringLiteral("/"), p1, first, second, third))
        return false;
    const auto day = decimalPart(first);
    const auto month = decimalPart(second);
    const auto year = decimalPart(third);
    if (!year || !month || !day)
        return false;
    std::int64_t y = *year;
    const std::int64_t distance = std::abs(y - static_cast<std::int64_t>(Year(zv::Date())));
    if (distance > 1000)
        y -= 2 * BuddhistEra;
    else if (distance > 100)
        y -= BuddhistEra;
    return tryBuildDate(y, *month, *day, date);
}

std::int32_t TZuvelDate::ZStrPos(const QString& search, const QString& text, std::int32_t n) {
    return TZuvelString::ZStrPos(search, text, n);
}

// With decimals <= 0 the value is truncated, not rounded, and padded to width including the sign:
// StrZero(7, 2, 0) is "07" and StrZero(-7, 3, 0) is "-07". Wider numbers are never cut, so 12345
// at width 4 stays "12345".
QString TZuvelDate::StrZero(double value, std::int32_t width, std::int32_t decimals) {
    if (decimals <= 0) {
        const double whole = std::trunc(value);
        const bool negative = whole < 0;
        const std::int32_t digits = width - decimals - (negative ? 1 : 0);
        QString text = QString::number(std::fabs(whole), 'f', 0);
        if (text.size() < digits)
            text.prepend(QString(digits - text.size(), u'0'));
        return negative ? QStringLiteral("-") + text : text;
    }
    // Rounded before splitting, so a fraction that rounds up carries into the whole part; the sign
    // comes from the value, so values between -1 and 0 keep it.
    const QString rounded = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype point = rounded.indexOf(u'.');
    QString whole = rounded.left(point);
    const QString fraction = rounded.mid(point + 1);
    // A value that rounds to all zeros, such as -0.001 with two decimals, prints without a minus.
    const bool negative = value < 0 && rounded.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const std::int32_t digits = width - decimals - 1 - (negative ? 1 : 0);
    if (whole.size() < digits)
        whole.prepend(QString(digits - whole.size(), u'0'));
    return (negative ? QStringLiteral("-") : QString()) + whole + QStringLiteral(".") + fraction;
}

QString TZuvelDate::yymmdd19(TDateTime date) {
    return yyyymmdd19(date).mid(2);
}

// mid(2, 2) of the four-digit year gives its last two digits.
QString TZuvelDate::ddmmyy19(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_day, 2, 0) + StrZero(m_month, 2, 0) + StrZero(m_year, 4, 0).mid(2, 2);
}

// Year 2000 becomes 2543, giving "43".
QString TZuvelDate::yymmdd25(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_year + BuddhistEra, 4, 0).mid(2, 2) + StrZero(m_month, 2, 0) + StrZero(m_day, 2, 0);
}

QString TZuvelDate::yyyymmdd19(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_year, 4, 0) + StrZero(m_month, 2, 0) + StrZero(m_day, 2, 0);
}

QString TZuvelDate::yyyymmdd25(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_year + BuddhistEra, 4, 0) + StrZero(m_month, 2, 0) + StrZero(m_day, 2, 0);
}

QString TZuvelDate::ddmmyyyy19(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_day, 2, 0) + StrZero(m_month, 2, 0) + StrZero(m_year, 4, 0);
}

QString TZuvelDate::ddmmyyyy25(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_day, 2, 0) + StrZero(m_month, 2, 0) + StrZero(m_year + BuddhistEra, 4, 0);
}

QString TZuvelDate::mmddyyyy19(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_month, 2, 0) + StrZero(m_day, 2, 0) + StrZero(m_year, 4, 0);
}

QString TZuvelDate::ddmmyyyysl25(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_day, 2, 0) + QStringLiteral("/") + StrZero(m_month, 2, 0) + QStringLiteral("/") +
           StrZero(m_year + BuddhistEra, 4, 0);
}

QString TZuvelDate::mmddyyyysl19(TDateTime date) {
    SetZuvelDate(date);
    return StrZero(m_month, 2, 0) + QStringLiteral("/") + StrZero(m_day, 2, 0) + QStringLiteral("/") +
           StrZero(m_year, 4, 0);
}

// yyyymmddhhnn, 12 characters; seconds and milliseconds are dropped.
QString TZuvelDate::ZuvelDateTimeToStr(TDateTime dateTime) {
    int h = 0;
    int n = 0;
    int s = 0;
    int ms = 0;
    zv::DecodeTime(dateTime, h, n, s, ms);
    return yyyymmdd19(dateTime) + StrZero(h, 2, 0) + StrZero(n, 2, 0);
}

// The full text has 8 + 2 + 2 + 2 + 3 = 17 characters; left(16) drops the last millisecond digit.
QString TZuvelDate::ZuvelTimeStampStr(TDateTime dateTime) {
    int h = 0;
    int n = 0;
    int s = 0;
    int ms = 0;
    zv::DecodeTime(dateTime, h, n, s, ms);
    const QString full =
        yyyymmdd19(dateTime) + StrZero(h, 2, 0) + StrZero(n, 2, 0) + StrZero(s, 2, 0) + StrZero(ms, 3, 0);
    return full.left(16);
}

// Fixed positions of yyyymmdd, as written by yyyymmdd19.
TDateTime TZuvelDate::ZuvelStrToDate(const QString& text) {
    return zv::EncodeDate(zv::StrToInt(text.mid(0, 4)), zv::StrToInt(text.mid(4, 2)),
                          zv::StrToInt(text.mid(6, 2)));
}

// One separator character at positions 4 and 7, as in "2000-03-05".
TDateTime TZuvelDate::yyyymmddToDate(const QString& text) {
    return zv::EncodeDate(zv::StrToInt(text.mid(0, 4)), zv::StrToInt(text.mid(5, 2)),
                          zv::StrToInt(text.mid(8, 2)));
}

// Expects the yyyymmddhhnn layout of ZuvelDateTimeToStr; the hours and minutes are read from
// characters 8 to 11.
TDateTime TZuvelDate::ZuvelStrToDateTime(const QString& text) {
    const TDateTime date = ZuvelStrToDate(text);
    return date + ZuvelStrToTime(text);
}

TDateTime TZuvelDate::ZuvelStrToTime(const QString& text) {
    return zv::EncodeTime(zv::StrToInt(text.mid(8, 2)), zv::StrToInt(text.mid(10, 2)), 0, 0);
}

// Every multiple of 4 counts, with no century rule: 1999 to 2004 gives 501 - 499 = 2. Reversed
// dates give a negative count, clamped to 0.
std::int32_t TZuvelDate::LeapYearCOUNT(TDateTime later, TDateTime earlier) {
    const int last = Year(later);
    const int first = Year(earlier);
    // Multiples of 4 in first..last (years are 1 or more).
    const int count = last / 4 - (first - 1) / 4;
    return std::max(count, 0);
}

double TZuvelDate::ElapMonth(TDateTime later, TDateTime earlier) {
    zv::CheckDateTime(later);
    zv::CheckDateTime(earlier);
    // Leap days are removed, then each 365 days counts as 12 months and each further full 30 days
    // as one: 400 days with one leap day give 399, so 1 year plus 34 days, and 13 months.
    const auto days = static_cast<std::int64_t>(std::trunc(later - earlier - LeapYearCOUNT(later, earlier)));
    const std::int64_t years = days / 365;
    return static_cast<double>(years * 12 + (days - years * 365) / 30);
}

namespace {

// Steps from the earlier date by the length of its month while the step stays within later + 1.
std::int32_t stepMonths(TZuvelDate& zd, TDateTime later, TDateTime& cursor) {
    std::int32_t months = 0;
    zv::CheckDateTime(later);
    zv::CheckDateTime(cursor);
    for (;;) {
        const TDateTime next = cursor + zd.DaysOfMonth(cursor);
        if (next > later + 1)
            return months;
        cursor = next;
        ++months;
    }
}

} // namespace

double TZuvelDate::Age(TDateTime later, TDateTime earlier) {
    TDateTime cursor = earlier;
    const std::int32_t months = stepMonths(*this, later, cursor);
    // Months appear as hundredths, not as a fraction of a year: 26 months give 2.02.
    const std::int32_t years = months / 12;
    return years + (months - 12 * years) / 100.0;
}

QString TZuvelDate::Elapymd(TDateTime later, TDateTime earlier) {
    TDateTime cursor = earlier;
    const std::int32_t months = stepMonths(*this, later, cursor);
    const std::int32_t years = months / 12;
    // Days counted inclusively from the cursor: from 15 January to 14 February the cursor is 15
    // February and days is 0, giving "0.1.0".
    const auto days = static_cast<std::int64_t>(std::trunc(later + 1 - cursor));
    return zv::Format(QStringLiteral("%d.%d.%d"), {years, months - 12 * years, days});
}

std::int32_t TZuvelDate::ElapDateTimeInmin(TDateTime later, TDateTime earlier) {
    int hl = 0, nl = 0, sl = 0, msl = 0;
    int he = 0, ne = 0, se = 0, mse = 0;
    zv::CheckDateTime(later);
    zv::CheckDateTime(earlier);
    zv::DecodeTime(later, hl, nl, sl, msl);
    zv::DecodeTime(earlier, he, ne, se, mse);
    // Seconds are ignored; 23:50 to 00:10 on the next day gives 10 - 1430 + 1440 = 20.
    const auto days =
        static_cast<std::int64_t>(std::trunc(later)) - static_cast<std::int64_t>(std::trunc(earlier));
    return static_cast<std::int32_t>((hl * 60 + nl) - (he * 60 + ne) + days * 1440);
}

double TZuvelDate::ElapDateTimeInHourMin(TDateTime later, TDateTime earlier) {
    const std::int32_t n = ElapDateTimeInmin(later, earlier);
    // Minutes become hours plus minutes/100: 135 gives 2.15, and -75 gives -1.15 because both
    // parts truncate toward zero.
    return n / 60 + (n % 60) / 100.0;
}

bool TZuvelDate::IsBirthDay(TDateTime a, TDateTime b) {
    SetZuvelDate(a);
    // Copied before b's decode overwrites the fields; the year is not compared.
    const std::uint16_t month = m_month;
    const std::uint16_t day = m_day;
    SetZuvelDate(b);
    return month == m_month && day == m_day;
}

bool TZuvelDate::IsBirthMonth(TDateTime a, TDateTime b) {
    return Month(a) == Month(b);
}

std::int32_t TZuvelDate::YearOffset() {
    return TZuvelWin32::SysYearOffset();
}

TDateTime TZuvelDate::FirstOfJanThisYear() {
    return zv::EncodeDate(Year(zv::Date()), 1, 1);
}

// 31 December twenty years after the current year.
TDateTime TZuvelDate::EndYearFromFirstOfJan() {
    return zv::EncodeDate(Year(zv::Date()) + 20, 12, 31);
}

namespace {

// Fills one month into the two spans, zeroing them first; days beyond a span's size are dropped.
// By week of month, the number rises on each Sunday after day 1, so a month that starts on
// Saturday has week 1 on day 1 only. Otherwise the number is the weekday's occurrence, e.g. 3 for
// the third Monday; seen is 1-based by weekday. Year and Month overwrite the shared fields.
void buildWeektab(TZuvelDate& zd, std::span<std::int32_t> weekdays, std::span<std::int32_t> numbers,
                  TDateTime date, bool byWeekOfMonth) {
    std::fill(weekdays.begin(), weekdays.end(), 0);
    std::fill(numbers.begin(), numbers.end(), 0);
    const int year = zd.Year(date);
    const int month = zd.Month(date);
    const TDateTime first = zv::EncodeDate(year, month, 1);
    const int days = zv::DaysInAMonth(year, month);
    std::int32_t week = 1;
    std::array<std::int32_t, 8> seen{};
    for (int d = 1; d <= days; ++d) {
        const std::int32_t weekday = zv::DayOfWeek(first + d - 1);
        std::int32_t number = 0;
        if (byWeekOfMonth) {
            if (d > 1 && weekday == 1)
                ++week;
            number = week;
        } else {
            number = ++seen[weekday];
        }
        const auto index = static_cast<std::size_t>(d - 1);
        if (index < weekdays.size())
            weekdays[index] = weekday;
        if (index < numbers.size())
            numbers[index] = number;
    }
}

} // namespace

void TZuvelDate::BuildWeektabWom(std::span<std::int32_t> weekdays, std::span<std::int32_t> numbers,
                                 TDateTime date) {
    buildWeektab(*this, weekdays, numbers, date, true);
}

void TZuvelDate::BuildWeektabDow(std::span<std::int32_t> weekdays, std::span<std::int32_t> numbers,
                                 TDateTime date) {
    buildWeektab(*this, weekdays, numbers, date, false);
}

TDateTime TZuvelDate::billDateByTable(const QString& weekdayFlags, const QString& numberFlags, TDateTime date,
                                      bool byWeekOfMonth) {
    // The search includes the date's own day. Weekday flags are indexed Sunday first; number flags
    // by week or occurrence minus 1, so "NYNNNNN" with "NNYNN" by occurrence finds the next third
    // Monday.
    SetZuvelDate(date);
    // The date's month and the twelve after it; a pattern that no month offers ends there.
    return scanMonths(m_year, m_month, m_day, [&](int year, int month, int fromDay) {
        MonthTables tables;
        // Tables are rebuilt from the first of each scanned month, so the numbers restart every
        // month.
        buildWeektab(*this, tables.weekdays, tables.numbers, zv::EncodeDate(year, month, 1), byWeekOfMonth);
        const int days = zv::DaysInAMonth(year, month);
        for (int d = fromDay; d <= days; ++d) {
            if (flagIsYes(weekdayFlags, tables.weekdays[d - 1] - 1) &&
                flagIsYes(numberFlags, tables.numbers[d - 1] - 1))
                return d;
        }
        return 0;
    });
}

TDateTime TZuvelDate::GetBillDateByWom(const QString& weekdayFlags, const QString& weekFlags,
                                       TDateTime date) {
    return billDateByTable(weekdayFlags, weekFlags, date, true);
}

TDateTime TZuvelDate::GetBillDateByDow(const QString& weekdayFlags, const QString& occurrenceFlags,
                                       TDateTime date) {
    return billDateByTable(weekdayFlags, occurrenceFlags, date, false);
}

// Only the date's month A and the next month B are searched; the result is the earliest candidate
// on or after the date's day, or date itself when there is none (empty or all non-positive days).
// With days {10, 25}, the 20th of March gives the 25th of March, and the 26th gives 10 April. Day
// 30 when B is February keeps only its month A candidate.
TDateTime TZuvelDate::GetBillDateByDom(std::span<const std::int32_t> days, TDateTime date) {
    SetZuvelDate(date);
    const int yearA = m_year;
    const int monthA = m_month;
    const int yearB = monthA == 12 ? yearA + 1 : yearA;
    const int monthB = monthA == 12 ? 1 : monthA + 1;
    // Candidates as yyyymmdd numbers, which order as the dates do.
    const auto key = [](int y, int m, int d) {
        return (y * 100 + m) * 100 + d;
    };
    std::vector<int> candidates;
    for (const std::int32_t day : days) {
        if (day <= 0)
            continue;
        TDateTime inA = 0;
        if (!zv::TryEncodeDate(yearA, monthA, day, inA))
            continue; // a day month A lacks drops both candidates
        candidates.push_back(key(yearA, monthA, day));
        TDateTime inB = 0;
        if (zv::TryEncodeDate(yearB, monthB, day, inB))
            candidates.push_back(key(yearB, monthB, day));
    }
    std::sort(candidates.begin(), candidates.end());
    // lower_bound is inclusive, so a billing day equal to today's day is chosen.
    const int from = key(yearA, monthA, m_day);
    const auto it = std::lower_bound(candidates.begin(), candidates.end(), from);
    if (it == candidates.end())
        return date;
    // Splits the yyyymmdd key back into year, month and day.
    return zv::EncodeDate(*it / 10000, *it / 100 % 100, *it % 100);
}
