// The action list of the main data module: names, classes, categories, captions, hints, images
// and shortcuts, and the standard edit and dataset actions at work.

#include "DialogRecorder.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"
#include "platform/dataset/DataSource.h"

#include "QtPrint.h"
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

namespace {

// One expected action: image -1 means no image index and no icon, and the shortcut is compared as
// portable text, so the result does not depend on the locale.
struct ActionCase {
    const char* name;
    std::function<bool(QAction*)> isClass;
    const char16_t* category;
    const char16_t* caption;
    const char16_t* hint;
    int image;
    const char* shortcut; // portable text
};

// Accepts T or any subclass of it, through qobject_cast.
template <typename T> std::function<bool(QAction*)> is() {
    return [](QAction* a) {
        return qobject_cast<T*>(a) != nullptr;
    };
}

// Accepts only a plain QAction, not any subclass.
std::function<bool(QAction*)> plain() {
    return [](QAction* a) {
        return a->metaObject() == &QAction::staticMetaObject;
    };
}

// Members are built in declaration order, so the temp environment and the box recorder exist
// before the data module is created.
class MainDataModule : public ::testing::Test {
protected:
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    TdmZuvel dm;
};

} // namespace

TEST_F(MainDataModule, ActionListHoldsTheActionsInOrderWithTheirTexts) {
    const ActionCase cases[] = {
        {"alEditCopy", is<TEditCopy>(), u"Edit", u"&คัดลอก", u"Copy", 60, "Ctrl+C"},
        {"alEditCut", is<TEditCut>(), u"Edit", u"&ตัด", u"Cut", 61, "Ctrl+X"},
        {"alEditDelete", is<TEditDelete>(), u"Edit", u"ล&บ", u"", 62, ""},
        {"alEditPaste", is<TEditPaste>(), u"Edit", u"&วาง", u"Paste", 63, "Ctrl+V"},
        {"alEditSelectAll", is<TEditSelectAll>(), u"Edit", u"แ&ถบสีทั้งหมด", u"", -1, ""},
        {"alEditUndo", is<TEditUndo>(), u"Edit", u"เลิกทำ", u"", 64, "Alt+Backspace"},
        {"alDataSetDelete", is<TDataSetDelete>(), u"Dataset", u"ลบรายการ", u"Delete", 21, ""},
        {"alDataSetEdit", is<TDataSetEdit>(), u"Dataset", u"แก้ไขรายการ", u"Edit", 19, ""},
        {"alDataSetInsert", is<TDataSetInsert>(), u"Dataset", u"เพิ่มเติมรายการ", u"Insert", 20, ""},
        {"alEditToggle", is<TEditToggle>(), u"Edit", u"สลับอักษรไทยอังกฤษ", u"", 49, ""},
        {"alDupRecCopy", is<TDupRecCopy>(), u"ZuvelDupRec", u"คัดลอกทั้งรายการ", u"", -1, ""},
        {"alDupRecPaste", is<TDupRecPaste>(), u"ZuvelDupRec", u"วางเฉพาะตำแหน่ง", u"", -1, ""},
        {"alDupRecPasteAll", is<TDupRecPasteAll>(), u"ZuvelDupRec", u"วางทั้งรายการ", u"", -1, ""},
        {"alDupRecView", is<TDupRecView>(), u"ZuvelDupRec", u"แสดงรายการที่คัดลอก", u"", -1, ""},
        {"alEditClear", is<TEditClear>(), u"Edit", u"&ล้าง", u"", -1, ""},
        {"alEditView", is<TEditView>(), u"Edit", u"แสดง", u"", -1, ""},
        {"alZdbgSelectAll", is<TZuvelDbgridSelectAll>(), u"Zuveldbgrid", u"เลือกทุกรายการ", u"", -1, ""},
        {"alCalculator", plain(), u"", u"เครื่องคิดเลข", u"", -1, ""},
        {"alCalendar", plain(), u"", u"ปฎิทิน", u"", -1, ""},
    };
    const QList<QAction*> actions = dm.ZuvelActionList->Actions();
    // The list must hold exactly these actions in this order; each one must also be found by
    // object name and through FindAction.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ActionCase& c = cases[i];
        const QString name = QString::fromLatin1(c.name);
        QAction* a = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(a->objectName(), name) << "position " << i;
        EXPECT_EQ(dm.findChild<QAction*>(name), a) << c.name;
        EXPECT_EQ(dm.ZuvelActionList->FindAction(name), a) << c.name;
        EXPECT_TRUE(c.isClass(a)) << c.name << " is a " << a->metaObject()->className();
        EXPECT_EQ(ActionCategory(a), QString::fromUtf16(c.category)) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf16(c.caption)) << c.name;
        EXPECT_EQ(a->statusTip(), QString::fromUtf16(c.hint)) << c.name;
        EXPECT_EQ(ActionImageIndex(a), c.image) << c.name;
        // An action has an icon exactly when it has an image index.
        EXPECT_EQ(a->icon().isNull(), c.image < 0) << c.name;
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), c.shortcut) << c.name;
    }
    // The members point at the listed actions.
    EXPECT_EQ(dm.alEditCopy, actions[0]);
    EXPECT_EQ(dm.alCalendar, actions.last());
    // No handler: the buttons bound to them show disabled.
    EXPECT_FALSE(dm.alCalculator->isEnabled());
    EXPECT_FALSE(dm.alCalendar->isEnabled());
}

// Edit actions work on the edit that has the focus, so the window is made active and the events
// are processed until FocusedEdit returns this edit.
TEST_F(MainDataModule, EditActionsWorkOnTheFocusedEdit) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(TEditAction::FocusedEdit(), edit);

    edit->setText(QStringLiteral("ใบกำกับ"));
    dm.alEditSelectAll->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ใบกำกับ"));
    dm.alEditCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ใบกำกับ"));
    // Delete removes the selection, here the whole text, and Undo brings it back.
    dm.alEditDelete->trigger();
    EXPECT_EQ(edit->text(), QString());
    dm.alEditUndo->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("ใบกำกับ"));
    // Cut takes the first two characters, which become the clipboard text that Paste adds at the
    // end.
    edit->setSelection(0, 2);
    dm.alEditCut->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("กำกับ"));
    edit->end(false);
    dm.alEditPaste->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("กำกับใบ"));

    // A read-only edit is not cut; UpdateAction then disables Cut, while Copy stays enabled for
    // the selection.
    edit->setReadOnly(true);
    edit->selectAll();
    dm.alEditCut->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("กำกับใบ")) << "a read-only edit is not cut";
    dm.alEditCut->UpdateAction();
    EXPECT_FALSE(dm.alEditCut->isEnabled());
    dm.alEditCopy->UpdateAction();
    EXPECT_TRUE(dm.alEditCopy->isEnabled());
}

// The three dataset actions share one data source: Delete is disabled on the empty set, Insert and
// Edit change the set's state, and Delete removes the single posted record.
TEST_F(MainDataModule, DataSetActionsWorkOnTheDataSourcesDataSet) {
    zv::TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("CODE"), zv::ftString, 10);
    cds.CreateDataSet();
    zv::TDataSource source(&cds);
    for (TDataSetAction* a :
         {static_cast<TDataSetAction*>(dm.alDataSetInsert), static_cast<TDataSetAction*>(dm.alDataSetEdit),
          static_cast<TDataSetAction*>(dm.alDataSetDelete)})
        a->SetDataSource(&source);

    EXPECT_FALSE(dm.alDataSetDelete->isEnabled()) << "nothing to delete";
    dm.alDataSetInsert->trigger();
    EXPECT_EQ(cds.State(), zv::dsInsert);
    cds.FieldByName(QStringLiteral("CODE")).SetAsString(QStringLiteral("A"));
    cds.Post();
    dm.alDataSetEdit->trigger();
    EXPECT_EQ(cds.State(), zv::dsEdit);
    cds.Post();
    dm.alDataSetDelete->UpdateAction();
    EXPECT_TRUE(dm.alDataSetDelete->isEnabled());
    dm.alDataSetDelete->trigger();
    EXPECT_EQ(cds.RecordCount(), 0);
}
