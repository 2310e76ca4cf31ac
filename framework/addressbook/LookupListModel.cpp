/*
 * Holds a lookup list while it is edited: the items, the current index, the selected indexes and
 * the text of the edit line, together with the edits the editor's buttons make. Most changes end
 * in selectOnly, which leaves either one item current and selected with EditText equal to it, or
 * no current item and empty text. Lists are read, replaced by the standard list and stored through
 * the lookup functions for LookupType.
 */
#include "framework/addressbook/LookupListModel.h"

#include "framework/addressbook/MiscLkup.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"

#include <exception>

using namespace zv;

void TLookupListModel::selectOnly(int index) {
    Selected.clear();
    Current = index;
    // An index outside the list clears the choice. For example, selectOnly(5) on 3 items gives
    // Current -1 and empty text.
    if (index >= 0 && index < Items.size()) {
        Selected.insert(index);
        EditText = Items.at(index);
    } else {
        Current = -1;
        EditText.clear();
    }
}

void TLookupListModel::LoadList(TSQLConnection& Conn, std::int32_t Type) {
    LookupType = Type;
    LoadLookupList(Conn, Type, Items);
    EditText.clear();
    selectOnly(Items.isEmpty() ? -1 : 0);
}

TLookupListModel::TButtons TLookupListModel::SetButton() const {
    TButtons b;
    const int count = static_cast<int>(Items.size());
    b.DeleteItem = count > 0;
    b.MoveUp = Current > 0;
    b.MoveDown = Current >= 0 && Current + 1 < count;
    // For example, 4 items with Current 1 give "4:   2", and an empty list gives "0:   0".
    b.Status = Format(QStringLiteral("%d:   %d"), {count, count > 0 && Current >= 0 ? Current + 1 : 0});
    return b;
}

void TLookupListModel::Click(int index) {
    if (index < 0 || index >= Items.size())
        return;
    Current = index;
    EditText = Items.at(index);
}

void TLookupListModel::EditEnter() {
    if (EditText == LookupNewItem)
        EditText.clear();
}

void TLookupListModel::EditExit() {
    // Text typed with no current item is discarded.
    if (!Items.isEmpty() && Current >= 0 && Current < Items.size())
        Items[Current] = EditText;
}

void TLookupListModel::NewItem() {
    // The new item goes after the current one, or at the top when there is none. For example,
    // Current 2 inserts at 3.
    const int at = Current < 0 ? 0 : Current + 1;
    Items.insert(at, LookupNewItem);
    selectOnly(at);
}

void TLookupListModel::DeleteItem() {
    if (Current < 0 || Current >= Items.size())
        return;
    Items.removeAt(Current);
    if (Items.isEmpty()) {
        selectOnly(-1);
        return;
    }
    // The next item becomes current, or the last one when the deleted item was last. For example,
    // deleting index 2 of 3 leaves 2 items and selects index 1.
    selectOnly(Current < Items.size() ? Current : static_cast<int>(Items.size()) - 1);
}

void TLookupListModel::MoveUp() {
    if (Current <= 0 || Current >= Items.size())
        return;
    Items.swapItemsAt(Current, Current - 1);
    selectOnly(Current - 1);
}

void TLookupListModel::MoveDown() {
    if (Current < 0 || Current + 1 >= Items.size())
        return;
    Items.swapItemsAt(Current, Current + 1);
    selectOnly(Current + 1);
}

void TLookupListModel::Sort() {
    const QString current = Current >= 0 && Current < Items.size() ? Items.at(Current) : QString();
    Items.sort();
    // The current text is found again after sorting. With duplicates, indexOf picks the first
    // copy.
    selectOnly(current.isNull() ? (Items.isEmpty() ? -1 : 0) : static_cast<int>(Items.indexOf(current)));
}

void TLookupListModel::Standard() {
    Items = StandardLookupList(LookupType);
    selectOnly(Items.isEmpty() ? -1 : 0);
}

bool TLookupListModel::Save(TSQLConnection& Conn) {
    // Only exceptions derived from std::exception are shown here and turned into false. Any other
    // exception propagates to the caller.
    try {
        SaveLookupList(Conn, LookupType, Items);
        return true;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
}
