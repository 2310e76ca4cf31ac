/*
 * Writes the text of the picked item into the bound field and shows the field's text as the chosen
 * item. m_changing keeps the two directions from setting each other off.
 */
#include "framework/addressbook/DBComboBox.h"

// ---- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : TDataComboBox(parent, false) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_changing)
            return;
        zv::TField* f = Field();
        // When the field cannot be written, the list snaps back to the field's value.
        if (ReadOnly || !m_link.CanModify() || !m_link.StartEdit()) {
            DataChange();
            return;
        }
        m_changing = true;
        f->SetAsString(itemText(index));
        m_changing = false;
    });
}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::DataChange() {
    if (m_changing)
        return;
    m_changing = true;
    zv::TField* f = Field();
    // A field text that is not among the items leaves nothing selected.
    setCurrentIndex(f ? findText(f->Text()) : -1);
    m_changing = false;
}
