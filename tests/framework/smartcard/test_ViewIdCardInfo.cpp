// The ID-card form against a PC/SC function table of our own (no daemon).
#include "DialogRecorder.h"
#include "FakePcsc.h"
#include "IdCardImage.h"
#include "QtPrint.h"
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

using namespace Qt::StringLiterals;
using zvtest::FakePcsc;

namespace {

bool WaitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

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

class ViewIdCardInfo : public ::testing::Test {
protected:
    // Shows the form and waits until the reader is listed with its card available.
    void ShowWithReader(TfmViewIdCardInfo& form, const std::string& reader = "Reader A") {
        form.show();
        const QString name = QString::fromStdString(reader);
        ASSERT_TRUE(WaitUntil([&] {
            const TPCSCReader* r = form.PCSC().FindReader(name);
            return Child<QListWidget>(form, "ReaderListBox")->count() == 1 && r &&
                   r->State == zv::pcsc::CARD_STATE_AVAILABLE && form.PCSC().Events().Count() == 0;
        })) << Log(form).toStdString();
        Child<QListWidget>(form, "ReaderListBox")->setCurrentRow(0);
    }
    void Connect(TfmViewIdCardInfo& form) {
        ASSERT_TRUE(Enabled(form, "btConnect"));
        Child<QPushButton>(form, "btConnect")->click();
        ASSERT_TRUE(Enabled(form, "btRead")) << Log(form).toStdString();
    }

    FakePcsc fake;
    zvtest::DialogRecorder messages;
};

TEST_F(ViewIdCardInfo, ComponentsAndCaptions) {
    TfmViewIdCardInfo form;
    EXPECT_EQ(form.objectName(), u"TfmViewIdCardInfo"_s);
    EXPECT_EQ(form.windowTitle(), u"ข้อมูลบัตรประจำตัวประชาชน"_s);
    EXPECT_EQ(form.property("helpContext").toInt(), 290);
    const std::pair<const char*, QString> buttons[] = {
        {"btConnect", u"ติดต่อ"_s},
        {"btRead", u"อ่าน"_s},
        {"btSave", u"บันทึก"_s},
        {"ConnectSharedButton", u"Connect shared"_s},
        {"ConnectExclusiveButton", u"Connect exclusive"_s},
        {"ConnectDirectButton", u"Connect direct"_s},
        {"DisconnectButton", u"Disconnect card"_s},
        {"TransmitButton", u"Execute command"_s},
    };
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Child<QPushButton>(form, name)->text(), caption) << name;
    const std::pair<const char*, QString> edits[] = {
        {"edIdNumber", u"เลขประจำตัว"_s},    {"edThaiInitial", u"ชื่อต้น"_s},
        {"edThaiName", u"ชื่อตัว"_s},          {"edThaiSurName", u"ชื่อสกุล"_s},
        {"edEngInitial", u"ชื่อต้นภาษาอื่น"_s},  {"edEngName", u"ชื่อตัวภาษาอื่น"_s},
        {"edEngSurName", u"ชื่อสกุลภาษาอื่น"_s}, {"edAddrNo", u"เลขที่ ชั้น อาคาร"_s},
        {"edTork", u"ตรอก ซอย"_s},          {"edRoad", u"ถนน"_s},
        {"edTambol", u"แขวง ตำบล"_s},       {"edAmphor", u"เขต อำเภอ"_s},
        {"edProvince", u"จังหวัด"_s},         {"edBirthDate", u"วันเดือนปีเกิด"_s},
        {"edIssueDate", u"วันออกบัตร"_s},     {"edExpiryDate", u"วันบัตรหมดอายุ"_s},
    };
    for (const auto& [name, caption] : edits) {
        auto* edit = Child<QLineEdit>(form, name);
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
    EXPECT_EQ(tabs->tabText(infoTab), u"รายละเอียด"_s);
    EXPECT_EQ(tabs->tabText(readerTab), u"รายละเอียดเครื่องอ่านบัตร"_s);
    EXPECT_TRUE(tabs->isTabVisible(infoTab));
    EXPECT_FALSE(tabs->isTabVisible(readerTab));
    auto* box = Child<QComboBox>(form, "CommandComboBox");
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), u"FF CA 00 00 00"_s);
    EXPECT_EQ(box->lineEdit()->maxLength(), 260);
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "LogMemo")->isReadOnly());
    EXPECT_TRUE(Child<QProgressBar>(form, "ImageProgressBar")->isHidden());
    EXPECT_EQ(Child<QLabel>(form, "Image1")->maximumSize(), QSize(195, 195));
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
    EXPECT_EQ(Log(form), u"SCardEstablishContext failed."_s);
    EXPECT_FALSE(form.PCSC().Started());
    EXPECT_EQ(Child<QListWidget>(form, "ReaderListBox")->count(), 0);
    EXPECT_TRUE(EnabledButtons(form).isEmpty());
    form.reject();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(ViewIdCardInfo, ListsConnectsReadsAndConfirms) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    EXPECT_EQ(EnabledButtons(form), (QStringList{u"ConnectSharedButton"_s, u"ConnectExclusiveButton"_s,
                                                 u"ConnectDirectButton"_s, u"btConnect"_s}));
    Connect(form);
    EXPECT_EQ(EnabledButtons(form),
              (QStringList{u"DisconnectButton"_s, u"CommandComboBox"_s, u"TransmitButton"_s, u"btRead"_s}));
    {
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
    EXPECT_EQ(sent, TIdCardReading::CommandSequence(false));

    EXPECT_EQ(Edit(form, "edIdNumber"), u"3100912345671"_s);
    EXPECT_EQ(Edit(form, "edThaiInitial"), u"นาย"_s);
    EXPECT_EQ(Edit(form, "edThaiName"), u"ทดสอบ"_s);
    EXPECT_EQ(Edit(form, "edThaiSurName"), u"ใจงาม"_s);
    EXPECT_EQ(Edit(form, "edEngName"), u"Thotsop"_s);
    EXPECT_EQ(Edit(form, "edTambol"), u"แขวงจอมพล"_s);
    EXPECT_EQ(Edit(form, "edBirthDate"), u"31/12/2530"_s);
    EXPECT_EQ(Edit(form, "edExpiryDate"), u"30/12/2570"_s);
    EXPECT_EQ(form.IdNumber(), u"3100912345671"_s);
    EXPECT_EQ(form.ThaiInitial() + form.ThaiName() + u" " + form.ThaiSurName(), u"นายทดสอบ ใจงาม"_s);
    EXPECT_EQ(form.AddrNo() + u" " + form.Tork() + u" " + form.Road(), u"99/12 ซอยลาดพร้าว 15 ถนนลาดพร้าว"_s);
    EXPECT_EQ(form.GetProvince(), u"กรุงเทพมหานคร"_s);
    EXPECT_EQ(form.IssueDate(), QDate(2019, 1, 15));
    EXPECT_TRUE(Enabled(form, "btSave"));
    EXPECT_FALSE(Enabled(form, "btRead"));

    const QString log = Log(form);
    for (const QString& line :
         {u"SCardEstablishContext succeeded."_s, u"New reader found: Reader A"_s,
          u"Card State changed in Reader A to available"_s, u"Card inserted in Reader A"_s,
          u"ATR = 3B 67 00 00 5A 56 43 41 52 44 31"_s, u"SCardConnect (shared) succeeded."_s,
          u"Sending APDU to card: 00 A4 04 00 08 A0 00 00 00 54 48 00 01"_s, u"SCardTransmit succeeded."_s,
          u"Card response status word: 9000 (OK)"_s,
          u"Card response status word: 610D (13 response bytes are still available.)"_s,
          u"Card response data: 33 31 30 30 39 31 32 33 34 35 36 37 31"_s, u"***ID=3100912345671"_s})
        EXPECT_TRUE(log.split(u'\n').contains(line)) << line.toStdString();

    Child<QPushButton>(form, "btSave")->click();
    EXPECT_EQ(form.result(), 1);
}

TEST_F(ViewIdCardInfo, PulledCardLogsFailedTransmissionsAndShowsTheIndexError) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    Connect(form);
    Child<QPushButton>(form, "btRead")->click();
    ASSERT_EQ(Edit(form, "edIdNumber"), u"3100912345671"_s);
    // The card goes; the next poll disconnects the reader.
    fake.RemoveCard("Reader A");
    ASSERT_TRUE(WaitUntil([&] { return !form.PCSC().FindReader(u"Reader A"_s)->Connected(); }));
    Child<QPlainTextEdit>(form, "LogMemo")->clear();
    form.btReadClick();
    const QStringList log = Log(form).split(u'\n');
    const QString failed =
        u"SCardTransmit failed with error code 80100004 (One or more of the supplied parameters "
        "could not be properly interpreted.)"_s;
    EXPECT_EQ(log.count(failed), 6) << Log(form).toStdString(); // identity and name blocks
    EXPECT_FALSE(Log(form).contains(u"***Address"_s));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, zv::mtError);
    EXPECT_EQ(messages.last().text, u"List index out of bounds (0)"_s);
    // The edits keep what they showed; nothing to confirm.
    EXPECT_EQ(Edit(form, "edIdNumber"), u"3100912345671"_s);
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
    badDate.expiry = u"25701301"_s;
    const auto fromCard = [](const zvtest::ThaiIdentity& who) {
        auto card = std::make_shared<zvtest::SimulatedIdCard>([&] {
            const QByteArray image = zvtest::CardImage(who);
            return zvtest::Bytes(image.begin(), image.end());
        }());
        return [card](const zvtest::Bytes& apdu) {
            return card->Process(apdu);
        };
    };
    // Every fetch answers three bytes: a name block of three parts.
    const auto shortAnswers = [](const zvtest::Bytes& apdu) {
        if (apdu.size() >= 2 && apdu[1] == 0xC0)
            return zvtest::Bytes{'A', '#', 'B', '#', 'C', 0x90, 0x00};
        return zvtest::Bytes{0x61, 0x00};
    };
    // Status words only.
    const auto statusOnly = [](const zvtest::Bytes&) {
        return zvtest::Bytes{0x6A, 0x82};
    };
    const Case cases[] = {
        {"expiry month 13", fromCard(badDate), -1, u"Invalid argument to date encode"_s},
        {"short answers", shortAnswers, -1, u"List index out of bounds (3)"_s},
        {"status words only", statusOnly, -1, u"List index out of bounds (0)"_s},
        {"card removed after the identity block", fromCard(zvtest::BangkokIdentity()), 3,
         u"List index out of bounds (0)"_s},
    };
    for (const Case& c : cases) {
        FakePcsc local;
        local.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
        local.readers["Reader A"].respond = c.respond;
        zvtest::DialogRecorder boxes;
        TfmViewIdCardInfo form;
        ShowWithReader(form);
        Connect(form);
        local.readers["Reader A"].transmitsLeft = c.transmitsLeft;
        Child<QPushButton>(form, "btRead")->click();
        ASSERT_EQ(boxes.count(), 1) << c.name;
        EXPECT_EQ(boxes.last().text, c.message) << c.name;
        EXPECT_EQ(boxes.last().kind, zv::mtError) << c.name;
        EXPECT_FALSE(Enabled(form, "btSave")) << c.name;
        EXPECT_TRUE(Edit(form, "edIdNumber").isEmpty()) << c.name;
        if (c.transmitsLeft >= 0) {
            EXPECT_TRUE(
                Log(form).contains(u"SCardTransmit failed with error code 80100069 (The smart card has been "
                                   "removed, so further communication is not possible.)"_s))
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
    form.Card().ReadPhoto = true;
    ShowWithReader(form);
    Connect(form);
    Child<QPushButton>(form, "btRead")->click();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(Log(form).contains(u"ImageStream.Size  = 5118"_s));
    EXPECT_FALSE(Child<QProgressBar>(form, "ImageProgressBar")->isHidden());
    const QPixmap shown = Child<QLabel>(form, "Image1")->pixmap();
    EXPECT_EQ(shown.size(), QSize(146, 195)); // proportional within 195 x 195
}

TEST_F(ViewIdCardInfo, DirectConnectionSendsEscapeCommands) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    fake.controlOutput = QByteArray::fromHex("9000");
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    form.ConnectDirectButtonClick();
    EXPECT_TRUE(Log(form).contains(u"SCardConnect (direct) succeeded."_s));
    auto* box = Child<QComboBox>(form, "CommandComboBox");
    box->setEditText(u"FF CA 00 00 00"_s);
    EXPECT_TRUE(Enabled(form, "TransmitButton"));
    Child<QPushButton>(form, "TransmitButton")->click();
    const QStringList log = Log(form).split(u'\n');
    EXPECT_TRUE(log.contains(u"Sending Escape command to reader: FF CA 00 00 00"_s));
    EXPECT_TRUE(log.contains(u"SCardControl succeeded."_s));
    EXPECT_TRUE(log.contains(u"Response data: 90 00"_s));
    EXPECT_EQ(fake.controlCodes.back(), static_cast<DWORD>(0x42000000 + 3500));
    EXPECT_EQ(box->count(), 1); // already an item

    form.DisconnectButtonClick();
    EXPECT_TRUE(Log(form).contains(u"SCardDisconnect succeeded."_s));
    EXPECT_FALSE(form.PCSC().FindReader(u"Reader A"_s)->Connected());
    // A connection that fails is logged with its code and text.
    fake.connectResult = static_cast<LONG>(0x8010000B);
    form.ConnectExclusiveButtonClick();
    EXPECT_TRUE(
        Log(form).contains(u"SCardConnect (exclusive) failed with error code 8010000B (The smart card "
                           "cannot be accessed because of other connections outstanding.)"_s));
}

TEST_F(ViewIdCardInfo, CommandBoxTakesHexOnly) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    Connect(form);
    auto* box = Child<QComboBox>(form, "CommandComboBox");
    QLineEdit* edit = box->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, u"00 a4 xyz 4"_s);
    EXPECT_EQ(edit->text(), u"00 A4  4"_s);
    box->setEditText(u"80bq0 ;g"_s);
    EXPECT_EQ(edit->text(), u"80B0 "_s);
    // Leaving the box rewrites the text as bytes.
    box->setEditText(u"0a4"_s);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), u"00 A4"_s);
    // A new command goes to the top of the list; Enter executes it.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(box->itemText(0), u"00 A4"_s);
    EXPECT_TRUE(Log(form).contains(u"Sending APDU to card: 00 A4"_s));
    box->setEditText(u"9"_s);
    EXPECT_FALSE(Enabled(form, "TransmitButton"));
}

TEST_F(ViewIdCardInfo, SelectedReaderIsDrawnHighlighted) {
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TfmViewIdCardInfo form;
    ShowWithReader(form);
    auto* list = Child<QListWidget>(form, "ReaderListBox");
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 30);
    const QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(list->visualItemRect(list->item(0)).topLeft() + QPoint(1, 1)),
              QColor(255, 206, 0));
}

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
