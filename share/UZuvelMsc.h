#pragma once
// Small shared routines for variants read from datasets, numbers, zero-padded texts, delimited
// fields and menus.

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <span>

class QMenu;

// Null or unassigned, or a text that is empty after trimming (same as TZuvelString::Empty).
bool Empty(const zv::TVariant& value);
// The value itself; the integer 0 when it is unassigned, null or a blank text.
zv::TVariant NullIsZero(const zv::TVariant& value);
// The value as a real number; def when it is unassigned, null, blank or not a number.
double NullAsDefault(const zv::TVariant& value, double def);
// Empty for null; "True"/"False" for a Boolean; otherwise the value's text trimmed.
QString Var2String(const zv::TVariant& value);
// Integer, floating and currency values as an integer; 0 for null and every other kind.
std::int32_t Var2Integer(const zv::TVariant& value);
// The value's text as an amount; 0 for null or a text that is not a number.
zv::Currency Var2Currency(const zv::TVariant& value);
// The value as a date-time; today for null.
zv::TDateTime Var2Date(const zv::TVariant& value);
// The time of day cut to whole minutes, without a date; midnight for null.
zv::TDateTime Var2Time(const zv::TVariant& value);
// The smallest n with n * b >= a (truncated a / b, plus 1 when short); 0 when b is zero.
std::int64_t Round_Up(double a, double b);
// The value with at least width digits, zero-padded on the left.
QString Int2StrWZero(std::int32_t value, std::int32_t width);
// "###,###,###,##0.00" of a numeric value; of 0 for null and other kinds.
QString ShowAsFloat(const zv::TVariant& value);
// Format("%20.8f", value).
QString NumToFixStr(double value);
// Number of characters after the first "." (0 without one).
std::int32_t GetDecLen(const QString& text);
// The n-th comma-separated item (from 1), trimmed; empty when there are fewer; n < 2 gives the first.
QString GetParameters(const QString& text, std::int32_t n);
// The part before the first separator, trimmed; text loses that part and the separator. Without a
// separator: the whole text trimmed, and text becomes empty.
QString GetLeftWord(QString& text, QChar separator);
// As GetLeftWord, but a field starting with a double quote runs to the next double quote; the
// rest of that field up to the next separator is dropped.
QString GetLeftWordCSV(QString& text, QChar separator);
// Every character below code 32 becomes a blank, in place.
void ThaiAscii(QString& text);
// Stores value at positions first .. last (0-based); positions outside the array are skipped.
void AfillDouble(std::span<zv::Currency> values, zv::Currency value, std::int16_t first, std::int16_t last);
// Deletes every sub-item of the menu (with their own sub-items) that the menu owns; items owned
// elsewhere are only taken off the menu.
void ClearMenuItem(QMenu* menu);
// Scrambles a text with a fixed one-byte key on its code-page-874 codes; applying it twice
// restores the text. Characters outside the code page pass unchanged.
QString CryptDBA(const QString& text);
