/*
 * Handlers that turn stored Christian-era dates, times and years into text with YearBase added to
 * the year, and that parse such text back. Around them sit validators for day, month and years.MM
 * fields, and binders that attach the handlers to a named dataset field. Get-text handlers format
 * the stored value and insert the era year through withEraYear. Set-text handlers remove the era
 * offset, require the year to lie within 100 of the current year, and store the value; otherwise
 * they throw zv::Exception. Binders only set handlers, mask and formats, so a field missing when
 * they run gets nothing.
 */
#include "share/ZdbDate.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/ZDate.h"
#include "share/ZShConst.h"
#include "share/ZShData.h"

#include <cmath>
#include <cstdint>

using zv::TDateTime;
using zv::TField;
using zv::TVariant;

// It stays null; the class cannot be constructed because its constructor is deleted.
TZuvelDbDate* ZuvelDbDate = nullptr;

namespace {

// Input is compared against these texts exactly to detect a field left blank; any other spacing
// goes on to parsing.
const QString EmptyDateText = QStringLiteral("  /  /    ");
const QString EmptyDateTimeText = QStringLiteral("  /  /       :  ");
const QString EmptyTimeText = QStringLiteral("  :  ");
const QString CrLf = QStringLiteral("\r\n");

// The Christian year in characters 7 to 10 of today's short date.
std::int64_t currentYear() {
    // This relies on the short date format placing a four-digit year at characters 7 to 10, as in
    // dd/mm/yyyy.
    return zv::StrToInt64(zv::DateToStr(zv::Date()).mid(6, 4));
}

// Years are compared on their full range: a typed year never wraps into the window.
void checkYearRange(std::int64_t year) {
    const std::int64_t current = currentYear();
    // With current year C, years C-100 through C+100 pass, both ends included.
    if (year < current - 100 || year > current + 100)
        throw zv::Exception(rstrEYearOutOfRange);
}

// A typed year without the era offset; one too far out for the subtraction is out of range.
std::int64_t withoutEra(std::int64_t typed) {
    // Bounding the typed value keeps the subtraction far inside the 64-bit range; such years would
    // fail checkYearRange anyway.
    constexpr std::int64_t Limit = 1'000'000'000'000;
    if (typed < -Limit || typed > Limit)
        throw zv::Exception(rstrEYearOutOfRange);
    return typed - YearBase;
}

// Characters 7 to 10 of a "dd/mm/yyyy..." text replaced by that year plus the era offset.
QString withEraYear(const QString& text) {
    // Only characters 7 to 10 change, so a trailing " hh:nn" is kept as it is.
    const std::int64_t year = zv::StrToInt64(text.mid(6, 4)) + YearBase;
    return text.left(6) + QString::number(year) + text.mid(10);
}

QString dateText(TDateTime date) {
    return withEraYear(zv::FormatDateTime(QStringLiteral("dd/mm/yyyy"), date));
}

QString timeText(TDateTime time) {
    return zv::FormatDateTime(QStringLiteral("hh:nn"), time);
}

[[noreturn]] void invalidTime(const QString& text, const zv::Exception& cause) {
    // The message carries the typed text and then, after CR LF, the message of the exception that
    // stopped parsing.
    throw zv::Exception(zv::Format(rstrEInvalidTime, {text, QString(CrLf + cause.Message())}));
}

void nullToZero(TField& field) {
    // Validators call this first, so a null field is checked as 0: the day and month ranges refuse
    // it, while the 0..12 and years.MM ranges accept it.
    if (field.IsNull())
        field.SetValue(TVariant(0));
}

// Months of a years.MM value read from its decimal digits: 8.12 has 12 months, 2.01 one.
int monthsPart(double value) {
    // Fixed notation with 12 decimals avoids exponent form. The first two decimals are the months:
    // 8.12 gives 12, 2.1 gives 10, and 2.01 gives 1.
    const QString text = QString::number(std::fabs(value), 'f', 12);
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : text.mid(point + 1, 2).toInt();
}

bool isNumeric(zv::TFieldType type) {
    return zv::IsIntegerFieldType(type) || type == zv::ftFloat || zv::IsDecimalFieldType(type);
}

void bindText(zv::TClientDataSet& dataSet, const QString& fieldName, const zv::TFieldGetTextEvent& getText,
              const zv::TFieldSetTextEvent& setText, const QString& editMask) {
    TField* field = dataSet.FindField(fieldName);
    // A field the dataset lacks is skipped without error.
    if (!field)
        return;
    field->OnGetText = getText;
    field->OnSetText = setText;
    // An empty mask leaves the field's current EditMask as it was; SetYearField relies on this.
    if (!editMask.isEmpty())
        field->EditMask = editMask;
}

void bindTwoDigits(zv::TClientDataSet& dataSet, const QString& fieldName,
                   const zv::TFieldNotifyEvent& validate) {
    TField* field = dataSet.FindField(fieldName);
    if (!field)
        return;
    field->OnValidate = validate;
    // Non-numeric fields receive the validator but keep their display and edit formats.
    if (isNumeric(field->DataType())) {
        field->DisplayFormat = QStringLiteral("00;1;_");
        field->EditFormat = QStringLiteral("00;1;_");
    }
}

} // namespace

// ---- get-text handlers

void TZuvelDbDate::ZuvelDateGetText(TField& Sender, QString& Text, bool /*DisplayText*/) {
    // A null field shows today, so a blank date displays a value even though nothing is stored.
    Text = dateText(Sender.IsNull() ? zv::Date() : Sender.AsDateTime());
}

void TZuvelDbDate::ZuvelDateGetTextNull(TField& Sender, QString& Text, bool DisplayText) {
    if (Sender.IsNull())
        Text.clear();
    else
        ZuvelDateGetText(Sender, Text, DisplayText);
}

void TZuvelDbDate::ZuvelDateTimeGetText(TField& Sender, QString& Text, bool /*DisplayText*/) {
    // withEraYear works on the longer text as well: only the year changes, and the time after it
    // is kept.
    if (Sender.IsNull())
        Text.clear();
    else
        Text = withEraYear(zv::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), Sender.AsDateTime()));
}

void TZuvelDbDate::ZuvelTimeGetText(TField& Sender, QString& Text, bool /*DisplayText*/) {
    if (Sender.IsNull())
        Text.clear();
    else
        Text = timeText(Sender.AsDateTime());
}

void TZuvelDbDate::ZuvelTimeNotNullGetText(TField& Sender, QString& Text, bool /*DisplayText*/) {
    // A null field shows midnight instead of empty text.
    Text = Sender.IsNull() ? QStringLiteral("00:00") : timeText(Sender.AsDateTime());
}

void TZuvelDbDate::ZuvelYearGetText(TField& Sender, QString& Text, bool /*DisplayText*/) {
    if (Sender.IsNull()) {
        Text = QString::number(currentYear() + YearBase);
        return;
    }
    // A stored text that is no year is shown as it is.
    const QString stored = Sender.AsString();
    std::int64_t year = 0;
    std::int64_t shown = 0;
    // Non-integer text, and a stored year whose era form would overflow 64 bits, are both shown
    // unchanged.
    const bool isYear = zv::TryStrToInt64(stored, year) && !__builtin_add_overflow(year, YearBase, &shown);
    Text = isYear ? QString::number(shown) : stored;
}

// ---- set-text handlers

void TZuvelDbDate::ZuvelDateSetText(TField& Sender, const QString& Text) {
    // Unlike the date-time and time handlers, blank input stores today instead of clearing the
    // field.
    if (Text == EmptyDateText) {
        Sender.SetValue(TVariant::fromDateTime(zv::Date()));
        return;
    }
    TDateTime date = 0;
    // StrToZuvelDate is given YearBase as the era offset; a false return means the text is no
    // date.
    if (!ZuvelDate->StrToZuvelDate(Text, static_cast<std::uint16_t>(YearBase), date))
        throw zv::Exception(zv::Format(rstrEInvalidDate, {Text}));
    int year = 0, month = 0, day = 0;
    // The decoded year is range-checked, so a valid date too far from today is still refused.
    zv::DecodeDate(date, year, month, day);
    checkYearRange(year);
    Sender.SetValue(TVariant::fromDateTime(date));
}

void TZuvelDbDate::ZuvelDateTimeSetText(TField& Sender, const QString& Text) {
    if (Text == EmptyDateTimeText) {
        Sender.Clear();
        return;
    }
    std::int64_t year = 0;
    // The typed year must parse before anything else; the rest is parsed only after the era offset
    // is removed.
    if (!zv::TryStrToInt64(Text.mid(6, 4), year))
        throw zv::Exception(zv::Format(rstrEInvalidDate, {Text}));
    year = withoutEra(year);
    checkYearRange(year);
    try {
        // StrToDate receives "dd/mm/" plus the Christian year. Hours come from characters 12-13
        // and minutes from characters 15-16.
        const TDateTime date = zv::StrToDate(Text.left(6) + QString::number(year));
        const int hours = zv::StrToInt(Text.mid(11, 2));
        const int minutes = zv::StrToInt(Text.mid(14, 2));
        Sender.SetValue(TVariant::fromDateTime(date + zv::EncodeTime(hours, minutes, 0, 0)));
    } catch (const zv::Exception& e) {
        invalidTime(Text, e);
    }
}

void TZuvelDbDate::ZuvelTimeSetText(TField& Sender, const QString& Text) {
    if (Text == EmptyTimeText) {
        Sender.Clear();
        return;
    }
    // Time, date-time and time-stamp fields all hold the value as a date-time here.
    if (Text == u"00:00") {
        // "00:00" is stored directly as the zero date-time, without going through StrToTime.
        Sender.SetValue(TVariant::fromDateTime(0));
        return;
    }
    try {
        Sender.SetValue(TVariant::fromDateTime(zv::StrToTime(Text)));
    } catch (const zv::Exception& e) {
        invalidTime(Text, e);
    }
}

void TZuvelDbDate::ZuvelYearSetText(TField& Sender, const QString& Text) {
    // Empty input takes the current year and then goes through the same era removal and range
    // check as typed input.
    const QString typed = Text.isEmpty() ? QString::number(currentYear()) : Text;
    std::int64_t year = 0;
    try {
        year = zv::StrToInt64(typed);
    } catch (const zv::Exception& e) {
        // The message names the text as typed, not the substituted year.
        throw zv::Exception(zv::Format(rstrEInvalidYear, {Text}) + CrLf + e.Message());
    }
    year = withoutEra(year);
    checkYearRange(year);
    try {
        // The year is stored as text; a conversion error from the field becomes the same
        // invalid-year message.
        Sender.SetAsString(QString::number(year));
    } catch (const zv::Exception& e) {
        throw zv::Exception(zv::Format(rstrEInvalidYear, {Text}) + CrLf + e.Message());
    }
}

// ---- validate handlers

void TZuvelDbDate::qyValidate_Day(TField& Sender) {
    nullToZero(Sender);
    const double value = Sender.AsFloat();
    // 0 is refused, so a null day fails after nullToZero. Fractions pass if they lie in range: 1.5
    // passes, 31.5 fails.
    if (value <= 0 || value > 31)
        throw zv::Exception(rstrEEnterValue0to31);
}

void TZuvelDbDate::qyValidate_Month(TField& Sender) {
    nullToZero(Sender);
    const double value = Sender.AsFloat();
    if (value <= 0 || value > 12)
        throw zv::Exception(rstrEEnterValue1to12);
}

void TZuvelDbDate::qyValidate_0_12(TField& Sender) {
    nullToZero(Sender);
    const double value = Sender.AsFloat();
    // Unlike qyValidate_Month, 0 passes, so a null field ends up holding a stored 0.
    if (value < 0 || value > 12)
        throw zv::Exception(rstrEEnterValue0to12);
}

void TZuvelDbDate::ZuvelMonthValidate(TField& Sender) {
    // There is no nullToZero here, so a null field is checked through AsFloat as it is.
    const double value = Sender.AsFloat();
    if (value < 1 || value > 12)
        throw zv::Exception(rstrEEnterValue1to12);
}

void TZuvelDbDate::qyValidate_Year_Month(TField& Sender) {
    nullToZero(Sender);
    const double value = Sender.AsFloat();
    if (value < 0 || value > 100)
        throw zv::Exception(rstrEEnter0to100);
    // 8.12 passes the 0..100 check, but its months part is 12, which is over 11, so it is refused;
    // 8.11 passes.
    if (monthsPart(value) > 11)
        throw zv::Exception(rstrEYearMonth);
}

// ---- binders

void TZuvelDbDate::SetDateField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    // SetDateField and SetDateNullField share the set-text handler. They differ in how a null
    // value is shown (today or empty) and in their masks.
    bindText(DataSet, FieldName, ZuvelDateGetText, ZuvelDateSetText, QStringLiteral("00/00/0000;1;_"));
}

void TZuvelDbDate::SetDateNullField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindText(DataSet, FieldName, ZuvelDateGetTextNull, ZuvelDateSetText, QStringLiteral("99/99/9999;1;_"));
}

void TZuvelDbDate::SetDateTimeField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindText(DataSet, FieldName, ZuvelDateTimeGetText, ZuvelDateTimeSetText,
             QStringLiteral("00/00/0000\\ 00:00;1;_"));
}

void TZuvelDbDate::SetDateTimeNullField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindText(DataSet, FieldName, ZuvelDateTimeGetText, ZuvelDateTimeSetText,
             QStringLiteral("99/99/9999\\ 99:99;1;_"));
}

void TZuvelDbDate::SetTimeField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindText(DataSet, FieldName, ZuvelTimeGetText, ZuvelTimeSetText, QStringLiteral("00:00;1;_"));
}

void TZuvelDbDate::SetTimeNotNullField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindText(DataSet, FieldName, ZuvelTimeNotNullGetText, ZuvelTimeSetText, QStringLiteral("00:00;1;_"));
}

void TZuvelDbDate::SetTimeNullField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindText(DataSet, FieldName, ZuvelTimeGetText, ZuvelTimeSetText, QStringLiteral("99:99;1;_"));
}

void TZuvelDbDate::SetYearField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    // With an empty mask, bindText leaves the field's existing EditMask untouched.
    bindText(DataSet, FieldName, ZuvelYearGetText, ZuvelYearSetText, QString());
}

void TZuvelDbDate::SetDayField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindTwoDigits(DataSet, FieldName, qyValidate_Day);
}

void TZuvelDbDate::SetMonthField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    bindTwoDigits(DataSet, FieldName, qyValidate_Month);
}

void TZuvelDbDate::SetYearMonthField(zv::TClientDataSet& DataSet, const QString& FieldName) {
    // Unlike FindField in the other binders, FieldByName throws when the field is missing.
    TField& field = DataSet.FieldByName(FieldName);
    field.OnValidate = qyValidate_Year_Month;
    const zv::TFieldType type = field.DataType();
    // Only float, currency and FMTBcd fields get the baht formats; other types keep theirs.
    if (type == zv::ftFloat || type == zv::ftCurrency || type == zv::ftFMTBcd) {
        field.DisplayFormat = dsplBahtEditMask;
        field.EditFormat = editBahtEditMask;
    }
}
