/*
 * Enables the action only while its target dataset is open and can be modified, and checks again
 * on every change of application focus. The target is the action's own data source when one is
 * set, else the dataset of the focused grid. When triggered, it selects all rows of the focused
 * grid, but only if that grid shows the target dataset.
 */
#include "controls/ZGrdact.h"

#include "controls/ZuvelGrd.h"
#include "platform/dataset/DataSource.h"

#include <QApplication>

TZuvelDbgridSelectAll::TZuvelDbgridSelectAll(QObject* parent) : TDataSetAction(parent) {
    // The base runs ExecuteAction on its own data source only; this action also serves the
    // focused grid.
    disconnect(this, &QAction::triggered, nullptr, nullptr);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
    // Focus updates exist only under a QApplication; under a bare QCoreApplication the enabled
    // state is set once below and never refreshed.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this] { Update(); });
    Update();
}

TZuvelDbgridSelectAll::~TZuvelDbgridSelectAll() = default;

TZuvelDBGrid* TZuvelDbgridSelectAll::FocusedGrid() {
    QWidget* form = QApplication::activeWindow();
    QWidget* control = form ? form->focusWidget() : QApplication::focusWidget();
    return qobject_cast<TZuvelDBGrid*>(control);
}

zv::TClientDataSet* TZuvelDbgridSelectAll::Target() const {
    if (DataSource())
        return DataSet();
    TZuvelDBGrid* grid = FocusedGrid();
    return grid ? grid->DataSet() : nullptr;
}

void TZuvelDbgridSelectAll::UpdateTarget(zv::TClientDataSet* dataSet) {
    setEnabled(dataSet && dataSet->Active() && dataSet->CanModify());
}

void TZuvelDbgridSelectAll::ExecuteTarget(zv::TClientDataSet& dataSet) {
    TZuvelDBGrid* grid = FocusedGrid();
    if (grid && grid->DataSet() == &dataSet)
        grid->SelectAll();
}

bool TZuvelDbgridSelectAll::Execute() {
    zv::TClientDataSet* ds = Target();
    if (!ds)
        return false;
    ExecuteTarget(*ds);
    return true;
}
