#include "framework/addressbook/DBComboBox.h"

// ---- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_changing)
            return;
        zv::TField* f = Field();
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

void TDBComboBox::SetDataSource(zv::TDataSource* source) {
    m_link.SetDataSource(source);
}

void TDBComboBox::SetDataField(const QString& name) {
    m_link.SetFieldName(name);
}

QStringList TDBComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TDBComboBox::SetItems(const QStringList& items) {
    m_changing = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    m_changing = false;
    DataChange();
}

void TDBComboBox::DataChange() {
    if (m_changing)
        return;
    m_changing = true;
    zv::TField* f = Field();
    setCurrentIndex(f ? findText(f->Text()) : -1);
    m_changing = false;
}
