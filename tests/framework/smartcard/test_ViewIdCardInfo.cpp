// The ID-card form against a PC/SC function table of our own (no daemon).
#include "DialogRecorder.h"
#include "FakePcsc.h"
#include "IdCardImage.h"
#include "QtPrint.h"
#include "WaitUntil.h"
#include "framework/smartcard/AppIdle.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "platform/pcsc/YK_Tools.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using zvtest::FakePcsc;
using zvtest::WaitUntil;

namespace {

// Finds a descendant of the given type by object name. A missing widget is recorded as a test
// failure that names it, but null is still returned to the caller.
template <typename T> T* Child(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString Log(QWidget& form) {
    return Child<QPlainTextEdit>(form, "LogMemo")->toPlainText();
}
QString Edit(QWidget& form, const char* name) {
    return Child<QLineEdit>(form, name)->text();
}
bool Enabled(QWidget& form, const char* name) {
    return Child<QWidget>(form, name)->isEnabled();
}

// The controls whose enabled state the tests compare. EnabledButtons keeps this order, so every
// expected list must follow it.
const char* const kAllButtons[] = {"ConnectSharedButton",
                                   "ConnectExclusiveButton",
                                   "ConnectDirectButton",
                                   "DisconnectButton",
                                   "CommandComboBox",
                                   "TransmitButton",
                                   "btConnect",
                                   "btRead",
                                   "btSave"};

QStringList EnabledButtons(QWidget& form) {
    QStringList names;
    for (const char* name : kAllButtons) {
        if (Enabled(form, name))
            names << QLatin1String(name);
    }
    return names;
}

// Each test gets its own fake and dialog recorder as fixture members. Because they are built
// before the test body and destroyed after it, both outlive any form that is created as a local in
// the test.
class ViewIdCardInfo : public ::testing::Test {
protected:
    // Shows the form and waits until the reader is listed with its card available.
    void ShowWithReader(TfmViewIdCardInfo& form, const std::string& reader = "Reader A") {
        // Showing the form starts its reader manager. The wait below needs the list to show one
        // reader, that reader to be available, and the event queue to be empty, so every event the
        // form reacts to has already been handled before the test goes on.
        form.show();
        const QString name = QString::fromStdString(reader);
        ASSERT_TRUE(WaitUntil([&] {
            const TPCSCReader* r = form.PCSC().FindReader(name);
            return Child<QListWidget>(form, "ReaderListBox")->count() == 1 && r &&
                   r->State == zv::pcsc::CARD_STATE_AVAILABLE && form.PCSC().Events().Count() == 0;
        })) << Log(form).toStdString();
        // Selecting the row is what lets the form's reader-dependent buttons act on Reader A.
        Child<QListWidget>(form, "ReaderListBox")->setCurrentRow(0);
    }
    void Connect(TfmViewIdCardInfo& form) {
        ASSERT_TRUE(Enabled(form, "btConnect"));
        Child<QPushButton>(form, "btConnect")->click();
        // btRead becoming enabled is the sign that the connection succeeded; the log is printed if
        // it did not.
        ASSERT_TRUE(Enabled(form, "btRead")) << Log(form).toStdString();
    }

    FakePcsc fake;
    zvtest::DialogRecorder messages;
};

TEST_F(ViewIdCardInfo, ComponentsAndCaptions) {
    TfmViewIdCardInfo form;
    EXPECT_EQ(form.objectName(), QStringLiteral("TfmViewIdCardInfo"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ข้อมูลบัตรประจำตัวประชาชน"));
    // The form's help context is kept as a dynamic property with the value 290.
    EXPECT_EQ(form.property("helpContext").toInt(), 290);
    const std::pair<const char*, QString> buttons[] = {
        {"btConnect", QStringLiteral("ติดต่อ")},
        {"btRead", QStringLiteral("อ่าน")},
        {"btSave", QStringLiteral("บันทึก")},
        {"ConnectSharedButton", QStringLiteral("Connect shared")},
        {"ConnectExclusiveButton", QStringLiteral("Connect exclusive")},
        {"ConnectDirectButton", QStringLiteral("Connect direct")},
        {"DisconnectButton", QStringLiteral("Disconnect card")},
        {"TransmitButton", QStringLiteral("Execute command")},
    };
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Child<QPushButton>(form, name)->text(), caption) << name;
    const std::pair<const char*, QString> edits[] = {
        {"edIdNumber", QStringLiteral("เลขประจำตัว")},    {"edThaiInitial", QStringLiteral("ชื่อต้น")},
        {"edThaiName", QStringLiteral("ชื่อตัว")},          {"edThaiSurName", QStringLiteral("ชื่อสกุล")},
        {"edEngInitial", QStringLiteral("ชื่อต้นภาษาอื่น")},  {"edEngName", QStringLiteral("ชื่อตัวภาษาอื่น")},
        {"edEngSurName", QStringLiteral("ชื่อสกุลภาษาอื่น")}, {"edAddrNo", QStringLiteral("เลขที่ ชั้น อาคาร")},
        {"edTork", QStringLiteral("ตรอก ซอย")},          {"edRoad", QStringLiteral("ถนน")},
        {"edTambol", QStringLiteral("แขวง ตำบล")},       {"edAmphor", QStringLiteral("เขต อำเภอ")},
        {"edProvince", QStringLiteral("จังหวัด")},         {"edBirthDate", QStringLiteral("วันเดือนปีเกิด")},
        {"edIssueDate", QStringLiteral("วันออกบัตร")},     {"edExpiryDate", QStringLiteral("วันบัตรหมดอายุ")},
    };
    for (const auto& [name, caption] : edits) {
        auto* edit = Child<QLineEdit>(form, name);
        // Every field is read-only, and some label must have it as buddy and carry the given
        // caption.
        EXPECT_TRUE(edit->isReadOnly()) << name;
        // Each edit's label is its buddy.
        bool labelled = false;
        for (const QLabel* label : form.findChildren<QLabel*>())
            labelled = labelled || (label->buddy() == edit && label->text() == caption);
        EXPECT_TRUE(labelled) << name;
    }
    auto* tabs = Child<QTabWidget>(form, "PageControl1");
    const int infoTab = tabs->indexOf(Child<QWidget>(form, "tsRegisterInfo"));
    const int readerTab = tabs->indexOf(Child<QWidget>(form, "tsSmartCardReader"));
    EXPECT_EQ(tabs->tabText(infoTab), QStringLiteral("รายละเอียด"));
    EXPECT_EQ(tabs->tabText(readerTab), QStringLiteral("รายละเอียดเครื่องอ่านบัตร"));
    // Only the card-data tab is visible; the reader tab is hidden.
    EXPECT_TRUE(tabs->isTabVisible(infoTab));
    EXPECT_FALSE(tabs->isTabVisible(readerTab));
    auto* box = Child<QComboBox>(form, "CommandComboBox");
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), QStringLiteral("FF CA 00 00 00"));
    // The command box's line edit accepts at most 260 characters.
    EXPECT_EQ(box->lineEdit()->maxLength(), 260);
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "LogMemo")->isReadOnly());
    // The photo progress bar stays hidden until a photo is read.
    EXPECT_TRUE(Child<QProgressBar>(form, "ImageProgressBar")->isHidden());
    EXPECT_EQ(Child<QLabel>(form, "Image1")->maximumSize(), QSize(195, 195));
    // Before the form is shown, every control in kAllButtons is disabled.
    EXPECT_TRUE(EnabledButtons(form).isEmpty());
    // Created but never shown: nothing watches.
    EXPECT_FALSE(form.PCSC().Started());
}

TEST_F(ViewIdCardInfo, WithoutTheLibraryOnlyClosingIsLeft) {
    fake.libraryMissing = true;
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    form.show();
    QApplication::processEvents();
    // When the context cannot be established, the log holds that single line and nothing else, no
    // reader is listed, and every control stays disabled. Rejecting the dialog is still possible.
    EXPECT_EQ(Log(form), QStringLiteral("SCardEstablishContext failed."));
    EXPECT_FALSE(form.PCSC().Started());
    EXPECT_EQ(Child<QListWidget>(form, "ReaderListBox")->count(), 0);
    EXPECT_TRUE(EnabledButtons(form).isEmpty());
    form.reject();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// The instance the programs create at start prepares the reader manager without its widgets;
// shown later, it is the same form as one built at once.
TEST_F(ViewIdCardInfo, AStartInstanceBuildsItsWidgetsWhenShown) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    // The OnUse mode creates the manager and sets the help context but builds no child widget. The
    // widgets appear only when the form is first shown.
    TfmViewIdCardInfo form(nullptr, TfmViewIdCardInfo::TWidgets::OnUse);
    EXPECT_NE(form.Manager(), nullptr);
    EXPECT_TRUE(form.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(form.property("helpContext").toInt(), 290);

    ShowWithReader(form);
    {
        // A form built at once is shown alongside, in its own scope, so that both are laid out
        // before their sizes are compared. It is destroyed before the rest of the test.
        TfmViewIdCardInfo atOnce;
        atOnce.show();
        EXPECT_EQ(form.size(), atOnce.size()) << "laid out before it was first shown";
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ข้อมูลบัตรประจำตัวประชาชน"));
    auto* tabs = Child<QTabWidget>(form, "PageControl1");
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(Child<QWidget>(form, "tsSmartCardReader"))));
    EXPECT_FALSE(Child<QProgressBar>(form, "ImageProgressBar")->isVisible());
    EXPECT_TRUE(Log(form).startsWith(QStringLiteral("SCardEstablishContext succeeded.")));
    // Before any connection, only the three connect buttons and btConnect are enabled.
    EXPECT_EQ(EnabledButtons(form),
              (QStringList{QStringLiteral("ConnectSharedButton"), QStringLiteral("ConnectExclusiveButton"),
                           QStringLiteral("ConnectDirectButton"), QStringLiteral("btConnect")}));
    Connect(form);
    Child<QPushButton>(form, "btRead")->click();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(Edit(form, "edIdNumber"), QStringLiteral("3100912345679"));
    Child<QPushButton>(form, "btSave")->click();
    // Saving a successful read closes the form with mrOk.
    EXPECT_EQ(form.result(), zv::mrOk);
}

TEST_F(ViewIdCardInfo, ListsConnectsReadsAndConfirms) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    EXPECT_EQ(EnabledButtons(form),
              (QStringList{QStringLiteral("ConnectSharedButton"), QStringLiteral("ConnectExclusiveButton"),
                           QStringLiteral("ConnectDirectButton"), QStringLiteral("btConnect")}));
    Connect(form);
    // After connecting, that set is swapped for the disconnect, command, transmit and read
    // controls.
    EXPECT_EQ(EnabledButtons(form),
              (QStringList{QStringLiteral("DisconnectButton"), QStringLiteral("CommandComboBox"),
                           QStringLiteral("TransmitButton"), QStringLiteral("btRead")}));
    {
        // The fake's record is cleared under its lock, so only the commands sent by btRead are
        // compared.
        auto lock = fake.Lock();
        fake.apdus.clear();
    }
    Child<QPushButton>(form, "btRead")->click();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    // Exactly the fixed sequence went to the card.
    QStringList sent;
    for (const zvtest::Bytes& apdu : fake.apdus)
        sent << QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(apdu.data()), apdu.size()).toHex());
    // Each APDU is turned into lower-case hex and the list is compared, in order, with
    // CommandSequence(false).
    EXPECT_EQ(sent, TIdCardReading::CommandSequence(false));

    EXPECT_EQ(Edit(form, "edIdNumber"), QStringLiteral("3100912345679"));
    EXPECT_EQ(Edit(form, "edThaiInitial"), QStringLiteral("นาย"));
    EXPECT_EQ(Edit(form, "edThaiName"), QStringLiteral("ทดสอบ"));
    EXPECT_EQ(Edit(form, "edThaiSurName"), QStringLiteral("ใจงาม"));
    EXPECT_EQ(Edit(form, "edEngName"), QStringLiteral("Thotsop"));
    EXPECT_EQ(Edit(form, "edTambol"), QStringLiteral("แขวงจอมพล"));
    // The date edits show the year as the card holds it, while IssueDate returns a Gregorian
    // QDate.
    EXPECT_EQ(Edit(form, "edBirthDate"), QStringLiteral("31/12/2530"));
    EXPECT_EQ(Edit(form, "edExpiryDate"), QStringLiteral("30/12/2570"));
    EXPECT_EQ(form.IdNumber(), QStringLiteral("3100912345679"));
    EXPECT_EQ(form.ThaiInitial() + form.ThaiName() + u" " + form.ThaiSurName(),
              QStringLiteral("นายทดสอบ ใจงาม"));
    EXPECT_EQ(form.AddrNo() + u" " + form.Tork() + u" " + form.Road(),
              QStringLiteral("99/12 ซอยลาดพร้าว 15 ถนนลาดพร้าว"));
    EXPECT_EQ(form.GetProvince(), QStringLiteral("กรุงเทพมหานคร"));
    EXPECT_EQ(form.IssueDate(), QDate(2019, 1, 15));
    // After a successful read, btRead is disabled and only btSave is left to confirm.
    EXPECT_TRUE(Enabled(form, "btSave"));
    EXPECT_FALSE(Enabled(form, "btRead"));

    const QString log = Log(form);
    // Each expected text must appear as a whole line of the log, not just as part of a longer one.
    for (const QString& line :
         {QStringLiteral("SCardEstablishContext succeeded."), QStringLiteral("New reader found: Reader A"),
          QStringLiteral("Card State changed in Reader A to available"),
          QStringLiteral("Card inserted in Reader A"),
          QStringLiteral("ATR = 3B 67 00 00 5A 56 43 41 52 44 31"),
          QStringLiteral("SCardConnect (shared) succeeded."),
          QStringLiteral("Sending APDU to card: 00 A4 04 00 08 A0 00 00 00 54 48 00 01"),
          QStringLiteral("SCardTransmit succeeded."), QStringLiteral("Card response status word: 9000 (OK)"),
          QStringLiteral("Card response status word: 610D (13 response bytes are still available.)"),
          QStringLiteral("Card response data: 33 31 30 30 39 31 32 33 34 35 36 37 39"),
          QStringLiteral("***ID=3100912345679")})
        EXPECT_TRUE(log.split(u'\n').contains(line)) << line.toStdString();

    Child<QPushButton>(form, "btSave")->click();
    EXPECT_EQ(form.result(), 1);
}

TEST_F(ViewIdCardInfo, PulledCardLogsFailedTransmissionsAndShowsTheIdNumberError) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    Connect(form);
    Child<QPushButton>(form, "btRead")->click();
    ASSERT_EQ(Edit(form, "edIdNumber"), QStringLiteral("3100912345679"));
    // The card goes; the next poll disconnects the reader.
    fake.RemoveCard("Reader A");
    // The form's own poll disconnects the reader once the card is gone. The test waits for that
    // instead of disconnecting it itself.
    ASSERT_TRUE(WaitUntil([&] { return !form.PCSC().FindReader(QStringLiteral("Reader A"))->Connected(); }));
    Child<QPlainTextEdit>(form, "LogMemo")->clear();
    // The slot is called directly because btRead is disabled after the first read.
    form.btReadClick();
    const QStringList log = Log(form).split(u'\n');
    const QString failed = QStringLiteral(
        "SCardTransmit failed with error code 80100004 (One or more of the supplied parameters "
        "could not be properly interpreted.)");
    // The failed exchanges use the code Transmit returns when the reader is not connected, as in
    // the PCSC tests. The count of three shows that reading stops after the identity block.
    EXPECT_EQ(log.count(failed), 3) << Log(form).toStdString(); // the identity block only
    EXPECT_TRUE(log.contains(QStringLiteral("***ID=")));
    EXPECT_FALSE(Log(form).contains(QStringLiteral("***Name")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, zv::mtError);
    EXPECT_EQ(messages.last().text, QStringLiteral("อ่านเลขประจำตัวประชาชนจากบัตรไม่ได้"));
    // The edits keep what they showed; nothing to confirm.
    EXPECT_EQ(Edit(form, "edIdNumber"), QStringLiteral("3100912345679"));
    EXPECT_FALSE(Enabled(form, "btSave"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewIdCardInfo, BadCardDataGivesAnErrorBoxNeverACrash) {
    struct Case {
        const char* name;
        std::function<zvtest::Bytes(const zvtest::Bytes&)> respond;
        int transmitsLeft;
        QString message;
    };
    zvtest::ThaiIdentity badDate = zvtest::BangkokIdentity();
    badDate.expiry = QStringLiteral("25701301");
    const auto fromCard = [](const zvtest::ThaiIdentity& who) {
        auto card = std::make_shared<zvtest::SimulatedIdCard>([&] {
            const QByteArray image = zvtest::CardImage(who);
            return zvtest::Bytes(image.begin(), image.end());
        }());
        return [card](const zvtest::Bytes& apdu) {
            return card->Process(apdu);
        };
    };
    // A valid number, then every fetch answers three bytes: a name block of three parts.
    const auto shortAnswers = [](const zvtest::Bytes& apdu) {
        if (apdu.size() >= 5 && apdu[1] == 0xC0 && apdu[4] == 0x0D) {
            zvtest::Bytes id{'3', '1', '0', '0', '9', '1', '2', '3', '4', '5', '6', '7', '9'};
            id.insert(id.end(), {0x90, 0x00});
            return id;
        }
        if (apdu.size() >= 2 && apdu[1] == 0xC0)
            return zvtest::Bytes{'A', '#', 'B', '#', 'C', 0x90, 0x00};
        return zvtest::Bytes{0x61, 0x00};
    };
    // Status words only.
    const auto statusOnly = [](const zvtest::Bytes&) {
        return zvtest::Bytes{0x6A, 0x82};
    };
    // The card's own data, but the identity fetch fails.
    const auto identityFails = [&](const zvtest::ThaiIdentity& who) {
        auto inner = fromCard(who);
        return [inner](const zvtest::Bytes& apdu) {
            if (apdu.size() >= 5 && apdu[1] == 0xC0 && apdu[4] == 0x0D)
                return zvtest::Bytes{0x69, 0x85};
            return inner(apdu);
        };
    };
    const auto withId = [](const QString& id) {
        zvtest::ThaiIdentity who = zvtest::BangkokIdentity();
        who.id = id;
        return who;
    };
    const QString unreadable = QStringLiteral("อ่านเลขประจำตัวประชาชนจากบัตรไม่ได้");
    const QString invalid = QStringLiteral("เลขประจำตัวประชาชนที่อ่านจากบัตรไม่ถูกต้อง");
    // A transmitsLeft of -1 leaves the fake's exchange limit as it is. A limit of 2 or 3 makes the
    // card fail mid-read, and the log must then contain the removed-card failure.
    const Case cases[] = {
        {"expiry month 13", fromCard(badDate), -1, QStringLiteral("Invalid argument to date encode")},
        {"short answers", shortAnswers, -1, QStringLiteral("List index out of bounds (3)")},
        {"status words only", statusOnly, -1, unreadable},
        {"identity fetch fails", identityFails(zvtest::BangkokIdentity()), -1, unreadable},
        {"card removed in the identity block", fromCard(zvtest::BangkokIdentity()), 2, unreadable},
        {"number of NULs", fromCard(withId(QString(13, QChar(0)))), -1, invalid},
        {"number of blanks", fromCard(withId(QString())), -1, invalid},
        {"wrong check digit", fromCard(withId(QStringLiteral("3100912345671"))), -1, invalid},
        {"letter in the number", fromCard(withId(QStringLiteral("31009123456A9"))), -1, invalid},
        {"card removed after the identity block", fromCard(zvtest::BangkokIdentity()), 3,
         QStringLiteral("List index out of bounds (0)")},
    };
    for (const Case& c : cases) {
        FakePcsc local;
        // Each row builds its own fake and its own recorder, so the exchange limit and the
        // recorded boxes of one row cannot leak into the next.
        local.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
        local.readers["Reader A"].respond = c.respond;
        zvtest::DialogRecorder boxes;
        TfmViewIdCardInfo form;
        ShowWithReader(form);
        Connect(form);
        // The limit is set after Connect, so only the read's exchanges count against it.
        local.readers["Reader A"].transmitsLeft = c.transmitsLeft;
        Child<QPushButton>(form, "btRead")->click();
        ASSERT_EQ(boxes.count(), 1) << c.name;
        EXPECT_EQ(boxes.last().text, c.message) << c.name;
        EXPECT_EQ(boxes.last().kind, zv::mtError) << c.name;
        EXPECT_FALSE(Enabled(form, "btSave")) << c.name;
        // Unlike the pulled-card test, these failures leave the number field empty and btSave
        // disabled, with exactly one error box.
        EXPECT_TRUE(Edit(form, "edIdNumber").isEmpty()) << c.name;
        if (c.transmitsLeft >= 0) {
            EXPECT_TRUE(Log(form).contains(
                QStringLiteral("SCardTransmit failed with error code 80100069 (The smart card has been "
                               "removed, so further communication is not possible.)")))
                << c.name;
        }
    }
}

TEST_F(ViewIdCardInfo, WithThePhotoOptionThePhotoIsShown) {
    QImage picture(60, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    zvtest::ThaiIdentity who = zvtest::BangkokIdentity();
    QBuffer buffer(&who.photo);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    fake.AddReader("Reader A", zvtest::CardImage(who));
    TfmViewIdCardInfo form;
    // ReadPhoto is set before the form is shown and read, so the photo data is fetched as part of
    // the same read.
    form.Card().ReadPhoto = true;
    ShowWithReader(form);
    Connect(form);
    Child<QPushButton>(form, "btRead")->click();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(Log(form).contains(QStringLiteral("ImageStream.Size  = 5118")));
    EXPECT_FALSE(Child<QProgressBar>(form, "ImageProgressBar")->isHidden());
    const QPixmap shown = Child<QLabel>(form, "Image1")->pixmap();
    // The 60×80 picture is scaled to fit 195×195 while keeping its aspect ratio: the height
    // becomes 195 and the width 195 × 60 / 80 = 146.25, which gives 146.
    EXPECT_EQ(shown.size(), QSize(146, 195)); // proportional within 195 x 195
}

TEST_F(ViewIdCardInfo, DirectConnectionSendsEscapeCommands) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    fake.controlOutput = QByteArray::fromHex("9000");
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    // On a direct connection, the command box text is sent to the reader with SCardControl using
    // function 3500 instead of being transmitted as an APDU, and the reply is logged as response
    // data.
    form.ConnectDirectButtonClick();
    EXPECT_TRUE(Log(form).contains(QStringLiteral("SCardConnect (direct) succeeded.")));
    auto* box = Child<QComboBox>(form, "CommandComboBox");
    box->setEditText(QStringLiteral("FF CA 00 00 00"));
    EXPECT_TRUE(Enabled(form, "TransmitButton"));
    Child<QPushButton>(form, "TransmitButton")->click();
    const QStringList log = Log(form).split(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Sending Escape command to reader: FF CA 00 00 00")));
    EXPECT_TRUE(log.contains(QStringLiteral("SCardControl succeeded.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Response data: 90 00")));
    EXPECT_EQ(fake.controlCodes.back(), static_cast<DWORD>(0x42000000 + 3500));
    // A command that is already in the list is not added to it a second time.
    EXPECT_EQ(box->count(), 1); // already an item

    form.DisconnectButtonClick();
    EXPECT_TRUE(Log(form).contains(QStringLiteral("SCardDisconnect succeeded.")));
    EXPECT_FALSE(form.PCSC().FindReader(QStringLiteral("Reader A"))->Connected());
    // A connection that fails is logged with its code and text.
    fake.connectResult = static_cast<LONG>(0x8010000B);
    form.ConnectExclusiveButtonClick();
    EXPECT_TRUE(Log(form).contains(
        QStringLiteral("SCardConnect (exclusive) failed with error code 8010000B (The smart card "
                       "cannot be accessed because of other connections outstanding.)")));
}

TEST_F(ViewIdCardInfo, CommandBoxTakesHexOnly) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    Connect(form);
    auto* box = Child<QComboBox>(form, "CommandComboBox");
    QLineEdit* edit = box->lineEdit();
    edit->clear();
    // Typing keeps only hex digits and spaces, upper-cased. "00 a4 xyz 4" loses x, y and z and
    // becomes "00 A4  4". Setting the text directly is filtered the same way: "80bq0 ;g" becomes
    // "80B0 ".
    QTest::keyClicks(edit, QStringLiteral("00 a4 xyz 4"));
    EXPECT_EQ(edit->text(), QStringLiteral("00 A4  4"));
    box->setEditText(QStringLiteral("80bq0 ;g"));
    EXPECT_EQ(edit->text(), QStringLiteral("80B0 "));
    // Leaving the box rewrites the text as bytes.
    box->setEditText(QStringLiteral("0a4"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), QStringLiteral("00 A4"));
    // A new command goes to the top of the list; Enter executes it.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(box->itemText(0), QStringLiteral("00 A4"));
    EXPECT_TRUE(Log(form).contains(QStringLiteral("Sending APDU to card: 00 A4")));
    // A single hex digit is not a whole byte, so Transmit is disabled.
    box->setEditText(QStringLiteral("9"));
    EXPECT_FALSE(Enabled(form, "TransmitButton"));
}

TEST_F(ViewIdCardInfo, SelectedReaderIsDrawnHighlighted) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    auto* list = Child<QListWidget>(form, "ReaderListBox");
    // Rows are 30 pixels high. The colour is sampled one pixel inside the selected row's corner to
    // check that the row is drawn highlighted.
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 30);
    const QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(list->visualItemRect(list->item(0)).topLeft() + QPoint(1, 1)),
              QColor(255, 206, 0));
}

// A handler is installed first as the application's idle handler. While either form exists,
// running the idle step never reaches that handler, even after the first form is freed out of
// creation order. After both forms are gone it is called exactly once, and the original handler is
// put back at the end.
TEST_F(ViewIdCardInfo, TheNewestFormOwnsTheIdleHandlerAndTheOldOneComesBack) {
    int previousCalls = 0;
    const TIdleEvent before = SetApplicationOnIdle([&](bool& done) {
        ++previousCalls;
        done = true;
    });
    {
        auto first = std::make_unique<TfmViewIdCardInfo>();
        auto second = std::make_unique<TfmViewIdCardInfo>();
        RunApplicationIdle();
        EXPECT_EQ(previousCalls, 0);
        // Freed out of creation order: still nothing reaches a freed form.
        first.reset();
        EXPECT_TRUE(RunApplicationIdle());
        EXPECT_EQ(previousCalls, 0);
    }
    EXPECT_TRUE(RunApplicationIdle());
    EXPECT_EQ(previousCalls, 1);
    SetApplicationOnIdle(before);
}

} // namespace
