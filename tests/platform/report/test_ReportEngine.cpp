// The report engine's operations: printer look-up among the installed printers, orientation and
// paper, parameter values and prompts, the print dialog, the preview window and the export
// prompt through the dialog hook, PDF with shaped Thai read back, and its errors.

#include "DialogRecorder.h"
#include "PdfText.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportEngine.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

using namespace zv::report;

namespace {

// While an instance exists it serves as the printer catalog: the constructor installs it and keeps
// whatever catalog SetPrinterCatalog returns, and the destructor puts that one back. It lists
// three fixed printers. Only office has Letter paper; every other name gets A5.
class FakeCatalog : public TPrinterCatalog {
public:
    FakeCatalog() { m_previous = SetPrinterCatalog(this); }
    ~FakeCatalog() override { SetPrinterCatalog(m_previous); }
    QStringList Names() const override {
        return {QStringLiteral("office"), QStringLiteral("Laser on LPT1:"), QStringLiteral("label")};
    }
    QString DefaultName() const override { return defaultName; }
    QPageSize DefaultPageSize(const QString& name) const override {
        return name == QStringLiteral("office") ? QPageSize(QPageSize::Letter) : QPageSize(QPageSize::A5);
    }
    // Public so a test can clear it and so simulate a system with no default printer.
    QString defaultName = QStringLiteral("office");

private:
    TPrinterCatalog* m_previous = nullptr;
};

// The report has three parameters. COMPANY has no prompt or default, NOTE has the prompt Note and
// the default none, and BY does not need a value. The footer items total and note make it easy to
// look up the summed amounts and the parameter values.
const char* const kReport = R"~({
  "title": "Engine test",
  "page": {"size": "A4", "orientation": "portrait"},
  "font": {"family": "Loma", "size": 12},
  "parameters": [{"name": "COMPANY"}, {"name": "NOTE", "prompt": "Note", "default": "none"},
                 {"name": "BY", "needsValue": false}],
  "table": {"fields": [{"name": "NAME"}, {"name": "AMOUNT", "type": "number"}]},
  "bands": {
    "pageHeader": {"height": 20, "items": [
      {"type": "text", "text": "ใบกำกับภาษี", "width": 80, "height": 10, "name": "title"},
      {"type": "parameter", "parameter": "COMPANY", "y": 10, "width": 100, "height": 8, "name": "company"}]},
    "detail": {"height": 8, "items": [
      {"type": "field", "field": "NAME", "width": 120, "height": 8, "name": "name"},
      {"type": "field", "field": "AMOUNT", "x": 130, "width": 40, "height": 8, "format": "#,##0.00", "align": "right"}]},
    "reportFooter": {"height": 20, "items": [
      {"type": "formula", "formula": "'รวม ' & Text(Sum({AMOUNT}), '#,##0.00')", "width": 100, "height": 8, "name": "total"},
      {"type": "formula", "formula": "{?NOTE} & ' / ' & {?BY}", "y": 8, "width": 100, "height": 8, "name": "note"}]}
  }
})~";

// Fixture members are built in declaration order and destroyed in reverse. The fake catalog
// therefore exists before the engine and is removed only after the engine is gone.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        reportFile = env.writeFile(QStringLiteral("reports/test.json"), QByteArray(kReport));
        data.FieldDefs().Add(QStringLiteral("NAME"), zv::ftString, 100);
        data.FieldDefs().Add(QStringLiteral("AMOUNT"), zv::ftCurrency);
        data.CreateDataSet();
    }

    // Amounts rise by 100 per line because i is incremented before use. Two lines get 100.00 and
    // 200.00, and the footer total becomes 300.00.
    void addLines(const QStringList& names) {
        int i = 0;
        for (const QString& name : names)
            data.AppendRecord({name, zv::Currency::fromInt(100 * ++i)});
    }

    void open() {
        engine.SetReportName(reportFile);
        engine.SetTableDataSet(0, &data);
    }

    // This uses EXPECT rather than ASSERT because the helper returns a value. A failed build is
    // recorded, and the test goes on with whatever the model holds.
    TPageModel build() {
        TPageModel model;
        EXPECT_TRUE(engine.BuildPageModel(model));
        return model;
    }

    // Returns "<absent>" when no item has that name, so a missing item fails the comparison with a
    // readable value. pages.at throws if the page does not exist.
    static QString itemText(const TPageModel& model, const QString& name, int page = 0) {
        for (const TPageItem& item : model.pages.at(size_t(page)).items)
            if (item.name == name)
                return item.text;
        return QStringLiteral("<absent>");
    }

    zvtest::TempEnv env;
    // Answers the dialogs the engine raises through the hook and records each request. When no
    // answer is queued, the tests expect the dialog to count as cancelled.
    zvtest::DialogAnswerer dialogs;
    FakeCatalog catalog;
    QString reportFile;
    zv::TClientDataSet data{QStringLiteral("FullTInv")};
    TReportEngine engine;
};

// An exact installed name is matched first, so "Laser on LPT1:" is found whole. Otherwise the part
// before " on " is used. A blank or whitespace-only name means the default. Matching is by whole
// name with case, so "Laser" and "Office" are not found. With no default printer, an empty name
// finds nothing.
TEST(ReportPrinterLookUp, InstalledNamesNameOnPortAndDefault) {
    FakeCatalog catalog;
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"office", "office"},
        {"", "office"}, // empty: the default printer
        {"   ", "office"},
        {"office on USB001:", "office"},      // the name before " on "
        {"Laser on LPT1:", "Laser on LPT1:"}, // an installed entry written that way
        {"Laser", ""},
        {"Office", ""},
        {"nope on LPT1:", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookUpPrinter(QString::fromUtf8(c.name), catalog), QString::fromUtf8(c.found)) << c.name;
    catalog.defaultName.clear();
    EXPECT_EQ(LookUpPrinter(QString(), catalog), QString());
}

// RetrievePrinter replaces the given name with the installed entry and takes that printer's paper
// size from the catalog: office gives Letter. An unknown name throws. An empty name with no
// default printer throws as well.
TEST_F(EngineTest, RetrievePrinterSelectsTheInstalledEntryOrFails) {
    open();
    engine.Printer.Name = QStringLiteral("office on USB001:");
    engine.RetrievePrinter();
    EXPECT_EQ(engine.Printer.Name, QStringLiteral("office"));
    EXPECT_EQ(engine.Printer.PaperSize.id(), QPageSize::Letter);

    engine.ClearPrinter();
    engine.Printer.Name = QStringLiteral("gone");
    try {
        engine.RetrievePrinter();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The printer gone is not installed"));
    }
    catalog.defaultName.clear();
    engine.ClearPrinter();
    EXPECT_THROW(engine.RetrievePrinter(), EReportError);
}

// The report is A4 portrait. PreserveOrientation keeps the report's orientation even when
// landscape is asked for (third case). Without PreservePaperSize the printer's Letter paper is
// used, which the test expects as 216 × 279 mm. Landscape swaps width and height, giving 279 ×
// 216.
TEST_F(EngineTest, OrientationAndPaper) {
    addLines({QStringLiteral("a")});
    open();
    struct Case {
        TCrpeOrientation orientation;
        bool preserveOrientation;
        bool preservePaper;
        QPageLayout::Orientation expected;
        QSize paper;
    };
    const Case cases[] = {
        {TCrpeOrientation::orDefault, true, true, QPageLayout::Portrait, {210, 297}},
        {TCrpeOrientation::orLandscape, false, true, QPageLayout::Landscape, {297, 210}},
        {TCrpeOrientation::orLandscape, true, true, QPageLayout::Portrait, {210, 297}},
        {TCrpeOrientation::orPortrait,
         false,
         false,
         QPageLayout::Portrait,
         {216, 279}}, // the printer's Letter
        {TCrpeOrientation::orLandscape, false, false, QPageLayout::Landscape, {279, 216}},
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared printer so that settings from the previous case do not
        // carry over.
        engine.ClearPrinter();
        engine.Printer.Name = QStringLiteral("office");
        engine.RetrievePrinter();
        engine.Printer.Orientation = c.orientation;
        engine.PreserveOrientation = c.preserveOrientation;
        engine.PreservePaperSize = c.preservePaper;
        const TPageModel model = build();
        EXPECT_EQ(model.orientation, c.expected) << int(c.orientation);
        EXPECT_EQ(model.paper().toSize(), c.paper) << int(c.orientation);
    }
}

// The report names no printer, so the default printer is chosen, but paper and orientation come
// from the report's A4 portrait and not from office's Letter.
TEST_F(EngineTest, ReportPrinterSettings) {
    open();
    engine.RetrieveReportPrinter();
    EXPECT_EQ(engine.Printer.Name, QStringLiteral("office")) << "the report names none: the default";
    EXPECT_EQ(engine.Printer.PaperSize.id(), QPageSize::A4);
    EXPECT_EQ(engine.Printer.Orientation, TCrpeOrientation::orPortrait);
}

// Parameters are addressed by index in file order, so 3 is past the last one and throws. NOTE
// prints its default, and BY, which has no value and no default, prints nothing: that gives "none
// / ". COMPANY was given a value, so no dialog is raised.
TEST_F(EngineTest, ParameterValuesDefaultsAndPrompts) {
    addLines({QStringLiteral("a")});
    open();
    ASSERT_EQ(engine.ParamCount(), 3);
    EXPECT_EQ(engine.ParamName(1), QStringLiteral("NOTE"));
    EXPECT_TRUE(engine.ParamNeedsCurrentValue(1));
    EXPECT_FALSE(engine.ParamNeedsCurrentValue(2));
    EXPECT_THROW(engine.ParamName(3), EReportError);

    engine.SetParamValue(0, QStringLiteral("บริษัท ผู้ใหญ่ปั้นน้ำ จำกัด"));
    TPageModel model = build();
    EXPECT_EQ(itemText(model, QStringLiteral("company")), QStringLiteral("บริษัท ผู้ใหญ่ปั้นน้ำ จำกัด"));
    EXPECT_EQ(itemText(model, QStringLiteral("note")), QStringLiteral("none / "))
        << "unset parameters print their default";
    EXPECT_EQ(dialogs.count(), 0);

    // With prompts on for NOTE and BY, one InputQuery asks for both in order. BY has no prompt
    // text, so its name is shown. The fields start from the defaults, with BY empty. The answers
    // fill the parameters in the same order.
    engine.SetParamPrompt(1, true);
    engine.SetParamPrompt(2, true);
    zv::DialogAnswer answer;
    answer.result = zv::mrOk;
    answer.values = QStringList{QStringLiteral("typed"), QStringLiteral("me")};
    dialogs.answer(answer);
    model = build();
    ASSERT_EQ(dialogs.count(), 1);
    const zv::DialogRequest request = dialogs.requests().at(0);
    EXPECT_EQ(request.kind, zv::DialogKind::InputQuery);
    EXPECT_EQ(request.prompts, (QStringList{QStringLiteral("Note"), QStringLiteral("BY")}));
    EXPECT_EQ(request.values, (QStringList{QStringLiteral("none"), QString()}));
    EXPECT_EQ(itemText(model, QStringLiteral("note")), QStringLiteral("typed / me"));

    // Cancelling the prompt cancels the report: nothing is output.
    engine.Output = TCrpeOutput::toExport;
    engine.ExportFileName = env.path(QStringLiteral("out.pdf"));
    EXPECT_FALSE(engine.Execute());
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("out.pdf"))));
}

// Seventy lines at 32 a page need 3 pages, and the dialog is given that range. It opens on the
// engine's current printer, and the answer writes printer, copies, collate and page range back
// into engine.Printer. The second call gets no answer and leaves all of that as it was.
TEST_F(EngineTest, PrintDialogThroughTheHook) {
    QStringList names;
    for (int i = 0; i < 70; ++i)
        names << QStringLiteral("line %1").arg(i);
    addLines(names);
    open();
    engine.Printer.Name = QStringLiteral("office");
    engine.Printer.Copies = 1;
    zv::DialogAnswer answer;
    answer.result = zv::mrOk;
    answer.printerName = QStringLiteral("label");
    answer.copies = 3;
    answer.collate = true;
    answer.fromPage = 2;
    answer.toPage = 2;
    dialogs.answer(answer);
    ASSERT_TRUE(engine.ShowPrintDialog());
    const zv::DialogRequest request = dialogs.requests().at(0);
    EXPECT_EQ(request.kind, zv::DialogKind::Print);
    EXPECT_EQ(request.printerName, QStringLiteral("office"));
    EXPECT_EQ(request.minPage, 1);
    EXPECT_EQ(request.maxPage, 3) << "70 lines of 8 mm, 32 a page";
    EXPECT_EQ(engine.Printer.Name, QStringLiteral("label"));
    EXPECT_EQ(engine.Printer.Copies, 3);
    EXPECT_TRUE(engine.Printer.Collate);
    EXPECT_EQ(engine.Printer.FromPage, 2);
    EXPECT_EQ(engine.Printer.ToPage, 2);

    EXPECT_FALSE(engine.ShowPrintDialog()) << "cancelled";
    EXPECT_EQ(engine.Printer.Name, QStringLiteral("label"));
}

TEST_F(EngineTest, PreviewWindowIsMaximisedAndShowsEveryPage) {
    QStringList names;
    for (int i = 0; i < 70; ++i)
        names << QStringLiteral("line %1").arg(i);
    addLines(names);
    open();
    engine.Output = TCrpeOutput::toWindow;
    int previewPages = -1;
    bool maximised = false;
    bool running = false;
    // The preview is shown through the hook as a Custom request carrying its QDialog.
    // updatePreview is called first so that the widget has laid out its pages before pageCount is
    // read.
    dialogs.answerWith([&](const zv::DialogRequest& r) {
        if (QDialog* dialog = r.dialog) {
            maximised = dialog->windowState().testFlag(Qt::WindowMaximized);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("ReportPreview"));
            auto* widget = dialog->findChild<QPrintPreviewWidget*>();
            if (widget) {
                widget->updatePreview();
                previewPages = widget->pageCount();
            }
        }
        // This is read while the preview is open; after Execute returns, the job must no longer be
        // running.
        running = engine.PrintJobRunning();
        zv::DialogAnswer a;
        a.result = zv::mrOk;
        return a;
    });
    ASSERT_TRUE(engine.Execute());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests().at(0).kind, zv::DialogKind::Custom);
    EXPECT_EQ(dialogs.requests().at(0).dialog ? QStringLiteral("ok") : QStringLiteral("none"),
              QStringLiteral("ok"));
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(running) << "a job runs while the preview is open";
    EXPECT_FALSE(engine.PrintJobRunning());
    EXPECT_EQ(previewPages, 3);
}

// Triggering actPrint and actExport from inside the preview callback makes the engine raise a
// print dialog and a save dialog. Their answers are queued there so that those nested requests
// take them. The failure for the uninstalled printer "gone" reaches the user as a message, not as
// an exception out of Execute.
TEST_F(EngineTest, PrintAndExportFromThePreviewTakeTheEnginesWay) {
    addLines({QStringLiteral("a")});
    open();
    engine.Output = TCrpeOutput::toWindow;
    zvtest::DialogRecorder messages;
    zv::DialogAnswer printer; // the print dialog names a printer that is not installed
    printer.result = zv::mrOk;
    printer.printerName = QStringLiteral("gone");
    zv::DialogAnswer file;
    file.result = zv::mrOk;
    file.fileName = env.path(QStringLiteral("from-preview.txt"));
    dialogs.answerWith([&](const zv::DialogRequest& r) {
        EXPECT_EQ(r.kind, zv::DialogKind::Custom);
        dialogs.answer(printer);
        dialogs.answer(file);
        for (const char* name : {"actPrint", "actExport"}) {
            QAction* action = r.dialog ? r.dialog->findChild<QAction*>(QLatin1String(name)) : nullptr;
            EXPECT_NE(action, nullptr) << name;
            if (action)
                action->trigger();
        }
        zv::DialogAnswer a;
        a.result = zv::mrOk;
        return a;
    });
    ASSERT_TRUE(engine.Execute());
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(dialogs.requests()[1].kind, zv::DialogKind::Print);
    EXPECT_EQ(dialogs.requests()[2].kind, zv::DialogKind::SaveFile);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("The printer gone is not installed")});
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("from-preview.txt"))));
    EXPECT_FALSE(engine.ExportPromptForOptions) << "the export prompt was for the window's command only";
}

// The filter uses the "description|pattern" form. The suggested name is the report file's base
// name with the pdf extension, "test.pdf". Picking a .txt name produces text output: one line per
// printed row, fields joined by two spaces, amounts formatted.
TEST_F(EngineTest, ExportPromptChoosesFormatAndFile) {
    addLines({QStringLiteral("กุ้งแห้งชั้นดี"), QStringLiteral("น้ำปลาแท้")});
    open();
    engine.Output = TCrpeOutput::toExport;
    engine.ExportPromptForOptions = true;
    zv::DialogAnswer text;
    text.result = zv::mrOk;
    text.fileName = env.path(QStringLiteral("invoice.txt"));
    dialogs.answer(text);
    ASSERT_TRUE(engine.Execute());
    const zv::DialogRequest request = dialogs.requests().at(0);
    EXPECT_EQ(request.kind, zv::DialogKind::SaveFile);
    EXPECT_EQ(request.filter, QStringLiteral("PDF (*.pdf)|*.pdf|Text (*.txt)|*.txt"));
    // The file dialog shows each kind with its pattern once.
    EXPECT_EQ(zv::QtFileFilter(request.filter), QStringLiteral("PDF (*.pdf);;Text (*.txt)"));
    EXPECT_EQ(request.defaultExt, QStringLiteral("pdf"));
    EXPECT_EQ(request.fileName, QStringLiteral("test.pdf"));
    QFile f(env.path(QStringLiteral("invoice.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("ใบกำกับภาษี\nกุ้งแห้งชั้นดี  100.00\nน้ำปลาแท้  200.00\nรวม 300.00\nnone / \n"));

    // An empty answer counts as a cancelled save dialog: Execute returns false and no export file
    // is recorded.
    dialogs.answer(zv::DialogAnswer()); // cancelled: nothing written
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.LastExportFile(), QString());
}

// Pairs of description and patterns become Qt's "description (patterns)" joined by ";;", and ';'
// between patterns becomes a space. A description that already ends with its patterns in
// parentheses is left alone, while "Notes (old)" still gets "(*.old)" added.
TEST(FileDialogFilter, EachKindShowsItsPatternsOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"PDF (*.pdf)|*.pdf|Text (*.txt)|*.txt", "PDF (*.pdf);;Text (*.txt)"},
        {"Crystal ttx files|*.ttx|All files|*.*", "Crystal ttx files (*.ttx);;All files (*.*)"},
        {"All (*.jpg;*.png)|*.jpg;*.png|Bitmaps (*.bmp)|*.bmp", "All (*.jpg *.png);;Bitmaps (*.bmp)"},
        {"Notes (old)|*.old", "Notes (old) (*.old)"},
        {"", ""},
    };
    for (const auto& [filter, qt] : cases)
        EXPECT_EQ(zv::QtFileFilter(QLatin1String(filter)), QLatin1String(qt)) << filter;
}

// The PDF is read back as text and the Thai strings are looked for in reading order; missing
// receives the first string not found. /FontFile2 is the PDF key for an embedded TrueType font
// program.
TEST_F(EngineTest, PdfHoldsShapedThaiInReadingOrder) {
    const QStringList goods{QStringLiteral("ผู้ใหญ่ปั้นน้ำ"), QStringLiteral("กุ้งแห้งชั้นดี"),
                            QStringLiteral("ที่นี่ไม่มีน้ำ")};
    addLines(goods);
    open();
    engine.SetParamValue(0, QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด"));
    engine.Output = TCrpeOutput::toExport;
    engine.ExportFileName = env.path(QStringLiteral("invoice.pdf"));
    ASSERT_TRUE(engine.Execute());
    const QString text = zvtest::pdfText(env.path(QStringLiteral("invoice.pdf")));
    ASSERT_FALSE(text.isNull()) << "pdftotext could not read the file";
    QString missing;
    EXPECT_TRUE(zvtest::containsInOrder(
        text,
        {QStringLiteral("ใบกำกับภาษี"), QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด"), goods[0],
         QStringLiteral("100.00"), goods[1], goods[2], QStringLiteral("300.00")},
        &missing))
        << "missing " << missing.toStdString() << " in\n"
        << text.toStdString();
    QFile pdf(env.path(QStringLiteral("invoice.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.contains("/FontFile2")) << "fonts are embedded";
    EXPECT_TRUE(bytes.contains("Loma"));
}

// The image path is resolved against the report file's folder. The expected rect puts the logo 10
// mm in from the left and top, since the report gives no margins. The missing image still becomes
// a page item, but only one image object reaches the PDF.
TEST_F(EngineTest, LogoImageIsDrawnAndAMissingOneIsSkipped) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(env.path(QStringLiteral("reports/logo.png"))));
    const QString file = env.writeFile(QStringLiteral("reports/logo.json"), R"~({
      "bands": {"pageHeader": {"height": 30, "items": [
        {"type": "image", "file": "logo.png", "width": 40, "height": 20, "name": "logo"},
        {"type": "image", "file": "missing.png", "x": 50, "width": 40, "height": 20, "name": "gone"}]}}
    })~");
    engine.SetReportName(file);
    TPageModel model = build();
    ASSERT_EQ(model.pages.size(), 1u);
    ASSERT_EQ(model.pages[0].items.size(), 2u);
    EXPECT_EQ(model.pages[0].items[0].kind, TPageItemKind::Image);
    EXPECT_EQ(model.pages[0].items[0].imageFile, env.path(QStringLiteral("reports/logo.png")));
    EXPECT_EQ(model.pages[0].items[0].rect, QRectF(10, 10, 40, 20)) << "placed inside the margins";

    engine.Output = TCrpeOutput::toExport;
    engine.ExportFileName = env.path(QStringLiteral("logo.pdf"));
    ASSERT_TRUE(engine.Execute());
    QFile pdf(env.path(QStringLiteral("logo.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll().count("/Subtype /Image"), 1) << "one picture; the missing one prints nothing";
}

// Without an open report, both Execute and SetTableDataSet throw. The report has one table, so
// index 1 throws too. The dataset must contain every field of the report.
TEST_F(EngineTest, Errors) {
    // No report open.
    EXPECT_THROW(engine.Execute(), EReportError);
    EXPECT_THROW(engine.SetTableDataSet(0, &data), EReportError);
    open();
    EXPECT_THROW(engine.SetTableDataSet(1, &data), EReportError);

    // A field of the report missing in the dataset.
    zv::TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("NAME"), zv::ftString, 10);
    other.CreateDataSet();
    engine.SetTableDataSet(0, &other);
    try {
        build();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The field AMOUNT of the report is not in the dataset of its table"));
    }

    // A dataset left in edit state is not posted behind the caller's back.
    engine.SetTableDataSet(0, &data);
    addLines({QStringLiteral("a")});
    data.Edit();
    data.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("changed"));
    try {
        build();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The dataset of the report's table is being edited"));
    }
    EXPECT_EQ(data.State(), zv::dsEdit);
    data.Cancel();

    // An export file that cannot be written (its folder is a regular file).
    engine.Output = TCrpeOutput::toExport;
    // The export path goes through a regular file as if it were a folder, so the file cannot be
    // created. After that failure no print job may remain running.
    engine.ExportFileName = env.writeFile(QStringLiteral("plain"), "x") + QStringLiteral("/out.pdf");
    try {
        engine.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Cannot write the export file ") + engine.ExportFileName))
            << e.what();
    }
    EXPECT_FALSE(engine.PrintJobRunning());

    // A printer that is not installed: nothing reaches QPrinter.
    engine.Output = TCrpeOutput::toPrinter;
    engine.Printer.Name = QStringLiteral("gone");
    try {
        engine.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The printer gone is not installed"));
    }

    // A damaged report file: the error names the place, and no report stays open.
    const QString damaged =
        env.writeFile(QStringLiteral("damaged.json"), "{\"bands\": {\"detail\": {\"height\": \"x\"}}}");
    try {
        engine.SetReportName(damaged);
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), damaged + QStringLiteral(": bands.detail.height: a number is expected"));
    }
    EXPECT_FALSE(engine.HasReport());
}

// CloseEngine drops the report, its parameters and the printer name. WaitUntilIdle then lets any
// outstanding work finish before the engine is destroyed.
TEST_F(EngineTest, CloseEngineForgetsTheReport) {
    open();
    engine.SetParamValue(0, QStringLiteral("x"));
    engine.Printer.Name = QStringLiteral("office");
    ASSERT_TRUE(engine.CanCloseEngine());
    engine.CloseEngine();
    EXPECT_FALSE(engine.HasReport());
    EXPECT_EQ(engine.ParamCount(), 0);
    EXPECT_EQ(engine.Printer.Name, QString());
    engine.WaitUntilIdle();
}

} // namespace
