#pragma once
// Report selection and report-engine printing of the invoice program: the selected report's
// settings read from ZFullInv.ini and checked, the list of reports checked at the first
// activation, and the report engine driven for one invoice (report file, print dataset,
// parameter fields, printer, orientation, paper, output). The main form owns one instance.

#include "platform/report/ReportEngine.h"
#include "share/CmpnyRow.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace zv {
class TClientDataSet;
}

// Keys of [Report.<name>] and [Option] PrintTo.
struct TReportSettings {
    QString RptFile;
    int Orientation = 0; // 0 keep the report's, 1 landscape, 2 portrait
    QString Printer;
    int PrintTo = 1;   // 0 preview window, 1 printer, 2 export
    int PaperSize = 1; // 0 keep the report's, other values the printer's
    QString CmdFile;
    int PrintMode = 1; // 0 text-mode print form, 1 report engine
    bool Reprint = false;
    int Data = 2;
    bool NeedAddress = true;
    bool NeedFullInvNo = true;
    bool UpdatePosData = true;
};

// The report parameter names, in their fixed order.
const QStringList& ReportParamNames();
// The value of a parameter no name matches.
inline const QString UndefineParamValue = QStringLiteral("<Undefine>");

class TFInvReport {
public:
    TFInvReport();

    // ---- what the main form provides
    QString ProgramPath; // program folder with a trailing "/"
    QString IniFileName; // ZFullInv.ini
    QString ReportName;  // the text of cbReport
    QString DefaultPrinter;
    const TCompanyInfo* Company; // the company values (default: InvCompanyValues)
    // The installed printers (default: the CUPS destinations, and a default printer that is a path).
    std::function<QStringList()> InstalledPrinters;
    // Clears the print-form interface and loads a print-form file into it (text-mode path); false
    // when the engine refuses the form (it has told why).
    std::function<bool(const QString& CmdFile)> LoadPrintForm;

    // ---- the selected report
    QString SectionName;
    TReportSettings Settings;

    zv::report::TReportEngine MyCrpe;
    zv::TClientDataSet* CrpeDS1 = nullptr;

    // Reads the selected report's settings and checks them (messages shown); for the text-mode
    // path keeps the printer name before " on " and loads the print form: a refused form makes
    // the result false.
    bool ReadReportSettings();
    // Checks the file of the print path and the printer; the checked file name becomes the
    // program folder followed by the name. The first failure is shown and gives false.
    bool CheckReportSettings(int PrintMode, const QString& Section, const QString& Printer, QString& RptFile,
                             QString& CmdFile);
    // Checks every report of the [Report] list, then reads the selected report's settings.
    bool CheckReportList();

    // ---- the report-engine sequence, in this order; engine errors are raised as EReportError
    void OpenReport();
    void AttachPrintData(zv::TClientDataSet& FullTInv);
    void SetReportParams();
    QString ParamValue(const QString& Name) const;
    void SetReportPrinter();
    // False when nothing was output (an unknown output kind, or a dialog cancelled).
    bool OutputReport(bool PrinterSetup);
    // The sequence up to the output.
    void PrepareReport(zv::TClientDataSet& FullTInv);

    // Before anything is numbered: runs the sequence up to the output on the print dataset (the
    // report file, its fields and parameters, the printer, a layout of the pages with its
    // formulas) without output. A failure is shown with the section name and gives false.
    bool CheckReportEngine(zv::TClientDataSet& FullTInv);

    // Runs the sequence and returns the engine's error message, empty when there was none. The
    // caller shows it (with the invoice number used, since the sale may be stamped already).
    QString PrintReport(zv::TClientDataSet& FullTInv, bool PrinterSetup);
    // The job of the last PrintReport when the printer's queue still holds it unprinted at the end
    // of the wait; JobId 0 when there is none.
    struct TQueuedJob {
        int JobId = 0;
        QString Printer;
    } QueuedJob;
};
