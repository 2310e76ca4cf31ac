// The address-book entry form through its launcher, as the invoice program and the picker open
// it: new and changed entries with their keys, the entry checks, rights, a failed save, the
// choice lists and an entry filled from a simulated ID card.

#include "AddrBookFixture.h"
#include "FakePcsc.h"
#include "IdCardImage.h"
#include "WaitUntil.h"
#include "controls/Zuveldbcbx.h"
#include "framework/addressbook/ADDB0200.h"
#include "framework/addressbook/Addb0210.h"
#include "framework/addressbook/Cntt0100.h"
#include "framework/addressbook/LinkProg.h"
#include "framework/addressbook/addb0100.h"
#include "framework/forms/RadioGroup.h"
#include "framework/forms/ZDupRec.h"
#include "framework/keys/ZvGkIntf.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>

using addrtest::HeadOffice;
using zvtest::WaitUntil;

namespace {

// The form the launcher shows must be the entry form; any other dialog fails the check.
TfmAddb0200& entryForm(QDialog& dialog) {
    auto* form = qobject_cast<TfmAddb0200*>(&dialog);
    EXPECT_NE(form, nullptr);
    return *form;
}

// Reads the dataset field, not the text in its edit.
QString field(TfmAddb0200& form, const char* name) {
    return form.AddrData.FieldByName(QString::fromLatin1(name)).AsString();
}

// Writes straight into the dataset, bypassing the edits and their key handling.
void setField(TfmAddb0200& form, const char* name, const QString& value) {
    form.AddrData.FieldByName(QString::fromLatin1(name)).SetAsString(value);
}

// Types the text as a keyboard does (Thai included).
void type(QWidget* edit, const QString& text) {
    // One key press carries the whole text with key code 0, so the focused edit inserts it as
    // typed input even for characters with no key of their own.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

class AddressEntry : public HeadOffice {
protected:
    // One row's columns joined with "|"; a key with no row gives an empty string.
    QString row(int key) {
        return rows(QStringLiteral(
                        "SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_PHONE, ADDB_PROVINCE, ADDB_BT, ADDB_STA, "
                        "ADDB_CONNECT FROM ADDRBOOK WHERE ADDB_KEY = %1")
                        .arg(key))
            .value(0);
    }
};

} // namespace

TEST_P(AddressEntry, ComponentsAndTexts) {
    TfmAddb0200 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("แฟ้มที่อยู่"));
    EXPECT_EQ(form.HelpContext(), 9);
    EXPECT_EQ(form.btReadIdCard->text(), QStringLiteral("บัตรประชาชน"));
    EXPECT_TRUE(form.btReadIdCard->isEnabled());
    // The card button shares a parent with OK, so it sits among the dialog buttons.
    EXPECT_EQ(form.btReadIdCard->parentWidget(), form.bbOK->parentWidget()) << "with OK and Cancel";
    EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("ติดต่อ"));
    EXPECT_EQ(form.sbBusinessType->toolTip(), QStringLiteral("เพิ่มประเภทธุรกิจ"));
    EXPECT_EQ(form.sbContactStatus->toolTip(), QStringLiteral("เพิ่มสถานภาพการติดต่อ"));
    EXPECT_EQ(form.sbProvince->toolTip(), QStringLiteral("เพิ่มจังหวัด"));
    EXPECT_EQ(form.dbcbxConnect->toolTip(),
              QStringLiteral("ช่องทางที่ติดต่อสะดวกที่สุด โดยโปรแกรมจะใช้ช่องทางนี้ส่งเอกสารต่างๆผ่านช่องทางนี้"));
    QStringList labels;
    for (const QLabel* label : form.pnAddr->findChildren<QLabel*>())
        labels << label->text();
    // Only the presence of each label is checked, not its order or position.
    for (const char16_t* text : {u"ชื่อกิจการ", u"สาขา", u"เลขประจำตัวผู้เสียภาษี", u"หมายเหตุ", u"ประเภทธุรกิจ",
                                 u"สถานภาพการติดต่อ", u"ข้อความใช้ค้นหา", u"ที่อยู่", u"โทรศัพท์", u"ไปรษณีย์",
                                 u"ชื่อโฮมเพจ", u"จังหวัด", u"แฟ็กซ์", u"อีเมล์", u"ติดต่อสะดวก"})
        EXPECT_TRUE(labels.contains(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    for (const char* name :
         {"dbeCompanyName", "dbeBranch", "dbeTaxId", "dbeRemark", "dbeSearch", "dbeAddr1", "dbeAddr2",
          "dbeAddr3", "dbePost", "dbePhone", "dbeFax", "dbeWebSite", "dbeEmail"})
        EXPECT_NE(form.findChild<TDBEdit*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(form.dbcbxConnect->Items(),
              (QStringList{QStringLiteral("ไม่ระบุ"), QStringLiteral("ทางโทรศัพท์"), QStringLiteral("ทางแฟ็กซ์"),
                           QStringLiteral("ทางอีเมล์")}));
    // The stored values 0 to 3 line up with the four contact ways; value 1 (telephone) appears in
    // row 108 below.
    EXPECT_EQ(form.dbcbxConnect->Values(), (QStringList{QStringLiteral("0"), QStringLiteral("1"),
                                                        QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(form.dbcbBusinessType->Items().size(), 6);
    EXPECT_EQ(form.dbcbContactStatus->Items().size(), 4);
    EXPECT_EQ(form.dbcbProvince->Items().value(0), QStringLiteral("กรุงเทพมหานคร"));
}

// A first parameter of "-1" asks for a new entry and the second presets its name; on OK the
// launcher replaces both with the new key and the stored name.
TEST_P(AddressEntry, NewEntryThroughTheModalLauncher) {
    QStringList params = {QStringLiteral("-1"), QStringLiteral("บริษัท ทดสอบ จำกัด")};
    // The handler is installed before the launcher because it answers the next modal form.
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        EXPECT_TRUE(form.IsNew);
        EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("เพิ่มเติม"));
        EXPECT_EQ(form.dbeCompanyName->text(), QStringLiteral("บริษัท ทดสอบ จำกัด")) << "the name is preset";
        EXPECT_EQ(field(form, "ADDB_PROVINCE"), QStringLiteral("กรุงเทพมหานคร"));
        EXPECT_EQ(field(form, "ADDB_BT"), QStringLiteral("0"));
        EXPECT_EQ(form.dbcbBusinessType->currentText(), QStringLiteral("ไม่ระบุ"));
        // A single quote and a backslash in the branch check that the text is stored exactly as
        // typed.
        type(form.dbeBranch, QStringLiteral("สาขา O'Neil \\"));
        type(form.dbePhone, QStringLiteral("02-555-0000"));
        form.dbcbxConnect->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is
        // emitted here as a user would cause it.
        Q_EMIT form.dbcbxConnect->activated(1);
        form.dbcbProvince->setCurrentIndex(form.dbcbProvince->findText(QStringLiteral("เชียงใหม่")));
        Q_EMIT form.dbcbProvince->activated(form.dbcbProvince->currentIndex());
        form.bbOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    // Mode 1 runs the form modally through the handler above.
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(params, (QStringList{QStringLiteral("108"), QStringLiteral("บริษัท ทดสอบ จำกัด")}));
    // Columns follow row(): company, branch, phone, province, business type, contact status and
    // contact way, the last being the 1 chosen above.
    EXPECT_EQ(row(108), QStringLiteral("บริษัท ทดสอบ จำกัด|สาขา O'Neil \\|02-555-0000|เชียงใหม่|0|0|1"));
    // The last-update stamp is stored as 17 characters.
    EXPECT_EQ(value(QStringLiteral("SELECT ADDB_LASTUPD FROM ADDRBOOK WHERE ADDB_KEY = 108")).size(), 17);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();

    // A second new entry draws the next key.
    params = QStringList{QStringLiteral("-1")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        type(form.dbeCompanyName, QStringLiteral("ร้านที่สอง"));
        form.bbOK->click();
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    // The next key follows the one drawn before: 108, then 109.
    EXPECT_EQ(params, (QStringList{QStringLiteral("109"), QStringLiteral("ร้านที่สอง")}));

    // Cancelling a new entry gives "-1" and writes nothing.
    params = QStringList{QStringLiteral("-1")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        type(form.dbeCompanyName, QStringLiteral("ไม่บันทึก"));
        form.bbCancel->click();
    });
    // The launcher still reports success for a cancelled form.
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(params.value(0), QStringLiteral("-1"));
    // 10 rows: the 8 of the demo data plus keys 108 and 109.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK")), 10);
}

TEST_P(AddressEntry, EditAndFindThroughTheLaunchers) {
    const QString before = row(101);
    QStringList params = {QStringLiteral("103")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        EXPECT_FALSE(form.IsNew);
        EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("แก้ไข"));
        EXPECT_EQ(form.dbeCompanyName->text(), QStringLiteral("นายสมชาย ใจงาม"));
        EXPECT_EQ(form.dbcbContactStatus->currentText(), QStringLiteral("ลูกค้าใหม่"));
        // Selecting all first makes the typed number replace the old one.
        form.dbePhone->selectAll();
        type(form.dbePhone, QStringLiteral("089-999-9999"));
        form.bbOK->click();
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(params, (QStringList{QStringLiteral("103"), QStringLiteral("นายสมชาย ใจงาม")}));
    EXPECT_EQ(value(QStringLiteral("SELECT ADDB_PHONE FROM ADDRBOOK WHERE ADDB_KEY = 103")),
              QStringLiteral("089-999-9999"));
    EXPECT_EQ(row(101), before) << "only the edited row changes";

    // Modeless: the form frees itself and hands its lines over by value.
    QWidget owner;
    QStringList result;
    {
        QStringList args = {QStringLiteral("-1"), QStringLiteral("โหมดสอง")};
        // Mode 2 returns at once and leaves the form open as a child of owner; its lines arrive
        // through the callback.
        EXPECT_TRUE(
            ExecAddressBook(&owner, args, 2, [&](bool, const QStringList& lines) { result = lines; }));
        EXPECT_EQ(args, (QStringList{QStringLiteral("-1"), QStringLiteral("โหมดสอง")}));
    }
    // The QPointer becomes null once the form is deleted, which the check below relies on.
    QPointer<TfmAddb0200> form = owner.findChild<TfmAddb0200*>();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    form->bbOK->click();
    // Key 108 again: each test starts from the demo data, and this is its first new entry.
    EXPECT_EQ(result, (QStringList{QStringLiteral("108"), QStringLiteral("โหมดสอง")}));
    // The form frees itself with a queued deletion, so it is gone only after the queue runs.
    addrtest::RunDeferredDeletes();
    EXPECT_TRUE(form.isNull());

    // The new entry is found by the search launcher with its new key.
    QStringList find = {QStringLiteral("AND (ADDB_KEY > 0)")};
    onModal([](QDialog& dialog) {
        // The find launcher shows its search form, so the dialog is taken as that form.
        auto& search = static_cast<TfmFindKey&>(dialog);
        search.rgWhichField->SetItemIndex(0);
        search.cbbSearchText->setEditText(QStringLiteral("โหมดสอง"));
        search.bbFindNowClick();
        search.bbFoundClick();
    });
    EXPECT_TRUE(ExecFindAddressBook(nullptr, find, 1));
    EXPECT_EQ(find, QStringList{QStringLiteral("108")});
}

TEST_P(AddressEntry, EntryChecks) {
    // Each case gives the entered fields, the error text (null when the entry passes) and the
    // control focused after the error.
    const struct {
        const char* name;
        const char16_t* company;
        const char16_t* branch;
        int connect;
        const char16_t* message;
        const char* focus;
    } cases[] = {
        {"no name", u"", u"", 0, u"โปรดระบุชื่อกิจการ", "dbeCompanyName"},
        {"name and branch taken", u"บริษัท ไทยพาณิชย์การค้า จำกัด", u"สำนักงานใหญ่", 0, u"ชื่อและสาขากิจการซ้ำ",
         "dbeBranch"},
        {"name taken, no branches", u"นายสมชาย ใจงาม", u"", 0, u"ชื่อกิจการซ้ำ", "dbeBranch"},
        {"telephone way without a number", u"ใหม่ 1", u"", 1, u"โปรดระบุหมายเลขโทรศัพท์", "dbePhone"},
        {"fax way without a number", u"ใหม่ 2", u"", 2, u"โปรดระบุหมายเลขแฟ็กซ์", "dbeFax"},
        {"e-mail way without an address", u"ใหม่ 3", u"", 3, u"โปรดระบุอีเมล์", "dbeEmail"},
        // The quote is compared as a double quote, so the stored O'NEIL row is no duplicate.
        {"quoted name", u"บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด", u"สำนักงานใหญ่", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Built directly rather than through the launcher, so ValidateEntry can be called and its
        // message read.
        TfmAddb0200 form;
        form.LoadFromParams({QStringLiteral("-1")});
        form.show();
        setField(form, "ADDB_COMPANY", QString::fromUtf16(c.company));
        setField(form, "ADDB_BRANCH", QString::fromUtf16(c.branch));
        form.AddrData.FieldByName(QStringLiteral("ADDB_CONNECT")).SetAsInteger(c.connect);
        // QApplication::focusWidget reports focus only in the active window, so the form is made
        // active before the focus check.
        QApplication::setActiveWindow(&form);
        EXPECT_EQ(form.ValidateEntry(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf16(c.message));
            EXPECT_EQ(boxes.last().kind, zv::mtError);
            EXPECT_EQ(boxes.last().buttons, zv::TMsgDlgButtons(zv::mbOK));
            EXPECT_EQ(QApplication::focusWidget(), form.findChild<QWidget*>(QLatin1String(c.focus)));
            // OK runs the same checks, and a refused entry keeps the form open.
            form.bbOK->click();
            EXPECT_TRUE(form.isVisible()) << "a refused entry stays open";
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        // Each case is cancelled, even the passing one.
        form.bbCancel->click();
    }
    // Still the 8 demo rows: no case stored anything.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK")), 8);
}

TEST_P(AddressEntry, AFailedSaveOfANewEntryKeepsEverythingTyped) {
    // Telephone numbers made unique: the new entry's insert is refused by the database.
    exec(QStringLiteral("CREATE UNIQUE INDEX XTEST_PHONE ON ADDRBOOK (ADDB_PHONE)"));
    QStringList params = {QStringLiteral("-1")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        type(form.dbeCompanyName, QStringLiteral("ร้านเบอร์ซ้ำ"));
        type(form.dbePhone, QStringLiteral("02-234-5678"));
        type(form.dbeEmail, QStringLiteral("dup@example.com"));
        form.bbOK->click();
        EXPECT_TRUE(form.isVisible()) << "the form stays open";
        EXPECT_GE(boxes.count(), 1) << "the failure is shown";
        EXPECT_EQ(form.dbeCompanyName->text(), QStringLiteral("ร้านเบอร์ซ้ำ"));
        EXPECT_EQ(form.dbePhone->text(), QStringLiteral("02-234-5678"));
        EXPECT_EQ(form.dbeEmail->text(), QStringLiteral("dup@example.com"));
        // ResultKey stays -1 until an entry is stored.
        EXPECT_EQ(form.ResultKey, -1) << "no key is handed back for an entry that was not stored";
        // Corrected, it saves.
        form.dbePhone->selectAll();
        type(form.dbePhone, QStringLiteral("02-234-0000"));
        form.bbOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    // Only a key past the demo's keys is required, as the refused insert may already have drawn
    // one.
    EXPECT_GT(params.value(0).toInt(), 107);
    EXPECT_EQ(
        value(QStringLiteral("SELECT ADDB_EMAIL FROM ADDRBOOK WHERE ADDB_KEY = %1").arg(params.value(0))),
        QStringLiteral("dup@example.com"));

    // Cancelled after a failure: nothing stored, "-1" back.
    params = QStringList{QStringLiteral("-1")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        type(form.dbeCompanyName, QStringLiteral("ร้านยกเลิก"));
        type(form.dbePhone, QStringLiteral("02-234-5678"));
        form.bbOK->click();
        EXPECT_TRUE(form.isVisible());
        form.bbCancel->click();
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(params.value(0), QStringLiteral("-1"));
    // The rejected name was never stored, not even by the refused insert.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_COMPANY = 'ร้านยกเลิก'")), 0);
}

TEST_P(AddressEntry, WithoutAKeyGeneratorANewEntryIsNotStored) {
    // With the generator freed, no key can be drawn for a new entry.
    FreeGenKey();
    QStringList params = {QStringLiteral("-1"), QStringLiteral("ไม่มีรหัส")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        form.bbOK->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(boxes.last().text, QStringLiteral("ไม่สามารถกำหนดรหัสแฟ้มที่อยู่ใหม่ได้"));
        EXPECT_EQ(form.dbeCompanyName->text(), QStringLiteral("ไม่มีรหัส"));
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(params.value(0), QStringLiteral("-1"));
    // Still the 8 demo rows after the refused save.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK")), 8);
}

TEST_P(AddressEntry, AVanishedEntryIsNotShown) {
    QStringList params = {QStringLiteral("555")};
    // Key 555 has no row, so the launcher fails before any form is shown and leaves the parameters
    // as given.
    EXPECT_FALSE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(modal.count(), 0) << "the form is not shown";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("ผู้ใช้อื่นได้ทำการลบข้อมูลที่ต้องการแก้ไข\r\nคำสั่งแก้ไขยกเลิก"));
    EXPECT_EQ(params, QStringList{QStringLiteral("555")});
}

// Each user position gives a set of rights: editing, deleting and adding business types and
// contact statuses.
TEST_P(AddressEntry, RightsRefusedAndGranted) {
    const struct {
        int position;
        bool mayEdit;
        bool mayDelete;
        bool businessType;
        bool contactStatus;
    } cases[] = {{0, true, true, true, true},
                 {1, true, true, true, true},
                 {2, true, false, false, false}, // may insert addresses only
                 {3, false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The global position is set before LoadFromParams, which the checks below expect to
        // reflect it.
        ZuvelUserPosn = c.position;
        TfmAddb0200 form;
        form.LoadFromParams({QStringLiteral("104")});
        EXPECT_EQ(form.MayEdit, c.mayEdit);
        EXPECT_EQ(form.mnDeleteRecord->isEnabled(), c.mayDelete);
        EXPECT_EQ(form.pmDeleteRecord->isEnabled(), c.mayDelete);
        EXPECT_EQ(form.sbBusinessType->isEnabled(), c.businessType);
        EXPECT_EQ(form.sbContactStatus->isEnabled(), c.contactStatus);
        EXPECT_EQ(form.AddrData.ReadOnly, !c.mayEdit);
        EXPECT_EQ(form.dbeCompanyName->isReadOnly(), !c.mayEdit);
        EXPECT_EQ(form.dbcbBusinessType->ReadOnly(), !c.mayEdit);
        EXPECT_EQ(form.StatusPanel(1)->text(), c.mayEdit ? QStringLiteral("แก้ไข") : QStringLiteral("แสดง"));
    }
    // Without rights OK only closes; typing changes nothing.
    const QString before = row(104);
    ZuvelUserPosn = 3;
    QStringList params = {QStringLiteral("104")};
    onModal([](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        type(form.dbePhone, QStringLiteral("999"));
        form.bbOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(row(104), before);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

TEST_P(AddressEntry, RecordTemplateFromTheFocusedFieldOfTheEntryAndBusinessTypeForms) {
    DupRecClearTemplate();
    // Focuses the control of an active form and lets the record actions follow the focus.
    auto focus = [](QWidget& form, QWidget* control) {
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        control->setFocus();
        QApplication::processEvents();
        dmZuvel->alDupRecCopy->Update();
        dmZuvel->alDupRecPaste->Update();
    };
    {
        // The source form is destroyed at the end of this block; the template must outlive it.
        TfmAddb0200 source;
        source.LoadFromParams({QStringLiteral("101")});
        focus(source, source.dbePhone);
        ASSERT_TRUE(source.mnCopyToTemplate->isEnabled()) << "a data-aware edit gives the dataset";
        source.mnCopyToTemplate->trigger();
        ASSERT_TRUE(DupRecHasTemplate());
        EXPECT_TRUE(DupRecTemplateNames().contains(QStringLiteral("ADDB_PHONE")));
        // The province box gives its dataset as well.
        DupRecClearTemplate();
        focus(source, source.dbcbProvince);
        ASSERT_TRUE(source.mnCopyToTemplate->isEnabled());
        source.mnCopyToTemplate->trigger();
        ASSERT_TRUE(DupRecHasTemplate());
    }
    TfmAddb0200 target;
    target.LoadFromParams({QStringLiteral("-1")});
    const struct {
        QWidget* control;
        const char* field;
        const char* pasted;
    } pastes[] = {
        {target.dbePhone, "ADDB_PHONE", "02-234-5678"},
        {target.dbeAddr1, "ADDB_ADDB_1", "เลขที่ 120 ถนนสีลม"},
        {target.dbeRemark, "ADDB_REMARK", "เครดิต 30 วัน"},
        {target.dbcbProvince, "ADDB_PROVINCE", "กรุงเทพมหานคร"},
        {target.dbcbBusinessType, "ADDB_BT", "102"},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.field);
        focus(target, p.control);
        ASSERT_TRUE(target.mnPasteFieldFromTemplate->isEnabled());
        target.mnPasteFieldFromTemplate->trigger();
        EXPECT_EQ(field(target, p.field), QString::fromUtf8(p.pasted));
    }
    EXPECT_EQ(target.dbePhone->text(), QStringLiteral("02-234-5678"));
    // Paste fills only the focused field, so the company stays empty.
    EXPECT_TRUE(field(target, "ADDB_COMPANY").isEmpty()) << "only the focused fields";
    focus(target, target.bbOK);
    // A button has no data field, so paste is disabled.
    EXPECT_FALSE(target.mnPasteFieldFromTemplate->isEnabled()) << "a button gives no field";

    // The business-type form: its code and name edits.
    DupRecClearTemplate();
    {
        TfmAddb0100 types;
        // The business-type form takes its key as the second parameter; "-1" below opens a new
        // type.
        types.LoadFromParams({QString(), QStringLiteral("102")});
        focus(types, types.dbeName);
        ASSERT_TRUE(types.mnCopyToTemplate->isEnabled());
        types.mnCopyToTemplate->trigger();
    }
    TfmAddb0100 newType;
    newType.LoadFromParams({QString(), QStringLiteral("-1")});
    focus(newType, newType.dbeName);
    ASSERT_TRUE(newType.mnPasteFieldFromTemplate->isEnabled());
    newType.mnPasteFieldFromTemplate->trigger();
    EXPECT_EQ(newType.RecData.FieldByName(QStringLiteral("BT_NAME")).AsString(), QStringLiteral("ค้าส่ง"));
    EXPECT_EQ(newType.dbeName->text(), QStringLiteral("ค้าส่ง"));
    // Only the name was pasted, so the code stays empty.
    EXPECT_TRUE(newType.RecData.FieldByName(QStringLiteral("BT_CODE")).AsString().isEmpty());
    DupRecClearTemplate();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

TEST_P(AddressEntry, FirstActivationFocusesTheNameOrOk) {
    // Position 1 may edit and position 3 may not; the expected focus follows from that.
    for (int position : {1, 3}) {
        SCOPED_TRACE(position);
        ZuvelUserPosn = position;
        TfmAddb0200 form;
        form.LoadFromParams({QStringLiteral("102")});
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The flag is cleared by the first activation.
        EXPECT_FALSE(form.FirstActivate);
        EXPECT_EQ(QApplication::focusWidget(), position == 1 ? static_cast<QWidget*>(form.dbeCompanyName)
                                                             : static_cast<QWidget*>(form.bbOK));
    }
}

TEST_P(AddressEntry, DeleteWritesTheDeleteLogLine) {
    // Position 1 may delete, and boxes answers the confirmation with Yes.
    ZuvelUserPosn = 1;
    boxes.answer(zv::mrYes);
    QStringList params = {QStringLiteral("107")};
    onModal([](QDialog& dialog) { entryForm(dialog).pmDeleteRecord->trigger(); });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY = 107")), 0);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 1);
    // The log line ends with the delete text and the deleted entry's company name.
    EXPECT_TRUE(log.first().endsWith(QStringLiteral("ทำการลบแฟ้มที่อยู่กิจการ   โรงเรียนบ้านหนองบัว ")))
        << log.first().toStdString();
}

TEST_P(AddressEntry, NewBusinessTypeFromTheEntryFormJoinsItsList) {
    TfmAddb0200 form;
    form.LoadFromParams({QStringLiteral("-1")});
    onModal([](QDialog& dialog) {
        auto* types = qobject_cast<TfmAddb0100*>(&dialog);
        ASSERT_NE(types, nullptr);
        // The entry form opens the business-type form with "-1" for both parameters, asking for a
        // new type.
        EXPECT_EQ(types->ParamList, (QStringList{QStringLiteral("-1"), QStringLiteral("-1")}));
        types->RecData.FieldByName(QStringLiteral("BT_CODE")).SetAsString(QStringLiteral("ONL"));
        types->RecData.FieldByName(QStringLiteral("BT_NAME")).SetAsString(QStringLiteral("ขายออนไลน์"));
        types->bbOK->click();
        // Cancel closes the form; the handler would reject it anyway if it were still visible.
        types->bbCancel->click();
    });
    form.sbBusinessType->click();
    EXPECT_TRUE(form.dbcbBusinessType->Items().contains(QStringLiteral("ขายออนไลน์")));
    // The new type takes key 106, and the list pairs that key with its name.
    EXPECT_EQ(form.dbcbBusinessType->Values().value(
                  form.dbcbBusinessType->Items().indexOf(QStringLiteral("ขายออนไลน์"))),
              QStringLiteral("106"));
    onModal([](QDialog& dialog) { EXPECT_NE(qobject_cast<TfmCntt0100*>(&dialog), nullptr); });
    form.sbContactStatus->click();
    // Two modal forms were answered: the business-type form and the contact-status form.
    EXPECT_EQ(modal.count(), 2);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

TEST_P(AddressEntry, FilledFromTheIdCard) {
    zvtest::FakePcsc fake;
    // The fake reader holds a Bangkok card image; the provincial identity is not placed in any
    // reader.
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    zvtest::ThaiIdentity provincial = zvtest::ProvincialLifetimeIdentity();
    QStringList params = {QStringLiteral("-1")};
    onModal([&](QDialog& dialog) {
        TfmAddb0200& form = entryForm(dialog);
        // Installed from inside the entry form's handler, so it answers the next modal form, the
        // card dialog.
        onModal([&](QDialog& cardDialog) {
            auto* card = qobject_cast<TfmViewIdCardInfo*>(&cardDialog);
            ASSERT_NE(card, nullptr);
            // The card dialog is opened with the entry form as its parent.
            EXPECT_EQ(card->parentWidget(), &form);
            auto* readers = card->findChild<QListWidget*>(QStringLiteral("ReaderListBox"));
            // Connect is clicked only after the reader is listed and its card is reported
            // available.
            ASSERT_TRUE(WaitUntil([&] {
                const TPCSCReader* r = card->PCSC().FindReader(QStringLiteral("Reader A"));
                return readers->count() == 1 && r && r->State == zv::pcsc::CARD_STATE_AVAILABLE;
            }));
            readers->setCurrentRow(0);
            card->findChild<QPushButton*>(QStringLiteral("btConnect"))->click();
            card->findChild<QPushButton*>(QStringLiteral("btRead"))->click();
            // Save confirms the read data, which the entry form then copies into its fields.
            card->findChild<QPushButton*>(QStringLiteral("btSave"))->click();
        });
        form.btReadIdCard->click();
        EXPECT_EQ(form.dbeTaxId->text(), QStringLiteral("3100912345679"));
        EXPECT_EQ(form.dbeCompanyName->text(), QStringLiteral("นายทดสอบ ใจงาม"));
        EXPECT_EQ(form.dbeAddr1->text(), QStringLiteral("99/12 ซอยลาดพร้าว 15 ถนนลาดพร้าว"));
        EXPECT_EQ(form.dbeAddr2->text(), QStringLiteral("แขวงจอมพล"));
        EXPECT_EQ(field(form, "ADDB_PROVINCE"), QStringLiteral("กรุงเทพมหานคร"));
        // A card read and then not confirmed changes nothing.
        onModal([](QDialog&) {});
        form.btReadIdCard->click();
        EXPECT_EQ(form.dbeTaxId->text(), QStringLiteral("3100912345679"));
        form.bbOK->click();
    });
    EXPECT_TRUE(ExecAddressBook(nullptr, params, 1));
    // The name read from the card is the one stored and handed back.
    EXPECT_EQ(params, (QStringList{QStringLiteral("108"), QStringLiteral("นายทดสอบ ใจงาม")}));
    EXPECT_EQ(value(QStringLiteral("SELECT ADDB_TAX_ID FROM ADDRBOOK WHERE ADDB_KEY = 108")),
              QStringLiteral("3100912345679"));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

// Every test runs on each backend in AllBackends, with names made by BackendNamer.
INSTANTIATE_TEST_SUITE_P(Demo, AddressEntry, addrtest::AllBackends(), zvtest::BackendNamer());
