#pragma once
// Money, percent and count rules for dataset fields: a validation run before a value is accepted,
// the parser of typed text and the display and edit formats, set in one call per field.
// Refused input throws a zv::Exception-derived error with the message the user sees; the field
// keeps its previous value.

#include <QString>

namespace zv {
class TClientDataSet;
class TField;
} // namespace zv

// Hooks: nothing happens when the dataset has no field of that name. Display and edit formats are
// set on numeric fields only.
void SetPercentField(zv::TClientDataSet& DataSet, const QString& FieldName);        // 0 .. 100
void SetBahtField(zv::TClientDataSet& DataSet, const QString& FieldName);           // >= 0
void SetPositiveIntField(zv::TClientDataSet& DataSet, const QString& FieldName);    // > 0
void SetNonNegativeIntField(zv::TClientDataSet& DataSet, const QString& FieldName); // >= 0

// Validation handlers; each first sets a null value to 0.
void ValidatePercent(zv::TField& Sender);
void ValidateNonNegative(zv::TField& Sender);
void ValidatePositive(zv::TField& Sender);

// Text handler: an empty text stores 0, otherwise a number with the decimal separator and no
// thousands separators.
void ParseNumberText(zv::TField& Sender, const QString& Text);
