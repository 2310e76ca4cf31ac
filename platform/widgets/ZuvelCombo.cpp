/*
 * Stores each item's number as Qt item data, so value lookups go through findData and itemData; -1
 * stands for no selection or no value.
 */
#include "platform/widgets/ZuvelCombo.h"

TZuvelComboBox::TZuvelComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

TZuvelComboBox::~TZuvelComboBox() = default;

void TZuvelComboBox::AddItemValue(const QString& text, int value) {
    // Adding the first item to an empty box makes it current, and restoring the saved index of -1
    // keeps the box unselected.
    const int selected = currentIndex();
    addItem(text, value);
    setCurrentIndex(selected);
}

void TZuvelComboBox::ClearItemsValues() {
    clear();
    setCurrentIndex(-1);
}

void TZuvelComboBox::SetSelectNumValue(int value) {
    // findData returns -1 when no item holds the value, which clears the selection.
    setCurrentIndex(findData(value));
}

int TZuvelComboBox::GetSelectNumValue() const {
    const int index = currentIndex();
    return index < 0 ? -1 : ItemValue(index);
}

int TZuvelComboBox::ItemValue(int index) const {
    const QVariant v = itemData(index);
    return v.isValid() ? v.toInt() : -1;
}
