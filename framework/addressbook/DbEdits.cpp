/*
 * Implements the data-aware line edit and drop-down list. Each one registers a single data link on
 * its data source and redraws from its field on every data event. On user input it puts the
 * dataset into edit state and writes the text into the field. m_changing marks changes the control
 * makes itself, so writing the field, which raises a data event, does not loop back. The field is
 * looked up by name on each use, so it is null while the dataset is closed or lacks that field.
 */
#include "framework/addressbook/DbEdits.h"

#include "platform/core/SysUtils.h"

namespace {

bool canWrite(zv::TDataSource* source, zv::TField* field) {
    // All five must hold: a field, a source, a dataset, and both the dataset and the field open to
    // change.
    return field && source && source->DataSet() && source->DataSet()->CanModify() && field->CanModify();
}

// Edit state for a change through a control; false when the dataset cannot take it.
bool startEdit(zv::TDataSource* source) {
    zv::TClientDataSet* ds = source->DataSet();
    // A dataset already in edit or insert state is left alone, so a new row stays in insert state.
    if (ds->State() == zv::dsEdit || ds->State() == zv::dsInsert)
        return true;
    return source->Edit();
}

} // namespace

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
}

TDBEdit::~TDBEdit() {
    detach();
}

void TDBEdit::detach() {
    // A link id of 0 means no link is registered.
    if (m_dataSource && m_linkId)
        m_dataSource->RemoveDataLink(m_linkId);
    m_linkId = 0;
}

void TDBEdit::attach() {
    // Detaching first means repeated calls leave exactly one link on the source.
    detach();
    if (m_dataSource)
        m_linkId = m_dataSource->AddDataLink([this](zv::TDataEvent, zv::TField*) { DataChange(); });
    DataChange();
}

void TDBEdit::SetDataSource(zv::TDataSource* source) {
    detach();
    m_dataSource = source;
    attach();
}

void TDBEdit::SetDataField(const QString& name) {
    m_dataField = name;
    DataChange();
}

zv::TField* TDBEdit::Field() const {
    zv::TClientDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!ds || m_dataField.isEmpty() || !ds->Active())
        return nullptr;
    return ds->FindField(m_dataField);
}

void TDBEdit::DataChange() {
    if (m_changing)
        return;
    m_changing = true;
    zv::TField* f = Field();
    const QString text =
        f && !(f->DataSet()->IsEmpty() && f->DataSet()->State() == zv::dsBrowse) ? f->Text() : QString();
    if (text != QLineEdit::text())
        setText(text);
    // Read-only state follows the field's writability on every refresh.
    setReadOnly(!canWrite(m_dataSource, f));
    // Max length is set only for string fields with a positive size.
    if (f && f->Size() > 0 && (f->DataType() == zv::ftString || f->DataType() == zv::ftWideString))
        setMaxLength(f->Size());
    m_changing = false;
}

void TDBEdit::edited(const QString& typed) {
    if (m_changing)
        return;
    zv::TField* f = Field();
    QString text = typed;
    // The text is upper-cased and the cursor restored. For example, typing "ab" with the cursor at
    // 2 becomes "AB" with the cursor still at 2 instead of jumping to the end.
    if (UpperCaseInput) {
        text = zv::UpperCase(typed);
        if (text != typed) {
            const int pos = cursorPosition();
            m_changing = true;
            setText(text);
            setCursorPosition(pos);
            m_changing = false;
        }
    }
    // Input that cannot be stored is reverted to the field's value.
    if (!canWrite(m_dataSource, f) || !startEdit(m_dataSource)) {
        DataChange();
        return;
    }
    m_changing = true;
    f->SetAsString(text);
    m_changing = false;
}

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
    // The list is refilled without reacting. With no item chosen, DataChange then selects the
    // field's text.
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
