// The settings dialog, offscreen: its controls, the lists it fills, loading, saving (the rest of
// the file kept), the document types of the chosen head office and the logo file search.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"
#include "invoice/FInv0002.h"
#include "invoice/FInvIni.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ZuvelCombo.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using zvtest::DemoConnect;
using zvtest::Dialect;

namespace {

// Printer names a printer the dialog does not list. Extra and the other sections are not set by
// the dialog and must survive a save unchanged.
const QByteArray kPrepared = "[Config]\r\n"
                             "HeadOffice=HeadOffice\r\n"
                             "Report=B5\r\n"
                             "FullInvNo=2\r\n"
                             "DtFullTInv=1002\r\n"
                             "PosDateType=2\r\n"
                             "Printer=gone-printer\r\n"
                             "PosPrefix=Pos-\r\n"
                             "Logo=/srv/logos/logo.jpg\r\n"
                             "Extra=keep me\r\n"
                             "\r\n"
                             "[Report]\r\n"
                             "1=A4\r\n"
                             "2=B5\r\n"
                             "\r\n"
                             "[Report.B5]\r\n"
                             "RptFile=FullB5.rpt\r\n"
                             "\r\n"
                             "[Option]\r\n"
                             "ChangeForm=1\r\n";

// Collects every item text in index order, so whole combo box contents can be compared in one
// step.
QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class SettingsDialog : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        // Points CUPS at a socket path in the temp folder that the test never creates. PRINTER
        // holds the printer the dialog is expected to show and save by default.
        env.setEnv("CUPS_SERVER", env.path(QStringLiteral("no-cups.sock")));
        env.setEnv("PRINTER", printer());
        // "afile" is a plain file, so any path below it, such as afile/broken.db or a program
        // folder under it, can be neither created nor written.
        env.writeFile(QStringLiteral("afile"), "a file, not a folder");
        // Three connection names: two demo databases and Broken, whose SQLite database lies inside
        // a plain file. The combo box lists these three names.
        connect = std::make_unique<DemoConnect>(
            env, GetParam(),
            std::vector<std::pair<QString, QString>>{
                {QStringLiteral("HeadOffice"), QStringLiteral("headoffice")},
                {QStringLiteral("Branch"), QStringLiteral("branch")}},
            std::vector<std::pair<QString, QByteArray>>{
                {QStringLiteral("Broken"),
                 "TradeName=SQLITE\r\nDatabase=" + env.path(QStringLiteral("afile/broken.db")).toUtf8() +
                     "\r\n"}});
        ASSERT_TRUE(connect->ok());
        // BRX goes only into the Branch database. Its presence in the document type list shows
        // which head office was queried.
        auto branch = connect->open(QStringLiteral("Branch"));
        branch->ExecuteDirect(
            QStringLiteral("INSERT INTO DOCTYPE (DT_KEY, DT_DOCCODE, DT_THAIDESC, DT_PROPERTIES) "
                           "VALUES (2001, 'BRX', 'ใบกำกับสาขา', 103)"));
        dm = std::make_unique<TdmZuvel>();
    }

    QString printer() const { return env.path(QStringLiteral("lp-front")); }
    QString iniFile() const { return env.programDir() + QStringLiteral("/ZFullInv.ini"); }
    void prepare(const QByteArray& content) {
        env.writeFile(QStringLiteral("program/ZFullInv.ini"), content);
    }
    // The "<missing>" default makes an absent key distinguishable from a key stored with an empty
    // value.
    QString stored(const char* key) const {
        return zv::TIniFile(iniFile()).ReadString(QStringLiteral("Config"), QString::fromLatin1(key),
                                                  QStringLiteral("<missing>"));
    }

    // A missing child records a failure naming the object, but still returns null, so the test
    // goes on to its next checks.
    template <typename T> T* child(QWidget& form, const char* name) {
        T* w = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    zvtest::TempEnv env;
    // Records the message boxes the dialog raises; most tests expect none.
    zvtest::DialogRecorder boxes;
    // Supplies queued answers to the dialog's file dialogs and keeps the requests they received.
    zvtest::DialogAnswerer dialogs;
    std::unique_ptr<DemoConnect> connect;
    std::unique_ptr<TdmZuvel> dm;
};

} // namespace

TEST_P(SettingsDialog, ControlsCarryTheirNamesTextsAndTabOrder) {
    TfmFInv0002 form;
    EXPECT_EQ(form.objectName(), QStringLiteral("fmFInv0002"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ตั้งค่าวิธีการติดต่อสำนักงานใหญ่"));
    EXPECT_EQ(child<QGroupBox>(form, "gbConfig")->title(), QStringLiteral("ตั้งค่า"));
    struct Case {
        const char* name;
        const char16_t* label;
        const char16_t* hint;
    };
    // Each control with the text of its buddy label and its tooltip. Only edPrefix carries a
    // tooltip. The table order is also the expected tab order.
    const Case cases[] = {
        {"cbHODataBaseName", u"ฐานข้อมูลเครื่องแม่เก็บที่อยู่", u""},
        {"edLogoFileName", u"แฟ้มโลโก้บริษัท", u""},
        {"cbFullInvNo", u"วิธีบันทึกเลขเต็มรูป", u""},
        {"cbDoctype", u"ปรเภทเอกสารสำหรับเรียงเลขเต็มรูป", u""},
        {"cbDefaultReport", u"ฟอร์มกำกับเต็มรูป", u""},
        {"cbPrinter", u"พิมพ์บนเครื่องพิมพ์", u""},
        {"edPrefix", u"คำนำหน้าเลขเครื่อง Pos",
         u"โปรแกรมจะนำเลขเครื่อง Pos ที่ต้องการออกใบกำกับต่อท้ายคำนำหน้านี้ และนำผลที่ได้เป็นชื่อฐ่นข้อมูล"},
        {"cbPosDataType", u"ข้อมูลที่แสดงบนใบกำกับภาษี", u""},
    };
    QList<QWidget*> order;
    for (const Case& c : cases) {
        QWidget* w = child<QWidget>(form, c.name);
        ASSERT_NE(w, nullptr);
        order << w;
        // The placeholder makes a control without a buddy label fail with readable text instead of
        // an empty string.
        QString label = QStringLiteral("<no label>");
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->buddy() == w)
                label = l->text();
        EXPECT_EQ(label, QString::fromUtf16(c.label)) << c.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf16(c.hint)) << c.name;
    }
    // order[3] is cbDoctype, the fourth entry of the table.
    EXPECT_NE(qobject_cast<TZuvelComboBox*>(order[3]), nullptr) << "cbDoctype is the value combo box";
    auto* find = child<QToolButton>(form, "sbFindLogoFile");
    EXPECT_EQ(find->toolTip(), QStringLiteral("หาแฟ้มโลโก้"));
    EXPECT_FALSE(find->icon().isNull());
    EXPECT_EQ(child<QPushButton>(form, "bbOk")->text(), QStringLiteral("บันทึก"));
    EXPECT_EQ(child<QPushButton>(form, "bbCancel")->text(), QStringLiteral("ยกเลิก"));
    EXPECT_EQ(items(*child<QComboBox>(form, "cbFullInvNo")),
              (QStringList{QStringLiteral("บันทึกเอง"), QStringLiteral("เลขเดียวกับใบกำกับย่อ"),
                           QStringLiteral("อัตโนมัติตามกลุ่มบิล")}));
    EXPECT_EQ(items(*child<QComboBox>(form, "cbPosDataType")),
              (QStringList{QStringLiteral("ใบกำกับภาษีที่วไป"), QStringLiteral("ใบกำกับภาษีพร้อมรายละเอียดชำระ"),
                           QStringLiteral("ใบกำกับภาษีที่วไปชื่อสินค้าภาษาอังกฤษ")}));

    // Tab order: the controls in the order of the table, then the search button after the logo.
    order.insert(2, find);
    order << child<QWidget>(form, "bbOk") << child<QWidget>(form, "bbCancel");
    // Qt's focus chain is circular, so walking it from the first control ends back at that
    // control. Only the listed widgets are kept, each once, so their relative order in the chain
    // must equal the expected order.
    QList<QWidget*> chain;
    QWidget* w = order.first();
    do {
        if (order.contains(w) && !chain.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != order.first());
    EXPECT_EQ(chain, order);
}

TEST_P(SettingsDialog, WithoutASettingsFileShowsTheDefaultsAndSavingCreatesIt) {
    TfmFInv0002 form;
    auto* ho = child<QComboBox>(form, "cbHODataBaseName");
    // With no settings file, the names come in alphabetical order and the first, Branch, becomes
    // the current head office.
    EXPECT_EQ(items(*ho), (QStringList{QStringLiteral("Branch"), QStringLiteral("Broken"),
                                       QStringLiteral("HeadOffice")}));
    EXPECT_EQ(ho->currentText(), QStringLiteral("Branch"));
    // Index 1 matches the FullInvNo default of 1 that ReadFullInvConfig gives for a missing key.
    EXPECT_EQ(child<QComboBox>(form, "cbFullInvNo")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>(form, "cbPrinter")->currentText(), printer());
    EXPECT_EQ(child<QLineEdit>(form, "edPrefix")->text(), QString());
    EXPECT_EQ(child<QComboBox>(form, "cbPosDataType")->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(form, "edLogoFileName")->text(),
              env.programDir() + QStringLiteral("/QZVLogo.Jpg"));
    // No settings file means no [Report] section, so there are no report names to offer.
    EXPECT_EQ(child<QComboBox>(form, "cbDefaultReport")->count(), 0);
    auto* doctype = child<TZuvelComboBox>(form, "cbDoctype");
    // BRX is listed because Branch, the current head office, is the database queried.
    EXPECT_EQ(items(*doctype),
              (QStringList{QStringLiteral("BRX.ใบกำกับสาขา"), QStringLiteral("FTB.ใบกำกับภาษีเต็มรูป (เล่ม)"),
                           QStringLiteral("FTI.ใบกำกับภาษีเต็มรูป")}));
    // The DtFullTInv default of -1 matches no key, so nothing is selected.
    EXPECT_EQ(doctype->currentIndex(), -1) << "no document type held";
    EXPECT_FALSE(dm->ZuvelConnection.Connected()) << "disconnected after listing";
    EXPECT_EQ(boxes.count(), 0);

    child<QPushButton>(form, "bbOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QFile f(iniFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A new file gets the keys in the order the writer uses: Logo, HeadOffice, Report, FullInvNo,
    // Printer, PosPrefix, DtFullTInv, PosDateType. The empty report and the -1 document type come
    // from nothing being chosen.
    const QByteArray expected =
        "[Config]\r\nLogo=" + (env.programDir() + QStringLiteral("/QZVLogo.Jpg")).toUtf8() +
        "\r\nHeadOffice=Branch\r\nReport=\r\nFullInvNo=1\r\nPrinter=" + printer().toUtf8() +
        "\r\nPosPrefix=\r\nDtFullTInv=-1\r\nPosDateType=0\r\n";
    // Both sides are normalised to LF, so only the keys, their order and their values are
    // compared, not the line ends.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QString::fromUtf8(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_P(SettingsDialog, LoadsTheStoredSettingsAndSavingKeepsTheRestOfTheFile) {
    prepare(kPrepared);
    TfmFInv0002 form;
    EXPECT_EQ(child<QComboBox>(form, "cbHODataBaseName")->currentText(), QStringLiteral("HeadOffice"));
    auto* reports = child<QComboBox>(form, "cbDefaultReport");
    // The report names are the values of the [Report] section, in their stored order.
    EXPECT_EQ(items(*reports), (QStringList{QStringLiteral("A4"), QStringLiteral("B5")}));
    EXPECT_EQ(reports->currentText(), QStringLiteral("B5"));
    auto* doctype = child<TZuvelComboBox>(form, "cbDoctype");
    // The HeadOffice database has no BRX row, so only the two demo types appear. The stored key
    // 1002 selects the FTB item.
    EXPECT_EQ(items(*doctype), (QStringList{QStringLiteral("FTB.ใบกำกับภาษีเต็มรูป (เล่ม)"),
                                            QStringLiteral("FTI.ใบกำกับภาษีเต็มรูป")}));
    EXPECT_EQ(doctype->GetSelectNumValue(), 1002);
    // The stored numbers map straight to indices: FullInvNo 2 gives index 2, and PosDateType 2
    // gives index 2 further down.
    EXPECT_EQ(child<QComboBox>(form, "cbFullInvNo")->currentIndex(), 2);
    EXPECT_EQ(child<QComboBox>(form, "cbPrinter")->currentIndex(), 0)
        << "a printer no longer listed: the first";
    EXPECT_EQ(child<QLineEdit>(form, "edPrefix")->text(), QStringLiteral("Pos-"));
    EXPECT_EQ(child<QComboBox>(form, "cbPosDataType")->currentIndex(), 2);
    EXPECT_EQ(child<QLineEdit>(form, "edLogoFileName")->text(), QStringLiteral("/srv/logos/logo.jpg"));

    child<QLineEdit>(form, "edPrefix")->clear();
    child<QComboBox>(form, "cbPosDataType")->setCurrentIndex(1);
    child<QPushButton>(form, "bbOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only the changed fields differ. Extra, [Report], [Report.B5] and [Option] must survive the
    // save, even though the dialog edits [Config] alone.
    EXPECT_EQ(stored("PosPrefix"), QString());
    EXPECT_EQ(stored("Printer"), printer()) << "what is shown is saved";
    EXPECT_EQ(stored("PosDateType"), QStringLiteral("1"));
    EXPECT_EQ(stored("DtFullTInv"), QStringLiteral("1002"));
    EXPECT_EQ(stored("FullInvNo"), QStringLiteral("2"));
    EXPECT_EQ(stored("Report"), QStringLiteral("B5"));
    EXPECT_EQ(stored("Extra"), QStringLiteral("keep me"));
    const zv::TIniFile ini(iniFile());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Report.B5"), QStringLiteral("RptFile"), QString()),
              QStringLiteral("FullB5.rpt"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Report")),
              (QStringList{QStringLiteral("1=A4"), QStringLiteral("2=B5")}));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Option"), QStringLiteral("ChangeForm"), false));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(SettingsDialog, ChangingTheHeadOfficeRefillsTheDocumentTypes) {
    prepare(kPrepared);
    TfmFInv0002 form;
    auto* doctype = child<TZuvelComboBox>(form, "cbDoctype");
    ASSERT_EQ(doctype->count(), 2);
    // Changing the head office runs a new query against Branch, which brings BRX into the list.
    child<QComboBox>(form, "cbHODataBaseName")->setCurrentText(QStringLiteral("Branch"));
    EXPECT_EQ(items(*doctype),
              (QStringList{QStringLiteral("BRX.ใบกำกับสาขา"), QStringLiteral("FTB.ใบกำกับภาษีเต็มรูป (เล่ม)"),
                           QStringLiteral("FTI.ใบกำกับภาษีเต็มรูป")}));
    // The held key is selected again after the refill.
    EXPECT_EQ(doctype->GetSelectNumValue(), 1002) << "the held key is selected again";
    doctype->SetSelectNumValue(2001);
    child<QPushButton>(form, "bbOk")->click();
    EXPECT_EQ(stored("HeadOffice"), QStringLiteral("Branch"));
    EXPECT_EQ(stored("DtFullTInv"), QStringLiteral("2001"));
    // The connection opened for the refill is closed again once the list is filled.
    EXPECT_FALSE(dm->ZuvelConnection.Connected());
}

TEST_P(SettingsDialog, AHeadOfficeThatCannotBeReachedLeavesNoDocumentTypes) {
    prepare(kPrepared);
    TfmFInv0002 form;
    auto* doctype = child<TZuvelComboBox>(form, "cbDoctype");
    ASSERT_EQ(doctype->count(), 2);
    child<QComboBox>(form, "cbHODataBaseName")->setCurrentText(QStringLiteral("Broken"));
    // A head office that cannot be opened empties the list, and exactly one message box reports
    // the failure.
    EXPECT_EQ(doctype->count(), 0);
    EXPECT_EQ(boxes.count(), 1) << "the connection layer reports the failure";
    child<QPushButton>(form, "bbOk")->click();
    EXPECT_EQ(stored("HeadOffice"), QStringLiteral("Broken"));
    // Nothing is selected once the list is empty, so -1 is saved even though 1002 was held before.
    EXPECT_EQ(stored("DtFullTInv"), QStringLiteral("-1"));
}

TEST_P(SettingsDialog, CancelWritesNothing) {
    TfmFInv0002 form;
    child<QLineEdit>(form, "edPrefix")->setText(QStringLiteral("X-"));
    child<QPushButton>(form, "bbCancel")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Cancelling must not create the file, even after a field was edited.
    EXPECT_FALSE(QFile::exists(iniFile()));
}

TEST_P(SettingsDialog, TheLogoIsSearchedInTheFolderOfTheCurrentOne) {
    prepare(kPrepared);
    TfmFInv0002 form;
    auto* logo = child<QLineEdit>(form, "edLogoFileName");
    zv::DialogAnswer chosen;
    chosen.result = zv::mrOk;
    chosen.fileName = QStringLiteral("/srv/logos/new.png");
    // The queued answer is handed to the first file dialog; the search uses it as the chosen file.
    dialogs.answer(chosen);
    child<QToolButton>(form, "sbFindLogoFile")->click();
    ASSERT_EQ(dialogs.count(), 1);
    const zv::DialogRequest request = dialogs.requests().front();
    EXPECT_EQ(request.kind, zv::DialogKind::OpenFile);
    // The search opens in the folder of the current logo, with the current file name filled in.
    EXPECT_EQ(request.initialDir, QStringLiteral("/srv/logos"));
    EXPECT_EQ(request.fileName, QStringLiteral("logo.jpg"));
    EXPECT_EQ(logo->text(), QStringLiteral("/srv/logos/new.png"));
    // No answer is queued for this second search.
    child<QToolButton>(form, "sbFindLogoFile")->click(); // cancelled
    EXPECT_EQ(logo->text(), QStringLiteral("/srv/logos/new.png"));
}

TEST_P(SettingsDialog, AFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
    // Moves the program folder below the plain file, so the settings file cannot be written there.
    env.setEnv("ZUVEL_PROGRAM_DIR", env.path(QStringLiteral("afile/program")));
    TfmFInv0002 form;
    // Checking for zero boxes first ensures the single box expected later comes from saving, not
    // from opening the dialog.
    ASSERT_EQ(boxes.count(), 0);
    child<QPushButton>(form, "bbOk")->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, zv::mtError);
}

INSTANTIATE_TEST_SUITE_P(Demo, SettingsDialog, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

// With no connections defined, the head office list is empty. The dialog's attempt with an empty
// name raises the one message box checked below, and leaves the document type list empty.
TEST(SettingsDialogAlone, WithoutConnectionsTheEmptyNameCannotBeReached) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    TdmZuvel dm;
    TfmFInv0002 form;
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("cbHODataBaseName"))->count(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ")});
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("cbDoctype"))->count(), 0);
}
