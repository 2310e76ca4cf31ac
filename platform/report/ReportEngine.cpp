/*
 * Drives a loaded report definition through parameter entry, page layout and output to a preview
 * window, a printer or an export file. SetReportName loads the file and sizes the per-parameter
 * value, set and prompt vectors to its parameter count; SetTableDataSet binds the single table.
 * Execute then builds a page model with BuildPageModel and dispatches on Output. The public
 * Printer settings are filled by ShowPrintDialog, RetrievePrinter and RetrieveReportPrinter, and
 * EffectivePageSize and EffectiveOrientation read them unless the Preserve flags keep the report's
 * own paper. m_running blocks a second Execute and CloseEngine while a job runs.
 */
#include "platform/report/ReportEngine.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRender.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>

namespace zv::report {

namespace {

// The installed printer the name stands for (an empty name: the default printer); throws
// EReportError when there is none.
QString installedPrinter(const QString& name) {
    const QString found = LookUpPrinter(name, PrinterCatalog());
    if (found.isEmpty()) {
        // A name of only spaces counts as asking for the default printer, so the message says no
        // default printer is installed rather than naming a blank printer.
        if (name.trimmed().isEmpty())
            throw EReportError(QStringLiteral("No default printer is installed"));
        throw EReportError(QStringLiteral("The printer %1 is not installed").arg(name));
    }
    return found;
}

// The pages' paper and orientation on the whole sheet, under the document's name.
void setUpPrinter(QPrinter& printer, const TPageModel& model, const QString& docName) {
    // Full page with zero margins makes painting start at the sheet's corner rather than at the
    // printable area.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(model.pageSize, model.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(docName);
}

// orDefault falls back to the report's own orientation: orDefault with a landscape report gives
// Landscape.
QPageLayout::Orientation toLayout(TCrpeOrientation o, QPageLayout::Orientation report) {
    switch (o) {
    case TCrpeOrientation::orPortrait:
        return QPageLayout::Portrait;
    case TCrpeOrientation::orLandscape:
        return QPageLayout::Landscape;
    case TCrpeOrientation::orDefault:
        break;
    }
    return report;
}

} // namespace

TReportEngine::TReportEngine() = default;
TReportEngine::~TReportEngine() = default;

void TReportEngine::WaitUntilIdle() {
    // Keeps the event loop running in 50 ms slices while a job runs, and returns at once when none
    // does; Execute clears m_running on any exit.
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TReportEngine::CloseEngine() {
    if (m_running)
        throw EReportError(QStringLiteral("The report engine cannot be closed while a print job runs"));
    m_def.reset();
    m_fileName.clear();
    m_dataSet = nullptr;
    m_paramValues.clear();
    m_paramSet.clear();
    m_paramPrompt.clear();
    ClearPrinter();
    ClearPreserve();
}

void TReportEngine::SetReportName(const QString& fileName) {
    // The old definition is dropped before loading, so a load that throws leaves no report open
    // while m_fileName already names the failed file.
    m_def.reset();
    m_fileName = fileName;
    m_def = LoadReportFile(fileName);
    const size_t n = m_def->parameters.size();
    // Every value starts empty, unset and unprompted; unset values read as the parameter's default
    // in ParamValue.
    m_paramValues = QStringList(qsizetype(n));
    m_paramSet.assign(n, false);
    m_paramPrompt.assign(n, false);
    // A data set bound for the previous report is unbound.
    m_dataSet = nullptr;
}

QString TReportEngine::ReportName() const {
    return m_fileName;
}

const TReportDef& TReportEngine::Report() const {
    checkReport();
    return *m_def;
}

void TReportEngine::checkReport() const {
    if (!m_def)
        throw EReportError(QStringLiteral("No report file is open"));
}

void TReportEngine::checkParam(int index) const {
    // checkReport throws first when no report is open, so ParamCount's 0 never yields a range
    // message in that case.
    checkReport();
    if (index < 0 || index >= ParamCount())
        throw EReportError(QStringLiteral("The report has no parameter field %1").arg(index));
}

// ---- printer

void TReportEngine::ClearPrinter() {
    Printer = TCrpePrinter();
}

void TReportEngine::RetrievePrinter() {
    // Throws when the name matches no installed printer; a paper size already chosen is kept.
    const QString found = installedPrinter(Printer.Name);
    Printer.Name = found;
    if (!Printer.PaperSize.isValid())
        Printer.PaperSize = PrinterCatalog().DefaultPageSize(found);
}

void TReportEngine::RetrieveReportPrinter() {
    checkReport();
    const TPrinterCatalog& catalog = PrinterCatalog();
    // Unlike RetrievePrinter, a report printer that is not installed does not throw: the catalog's
    // default is used instead.
    QString name = m_def->printer.isEmpty() ? QString() : LookUpPrinter(m_def->printer, catalog);
    if (name.isEmpty())
        name = catalog.DefaultName();
    Printer.Name = name;
    Printer.Orientation = m_def->orientation == QPageLayout::Landscape ? TCrpeOrientation::orLandscape
                                                                       : TCrpeOrientation::orPortrait;
    Printer.PaperSize = m_def->pageSize;
}

bool TReportEngine::ShowPrintDialog() {
    checkReport();
    DialogRequest request;
    request.kind = DialogKind::Print;
    request.title = title();
    request.printerName = Printer.Name;
    request.copies = Printer.Copies;
    request.collate = Printer.Collate;
    request.fromPage = Printer.FromPage;
    request.toPage = Printer.ToPage;
    // The page range bounds are offered only when a table is bound; the whole report is laid out
    // with the current values, without prompting, just to count its pages.
    if (m_dataSet) {
        QStringList values;
        for (int i = 0; i < ParamCount(); ++i)
            values << ParamValue(i);
        const TReportData data(*m_def, m_dataSet, values);
        const TPageModel model = LayoutReport(*m_def, data, EffectivePageSize(), EffectiveOrientation());
        request.minPage = 1;
        request.maxPage = int(model.pages.size());
    }
    const DialogAnswer answer = ExecDialog(request);
    if (!answer.confirmed())
        return false;
    if (!answer.printerName.isEmpty())
        Printer.Name = answer.printerName;
    // Copies stay at least 1 and page bounds at least 0; printPages treats a FromPage of 0 as no
    // range.
    Printer.Copies = std::max(1, answer.copies);
    Printer.Collate = answer.collate;
    Printer.FromPage = std::max(0, answer.fromPage);
    Printer.ToPage = std::max(0, answer.toPage);
    return true;
}

// ---- parameters

int TReportEngine::ParamCount() const {
    return m_def ? int(m_def->parameters.size()) : 0;
}

QString TReportEngine::ParamName(int index) const {
    checkParam(index);
    return m_def->parameters[size_t(index)].name;
}

bool TReportEngine::ParamNeedsCurrentValue(int index) const {
    checkParam(index);
    return m_def->parameters[size_t(index)].needsValue;
}

void TReportEngine::SetParamValue(int index, const QString& value) {
    checkParam(index);
    m_paramValues[index] = value;
    m_paramSet[size_t(index)] = true;
}

void TReportEngine::SetParamPrompt(int index, bool prompt) {
    checkParam(index);
    m_paramPrompt[size_t(index)] = prompt;
}

bool TReportEngine::ParamPrompt(int index) const {
    checkParam(index);
    return m_paramPrompt[size_t(index)];
}

QString TReportEngine::ParamValue(int index) const {
    checkParam(index);
    // A parameter never set returns its default, even though its stored value is an empty string.
    return m_paramSet[size_t(index)] ? m_paramValues.at(index)
                                     : m_def->parameters[size_t(index)].defaultValue;
}

// ---- tables

void TReportEngine::SetTableDataSet(int table, TClientDataSet* dataSet) {
    checkReport();
    // Only table 0 exists; a null data set is accepted and unbinds the table.
    if (table != 0)
        throw EReportError(QStringLiteral("The report has no table %1").arg(table));
    m_dataSet = dataSet;
}

// ---- paper

QPageSize TReportEngine::EffectivePageSize() const {
    checkReport();
    // The report's paper wins when preserved or when the printer holds no valid size.
    if (PreservePaperSize || !Printer.PaperSize.isValid())
        return m_def->pageSize;
    return Printer.PaperSize;
}

QPageLayout::Orientation TReportEngine::EffectiveOrientation() const {
    checkReport();
    if (PreserveOrientation)
        return m_def->orientation;
    return toLayout(Printer.Orientation, m_def->orientation);
}

QString TReportEngine::title() const {
    if (m_def && !m_def->title.isEmpty())
        return m_def->title;
    // Without a title the file's base name is used: a file sales.v2.json gives "sales.v2".
    return QFileInfo(m_fileName).completeBaseName();
}

// ---- execution

bool TReportEngine::BuildPageModel(TPageModel& model) {
    checkReport();
    QStringList values;
    DialogRequest prompt;
    prompt.kind = DialogKind::InputQuery;
    prompt.title = QStringLiteral("Enter Parameter Values");
    std::vector<int> prompted;
    // prompted keeps the asked indices in order, so the kth answer belongs to parameter
    // prompted[k]: with prompts on 0 and 2, answer 1 goes to parameter 2.
    for (int i = 0; i < ParamCount(); ++i) {
        values << ParamValue(i);
        if (m_paramPrompt[size_t(i)]) {
            prompted.push_back(i);
            prompt.prompts << m_def->parameters[size_t(i)].prompt;
            prompt.values << ParamValue(i);
        }
    }
    if (!prompted.empty()) {
        const DialogAnswer answer = ExecDialog(prompt);
        if (!answer.confirmed())
            return false;
        for (size_t k = 0; k < prompted.size(); ++k)
            if (qsizetype(k) < answer.values.size())
                values[prompted[k]] = answer.values.at(qsizetype(k));
    }
    const TReportData data(*m_def, m_dataSet, values);
    model = LayoutReport(*m_def, data, EffectivePageSize(), EffectiveOrientation());
    return true;
}

bool TReportEngine::Execute() {
    checkReport();
    if (m_running)
        throw EReportError(QStringLiteral("A print job is already running"));
    // The rollback clears m_running on every return and on exceptions, which WaitUntilIdle and
    // CloseEngine rely on.
    const QScopedValueRollback running(m_running, true);
    // Outcome and export file are reset first so a failed run does not report the previous job's
    // results.
    m_lastJob = TJobOutcome();
    m_lastExportFile.clear();
    TPageModel model;
    if (!BuildPageModel(model))
        return false;
    // The model is kept even when printing or exporting throws afterwards.
    m_lastModel = model;
    switch (Output) {
    case TCrpeOutput::toWindow:
        preview(model);
        return true;
    case TCrpeOutput::toPrinter:
        printPages(model);
        return true;
    case TCrpeOutput::toExport:
        return exportPages(model);
    }
    // Reached only for an Output value outside the listed ones.
    return false;
}

void TReportEngine::preview(const TPageModel& model) {
    QPrinter printer(QPrinter::HighResolution);
    // An unknown printer name is ignored here, so the preview opens even without an installed
    // printer.
    const QString name = LookUpPrinter(Printer.Name, PrinterCatalog());
    if (!name.isEmpty())
        printer.setPrinterName(name);
    setUpPrinter(printer, model, title());
    // Printing and exporting from the window take the engine's own way, with its checks; their
    // errors are shown in the window.
    auto guarded = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
    };
    // The callbacks capture model by reference; it outlives them because ShowModalDialog returns
    // only after the window closes.
    TReportPreview dialog(
        printer,
        [&model](QPrinter* p) {
            QPainter painter(p);
            // A range of 0, 0 paints every page, as an unset range does in printPages.
            PaintPages(painter, *p, model, 0, 0);
        },
        [&] {
            guarded([&] {
                if (!ShowPrintDialog())
                    return;
                printPages(model);
                // A job still queued when the wait ended is not an error, only a warning naming
                // the printer.
                if (m_lastJob.queued)
                    MessageDlg(QueuedJobText(m_lastJob, LookUpPrinter(Printer.Name, PrinterCatalog())),
                               mtWarning, mbOK);
            });
        },
        [&] {
            guarded([&] {
                // Export from the window always asks for the file; the flag is restored when the
                // export returns or throws.
                const QScopedValueRollback prompt(ExportPromptForOptions, true);
                exportPages(model);
            });
        });
    dialog.setWindowTitle(title());
    if (WindowMaximized)
        dialog.setWindowState(Qt::WindowMaximized);
    ShowModalDialog(dialog);
}

void TReportEngine::printPages(const TPageModel& model) {
    // QPrinter prints "successfully" on an unknown name or a rejecting queue: look the printer
    // up first and ask CUPS for the job's outcome afterwards.
    const QString name = installedPrinter(Printer.Name);
    // The last job id before printing is the baseline from which WaitForCupsJob finds the new job.
    const int lastJob = LastCupsJobId(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    setUpPrinter(printer, model, title());
    printer.setCopyCount(Printer.Copies);
    printer.setCollateCopies(Printer.Collate);
    if (Printer.FromPage > 0)
        printer.setFromTo(Printer.FromPage, std::max(Printer.FromPage, Printer.ToPage));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError(QStringLiteral("Cannot start printing on %1").arg(name));
    const bool painted = PaintPages(painter, printer, model, Printer.FromPage, Printer.ToPage);
    painter.end();
    // A failed paint or a printer in error state throws before waiting on CUPS.
    if (!painted || printer.printerState() == QPrinter::Error)
        throw EReportError(QStringLiteral("Printing on %1 failed").arg(name));
    m_lastJob = WaitForCupsJob(name, lastJob, title(), JobWaitMs);
    if (!m_lastJob.ok)
        throw EReportError(m_lastJob.message);
}

bool TReportEngine::exportPages(const TPageModel& model) {
    QString file = ExportFileName;
    TExportFormat format = ExportFormat;
    if (ExportPromptForOptions) {
        DialogRequest request;
        request.kind = DialogKind::SaveFile;
        request.title = QStringLiteral("Export");
        request.filter = QStringLiteral("PDF (*.pdf)|*.pdf|Text (*.txt)|*.txt");
        request.defaultExt = QStringLiteral("pdf");
        // The suggested name is the report's base name with .pdf, or the current export file's
        // name in its folder.
        request.fileName = file.isEmpty() ? QFileInfo(m_fileName).completeBaseName() + QStringLiteral(".pdf")
                                          : QFileInfo(file).fileName();
        request.initialDir = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
        const DialogAnswer answer = ExecDialog(request);
        if (!answer.confirmed() || answer.fileName.isEmpty())
            return false;
        file = answer.fileName;
        // The format follows the chosen suffix: out.TXT gives text, out.csv gives PDF.
        format = QFileInfo(file).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                     ? TExportFormat::Text
                     : TExportFormat::Pdf;
    }
    // Reached without prompting when ExportFileName is empty.
    if (file.isEmpty())
        throw EReportError(QStringLiteral("No export file is named"));
    if (format == TExportFormat::Text)
        WriteText(model, file);
    else
        WritePdf(model, file, title());
    // Recorded only after the write returned without throwing.
    m_lastExportFile = file;
    return true;
}

} // namespace zv::report
