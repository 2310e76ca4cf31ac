/*
 * Supplies the search form's pure helpers (word splitting, row filtering, the sort clause, the
 * history list, the stored settings) and the TfmFindKey form that uses them. The form chains
 * SearchQuery through SearchProvider into the client dataset SearchData, which CurrentDataSource
 * feeds to the result grid; scrolling or opening that dataset refreshes the confirm button.
 * bbFindNowClick tidies the typed text, records it in the combo box history and splits it into
 * FirstWord and SearchWords for a descendant to build its statement from. LoadSettings sets
 * FormKey and fills the controls from the registry; the destructor writes them back under the same
 * key.
 */
#include "framework/forms/FindKey.h"

#include "controls/ZuvelGrd.h"
#include "framework/data/DataM.h"
#include "framework/forms/RadioGroup.h"
#include "platform/core/SysUtils.h"
#include "share/VerInfo.h"
#include "share/ZShConst.h"
#include "share/ZString.h"
#include "ui_FindKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Registry section under which every form key keeps its search settings and history.
const QString kFindkey = QStringLiteral("Findkey");

// An empty icon when the data module or its image list is absent, or when the list has no glyph at
// the index.
QIcon glyphOf(int index) {
    QPixmap pixmap;
    if (dmZuvel && dmZuvel->ZuvelImageList && dmZuvel->ZuvelImageList->GetGlyph(index, pixmap))
        return QIcon(pixmap);
    return {};
}

} // namespace

QString FindKeyAllText() {
    return QStringLiteral("<<ทั้งหมด>>");
}

// Example: "ab  cd " gives the word "ab" and leaves "cd" in the text; "ab" gives "ab" and leaves
// the text empty. An empty text returns an empty word at once.
QString FindKeyNextWord(QString& text) {
    if (text.isEmpty())
        return {};
    const qsizetype blank = text.indexOf(u' ');
    QString word;
    if (blank < 0) {
        word = zv::Trim(text);
        text.clear();
    } else {
        word = zv::Trim(text.left(blank));
        text = zv::Trim(text.mid(blank + 1));
    }
    return word;
}

// Trace for "?ab cd  ef" with whichField 1: FirstWord "?ab" loses its mark to become "ab",
// SwitchToFirstField is set, and the rest yields SearchWords "cd", "ef". With whichField 0 the
// mark stays in FirstWord.
TFindKeyWords FindKeyParseWords(const QString& text, int whichField) {
    TFindKeyWords result;
    QString rest = text;
    result.FirstWord = FindKeyNextWord(rest);
    if ((result.FirstWord.startsWith(u'?') || result.FirstWord.startsWith(u'ฦ')) && whichField == 1) {
        result.FirstWord.remove(0, 1);
        result.SwitchToFirstField = true;
    }
    // Every word after the first is kept, each only once it is non-empty; repeats are kept as they
    // come.
    while (!rest.isEmpty()) {
        const QString word = FindKeyNextWord(rest);
        if (!word.isEmpty())
            result.SearchWords << word;
    }
    return result;
}

// An empty word list returns before the dataset is touched, so every row stays.
void FindKeyFilterByWords(zv::TClientDataSet& dataSet, const QString& fieldName, bool matchCase,
                          QStringList& words) {
    if (words.isEmpty())
        return;
    // The caller's list is upper-cased in place, so later uses of the same list see the
    // upper-cased words.
    if (!matchCase)
        for (QString& w : words)
            w = zv::UpperCase(w);
    zv::TField& field = dataSet.FieldByName(fieldName);
    // Controls stay detached while rows are walked and deleted, and are reattached on success and
    // before any exception is rethrown.
    dataSet.DisableControls();
    try {
        // By position: a delete leaves the cursor on the following record, or on the one
        // before it when the last went.
        int recNo = 1;
        // The count is read again on every pass because each delete shrinks it. Trace with rows A,
        // B, C and B failing: position 1 keeps A and moves on, position 2 deletes B, C moves up
        // into position 2 and is tested there.
        while (recNo <= dataSet.RecordCount()) {
            dataSet.SetRecNo(recNo);
            const QString text = matchCase ? field.AsString() : zv::UpperCase(field.AsString());
            bool all = true;
            for (const QString& w : std::as_const(words))
                if (!text.contains(w)) {
                    all = false;
                    break;
                }
            if (all)
                ++recNo;
            else
                dataSet.Delete();
        }
        // The cursor ends on the first remaining row rather than wherever the last delete left it.
        dataSet.First();
    } catch (...) {
        dataSet.EnableControls();
        throw;
    }
    dataSet.EnableControls();
}

// Example: ("Code", 1) gives "ORDER BY Code DESC".
QString FindKeyOrderByClause(const QString& fieldName, int sequence) {
    return QStringLiteral("ORDER BY ") + fieldName + u' ' + (sequence == 0 ? u"ASC" : u"DESC");
}

void FindKeyAddHistory(QStringList& history, const QString& text) {
    if (TZuvelString::Empty(text) || history.contains(text))
        return;
    // The item goes at index 1, under the first item, or at index 0 when the list is empty.
    // Example: adding "xyz" to [all, "abc"] gives [all, "xyz", "abc"].
    history.insert(std::min<qsizetype>(history.size(), 1), text);
}

TFindKeySettings TFindKeySettings::Load(const QString& formKey) {
    TFindKeySettings s;
    // Each numeric value is read as text with a default and then converted; MatchCase is true only
    // for the exact text "1".
    auto read = [&](const char* name, const char* def) {
        return zv::StrToInt(MyZuvelRegistry->ReadRegistryString(kFindkey, formKey, QString::fromLatin1(name),
                                                                QString::fromLatin1(def)));
    };
    s.WhichField = read("WhichField", "1");
    s.OrderKey = read("OrderKey", "1");
    s.OrderSequence = read("OrderSequence", "0");
    s.MatchPosition = read("MatchPosition", "1");
    s.MatchCase = MyZuvelRegistry->ReadRegistryString(kFindkey, formKey, QStringLiteral("MatchCase"),
                                                      QStringLiteral("0")) == u"1";
    QStringList stored;
    MyZuvelRegistry->ReadRegistryStringList(kFindkey, formKey, QStringLiteral("SearchText"), stored);
    // Blank and repeated stored items are dropped while their first order is kept.
    for (const QString& item : std::as_const(stored))
        if (!TZuvelString::Empty(item) && !s.History.contains(item))
            s.History << item;
    return s;
}

void TFindKeySettings::Save(const QString& formKey) const {
    auto write = [&](const char* name, const QString& value) {
        MyZuvelRegistry->WriteRegistryString(kFindkey, formKey, QString::fromLatin1(name), value);
    };
    write("WhichField", QString::number(WhichField));
    write("OrderKey", QString::number(OrderKey));
    write("OrderSequence", QString::number(OrderSequence));
    write("MatchPosition", QString::number(MatchPosition));
    write("MatchCase", MatchCase ? QStringLiteral("1") : QStringLiteral("0"));
    // Only the first ten history items are stored; the rest are lost on the next load.
    MyZuvelRegistry->WriteRegistryStringList(kFindkey, formKey, QStringLiteral("SearchText"),
                                             History.mid(0, 10));
}

// ---- TfmFindKey

TfmFindKey::TfmFindKey(QWidget* owner)
    : TfmStandard(owner, 730), ui(std::make_unique<Ui::TfmFindKeyParts>()) {
    // The designed parts go into a child widget placed into the base form's main panel; the fields
    // below alias the designed controls.
    auto* parts = new QWidget(pnMain);
    ui->setupUi(parts);
    AddContent(parts);
    Panel1 = ui->Panel1;
    Panel2 = ui->Panel2;
    pcSearchText = ui->pcSearchText;
    tsSearchText = ui->tsSearchText;
    tsScope = ui->tsScope;
    tsOrderBy = ui->tsOrderBy;
    tsOtherCondition = ui->tsOtherCondition;
    lbSearchText = ui->lbSearchText;
    cbbSearchText = ui->cbbSearchText;
    rgWhichField = ui->rgWhichField;
    rgOrderSequence = ui->rgOrderSequence;
    rgOrderKey = ui->rgOrderKey;
    cbMatchCase = ui->cbMatchCase;
    rgMatchPosition = ui->rgMatchPosition;
    bbFindNow = ui->bbFindNow;
    bbFound = ui->bbFound;
    bbCancel = ui->bbCancel;
    btNewSearch = ui->btNewSearch;
    dbgShowSearch = ui->dbgShowSearch;

    pmEdit = new QMenu(this);
    pmEdit->setObjectName(QStringLiteral("pmEdit"));
    auto item = [](QMenu* menu, const char* name, const char16_t* caption, QKeySequence keys) {
        QAction* a = menu->addAction(QString::fromUtf16(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        return a;
    };
    pmCut = item(pmEdit, "pmCut", u"&ตัด", QKeySequence(Qt::CTRL | Qt::Key_X));
    pmCopy = item(pmEdit, "pmCopy", u"&คัดลอก", QKeySequence(Qt::CTRL | Qt::Key_C));
    pmPaste = item(pmEdit, "pmPaste", u"&วาง", QKeySequence(Qt::CTRL | Qt::Key_V));
    mnClearSearchItems = item(pmEdit, "mnClearSearchItems", u"ล้างประวัติการค้นหา", QKeySequence());
    mnClearSearchItems->setVisible(false);
    pmFindKey = new QMenu(this);
    pmFindKey->setObjectName(QStringLiteral("pmFindKey"));
    pmFindkeyCopy = item(pmFindKey, "pmFindkeyCopy", u"สำเนา", QKeySequence(Qt::CTRL | Qt::Key_C));
    // With a widget shortcut context these keys act only while their own menu has focus, so they
    // do not take Ctrl+X, C or V from the edit box or the grid.
    for (QAction* a : {pmCut, pmCopy, pmPaste, pmFindkeyCopy})
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(pmEdit, &QMenu::aboutToShow, this, &TfmFindKey::pmEditPopup);
    connect(pmCut, &QAction::triggered, this, &TfmFindKey::pmCutClick);
    connect(pmCopy, &QAction::triggered, this, &TfmFindKey::pmCopyClick);
    connect(pmPaste, &QAction::triggered, this, &TfmFindKey::pmPasteClick);
    connect(mnClearSearchItems, &QAction::triggered, this, &TfmFindKey::mnClearSearchItemsClick);
    connect(pmFindKey, &QMenu::aboutToShow, this, &TfmFindKey::pmFindKeyPopup);
    connect(pmFindkeyCopy, &QAction::triggered, this, &TfmFindKey::pmFindkeyCopyClick);
    connect(cbbSearchText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmEdit->popup(cbbSearchText->mapToGlobal(pos)); });
    if (cbbSearchText->lineEdit()) {
        cbbSearchText->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cbbSearchText->lineEdit(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { pmEdit->popup(cbbSearchText->lineEdit()->mapToGlobal(pos)); });
        // The filter is installed on both the combo box and its line edit so that Enter and typed
        // keys are caught whichever of them has focus.
        cbbSearchText->lineEdit()->installEventFilter(this);
    }
    cbbSearchText->installEventFilter(this);
    connect(dbgShowSearch, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmFindKey->popup(dbgShowSearch->viewport()->mapToGlobal(pos)); });
    dbgShowSearch->installEventFilter(this);
    connect(dbgShowSearch, &QAbstractItemView::doubleClicked, this, [this] { dbgShowSearchDblClick(); });
    connect(tbEdit, &QToolButton::pressed, this, &TfmFindKey::tbEditClick);

    connect(bbFindNow, &QPushButton::clicked, this, [this] { bbFindNowClick(); });
    connect(bbFound, &QPushButton::clicked, this, &TfmFindKey::bbFoundClick);
    connect(bbCancel, &QPushButton::clicked, this, &TfmFindKey::bbCancelClick);
    connect(btNewSearch, &QPushButton::clicked, this, &TfmFindKey::btNewSearchClick);
    // Any change of the search text recomputes the button states.
    connect(cbbSearchText, &QComboBox::editTextChanged, this, [this] { SetButton(); });

    // FormCreate.
    bbFindNow->setIcon(glyphOf(ZuvelImage::FindNow));
    rgOrderSequence->SetItems({rstrAscending.text(), rstrDescending.text()});
    rgOrderSequence->SetItemIndex(0);
    pcSearchText->setCurrentWidget(tsSearchText);
    cbMatchCase->setChecked(false);
    rgMatchPosition->SetItems({QStringLiteral("ขึ้นต้น"), QStringLiteral("ทุกตำแหน่ง"), QStringLiteral("ลงท้าย")});
    rgMatchPosition->SetItemIndex(1);
    // The history starts out holding only the all-text marker, which is also shown as the initial
    // search text.
    SetSearchHistory({FindKeyAllText()});
    cbbSearchText->setEditText(FindKeyAllText());
    Found = false;
    if (dmZuvel)
        SearchQuery.SetSQLConnection(&dmZuvel->ZuvelConnection);
    SearchProvider.SetDataSet(&SearchQuery);
    SearchProvider.Options = zv::TProviderOptions{zv::poAllowCommandText};
    SearchData.SetProvider(&SearchProvider);
    // Scrolling the result or opening it enables the confirm button only while there is a current
    // row.
    SearchData.AfterScroll = [this](zv::TClientDataSet&) {
        EnableFound();
    };
    SearchData.AfterOpen = [this](zv::TClientDataSet&) {
        EnableFound();
    };
    // Chain: query to provider to client dataset to data source to grid, each set only after the
    // part it refers to.
    CurrentDataSource.SetDataSet(&SearchData);
    dbgShowSearch->SetDataSource(&CurrentDataSource);
    SetGridOptions(false);
    FirstSearch = true;
    // Nothing can be confirmed until a search produces a row.
    bbFound->setEnabled(false);
}

TfmFindKey::~TfmFindKey() {
    // FormDestroy: the grid lets go of the result before it goes; the settings are stored.
    dbgShowSearch->SetDataSource(nullptr);
    // The callbacks are cleared so that the dataset, which is destroyed after this body, cannot
    // call back into the form.
    SearchData.AfterScroll = nullptr;
    SearchData.AfterOpen = nullptr;
    SaveSettings(FormKey);
}

QStringList TfmFindKey::SearchHistory() const {
    QStringList items;
    for (int i = 0; i < cbbSearchText->count(); ++i)
        items << cbbSearchText->itemText(i);
    return items;
}

// The edit text is saved and put back because clear() would lose it, and signals are blocked so
// the rebuild does not run SetButton midway.
void TfmFindKey::SetSearchHistory(const QStringList& items) {
    const QString text = cbbSearchText->currentText();
    const QSignalBlocker block(cbbSearchText);
    cbbSearchText->clear();
    cbbSearchText->addItems(items);
    cbbSearchText->setEditText(text);
}

void TfmFindKey::LoadSettings(const QString& formKey) {
    FormKey = formKey;
    const TFindKeySettings s = TFindKeySettings::Load(formKey);
    // A stored index outside a group's items leaves that group with no selection.
    rgWhichField->SetItemIndex(s.WhichField);
    rgOrderKey->SetItemIndex(s.OrderKey);
    rgOrderSequence->SetItemIndex(s.OrderSequence);
    rgMatchPosition->SetItemIndex(s.MatchPosition);
    cbMatchCase->setChecked(s.MatchCase);
    // Stored items follow the items already in the box (at first only the all-text marker),
    // skipping any duplicates.
    QStringList history = SearchHistory();
    for (const QString& item : s.History)
        if (!history.contains(item))
            history << item;
    SetSearchHistory(history);
}

void TfmFindKey::SaveSettings(const QString& formKey) {
    TFindKeySettings s;
    s.WhichField = rgWhichField->ItemIndex();
    s.OrderKey = rgOrderKey->ItemIndex();
    s.OrderSequence = rgOrderSequence->ItemIndex();
    s.MatchPosition = rgMatchPosition->ItemIndex();
    s.MatchCase = cbMatchCase->isChecked();
    s.History = SearchHistory();
    s.Save(formKey);
}

void TfmFindKey::ParseSearchText() {
    const TFindKeyWords words = FindKeyParseWords(cbbSearchText->currentText(), rgWhichField->ItemIndex());
    FirstWord = words.FirstWord;
    SearchWords = words.SearchWords;
    // The field choice is switched after parsing, so this search and later ones use item 0.
    if (words.SwitchToFirstField)
        rgWhichField->SetItemIndex(0);
}

void TfmFindKey::FilterByWords(zv::TClientDataSet& dataSet, const QString& fieldName, bool matchCase) {
    FindKeyFilterByWords(dataSet, fieldName, matchCase, SearchWords);
}

void TfmFindKey::SetGridOptions(bool multiSelect) {
    dbgShowSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgShowSearch->ReadOnly = true;
    dbgShowSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgShowSearch->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
}

// RecNo is checked as well as emptiness, so a dataset with rows but no positioned record still
// counts as having no current row.
bool TfmFindKey::HasCurrentRow() const {
    return SearchData.Active() && !SearchData.IsEmpty() && SearchData.RecNo() >= 1;
}

void TfmFindKey::EnableFound() {
    bbFound->setEnabled(HasCurrentRow());
}

void TfmFindKey::FormShow() {
    // FirstShow is read before the base call because the base call clears it.
    const bool first = FirstShow;
    TfmStandard::FormShow();
    if (first) {
        cbbSearchText->setFocus();
        SetButton();
    }
}

// Example: with the text "abc", Find Now and New Search are on while Found and Cancel are off.
// With an empty text and NewSearch false, Found and Cancel are on.
void TfmFindKey::SetButton() {
    bbFindNow->setEnabled(!TZuvelString::Empty(cbbSearchText->currentText()));
    bbFound->setEnabled(!bbFindNow->isEnabled() && !NewSearch);
    bbCancel->setEnabled(bbFound->isEnabled());
    btNewSearch->setEnabled(bbFindNow->isEnabled());
}

void TfmFindKey::bbFindNowClick() {
    // The trimmed and converted text replaces what was typed, so the history and the parser both
    // see that form of it.
    QString text = TZuvelString::Change1To2Quote(zv::TrimRight(cbbSearchText->currentText()));
    cbbSearchText->setEditText(text);
    QStringList history = SearchHistory();
    const qsizetype before = history.size();
    FindKeyAddHistory(history, text);
    // The box is only rebuilt when the text was actually added, that is when it was non-blank and
    // new.
    if (history.size() != before)
        SetSearchHistory(history);
    // The all-text marker is removed from the box before parsing, so it yields no words at all.
    if (text == FindKeyAllText())
        cbbSearchText->setEditText(QString());
    ParseSearchText();
    pcSearchText->setCurrentWidget(tsSearchText);
    if (FirstSearch)
        cbbSearchText->setFocus();
    else
        dbgShowSearch->setFocus();
}

void TfmFindKey::btNewSearchClick() {
    // Clearing the text fires SetButton while NewSearch is still false, so SetButton is called
    // again after the flag is set.
    cbbSearchText->setEditText(QString());
    pcSearchText->setCurrentWidget(tsSearchText);
    cbbSearchText->setFocus();
    NewSearch = true;
    SetButton();
}

void TfmFindKey::bbFoundClick() {
    // Only a current row can be confirmed.
    if (!HasCurrentRow())
        return;
    // Found tells the caller, after the form closes, that a row was confirmed.
    Found = true;
    close();
}

void TfmFindKey::bbCancelClick() {
    close();
}

void TfmFindKey::dbgShowSearchDblClick() {
    bbFoundClick();
}

void TfmFindKey::dbgShowSearchEnter() {
    // Entering the grid allows confirmation only with a selected cell and a current row; Cancel
    // follows the same state.
    bbFound->setEnabled(dbgShowSearch->SelectedIndex() >= 0 && HasCurrentRow());
    bbCancel->setEnabled(bbFound->isEnabled());
}

void TfmFindKey::mnClearSearchItemsClick() {
    // Leaves only the all-text marker in the history; the text in the box is kept.
    SetSearchHistory({FindKeyAllText()});
}

void TfmFindKey::tbEditClick() {
    mnClearSearchItems->setEnabled(cbbSearchText->count() > 0);
}

void TfmFindKey::pmEditPopup() {
    // Cut and copy need a selection in the line edit, yet act on the whole text of the box; paste
    // needs text on the clipboard.
    const bool selection = cbbSearchText->lineEdit() && cbbSearchText->lineEdit()->hasSelectedText();
    pmCopy->setEnabled(selection);
    pmCut->setEnabled(selection);
    pmPaste->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void TfmFindKey::pmCutClick() {
    QApplication::clipboard()->setText(cbbSearchText->currentText());
    cbbSearchText->setEditText(QString());
}

void TfmFindKey::pmCopyClick() {
    QApplication::clipboard()->setText(cbbSearchText->currentText());
}

void TfmFindKey::pmPasteClick() {
    cbbSearchText->setEditText(QApplication::clipboard()->text());
}

void TfmFindKey::pmFindKeyPopup() {
    zv::TField* f = dbgShowSearch->SelectedField();
    // Copy is offered only for a selected field with a non-empty value on a current row.
    pmFindkeyCopy->setEnabled(f && HasCurrentRow() && !f->AsString().isEmpty());
}

void TfmFindKey::pmFindkeyCopyClick() {
    zv::TField* f = dbgShowSearch->SelectedField();
    if (f && HasCurrentRow())
        QApplication::clipboard()->setText(f->AsString());
}

bool TfmFindKey::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgShowSearch && event->type() == QEvent::FocusIn)
        dbgShowSearchEnter();
    if ((watched == cbbSearchText || watched == cbbSearchText->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The key is consumed so that the combo box does not handle Enter as well; the virtual
        // call runs a descendant's full search.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // As a click on the button, whatever its state.
            bbFindNowClick();
            return true;
        }
        // A printable key while the box shows the all-text marker empties the box first. The event
        // then passes on, so the typed character replaces the marker.
        if (!key->text().isEmpty() && key->text().at(0).unicode() > 31 &&
            cbbSearchText->currentText() == FindKeyAllText())
            cbbSearchText->setEditText(QString());
    }
    return TfmStandard::eventFilter(watched, event);
}
