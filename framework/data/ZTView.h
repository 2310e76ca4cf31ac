#pragma once
// TZuvelTreeView: a read-only tree that keeps its selection visible, with one key per node.

#include <QStringList>
#include <QTreeWidget>

class TZuvelTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TZuvelTreeView(QWidget* parent = nullptr);
    ~TZuvelTreeView() override;

    // One key per node, filled by the user of the control.
    QStringList KeyList;
    bool UpdateEnable = false;
};

// Shows the selection of an unfocused view in the focused colours.
void KeepSelectionVisible(QAbstractItemView& view);
