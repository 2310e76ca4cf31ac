// The lookup-list editor on the stored provinces: its controls follow the list's rules, "บันทึก"
// stores the list, a failed save keeps the editor open with the operator's rows, and the address
// form reloads its provinces after a stored change.

#include "AddrBookFixture.h"
#include "framework/addressbook/ADDB0200.h"
#include "framework/addressbook/EdLookup.h"
#include "framework/addressbook/MiscLkup.h"
#include "framework/addressbook/ShProg.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using addrtest::HeadOffice;

namespace {

// Casts the running modal dialog to the list editor; a failed cast is recorded as a test failure.
TfmEditLookupList& editor(QDialog& dialog) {
    auto* form = qobject_cast<TfmEditLookupList*>(&dialog);
    EXPECT_NE(form, nullptr);
    return *form;
}

// Texts of the list widget in row order, for comparison with the stored list.
QStringList shown(const TfmEditLookupList& form) {
    QStringList items;
    for (int i = 0; i < form.lbLookup->count(); ++i)
        items << form.lbLookup->item(i)->text();
    return items;
}

// Focus into the edit, the text typed over what it shows, focus out.
void typeItem(TfmEditLookupList& form, const QString& text) {
    QApplication::setActiveWindow(&form);
    form.edLookupItem->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(form.edLookupItem, &in);
    form.edLookupItem->selectAll();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(form.edLookupItem, &press);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(form.edLookupItem, &out);
}

class EditLookupList : public HeadOffice {
protected:
    // Reads the provinces straight from the database with the same loader the forms use.
    QStringList stored() {
        QStringList list;
        LoadLookupList(conn(), LookupProvince, list);
        return list;
    }
};

} // namespace

// On load, the first item is current, so Move Up is disabled; the status shows the item count and
// the 1-based position. Picking the third row and moving it up puts it at index 1 and the status
// at 2.
TEST_P(EditLookupList, ComponentsAndButtonStates) {
    TfmEditLookupList form;
    form.LoadList(LookupProvince);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("เพิ่มเติมแก้ไขตัวเลือก"));
    EXPECT_EQ(form.HelpContext(), 700);
    const struct {
        QPushButton* button;
        const char16_t* text;
        const char16_t* hint;
    } buttons[] = {{form.bbNewItem, u"เพิ่มเติม", u"เพิ่มเติมรายการ"},
                   {form.bbDeleteItem, u"ลบออก", u"ลบรายการ"},
                   {form.bbMoveUp, u"เลื่อนขึ้น", u""},
                   {form.bbMoveDown, u"เลื่อนลง", u""},
                   {form.bbOk, u"บันทึก", u""},
                   {form.bbCancel, u"ยกเลิก", u""},
                   {form.btStandard, u"ตั้งค่าเริ่มต้น", u""},
                   {form.btSort, u"เรียงลำดับ", u""}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), QString::fromUtf16(b.text));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf16(b.hint));
    }
    EXPECT_EQ(form.edLookupItem->toolTip(), QStringLiteral("แก้ไขรายการ"));
    EXPECT_EQ(form.lbLookup->selectionMode(), QAbstractItemView::ExtendedSelection);
    const QStringList provinces = stored();
    EXPECT_EQ(shown(form), provinces);
    EXPECT_EQ(form.edLookupItem->text(), QStringLiteral("กรุงเทพมหานคร"));
    EXPECT_EQ(form.StatusPanel(0)->text(), QStringLiteral("%1:   1").arg(provinces.size()));
    EXPECT_FALSE(form.bbMoveUp->isEnabled());
    EXPECT_TRUE(form.bbMoveDown->isEnabled());
    form.lbLookup->setCurrentRow(2);
    form.lbLookupClick();
    EXPECT_EQ(form.edLookupItem->text(), provinces.at(2));
    EXPECT_TRUE(form.bbMoveUp->isEnabled());
    form.bbMoveUp->click();
    EXPECT_EQ(shown(form).at(1), provinces.at(2));
    EXPECT_EQ(form.StatusPanel(0)->text(), QStringLiteral("%1:   2").arg(provinces.size()));
}

// The province button of a new address opens the editor. A new item goes in after the current one
// (row 1) as "<NEW>" and is replaced by the typed text; a second new item left unchanged is
// dropped on save.
TEST_P(EditLookupList, AddedItemIsStoredFromTheAddressForm) {
    const QStringList before = stored();
    TfmAddb0200 form;
    form.LoadFromParams({QStringLiteral("-1")});
    onModal([](QDialog& dialog) {
        TfmEditLookupList& lookup = editor(dialog);
        lookup.bbNewItemClick();
        EXPECT_EQ(lookup.edLookupItem->text(), QStringLiteral("<NEW>"));
        EXPECT_EQ(lookup.lbLookup->currentRow(), 1);
        EXPECT_EQ(lookup.lbLookup->selectedItems().size(), 1);
        typeItem(lookup, QStringLiteral("จังหวัดทดสอบ"));
        EXPECT_EQ(shown(lookup).at(1), QStringLiteral("จังหวัดทดสอบ"));
        lookup.bbNewItem->click(); // a "<NEW>" row left as it is is not stored
        lookup.bbOk->click();
        EXPECT_FALSE(lookup.isVisible());
    });
    form.sbProvince->click();
    QStringList expected = before;
    expected.insert(1, QStringLiteral("จังหวัดทดสอบ"));
    EXPECT_EQ(stored(), expected);
    // After the save, the address form's province list holds the stored list again, with the new
    // item in it.
    EXPECT_EQ(form.dbcbProvince->Items(), expected) << "the provinces are loaded again";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MISCLOOKUP WHERE LOOKUP_DESC = '<NEW>'")), 0);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

TEST_P(EditLookupList, AFailedSaveKeepsTheDialogOpenWithTheRows) {
    const QStringList before = stored();
    // With the deletion-log table gone, the save fails, and the stored list and the row count must
    // come out unchanged.
    const int rowsBefore = count(QStringLiteral("SELECT COUNT(*) FROM MISCLOOKUP"));
    // The deletion log cannot be written: the rewrite must leave the stored list whole.
    exec(QStringLiteral("DROP TABLE ZUVELDELETELOG"));
    QStringList typed;
    onModal([&](QDialog& dialog) {
        TfmEditLookupList& lookup = editor(dialog);
        lookup.bbDeleteItem->click();
        lookup.bbDeleteItem->click();
        typed = shown(lookup);
        // A failed OK keeps the editor open with the operator's edited rows and shows at least one
        // box.
        lookup.bbOk->click();
        EXPECT_TRUE(lookup.isVisible()) << "the dialog stays open";
        EXPECT_EQ(shown(lookup), typed) << "with the operator's rows";
        EXPECT_GE(boxes.count(), 1) << "the failure is shown";
    });
    EXPECT_NE(ExecLookupList(nullptr, LookupProvince), zv::mrOk);
    EXPECT_EQ(typed.size(), before.size() - 2);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MISCLOOKUP")), rowsBefore);
}

TEST_P(EditLookupList, StandardListThenCancelStoresNothing) {
    const QStringList before = stored();
    // ExePath sends the standard-list lookup into the temp environment; section LOOKUP.9 serves
    // the province list, and the spaces around the second entry are trimmed.
    ExePath = env.path(QStringLiteral("prog/"));
    env.writeFile(QStringLiteral("prog/Structure/Lookup.ini"), "[LOOKUP.9]\r\n1=กระบี่\r\n2= ตาก \r\n");
    onModal([](QDialog& dialog) {
        TfmEditLookupList& lookup = editor(dialog);
        lookup.btStandard->click();
        EXPECT_EQ(shown(lookup), (QStringList{QStringLiteral("กระบี่"), QStringLiteral("ตาก")}));
        lookup.btSort->click();
        EXPECT_EQ(lookup.edLookupItem->text(), QStringLiteral("กระบี่"));
        lookup.bbCancel->click();
    });
    // Cancel returns mrCancel and stores nothing, even after Standard and Sort changed the list.
    EXPECT_EQ(ExecLookupList(nullptr, LookupProvince), zv::mrCancel);
    EXPECT_EQ(stored(), before);
}

INSTANTIATE_TEST_SUITE_P(Demo, EditLookupList, addrtest::AllBackends(), zvtest::BackendNamer());
