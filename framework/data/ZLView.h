#pragma once
// TZuvelListView: a read-only report list (whole rows, several selectable) with one key per
// item, a sort key per column and the current sort, optionally linked to a tree view.

#include "framework/data/ZTView.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

class TZuvelListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TZuvelListView(QWidget* parent = nullptr);
    ~TZuvelListView() override;

    QStringList KeyList;                       // one key per item
    QStringList OrderKeyList;                  // the sort key of each column
    QString Orderkey;                          // the current sort key
    QString OrderType = QStringLiteral("ASC"); // or "DESC"

    // The linked tree view; it returns to none when that view is destroyed.
    TZuvelTreeView* TreeView() const { return m_treeView.data(); }
    void SetTreeView(TZuvelTreeView* view) { m_treeView = view; }

    // "%6.4F" of the value, followed by "   [h:mm]" when the value has minutes
    // (2.25 gives "2.2500   [2:15]").
    virtual QString FormatHours(double value);
    // "%12.2n" of the value.
    virtual QString FormatAmount(double value);

private:
    QPointer<TZuvelTreeView> m_treeView;
};
