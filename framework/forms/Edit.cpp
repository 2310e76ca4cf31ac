/*
 * Builds the base edit form on top of TfmStandard. The Designer parts are moved into ControlBar1
 * and pnMain, and dmZuvel's shared actions are bound to the calculator and calendar buttons and to
 * both edit menus. OK, delete and close act on the dataset of CurrentDataSource: OK applies
 * pending changes, delete asks before removing a stored record, and closing cancels an open edit
 * before the dataset is closed. Toolbar positions are set and saved through MyZuvelRegistry.
 */
#include "framework/forms/Edit.h"

#include "framework/data/DataM.h"
#include "platform/dialogs/Dialogs.h"
#include "share/VerInfo.h"
#include "ui_Edit.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both helpers return an empty icon when dmZuvel or its image list does not exist, so the form can
// still be built without them.
QIcon imageOf(int index) {
    return dmZuvel && dmZuvel->ZuvelImageList ? dmZuvel->ZuvelImageList->GetIcon(index) : QIcon();
}

// glyphOf paints the image onto the palette's button face, while imageOf keeps the image's own
// transparency.
QIcon glyphOf(int index) {
    QPixmap pixmap;
    if (dmZuvel && dmZuvel->ZuvelImageList && dmZuvel->ZuvelImageList->GetGlyph(index, pixmap))
        return QIcon(pixmap);
    return {};
}

QAction* plainItem(QMenu* menu, const char* name, const char16_t* caption) {
    QAction* a = menu->addAction(QString::fromUtf16(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

TfmEdit::TfmEdit(QWidget* owner, int helpContext)
    : TfmStandard(owner, helpContext), ui(std::make_unique<Ui::TfmEditParts>()) {
    // The Designer form is set up on a temporary widget, and its parts are moved into ControlBar1
    // and pnMain before that widget is deleted, so the moved parts survive it.
    auto* parts = new QWidget;
    ui->setupUi(parts);
    bbOK = ui->bbOK;
    bbCancel = ui->bbCancel;
    tbarCalculator = ui->tbarCalculator;
    tbCalculator = ui->tbCalculator;
    tbCalendar = ui->tbCalendar;
    tbarRefresh = ui->tbarRefresh;
    tbRefresh = ui->tbRefresh;
    tbarCalculator->setParent(ControlBar1);
    tbarRefresh->setParent(ControlBar1);
    ui->pnButtons->setParent(pnMain);
    pnMain->layout()->addWidget(ui->pnButtons);
    // setParent hides a widget that changes parent, which is why the moved parts are shown again
    // below.
    delete parts;
    tbarCalculator->show();
    tbarRefresh->show();
    ui->pnButtons->show();

    // Without dmZuvel, the calculator and calendar buttons get no action, and the menus below
    // receive only the plain items.
    if (dmZuvel) {
        tbCalculator->setDefaultAction(dmZuvel->alCalculator);
        tbCalendar->setDefaultAction(dmZuvel->alCalendar);
    }
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOKClick(); });

    // The pop-up menu of pnMain and the record items of the edit menu.
    pmEdit = new QMenu(this);
    pmEdit->setObjectName(QStringLiteral("pmEdit"));
    if (dmZuvel) {
        BindAction(pmEdit, QStringLiteral("pmCut"), dmZuvel->alEditCut);
        BindAction(pmEdit, QStringLiteral("pmCopy"), dmZuvel->alEditCopy);
        BindAction(pmEdit, QStringLiteral("pmPaste"), dmZuvel->alEditPaste);
        BindAction(pmEdit, QStringLiteral("pmDelete"), dmZuvel->alEditDelete);
        BindAction(pmEdit, QStringLiteral("pmSelectAll"), dmZuvel->alEditSelectAll);
        pmEdit->addSeparator();
        BindAction(pmEdit, QStringLiteral("pmToggle"), dmZuvel->alEditToggle);
    }
    pmEdit->addSeparator();
    // Delete-record and paste-all are plain items, not shared actions; the two delete-record items
    // are connected to pmDeleteRecordClick further down.
    pmDeleteRecord = plainItem(pmEdit, "pmDeleteRecord", u"ลบรายการ");
    pmEdit->addSeparator();
    if (dmZuvel)
        pmCopyToTemplate = BindAction(pmEdit, QStringLiteral("pmCopyToTemplate"), dmZuvel->alDupRecCopy);
    pmPasteAllFromTemplate = plainItem(pmEdit, "pmPasteAllFromTemplate", u"วางทั้งรายการ");
    if (dmZuvel) {
        pmPasteFieldFromTemplate =
            BindAction(pmEdit, QStringLiteral("pmPasteFieldFromTemplate"), dmZuvel->alDupRecPaste);
        pmViewTemplate = BindAction(pmEdit, QStringLiteral("pmViewTemplate"), dmZuvel->alDupRecView);
    }
    connect(pnMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmEdit->popup(pnMain->mapToGlobal(pos)); });

    // The same record items are appended to pmEditAsMnEdit under mn names, so both menus reach the
    // same actions.
    pmEditAsMnEdit->addSeparator();
    mnDeleteRecord = plainItem(pmEditAsMnEdit, "mnDeleteRecord", u"ลบรายการ");
    pmEditAsMnEdit->addSeparator();
    if (dmZuvel)
        mnCopyToTemplate =
            BindAction(pmEditAsMnEdit, QStringLiteral("mnCopyToTemplate"), dmZuvel->alDupRecCopy);
    mnPasteAllFromTemplate = plainItem(pmEditAsMnEdit, "mnPasteAllFromTemplate", u"วางทั้งรายการ");
    if (dmZuvel) {
        mnPasteFieldFromTemplate =
            BindAction(pmEditAsMnEdit, QStringLiteral("mnPasteFieldFromTemplate"), dmZuvel->alDupRecPaste);
        mnViewTemplate = BindAction(pmEditAsMnEdit, QStringLiteral("mnViewTemplate"), dmZuvel->alDupRecView);
    }
    for (QAction* a : {pmDeleteRecord, mnDeleteRecord})
        connect(a, &QAction::triggered, this, [this] { pmDeleteRecordClick(); });

    // Images of the shared list.
    tbCalculator->setIcon(imageOf(ZuvelImage::Calculator));
    tbCalendar->setIcon(imageOf(ZuvelImage::Calendar));
    tbRefresh->setIcon(imageOf(ZuvelImage::Refresh));
    mnDeleteRecord->setIcon(imageOf(ZuvelImage::RecordDelete));
    pmDeleteRecord->setIcon(imageOf(ZuvelImage::RecordDelete));
    // OK and Cancel get glyphs painted on the button-face colour instead of transparent icons.
    bbOK->setIcon(glyphOf(ZuvelImage::Ok));
    bbCancel->setIcon(glyphOf(ZuvelImage::Cancel));
}

TfmEdit::~TfmEdit() = default;

// Posts only while the dataset is in edit or insert state. Any exception from Post, such as a
// refused field value, is swallowed, so the caller carries on without learning whether the post
// succeeded.
void TfmEdit::PostChanges(zv::TClientDataSet& dataSet) {
    try {
        if (dataSet.State() == zv::dsEdit || dataSet.State() == zv::dsInsert)
            dataSet.Post();
    } catch (...) {
    }
}

// Posting first turns an open edit into a logged change, so CancelUpdates discards it together
// with earlier changes; with no logged change, nothing is cancelled.
void TfmEdit::CancelChanges(zv::TClientDataSet& dataSet) {
    PostChanges(dataSet);
    try {
        if (dataSet.ChangeCount() > 0)
            dataSet.CancelUpdates();
    } catch (...) {
    }
}

void TfmEdit::FormResize() {
    TfmStandard::FormResize();
    ArrangeToolBars();
}

// Updates are disabled and the wait cursor shown for the whole move. The offset passed for the
// calculator bar is bar width − its width − 1, and refresh also subtracts its own width: with a
// 600-wide bar and 50-wide toolbars, that gives 549 and 499.
void TfmEdit::ArrangeToolBars() {
    TfmStandard::ArrangeToolBars();
    setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The control bar's height is the menu toolbar's height plus 8 pixels.
    ControlBar1->setFixedHeight(tbarMenu->height() + 8);
    const int width = ControlBar1->width();
    MyZuvelRegistry->SetLocation(tbarCalculator, 2, width - tbarCalculator->width() - 1);
    MyZuvelRegistry->SetLocation(tbarRefresh, 2, width - tbarCalculator->width() - tbarRefresh->width() - 1);
    QApplication::restoreOverrideCursor();
    setUpdatesEnabled(true);
}

void TfmEdit::FormClose() {
    TfmStandard::FormClose();
    // The toolbar positions are saved after the base class's close handling.
    MyZuvelRegistry->SaveLocation(tbarCalculator);
    MyZuvelRegistry->SaveLocation(tbarRefresh);
    zv::TClientDataSet* ds = CurrentDataSource.DataSet();
    if (!ds)
        return;
    // Only dsEdit has its edit and its logged updates cancelled before Close; any other state goes
    // straight to Close.
    if (ds->State() == zv::dsEdit) {
        ds->Cancel();
        ds->CancelUpdates();
    }
    ds->Close();
}

void TfmEdit::bbOKClick() {
    zv::TClientDataSet* ds = CurrentDataSource.DataSet();
    if (!ds)
        return;
    // In browse state OK just closes the form; in edit or insert state it applies updates with a
    // maximum error count of 0, and the form stays open.
    if (ds->State() == zv::dsBrowse)
        close();
    else if (ds->State() == zv::dsEdit || ds->State() == zv::dsInsert)
        ds->ApplyUpdates(0);
}

void TfmEdit::bbCloseClick() {
    close();
}

void TfmEdit::sbInsertClick() {
    if (zv::TClientDataSet* ds = CurrentDataSource.DataSet())
        ds->Insert();
}

// A record still being inserted is cancelled without a question, and the form closes. A stored
// record is deleted only after a Yes; the deletion is applied at once, any edit left open is
// cancelled, and the form closes.
void TfmEdit::pmDeleteRecordClick() {
    zv::TClientDataSet* ds = CurrentDataSource.DataSet();
    if (!ds)
        return;
    if (ds->State() == zv::dsInsert) {
        ds->Cancel();
        close();
        return;
    }
    if (zv::MessageDlg(QStringLiteral("ยืนยันลบรายการนี้ ?"), zv::mtConfirmation, zv::mbYesNo) != zv::mrYes)
        return;
    ds->Delete();
    ds->ApplyUpdates(0);
    if (ds->State() == zv::dsEdit)
        ds->Cancel();
    close();
}
