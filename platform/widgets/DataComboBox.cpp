/*
 * Holds the field link shared by the data-aware drop-down lists, wired to the subclass's
 * DataChange, and lets the item texts be replaced while flagging the change as internal.
 */
#include "platform/widgets/DataComboBox.h"

TDataComboBox::TDataComboBox(QWidget* parent, bool ignoreStateChanges)
    : QComboBox(parent), m_link([this] { DataChange(); }, ignoreStateChanges) {
    setEditable(false);
}

TDataComboBox::~TDataComboBox() = default;

QStringList TDataComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TDataComboBox::SetItems(const QStringList& items) {
    // While m_changing is set, clearing and refilling the list count as internal changes, and
    // DataChange then reselects from the field.
    m_changing = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    m_changing = false;
    DataChange();
}
