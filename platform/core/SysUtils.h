#pragma once
// The original platform's text and number routines, independent of the C and Qt locales.

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace zv {

// Fixed format settings (the original ran with the Thai regional settings).
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongDateFormat = QStringLiteral("d mmmm yyyy");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // %m: the symbol, its place for positive (0 "¤1", 1 "1¤", 2 "¤ 1", 3 "1 ¤") and negative
    // amounts (0 "(¤1)", 1 "-¤1", 2 "¤-1", 3 "¤1-", ... as the platform numbered them).
    QString CurrencyString = QStringLiteral("฿");
    int CurrencyFormat = 0;
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;
};
TFormatSettings& FormatSettings();

// Format("%s ... %d", {args}): %s %d %u %x %e %f %g %n %m with [index:][-][width][.prec],
// "*" for width or precision from the arguments, and "%%". One pass: substituted text is
// never scanned again. Throws EConvertError on a bad format or a missing argument.
QString Format(const QString& fmt, std::initializer_list<TVariant> args);
QString Format(const QString& fmt, const QList<TVariant>& args);

// FormatFloat with the platform's section syntax ("#,##0.00;(#,##0.00);Zero", "0.###E+00").
// The value is taken to 15 significant digits, then rounded half away from zero.
QString FormatFloat(const QString& fmt, double value);
QString FormatCurr(const QString& fmt, Currency value); // exact, from the integer
// FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm "c" "t" and
// quoted literals; English day and month names. Year as stored (no era offset). A value outside
// the date range throws EConvertError.
QString FormatDateTime(const QString& fmt, TDateTime dt);

// String ↔ number. Blanks around the number are allowed as the platform allowed them.
QString IntToStr(std::int64_t v);
QString IntToHex(std::int64_t v, int digits);
std::int64_t StrToInt64(const QString& s); // EConvertError: "'%s' is not a valid integer value"
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int def);
std::int64_t StrToInt64Def(const QString& s, std::int64_t def);
bool TryStrToInt(const QString& s, int& out);
bool TryStrToInt64(const QString& s, std::int64_t& out);
double StrToFloat(const QString& s); // EConvertError: "'%s' is not a valid floating point value"
double StrToFloatDef(const QString& s, double def);
bool TryStrToFloat(const QString& s, double& out);
Currency StrToCurr(const QString& s);
bool TryStrToCurr(const QString& s, Currency& out);
QString FloatToStr(double v); // shortest of 15 significant digits, as the platform printed
QString CurrToStr(Currency v);

// String ↔ date with FormatSettings().ShortDateFormat's order (d m y) and DateSeparator;
// two-digit years take the century window of the platform (current year − 50 .. + 49).
TDateTime StrToDate(const QString& s); // EConvertError: "'%s' is not a valid date"
bool TryStrToDate(const QString& s, TDateTime& out);
TDateTime StrToDateTime(const QString& s);
bool TryStrToDateTime(const QString& s, TDateTime& out);
TDateTime StrToTime(const QString& s);
QString DateToStr(TDateTime dt);
QString DateTimeToStr(TDateTime dt);

// Trim removes every character up to U+0020 at both ends (U+00A0 stays).
QString Trim(const QString& s);
QStringView TrimView(QStringView s); // Trim without a copy
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);
// ASCII letters only change case.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
bool SameText(QStringView a, QStringView b); // ASCII case-insensitive equality
int CompareText(QStringView a, QStringView b);
QString QuotedStr(const QString& s); // 'it''s'

} // namespace zv
