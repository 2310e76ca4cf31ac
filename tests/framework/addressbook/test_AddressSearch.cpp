// The address-book search and its launcher, as the invoice program and the picker call it: each
// search column with hostile typed text, the first search once, modal and modeless results.

#include "AddrBookFixture.h"
#include "controls/ZuvelGrd.h"
#include "framework/addressbook/Addb0210.h"
#include "framework/addressbook/LinkProg.h"
#include "framework/forms/RadioGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using addrtest::HeadOffice;

namespace {

// Tests drive the address-book search form through its own widgets: they pick a column and a match
// position on the radio groups, type text into the search combo, press Enter, and read the keys of
// the result dataset. The keys helper walks SearchData and then puts the current record back, so a
// check never moves the row that a later confirm reads. Each test runs once per backend on the
// HeadOffice fixture, which supplies the rows, the exec and count helpers and the boxes recorder.
// Most tests set Params to "AND (ADDB_KEY > 0)" before the first show, which hides key 0. The
// launcher tests go through ExecFindAddressBook, either modally through an onModal callback or
// modelessly through a completion callback.
QList<int> keys(TfmAddb0210& form) {
    QList<int> result;
    if (!form.SearchData.Active())
        return result;
    // The position is saved before the walk. Only a positive record number is restored, so an
    // empty result, whose number is below 1, is left as the walk ends it.
    const int at = form.SearchData.RecNo();
    for (form.SearchData.First(); !form.SearchData.Eof(); form.SearchData.Next())
        result << form.SearchData.FieldByName(QStringLiteral("ADDB_KEY")).AsInteger();
    if (at >= 1)
        form.SearchData.SetRecNo(at);
    return result;
}

// Types the text into the search box and presses Enter.
QList<int> search(TfmAddb0210& form, const QString& text) {
    // Setting the edit text alone does not search. The Return key in the combo's line edit starts
    // the search the way a user would, and the keys are read only after it.
    form.cbbSearchText->setEditText(text);
    QTest::keyClick(form.cbbSearchText->lineEdit(), Qt::Key_Return);
    return keys(form);
}

TfmAddb0210& searchForm(QDialog& dialog) {
    // The onModal callback hands over a plain QDialog, so the cast confirms that the modal
    // launcher really opened the search form.
    auto* form = qobject_cast<TfmAddb0210*>(&dialog);
    EXPECT_NE(form, nullptr);
    return *form;
}

// An empty subclass gives the parameterised suite its own name, while the fixture's backend, rows
// and recorders come from HeadOffice.
class AddressSearch : public HeadOffice {};

} // namespace

TEST_P(AddressSearch, ComponentsCaptionsAndFirstShow) {
    TfmAddb0210 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("หาแฟ้มที่อยู่"));
    EXPECT_EQ(form.rgWhichField->Items(),
              (QStringList{QStringLiteral("ชื่อบริษัท"), QStringLiteral("โทรศัพท์"), QStringLiteral("ข้อความค้นหา"),
                           QStringLiteral("สาขา"), QStringLiteral("แฟ็กซ์"), QStringLiteral("ชื่อโฮมเพจ"),
                           QStringLiteral("เลขผู้เสียภาษี")}));
    EXPECT_EQ(
        form.rgOrderKey->Items(),
        (QStringList{QStringLiteral("ชื่อบริษัท"), QStringLiteral("หมายเลขโทรศัพท์"), QStringLiteral("ข้อความค้นหา"),
                     QStringLiteral("สาขา"), QStringLiteral("หมายเลขแฟ็กซ์"), QStringLiteral("ชื่อโฮมเพจ"),
                     QStringLiteral("เลขผู้เสียภาษี")}));
    // Both groups open on index 1, telephone, so every search that leaves rgOrderKey alone lists
    // its rows by phone number.
    EXPECT_EQ(form.rgWhichField->ItemIndex(), 1);
    EXPECT_EQ(form.rgOrderKey->ItemIndex(), 1);
    EXPECT_FALSE(form.pcSearchText->isTabVisible(form.pcSearchText->indexOf(form.tsScope)));
    // The groups hold seven items, indexes 0 to 6. Index 7 is the first one past the end, and it
    // falls back to the company column just as -1 and 99 do.
    for (int i : {-1, 7, 99})
        EXPECT_EQ(TfmAddb0210::SearchColumn(i), QStringLiteral("ADDB_COMPANY"));

    QStringList extra = {QStringLiteral("AND (ADDB_KEY > 0)")};
    form.Params = &extra;
    // FirstSearch stays true until the form is first shown. Only that show runs a search without
    // any typed text.
    EXPECT_TRUE(form.FirstSearch);
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.FirstSearch) << "the first show runs the first search";
    EXPECT_TRUE(form.SearchData.Active());
    EXPECT_EQ(form.SearchData.RecordCount(), 0) << "the first search finds nothing";
    EXPECT_EQ(form.StatusPanel(0)->text(), QStringLiteral("0 รายการ"));
    EXPECT_TRUE(form.cbbSearchText->hasFocus() || !QApplication::focusWidget());
    // The first search asks for ADDB_KEY = -1, which matches no row. The form therefore opens with
    // an active but empty result, and the joins come before that condition.
    EXPECT_EQ(
        form.SQLLines.mid(0, 4),
        (QStringList{QStringLiteral("SELECT * FROM ADDRBOOK, BUSINESSTYPE, CONTACTSTATUS"),
                     QStringLiteral("WHERE (ADDB_BT = BT_KEY)"), QStringLiteral("AND (ADDB_STA  = STA_KEY)"),
                     QStringLiteral("AND (ADDB_KEY = -1)")}));

    // Column 0 with match position 1 and empty text matches every row. That gives the seven keys
    // above 0, still in telephone order because rgOrderKey was left at 1.
    form.rgWhichField->SetItemIndex(0);
    form.rgMatchPosition->SetItemIndex(1);
    EXPECT_EQ(search(form, QString()), (QList<int>{101, 106, 107, 105, 102, 104, 103}))
        << "ordered by telephone";
    EXPECT_EQ(form.StatusPanel(0)->text(), QStringLiteral("7 รายการ"));
    EXPECT_EQ(form.SearchData.FieldByName(QStringLiteral("BT_NAME")).DisplayLabel(),
              QStringLiteral("ประเภทธุรกิจ"));
    EXPECT_EQ(form.SearchData.FieldByName(QStringLiteral("STA_NAME")).DisplayLabel(),
              QStringLiteral("การติดต่อ"));
    EXPECT_EQ(form.SearchData.FieldByName(QStringLiteral("ADDB_ADDB_1")).DisplayLabel(),
              QStringLiteral("ที่อยู่ 1"));
    // Activating the form again keeps the result (no search on activation, which would find
    // nothing for the text now in the box).
    form.cbbSearchText->setEditText(QStringLiteral("NOSUCHNAME"));
    // The activation is raised twice, once through the direct handler and once through the Qt
    // event. The seven rows must survive both, although the text now in the box would find
    // nothing.
    form.FormActivate();
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&form, &activation);
    EXPECT_EQ(keys(form).size(), 7);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

TEST_P(AddressSearch, EachSearchColumnWithHostileText) {
    TfmAddb0210 form;
    QStringList extra = {QStringLiteral("AND (ADDB_KEY > 0)")};
    form.Params = &extra;
    form.show();
    QApplication::processEvents();
    const QList<int> none;
    // In each case, column is the rgWhichField index, position is the rgMatchPosition index, and
    // keys lists the expected rows in ascending telephone order.
    const struct {
        int column;
        int position;
        const char16_t* text;
        QList<int> keys;
    } cases[] = {
        {0, 1, u"ไทยพาณิชย์", {101, 105}},
        {0, 0, u"บริษัท", {101, 106, 105, 104}},
        {0, 1, u"ไทยพาณิชย์ 00002", none}, // further words filter the searched column
        {1, 0, u"02-", {101, 106}},
        {2, 2, u"NEIL", {106}},
        {2, 1, u"O'NEIL", none}, // the quote is searched as a double quote
        {3, 1, u"00001", {102}},
        {4, 0, u"076", {104}},
        {5, 1, u"phukettour", {104}},
        {6, 0, u"01055", {101, 106, 105}},
        {6, 2, u"3451", {107, 103}},
        {0, 1, u"x' OR '1'='1", none},
        {0, 1, u"x\\' OR 1=1 --", none},
        {2, 1, u"'; DROP TABLE ADDRBOOK; --", none},
        {2, 1, u"\\", none},
        {2, 0, u"%", {101, 106, 107, 105, 102, 104, 103}}, // wildcards keep their meaning
        {3, 0, u"_", {101, 106, 105, 102, 104}},
    };
    // The order and sequence are set again before every case, so each expected list depends only
    // on its own column, position and text.
    for (const auto& c : cases) {
        form.rgWhichField->SetItemIndex(c.column);
        form.rgMatchPosition->SetItemIndex(c.position);
        form.rgOrderKey->SetItemIndex(1);
        form.rgOrderSequence->SetItemIndex(0);
        EXPECT_EQ(search(form, QString::fromUtf16(c.text)), c.keys)
            << QString::fromUtf16(c.text).toStdString() << " in " << c.column;
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
    // Seven rows are listed under ADDB_KEY > 0, and key 0 is hidden by that line, which makes 8. A
    // hostile text that changed the table would change this count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK")), 8);
}

TEST_P(AddressSearch, EntriesWithoutTypeOrStateAreNotFound) {
    // Kept as the search joins: an entry whose business type is missing is not listed.
    exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY, ADDB_COMPANY, ADDB_BT, ADDB_STA, ADDB_PHONE) "
                        "VALUES (150, 'ORPHAN CO', 999, 101, '099')"));
    TfmAddb0210 form;
    form.show();
    QApplication::processEvents();
    form.rgWhichField->SetItemIndex(0);
    EXPECT_TRUE(search(form, QStringLiteral("ORPHAN")).isEmpty());
    // This form never sets Params, so nothing hides key 0, and the general-customer entry is
    // listed.
    EXPECT_EQ(search(form, QStringLiteral("ลูกค้าทั่วไป")), QList<int>{0})
        << "without the extra line key 0 shows";
}

TEST_P(AddressSearch, ModalLauncherHandsTheConfirmedKeyBack) {
    QStringList params = {QStringLiteral("AND (ADDB_KEY > 0)")};
    // The callback runs while ExecFindAddressBook is blocked in the dialog, so its checks see the
    // live modal form.
    onModal([](QDialog& dialog) {
        TfmAddb0210& form = searchForm(dialog);
        EXPECT_TRUE(form.SearchData.IsEmpty());
        EXPECT_EQ(form.dbgShowSearch->selectionMode(), QAbstractItemView::SingleSelection);
        form.rgWhichField->SetItemIndex(2);
        form.rgMatchPosition->SetItemIndex(0);
        EXPECT_EQ(search(form, QStringLiteral("THAI")), (QList<int>{101, 105}));
        // Record 2 of the THAI result, in telephone order, is key 105. On confirm, the launcher
        // replaces the whole params list with that key as text.
        form.SearchData.SetRecNo(2);
        form.bbFound->click();
    });
    // In these tests, mode 1 without a callback opens the form modally and returns whether a row
    // was confirmed.
    EXPECT_TRUE(ExecFindAddressBook(nullptr, params, 1));
    EXPECT_EQ(params, QStringList{QStringLiteral("105")});

    // Cancelled: the result is False; the line holds the current row's key or nothing.
    params = QStringList{QStringLiteral("AND (ADDB_KEY > 0)")};
    onModal([](QDialog& dialog) {
        TfmAddb0210& form = searchForm(dialog);
        form.rgWhichField->SetItemIndex(0);
        EXPECT_TRUE(search(form, QStringLiteral("NOSUCH")).isEmpty());
        // With an empty result, Found has no row to hand back and leaves the dialog open. Only
        // Cancel ends it here.
        form.bbFound->click();
        EXPECT_TRUE(form.isVisible()) << "nothing to confirm";
        form.bbCancel->setEnabled(true);
        form.bbCancel->click();
    });
    EXPECT_FALSE(ExecFindAddressBook(nullptr, params, 1));
    // Cancelling returns false, and the list becomes a single line. That line holds an empty
    // string because the result had no current row.
    EXPECT_EQ(params, QStringList{QString()});
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

TEST_P(AddressSearch, ModelessLauncherHandsItsResultBackByValue) {
    QWidget owner;
    bool called = false;
    bool found = false;
    QStringList result;
    {
        QStringList params = {QStringLiteral("AND (ADDB_KEY > 0)")};
        // The modeless launcher returns true at once. The found flag and the key lines arrive
        // later, through the callback, as values that stay valid after params goes out of scope.
        EXPECT_TRUE(ExecFindAddressBook(&owner, params, 2, [&](bool ok, const QStringList& lines) {
            called = true;
            found = ok;
            result = lines;
        }));
        EXPECT_EQ(params, QStringList{QStringLiteral("AND (ADDB_KEY > 0)")})
            << "the caller's list is not kept";
    } // the caller's list is gone before the form closes
    // The modeless form is created as a child of owner, which is the only way this test can reach
    // it. The QPointer then reports its deletion.
    QPointer<TfmAddb0210> form = owner.findChild<TfmAddb0210*>();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    form->rgWhichField->SetItemIndex(0);
    form->rgMatchPosition->SetItemIndex(1);
    EXPECT_EQ(search(*form, QStringLiteral("สมชาย")), QList<int>{103});
    form->bbFound->click();
    EXPECT_TRUE(called);
    EXPECT_TRUE(found);
    EXPECT_EQ(result, QStringList{QStringLiteral("103")});
    // The form frees itself with a deferred delete, so the pointer turns null only after those
    // deletes have been run.
    addrtest::RunDeferredDeletes();
    EXPECT_TRUE(form.isNull()) << "a modeless search frees itself on close";
}

TEST_P(AddressSearch, ChoiceLabelsHaveRoomForThaiMarksAndTheGridStartsWithTheName) {
    TfmAddb0210 form;
    QStringList extra = {QStringLiteral("AND (ADDB_KEY > 0)")};
    form.Params = &extra;
    form.resize(640, 480);
    form.show();
    QApplication::processEvents();
    // ชื่อบริษัท and โทรศัพท์ carry marks above and below the line; the whole ink must be inside
    // each button, and each button inside the visible search panel.
    for (QWidget* page : {form.tsSearchText, form.tsOrderBy}) {
        form.pcSearchText->setCurrentWidget(page);
        QApplication::processEvents();
        const QList<QRadioButton*> buttons = page->findChildren<QRadioButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        for (const QRadioButton* b : buttons) {
            SCOPED_TRACE(b->text().toStdString());
            const QFontMetrics fm(b->font());
            const QRect ink = fm.boundingRect(b->text());
            EXPECT_GE(b->height(), fm.height());
            EXPECT_GE(b->height(), ink.height());
            // The text is centred on its line: marks past the ascent or descent need room too.
            const int top = (b->height() - fm.height()) / 2;
            EXPECT_GE(top + fm.ascent() + ink.top(), 0) << "upper marks clipped";
            EXPECT_LE(top + fm.ascent() + ink.bottom(), b->height()) << "lower marks clipped";
            // The button's rectangle is mapped into Panel1's coordinates, so that a button pushed
            // past the panel's edge fails even if it fits its own group.
            const QRect inPanel(b->mapTo(form.Panel1, QPoint(0, 0)), b->size());
            EXPECT_TRUE(form.Panel1->rect().contains(inPanel)) << "cut off by the search panel";
        }
    }

    form.rgWhichField->SetItemIndex(0);
    search(form, QString());
    ASSERT_GT(form.SearchData.RecordCount(), 0);
    const QHeaderView* header = form.dbgShowSearch->horizontalHeader();
    const QAbstractItemModel* model = form.dbgShowSearch->model();
    QStringList shown;
    // Columns are walked in visual order and mapped back to logical indexes, because a moved
    // header section shows its caption at its visual place. Hidden sections are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            shown << model->headerData(logical, Qt::Horizontal).toString();
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("ชื่อกิจการ"));
    for (const QString& caption : shown)
        EXPECT_FALSE(caption.startsWith(QLatin1String("ADDB_")) || caption.startsWith(QLatin1String("BT_")) ||
                     caption.startsWith(QLatin1String("STA_")))
            << "raw field name " << caption.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("การติดต่อ")));
    // ADDB_KEY is not among the shown captions, yet the dataset still holds it for every row, so
    // the keys helper still reads all seven.
    EXPECT_EQ(keys(form).size(), 7) << "the key stays in the result";
}

// At the size the form opens with, every button stands inside the dialog with room to spare and
// shows its whole caption, and the company column is as wide as the longest name it lists,
// measured with the grid's font (the cell's text is inset by 2 pixels on each side).
TEST_P(AddressSearch, AtItsDefaultSizeTheButtonsStandClearAndTheCompanyColumnFitsItsNames) {
    TfmAddb0210 form;
    QStringList extra = {QStringLiteral("AND (ADDB_KEY > 0)")};
    form.Params = &extra;
    form.show();
    QApplication::processEvents();
    // 640 by 420 is the size the form opens with. The test in the other layout resizes first, so
    // this size is checked only here.
    ASSERT_EQ(form.size(), QSize(640, 420));
    const int margin = 4;
    for (const QPushButton* b : {form.bbFindNow, form.bbFound, form.bbCancel, form.btNewSearch}) {
        SCOPED_TRACE(b->text().toStdString());
        const QRect inForm(b->mapTo(&form, QPoint(0, 0)), b->size());
        // With the 4-pixel margin, a 640-pixel form allows a right edge of at most 635.
        EXPECT_LE(inForm.right(), form.width() - 1 - margin) << "right edge at " << inForm.right();
        EXPECT_GE(inForm.left(), 0);
        // A button narrower than its size hint clips its caption.
        EXPECT_GE(b->width(), b->sizeHint().width()) << "caption cut";
    }

    form.rgWhichField->SetItemIndex(0);
    form.rgMatchPosition->SetItemIndex(1);
    ASSERT_EQ(search(form, QString()).size(), 7);
    const QAbstractItemModel* model = form.dbgShowSearch->model();
    int company = -1;
    // The company column is found by its caption rather than by its position, so the check holds
    // whatever order the grid's columns have.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ชื่อกิจการ"))
            company = c;
    ASSERT_GE(company, 0);
    const QFontMetrics fm(form.dbgShowSearch->font());
    QString widest;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->data(model->index(row, company)).toString();
        // Widths are compared with the grid's own font, since Thai marks and the apostrophe make
        // character counts a poor guide to width.
        if (fm.horizontalAdvance(name) > fm.horizontalAdvance(widest))
            widest = name;
    }
    EXPECT_EQ(widest, QStringLiteral("บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด"));
    // The cell insets its text by 2 pixels on each side, so the column needs the text's advance
    // plus 4.
    EXPECT_GE(form.dbgShowSearch->columnWidth(company), fm.horizontalAdvance(widest) + 4)
        << widest.toStdString();
}

// Every test in the suite is instantiated once per backend that AllBackends yields, and the namer
// labels each run with its backend.
INSTANTIATE_TEST_SUITE_P(Demo, AddressSearch, addrtest::AllBackends(), zvtest::BackendNamer());
