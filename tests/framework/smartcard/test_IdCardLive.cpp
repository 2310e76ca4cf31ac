// The ID-card form end to end: a private pcscd with the virtual reader driver and simulated
// cards of our own, started and stopped by these tests.
#include "DialogRecorder.h"
#include "IdCardImage.h"
#include "PcscServer.h"
#include "QtPrint.h"
#include "framework/smartcard/ViewIdCardInfo.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using zvtest::PcscServer;

namespace {

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QString EditText(const QWidget& form, const char* name) {
    const auto* edit = form.findChild<QLineEdit*>(QLatin1String(name));
    return edit ? edit->text() : u"<missing %1>"_s.arg(QLatin1String(name));
}

class IdCardLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = PcscServer::DefaultFolder();
        // Read once by the client library: set before any PC/SC call of this process.
        qputenv("PCSCLITE_CSOCK_NAME", PcscServer::SocketPath(s_folder).toUtf8());
    }
    static void TearDownTestSuite() { QDir(s_folder).removeRecursively(); }

    static QString s_folder;
};

QString IdCardLive::s_folder;

// Selects the reader, connects, reads; true when "บันทึก" is enabled after the reading.
bool ReadThrough(TfmViewIdCardInfo& form, const QString& readerName) {
    auto* list = form.findChild<QListWidget*>(u"ReaderListBox"_s);
    const QList<QListWidgetItem*> items = list->findItems(readerName, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    list->setCurrentItem(items.first());
    auto* connectButton = form.findChild<QPushButton*>(u"btConnect"_s);
    auto* readButton = form.findChild<QPushButton*>(u"btRead"_s);
    auto* saveButton = form.findChild<QPushButton*>(u"btSave"_s);
    if (!connectButton->isEnabled())
        return false;
    connectButton->click();
    if (!readButton->isEnabled())
        return false;
    readButton->click();
    return saveButton->isEnabled();
}

TEST_F(IdCardLive, FormListsReadersConnectsAndReadsBothCards) {
    PcscServer server(s_folder);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(zvtest::BangkokIdentity()), &error))
        << error.toStdString();
    ASSERT_TRUE(server.StartCard(1, zvtest::CardImage(zvtest::ProvincialLifetimeIdentity()), &error))
        << error.toStdString();

    zvtest::DialogRecorder messages;
    TfmViewIdCardInfo form;
    form.show();
    const QString reader0 = u"Virtual PCD 00 00"_s;
    const QString reader1 = u"Virtual PCD 00 01"_s;
    const auto cardIn = [&](const QString& name) {
        const TPCSCReader* r = form.PCSC().FindReader(name);
        return r && r->State == zv::pcsc::CARD_STATE_AVAILABLE;
    };
    auto* list = form.findChild<QListWidget*>(u"ReaderListBox"_s);
    ASSERT_TRUE(WaitUntil([&] { return list->count() == 2 && cardIn(reader0) && cardIn(reader1); }, 15000))
        << form.findChild<QPlainTextEdit*>(u"LogMemo"_s)->toPlainText().toStdString()
        << server.Log().right(3000).toStdString();

    ASSERT_TRUE(ReadThrough(form, reader0)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(EditText(form, "edIdNumber"), u"3100912345671"_s);
    EXPECT_EQ(EditText(form, "edThaiInitial"), u"นาย"_s);
    EXPECT_EQ(EditText(form, "edThaiName"), u"ทดสอบ"_s);
    EXPECT_EQ(EditText(form, "edThaiSurName"), u"ใจงาม"_s);
    EXPECT_EQ(EditText(form, "edEngInitial"), u"Mr."_s);
    EXPECT_EQ(EditText(form, "edEngName"), u"Thotsop"_s);
    EXPECT_EQ(EditText(form, "edEngSurName"), u"Jai-ngam"_s);
    EXPECT_EQ(EditText(form, "edAddrNo"), u"99/12"_s);
    EXPECT_EQ(EditText(form, "edTork"), u"ซอยลาดพร้าว 15"_s);
    EXPECT_EQ(EditText(form, "edRoad"), u"ถนนลาดพร้าว"_s);
    EXPECT_EQ(EditText(form, "edTambol"), u"แขวงจอมพล"_s);
    EXPECT_EQ(EditText(form, "edAmphor"), u"เขตจตุจักร"_s);
    EXPECT_EQ(EditText(form, "edProvince"), u"กรุงเทพมหานคร"_s);
    EXPECT_EQ(EditText(form, "edBirthDate"), u"31/12/2530"_s);
    EXPECT_EQ(EditText(form, "edIssueDate"), u"15/01/2562"_s);
    EXPECT_EQ(EditText(form, "edExpiryDate"), u"30/12/2570"_s);
    EXPECT_EQ(form.BirthDate(), QDate(1987, 12, 31));
    EXPECT_EQ(form.GetProvince(), u"กรุงเทพมหานคร"_s);
    // Connected in shared mode from here: the next poll sees the card in use.
    EXPECT_TRUE(WaitUntil(
        [&] { return form.PCSC().FindReader(reader0)->State == zv::pcsc::CARD_STATE_SHARED; }, 3000));

    ASSERT_TRUE(ReadThrough(form, reader1)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(EditText(form, "edIdNumber"), u"1509900123458"_s);
    EXPECT_EQ(EditText(form, "edThaiInitial"), u"นางสาวสมหญิง"_s);
    EXPECT_EQ(EditText(form, "edThaiName"), u"กลาง"_s);
    EXPECT_EQ(EditText(form, "edThaiSurName"), u"ทองดี"_s);
    EXPECT_EQ(EditText(form, "edEngInitial"), u"Miss Somying"_s);
    EXPECT_EQ(EditText(form, "edEngName"), u"Klang"_s);
    EXPECT_EQ(EditText(form, "edEngSurName"), u"Thongdee"_s);
    EXPECT_EQ(EditText(form, "edAddrNo"), u"12/3"_s);
    EXPECT_EQ(EditText(form, "edTork"), u"หมู่ที่ 5"_s);
    EXPECT_EQ(EditText(form, "edRoad"), u"ถนนสุขุมวิท"_s);
    EXPECT_EQ(EditText(form, "edTambol"), u"ตำบลบางพลี"_s);
    EXPECT_EQ(EditText(form, "edAmphor"), u"อำเภอบางพลี"_s);
    EXPECT_EQ(EditText(form, "edProvince"), u"จังหวัดสมุทรปราการ"_s);
    EXPECT_EQ(form.GetProvince(), u"สมุทรปราการ"_s);
    EXPECT_EQ(EditText(form, "edBirthDate"), u"00/03/2495"_s);
    EXPECT_EQ(EditText(form, "edIssueDate"), u"01/06/2560"_s);
    EXPECT_EQ(EditText(form, "edExpiryDate"), u"99/99/9999"_s);
    EXPECT_FALSE(form.BirthDate().isValid());
    EXPECT_FALSE(form.ExpiryDate().isValid());
    EXPECT_EQ(form.IssueDate(), QDate(2017, 6, 1));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();

    const QString log = form.findChild<QPlainTextEdit*>(u"LogMemo"_s)->toPlainText();
    EXPECT_TRUE(log.contains(u"SCardEstablishContext succeeded."_s));
    EXPECT_TRUE(log.contains(u"New reader found: Virtual PCD 00 00"_s));
    EXPECT_TRUE(log.contains(u"Card inserted in Virtual PCD 00 01"_s));
    EXPECT_TRUE(log.contains(u"ATR = 3B 67 00 00 5A 56 43 41 52 44 31"_s));
    EXPECT_TRUE(log.contains(u"SCardConnect (shared) succeeded."_s));
    EXPECT_TRUE(log.contains(u"Card response status word: 610D (13 response bytes are still available.)"_s));
    EXPECT_TRUE(log.contains(u"***ID=1509900123458"_s));

    // The card goes away: the reader reports no card.
    server.StopCard(0);
    EXPECT_TRUE(WaitUntil([&] { return form.PCSC().FindReader(reader0)->State == zv::pcsc::CARD_STATE_NONE; },
                          10000));
}

TEST_F(IdCardLive, TheFormFollowsARestartedDaemon) {
    PcscServer server(s_folder);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(zvtest::BangkokIdentity()), &error))
        << error.toStdString();
    zvtest::DialogRecorder messages;
    TfmViewIdCardInfo form;
    form.show();
    const QString reader0 = u"Virtual PCD 00 00"_s;
    auto* list = form.findChild<QListWidget*>(u"ReaderListBox"_s);
    const auto cardIn = [&] {
        const TPCSCReader* r = form.PCSC().FindReader(reader0);
        return r && r->State == zv::pcsc::CARD_STATE_AVAILABLE;
    };
    ASSERT_TRUE(WaitUntil(cardIn, 15000)) << server.Log().right(3000).toStdString();

    server.Stop();
    ASSERT_TRUE(WaitUntil([&] { return list->count() == 0; }, 10000));
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(zvtest::ProvincialLifetimeIdentity()), &error))
        << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return list->count() == 2 && cardIn(); }, 15000))
        << form.findChild<QPlainTextEdit*>(u"LogMemo"_s)->toPlainText().toStdString();
    ASSERT_TRUE(ReadThrough(form, reader0)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(EditText(form, "edIdNumber"), u"1509900123458"_s);
    const QString log = form.findChild<QPlainTextEdit*>(u"LogMemo"_s)->toPlainText();
    EXPECT_TRUE(log.contains(u"Reader removed: Virtual PCD 00 00"_s));
}

TEST_F(IdCardLive, WithoutTheDaemonTheFormShowsTheServiceFailure) {
    // No daemon behind the socket path of this process.
    ASSERT_FALSE(QFileInfo::exists(PcscServer::SocketPath(s_folder)));
    TfmViewIdCardInfo form;
    form.show();
    QApplication::processEvents();
    const QString log = form.findChild<QPlainTextEdit*>(u"LogMemo"_s)->toPlainText();
    EXPECT_EQ(log, u"SCardEstablishContext failed."_s);
    EXPECT_FALSE(form.PCSC().Valid());
    EXPECT_EQ(form.findChild<QListWidget*>(u"ReaderListBox"_s)->count(), 0);
    for (const char* name : {"btConnect", "btRead", "btSave", "ConnectSharedButton", "ConnectExclusiveButton",
                             "ConnectDirectButton", "DisconnectButton", "TransmitButton"})
        EXPECT_FALSE(form.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
}

} // namespace
