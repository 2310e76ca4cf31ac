// The business-type and contact-state forms through their launchers: new rows one after the
// other, the entry checks, edits, deletes with their log lines, the close question and rights.

#include "AddrBookFixture.h"
#include "framework/addressbook/Cntt0100.h"
#include "framework/addressbook/LinkProg.h"
#include "framework/addressbook/addb0100.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using addrtest::HeadOffice;

namespace {

void type(QWidget* edit, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

// Both launchers show a TCodeListForm, so the same callbacks drive the business-type and the
// contact-state forms; a failed cast is recorded as a test failure.
TCodeListForm& codeForm(QDialog& dialog) {
    auto* form = qobject_cast<TCodeListForm*>(&dialog);
    EXPECT_NE(form, nullptr);
    return *form;
}

// Select-all and delete clear each edit first, so the typed text replaces the row's value instead
// of being added to it.
void fill(TCodeListForm& form, const QString& code, const QString& name) {
    form.dbeCode->selectAll();
    form.dbeCode->del();
    type(form.dbeCode, code);
    form.dbeName->selectAll();
    form.dbeName->del();
    type(form.dbeName, name);
}

// Launcher parameters for a new row; {QString(), key} opens an existing row instead, and a launch
// closed with Cancel leaves the list as it was.
const QStringList kNew = {QStringLiteral("-1"), QStringLiteral("-1")};

class CodeLists : public HeadOffice {};

} // namespace

// The two forms share one layout but differ in their help context, in upper-case code entry
// (contact states only) and in the template menus (business types only).
TEST_P(CodeLists, ComponentsAndTexts) {
    TfmAddb0100 types;
    EXPECT_EQ(types.windowTitle(), QStringLiteral("ประเภทธุรกิจ"));
    EXPECT_EQ(types.HelpContext(), 9);
    TfmCntt0100 states;
    EXPECT_EQ(states.windowTitle(), QStringLiteral("สถานภาพการติดต่อ"));
    EXPECT_EQ(states.HelpContext(), 0);
    // Only labels with a buddy are collected, which leaves the two field captions in child order.
    auto labels = [](QWidget& form) {
        QStringList texts;
        for (const QLabel* l : form.findChildren<QLabel*>())
            if (l->buddy())
                texts << l->text();
        return texts;
    };
    EXPECT_EQ(labels(types), (QStringList{QStringLiteral("รหัสประเภท"), QStringLiteral("ชื่อประเภท")}));
    EXPECT_EQ(labels(states), (QStringList{QStringLiteral("รหัสสถานภาพ"), QStringLiteral("ชื่อสถานภาพ")}));
    EXPECT_FALSE(types.dbeCode->UpperCaseInput);
    EXPECT_TRUE(states.dbeCode->UpperCaseInput);
    EXPECT_TRUE(types.mnCopyToTemplate->isVisible());
    EXPECT_FALSE(states.mnCopyToTemplate->isVisible());
    EXPECT_FALSE(states.pmPasteAllFromTemplate->isVisible());
}

// OK on a new row saves it and clears the form for the next one, while OK on an existing row
// closes the form.
TEST_P(CodeLists, NewTypesOneAfterTheOtherThenAnEdit) {
    QStringList params = kNew;
    onModal([](QDialog& dialog) {
        TCodeListForm& form = codeForm(dialog);
        EXPECT_TRUE(form.IsNew);
        fill(form, QStringLiteral("ONL"), QStringLiteral("ขายออนไลน์"));
        form.bbOK->click();
        EXPECT_TRUE(form.isVisible()) << "a saved new row makes room for the next";
        EXPECT_TRUE(form.IsNew);
        EXPECT_TRUE(form.dbeCode->text().isEmpty());
        fill(form, QStringLiteral("EXP"), QStringLiteral("ส่งออก O'Neil"));
        form.bbOK->click();
        form.bbCancel->click();
    });
    // The launcher reports false because the last button was Cancel, even though two rows were
    // saved before it.
    EXPECT_FALSE(ExecBusinessType(nullptr, params, 1)) << "closed with cancel";
    EXPECT_EQ(params, kNew) << "the list is unchanged";
    // The demo table ends at key 105, so the two saves take 106 and 107 in order; the apostrophe
    // in the second name checks that quoting survives the insert.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT BT_KEY, BT_CODE, BT_NAME FROM BUSINESSTYPE WHERE BT_KEY > 105 ORDER BY "
                            "BT_KEY")),
        (QStringList{QStringLiteral("106|ONL|ขายออนไลน์"), QStringLiteral("107|EXP|ส่งออก O'Neil")}));
    // The saved row gets a last-update stamp 17 characters long.
    EXPECT_EQ(value(QStringLiteral("SELECT BT_LASTUPD FROM BUSINESSTYPE WHERE BT_KEY = 107")).size(), 17);

    params = QStringList{QString(), QStringLiteral("102")};
    onModal([](QDialog& dialog) {
        TCodeListForm& form = codeForm(dialog);
        // An empty first entry with key 102 opens that stored row for editing.
        EXPECT_FALSE(form.IsNew);
        EXPECT_EQ(form.dbeName->text(), QStringLiteral("ค้าส่ง"));
        fill(form, QStringLiteral("WHS"), QStringLiteral("ค้าส่งทั่วไป"));
        form.bbOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(ExecBusinessType(nullptr, params, 1));
    EXPECT_EQ(value(QStringLiteral("SELECT BT_NAME FROM BUSINESSTYPE WHERE BT_KEY = 102")),
              QStringLiteral("ค้าส่งทั่วไป"));
    // No box may appear anywhere in the test; the joined texts show which ones did.
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

// Each case starts a new row, sets the fields directly and calls ValidateEntry: a code or name of
// spaces counts as empty, RET is a taken code, บริการ is a taken name, and quotes must pass. A
// failing case must show exactly one box with its message.
TEST_P(CodeLists, BusinessTypeChecks) {
    const struct {
        const char16_t* code;
        const char16_t* name;
        const char16_t* message;
    } cases[] = {
        {u"  ", u"ชื่อ", u"โปรดระบุรหัสประเภทธุรกิจ"}, {u"NEW", u" ", u"โปรดระบุชื่อประเภทธุรกิจ"},
        {u"RET", u"ชื่อใหม่", u"รหัสประเภทธุรกิจซ้ำ"},  {u"NEW", u"บริการ", u"ชื่อประเภทธุรกิจซ้ำ"},
        {u"X'Y", u"ชื่อ ' OR '1'='1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        boxes.clear();
        TfmAddb0100 form;
        form.LoadFromParams(kNew);
        form.RecData.FieldByName(QStringLiteral("BT_CODE")).SetAsString(QString::fromUtf16(c.code));
        form.RecData.FieldByName(QStringLiteral("BT_NAME")).SetAsString(QString::fromUtf16(c.name));
        EXPECT_EQ(form.ValidateEntry(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf16(c.message));
        } else {
            EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
        }
        // Drops the inserted row before the form is destroyed, so each case starts from the stored
        // data.
        form.CancelChanges(form.RecData);
    }
    // The existing row under its own key is no duplicate of itself.
    TfmAddb0100 form;
    form.LoadFromParams({QString(), QStringLiteral("101")});
    EXPECT_TRUE(form.ValidateEntry());
}

// A rejected OK leaves the row in insert mode with the typed code, so retyping only the name is
// enough for the second OK to store it.
TEST_P(CodeLists, ContactStatesAreCheckedByTheDataModule) {
    QStringList params = kNew;
    onModal([&](QDialog& dialog) {
        TCodeListForm& form = codeForm(dialog);
        type(form.dbeCode, QStringLiteral("vip"));
        EXPECT_EQ(form.dbeCode->text(), QStringLiteral("VIP")) << "upper-case input";
        type(form.dbeName, QStringLiteral("ติดต่อประจำ"));
        form.bbOK->click();
        EXPECT_EQ(boxes.last().text, QStringLiteral("ชื่อสถานภาพการติดต่อซ้ำ"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.RecData.State(), zv::dsInsert) << "the row stays in edit";
        form.dbeName->selectAll();
        form.dbeName->del();
        type(form.dbeName, QStringLiteral("ลูกค้าพิเศษ"));
        form.bbOK->click();
        EXPECT_TRUE(form.IsNew);
        form.bbCancel->click();
    });
    // Only the stored rows are checked: the one accepted new row, with its code in upper case.
    ExecContactStatus(nullptr, params, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT STA_CODE, STA_NAME FROM CONTACTSTATUS WHERE STA_KEY > 103")),
              QStringList{QStringLiteral("VIP|ลูกค้าพิเศษ")});
}

// Two Yes answers are queued, one for each delete confirmation; the popup and the main-menu delete
// items are each tried once.
TEST_P(CodeLists, DeletesWriteTheirLogLines) {
    boxes.answers({zv::mrYes, zv::mrYes});
    QStringList params = {QString(), QStringLiteral("105")};
    onModal([](QDialog& dialog) { codeForm(dialog).pmDeleteRecord->trigger(); });
    ExecBusinessType(nullptr, params, 1);
    params = QStringList{QString(), QStringLiteral("103")};
    onModal([](QDialog& dialog) { codeForm(dialog).mnDeleteRecord->trigger(); });
    ExecContactStatus(nullptr, params, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BUSINESSTYPE WHERE BT_KEY = 105")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTACTSTATUS WHERE STA_KEY = 103")), 0);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    // Each log line ends with the deletion text followed by the deleted row's code and name, in
    // the order the deletes ran.
    EXPECT_TRUE(log.at(0).endsWith(QStringLiteral("ทำการลบประเภทธุรกิจ GOV หน่วยงานราชการ")))
        << log.at(0).toStdString();
    EXPECT_TRUE(log.at(1).endsWith(QStringLiteral("ทำการลบสถานภาพการติดต่อ STP หยุดติดต่อ")))
        << log.at(1).toStdString();
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("ยืนยันลบรายการนี้ ?"), QStringLiteral("ยืนยันลบรายการนี้ ?")}));
}

// With a changed field, close asks first: No keeps the form and the typed text, and Yes closes
// without saving, so row 101 keeps its stored name.
TEST_P(CodeLists, ClosingWithUnsavedChangesAsksFirst) {
    TfmAddb0100 form;
    form.LoadFromParams({QString(), QStringLiteral("101")});
    form.show();
    // Moves the cursor to the end, so the typed text is added after the stored name.
    form.dbeName->end(false);
    type(form.dbeName, QStringLiteral(" แก้"));
    boxes.answer(zv::mrNo);
    form.close();
    EXPECT_TRUE(form.isVisible()) << "No keeps the form open";
    EXPECT_EQ(form.dbeName->text(), QStringLiteral("ค้าปลีก แก้"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("ยกเลิกข้อมูลที่บันทึก ?"));
    boxes.answer(zv::mrYes);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT BT_NAME FROM BUSINESSTYPE WHERE BT_KEY = 101")),
              QStringLiteral("ค้าปลีก"));

    // A form opened and closed untouched asks nothing.
    boxes.clear();
    // A new contact-state form left untouched closes without a question.
    TfmCntt0100 states;
    states.LoadFromParams(kNew);
    states.show();
    states.close();
    EXPECT_FALSE(states.isVisible());
    EXPECT_EQ(boxes.count(), 0);
}

// User position 2 gives no edit rights: the fields are read-only, delete is disabled, the status
// reads "แสดง", and OK only closes, so the launcher reports false and nothing is saved.
TEST_P(CodeLists, RightsAndTheModelessLauncher) {
    ZuvelUserPosn = 2;
    QStringList params = {QString(), QStringLiteral("101")};
    onModal([](QDialog& dialog) {
        TCodeListForm& form = codeForm(dialog);
        EXPECT_FALSE(form.MayEdit);
        EXPECT_FALSE(form.mnDeleteRecord->isEnabled());
        EXPECT_TRUE(form.dbeName->isReadOnly());
        EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("แสดง"));
        type(form.dbeName, QStringLiteral("x"));
        form.bbOK->click();
        EXPECT_FALSE(form.isVisible()) << "OK just closes";
    });
    EXPECT_FALSE(ExecBusinessType(nullptr, params, 1)) << "closed without saving is no OK";
    EXPECT_EQ(value(QStringLiteral("SELECT BT_NAME FROM BUSINESSTYPE WHERE BT_KEY = 101")),
              QStringLiteral("ค้าปลีก"));
    // This callback serves the contact-state launch below, with the same read-only result.
    onModal([](QDialog& dialog) {
        TCodeListForm& form = codeForm(dialog);
        EXPECT_FALSE(form.MayEdit);
        form.bbOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    QStringList stateParams = {QString(), QStringLiteral("101")};
    EXPECT_FALSE(ExecContactStatus(nullptr, stateParams, 1)) << "closed without saving is no OK";

    // Position 1 restores edit rights for the modeless launch.
    ZuvelUserPosn = 1;
    QWidget owner;
    bool ok = false;
    QStringList lines;
    {
        QStringList args = kNew;
        // Mode 2 with an owner shows the form without waiting and reports the result through the
        // callback when the form closes; args is dropped before then, and the callback still
        // receives kNew.
        EXPECT_TRUE(ExecContactStatus(&owner, args, 2, [&](bool result, const QStringList& l) {
            ok = result;
            lines = l;
        }));
    }
    QPointer<TfmCntt0100> form = owner.findChild<TfmCntt0100*>();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->MayEdit);
    form->bbCancel->click();
    EXPECT_FALSE(ok);
    EXPECT_EQ(lines, kNew);
    // The closed form deletes itself later, so the deferred deletes must run before the guarded
    // pointer turns null.
    addrtest::RunDeferredDeletes();
    EXPECT_TRUE(form.isNull());

    // A vanished row is not shown.
    params = QStringList{QString(), QStringLiteral("999")};
    // Key 999 does not exist: the launcher returns false without showing a dialog and shows a box
    // saying another user deleted the row.
    EXPECT_FALSE(ExecBusinessType(nullptr, params, 1));
    EXPECT_EQ(modal.count(), 2) << "the two shown above, not this one";
    EXPECT_EQ(boxes.last().text, QStringLiteral("ผู้ใช้อื่นได้ทำการลบข้อมูลที่ต้องการแก้ไข\r\nคำสั่งแก้ไขยกเลิก"));
}

INSTANTIATE_TEST_SUITE_P(Demo, CodeLists, addrtest::AllBackends(), zvtest::BackendNamer());
