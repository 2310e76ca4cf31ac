// Report engine speed on a 1,000-line invoice of the demo A4 report:
//   layout      the page model only
//   pdf         the page model written to a PDF file (layout included): pages per second
//   qtdocument  the same lines as an HTML table printed to PDF by QTextDocument (Qt's own way)
//   preview     from the filled print dataset through the report-engine sequence of the invoice
//               program to the first page painted in the preview window
// Run with QT_QPA_PLATFORM=offscreen. ZUVEL_BENCH_KEEP_PDF=<file> keeps one PDF to look at;
// ZUVEL_BENCH_REPORT=FullInvHalf.json measures the half-page report instead.

#include "invoice/report/FInvReport.h"
#include "invoice/report/ReportFunctions.h"
#include "platform/core/Folders.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRender.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace zv::report;

namespace {

// Row count of the shared invoice dataset: line i shows goods[i % 4] with quantity 1 + i % 3, so
// the 1,000 lines cycle through four names and three quantities.
constexpr int kLines = 1000;

// Catalog offering a single printer, "office", whose default page is A4 whatever name is asked
// for; main installs it before any benchmark runs and removes it after the last one.
class OnePrinter : public TPrinterCatalog {
public:
    QStringList Names() const override { return {QStringLiteral("office")}; }
    QString DefaultName() const override { return QStringLiteral("office"); }
    QPageSize DefaultPageSize(const QString&) const override { return QPageSize(QPageSize::A4); }
};

QString reportFile() {
    // Only the file name comes from the environment; the folder is fixed to the demo reports under
    // ZUVEL_BENCH_SOURCE_DIR, which must expand to a string literal because it is joined to the
    // next literal at compile time.
    const QString name = qEnvironmentVariable("ZUVEL_BENCH_REPORT", QStringLiteral("FullInvA4.json"));
    return QStringLiteral(ZUVEL_BENCH_SOURCE_DIR "/demo/reports/") + name;
}

// A print dataset with the fields the demo report reads and 1,000 lines.
zv::TClientDataSet& invoice() {
    // Built once per process: after CreateDataSet the set is active, so later calls return the
    // same 1,000 posted rows and every benchmark reads identical data.
    static zv::TClientDataSet ds(QStringLiteral("FullTInv"));
    if (ds.Active())
        return ds;
    const char* texts[] = {"ADDB_COMPANY", "ADDB_BRANCH", "ADDB_TAX_ID",      "ADDB_ADDB_1",
                           "ADDB_ADDB_2",  "ADDB_ADDB_3", "ADDB_PROVINCE",    "ADDB_POST",
                           "PSH_NO",       "PSH_TAX_INV", "PSD_SHOW_SKUNAME", "UTQ_NAME"};
    // All text fields are strings of width 100, and only some of them get a value in the loop
    // below.
    for (const char* f : texts)
        ds.FieldDefs().Add(QString::fromLatin1(f), zv::ftString, 100);
    ds.FieldDefs().Add(QStringLiteral("PSH_DATE"), zv::ftDate);
    // Every figure the reports bind; the bill-level ones stay empty.
    const char* money[] = {
        "PSD_QTY",       "PSD_SHOW_UPRC", "PSD_SHOW_UDSC", "PSD_SHOW_UNET", "PSH_VAT_RATE",   "PSH_VAT_APX",
        "PSH_VAT_GOODS", "PSH_N_NV",      "PSH_CHARGE",    "PSH_B4_CHARGE", "PSH_B4_MKT",     "PSH_B4_TDSC",
        "PSH_CHG_RND",   "PSH_CPN_BAHTV", "PSH_CPN_PCNTV", "PSH_DSC_BAHTV", "PSH_DSC_KEYIN",  "PSH_DSC_MBK",
        "PSH_DSC_MBV",   "PSH_DSC_PCNTV", "PSH_D_QFREE",   "PSH_D_QTYUDSC", "PSH_D_QTYUFREE", "PSH_D_QTYUPRC",
        "PSH_D_QXCHG",   "PSH_D_REPACK",  "PSH_D_VFREE",   "PSH_D_VXCHG",   "PSH_PMT_RND",    "PSH_SERV_CHG",
        "PSH_SERV_VAT"};
    for (const char* f : money)
        ds.FieldDefs().Add(QString::fromLatin1(f), zv::ftCurrency);
    // Every field definition has to be added before this call, which creates the storage the rows
    // are appended to.
    ds.CreateDataSet();
    const QStringList goods{QStringLiteral("น้ำดื่มช้างน้อย 600 มล."), QStringLiteral("กุ้งแห้งชั้นดี ผู้ใหญ่ลี้"),
                            QStringLiteral("นมสดพาสเจอร์ไรส์ รสจืด 830 มล."), QStringLiteral("มาม่าต้มยำกุ้ง")};
    // Example of one row: i = 5 gives goods[1], PSD_QTY 3 and PSD_SHOW_UNET 7 × 3 = 21; the header
    // fields repeat the same values on every row.
    for (int i = 0; i < kLines; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("ADDB_COMPANY")).SetAsString(QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"));
        ds.FieldByName(QStringLiteral("ADDB_BRANCH")).SetAsString(QStringLiteral("สำนักงานใหญ่"));
        ds.FieldByName(QStringLiteral("ADDB_TAX_ID")).SetAsString(QStringLiteral("0105548012346"));
        ds.FieldByName(QStringLiteral("ADDB_ADDB_1")).SetAsString(QStringLiteral("เลขที่ 120 ถนนสีลม"));
        ds.FieldByName(QStringLiteral("PSH_NO")).SetAsString(QStringLiteral("000100000001"));
        ds.FieldByName(QStringLiteral("PSH_TAX_INV")).SetAsString(QStringLiteral("IV256703/006"));
        ds.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).SetAsString(goods.at(i % goods.size()));
        ds.FieldByName(QStringLiteral("UTQ_NAME")).SetAsString(QStringLiteral("ขวด"));
        ds.FieldByName(QStringLiteral("PSH_DATE")).SetAsDateTime(zv::EncodeDate(2024, 3, 4));
        ds.FieldByName(QStringLiteral("PSD_QTY")).SetAsCurrency(zv::Currency::fromInt(1 + i % 3));
        ds.FieldByName(QStringLiteral("PSD_SHOW_UPRC")).SetAsCurrency(zv::Currency::fromInt(7));
        ds.FieldByName(QStringLiteral("PSD_SHOW_UNET")).SetAsCurrency(zv::Currency::fromInt(7 * (1 + i % 3)));
        ds.FieldByName(QStringLiteral("PSH_VAT_RATE")).SetAsCurrency(zv::Currency::fromInt(7));
        ds.FieldByName(QStringLiteral("PSH_CHARGE")).SetAsCurrency(zv::Currency::fromInt(13986));
        ds.Post();
    }
    return ds;
}

TReportEngine& engine() {
    // Static like the dataset: HasReport stays true after the first load, so the report file, the
    // dataset binding and the parameters are set only once.
    static TReportEngine e;
    if (!e.HasReport()) {
        e.SetReportName(reportFile());
        e.SetTableDataSet(0, &invoice());
        const std::pair<const char*, const char*> values[] = {
            {"THAICOMPANYNAME", "บริษัท สยามสุขใจ ค้าปลีก จำกัด"},
            {"THAIADDRESS1", "เลขที่ 99/9 ถนนพระราม 4"},
            {"THAIADDRESS2", "แขวงคลองเตย เขตคลองเตย"},
            {"THAIADDRESS3", "กรุงเทพมหานคร"},
            {"ENGLISHCOMPANYNAME", "Siam Sukjai Retail Co., Ltd."},
            {"REPORTBY", "สมศรี"},
            {"COMPANYTAXID", "0105556123453"},
        };
        // Parameters are matched by name. A report parameter missing from the table keeps its
        // value, and a table entry the report does not declare is ignored.
        for (int i = 0; i < e.ParamCount(); ++i)
            for (const auto& [name, value] : values)
                if (e.ParamName(i) == QLatin1String(name))
                    e.SetParamValue(i, QString::fromUtf8(value));
    }
    return e;
}

void BM_Layout(benchmark::State& state) {
    TPageModel model;
    // The model is reused across iterations and refilled by each BuildPageModel, so the counters
    // below use the page count of the last build.
    for (auto _ : state) {
        engine().BuildPageModel(model);
        benchmark::DoNotOptimize(model.pages.size());
    }
    state.counters["pages"] = double(model.pages.size());
    // kIsRate divides the total by elapsed time; for example, 40 pages × 25 iterations over 2 s
    // gives 500 pages/s.
    state.counters["pages/s"] = benchmark::Counter(double(model.pages.size()) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_Pdf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoice.pdf"));
    TPageModel model;
    // Each iteration rebuilds the model and overwrites the same file, so the byte count below is
    // for the last PDF written.
    for (auto _ : state) {
        engine().BuildPageModel(model);
        WritePdf(model, file, QStringLiteral("bench"));
    }
    state.counters["pages"] = double(model.pages.size());
    state.counters["pages/s"] = benchmark::Counter(double(model.pages.size()) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(QFile(file).size());
    // The copy is made before the function returns, because the temporary folder and its PDF are
    // deleted when dir goes out of scope.
    if (const QString keep = qEnvironmentVariable("ZUVEL_BENCH_KEEP_PDF"); !keep.isEmpty()) {
        // QFile::copy will not replace an existing file, so any earlier copy is removed first.
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
}

// The floor: the same lines as an HTML table, laid out and printed to PDF by QTextDocument.
void BM_QtDocument(benchmark::State& state) {
    QTemporaryDir dir;
    zv::TClientDataSet& ds = invoice();
    QString html = QStringLiteral("<h2>ใบกำกับภาษี / ใบเสร็จรับเงิน</h2><table width=\"100%\">");
    // The HTML is built once, outside the timed loop, so only parsing, layout and printing are
    // measured; First() rewinds the shared cursor, and rows are numbered from 1.
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=right>%3</td><td>%4</td>"
                               "<td align=right>%5</td><td align=right>%6</td></tr>")
                    .arg(++row)
                    .arg(ds.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).AsString(),
                         ds.FieldByName(QStringLiteral("PSD_QTY")).AsString(),
                         ds.FieldByName(QStringLiteral("UTQ_NAME")).AsString(),
                         ds.FieldByName(QStringLiteral("PSD_SHOW_UPRC")).AsString(),
                         ds.FieldByName(QStringLiteral("PSD_SHOW_UNET")).AsString());
    html += QStringLiteral("</table>");
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    // A new document and writer are made each iteration; the writer completes the file when it is
    // destroyed at the end of the iteration.
    for (auto _ : state) {
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Loma"), 10));
        doc.setHtml(html);
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&writer);
    }
    // The page count as pdfinfo reads it from the file written.
    QProcess info;
    // If pdfinfo cannot be run or prints no "Pages:" line, pages stays 0 and both counters report
    // 0.
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    int pages = 0;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            pages = line.mid(6).trimmed().toInt();
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// From the filled print dataset through the invoice program's report-engine sequence to the
// preview window with its first page painted.
void BM_FirstPreviewPage(benchmark::State& state) {
    // The chosen report is always stored as FullInvA4.json, the name the INI below refers to.
    QTemporaryDir dir;
    QFile::copy(reportFile(), dir.filePath(QStringLiteral("FullInvA4.json")));
    // The half-page report, when chosen, is copied under the same name.
    QFile ini(dir.filePath(QStringLiteral("ZFullInv.ini")));
    ini.open(QIODevice::WriteOnly);
    // Gives the invoice program its settings: PrintTo=0 under [Option], and an A4 report section
    // naming the copied file and PaperSize=0.
    ini.write("[Option]\nPrintTo=0\n[Report.A4]\nRptFile=FullInvA4.json\nPaperSize=0\n");
    ini.close();
    TFInvReport report;
    report.ProgramPath = dir.path() + u'/';
    report.IniFileName = dir.filePath(QStringLiteral("ZFullInv.ini"));
    // Returns the same single name as OnePrinter, so the program and the report engine see one
    // printer.
    report.InstalledPrinters = [] {
        return QStringList{QStringLiteral("office")};
    };
    report.ReportName = QStringLiteral("A4");
    int pages = 0;
    // Each dialog the program opens is answered here and not shown. A preview dialog has its
    // preview rebuilt at once, so its first page is painted inside the timed call, and its page
    // count is recorded. mrOk lets PrintReport return without waiting for a user.
    zv::SetDialogHook([&](const zv::DialogRequest& r) {
        zv::DialogAnswer a;
        if (QDialog* dialog = r.dialog) {
            if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) {
                widget->updatePreview();
                pages = widget->pageCount();
            }
        }
        a.result = zv::mrOk;
        return a;
    });
    for (auto _ : state) {
        // The INI is re-read on every iteration, so loading the settings counts toward the time to
        // the first preview page.
        report.ReadReportSettings();
        const QString error = report.PrintReport(invoice(), false);
        // The error text becomes the benchmark's failure message.
        if (!error.isEmpty())
            state.SkipWithError(error.toUtf8().constData());
    }
    // Cleared before pages goes out of scope, so no later dialog reaches a hook that still refers
    // to it.
    zv::SetDialogHook({});
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPreviewPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The variable is set only when empty, so a platform given by the caller wins. It must be set
    // before QApplication is built, because the platform is chosen at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The invoice report functions are registered before any benchmark, and so before engine()
    // first loads the report.
    RegisterInvoiceReportFunctions();
    // Static, so the catalog stays alive for as long as the pointer is installed; it is reset to
    // null after the run.
    static OnePrinter printers;
    SetPrinterCatalog(&printers);
    // QApplication is built first and takes the Qt options it knows from argv; Google Benchmark
    // then reads its own flags from the arguments that remain.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetPrinterCatalog(nullptr);
    return 0;
}
