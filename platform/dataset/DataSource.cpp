/*
 * Sits between one client dataset and its own listeners: a single link on the dataset feeds relay,
 * which calls OnStateChange or OnDataChange and then each link added here. Changing the dataset
 * drops the old link and relays DataSetChange so listeners refresh; the destructor does this with
 * nullptr.
 */
#include "platform/dataset/DataSource.h"

#include <algorithm>

namespace zv {

TDataSource::TDataSource(TClientDataSet* dataSet) {
    SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
    // The same dataset again relinks nothing and sends no DataSetChange.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataLink(m_linkId);
    m_dataSet = dataSet;
    m_linkId = 0;
    if (m_dataSet)
        m_linkId = m_dataSet->AddDataLink([this](TDataEvent e, TField* f) { relay(e, f); });
    relay(TDataEvent::DataSetChange, nullptr);
}

bool TDataSource::Edit() {
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    // A record already in edit or insert counts as success even without AutoEdit.
    if (m_dataSet->State() == dsEdit || m_dataSet->State() == dsInsert)
        return true;
    if (!AutoEdit || !m_dataSet->CanModify())
        return false;
    m_dataSet->Edit();
    return true;
}

int TDataSource::AddDataLink(TDataLink link) {
    const int id = m_nextId++;
    m_links.emplace_back(id, std::move(link));
    return id;
}

void TDataSource::RemoveDataLink(int id) {
    m_links.erase(
        std::remove_if(m_links.begin(), m_links.end(), [id](const auto& p) { return p.first == id; }),
        m_links.end());
}

void TDataSource::relay(TDataEvent e, TField* f) {
    // Disabled, neither the handlers nor the links get the event.
    if (!Enabled)
        return;
    if (e == TDataEvent::StateChange) {
        if (OnStateChange)
            OnStateChange(*this);
    } else if (e != TDataEvent::LayoutChange && OnDataChange) {
        // The field is passed only with RecordChange; LayoutChange reaches the links but not
        // OnDataChange.
        OnDataChange(*this, e == TDataEvent::RecordChange ? f : nullptr);
    }
    // The links are copied first, so a link that adds or removes links while it runs does not
    // disturb this loop.
    const auto links = m_links;
    for (const auto& [id, link] : links)
        link(e, f);
}

} // namespace zv
