// The ID-card form end to end: a private pcscd with the virtual reader driver and simulated
// cards of our own, started and stopped by these tests.
#include "DialogRecorder.h"
#include "IdCardImage.h"
#include "PcscServer.h"
#include "QtPrint.h"
#include "WaitUntil.h"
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

using zvtest::PcscServer;
using zvtest::WaitUntil;

namespace {

// Waits end when what they wait for happens; a loaded machine may take long to get there.
constexpr int kDeadlineMs = 60000;

// The form's log text, added to failure output to show what the form saw.
QString LogText(const QWidget& form) {
    return form.findChild<QPlainTextEdit*>(QStringLiteral("LogMemo"))->toPlainText();
}

// Gives a "<missing name>" text in place of an edit that is not found, so an expectation on it
// fails by showing that text rather than crashing.
QString EditText(const QWidget& form, const char* name) {
    const auto* edit = form.findChild<QLineEdit*>(QLatin1String(name));
    return edit ? edit->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// All tests share one folder and socket path for the private daemon; each test starts and stops
// its own daemon in it.
class IdCardLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = PcscServer::DefaultFolder();
        // Read once by the client library: set before any PC/SC call of this process.
        qputenv("PCSCLITE_CSOCK_NAME", PcscServer::SocketPath(s_folder).toUtf8());
    }
    // Removes the folder and whatever the daemons left in it, once every test of the suite has
    // run.
    static void TearDownTestSuite() { QDir(s_folder).removeRecursively(); }

    static QString s_folder;
};

// The suite's folder, set once in SetUpTestSuite.
QString IdCardLive::s_folder;

// Selects the reader, connects, reads; true when "บันทึก" is enabled after the reading.
bool ReadThrough(TfmViewIdCardInfo& form, const QString& readerName) {
    // Goes through the form's own buttons in the order a user would: select the reader, Connect,
    // Read. It returns false at the first step that cannot proceed: the reader is not listed, or a
    // button is disabled.
    auto* list = form.findChild<QListWidget*>(QStringLiteral("ReaderListBox"));
    const QList<QListWidgetItem*> items = list->findItems(readerName, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    list->setCurrentItem(items.first());
    auto* connectButton = form.findChild<QPushButton*>(QStringLiteral("btConnect"));
    auto* readButton = form.findChild<QPushButton*>(QStringLiteral("btRead"));
    auto* saveButton = form.findChild<QPushButton*>(QStringLiteral("btSave"));
    // Each button is checked before it is clicked, so a step the form refuses gives false instead
    // of a click that is ignored.
    if (!connectButton->isEnabled())
        return false;
    connectButton->click();
    if (!readButton->isEnabled())
        return false;
    readButton->click();
    // The save button's state is the result, since the form enables it only after a reading it
    // accepts.
    return saveButton->isEnabled();
}

TEST_F(IdCardLive, FormListsReadersConnectsAndReadsBothCards) {
    PcscServer server(s_folder);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    // Cards in slots 0 and 1 are looked up below as the readers "Virtual PCD 00 00" and "Virtual
    // PCD 00 01".
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(zvtest::BangkokIdentity()), &error))
        << error.toStdString();
    ASSERT_TRUE(server.StartCard(1, zvtest::CardImage(zvtest::ProvincialLifetimeIdentity()), &error))
        << error.toStdString();

    zvtest::DialogRecorder messages;
    TfmViewIdCardInfo form;
    form.show();
    const QString reader0 = QStringLiteral("Virtual PCD 00 00");
    const QString reader1 = QStringLiteral("Virtual PCD 00 01");
    // A reader counts only once the form's polling reports it as available; before it is listed,
    // FindReader gives null.
    const auto cardIn = [&](const QString& name) {
        const TPCSCReader* r = form.PCSC().FindReader(name);
        return r && r->State == zv::pcsc::CARD_STATE_AVAILABLE;
    };
    auto* list = form.findChild<QListWidget*>(QStringLiteral("ReaderListBox"));
    // Waits for the list and both card states together, since the readers can be listed before
    // their card states arrive; a timeout prints the form log and the last 3000 characters of the
    // daemon log.
    ASSERT_TRUE(
        WaitUntil([&] { return list->count() == 2 && cardIn(reader0) && cardIn(reader1); }, kDeadlineMs))
        << LogText(form).toStdString() << server.Log().right(3000).toStdString();

    // On failure, the recorded message boxes explain why the form refused.
    ASSERT_TRUE(ReadThrough(form, reader0)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(EditText(form, "edIdNumber"), QStringLiteral("3100912345679"));
    EXPECT_EQ(EditText(form, "edThaiInitial"), QStringLiteral("นาย"));
    EXPECT_EQ(EditText(form, "edThaiName"), QStringLiteral("ทดสอบ"));
    EXPECT_EQ(EditText(form, "edThaiSurName"), QStringLiteral("ใจงาม"));
    EXPECT_EQ(EditText(form, "edEngInitial"), QStringLiteral("Mr."));
    EXPECT_EQ(EditText(form, "edEngName"), QStringLiteral("Thotsop"));
    EXPECT_EQ(EditText(form, "edEngSurName"), QStringLiteral("Jai-ngam"));
    EXPECT_EQ(EditText(form, "edAddrNo"), QStringLiteral("99/12"));
    EXPECT_EQ(EditText(form, "edTork"), QStringLiteral("ซอยลาดพร้าว 15"));
    EXPECT_EQ(EditText(form, "edRoad"), QStringLiteral("ถนนลาดพร้าว"));
    EXPECT_EQ(EditText(form, "edTambol"), QStringLiteral("แขวงจอมพล"));
    EXPECT_EQ(EditText(form, "edAmphor"), QStringLiteral("เขตจตุจักร"));
    EXPECT_EQ(EditText(form, "edProvince"), QStringLiteral("กรุงเทพมหานคร"));
    // The edits show Buddhist-era years while the date accessors give Gregorian ones: 2530 - 543 =
    // 1987.
    EXPECT_EQ(EditText(form, "edBirthDate"), QStringLiteral("31/12/2530"));
    EXPECT_EQ(EditText(form, "edIssueDate"), QStringLiteral("15/01/2562"));
    EXPECT_EQ(EditText(form, "edExpiryDate"), QStringLiteral("30/12/2570"));
    EXPECT_EQ(form.BirthDate(), QDate(1987, 12, 31));
    EXPECT_EQ(form.GetProvince(), QStringLiteral("กรุงเทพมหานคร"));
    // Connected in shared mode from here: the next poll sees the card in use.
    EXPECT_TRUE(WaitUntil(
        [&] { return form.PCSC().FindReader(reader0)->State == zv::pcsc::CARD_STATE_SHARED; }, kDeadlineMs));

    ASSERT_TRUE(ReadThrough(form, reader1)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(EditText(form, "edIdNumber"), QStringLiteral("1509900123453"));
    // This card's name block has a middle part, so the prefix fields hold prefix and first name
    // together: Thai without a space, English with one.
    EXPECT_EQ(EditText(form, "edThaiInitial"), QStringLiteral("นางสาวสมหญิง"));
    EXPECT_EQ(EditText(form, "edThaiName"), QStringLiteral("กลาง"));
    EXPECT_EQ(EditText(form, "edThaiSurName"), QStringLiteral("ทองดี"));
    EXPECT_EQ(EditText(form, "edEngInitial"), QStringLiteral("Miss Somying"));
    EXPECT_EQ(EditText(form, "edEngName"), QStringLiteral("Klang"));
    EXPECT_EQ(EditText(form, "edEngSurName"), QStringLiteral("Thongdee"));
    EXPECT_EQ(EditText(form, "edAddrNo"), QStringLiteral("12/3"));
    EXPECT_EQ(EditText(form, "edTork"), QStringLiteral("หมู่ที่ 5"));
    EXPECT_EQ(EditText(form, "edRoad"), QStringLiteral("ถนนสุขุมวิท"));
    EXPECT_EQ(EditText(form, "edTambol"), QStringLiteral("ตำบลบางพลี"));
    EXPECT_EQ(EditText(form, "edAmphor"), QStringLiteral("อำเภอบางพลี"));
    EXPECT_EQ(EditText(form, "edProvince"), QStringLiteral("จังหวัดสมุทรปราการ"));
    // GetProvince drops the leading จังหวัด that edProvince keeps, while กรุงเทพมหานคร above comes
    // back whole.
    EXPECT_EQ(form.GetProvince(), QStringLiteral("สมุทรปราการ"));
    // Day 00 and the lifetime 99/99/9999 are shown as the card holds them; the matching date
    // accessors give invalid dates rather than errors.
    EXPECT_EQ(EditText(form, "edBirthDate"), QStringLiteral("00/03/2495"));
    EXPECT_EQ(EditText(form, "edIssueDate"), QStringLiteral("01/06/2560"));
    EXPECT_EQ(EditText(form, "edExpiryDate"), QStringLiteral("99/99/9999"));
    EXPECT_FALSE(form.BirthDate().isValid());
    EXPECT_FALSE(form.ExpiryDate().isValid());
    // 2560 - 543 = 2017.
    EXPECT_EQ(form.IssueDate(), QDate(2017, 6, 1));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();

    // Card events reach the log when the application is idle, after the readers are listed.
    EXPECT_TRUE(WaitUntil(
        [&] { return LogText(form).contains(QStringLiteral("Card inserted in Virtual PCD 00 01")); },
        kDeadlineMs))
        << LogText(form).toStdString();
    // The lines checked below come from the context set-up, the reader listing, the ATR, the
    // shared connection, the response, and the ID read from the second card.
    const QString log = LogText(form);
    EXPECT_TRUE(log.contains(QStringLiteral("SCardEstablishContext succeeded.")));
    EXPECT_TRUE(log.contains(QStringLiteral("New reader found: Virtual PCD 00 00")));
    EXPECT_TRUE(log.contains(QStringLiteral("ATR = 3B 67 00 00 5A 56 43 41 52 44 31")));
    EXPECT_TRUE(log.contains(QStringLiteral("SCardConnect (shared) succeeded.")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Card response status word: 610D (13 response bytes are still available.)")));
    EXPECT_TRUE(log.contains(QStringLiteral("***ID=1509900123453")));

    // The card goes away: the reader reports no card.
    server.StopCard(0);
    // Stopping the card in slot 0 is seen by the polling as no card in that reader.
    EXPECT_TRUE(WaitUntil([&] { return form.PCSC().FindReader(reader0)->State == zv::pcsc::CARD_STATE_NONE; },
                          kDeadlineMs));
}

// The form keeps polling across a daemon restart, so the reader list empties while the daemon is
// down and fills again once it is back.
TEST_F(IdCardLive, TheFormFollowsARestartedDaemon) {
    PcscServer server(s_folder);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(zvtest::BangkokIdentity()), &error))
        << error.toStdString();
    zvtest::DialogRecorder messages;
    TfmViewIdCardInfo form;
    form.show();
    const QString reader0 = QStringLiteral("Virtual PCD 00 00");
    auto* list = form.findChild<QListWidget*>(QStringLiteral("ReaderListBox"));
    const auto cardIn = [&] {
        const TPCSCReader* r = form.PCSC().FindReader(reader0);
        return r && r->State == zv::pcsc::CARD_STATE_AVAILABLE;
    };
    ASSERT_TRUE(WaitUntil(cardIn, kDeadlineMs)) << server.Log().right(3000).toStdString();

    // With the daemon gone, the reader list is expected to empty.
    server.Stop();
    ASSERT_TRUE(WaitUntil([&] { return list->count() == 0; }, kDeadlineMs));
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(zvtest::ProvincialLifetimeIdentity()), &error))
        << error.toStdString();
    // Both readers are listed again, but only slot 0 has a card, so cardIn checks reader0 alone.
    ASSERT_TRUE(WaitUntil([&] { return list->count() == 2 && cardIn(); }, kDeadlineMs))
        << LogText(form).toStdString();
    // The new card's number shows that the form reads from the restarted daemon.
    ASSERT_TRUE(ReadThrough(form, reader0)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(EditText(form, "edIdNumber"), QStringLiteral("1509900123453"));
    // The daemon stop is also expected to be logged as the reader's removal.
    EXPECT_TRUE(
        WaitUntil([&] { return LogText(form).contains(QStringLiteral("Reader removed: Virtual PCD 00 00")); },
                  kDeadlineMs))
        << LogText(form).toStdString();
}

// A card whose identity block holds no citizen number (here NULs) gives an error, never a
// reading to save.
TEST_F(IdCardLive, CardWithoutAValidNumberCannotBeSaved) {
    PcscServer server(s_folder);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    // Copies a valid identity and changes only its number, so the number alone is what the form
    // rejects.
    zvtest::ThaiIdentity blank = zvtest::BangkokIdentity();
    blank.id = QString(13, QChar(0));
    ASSERT_TRUE(server.StartCard(0, zvtest::CardImage(blank), &error)) << error.toStdString();
    zvtest::DialogRecorder messages;
    TfmViewIdCardInfo form;
    form.show();
    const QString reader0 = QStringLiteral("Virtual PCD 00 00");
    ASSERT_TRUE(WaitUntil(
        [&] {
            const TPCSCReader* r = form.PCSC().FindReader(reader0);
            return r && r->State == zv::pcsc::CARD_STATE_AVAILABLE;
        },
        kDeadlineMs))
        << server.Log().right(3000).toStdString();
    // Save stays disabled and exactly one message box appears, carrying the form's invalid-number
    // text.
    EXPECT_FALSE(ReadThrough(form, reader0));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("เลขประจำตัวประชาชนที่อ่านจากบัตรไม่ถูกต้อง"));
    // Both the edit and IdNumber stay empty, so nothing from the rejected card remains to be
    // saved.
    EXPECT_TRUE(EditText(form, "edIdNumber").isEmpty());
    EXPECT_TRUE(form.IdNumber().isEmpty());
}

TEST_F(IdCardLive, WithoutTheDaemonTheFormShowsTheServiceFailure) {
    // No daemon behind the socket path of this process.
    ASSERT_FALSE(QFileInfo::exists(PcscServer::SocketPath(s_folder)));
    // No daemon has been started in this test.
    TfmViewIdCardInfo form;
    form.show();
    // One pass of the event loop gives the form the chance to try to establish its context and log
    // the failure.
    QApplication::processEvents();
    EXPECT_EQ(LogText(form), QStringLiteral("SCardEstablishContext failed."));
    EXPECT_FALSE(form.PCSC().Valid());
    EXPECT_EQ(form.findChild<QListWidget*>(QStringLiteral("ReaderListBox"))->count(), 0);
    // With no context, every action button stays disabled.
    for (const char* name : {"btConnect", "btRead", "btSave", "ConnectSharedButton", "ConnectExclusiveButton",
                             "ConnectDirectButton", "DisconnectButton", "TransmitButton"})
        EXPECT_FALSE(form.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
}

} // namespace
