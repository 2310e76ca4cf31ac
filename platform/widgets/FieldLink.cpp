/*
 * Connects a control to a data source's notifications and resolves the named field on demand.
 * SetDataSource registers a listener with the source. That listener owns a shared TRemovalNotice
 * whose destructor tells the link the source is gone. The link keeps only a weak pointer to the
 * notice, so detach can disarm it. Field and CanModify are looked up again on each call.
 */
#include "platform/widgets/FieldLink.h"

#include "platform/dataset/DataSource.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DataComboBox.h"

using namespace zv;

// Travels with the listener the source keeps. The source drops its listeners when it is
// destroyed, and the last copy of this object going tells the link, unless the link let go first.
struct TFieldDataLink::TRemovalNotice {
    TFieldDataLink* Link = nullptr;
    ~TRemovalNotice() {
        if (Link)
            Link->sourceRemoved();
    }
};

TFieldDataLink::TFieldDataLink(std::function<void()> onChange, bool ignoreStateChanges)
    : m_onChange(std::move(onChange)), m_ignoreStateChanges(ignoreStateChanges) {}

TFieldDataLink::~TFieldDataLink() {
    detach();
}

void TFieldDataLink::detach() {
    // Disarming the notice first means that when the source later destroys the listener, it no
    // longer calls back into this link.
    if (const auto notice = m_notice.lock())
        notice->Link = nullptr;
    m_notice.reset();
    if (m_source && m_linkId)
        m_source->RemoveDataLink(m_linkId);
    m_linkId = 0;
    m_source = nullptr;
}

void TFieldDataLink::sourceRemoved() {
    // The source is already going away, so RemoveDataLink is not called on it; only local state is
    // cleared before the control redraws with no data.
    m_notice.reset();
    m_linkId = 0;
    m_source = nullptr;
    if (m_onChange)
        m_onChange();
}

void TFieldDataLink::SetDataSource(TDataSource* source) {
    detach();
    m_source = source;
    if (m_source) {
        auto notice = std::make_shared<TRemovalNotice>();
        notice->Link = this;
        m_notice = notice;
        // The lambda's copy of notice keeps it alive as long as the source keeps the listener, and
        // notice->Link being null turns the listener into a no-op.
        m_linkId = m_source->AddDataLink([this, notice](TDataEvent e, TField*) {
            if (notice->Link && !(m_ignoreStateChanges && e == TDataEvent::StateChange) && m_onChange)
                m_onChange();
        });
    }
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
    // An empty field name, a missing source or a closed dataset gives nullptr without a lookup.
    return ds && ds->Active() && !m_field.isEmpty() ? ds->FindField(m_field) : nullptr;
}

bool TFieldDataLink::CanModify() const {
    TField* f = Field();
    // A non-null Field() means m_source and its dataset exist, so dereferencing them here is
    // covered.
    return f && m_source->DataSet()->CanModify() && f->CanModify();
}

bool TFieldDataLink::StartEdit() const {
    return m_source && m_source->Edit();
}

const TFieldDataLink* DataLinkOf(const QWidget* control) {
    // Only the control (level 0) and its parent (level 1) are checked. The line edit inside an
    // editable combo box therefore maps to the box's link, while a child of a non-editable box
    // maps to nothing.
    for (int level = 0; control && level < 2; ++level, control = control->parentWidget()) {
        if (const auto* edit = qobject_cast<const TDBEdit*>(control))
            return &edit->DataLink();
        if (const auto* box = qobject_cast<const TDataComboBox*>(control))
            return (level == 0 || box->isEditable()) ? &box->DataLink() : nullptr;
    }
    return nullptr;
}
