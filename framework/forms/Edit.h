#pragma once
// TfmEdit: the base of the record forms that edit one row through a client dataset attached to
// CurrentDataSource: save and cancel buttons, calculator/calendar and refresh tool bars, record
// delete and the record-template commands of the shared action list.

#include "framework/forms/Standard.h"
#include "platform/dataset/DataSource.h"

class QPushButton;

namespace Ui {
class TfmEditParts;
}

class TfmEdit : public TfmStandard {
    Q_OBJECT
public:
    explicit TfmEdit(QWidget* owner = nullptr, int helpContext = 0);
    ~TfmEdit() override;

    QPushButton* bbOK = nullptr;
    QPushButton* bbCancel = nullptr;
    QFrame* tbarCalculator = nullptr;
    QToolButton* tbCalculator = nullptr;
    QToolButton* tbCalendar = nullptr;
    QFrame* tbarRefresh = nullptr;
    QToolButton* tbRefresh = nullptr;
    QMenu* pmEdit = nullptr;
    QAction* pmDeleteRecord = nullptr;
    QAction* pmCopyToTemplate = nullptr;
    QAction* pmPasteAllFromTemplate = nullptr;
    QAction* pmPasteFieldFromTemplate = nullptr;
    QAction* pmViewTemplate = nullptr;
    QAction* mnDeleteRecord = nullptr;
    QAction* mnCopyToTemplate = nullptr;
    QAction* mnPasteAllFromTemplate = nullptr;
    QAction* mnPasteFieldFromTemplate = nullptr;
    QAction* mnViewTemplate = nullptr;
    // The descendant attaches the client dataset it edits; a descendant whose dataset goes before
    // this form detaches it in its destructor (CurrentDataSource.SetDataSet(nullptr)).
    zv::TDataSource CurrentDataSource;

    // Posts a dataset in edit or insert state; errors are swallowed.
    static void PostChanges(zv::TClientDataSet& dataSet);
    // PostChanges, then cancels every pending update; errors are swallowed.
    static void CancelChanges(zv::TClientDataSet& dataSet);

    void ArrangeToolBars() override;
    void FormResize() override;
    void FormClose() override;
    // Browse state closes the form; edit or insert state applies the changes and keeps it open.
    virtual void bbOKClick();
    void bbCloseClick();
    void sbInsertClick();
    virtual void pmDeleteRecordClick();

private:
    std::unique_ptr<Ui::TfmEditParts> ui;
};
