#pragma once
// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

namespace zv {

using TDateTime = double;

// 0001-01-01 and 9999-12-31, the range of dates a value may hold.
constexpr TDateTime MinDateTime = -693593;
constexpr TDateTime MaxDateTime = 2958465;
// Finite and within MinDateTime up to the end of MaxDateTime's day. Outside it the decoders give
// zeros and toQDate an invalid date.
bool IsValidDateTime(TDateTime dt);
// Throws EConvertError ("'<value>' is not a valid date and time") unless IsValidDateTime holds.
void CheckDateTime(TDateTime dt);

// Throws EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);

TDateTime DateOf(TDateTime dt); // the day, time cut off
TDateTime TimeOf(TDateTime dt); // the time of day only
int DayOfWeek(TDateTime dt);    // 1 = Sunday .. 7 = Saturday, as the platform counted
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// Same day n months later (negative: earlier); a day past the month's end becomes its last day.
TDateTime IncMonth(TDateTime dt, int months);

QDate toQDate(TDateTime dt);
QTime toQTime(TDateTime dt); // rounded to the millisecond
QDateTime toQDateTime(TDateTime dt);
TDateTime fromQDate(const QDate& d);
TDateTime fromQTime(const QTime& t);
TDateTime fromQDateTime(const QDateTime& dt);

} // namespace zv
