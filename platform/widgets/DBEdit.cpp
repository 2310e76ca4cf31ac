#include "platform/widgets/DBEdit.h"

#include "platform/dataset/DataSource.h"

using namespace zv;

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {}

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

void TDBEdit::RefreshField() {
    const TClientDataSet* ds = m_source ? m_source->DataSet() : nullptr;
    const TField* f = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(m_field) : nullptr;
    setText(f ? f->DisplayText() : QString());
    setCursorPosition(0);
}
