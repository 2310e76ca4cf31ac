/*
 * Lays out the lookup-list editor and keeps its list widget and line edit in step with a
 * TLookupListModel. The model holds the items, the current row, the selection and the edit text.
 * Each button changes the model, and then showModel redraws the controls from it; list clicks and
 * typing go the other way, into the model. Focus leaving the line writes its text into the current
 * item. OK therefore runs that step itself while the line still has focus, before the model stores
 * the list. LoadList must run first, since it reads the list and sets the lookup type used by
 * saving and by the standard list.
 */
#include "framework/addressbook/EdLookup.h"

#include "framework/addressbook/Guarded.h"
#include "framework/data/DataM.h"
#include "platform/dialogs/Dialogs.h"
#include "ui_EdLookup.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

TfmEditLookupList::TfmEditLookupList(QWidget* owner)
    : TfmStandard(owner, 700), ui(std::make_unique<Ui::TfmEditLookupListParts>()) {
    setObjectName(QStringLiteral("fmEditLookupList"));
    setWindowTitle(QStringLiteral("เพิ่มเติมแก้ไขตัวเลือก"));
    // parts is parented to pnMain and placed in its layout, so the generated widgets live as long
    // as the form.
    auto* parts = new QWidget(pnMain);
    ui->setupUi(parts);
    pnMain->layout()->addWidget(parts);
    lbLookup = ui->lbLookup;
    edLookupItem = ui->edLookupItem;
    bbNewItem = ui->bbNewItem;
    bbDeleteItem = ui->bbDeleteItem;
    bbMoveUp = ui->bbMoveUp;
    bbMoveDown = ui->bbMoveDown;
    bbOk = ui->bbOk;
    bbCancel = ui->bbCancel;
    btStandard = ui->btStandard;
    btSort = ui->btSort;
    pmLookupList = new QMenu(this);
    pmLookupList->setObjectName(QStringLiteral("pmLookupList"));
    connect(edLookupItem, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmLookupList->popup(edLookupItem->mapToGlobal(pos)); });
    // The filter turns focus in and out of the line into edLookupItemEnter and edLookupItemExit.
    edLookupItem->installEventFilter(this);

    connect(lbLookup, &QListWidget::itemClicked, this, [this] { lbLookupClick(); });
    // Typing only updates EditText. The item itself changes when focus leaves the line.
    connect(edLookupItem, &QLineEdit::textEdited, this,
            [this](const QString& text) { Model.EditText = text; });
    connect(bbNewItem, &QPushButton::clicked, this, &TfmEditLookupList::bbNewItemClick);
    connect(bbDeleteItem, &QPushButton::clicked, this, &TfmEditLookupList::bbDeleteItemClick);
    connect(bbMoveUp, &QPushButton::clicked, this, &TfmEditLookupList::bbMoveUpClick);
    connect(bbMoveDown, &QPushButton::clicked, this, &TfmEditLookupList::bbMoveDownClick);
    connect(btSort, &QPushButton::clicked, this, &TfmEditLookupList::btSortClick);
    connect(btStandard, &QPushButton::clicked, this, &TfmEditLookupList::btStandardClick);
    connect(bbOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { bbOkClick(); }); });
    // Cancel closes without saving, so every change made to the model is lost.
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate.
    const std::pair<QPushButton*, int> glyphs[] = {{bbNewItem, ZuvelImage::RecordNew},
                                                   {bbDeleteItem, ZuvelImage::RecordDelete},
                                                   {bbMoveUp, ZuvelImage::MoveUp},
                                                   {bbMoveDown, ZuvelImage::MoveDown}};
    for (const auto& [button, image] : glyphs) {
        QPixmap glyph;
        // A missing data module, or a glyph that GetGlyph cannot supply, leaves that button
        // without an icon.
        if (dmZuvel && dmZuvel->ZuvelImageList->GetGlyph(image, glyph))
            button->setIcon(QIcon(glyph));
    }
}

TfmEditLookupList::~TfmEditLookupList() = default;

void TfmEditLookupList::showModel() {
    // m_showing stops lbLookupClick from feeding the redraw back into the model.
    m_showing = true;
    QStringList shown;
    for (int i = 0; i < lbLookup->count(); ++i)
        shown << lbLookup->item(i)->text();
    // The list is cleared and refilled only when its texts differ from the model's items.
    if (shown != Model.Items) {
        lbLookup->clear();
        lbLookup->addItems(Model.Items);
    }
    // NoUpdate moves the current row without touching the selection, which the loop below then
    // sets item by item.
    lbLookup->setCurrentRow(Model.Current, QItemSelectionModel::NoUpdate);
    for (int i = 0; i < lbLookup->count(); ++i)
        lbLookup->item(i)->setSelected(Model.Selected.contains(i));
    edLookupItem->setText(Model.EditText);
    m_showing = false;
    SetButton();
}

void TfmEditLookupList::LoadList(std::int32_t LookupType) {
    Model.LoadList(dmZuvel->ZuvelConnection, LookupType);
    lbLookup->setSelectionMode(QAbstractItemView::ExtendedSelection);
    showModel();
}

void TfmEditLookupList::SetButton() {
    const TLookupListModel::TButtons b = Model.SetButton();
    bbDeleteItem->setEnabled(b.DeleteItem);
    bbMoveUp->setEnabled(b.MoveUp);
    bbMoveDown->setEnabled(b.MoveDown);
    // The status shows the count and the 1-based current row. For example, 5 items with Current 2
    // show "5:   3".
    StatusPanel(0)->setText(b.Status);
}

void TfmEditLookupList::lbLookupClick() {
    if (m_showing)
        return;
    Model.Click(lbLookup->currentRow());
    edLookupItem->setText(Model.EditText);
    SetButton();
}

void TfmEditLookupList::edLookupItemEnter() {
    Model.EditText = edLookupItem->text();
    // Entering the line clears the new-item placeholder, so the user types over an empty field.
    Model.EditEnter();
    edLookupItem->setText(Model.EditText);
}

void TfmEditLookupList::edLookupItemExit() {
    Model.EditText = edLookupItem->text();
    Model.EditExit();
    // Only the current row's text is updated, so the list keeps its selection and scroll position.
    if (Model.Current >= 0 && Model.Current < lbLookup->count())
        lbLookup->item(Model.Current)->setText(Model.Items.at(Model.Current));
}

void TfmEditLookupList::bbNewItemClick() {
    Model.NewItem();
    showModel();
}

void TfmEditLookupList::bbDeleteItemClick() {
    Model.DeleteItem();
    showModel();
}

void TfmEditLookupList::bbMoveUpClick() {
    Model.MoveUp();
    showModel();
}

void TfmEditLookupList::bbMoveDownClick() {
    Model.MoveDown();
    showModel();
}

void TfmEditLookupList::btSortClick() {
    Model.Sort();
    showModel();
}

void TfmEditLookupList::btStandardClick() {
    Model.Standard();
    showModel();
}

void TfmEditLookupList::bbOkClick() {
    // Without this step, text typed into the line just before OK would not be in the stored list.
    if (edLookupItem->hasFocus())
        edLookupItemExit();
    // Save reports its own error. On failure the editor stays open with the rows unchanged.
    if (Model.Save(dmZuvel->ZuvelConnection))
        done(zv::mrOk);
}

bool TfmEditLookupList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edLookupItem && event->type() == QEvent::FocusIn)
        edLookupItemEnter();
    else if (watched == edLookupItem && event->type() == QEvent::FocusOut)
        edLookupItemExit();
    // The filter never consumes an event, so the line still gets its own focus handling.
    return TfmStandard::eventFilter(watched, event);
}
