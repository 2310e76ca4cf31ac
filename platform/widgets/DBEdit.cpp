#include "platform/widgets/DBEdit.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSource.h"

using namespace zv;

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
}

TDBEdit::~TDBEdit() {
    SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(TDataSource* source) {
    if (m_source && m_link)
        m_source->RemoveDataLink(m_link);
    m_source = source;
    m_link = 0;
    if (m_source)
        m_link = m_source->AddDataLink([this](TDataEvent, TField*) { RefreshField(); });
    RefreshField();
}

void TDBEdit::SetDataField(const QString& field) {
    m_field = field;
    RefreshField();
}

TField* TDBEdit::Field() const {
    const TClientDataSet* ds = m_source ? m_source->DataSet() : nullptr;
    return ds && ds->Active() && !m_field.isEmpty() ? ds->FindField(m_field) : nullptr;
}

bool TDBEdit::canWrite(TField* field) const {
    return field && m_source->DataSet()->CanModify() && field->CanModify();
}

void TDBEdit::RefreshField() {
    if (m_changing)
        return;
    TField* f = Field();
    const TClientDataSet* ds = f ? f->DataSet() : nullptr;
    const bool editing = ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool record = ds && (editing || !ds->IsEmpty());
    const QString text = record ? (editing ? f->Text() : f->DisplayText()) : QString();
    if (text != QLineEdit::text()) {
        setText(text);
        setCursorPosition(0);
    }
    setReadOnly(!canWrite(f));
}

void TDBEdit::edited(const QString& typed) {
    if (m_changing)
        return;
    TField* f = Field();
    QString text = typed;
    if (UpperCaseInput && UpperCase(typed) != typed) {
        text = UpperCase(typed);
        const int pos = cursorPosition();
        m_changing = true;
        setText(text);
        setCursorPosition(pos);
        m_changing = false;
    }
    // A browsing dataset goes into edit state first.
    if (!canWrite(f) || !m_source->Edit()) {
        RefreshField();
        return;
    }
    m_changing = true;
    f->SetAsString(text);
    m_changing = false;
}
