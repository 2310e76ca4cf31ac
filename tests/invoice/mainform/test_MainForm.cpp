// The main window driven by its component names on the demo head office and station.

#include "OnePrinter.h"
#include "PdfText.h"
#include "StationForm.h"
#include "framework/data/DataM.h"
#include "framework/data/ZLView.h"
#include "framework/keys/ZvGkIntf.h"
#include "invoice/FInv0001.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/ZuvelEditDate.h"
#include "share/SQLFunc.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::DemoConnect;
using zvtest::Dialect;

namespace {

// Default sale date that readSale enters. The automatic numbers the numbering tests expect, such
// as IV256703/007, come from the counter for this date's month.
const TDateTime kMarch = EncodeDate(2024, 3, 15);
// The only message box text expected when the sale being read already carries a stored full
// invoice number.
const QString kPrintedBefore = QStringLiteral("ใบกำกับภาษีนี้เคยถูกพิมพ์ไปแล้ว");

// Values that settingsFile writes into ZFullInv.ini. With the default fullInvNo of 1, the tests
// expect the stamped full number to equal the sale number. With 2 they expect an automatic IV
// number, which fails when dtFullTInv is -1 or 4711. With 0 the number field asks the operator.
struct Settings {
    int fullInvNo = 1;
    int dtFullTInv = 1001;
    bool reprint = false;
    bool needAddress = true;
    bool updatePosData = true;
    int printMode = 1;
    int posDateType = 0;
};

// The text-mode report prints to a file.
QByteArray settingsFile(const Settings& s, const QString& textPrinter) {
    // Lines end in CRLF, and each bool goes through QByteArray::number as 0 or 1. Report=A4 makes
    // A4 the starting choice. printMode, reprint, needAddress and updatePosData go only into
    // [Report.A4], so the Text report always runs with PrintMode=0. Its Printer entry is the
    // textjob.prn path, so a text job lands in a file the test can read.
    return "[Config]\r\nHeadOffice=HeadOffice\r\nPosPrefix=Pos-\r\nPrinter=office\r\nFullInvNo=" +
           QByteArray::number(s.fullInvNo) + "\r\nDtFullTInv=" + QByteArray::number(s.dtFullTInv) +
           "\r\nPosDateType=" + QByteArray::number(s.posDateType) +
           "\r\nReport=A4\r\n[Report]\r\n1=Text\r\n2=A4\r\n[Report.A4]\r\nRptFile=FullInvA4."
           "json\r\n"
           "PrintMode=" +
           QByteArray::number(s.printMode) + "\r\nReprint=" + QByteArray::number(s.reprint) +
           "\r\nData=2\r\nNeedAddress=" + QByteArray::number(s.needAddress) +
           "\r\nNeedFullInvNo=1\r\nUpdatePosData=" + QByteArray::number(s.updatePosData) +
           "\r\n[Report.Text]\r\nPrintMode=0\r\nCmdFile=FullTaxInv.frm\r\nPrinter=" + textPrinter.toUtf8() +
           "\r\n[Option]\r\nChangeDate=1\r\nChangeForm=1\r\nPrintTo=2\r\n";
}

// What the print path received.
struct Printed {
    // Filled from the first record of the dataset handed to the replaced print path. The -1
    // defaults mean nothing was printed.
    QString fullInvNo;
    int count = -1;
    int customer = -1;
    QString company;
    // RecordCount of the print dataset, so it counts every record and not just the first one read.
    int rows = 0;
};

// A parameterised fixture run against each Dialect. start must run before any widget helper,
// because child dereferences form.
class MainForm : public zvtest::StationFormTest {
protected:
    // Copies the demo report files, writes the settings, and builds and activates a fresh form.
    // When realPrint is false, printing goes to a recorder instead of the report engine.
    // QFile::copy refuses to overwrite, so a second start in the same environment keeps files
    // already copied or changed there.
    void start(const Settings& s = {}, bool realPrint = false) {
        QDir().mkpath(env.programDir());
        for (const char* file : {"reports/FullInvA4.json", "FullTaxInv.frm", "PrtParam.ini"}) {
            const QString name = QLatin1String(file);
            // section(-1) keeps only the last path part, so reports/FullInvA4.json lands at the
            // top of the program folder, where RptFile=FullInvA4.json names it.
            QFile::copy(zvtest::demoDir() + u'/' + name, env.programDir() + u'/' + name.section(u'/', -1));
        }
        const QString printer = env.path(QStringLiteral("textjob.prn"));
        env.writeFile(QStringLiteral("program/ZFullInv.ini"), settingsFile(s, printer));
        form = std::make_unique<TfmFInv0001>(nullptr, 1024);
        // Only the text-job file is offered as an installed printer, so the Printer named in
        // [Report.Text] can be found.
        form->Report.InstalledPrinters = [printer] {
            return QStringList{printer};
        };
        if (!realPrint)
            form->PrintPath = [this](TClientDataSet& data, bool) {
                data.First();
                printed.fullInvNo = data.FieldByName(QStringLiteral("PSH_TAX_INV")).AsString();
                printed.count = data.FieldByName(QStringLiteral("PSH_CNT_INV")).AsInteger();
                printed.customer = data.FieldByName(QStringLiteral("PSH_ADDB")).AsInteger();
                // Field 0 holds the company name: the tests compare it with the company, and the
                // ttx export's first line is ADDB_COMPANY.
                printed.company = data.Field(0).AsString();
                printed.rows = data.RecordCount();
                ++prints;
                return printFailure;
            };
        form->FormActivate();
        // Cleared after activation, so only boxes raised by the test's own steps are counted.
        boxes.clear();
    }

    template <class T> T* child(const char* name) const {
        T* w = form->findChild<T*>(QLatin1String(name));
        // A missing widget records a failure with its name but still returns null. Callers such as
        // enabled then dereference it and crash right after the report.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    bool enabled(const char* name) const { return child<QWidget>(name)->isEnabled(); }

    // Types the number and the date and presses Enter in the date, as the operator does.
    void readSale(const char* number, TDateTime date = kMarch) {
        // Each read starts with no boxes, so a test sees only that read's messages. The number
        // field is cleared because keyClicks appends to the text already there.
        boxes.clear();
        edit("edPshNo")->clear();
        QTest::keyClicks(edit("edPshNo"), QLatin1String(number));
        child<TZuvelEditDate>("edPosDate")->SetZuvelDate(date);
        // In these tests, Return on the date field is what triggers the read. Only
        // WithoutDateChangeTheTwelfthDigitReadsTheSale reads without it.
        QTest::keyClick(child<QWidget>("edPosDate"), Qt::Key_Return);
    }
    void search(const QString& text) {
        // setText replaces the whole text, unlike keyClicks, and Return then starts the search.
        edit("edSearch")->setText(text);
        QTest::keyClick(edit("edSearch"), Qt::Key_Return);
    }
    // QTest clicks on a disabled button emit nothing, so tests that need the print to happen
    // assert that bbPrint is enabled first. Tests that must run the handler regardless call
    // bbPrintClick.
    void print() { QTest::mouseClick(child<QPushButton>("bbPrint"), Qt::LeftButton); }

    struct Stamp {
        QString fullInvNo;
        int count = -1;
        int customer = -1;
    };
    // Reads the stamp straight from the station database. Pos-0001 follows PosPrefix plus the sale
    // number's first four digits, as the read failure for 0009… naming Pos-0009 shows. A missing
    // row is reported, but its fields are still read.
    Stamp stamp(const char* number) {
        auto conn = connect->open(QStringLiteral("Pos-0001"));
        TSQLQuery q(conn.get());
        q.SetSQLText(
            QStringLiteral("SELECT PSH_TAX_INV, PSH_CNT_INV, PSH_ADDB FROM H2403 WHERE PSH_NO = '%1'")
                .arg(QLatin1String(number)));
        q.Open();
        EXPECT_FALSE(q.Eof()) << number;
        return {q.Fields(0).AsString(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger()};
    }

    zvtest::OnePrinter printers; // the output goes to an export file anyway
    Printed printed;
    // Calls to the recording print path. It stays 0 when start runs with realPrint.
    int prints = 0;
    // Empty means the recorded print succeeds. Any text becomes the failure the form reports.
    QString printFailure;
};

} // namespace

TEST_P(MainForm, TheWholeRoadWithTheAbbreviatedNumber) {
    // The real report path is used, so the save dialog answered below decides where the PDF goes.
    start({}, true); // through the report engine, exported to a PDF
    EXPECT_TRUE(enabled("sbSearch"));
    // The field is masked with hyphens. When no digits are typed, removing the hyphens leaves it
    // empty and the read button is not required to be on.
    EXPECT_TRUE(enabled("sbReadAbbInv") || edit("edPshNo")->text().remove(u'-').isEmpty());
    readSale("000100000001");
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(form->SaleLoaded());
    EXPECT_GT(child<TZuvelListView>("lvPosD")->topLevelItemCount(), 1);
    EXPECT_FALSE(child<QLabel>("lbPshCharge")->text().isEmpty());
    EXPECT_FALSE(child<QLabel>("lbThaiBaht")->text().isEmpty());
    // No customer yet: printing waits for one.
    EXPECT_FALSE(enabled("bbPrint"));
    // Loading and showing the sale must leave the head-office connection closed.
    EXPECT_FALSE(dm->ZuvelConnection.Connected());

    // The apostrophe in the search text has to reach the lookup intact for key 106 to be found.
    search(QStringLiteral("O'NEIL"));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(form->CustomerKey(), 106);
    EXPECT_EQ(edit("dbeCompanyName")->text(), QStringLiteral("บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด"));
    EXPECT_EQ(edit("dbePost")->text(), QStringLiteral("10120"));
    EXPECT_TRUE(enabled("bbPrint"));
    EXPECT_TRUE(enabled("sbEditAddress"));

    // Answers the one save-file dialog with invoice.pdf, so the report is exported there and its
    // text can be checked.
    zvtest::DialogAnswerer dialogs;
    DialogAnswer file;
    file.result = mrOk;
    file.fileName = env.path(QStringLiteral("invoice.pdf"));
    dialogs.answer(file);
    print();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests().front().kind, DialogKind::SaveFile);
    const QString pdf = zvtest::pdfText(file.fileName);
    EXPECT_TRUE(pdf.contains(QStringLiteral("000100000001"))) << pdf.toStdString(); // no hyphens
    EXPECT_TRUE(pdf.contains(zvtest::normalizeThaiPdfText(QStringLiteral("เทรดดิ้ง")))) << pdf.toStdString();
    // With the default fullInvNo of 1, the stored number is the sale number. The first print gives
    // a count of 1, and the customer chosen above is stored with it.
    const Stamp s = stamp("000100000001");
    EXPECT_EQ(s.fullInvNo, QStringLiteral("000100000001"));
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.customer, 106);
    // The key generator interface is released once printing ends.
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr);

    // Reset for the next sale; the customer carries over.
    EXPECT_EQ(edit("edSearch")->text(), TfmFInv0001::CurrentCustomerText);
    EXPECT_EQ(child<TZuvelListView>("lvPosD")->topLevelItemCount(), 0);
    EXPECT_FALSE(enabled("bbPrint"));
    // After a print the chosen customer becomes LastCustomerKey. Reading the next sale takes it
    // back as the current customer, which enables printing straight away.
    EXPECT_EQ(form->LastCustomerKey(), 106);
    readSale("000100000002");
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(form->CustomerKey(), 106);
    EXPECT_TRUE(enabled("bbPrint"));
}

TEST_P(MainForm, AutomaticNumbersNeverCarryOverFromAPrintedSale) {
    // fullInvNo=2 turns on automatic numbering with the default dtFullTInv.
    start({.fullInvNo = 2});
    search(QStringLiteral("SOMCHAI"));
    readSale("000100000007"); // printed before as IV256703/005
    EXPECT_EQ(boxes.texts(), QStringList{kPrintedBefore});
    EXPECT_EQ(edit("edFullInvNo")->text(), QStringLiteral("IV256703/005"));
    // With Reprint off, a sale that already has a number cannot be printed again. The customer
    // stored with that sale replaces the one searched for.
    EXPECT_FALSE(enabled("bbPrint"));    // Reprint off
    EXPECT_EQ(form->CustomerKey(), 101); // the stored customer

    search(QStringLiteral("SOMCHAI"));
    readSale("000100000001");
    // Reading an unprinted sale must empty the number field, so the previous sale's stored number
    // cannot be reused.
    EXPECT_EQ(edit("edFullInvNo")->text(), QString());
    ASSERT_TRUE(enabled("bbPrint")) << boxes.texts().join(u'\n').toStdString();
    print();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    ASSERT_EQ(prints, 1);
    // March 2024 stands at 5 and 006 is taken.
    EXPECT_EQ(printed.fullInvNo, QStringLiteral("IV256703/007"));
    EXPECT_EQ(stamp("000100000001").fullInvNo, QStringLiteral("IV256703/007"));
    EXPECT_EQ(stamp("000100000007").fullInvNo, QStringLiteral("IV256703/005"));
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr);
}

TEST_P(MainForm, AReprintKeepsItsStoredNumber) {
    // Reprint on, with automatic numbering still selected.
    start({.fullInvNo = 2, .reprint = true});
    readSale("000100000007");
    EXPECT_EQ(boxes.texts(), QStringList{kPrintedBefore});
    ASSERT_TRUE(enabled("bbPrint"));
    print();
    ASSERT_EQ(prints, 1);
    // A reprint keeps 005 rather than drawing a new number. The count is already 2 in the print
    // data, and the stored customer 101 is used without any search.
    EXPECT_EQ(printed.fullInvNo, QStringLiteral("IV256703/005"));
    EXPECT_EQ(printed.count, 2);
    EXPECT_EQ(printed.customer, 101);
    EXPECT_EQ(stamp("000100000007").count, 2);
}

// Every MainForm test runs once on SQLite and once on MariaDB, with BackendNamer naming the
// instances.
INSTANTIATE_TEST_SUITE_P(Demo, MainForm, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

// ---- SQLite only: the rest does not depend on the database.

class MainFormSqlite : public MainForm {};

// Each case restarts the form with settings that stop numbering. Nothing gets stamped, so the same
// sale 000100000001 can be read again in every case.
TEST_P(MainFormSqlite, NumberingFailuresStampNothing) {
    struct Case {
        Settings settings;
        const char* message;
    } const cases[] = {
        {{.fullInvNo = 2, .dtFullTInv = -1}, "โปรดทำการตั้งค่าปรเภทเอกสารสำหรับเรียงเลขที่ใบกำกับภาษีเต็มรูปก่อนพิมพ์"},
        {{.fullInvNo = 2, .dtFullTInv = 4711}, "โปรดทำการตั้งค่าปรเภทเอกสารสำหรับเรียงเลขที่ใบกำกับภาษีเต็มรูปก่อนพิมพ์"},
        {{.fullInvNo = 0}, "โปรดบันทึกเลขที่ใบกำกับภาษีเต็มรูปก่อนพิมพ์"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        start(c.settings);
        search(QStringLiteral("SOMCHAI"));
        readSale("000100000001");
        if (c.settings.fullInvNo == 0) // the number field asks first; leave it empty and read
            QTest::keyClick(edit("edFullInvNo"), Qt::Key_Return);
        boxes.clear();
        // Called directly, so the handler runs whatever the button's enabled state.
        form->bbPrintClick();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(prints, 0);
        EXPECT_EQ(stamp("000100000001").fullInvNo, QString());
        // 103 is the key the SOMCHAI search chooses. A failed print leaves both sale and customer
        // in place.
        EXPECT_EQ(form->CustomerKey(), 103); // the window keeps sale and customer
        EXPECT_EQ(ZuvelGenKeyIntf, nullptr);
    }
}

TEST_P(MainFormSqlite, TheTextModeReportPrintsAJobToItsPrinter) {
    // The real text path runs, so the job is written to textjob.prn, the only installed printer.
    start({}, true);
    auto* report = child<QComboBox>("cbReport");
    EXPECT_EQ(report->currentText(), QStringLiteral("A4"));
    // Switching to the Text report must raise no message.
    report->setCurrentIndex(report->findText(QStringLiteral("Text")));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    search(QStringLiteral("O'NEIL"));
    readSale("000100000001");
    print();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    QFile job(env.path(QStringLiteral("textjob.prn")));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray bytes = job.readAll();
    EXPECT_TRUE(bytes.contains("000100000001"));
    EXPECT_EQ(stamp("000100000001").customer, 106);
}

// Four sales, one per date kind, each read after the settings are rewritten and reloaded while the
// form stays open. The recorder still intercepts printing.
TEST_P(MainFormSqlite, EverySaleLineKindPrintsWithTheCustomerAndAKindChangeRebuilds) {
    start();
    // Another sale each time: a printed one would wait for a reprint.
    const std::pair<int, const char*> reads[] = {
        {0, "000100000004"}, {1, "000100000003"}, {2, "000100000002"}, {0, "000100000001"}};
    for (const auto& [kind, number] : reads) {
        SCOPED_TRACE(kind);
        // The settings changed while the program runs, as the settings dialog does.
        env.writeFile(QStringLiteral("program/ZFullInv.ini"),
                      settingsFile({.posDateType = kind}, env.path(QStringLiteral("textjob.prn"))));
        form->ReadSettings();
        // The demo reports are laid out on the fields of kinds 0 and 2; kind 1 prints a text
        // form of its own.
        if (kind == 1) {
            // This form file stays in the program folder for the later rounds of the loop.
            env.writeFile(QStringLiteral("program/FullTaxInv.frm"),
                          "[Control]\nFeature=Epson LX-300\nGroupName=PSH_NO\n[Detail]\n1,1,@PSD_NAME\n");
            auto* report = child<QComboBox>("cbReport");
            report->setCurrentIndex(report->findText(QStringLiteral("Text")));
        }
        search(QStringLiteral("O'NEIL"));
        readSale(number);
        ASSERT_TRUE(form->SaleLoaded()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_GT(child<TZuvelListView>("lvPosD")->topLevelItemCount(), 0);
        prints = 0;
        print();
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
        ASSERT_EQ(prints, 1);
        EXPECT_EQ(printed.company, QStringLiteral("บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด"));
        // fullInvNo keeps its default of 1, so the printed number is the sale number itself.
        EXPECT_EQ(printed.fullInvNo, QLatin1String(number));
        EXPECT_EQ(printed.customer, 106);
    }
}

TEST_P(MainFormSqlite, WithoutStampingOrPrintingTheWindowStillResets) {
    // With these settings the print handler neither calls the print path nor stamps the sale.
    start({.updatePosData = false, .printMode = 5});
    search(QStringLiteral("SOMCHAI"));
    readSale("000100000001");
    form->bbPrintClick();
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(stamp("000100000001").fullInvNo, QString());
    EXPECT_EQ(edit("edSearch")->text(), TfmFInv0001::CurrentCustomerText);
    // The window still resets, and the searched customer still becomes the last customer.
    EXPECT_EQ(form->LastCustomerKey(), 103);
}

TEST_P(MainFormSqlite, APrintFailureAfterTheStampShowsTheNumberUsed) {
    start();
    search(QStringLiteral("SOMCHAI"));
    readSale("000100000001");
    // The stamp is written before the print path fails.
    printFailure = QStringLiteral("printer out of paper");
    print();
    ASSERT_EQ(boxes.count(), 1);
    // The single box carries both the number already used and the failure text.
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("000100000001")));
    EXPECT_TRUE(boxes.last().text.contains(printFailure));
    // The number stays stamped after the failure, and the window resets as after a successful
    // print.
    EXPECT_EQ(stamp("000100000001").fullInvNo, QStringLiteral("000100000001"));
    EXPECT_EQ(edit("edSearch")->text(), TfmFInv0001::CurrentCustomerText);
    EXPECT_FALSE(enabled("bbPrint"));
}

// The cases run in order on one form, and every failed search must clear the customer the case
// before it chose.
TEST_P(MainFormSqlite, CustomerSearchByKeyPhoneAndItsFailures) {
    start();
    struct Case {
        QString text;
        int key; // -1: none chosen
        const char* message;
    } const cases[] = {
        {QStringLiteral("O'NEIL"), 106, ""},
        {QStringLiteral("670-1000"), 106, ""}, // part of a phone number
        {QStringLiteral("NOBODY"), -1, "ไม่พบที่อยู่ตามข้อความที่ค้นหา"},
        {QStringLiteral("-2"), -1, "พบที่อยู่ตรงตามที่ค้นหามากกว่า 1 ที่อยู่\r\nโปรดทำการค้นหาแบบละเอียดเพื่อเลือกที่อยู่ที่ต้องการ"},
        {QStringLiteral("x' OR '1'='1"), -1, "ไม่พบที่อยู่ตามข้อความที่ค้นหา"},
        {TfmFInv0001::CurrentCustomerText, -1, "โปรดระบุข้อความสำหรับค้นหา"}, // emptied by the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        boxes.clear();
        search(c.text);
        EXPECT_EQ(boxes.texts().join(u'|'), QString::fromUtf8(c.message));
        EXPECT_EQ(form->CustomerKey(), c.key);
        // The customer requirement holds exactly when a positive key is chosen.
        EXPECT_EQ(form->CustomerRequirementMet(), c.key > 0);
        EXPECT_EQ(edit("dbeCompanyName")->text().isEmpty(), c.key < 0);
        EXPECT_FALSE(dm->ZuvelConnection.Connected());
    }
    // Chosen before the sale: the focus goes to the number.
    search(QStringLiteral("SOMCHAI"));
    EXPECT_TRUE(form->CustomerRequirementMet());
    // A customer alone does not enable printing. A sale is needed too.
    EXPECT_FALSE(enabled("bbPrint"));
}

TEST_P(MainFormSqlite, CancelClearsTheSaleAndTheCustomerButKeepsTheLastCustomer) {
    start();
    search(QStringLiteral("SOMCHAI"));
    readSale("000100000001");
    print();
    search(QStringLiteral("O'NEIL"));
    readSale("000100000002");
    ASSERT_TRUE(enabled("bbPrint"));
    // Worked example: SOMCHAI (103) was printed, then O'NEIL was chosen. Cancel drops the current
    // customer to -1 but keeps 103, the last printed customer, rather than the last one chosen.
    QTest::mouseClick(child<QPushButton>("bbCancel"), Qt::LeftButton);
    EXPECT_EQ(edit("edSearch")->text(), TfmFInv0001::CurrentCustomerText);
    EXPECT_EQ(edit("edPshNo")->text().remove(u'-'), QString());
    EXPECT_EQ(child<TZuvelListView>("lvPosD")->topLevelItemCount(), 0);
    EXPECT_EQ(child<QLabel>("lbPshCharge")->text(), QString());
    EXPECT_EQ(child<QLabel>("lbThaiBaht")->text(), QString());
    EXPECT_FALSE(enabled("bbPrint"));
    EXPECT_FALSE(enabled("bbSetB4Print"));
    EXPECT_EQ(form->CustomerKey(), -1);
    EXPECT_EQ(form->LastCustomerKey(), 103);
}

TEST_P(MainFormSqlite, ReadingFailuresLeaveTheSaleReset) {
    start();
    struct Case {
        const char* number;
        const char* message;
    } const cases[] = {
        {"000900000001", "ไม่สามารถติดต่อฐานข้อมูล Pos-0009"},
        {"000100000099", "ไม่พบรายละเอียดบิลขายที่ต้องการ"},
        {"000100000006", "บิลที่ต้องการถูกยกเลิกไปแล้ว"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        readSale(c.number);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(form->SaleLoaded());
        EXPECT_FALSE(enabled("bbPrint"));
        EXPECT_FALSE(dm->ZuvelConnection.Connected());
    }
    // Fewer than twelve digits: the read button stays off and Enter reports the number.
    boxes.clear();
    edit("edPshNo")->clear();
    QTest::keyClicks(edit("edPshNo"), QStringLiteral("00010000"));
    // Eight digits of the twelve are typed.
    EXPECT_FALSE(enabled("sbReadAbbInv"));
    QTest::keyClick(edit("edPshNo"), Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("เลขที่ใบกำกับภาษีอย่างย่อไม่ถูกต้อง")});
}

TEST_P(MainFormSqlite, TheFieldDefinitionFileFollowsTheReadSale) {
    start();
    zvtest::DialogAnswerer dialogs;
    // The popup handler sets the menu state. The ttx item stays off until a sale is loaded.
    form->pmFileAsmnFilePopup();
    EXPECT_FALSE(form->pmBuildttx->isEnabled());
    readSale("000100000001");
    form->pmFileAsmnFilePopup();
    EXPECT_TRUE(form->pmBuildttx->isEnabled());
    const QString file = env.path(QStringLiteral("out/FullTInv.ttx"));
    QDir().mkpath(env.path(QStringLiteral("out")));
    DialogAnswer answer;
    answer.result = mrOk;
    answer.fileName = file;
    dialogs.answer(answer);
    form->pmBuildttx->trigger();
    ASSERT_EQ(dialogs.count(), 1);
    const DialogRequest request = dialogs.requests().front();
    EXPECT_EQ(request.kind, DialogKind::SaveFile);
    EXPECT_EQ(request.defaultExt, QStringLiteral("ttx"));
    EXPECT_EQ(request.fileName, QStringLiteral("FullTInv"));
    EXPECT_EQ(request.filter, QStringLiteral("Crystal ttx files|*.ttx|All files|*.*"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // split gives one element per line plus an empty one after a trailing newline. The equality
    // therefore needs exactly one field per line and no newline after the last.
    EXPECT_EQ(lines.size(), form->FullTInv.FieldCount());
    // Each line is the field name, a tab, then its type.
    EXPECT_TRUE(lines.front().startsWith("ADDB_COMPANY\tSTRING\t"));
}

TEST_P(MainFormSqlite, TheProcessFilesLiveInItsOwnFolderAndGoAtClose) {
    start();
    // A second window has to get its own process folder under tmp.
    TfmFInv0001 second(nullptr, 1024);
    // The tests compare against the canonical tmp path.
    const QString tmp = QDir(env.path(QStringLiteral("tmp"))).canonicalPath();
    for (const TfmFInv0001* f : {form.get(), &second}) {
        const QFileInfo info(f->SaleFile());
        EXPECT_TRUE(info.absolutePath().startsWith(tmp)) << info.absolutePath().toStdString();
        EXPECT_NE(info.absolutePath(), tmp);
        EXPECT_EQ(info.fileName(), QStringLiteral("PosData.cds"));
        EXPECT_EQ(QFileInfo(f->AddressFile()).fileName(), QStringLiteral("AddrBook.cds"));
        EXPECT_EQ(QFileInfo(f->PrintFile()).fileName(), QStringLiteral("FullTInv.cds"));
    }
    EXPECT_NE(QFileInfo(form->SaleFile()).absolutePath(), QFileInfo(second.SaleFile()).absolutePath());

    search(QStringLiteral("SOMCHAI"));
    readSale("000100000001");
    const QStringList files{form->AddressFile(), form->SaleFile(), form->PrintFile()};
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    const QString folder = QFileInfo(form->SaleFile()).absolutePath();
    // Closing through the menu deletes the three files and their folder.
    form->mnClose->trigger();
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_FALSE(QDir(folder).exists());
    // A window closed without any sale read leaves nothing either.
    const QString secondFolder = QFileInfo(second.SaleFile()).absolutePath();
    // The folder exists from construction on, even before any sale is read.
    EXPECT_TRUE(QDir(secondFolder).exists());
    second.close();
    EXPECT_FALSE(QDir(secondFolder).exists());
}

TEST_P(MainFormSqlite, EntryAndDetailedSearchFormsChooseTheCustomer) {
    start();
    struct Call {
        int mode;
        QStringList args;
        bool keyGenerator;
    };
    std::vector<Call> calls;
    QStringList entryAnswer; // what the entry form leaves in the list; empty: the list as passed
    // Records each call to the entry form, including whether the key generator is alive during it.
    // A non-empty entryAnswer stands for a save, and an empty one leaves the list as passed, like
    // a cancel.
    form->EditAddressBook = [&](int mode, QStringList& args) {
        calls.push_back({mode, args, ZuvelGenKeyIntf != nullptr});
        if (!entryAnswer.isEmpty())
            args = entryAnswer;
    };
    bool found = true;
    // The detailed search always hands back 104, and found decides whether the choice counts.
    form->FindAddressBook = [&](int mode, QStringList& args) {
        calls.push_back({mode, args, ZuvelGenKeyIntf != nullptr});
        args = QStringList{QStringLiteral("104")};
        return found;
    };

    // New entry saved as 105; cancelled (the list keeps "-1"): no customer.
    entryAnswer = QStringList{QStringLiteral("105"), QStringLiteral("company")};
    QTest::mouseClick(child<QToolButton>("sbNewAddress"), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    // A new entry opens in mode 1 with -1 as the key, and the key generator exists only while the
    // form is open.
    EXPECT_EQ(calls[0].mode, 1);
    EXPECT_EQ(calls[0].args, QStringList{QStringLiteral("-1")});
    EXPECT_TRUE(calls[0].keyGenerator);
    EXPECT_EQ(form->CustomerKey(), 105);
    EXPECT_TRUE(enabled("sbEditAddress"));
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr);
    EXPECT_FALSE(dm->ZuvelConnection.Connected());

    // Editing and cancelling hands the same key back: the same customer again.
    entryAnswer.clear();
    QTest::mouseClick(child<QToolButton>("sbEditAddress"), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2u);
    // The edit passes the current key. Left unchanged, it keeps the same customer.
    EXPECT_EQ(calls[1].args, QStringList{QStringLiteral("105")});
    EXPECT_EQ(form->CustomerKey(), 105);
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr);

    // This third call gets the list back still holding -1, so no customer is chosen.
    QTest::mouseClick(child<QToolButton>("sbNewAddress"), Qt::LeftButton);
    EXPECT_EQ(form->CustomerKey(), -1);
    EXPECT_FALSE(form->CustomerRequirementMet());

    // The detailed search: its extra condition, no key generator.
    QTest::mouseClick(child<QToolButton>("sbExtraSearch"), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 4u);
    // The fourth call gets the extra condition only, and no key generator is created for it.
    EXPECT_EQ(calls[3].args, QStringList{QStringLiteral("AND (ADDB_KEY > 0)")});
    EXPECT_FALSE(calls[3].keyGenerator);
    EXPECT_EQ(form->CustomerKey(), 104);
    found = false;
    // When the search reports nothing found, the returned key is ignored, the customer is cleared
    // and no message appears.
    QTest::mouseClick(child<QToolButton>("sbExtraSearch"), Qt::LeftButton);
    EXPECT_EQ(form->CustomerKey(), -1);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

TEST_P(MainFormSqlite, CancelledAddressBookFormsThroughTheFrameworkLaunchers) {
    start();
    // Without hooks, the framework's own forms open. Each is cancelled, which makes three dialogs
    // in total.
    zvtest::DialogAnswerer dialogs; // every form cancelled
    search(QStringLiteral("O'NEIL"));
    ASSERT_EQ(form->CustomerKey(), 106);
    QTest::mouseClick(child<QToolButton>("sbEditAddress"), Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(form->CustomerKey(), 106); // the key passed in comes back
    EXPECT_EQ(edit("dbeCompanyName")->text(), QStringLiteral("บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด"));
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr);
    QTest::mouseClick(child<QToolButton>("sbNewAddress"), Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(form->CustomerKey(), -1);
    EXPECT_EQ(edit("dbeCompanyName")->text(), QString());
    QTest::mouseClick(child<QToolButton>("sbExtraSearch"), Qt::LeftButton);
    EXPECT_EQ(dialogs.count(), 3);
    EXPECT_EQ(form->CustomerKey(), -1);
    EXPECT_EQ(ZuvelGenKeyIntf, nullptr);
    EXPECT_FALSE(dm->ZuvelConnection.Connected());
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

TEST_P(MainFormSqlite, WithoutDateChangeTheTwelfthDigitReadsTheSale) {
    // A minimal ini written before any form exists, without the copied demo files. There is no
    // [Option] section, and the single report needs neither address nor number.
    env.writeFile(QStringLiteral("program/ZFullInv.ini"),
                  "[Config]\r\nHeadOffice=HeadOffice\r\nFullInvNo=0\r\n[Report]\r\n1=T\r\n[Report.T]\r\n"
                  "PrintMode=7\r\nNeedAddress=0\r\nNeedFullInvNo=0\r\n");
    form = std::make_unique<TfmFInv0001>(nullptr, 1024);
    form->FormActivate();
    // Without ChangeDate the date field is disabled. The date is still set programmatically below.
    EXPECT_FALSE(enabled("edPosDate"));
    EXPECT_TRUE(enabled("edFullInvNo"));
    child<TZuvelEditDate>("edPosDate")->SetZuvelDate(kMarch);
    boxes.clear();
    // Typing the twelfth digit reads the sale, and no Return is sent.
    QTest::keyClicks(edit("edPshNo"), QStringLiteral("000100000001"));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(form->SaleLoaded());
    // No customer and no number needed: printable at once; an empty number is stamped.
    ASSERT_TRUE(enabled("bbPrint"));
    form->bbPrintClick();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    const Stamp s = stamp("000100000001");
    // The form was built without the recording hook. Printing still stores an empty number, count
    // 1 and customer -1.
    EXPECT_EQ(s.fullInvNo, QString());
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.customer, -1);
}

TEST_P(MainFormSqlite, PrinterListAndLogo) {
    start();
    // Until the JPEG below is saved, the label has no pixmap.
    EXPECT_EQ(child<QLabel>("imgLogo")->pixmap().isNull(), true); // QZVLogo.Jpg is missing: no logo
    form->Report.InstalledPrinters = [] {
        return QStringList{QStringLiteral("office"), QStringLiteral("label")};
    };
    // Triggering the menu leaves its text as it was and shows one information box. The box lists
    // every installed printer after a header, joined by CRLF.
    form->pmShowPrtName->trigger();
    EXPECT_EQ(form->pmShowPrtName->text(), QStringLiteral("แสดงชื่อเครื่องพิมพ์"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, mtInformation);
    EXPECT_EQ(boxes.last().text, QStringLiteral("รายชื่อเครื่องพิมพ์ที่ติดตั้ง :-\r\noffice\r\nlabel"));

    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // Saved under the exact file name given above, since case matters on some file systems.
    ASSERT_TRUE(logo.save(env.programDir() + QStringLiteral("/QZVLogo.Jpg"), "JPEG"));
    form->ShowLogo();
    EXPECT_FALSE(child<QLabel>("imgLogo")->pixmap().isNull());
}

// MainFormSqlite tests run only on SQLite.
INSTANTIATE_TEST_SUITE_P(Demo, MainFormSqlite, ::testing::Values(Dialect::Sqlite), zvtest::BackendNamer());
