// The picker on the demo head office and branch: search, load, cache and copy to the branch; its
// settings dialog and the statement trace window.

#include "DemoConnect.h"
#include "addrpick/Addr0001.h"
#include "addrpick/Addr0002.h"
#include "addrpick/AddrPick.h"
#include "addrpick/ShowSQLTrace.h"
#include "framework/data/DataM.h"
#include "framework/keys/ZvGkIntf.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlMonitor.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using zvtest::DemoConnect;
using zvtest::Dialect;

// The design rectangle is kept at 800x600 and scaled by 1.28 at 1024x768, with fractions dropped:
// 20 becomes 25.6 then 25, 264 becomes 337.92 then 337.
TEST(AddrPickScale, DesignMeasuresFollowTheScreen) {
    const QRect design(10, 20, 605, 264);
    EXPECT_EQ(TfmAddr0001::ScaleToScreen(design, 800, 600), design);
    EXPECT_EQ(TfmAddr0001::ScaleToScreen(design, 1024, 768), QRect(12, 25, 774, 337));
}

namespace {

// Runs each test once per dialect, each with a fresh temporary environment, two demo connections,
// a ZAddress.ini naming them, a data module and a picker on its connection.
class Picker : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        connect =
            std::make_unique<DemoConnect>(env, GetParam(),
                                          std::vector<std::pair<QString, QString>>{
                                              {QStringLiteral("HeadOffice"), QStringLiteral("headoffice")},
                                              {QStringLiteral("Branch"), QStringLiteral("branch")}});
        ASSERT_TRUE(connect->ok());
        ExePath = env.programDir() + u'/';
        // The program folder must exist before ZAddress.ini is written into it.
        QDir().mkpath(ExePath);
        // Written before ReadSettings so the picker takes these two names.
        writeConfig(QStringLiteral("HeadOffice"), QStringLiteral("Branch"));
        dm = std::make_unique<TdmZuvel>();
        picker = std::make_unique<TAddrPicker>(dm->ZuvelConnection);
        picker->ReadSettings();
        // Setup must show no dialog; any texts shown are printed on failure.
        ASSERT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    }
    void TearDown() override {
        // The result set is closed first, then the picker, then the data module whose connection
        // the picker was built on.
        address.Close();
        picker.reset();
        dm.reset();
    }

    void writeConfig(const QString& head, const QString& branch) {
        zv::TIniFile ini(ExePath + QStringLiteral("ZAddress.ini"));
        WriteZAddressConfig(ini, {head, branch});
    }
    // On the branch database, through a connection of its own.
    void branchExec(const QString& sql) { connect->open(QStringLiteral("Branch"))->ExecuteDirect(sql); }
    QString branchValue(const QString& sql) {
        auto conn = connect->open(QStringLiteral("Branch"));
        zv::TSQLQuery q(conn.get());
        q.SetSQLText(sql);
        q.Open();
        return q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
    }

    // Declared first, so it is destroyed after every other member.
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    std::unique_ptr<DemoConnect> connect;
    std::unique_ptr<TdmZuvel> dm;
    std::unique_ptr<TAddrPicker> picker;
    // Receives the rows each search finds.
    zv::TClientDataSet address;
};

} // namespace

// The apostrophe in the search text must reach the database as part of the value; customer 106 is
// then shown read-only, cached under the test's folder and copied to the branch.
TEST_P(Picker, ANewCustomerIsCachedAndInsertedUnderItsKey) {
    EXPECT_EQ(picker->Search(QStringLiteral("O'NEIL"), address), TAddrSearchResult::One)
        << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(picker->CustomerKey, 106);
    EXPECT_TRUE(address.Active());
    EXPECT_TRUE(address.ReadOnly);
    EXPECT_EQ(address.FieldByName(QStringLiteral("ADDB_SEARCH")).AsString(), QStringLiteral("O'NEIL"));
    EXPECT_TRUE(QFile::exists(picker->CacheFile));
    EXPECT_TRUE(picker->CacheFile.startsWith(env.root())) << "the user's data folder of the test";
    EXPECT_EQ(branchValue(QStringLiteral("SELECT ADDB_COMPANY FROM ADDRBOOK WHERE ADDB_KEY = 106")),
              QStringLiteral("บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด"));
    // The picker leaves its connection closed after a search.
    EXPECT_FALSE(dm->ZuvelConnection.Connected());
}

TEST_P(Picker, AnExistingCustomerIsUpdatedInPlaceAndPhonesAreSearched) {
    // The branch must not already hold this phone, so the later check shows the value came from
    // the copy.
    ASSERT_NE(branchValue(QStringLiteral("SELECT ADDB_PHONE FROM ADDRBOOK WHERE ADDB_KEY = 101")),
              QStringLiteral("02-234-5678"));
    // "234-5678" matches more than one row; "02-234" narrows it to customer 101.
    EXPECT_EQ(picker->Search(QStringLiteral("234-5678"), address), TAddrSearchResult::Several);
    EXPECT_EQ(picker->Search(QStringLiteral("02-234"), address), TAddrSearchResult::One)
        << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(branchValue(QStringLiteral("SELECT ADDB_PHONE FROM ADDRBOOK WHERE ADDB_KEY = 101")),
              QStringLiteral("02-234-5678"));
    // One row with key 101 shows the copy updated it rather than adding a second.
    EXPECT_EQ(branchValue(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY = 101")),
              QStringLiteral("1"));
}

TEST_P(Picker, HostileTextFindsNothingAndEmptyTextAsksForOne) {
    // A quote trick, a "%" and a backslash escape must all match nothing and show only the
    // not-found message, so the text is searched literally.
    for (const char* text : {"x' OR '1'='1", "THAI%", "\\'; DROP TABLE ADDRBOOK; --"}) {
        SCOPED_TRACE(text);
        boxes.clear();
        EXPECT_EQ(picker->Search(QString::fromUtf8(text), address), TAddrSearchResult::NotFound);
        EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("ไม่พบที่อยู่ตามข้อความที่ค้นหา")}));
    }
    boxes.clear();
    // Text of spaces only counts as no text and asks for some.
    EXPECT_EQ(picker->Search(QStringLiteral("   "), address), TAddrSearchResult::NoText);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("โปรดระบุข้อความสำหรับค้นหา")}));
}

TEST_P(Picker, TheSameDatabaseForBothWritesNothing) {
    // The branch is set to the head office's database name, so the picker treats both as one
    // database.
    writeConfig(QStringLiteral("HeadOffice"), QStringLiteral("headoffice"));
    picker->ReadSettings();
    zv::TSQLMonitor monitor;
    // Collects the statements sent on the picker's connection during the search.
    monitor.SetSQLConnection(&dm->ZuvelConnection);
    monitor.SetActive(true);
    EXPECT_EQ(picker->Search(QStringLiteral("O'NEIL"), address), TAddrSearchResult::One);
    EXPECT_TRUE(address.Active()) << "shown and cached all the same";
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    // The row is read once, from the head office; no branch row is opened or written.
    EXPECT_EQ(monitor.TraceList().count(QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_KEY = 106")), 1)
        << monitor.TraceList().join(u'\n').toStdString();
    // No row 106 reached the branch.
    EXPECT_EQ(branchValue(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY = 106")),
              QStringLiteral("0"));
}

TEST_P(Picker, TheCopyGoesByColumnNameAndReportsWhatTheBranchLacksOrRefuses) {
    // The branch's columns in another order.
    branchExec(QStringLiteral("DROP TABLE ADDRBOOK"));
    // Same columns in another order, so a copy by position would put values in the wrong columns.
    branchExec(QStringLiteral(
        "CREATE TABLE ADDRBOOK (ADDB_LASTUPD VARCHAR(17), ADDB_PHONE VARCHAR(60), ADDB_COMPANY VARCHAR(100), "
        "ADDB_KEY INTEGER NOT NULL PRIMARY KEY, ADDB_BRANCH VARCHAR(60), ADDB_TAX_ID VARCHAR(13), "
        "ADDB_ADDB_1 VARCHAR(60), ADDB_ADDB_2 VARCHAR(60), ADDB_ADDB_3 VARCHAR(60), ADDB_PROVINCE "
        "VARCHAR(60), "
        "ADDB_POST VARCHAR(5), ADDB_FAX VARCHAR(30), ADDB_WEBSITE VARCHAR(60), ADDB_EMAIL VARCHAR(60), "
        "ADDB_REMARK VARCHAR(200), ADDB_BT INTEGER, ADDB_STA INTEGER, ADDB_SEARCH VARCHAR(60), "
        "ADDB_CONNECT INTEGER)"));
    EXPECT_EQ(picker->Search(QStringLiteral("O'NEIL"), address), TAddrSearchResult::One);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(branchValue(QStringLiteral("SELECT ADDB_PHONE FROM ADDRBOOK WHERE ADDB_KEY = 106")),
              QStringLiteral("02-670-1000"));
    EXPECT_EQ(branchValue(QStringLiteral("SELECT ADDB_TAX_ID FROM ADDRBOOK WHERE ADDB_KEY = 106")),
              QStringLiteral("0105562009993"));

    // A column the branch does not have: reported, nothing written.
    branchExec(QStringLiteral("DROP TABLE ADDRBOOK"));
    // A branch table with only two columns, so the copy needs columns the branch lacks.
    branchExec(QStringLiteral("CREATE TABLE ADDRBOOK (ADDB_KEY INTEGER NOT NULL PRIMARY KEY, "
                              "ADDB_COMPANY VARCHAR(100))"));
    boxes.clear();
    // The steps of Search are called one by one so the copy's own result can be checked.
    picker->CustomerKey = 106;
    ASSERT_TRUE(picker->ConnectHeadOffice());
    ASSERT_TRUE(picker->LoadAddress(address));
    EXPECT_FALSE(picker->CopyToBranch(address));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("ADDB_PHONE")));
    // The refused copy leaves the branch table empty, with no partial row.
    EXPECT_EQ(branchValue(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK")), QStringLiteral("0"));
}

TEST_P(Picker, ABranchThatRefusesTheRowIsReported) {
    // The stored row cannot hold the key the head office gave: a unique company name taken.
    branchExec(QStringLiteral("CREATE UNIQUE INDEX XADDRBOOK_UCOMPANY ON ADDRBOOK (ADDB_COMPANY)"));
    branchExec(QStringLiteral("UPDATE ADDRBOOK SET ADDB_COMPANY = 'บริษัท โอ''นีล เทรดดิ้ง (ประเทศไทย) จำกัด' "
                              "WHERE ADDB_KEY = 0"));
    picker->CustomerKey = 106;
    ASSERT_TRUE(picker->ConnectHeadOffice());
    ASSERT_TRUE(picker->LoadAddress(address));
    EXPECT_FALSE(picker->CopyToBranch(address));
    ASSERT_EQ(boxes.count(), 1);
    // One message, naming the Branch database, reports the refusal.
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("ไม่สามารถบันทึกที่อยู่ลงฐานข้อมูล Branch")));
    EXPECT_EQ(branchValue(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY = 106")),
              QStringLiteral("0"));
}

// The dialog opens on the configured names; typed text leaves the choice unchanged, and OK writes
// the chosen pair to ZAddress.ini.
TEST_P(Picker, SettingsDialogListsTheNamesIgnoresTypingAndSaves) {
    TfmAddr0002 dialog;
    auto* head = dialog.findChild<QComboBox*>(QStringLiteral("cbHODataBaseName"));
    auto* branch = dialog.findChild<QComboBox*>(QStringLiteral("cbBrDataBaseName"));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ตั้งค่าวิธีการติดต่อฐานข้อมูล"));
    EXPECT_EQ(head->currentText(), QStringLiteral("HeadOffice"));
    EXPECT_EQ(branch->currentText(), QStringLiteral("Branch"));
    QTest::keyClicks(head, QStringLiteral("zz"));
    EXPECT_EQ(head->currentText(), QStringLiteral("HeadOffice"));
    branch->setCurrentIndex(branch->findText(QStringLiteral("HeadOffice")));
    dialog.bbOkClick();
    zv::TIniFile ini(ZAddressIniFileName());
    const TZAddressConfig saved = ReadZAddressConfig(ini);
    EXPECT_EQ(saved.HeadOffice, QStringLiteral("HeadOffice"));
    EXPECT_EQ(saved.Branch, QStringLiteral("HeadOffice"));
}

// Help shows a single error-kind message that the topic is not found.
TEST_P(Picker, SettingsDialogHelpShowsThatTheTopicIsNotFound) {
    TfmAddr0002 dialog;
    auto* help = dialog.findChild<QPushButton*>(QStringLiteral("bbHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("วิธีใช้"));
    help->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("ไม่พบวิธีใช้ที่ต้องการ"));
    EXPECT_EQ(boxes.last().kind, zv::mtError);
}

// Statements are collected while the window stays hidden; the doubled quote in 'O''NEIL' shows the
// value written as an escaped literal.
TEST_P(Picker, TraceWindowCollectsTheConnectionsStatementsWhileHidden) {
    TfmShowSQLTrace trace;
    EXPECT_FALSE(trace.isVisible());
    trace.btStartTraceClick();
    EXPECT_EQ(picker->Search(QStringLiteral("O'NEIL"), address), TAddrSearchResult::One);
    trace.btGetTraceClick();
    const QStringList lines = trace.MemoLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_SEARCH = 'O''NEIL'")))
        << lines.join(u'\n').toStdString();
    // A second fetch is empty, so each fetch takes the lines collected since the last one.
    trace.btGetTraceClick();
    EXPECT_TRUE(trace.MemoLines().isEmpty());
}

// Each test runs on SQLite and on MariaDB.
INSTANTIATE_TEST_SUITE_P(Demo, Picker, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

namespace {

// The same fixture under another suite name for the tests of the picker window.
class PickerWindow : public Picker {};

} // namespace

TEST_P(PickerWindow, ANewEntryGetsItsKeyFromTheKeyClientAndReachesTheBranch) {
    TfmAddr0001 form;
    std::int32_t drawn = -1;
    bool clientDuringForm = false;
    // Stands in for the entry form: draws the key as the entry form does and saves the row.
    form.EditAddressBook = [&](int Mode, QStringList& Args) {
        EXPECT_EQ(Mode, 1);
        EXPECT_EQ(Args, QStringList({QStringLiteral("-1")}));
        clientDuringForm = ZuvelGenKeyIntf != nullptr;
        if (!clientDuringForm)
            return;
        drawn = ZuvelGenKeyIntf->NextKey(QStringLiteral("ADDRBOOK"), 1);
        dm->ZuvelConnection.ExecuteDirect(
            QStringLiteral(
                "INSERT INTO ADDRBOOK (ADDB_KEY, ADDB_COMPANY, ADDB_SEARCH) VALUES (%1, 'ร้านใหม่', 'NEW')")
                .arg(drawn));
        Args = QStringList{QString::number(drawn), QStringLiteral("ร้านใหม่")};
    };
    form.sbNewAddressClick();
    EXPECT_TRUE(clientDuringForm);
    EXPECT_GT(drawn, 107);
    // The key client exists only while the entry form runs and is gone afterwards.
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr) << "the key client lives only around the entry form";
    EXPECT_EQ(form.Picker.CustomerKey, drawn);
    EXPECT_EQ(branchValue(QStringLiteral("SELECT ADDB_COMPANY FROM ADDRBOOK WHERE ADDB_KEY = %1").arg(drawn)),
              QStringLiteral("ร้านใหม่"));
    EXPECT_FALSE(dm->ZuvelConnection.Connected());
}

TEST_P(PickerWindow, DetailedSearchAndCancelledEntryForm) {
    TfmAddr0001 form;
    form.FindAddressBook = [](int Mode, QStringList& Args) {
        EXPECT_EQ(Mode, 1);
        // The detailed search receives this filter and answers with the chosen key in Args.
        EXPECT_EQ(Args, QStringList({QStringLiteral("AND (ADDB_KEY > 0)")}));
        Args = QStringList{QStringLiteral("104")};
        return true;
    };
    form.sbExtraSearchClick();
    EXPECT_EQ(form.Picker.CustomerKey, 104);
    EXPECT_NE(branchValue(QStringLiteral("SELECT ADDB_KEY FROM ADDRBOOK WHERE ADDB_KEY = 104")),
              QStringLiteral("<none>"));
    // Editing and cancelling gives back the key passed in: the same customer again.
    form.EditAddressBook = [](int, QStringList&) {
    };
    form.sbEditAddressClick();
    EXPECT_EQ(form.Picker.CustomerKey, 104);
    EXPECT_TRUE(form.AddrBook.Active());
    // A cancelled detailed search leaves no customer.
    form.FindAddressBook = [](int, QStringList&) {
        return false;
    };
    form.sbExtraSearchClick();
    // A cancelled detailed search gives key -1 and closes the shown address.
    EXPECT_EQ(form.Picker.CustomerKey, -1);
    EXPECT_FALSE(form.AddrBook.Active());
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

// The window tests run on SQLite and on MariaDB as well.
INSTANTIATE_TEST_SUITE_P(Demo, PickerWindow, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
