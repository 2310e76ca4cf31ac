/*
 * Converts the day-count TDateTime to and from calendar parts and Qt types, using Julian day
 * numbers offset by the base date's Julian day. The decoders go through toStamp, which rounds to
 * whole milliseconds before splitting off days. A value less than half a millisecond before
 * midnight therefore decodes as the next day at 00:00. Encoders check their ranges and either
 * return false or throw EConvertError, while decoders give zeros for invalid input. compose joins
 * a day and a time so that days before the base date carry their time away from zero.
 */
#include "platform/core/DateTime.h"

#include "platform/core/Exceptions.h"

#include <cmath>

namespace zv {

namespace {

constexpr std::int64_t MSecsPerDay = 86400000;
constexpr int MinYear = 1;
constexpr int MaxYear = 9999;

// Julian day number of day 0; adding a value's whole days to it gives the Julian day for QDate.
const std::int64_t BaseJulianDay = QDate(1899, 12, 30).toJulianDay();

// Whole days and milliseconds of the day, as the platform split a value: the total rounded
// to milliseconds, the fraction taken as the time of day whatever the sign.
struct Stamp {
    std::int64_t days;
    std::int64_t msecs;
};

Stamp toStamp(TDateTime dt) {
    if (!IsValidDateTime(dt))
        return {0, 0};
    const long double total = std::nearbyintl(static_cast<long double>(dt) * MSecsPerDay);
    const auto ms = static_cast<std::int64_t>(total);
    // Negative values are split on their magnitude, so days rounds toward zero and msecs stays
    // positive: -1.25 gives days -1 and 6 hours.
    if (ms < 0) {
        const std::int64_t mag = -ms;
        return {-(mag / MSecsPerDay), mag % MSecsPerDay};
    }
    return {ms / MSecsPerDay, ms % MSecsPerDay};
}

// A day plus a time of day; before the base date the time is subtracted, as the platform did.
TDateTime compose(TDateTime date, TDateTime time) {
    // fabs lets a negative TimeOf result still move the value away from zero: date -1 with time
    // -0.25 or 0.25 gives -1.25.
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

} // namespace

bool IsValidDateTime(TDateTime dt) {
    // The upper bound is exclusive at the day after MaxDateTime, so every time on 9999-12-31
    // passes.
    return std::isfinite(dt) && dt >= MinDateTime && dt < MaxDateTime + 1;
}

void CheckDateTime(TDateTime dt) {
    if (!IsValidDateTime(dt))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(dt, 0, 'g', 17));
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return (month == 2 && IsLeapYear(year)) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < MinYear || year > MaxYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month))
        return false;
    // 1900-01-01 is two Julian days after 1899-12-30, so it encodes as 2.0.
    out = static_cast<TDateTime>(QDate(year, month, day).toJulianDay() - BaseJulianDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    // int64 keeps hour*3600000 from overflowing; 12:00:00.000 gives 43200000/86400000 = 0.5.
    out = static_cast<TDateTime>(
              (static_cast<std::int64_t>(hour) * 3600000 + min * 60000 + sec * 1000 + msec)) /
          static_cast<TDateTime>(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    if (!IsValidDateTime(dt)) {
        year = month = day = 0;
        return;
    }
    const QDate d = QDate::fromJulianDay(BaseJulianDay + toStamp(dt).days);
    if (!d.isValid()) {
        year = month = day = 0;
        return;
    }
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    // An invalid value gives the stamp {0,0}, so every part comes out zero.
    std::int64_t ms = toStamp(dt).msecs;
    hour = static_cast<int>(ms / 3600000);
    ms %= 3600000;
    min = static_cast<int>(ms / 60000);
    ms %= 60000;
    sec = static_cast<int>(ms / 1000);
    msec = static_cast<int>(ms % 1000);
}

TDateTime DateOf(TDateTime dt) {
    return std::trunc(dt);
}

TDateTime TimeOf(TDateTime dt) {
    // Uses trunc instead of floor, so the time part of a negative value is negative too:
    // TimeOf(-1.25) is -0.25.
    return dt - std::trunc(dt);
}

int DayOfWeek(TDateTime dt) {
    // Day 0 (1899-12-30) was a Saturday.
    const std::int64_t days = toStamp(dt).days;
    // The +6 puts day 0 at index 6, which gives 7 (Saturday), and the double modulo keeps negative
    // day counts in 0..6. Day -1 gives ((5%7)+7)%7 = 5, which gives 6.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime dt, int months) {
    int y = 0, m = 0, d = 0;
    DecodeDate(dt, y, m, d);
    std::int64_t index = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    // Floors the division by 12, so a negative month index still yields a month from 1 to 12.
    const int ny = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    const int nm = static_cast<int>(index - static_cast<std::int64_t>(ny) * 12) + 1;
    // 2024-01-31 plus one month gives nm=2 and nd=min(31,29)=29.
    const int nd = std::min(d, DaysInAMonth(ny, nm));
    // EncodeDate throws EConvertError when the months carry the year outside 1..9999 or the input
    // was invalid, since then year is 0.
    return compose(EncodeDate(ny, nm, nd), TimeOf(dt));
}

QDate toQDate(TDateTime dt) {
    if (!IsValidDateTime(dt))
        return {};
    return QDate::fromJulianDay(BaseJulianDay + toStamp(dt).days);
}

QTime toQTime(TDateTime dt) {
    // Milliseconds are already rounded by toStamp, and an invalid value gives midnight.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(toStamp(dt).msecs));
}

QDateTime toQDateTime(TDateTime dt) {
    return QDateTime(toQDate(dt), toQTime(dt));
}

TDateTime fromQDate(const QDate& d) {
    // An invalid Qt value maps to 0, the base date itself, and raises no error.
    if (!d.isValid())
        return 0;
    return static_cast<TDateTime>(d.toJulianDay() - BaseJulianDay);
}

TDateTime fromQTime(const QTime& t) {
    if (!t.isValid())
        return 0;
    return static_cast<TDateTime>(t.msecsSinceStartOfDay()) / static_cast<TDateTime>(MSecsPerDay);
}

TDateTime fromQDateTime(const QDateTime& dt) {
    if (!dt.isValid())
        return 0;
    return compose(fromQDate(dt.date()), fromQTime(dt.time()));
}

} // namespace zv
