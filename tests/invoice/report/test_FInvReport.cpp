// Report selection: the selected report's settings read and checked with their messages, the
// report list checked at the first activation, the report parameters, the engine's printer,
// orientation and paper, the three outputs, and engine errors handed back to the caller.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "invoice/report/FInvReport.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/ZShData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zv::report;

namespace {

// Installs itself as the process's printer catalog for as long as the fixture lives and puts the
// previous one back when destroyed. Its public names and defaultName let a test change what the
// engine sees as the system's printers. That list is separate from the fixture's installed list,
// which the settings check uses.
class FakeCatalog : public TPrinterCatalog {
public:
    // SetPrinterCatalog returns the catalog it replaces; that value is kept so the destructor can
    // restore it.
    FakeCatalog() { m_previous = SetPrinterCatalog(this); }
    ~FakeCatalog() override { SetPrinterCatalog(m_previous); }
    QStringList Names() const override { return names; }
    QString DefaultName() const override { return defaultName; }
    // Every printer reports Letter as its default paper, so PaperSize=1 in
    // PrinterOrientationAndPaper yields Letter where the report itself asks for A4.
    QPageSize DefaultPageSize(const QString&) const override { return QPageSize(QPageSize::Letter); }
    // "office" is the system default, "Laser on LPT1:" carries a port suffix, and "label" exists
    // here but not in the fixture's installed list, so the settings check rejects it while the
    // engine can still use it.
    QStringList names{QStringLiteral("office"), QStringLiteral("Laser on LPT1:"), QStringLiteral("label")};
    QString defaultName = QStringLiteral("office");

private:
    TPrinterCatalog* m_previous = nullptr;
};

// Designed as landscape A4 so orientation and paper overrides are visible. Its four parameters are
// read by index in ParametersAreSetOrPrompted: 0 is "reportby" in lower case, 1 is an unknown name
// that needs a value, 2 is an unknown name marked needsValue false, and 3 is a known company
// value. The single table field PSH_NO matches the fixture's data set.
const QByteArray kSmallReport = R"~({
  "page": {"size": "A4", "orientation": "landscape"},
  "parameters": [{"name": "reportby"}, {"name": "Other"}, {"name": "Quiet", "needsValue": false},
                 {"name": "THAICOMPANYNAME"}],
  "table": {"fields": [{"name": "PSH_NO"}]},
  "bands": {"detail": {"height": 5, "items": [{"type": "field", "field": "PSH_NO", "width": 50, "height": 5}]}}
})~";

class FInvReportTest : public ::testing::Test {
protected:
    // The program folder is where the settings file and every report file of these tests are
    // written and resolved.
    void SetUp() override {
        QDir().mkpath(env.programDir());
        report = std::make_unique<TFInvReport>();
        // Captures this, so a test that edits installed afterwards changes the answer;
        // CheckReportSettings compares printer names against this list.
        report->InstalledPrinters = [this] {
            return installed;
        };
        // ParamValue and SetReportParams read the company values through this pointer, so the
        // fields filled below are what the parameters return.
        report->Company = &company;
        company.ThaiCompanyName = QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด");
        company.ThaiAddress_1 = QStringLiteral("เลขที่ 99/9 ถนนพระราม 4");
        company.ThaiAddress_2 = QStringLiteral("แขวงคลองเตย เขตคลองเตย");
        company.ThaiAddress_3 = QStringLiteral("กรุงเทพมหานคร");
        company.EngCompanyName = QStringLiteral("Siam Sukjai Retail Co., Ltd.");
        company.EngAddress_1 = QStringLiteral("99/9 Rama IV Road");
        company.EngAddress_2 = QStringLiteral("Khlong Toei, Khlong Toei");
        company.EngAddress_3 = QStringLiteral("Bangkok");
        company.TaxID = QStringLiteral("0105556123453");
        company.RegNo = QStringLiteral("0105556123456");
        company.Branch = QStringLiteral("สาขาที่ 00001");
        // The REPORTBY parameter takes its value from this global; TearDown clears it so it does
        // not carry into other tests.
        ZuvelUserName = QStringLiteral("somchai");
        // One 16-character string field with one record; the export in
        // OutputsGoThroughTheDialogHook expects exactly this record as its only line.
        dataSet.FieldDefs().Add(QStringLiteral("PSH_NO"), zv::ftString, 16);
        dataSet.CreateDataSet();
        dataSet.AppendRecord({QStringLiteral("000100000001")});
    }
    void TearDown() override { ZuvelUserName.clear(); }

    // The absolute path that a resolved report or command file name is expected to equal.
    QString program(const QString& name) const { return env.programDir() + u'/' + name; }
    // Rewrites ZFullInv.ini as a whole, so each call replaces every earlier section.
    void ini(const QByteArray& text) { env.writeFile(QStringLiteral("program/ZFullInv.ini"), text); }
    void reportFile(const QString& name, const QByteArray& json = kSmallReport) {
        env.writeFile(QStringLiteral("program/") + name, json);
    }
    // Settings, report file and printer for the engine sequence.
    void useSmallReport(const QByteArray& extra = {}) {
        reportFile(QStringLiteral("small.json"));
        // The extra lines land inside [Report.A4] because that section is the last one written.
        ini("[Report.A4]\nRptFile=small.json\n" + extra);
        report->ReportName = QStringLiteral("A4");
        // ASSERT_TRUE here only returns from this helper, not from the calling test; any recorded
        // messages are joined into the failure text.
        ASSERT_TRUE(report->ReadReportSettings()) << messages.texts().join(u'\n').toStdString();
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
    // Answers are queued before a call and handed out in order; each dialog asked for is recorded
    // as a request with its kind and details.
    zvtest::DialogAnswerer dialogs;
    FakeCatalog catalog;
    // Deliberately lacks "label", which the catalog has.
    QStringList installed{QStringLiteral("office"), QStringLiteral("Laser on LPT1:")};
    TCompanyInfo company;
    zv::TClientDataSet dataSet{QStringLiteral("FullTInv")};
    std::unique_ptr<TFInvReport> report;
};

// ParamNames holds 12 names, and the cases below cover each of them: REPORTBY appears twice, so
// there are 13 known entries for 12 names. Lookup ignores case, as "reportby" and "CompanyRegNo"
// show, but it does not trim: " REPORTBY" is unknown. Unknown names, including the empty one, give
// "<Undefine>".
TEST_F(FInvReportTest, ParameterNamesAndValues) {
    EXPECT_EQ(ReportParamNames().size(), 12);
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"THAICOMPANYNAME", "บริษัท สยามสุขใจ ค้าปลีก จำกัด"},
        {"THAIADDRESS1", "เลขที่ 99/9 ถนนพระราม 4"},
        {"THAIADDRESS2", "แขวงคลองเตย เขตคลองเตย"},
        {"THAIADDRESS3", "กรุงเทพมหานคร"},
        {"ENGLISHCOMPANYNAME", "Siam Sukjai Retail Co., Ltd."},
        {"ENGLISHADDRESS1", "99/9 Rama IV Road"},
        {"ENGLISHADDRESS2", "Khlong Toei, Khlong Toei"},
        {"ENGLISHADDRESS3", "Bangkok"},
        {"REPORTBY", "somchai"},
        {"reportby", "somchai"},
        {"COMPANYTAXID", "0105556123453"},
        {"CompanyRegNo", "0105556123456"},
        {"COMPANYBRANCH", "สาขาที่ 00001"},
        {"COMPANYNAME", "<Undefine>"},
        {"", "<Undefine>"},
        {" REPORTBY", "<Undefine>"},
    };
    // The case name is streamed so that a failure names the parameter.
    for (const Case& c : cases)
        EXPECT_EQ(report->ParamValue(QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.name;
}

// Mode 1 checks the report file and then the printer; mode 0 checks the command file instead. Mode
// 5 checks no file, only the printer. The first failure stops the check with one error box. An
// empty printer passes. A printer passes only if it is in the installed list exactly, so "office
// on USB001:" fails even though "office" is installed.
TEST_F(FInvReportTest, SettingsChecksAndTheirMessages) {
    reportFile(QStringLiteral("Inv.json"));
    reportFile(QStringLiteral("form.txt"), "form");
    struct Case {
        int printMode;
        const char* rptFile;
        const char* cmdFile;
        const char* printer;
        const char* message; // %F: the program folder with its "/"
    };
    const Case cases[] = {
        {1, "", "", "", "Report.A4 : โปรดระบุชื่อแฟ้มที่เก็บรูปแบบใบกำกับเต็มรูป"},
        {1, "   ", "", "", "Report.A4 : โปรดระบุชื่อแฟ้มที่เก็บรูปแบบใบกำกับเต็มรูป"},
        {1, "Inv.rpt", "", "", "Report.A4 : ไม่พบแฟ้ม %FInv.rpt"},
        {1, "Inv.rpt", "", "nope", "Report.A4 : ไม่พบแฟ้ม %FInv.rpt"}, // the first failure ends the check
        {1, "Inv.json", "", "nope", "Report.A4 : ไม่พบเครื่องพิมพ์ nope"},
        {1, "Inv.json", "", "office on USB001:", "Report.A4 : ไม่พบเครื่องพิมพ์ office on USB001:"},
        {1, "Inv.json", "missing.txt", "office", ""},
        {1, "inv.JSON", "", "", ""}, // found without case
        {0, "", "", "", "Report.A4 : โปรดระบุชื่อเก็บคำสั่งประกอบการพิมพ์"},
        {0, "", "missing.txt", "", "Report.A4 : ไม่พบแฟ้ม %Fmissing.txt"},
        {0, "missing.json", "form.txt", "Laser on LPT1:", ""},
        {5, "", "", "", ""},
        {5, "", "", "label", "Report.A4 : ไม่พบเครื่องพิมพ์ label"},
    };
    // The trailing "/" makes the folder join directly with the file name in the expected text,
    // e.g. %FInv.rpt becomes <program folder>/Inv.rpt.
    const QString folder = env.programDir() + u'/';
    for (const Case& c : cases) {
        // Cleared for each case so the count below belongs to that case alone.
        messages.clear();
        // Non-const because CheckReportSettings takes both names by reference and may rewrite
        // them.
        QString rpt = QString::fromUtf8(c.rptFile), cmd = QString::fromUtf8(c.cmdFile);
        const QString expected = QString::fromUtf8(c.message).replace(QStringLiteral("%F"), folder);
        const bool ok = report->CheckReportSettings(c.printMode, QStringLiteral("Report.A4"),
                                                    QString::fromUtf8(c.printer), rpt, cmd);
        // The check succeeds exactly when no message is expected.
        EXPECT_EQ(ok, expected.isEmpty()) << c.printMode << " " << c.rptFile << " " << c.printer;
        if (expected.isEmpty()) {
            EXPECT_EQ(messages.count(), 0);
        } else {
            // Exactly one box, since the check stops at its first failure.
            ASSERT_EQ(messages.count(), 1) << c.rptFile;
            EXPECT_EQ(messages.last().text, expected);
            EXPECT_EQ(messages.last().kind, zv::mtError);
            EXPECT_EQ(messages.last().buttons, zv::TMsgDlgButtons(zv::mbOK));
        }
    }
    // The checked name becomes the full path; the other file is left alone.
    QString rpt = QStringLiteral("inv.JSON"), cmd = QStringLiteral("x");
    // Mode 1 with no printer, so only the report file is checked. "inv.JSON" matches the file on
    // disk whatever its case and is replaced by the full path, spelled as the file is named on
    // disk.
    ASSERT_TRUE(report->CheckReportSettings(1, QStringLiteral("Report.A4"), QString(), rpt, cmd));
    EXPECT_EQ(rpt, program(QStringLiteral("Inv.json")));
    EXPECT_EQ(cmd, QStringLiteral("x"));
}

// PrintTo comes from [Option], the other keys from "Report." plus ReportName, and RptFile is
// resolved to a full path in the program folder.
TEST_F(FInvReportTest, ReadReportSettingsKeysAndDefaults) {
    reportFile(QStringLiteral("a4.json"));
    ini("[Option]\nPrintTo=2\n"
        "[Report.A4]\nRptFile=a4.json\nOrientation=2\nPrinter=office\nPaperSize=0\nCmdFile=x.txt\nPrintMode="
        "1\n"
        "Reprint=1\nData=1\nNeedAddress=0\nNeedFullInvNo=0\nUpdatePosData=0\n"
        "[Report.Plain]\nRptFile=a4.json\n");
    report->ReportName = QStringLiteral("A4");
    ASSERT_TRUE(report->ReadReportSettings());
    EXPECT_EQ(report->SectionName, QStringLiteral("Report.A4"));
    const TReportSettings& s = report->Settings;
    EXPECT_EQ(s.RptFile, program(QStringLiteral("a4.json")));
    EXPECT_EQ(s.Orientation, 2);
    EXPECT_EQ(s.Printer, QStringLiteral("office"));
    EXPECT_EQ(s.PrintTo, 2);
    EXPECT_EQ(s.PaperSize, 0);
    EXPECT_EQ(s.CmdFile, QStringLiteral("x.txt"));
    EXPECT_EQ(s.PrintMode, 1);
    EXPECT_TRUE(s.Reprint);
    EXPECT_EQ(s.Data, 1);
    EXPECT_FALSE(s.NeedAddress);
    EXPECT_FALSE(s.NeedFullInvNo);
    EXPECT_FALSE(s.UpdatePosData);

    // [Report.Plain] sets only RptFile, so the values below are the defaults of every other key,
    // while PrintTo still comes from [Option].
    report->ReportName = QStringLiteral("Plain");
    ASSERT_TRUE(report->ReadReportSettings());
    const TReportSettings& d = report->Settings;
    EXPECT_EQ(d.Orientation, 0);
    EXPECT_EQ(d.Printer, QString());
    EXPECT_EQ(d.PrintTo, 2);
    EXPECT_EQ(d.PaperSize, 1);
    EXPECT_EQ(d.PrintMode, 1);
    EXPECT_FALSE(d.Reprint);
    EXPECT_EQ(d.Data, 2);
    EXPECT_TRUE(d.NeedAddress);
    EXPECT_TRUE(d.NeedFullInvNo);
    EXPECT_TRUE(d.UpdatePosData);

    // No settings file: the defaults, and the missing report file reported.
    QFile::remove(program(QStringLiteral("ZFullInv.ini")));
    EXPECT_FALSE(report->ReadReportSettings());
    EXPECT_EQ(report->Settings.PrintTo, 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("Report.Plain : โปรดระบุชื่อแฟ้มที่เก็บรูปแบบใบกำกับเต็มรูป"));
}

// With PrintMode 0 the printer keeps only the text before " on ", e.g. "Laser on LPT1:" becomes
// "Laser". The command file is handed by full path to LoadPrintForm, and a false result fails
// ReadReportSettings. A report-engine section keeps the full name and loads no form.
TEST_F(FInvReportTest, TextPathKeepsThePrinterBeforeOnAndLoadsTheForm) {
    reportFile(QStringLiteral("form.txt"), "form");
    ini("[Report.Text]\nPrintMode=0\nCmdFile=form.txt\nPrinter=Laser on LPT1:\n"
        "[Report.Engine]\nRptFile=form.txt\nPrinter=Laser on LPT1:\n");
    QStringList loaded;
    // Read by reference at each hook call, so flipping it changes the next read's outcome.
    bool accepted = true;
    report->LoadPrintForm = [&](const QString& file) {
        loaded << file;
        return accepted;
    };
    report->ReportName = QStringLiteral("Text");
    ASSERT_TRUE(report->ReadReportSettings());
    EXPECT_EQ(report->Settings.Printer, QStringLiteral("Laser"));
    EXPECT_EQ(loaded, QStringList{program(QStringLiteral("form.txt"))});
    // A form the engine refuses makes the settings fail.
    accepted = false;
    EXPECT_FALSE(report->ReadReportSettings());
    loaded.clear();
    accepted = true;

    report->ReportName = QStringLiteral("Engine");
    ASSERT_TRUE(report->ReadReportSettings());
    EXPECT_EQ(report->Settings.Printer, QStringLiteral("Laser on LPT1:"))
        << "the engine looks the printer up itself";
    EXPECT_TRUE(loaded.isEmpty());
}

// Each numbered entry of [Report] is checked, and each failure shows one box. B5 stops at its
// missing file before its bad printer is checked, and Text fails only on its printer. The result
// is true even with failures. Afterwards the selected report's settings are read.
TEST_F(FInvReportTest, ReportListReportsEveryMisconfiguredReportOnce) {
    reportFile(QStringLiteral("ok.json"));
    ini("[Report]\n1=A4\n2=B5\n3=Text\n4=Fine\n"
        "[Report.A4]\nPrintMode=1\n"
        "[Report.B5]\nRptFile=gone.json\nPrinter=nope\n"
        "[Report.Text]\nPrintMode=0\nCmdFile=ok.json\nPrinter=nope\n"
        "[Report.Fine]\nRptFile=ok.json\n");
    report->ReportName = QStringLiteral("Fine");
    EXPECT_TRUE(report->CheckReportList());
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Report.A4 : โปรดระบุชื่อแฟ้มที่เก็บรูปแบบใบกำกับเต็มรูป"),
                           QStringLiteral("Report.B5 : ไม่พบแฟ้ม ") + program(QStringLiteral("gone.json")),
                           QStringLiteral("Report.Text : ไม่พบเครื่องพิมพ์ nope")}));
    EXPECT_EQ(report->SectionName, QStringLiteral("Report.Fine"))
        << "the selected report's settings are read";
    EXPECT_EQ(report->Settings.RptFile, program(QStringLiteral("ok.json")));

    messages.clear();
    report->ReportName = QStringLiteral("A4");
    EXPECT_TRUE(report->CheckReportList()) << "the check succeeds in every case";
    // Three boxes come from the list and a fourth from reading the selected A4 settings, which
    // fail again.
    EXPECT_EQ(messages.count(), 4) << "the selected report is reported again";
}

// OpenReport loads the report file and AttachPrintData binds the data set before SetReportParams
// fills the engine's parameters. Known names get their values, unknown names that need a value are
// left for the engine to prompt, and unknown names without that need are left alone.
TEST_F(FInvReportTest, ParametersAreSetOrPrompted) {
    useSmallReport();
    report->OpenReport();
    report->AttachPrintData(dataSet);
    report->SetReportParams();
    zv::report::TReportEngine& e = report->MyCrpe;
    ASSERT_EQ(e.ParamCount(), 4);
    EXPECT_EQ(e.ParamValue(0), QStringLiteral("somchai")) << "reportby in lower case";
    EXPECT_FALSE(e.ParamPrompt(0));
    EXPECT_TRUE(e.ParamPrompt(1)) << "unknown name that needs a value";
    EXPECT_FALSE(e.ParamPrompt(2)) << "unknown name without need: left alone";
    EXPECT_EQ(e.ParamValue(3), company.ThaiCompanyName);
    EXPECT_EQ(report->CrpeDS1, &dataSet);
}

// Orientation 0 keeps the report's design, 2 forces portrait and 1 landscape, and any other value
// changes nothing. PaperSize 0 keeps the report's A4, and 1 takes the printer's default, Letter
// from FakeCatalog. Each case reopens and reattaches before setting the printer.
TEST_F(FInvReportTest, PrinterOrientationAndPaper) {
    useSmallReport("Printer=Laser on LPT1:\n");
    struct Case {
        int orientation;
        int paperSize;
        QPageLayout::Orientation expected;
        QPageSize::PageSizeId paper;
    };
    const Case cases[] = {
        {0, 0, QPageLayout::Landscape, QPageSize::A4}, // the report's design
        {2, 0, QPageLayout::Portrait, QPageSize::A4},  // portrait although designed landscape
        {1, 0, QPageLayout::Landscape, QPageSize::A4},
        {7, 0, QPageLayout::Landscape, QPageSize::A4},     // other values change nothing
        {0, 1, QPageLayout::Landscape, QPageSize::Letter}, // the printer's paper
    };
    for (const Case& c : cases) {
        report->Settings.Orientation = c.orientation;
        report->Settings.PaperSize = c.paperSize;
        report->OpenReport();
        report->AttachPrintData(dataSet);
        report->SetReportPrinter();
        EXPECT_EQ(report->MyCrpe.Printer.Name, QStringLiteral("Laser on LPT1:"));
        EXPECT_EQ(report->MyCrpe.EffectiveOrientation(), c.expected) << c.orientation;
        EXPECT_EQ(report->MyCrpe.EffectivePageSize().id(), c.paper) << c.paperSize;
    }
}

// An empty report printer falls back to the program's DefaultPrinter and, when that is empty, to
// the catalog's default. A name with a port suffix resolves to the catalog's "office", although
// the settings check rejects it. A name not in the catalog throws EReportError.
TEST_F(FInvReportTest, EmptyReportPrinterMeansTheDefaultPrinter) {
    useSmallReport();
    report->OpenReport();
    report->DefaultPrinter = QStringLiteral("label");
    catalog.names << QStringLiteral("label");
    report->SetReportPrinter();
    EXPECT_EQ(report->MyCrpe.Printer.Name, QStringLiteral("label")) << "the program's default printer";
    report->DefaultPrinter.clear();
    report->SetReportPrinter();
    EXPECT_EQ(report->MyCrpe.Printer.Name, QStringLiteral("office")) << "the system's default printer";

    report->Settings.Printer = QStringLiteral("office on USB001:");
    report->SetReportPrinter();
    EXPECT_EQ(report->MyCrpe.Printer.Name, QStringLiteral("office"));
    report->Settings.Printer = QStringLiteral("gone");
    EXPECT_THROW(report->SetReportPrinter(), EReportError);
}

TEST_F(FInvReportTest, OutputsGoThroughTheDialogHook) {
    useSmallReport();
    zv::DialogAnswer prompt; // the value of the parameter "Other", asked by the engine
    prompt.result = zv::mrOk;
    prompt.values = QStringList{QStringLiteral("typed")};
    // Sets the output, queues the answers in order and returns PrintReport's error text; an empty
    // string means no error.
    auto run = [&](int printTo, bool setup, std::initializer_list<zv::DialogAnswer> answers) {
        report->Settings.PrintTo = printTo;
        dialogs.clear();
        for (const zv::DialogAnswer& a : answers)
            dialogs.answer(a);
        return report->PrintReport(dataSet, setup);
    };
    // 0: the preview window, maximised.
    EXPECT_EQ(run(0, false, {prompt}), QString());
    // Two requests: first the prompt for the parameter "Other", then the preview window.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.requests()[0].kind, zv::DialogKind::InputQuery);
    EXPECT_EQ(dialogs.requests()[0].prompts, QStringList{QStringLiteral("Other")});
    EXPECT_EQ(dialogs.requests()[1].kind, zv::DialogKind::Custom);
    EXPECT_EQ(report->MyCrpe.Output, TCrpeOutput::toWindow);
    EXPECT_TRUE(report->MyCrpe.WindowMaximized);

    // 2: the export asks for format and file; the answer writes the file.
    zv::DialogAnswer file;
    file.result = zv::mrOk;
    file.fileName = env.path(QStringLiteral("out.txt"));
    // The same parameter prompt comes first, then the save dialog, whose file name receives the
    // export.
    EXPECT_EQ(run(2, false, {prompt, file}), QString());
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.requests()[1].kind, zv::DialogKind::SaveFile);
    QFile out(env.path(QStringLiteral("out.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "000100000001\n");

    // 1 with set-up: the print dialog, preset from the report's own settings; cancelled, nothing
    // is printed.
    EXPECT_EQ(run(1, true, {}), QString());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests()[0].kind, zv::DialogKind::Print);
    EXPECT_EQ(dialogs.requests()[0].printerName, QStringLiteral("office"));
    EXPECT_EQ(report->MyCrpe.Printer.Orientation, TCrpeOrientation::orLandscape);

    // Any other value outputs nothing.
    EXPECT_EQ(run(9, false, {}), QString());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(FInvReportTest, EngineErrorsAreHandedBackNotShown) {
    useSmallReport();
    // Replaced after the settings were read; the check only needs the file to exist. The unknown
    // field is found when PrintReport opens the report, and the error is returned prefixed with
    // the file's full path.
    reportFile(QStringLiteral("small.json"),
               "{\"bands\": {\"detail\": {\"items\": [{\"type\": \"field\", \"field\": \"X\"}]}}}");
    const QString error = report->PrintReport(dataSet, false);
    EXPECT_EQ(error, program(QStringLiteral("small.json")) +
                         QStringLiteral(": bands.detail.items[0].field: unknown field \"X\""));
    EXPECT_EQ(messages.count(), 0) << "the caller shows it with the invoice number used";

    // Rewrites the valid report. "office" stays in the installed list but leaves the catalog, so
    // the settings pass and the engine's printer error comes back as text.
    useSmallReport("Printer=office\n");
    catalog.names.removeAll(QStringLiteral("office"));
    EXPECT_EQ(report->PrintReport(dataSet, false), QStringLiteral("The printer office is not installed"));
}

} // namespace
