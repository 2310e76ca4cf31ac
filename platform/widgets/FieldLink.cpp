#include "platform/widgets/FieldLink.h"

#include "platform/dataset/DataSource.h"

using namespace zv;

TFieldDataLink::TFieldDataLink(std::function<void()> onChange, bool ignoreStateChanges)
    : m_onChange(std::move(onChange)), m_ignoreStateChanges(ignoreStateChanges) {}

TFieldDataLink::~TFieldDataLink() {
    if (m_source && m_linkId)
        m_source->RemoveDataLink(m_linkId);
}

void TFieldDataLink::SetDataSource(TDataSource* source) {
    if (m_source && m_linkId)
        m_source->RemoveDataLink(m_linkId);
    m_linkId = 0;
    m_source = source;
    if (m_source)
        m_linkId = m_source->AddDataLink([this](TDataEvent e, TField*) {
            if (!(m_ignoreStateChanges && e == TDataEvent::StateChange) && m_onChange)
                m_onChange();
        });
    if (m_onChange)
        m_onChange();
}

void TFieldDataLink::SetFieldName(const QString& name) {
    m_field = name;
    if (m_onChange)
        m_onChange();
}

TField* TFieldDataLink::Field() const {
    const TClientDataSet* ds = m_source ? m_source->DataSet() : nullptr;
    return ds && ds->Active() && !m_field.isEmpty() ? ds->FindField(m_field) : nullptr;
}

bool TFieldDataLink::CanModify() const {
    TField* f = Field();
    return f && m_source->DataSet()->CanModify() && f->CanModify();
}

bool TFieldDataLink::StartEdit() const {
    return m_source && m_source->Edit();
}
