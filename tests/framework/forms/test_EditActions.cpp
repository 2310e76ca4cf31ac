// The retyping, clipboard-clear and clipboard-view edit actions of the main data module.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks three edit actions of TdmZuvel against one line edit on a shown, active form. The retype
// action's enabled state follows the edit's selection, while the clear and view actions follow
// whether the clipboard holds text. SetUp waits for the form to be active before focusing the
// edit, then processes events so the focus has landed before a test starts. TearDown empties the
// clipboard so the next test starts without leftover text.
class EditActions : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        layout->addWidget(edit);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    TdmZuvel dm;
    QWidget form;
    QLineEdit* edit = nullptr;
};

} // namespace

TEST_F(EditActions, ToggleNeedsASelectionButRetypesTheWholeText) {
    edit->setText(QStringLiteral("l;ylfu"));
    edit->deselect();
    dm.alEditToggle->UpdateAction();
    EXPECT_FALSE(dm.alEditToggle->isEnabled());
    edit->setSelection(0, 2);
    EXPECT_TRUE(dm.alEditToggle->isEnabled()) << "the selection change updates the action";
    // Only two characters are selected, yet the six-character result shows the trigger retypes the
    // whole text rather than the selection.
    dm.alEditToggle->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("สวัสดี"));
}

TEST_F(EditActions, ClearAndViewFollowTheClipboard) {
    QApplication::clipboard()->clear();
    dm.alEditView->UpdateAction();
    dm.alEditClear->UpdateAction();
    EXPECT_FALSE(dm.alEditView->isEnabled());
    EXPECT_FALSE(dm.alEditClear->isEnabled());

    QApplication::clipboard()->setText(QStringLiteral("ABC ไทย"));
    dm.alEditView->UpdateAction();
    dm.alEditClear->UpdateAction();
    ASSERT_TRUE(dm.alEditView->isEnabled());
    ASSERT_TRUE(dm.alEditClear->isEnabled());
    // The view action opens one information box with only OK, whose text is a fixed heading, a CR
    // LF pair and then the clipboard text exactly as set.
    dm.alEditView->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, zv::mtInformation);
    EXPECT_EQ(boxes.last().buttons, zv::TMsgDlgButtons(zv::mbOK));
    EXPECT_EQ(boxes.last().text, QStringLiteral("รายการที่สำเนาไว้ (Content in clipboard) :\r\nABC ไทย"));

    // Clearing empties the clipboard, and the view action then turns disabled on its next update.
    dm.alEditClear->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    dm.alEditView->UpdateAction();
    EXPECT_FALSE(dm.alEditView->isEnabled());
}
