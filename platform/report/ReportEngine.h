#pragma once
// TReportEngine: the report engine the invoice program drives. It opens a report file, binds the
// report's table to a dataset, takes parameter values or prompts for them, sets the printer,
// orientation and paper, and sends the laid-out pages to a preview window, a printer or an
// export file. Errors are raised as EReportError with the engine's own message; the modal
// dialogs (print, parameter prompt, export file, preview) go through the dialog hook.

#include "platform/report/ReportDef.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPrinters.h"

#include <QPageSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zv {
class TClientDataSet;
}

namespace zv::report {

enum class TCrpeOutput { toWindow, toPrinter, toExport };
enum class TCrpeOrientation { orDefault, orPortrait, orLandscape };
enum class TExportFormat { Pdf, Text };

// The engine's printer settings.
struct TCrpePrinter {
    QString Name; // installed printer; empty: none chosen
    TCrpeOrientation Orientation = TCrpeOrientation::orDefault;
    QPageSize PaperSize; // invalid: the report's
    int Copies = 1;
    bool Collate = false;
    int FromPage = 0; // 0: every page
    int ToPage = 0;
};

class TReportEngine {
public:
    TReportEngine();
    ~TReportEngine();
    TReportEngine(const TReportEngine&) = delete;
    TReportEngine& operator=(const TReportEngine&) = delete;

    // ---- jobs
    // True while Execute runs (a preview window open, a job being sent).
    bool PrintJobRunning() const { return m_running; }
    // Processes pending events until no job runs.
    void WaitUntilIdle();
    bool CanCloseEngine() const { return !m_running; }
    // Forgets the report, its dataset, parameter values and printer settings.
    void CloseEngine();

    // ---- report file
    // Opens the report file; throws EReportError naming the place of a fault.
    void SetReportName(const QString& fileName);
    QString ReportName() const;
    bool HasReport() const { return m_def != nullptr; }
    const TReportDef& Report() const; // throws EReportError when none is open

    // ---- printer
    TCrpePrinter Printer;
    void ClearPrinter();
    // Looks Printer.Name up among the installed printers (an empty name: the default printer)
    // and selects the installed entry. Throws EReportError when there is none.
    void RetrievePrinter();
    // The report's own printer settings: its printer (looked up; the default when it names none
    // or an uninstalled one), orientation and paper.
    void RetrieveReportPrinter();
    // The print dialog through the dialog hook (printer, copies, page range, collation), preset
    // from Printer; true and Printer updated when confirmed.
    bool ShowPrintDialog();

    // Report settings kept from the report file even when the printer says otherwise.
    bool PreserveOrientation = false;
    bool PreservePaperSize = false;
    void ClearPreserve() { PreserveOrientation = PreservePaperSize = false; }

    // ---- parameter fields
    int ParamCount() const;
    QString ParamName(int index) const;
    bool ParamNeedsCurrentValue(int index) const;
    void SetParamValue(int index, const QString& value);
    // The engine asks the user for this parameter's value when the report runs.
    void SetParamPrompt(int index, bool prompt);
    bool ParamPrompt(int index) const;
    // The value set; unset parameters print their default.
    QString ParamValue(int index) const;

    // ---- tables: the report has one, table 0
    void SetTableDataSet(int table, TClientDataSet* dataSet);

    // ---- output
    TCrpeOutput Output = TCrpeOutput::toWindow;
    bool WindowMaximized = true;
    QString ExportFileName;
    TExportFormat ExportFormat = TExportFormat::Pdf;
    // Execute asks for the export format and file (a save-file dialog through the hook; the
    // format follows the chosen file's extension).
    bool ExportPromptForOptions = false;
    // How long Execute waits for CUPS to finish a job.
    int JobWaitMs = 15000;

    // Lays the report out and outputs it. False when the user cancelled a prompt or dialog;
    // throws EReportError on any error.
    bool Execute();

    // The pages as Execute lays them out (parameter prompts included); false when a prompt was
    // cancelled. Throws EReportError.
    bool BuildPageModel(TPageModel& model);
    // The paper and orientation the pages get.
    QPageSize EffectivePageSize() const;
    QPageLayout::Orientation EffectiveOrientation() const;
    // Results of the last Execute.
    const TPageModel& LastPageModel() const { return m_lastModel; }
    const TJobOutcome& LastJob() const { return m_lastJob; }
    QString LastExportFile() const { return m_lastExportFile; }

private:
    void checkReport() const;
    void checkParam(int index) const;
    void preview(const TPageModel& model);
    void printPages(const TPageModel& model);
    bool exportPages(const TPageModel& model);
    QString title() const;

    std::unique_ptr<TReportDef> m_def;
    QString m_fileName;
    TClientDataSet* m_dataSet = nullptr;
    QStringList m_paramValues;
    std::vector<bool> m_paramSet;
    std::vector<bool> m_paramPrompt;
    bool m_running = false;
    TPageModel m_lastModel;
    TJobOutcome m_lastJob;
    QString m_lastExportFile;
};

} // namespace zv::report
