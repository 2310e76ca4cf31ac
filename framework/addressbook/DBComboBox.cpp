#include "framework/addressbook/DBComboBox.h"

namespace {

bool canWrite(zv::TDataSource* source, zv::TField* field) {
    return field && source && source->DataSet() && source->DataSet()->CanModify() && field->CanModify();
}

// Edit state for a change through a control; false when the dataset cannot take it.
bool startEdit(zv::TDataSource* source) {
    zv::TClientDataSet* ds = source->DataSet();
    if (ds->State() == zv::dsEdit || ds->State() == zv::dsInsert)
        return true;
    return source->Edit();
}

} // namespace

// ---- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_changing)
            return;
        zv::TField* f = Field();
        if (ReadOnly || !canWrite(m_dataSource, f) || !startEdit(m_dataSource)) {
            DataChange();
            return;
        }
        m_changing = true;
        f->SetAsString(itemText(index));
        m_changing = false;
    });
}

TDBComboBox::~TDBComboBox() {
    detach();
}

void TDBComboBox::detach() {
    if (m_dataSource && m_linkId)
        m_dataSource->RemoveDataLink(m_linkId);
    m_linkId = 0;
}

void TDBComboBox::attach() {
    detach();
    if (m_dataSource)
        m_linkId = m_dataSource->AddDataLink([this](zv::TDataEvent, zv::TField*) { DataChange(); });
    DataChange();
}

void TDBComboBox::SetDataSource(zv::TDataSource* source) {
    detach();
    m_dataSource = source;
    attach();
}

void TDBComboBox::SetDataField(const QString& name) {
    m_dataField = name;
    DataChange();
}

zv::TField* TDBComboBox::Field() const {
    zv::TClientDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!ds || m_dataField.isEmpty() || !ds->Active())
        return nullptr;
    return ds->FindField(m_dataField);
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
