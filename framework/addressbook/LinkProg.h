#pragma once
// The launchers through which the programs and the address form open the record and search
// forms of the address book. Each takes (owner, parameter list, mode): mode 1 shows the form
// modally and frees it afterwards; mode 2 shows it modeless and returns at once, the form freeing
// itself when it closes. The list carries the key in and, after a modal run, the result out.
//
// A modeless form keeps no reference to the caller's list: it works on a copy and, when it
// closes, hands the result to OnClose by value (also called after a modal run).

#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

// The launcher's result and the result lines.
using TLaunchResult = std::function<void(bool Ok, const QStringList& Lines)>;

// Line 2: BT_KEY to show, -1 for a new type. True when the modal run ended with OK.
bool ExecBusinessType(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose = {});
// Line 1: ADDB_KEY, -1 for a new address; optional line 2: company preset for a new address.
// After a modal run: line 1 the saved key (or the key passed in), line 2 the company name.
// True once the form was shown.
bool ExecAddressBook(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose = {});
// Lines appended to the search's WHERE clause. After a modal run: one line, the ADDB_KEY of the
// current result row. True only when the user confirmed a row.
bool ExecFindAddressBook(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose = {});
// Line 2: STA_KEY to show, -1 for a new state. True when the modal run ended with OK.
bool ExecContactStatus(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose = {});
