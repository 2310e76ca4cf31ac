#pragma once
// Dataset fields that show and accept dates, date-times, times and years with the Buddhist-era
// offset YearBase, range checks for day, month and year.month fields, and the binders that attach
// those handlers and an edit mask to a named field.
//
// Every operation is static: callers write ZuvelDbDate->SetDateNullField(cds, "REF_DATE") or
// TZuvelDbDate::SetDateNullField(cds, "REF_DATE"); the global reference is never given an object.
// Handlers refuse input by throwing zv::Exception with the shared message text; the field keeps
// its previous value.

#include <QString>

namespace zv {
class TClientDataSet;
class TField;
} // namespace zv

class TZuvelDbDate {
public:
    TZuvelDbDate() = delete;

    // ---- get-text handlers (the display-text flag is ignored)
    // "dd/mm/yyyy" with the year plus YearBase; a null field shows today.
    static void ZuvelDateGetText(zv::TField& Sender, QString& Text, bool DisplayText);
    // Empty when null, else as ZuvelDateGetText.
    static void ZuvelDateGetTextNull(zv::TField& Sender, QString& Text, bool DisplayText);
    // Empty when null, else "dd/mm/yyyy hh:nn" with the year plus YearBase.
    static void ZuvelDateTimeGetText(zv::TField& Sender, QString& Text, bool DisplayText);
    // Empty when null, else "hh:nn".
    static void ZuvelTimeGetText(zv::TField& Sender, QString& Text, bool DisplayText);
    // "00:00" when null, else "hh:nn".
    static void ZuvelTimeNotNullGetText(zv::TField& Sender, QString& Text, bool DisplayText);
    // The stored year (the current Christian year when null) plus YearBase.
    static void ZuvelYearGetText(zv::TField& Sender, QString& Text, bool DisplayText);

    // ---- set-text handlers
    // "  /  /    " stores today; otherwise a Buddhist-era date within the current year +-100.
    static void ZuvelDateSetText(zv::TField& Sender, const QString& Text);
    // "  /  /       :  " clears; otherwise "dd/mm/yyyy hh:nn" with the year minus YearBase.
    static void ZuvelDateTimeSetText(zv::TField& Sender, const QString& Text);
    // "  :  " clears; otherwise a time of day.
    static void ZuvelTimeSetText(zv::TField& Sender, const QString& Text);
    // A Buddhist-era year (empty: the current Christian year) stored as its Christian year.
    static void ZuvelYearSetText(zv::TField& Sender, const QString& Text);

    // ---- validate handlers; all but ZuvelMonthValidate first set a null value to 0
    static void qyValidate_Day(zv::TField& Sender);        // 1 .. 31
    static void qyValidate_Month(zv::TField& Sender);      // 1 .. 12
    static void qyValidate_0_12(zv::TField& Sender);       // 0 .. 12
    static void ZuvelMonthValidate(zv::TField& Sender);    // 1 .. 12, null not replaced
    static void qyValidate_Year_Month(zv::TField& Sender); // 0 .. 100 as years.MM, MM at most 11

    // ---- binders: handlers and mask or formats for the named field. All but SetYearMonthField
    // do nothing when the dataset has no such field; SetYearMonthField throws EDatabaseError.
    static void SetDateField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetDateNullField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetDateTimeField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetDateTimeNullField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetTimeField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetTimeNotNullField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetTimeNullField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetYearField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetDayField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetMonthField(zv::TClientDataSet& DataSet, const QString& FieldName);
    static void SetYearMonthField(zv::TClientDataSet& DataSet, const QString& FieldName);
};

// Never given an object: the operations above are static.
extern TZuvelDbDate* ZuvelDbDate;
