#pragma once
// The post-error dialog: the user fails, aborts or retries a post, correcting field values
// before a retry. The same dialog, with the reconcile actions, serves refused changes during
// apply. Its content comes from TPostErrorModel, which works without a window.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QTableWidgetItem;

namespace Ui {
class TPostErrorForm;
}

// One data field of the record in error.
struct TPostErrorEntry {
    zv::TField* Field = nullptr;
    QString NewValue;
    QString Value;
    QString CurValue; // conflicting (database) value
    QString OldValue; // value before the change
    QString EditValue;
    bool Edited = false;
};

class TPostErrorModel {
public:
    enum class TMode { PostError, Reconcile };

    // A failed post: the update kind reads Modified, the actions are Fail, Abort, Retry.
    TPostErrorModel(zv::TClientDataSet& dataSet, const QString& errorMessage, zv::TDataAction action);
    // A refused change: the actions are Skip, Abort, Merge, Correct, Cancel, Refresh.
    TPostErrorModel(zv::TClientDataSet& dataSet, const QString& errorMessage, zv::TUpdateKind updateKind,
                    zv::TReconcileAction action);

    TMode Mode() const { return m_mode; }
    QString Caption() const;        // "Update Error - <dataset name>"
    QString UpdateTypeText() const; // "Modified", "Inserted", "Deleted"
    const QString& ErrorMessage() const { return m_error; }
    QStringList ActionNames() const;
    int ActionIndex() const { return m_actionIndex; }
    void SetActionIndex(int index);
    zv::TDataAction DataAction() const;
    zv::TReconcileAction ReconcileAction() const;

    bool HasConflictColumn() const { return m_hasConflicts; }
    bool HasModifiedColumn() const;
    bool ConflictsOnly() const { return m_conflictsOnly; }
    void SetConflictsOnly(bool on) { m_conflictsOnly = on; }
    bool ChangedOnly() const { return m_changedOnly; }
    void SetChangedOnly(bool on) { m_changedOnly = on; }

    // "Field Name", "Modified Value", ["Conflicting Value",] "Original Value".
    QStringList ColumnTitles() const;
    // Column of the modified values, -1 without one.
    int ModifiedColumn() const { return HasModifiedColumn() ? 1 : -1; }
    // The grid's rows under the filters, each the field name and the value columns; a single
    // "<No Records>" row when no entry is shown.
    QList<QStringList> Rows() const;
    // The entry shown in a grid row, -1 for none.
    int EntryOfRow(int row) const;
    // Modified values can be edited (retry, or correct for a refused change).
    bool CanEdit() const;
    void SetEditValue(int row, const QString& text);

    const std::vector<TPostErrorEntry>& Entries() const { return m_entries; }
    // Writes the edited values back: into the fields for a retried post, as corrected new
    // values for a refused change.
    void ApplyEdits();

    // The text a value is shown with.
    static QString ValueText(zv::TFieldType type, const zv::TVariant& value);

private:
    void build(zv::TClientDataSet& dataSet);
    std::vector<int> visibleEntries() const;
    QString modifiedText(const TPostErrorEntry& e) const;
    QString originalText(const TPostErrorEntry& e) const;

    TMode m_mode;
    QString m_dataSetName;
    QString m_error;
    zv::TUpdateKind m_updateKind = zv::ukModify;
    int m_actionIndex = 0;
    bool m_hasConflicts = false;
    bool m_conflictsOnly = false;
    bool m_changedOnly = false;
    std::vector<TPostErrorEntry> m_entries;
};

class TPostErrorForm : public QDialog {
    Q_OBJECT
public:
    TPostErrorForm(zv::TClientDataSet& dataSet, zv::EDatabaseError& error, zv::TDataAction action,
                   QWidget* parent = nullptr);
    TPostErrorForm(zv::TClientDataSet& dataSet, zv::EReconcileError& error, zv::TUpdateKind updateKind,
                   zv::TReconcileAction action, QWidget* parent = nullptr);
    ~TPostErrorForm() override;

    TPostErrorModel& Model() { return *m_model; }
    // Refills the grid from the model (only while the form is visible).
    void UpdateGrid();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp();
    void actionChosen(int index);
    void cellEdited(QTableWidgetItem* item);
    void sizeColumns();

    std::unique_ptr<Ui::TPostErrorForm> ui;
    std::unique_ptr<TPostErrorModel> m_model;
    QButtonGroup* m_actions = nullptr;
    bool m_filling = false;
};

// Shows the post-error dialog modally; OK gives the chosen action (edited values written back
// for retry), anything else daAbort.
zv::TDataAction DoHandlePostError(zv::TClientDataSet& DataSet, zv::EDatabaseError& E, zv::TDataAction Action);
// The reconcile-error dialog: OK gives the chosen action (corrected values kept for correct),
// anything else raAbort.
zv::TReconcileAction HandleReconcileError(zv::TClientDataSet& DataSet, zv::EReconcileError& E,
                                          zv::TUpdateKind UpdateKind, zv::TReconcileAction Action);
