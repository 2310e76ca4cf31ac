#pragma once
// TFieldDataLink: what a data-aware control holds of its data: the data source, the field name
// and the listener that tells the control to show the data again.

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace zv {
class TDataSource;
class TField;
} // namespace zv

class TFieldDataLink {
public:
    // onChange runs when the data source's dataset or record changes (state changes too, unless
    // ignoreStateChanges) and whenever the source or the field name is set.
    explicit TFieldDataLink(std::function<void()> onChange, bool ignoreStateChanges = false);
    ~TFieldDataLink();
    TFieldDataLink(const TFieldDataLink&) = delete;
    TFieldDataLink& operator=(const TFieldDataLink&) = delete;

    // Registers for the source's removal notice: when the source goes, the link lets go of it
    // and the control shows no data.
    void SetDataSource(zv::TDataSource* source);
    zv::TDataSource* DataSource() const { return m_source; }
    void SetFieldName(const QString& name);
    const QString& FieldName() const { return m_field; }

    // The named field of the source's open dataset, else nullptr.
    zv::TField* Field() const;
    // The field can take a value now: its dataset and the field itself can be modified.
    bool CanModify() const;
    // Edit state for a change through the control (kept when already editing or inserting);
    // false when the dataset cannot take it.
    bool StartEdit() const;

private:
    struct TRemovalNotice;
    void detach();
    void sourceRemoved();

    std::function<void()> m_onChange;
    bool m_ignoreStateChanges = false;
    zv::TDataSource* m_source = nullptr;
    int m_linkId = 0;
    std::weak_ptr<TRemovalNotice> m_notice; // owned by the listener the source keeps
    QString m_field;
};

// The field link of a data-aware control (a data-aware edit or drop-down list; the line edit of
// an editable one stands for it); nullptr for any other control.
const TFieldDataLink* DataLinkOf(const QWidget* control);
