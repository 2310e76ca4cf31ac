#pragma once
// Dates for Thai documents: texts with the year shown in the Buddhist era (year + offset), parsing
// such texts back, fixed-layout date keys, month arithmetic, elapsed time and billing dates.
//
// Callers go through the global reference: ZuvelDate->ShowDate(date, YearBase).
// Weekdays run 1 = Sunday to 7 = Saturday.

#include "platform/core/DateTime.h"
#include "share/ZShData.h" // YearBase, the era offset of displayed years

#include <QString>
#include <cstdint>
#include <span>

class TZuvelDate {
public:
    constexpr TZuvelDate() = default;

    // Fills the scratch fields year, month and day; the operations below overwrite them.
    void SetZuvelDate(zv::TDateTime date);
    std::uint16_t Year(zv::TDateTime date);
    std::uint16_t Month(zv::TDateTime date);
    std::uint16_t Day(zv::TDateTime date);
    bool IsLeapYear(zv::TDateTime date);
    std::uint16_t DaysOfMonth(zv::TDateTime date);
    std::uint16_t DaysOfYear(zv::TDateTime date);

    // The same day number in another month, lowered to that month's last day; step +1 and -1 move
    // one month, and so do steps up to +-28.
    zv::TDateTime ChangeMonth(zv::TDateTime date, std::int8_t step);
    zv::TDateTime NextMonth(zv::TDateTime date);
    zv::TDateTime PrevMonth(zv::TDateTime date);
    // The date, the day lowered to the month's last day; EConvertError for an impossible month.
    zv::TDateTime Encodedatedd(std::uint16_t year, std::uint16_t month, std::uint16_t day);
    // The given day in the month (months - 1) after the date's, lowered to that month's last day.
    zv::TDateTime GetDueDate(zv::TDateTime date, std::uint16_t day, std::uint16_t months);

    // "dd/mm/yyyy" with the year plus the offset; a date that cannot be written gives today's.
    QString ShowDate(zv::TDateTime date, std::uint16_t offset);
    QString ShowDatetime(zv::TDateTime date, std::uint16_t offset); // "dd/mm/yyyy hh:nn"
    QString ShowFullDate(zv::TDateTime date, std::uint16_t offset); // "พฤ 07/03/2567"
    QString ShowMonthYear(zv::TDateTime date, std::uint16_t offset);
    // Thai month name for form 0, English capitals for any other form, then ", " and the year.
    QString ShowFullMonthYear(zv::TDateTime date, std::uint16_t offset, std::int32_t form);
    QString ShowTime(zv::TDateTime date); // "hh:nn"
    // The locale's long month name (Thai under a Thai or unnamed locale).
    QString MonthName(std::uint16_t month);

    // Parses "dd/mm/yyyy" (day first when the first separator is the third character, else
    // "yyyy/mm/dd"; "-" when the text holds no "/"); years below 100 are taken as 25yy with an
    // offset, 20yy without. The out date is set only on success.
    bool StrToZuvelDate(const QString& text, std::uint16_t offset, zv::TDateTime& date);
    bool IsDate(const QString& text, std::uint16_t offset);
    // The parsed date, or today when the text does not parse.
    zv::TDateTime ActualDate(const QString& text, std::uint16_t offset);
    // Parses "dd/mm/yyyy" guessing the era from the distance to the current year.
    bool ForceStrToZuvelDate(const QString& text, zv::TDateTime& date);
    // Position of the n-th (overlapping) occurrence, 0 when there are fewer or n < 1.
    std::int32_t ZStrPos(const QString& search, const QString& text, std::int32_t n);
    // The whole part with at least (width - decimals) digits (one less for a minus sign, one less
    // for the point when decimals > 0), then the decimals: StrZero(-5, 4, 0) is "-005".
    QString StrZero(double value, std::int32_t width, std::int32_t decimals);

    // Fixed layouts without separators ("sl": with "/"); "19" Christian years, "25" year + 543.
    QString yymmdd19(zv::TDateTime date);
    QString ddmmyy19(zv::TDateTime date);
    QString yymmdd25(zv::TDateTime date);
    QString yyyymmdd19(zv::TDateTime date);
    QString yyyymmdd25(zv::TDateTime date);
    QString ddmmyyyy19(zv::TDateTime date);
    QString ddmmyyyy25(zv::TDateTime date);
    QString mmddyyyy19(zv::TDateTime date);
    QString ddmmyyyysl25(zv::TDateTime date);
    QString mmddyyyysl19(zv::TDateTime date);
    QString ZuvelDateTimeToStr(zv::TDateTime dateTime); // "YYYYMMDDHHNN"
    QString ZuvelTimeStampStr(zv::TDateTime dateTime);  // "YYYYMMDDHHNNSSZZ" (hundredths)
    // Fixed-layout texts back to dates; EConvertError for no number or an impossible date.
    zv::TDateTime ZuvelStrToDate(const QString& text);     // "YYYYMMDD"
    zv::TDateTime yyyymmddToDate(const QString& text);     // "YYYY?MM?DD"
    zv::TDateTime ZuvelStrToDateTime(const QString& text); // "YYYYMMDDHHNN"
    zv::TDateTime ZuvelStrToTime(const QString& text);     // time of "YYYYMMDDHHNN"

    // Elapsed time from the earlier date up to the later one.
    std::int32_t LeapYearCOUNT(zv::TDateTime later, zv::TDateTime earlier);
    double ElapMonth(zv::TDateTime later, zv::TDateTime earlier);
    double Age(zv::TDateTime later, zv::TDateTime earlier);      // 35 years 7 months = 35.07
    QString Elapymd(zv::TDateTime later, zv::TDateTime earlier); // "years.months.days"
    std::int32_t ElapDateTimeInmin(zv::TDateTime later, zv::TDateTime earlier);
    double ElapDateTimeInHourMin(zv::TDateTime later, zv::TDateTime earlier); // 2 h 30 min = 2.30
    bool IsBirthDay(zv::TDateTime a, zv::TDateTime b);
    bool IsBirthMonth(zv::TDateTime a, zv::TDateTime b);

    // 543 when the system's calendar shows a Buddhist era, else 0.
    std::int32_t YearOffset();
    zv::TDateTime FirstOfJanThisYear();
    zv::TDateTime EndYearFromFirstOfJan(); // 31 December of the current year + 20

    // For each day of the date's month: its weekday, and its week of the month (Wom, weeks run
    // Sunday to Saturday) or how often its weekday occurred up to it (Dow). Entries past a
    // table's end are not written.
    void BuildWeektabWom(std::span<std::int32_t> weekdays, std::span<std::int32_t> numbers,
                         zv::TDateTime date);
    void BuildWeektabDow(std::span<std::int32_t> weekdays, std::span<std::int32_t> numbers,
                         zv::TDateTime date);
    // The first day from the date on whose weekday flag (index 0 = Sunday) and week flag (index
    // week - 1) are "Y"; the search ends after the twelve months that follow the date's month and
    // then gives 0 (no date).
    zv::TDateTime GetBillDateByWom(const QString& weekdayFlags, const QString& weekFlags, zv::TDateTime date);
    // As GetBillDateByWom with the n-th weekday of the month (flag index n - 1).
    zv::TDateTime GetBillDateByDow(const QString& weekdayFlags, const QString& occurrenceFlags,
                                   zv::TDateTime date);
    // The first date on or after the date whose day of month is one of the days, looked for in
    // the date's month and the next: a day the date's month lacks is dropped in both, a day only
    // the next month lacks in that month. Without such a date, the date itself.
    zv::TDateTime GetBillDateByDom(std::span<const std::int32_t> days, zv::TDateTime date);

private:
    zv::TDateTime billDateByTable(const QString& weekdayFlags, const QString& numberFlags, zv::TDateTime date,
                                  bool byWeekOfMonth);

    std::uint16_t m_year = 0;
    std::uint16_t m_month = 0;
    std::uint16_t m_day = 0;
};

// The process-wide instance; its fields are scratch space, used from the main thread.
extern TZuvelDate* ZuvelDate;
