#pragma once
// TDataSource: joins data-aware controls to a client dataset and relays its notifications.

#include "platform/dataset/ClientDataSet.h"

#include <functional>

namespace zv {

class TDataSource {
public:
    explicit TDataSource(TClientDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    QString Name;
    TClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TClientDataSet* dataSet);
    // Controls may put a browsing dataset into edit state when the user types.
    bool AutoEdit = true;
    bool Enabled = true;
    TDataSetState State() const { return m_dataSet ? m_dataSet->State() : dsInactive; }
    // Puts the dataset into edit state when AutoEdit allows it; false when it could not.
    bool Edit();

    // Field is the changed field for a record change, nullptr for a scroll or a whole change.
    std::function<void(TDataSource& Sender, TField* Field)> OnDataChange;
    std::function<void(TDataSource& Sender)> OnStateChange;

    // Listeners of controls, in addition to the two events above; the id removes one.
    int AddDataLink(TDataLink link);
    void RemoveDataLink(int id);

private:
    void relay(TDataEvent e, TField* f);
    TClientDataSet* m_dataSet = nullptr;
    int m_linkId = 0;
    std::vector<std::pair<int, TDataLink>> m_links;
    int m_nextId = 1;
};

} // namespace zv
