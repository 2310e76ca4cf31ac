#pragma once
// TZuvelDbgridSelectAll: selects every row of the grid that has the focus in its form.

#include "platform/widgets/StdActns.h"

class TZuvelDBGrid;

class TZuvelDbgridSelectAll : public TDataSetAction {
    Q_OBJECT
public:
    explicit TZuvelDbgridSelectAll(QObject* parent = nullptr);
    ~TZuvelDbgridSelectAll() override;

    // The focused grid of the active form, else nullptr.
    static TZuvelDBGrid* FocusedGrid();
    // The action's data source when set, else the focused grid's.
    zv::TClientDataSet* Target() const;
    // Enabled exactly when the target dataset is open and can be modified.
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    // Selects all rows of the focused grid when it shows the dataset; nothing otherwise.
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
    void Update() { UpdateTarget(Target()); }
    bool Execute();
};
