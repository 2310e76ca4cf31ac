/*
 * Selects and drives the invoice report. ReadReportSettings reads the chosen report's keys from
 * the program's settings file and checks them, and CheckReportList checks every listed report the
 * same way. Printing runs OpenReport, AttachPrintData, SetReportParams and SetReportPrinter in
 * that order, then OutputReport. CheckReportEngine lays the report out without output, and
 * PrintReport outputs it and records a job still queued. ParamValue maps parameter names to
 * company values through the fixed order of ReportParamNames.
 */
#include "invoice/report/FInvReport.h"

#include "invoice/FInvCmpny.h"
#include "invoice/FInvIni.h"
#include "invoice/report/ReportFunctions.h"
#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/print/RawPrint.h"
#include "share/UZuvelMsc.h"
#include "share/ZShData.h"

#include <QFileInfo>

using zv::report::EReportError;
using zv::report::TCrpeOrientation;
using zv::report::TCrpeOutput;

const QStringList& ReportParamNames() {
    // The order must match the values array in ParamValue: the name at index i gets the value at
    // index i.
    static const QStringList names{
        QStringLiteral("THAICOMPANYNAME"),    QStringLiteral("THAIADDRESS1"),
        QStringLiteral("THAIADDRESS2"),       QStringLiteral("THAIADDRESS3"),
        QStringLiteral("ENGLISHCOMPANYNAME"), QStringLiteral("ENGLISHADDRESS1"),
        QStringLiteral("ENGLISHADDRESS2"),    QStringLiteral("ENGLISHADDRESS3"),
        QStringLiteral("REPORTBY"),           QStringLiteral("COMPANYTAXID"),
        QStringLiteral("COMPANYREGNO"),       QStringLiteral("COMPANYBRANCH"),
    };
    return names;
}

TFInvReport::TFInvReport()
    : ProgramPath(FullInvProgramPath()), IniFileName(FullInvIniFileName()), Company(&InvCompanyValues),
      InstalledPrinters([] { return zv::PrinterNames(); }) {
    // Each new instance registers the report formula functions again.
    RegisterInvoiceReportFunctions();
}

namespace {

void showError(const QString& text) {
    zv::MessageDlg(text, zv::mtError, zv::mbOK);
}

} // namespace

bool TFInvReport::ReadReportSettings() {
    // For a report named "A4" the section is "Report.A4".
    SectionName = zv::Format(QStringLiteral("Report.%s"), {ReportName});
    {
        zv::TIniFile ini(IniFileName);
        TReportSettings s;
        s.RptFile = ini.ReadString(SectionName, QStringLiteral("RptFile"), QString());
        s.Orientation = ini.ReadInteger(SectionName, QStringLiteral("Orientation"), 0);
        s.Printer = ini.ReadString(SectionName, QStringLiteral("Printer"), QString());
        // PrintTo is read from [Option], so it is shared by every report, unlike the other keys.
        s.PrintTo = ini.ReadInteger(QStringLiteral("Option"), QStringLiteral("PrintTo"), 1);
        s.PaperSize = ini.ReadInteger(SectionName, QStringLiteral("PaperSize"), 1);
        s.CmdFile = ini.ReadString(SectionName, QStringLiteral("CmdFile"), QString());
        s.PrintMode = ini.ReadInteger(SectionName, QStringLiteral("PrintMode"), 1);
        s.Reprint = ini.ReadBool(SectionName, QStringLiteral("Reprint"), false);
        s.Data = ini.ReadInteger(SectionName, QStringLiteral("Data"), 2);
        s.NeedAddress = ini.ReadBool(SectionName, QStringLiteral("NeedAddress"), true);
        s.NeedFullInvNo = ini.ReadBool(SectionName, QStringLiteral("NeedFullInvNo"), true);
        s.UpdatePosData = ini.ReadBool(SectionName, QStringLiteral("UpdatePosData"), true);
        // The settings file is closed at the end of this block, before any message is shown.
        Settings = s;
    }
    // The check rewrites Settings.RptFile or Settings.CmdFile in place to the full path it found.
    const bool result = CheckReportSettings(Settings.PrintMode, SectionName, Settings.Printer,
                                            Settings.RptFile, Settings.CmdFile);
    if (result && Settings.PrintMode == 0) {
        // A printer "Front on port1" becomes "Front"; a name without " on " is kept as it is.
        const qsizetype on = Settings.Printer.indexOf(QStringLiteral(" on "));
        if (on >= 0)
            Settings.Printer = Settings.Printer.left(on).trimmed();
        // With no LoadPrintForm set, the form is not loaded and the result of the check stands.
        if (LoadPrintForm && !LoadPrintForm(Settings.CmdFile))
            return false;
    }
    return result;
}

bool TFInvReport::CheckReportSettings(int PrintMode, const QString& Section, const QString& Printer,
                                      QString& RptFile, QString& CmdFile) {
    // An empty name is reported with the section; otherwise the name is prefixed with the program
    // folder, matched against the files on disk whatever its case, and must then be an existing
    // file.
    auto checkFile = [&](QString& file, const QString& emptyText) {
        if (Empty(file)) {
            showError(zv::Format(emptyText, {Section}));
            return false;
        }
        file = zv::Format(QStringLiteral("%s%s"), {ProgramPath, file});
        // A settings file written on Windows may spell the name in another case.
        file = zv::FindFileNoCase(file);
        if (!QFileInfo(file).isFile()) {
            showError(zv::Format(QStringLiteral("%s : ไม่พบแฟ้ม %s"), {Section, file}));
            return false;
        }
        return true;
    };
    // Only the file of the current mode is checked; a mode other than 0 or 1 checks no file.
    if (PrintMode == 0 && !checkFile(CmdFile, QStringLiteral("%s : โปรดระบุชื่อเก็บคำสั่งประกอบการพิมพ์")))
        return false;
    if (PrintMode == 1 && !checkFile(RptFile, QStringLiteral("%s : โปรดระบุชื่อแฟ้มที่เก็บรูปแบบใบกำกับเต็มรูป")))
        return false;
    // An empty printer name is not checked. Without an InstalledPrinters function the list is
    // empty, so any named printer fails.
    if (!Printer.isEmpty() && !(InstalledPrinters ? InstalledPrinters() : QStringList()).contains(Printer)) {
        showError(zv::Format(QStringLiteral("%s : ไม่พบเครื่องพิมพ์ %s"), {Section, Printer}));
        return false;
    }
    return true;
}

// Each failure is shown but does not stop the loop, and the result is always true.
bool TFInvReport::CheckReportList() {
    QStringList names;
    {
        zv::TIniFile ini(IniFileName);
        names = ReadReportNames(ini);
        for (const QString& name : names) {
            const QString section = zv::Format(QStringLiteral("Report.%s"), {name});
            QString rptFile = ini.ReadString(section, QStringLiteral("RptFile"), QString());
            QString cmdFile = ini.ReadString(section, QStringLiteral("CmdFile"), QString());
            const int printMode = ini.ReadInteger(section, QStringLiteral("PrintMode"), 1);
            const QString printer = ini.ReadString(section, QStringLiteral("Printer"), QString());
            // The results, including the rewritten file names, are discarded; only the messages
            // remain.
            CheckReportSettings(printMode, section, printer, rptFile, cmdFile);
        }
    }
    // Reads the selected report again, so its settings hold the full file names. Its result is
    // ignored.
    ReadReportSettings();
    return true;
}

void TFInvReport::OpenReport() {
    // The engine is closed only after it is idle and able to close, before the new report file is
    // set.
    MyCrpe.WaitUntilIdle();
    if (MyCrpe.CanCloseEngine())
        MyCrpe.CloseEngine();
    MyCrpe.SetReportName(Settings.RptFile);
    MyCrpe.ClearPrinter();
}

void TFInvReport::AttachPrintData(zv::TClientDataSet& FullTInv) {
    CrpeDS1 = &FullTInv;
    // The print dataset becomes the report's table 0; CrpeDS1 keeps the pointer, so the dataset
    // must outlive the printing.
    MyCrpe.SetTableDataSet(0, CrpeDS1);
}

void TFInvReport::SetReportParams() {
    for (int i = 0; i < MyCrpe.ParamCount(); ++i) {
        const QString value = ParamValue(MyCrpe.ParamName(i));
        // A parameter no company value matches keeps its own value, unless the report needs a
        // current value: then it is prompted for.
        if (value != UndefineParamValue)
            MyCrpe.SetParamValue(i, value);
        else if (MyCrpe.ParamNeedsCurrentValue(i))
            MyCrpe.SetParamPrompt(i, true);
    }
}

QString TFInvReport::ParamValue(const QString& Name) const {
    // Matching ignores case: "ThaiCompanyName" becomes THAICOMPANYNAME and gets the Thai company
    // name; REPORTBY gets the user name.
    const QString name = Name.toUpper();
    const TCompanyInfo& c = *Company;
    const QString values[] = {
        c.ThaiCompanyName, c.ThaiAddress_1, c.ThaiAddress_2, c.ThaiAddress_3,
        c.EngCompanyName,  c.EngAddress_1,  c.EngAddress_2,  c.EngAddress_3,
        ZuvelUserName,     c.TaxID,         c.RegNo,         c.Branch,
    };
    const QStringList& names = ReportParamNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i) == name)
            return values[i];
    return UndefineParamValue;
}

void TFInvReport::SetReportPrinter() {
    // This engine shows no progress window, so there is none to switch off.
    MyCrpe.Printer.Name = Settings.Printer.isEmpty() ? DefaultPrinter : Settings.Printer;
    MyCrpe.RetrievePrinter();
    // Preserve flags are cleared first, so only the settings below can set them again for this
    // print.
    MyCrpe.ClearPreserve();
    // Orientation 0 keeps the report's own. Values other than 0, 1 and 2 leave the orientation as
    // retrieved from the printer.
    switch (Settings.Orientation) {
    case 0:
        MyCrpe.Printer.Orientation = TCrpeOrientation::orDefault;
        MyCrpe.PreserveOrientation = true;
        break;
    case 1:
        MyCrpe.Printer.Orientation = TCrpeOrientation::orLandscape;
        break;
    case 2:
        MyCrpe.Printer.Orientation = TCrpeOrientation::orPortrait;
        break;
    default:
        break;
    }
    // Only 0 preserves the report's paper size; every other value leaves the printer's.
    if (Settings.PaperSize == 0)
        MyCrpe.PreservePaperSize = true;
}

bool TFInvReport::OutputReport(bool PrinterSetup) {
    switch (Settings.PrintTo) {
    case 0:
        MyCrpe.Output = TCrpeOutput::toWindow;
        MyCrpe.WindowMaximized = true;
        return MyCrpe.Execute();
    case 1:
        MyCrpe.Output = TCrpeOutput::toPrinter;
        if (!PrinterSetup)
            return MyCrpe.Execute();
        // With the setup dialog, the printer chosen in SetReportPrinter is replaced by the report
        // file's printer before the dialog. Cancelling it skips Execute and gives false.
        MyCrpe.ClearPrinter();
        MyCrpe.RetrieveReportPrinter();
        return MyCrpe.ShowPrintDialog() && MyCrpe.Execute();
    case 2:
        MyCrpe.Output = TCrpeOutput::toExport;
        MyCrpe.ExportPromptForOptions = true;
        return MyCrpe.Execute();
    default:
        return false;
    }
}

void TFInvReport::PrepareReport(zv::TClientDataSet& FullTInv) {
    OpenReport();
    AttachPrintData(FullTInv);
    SetReportParams();
    SetReportPrinter();
}

bool TFInvReport::CheckReportEngine(zv::TClientDataSet& FullTInv) {
    try {
        // The same preparation as printing, so a report that fails here would fail when printed.
        PrepareReport(FullTInv);
        // Prompted parameters lay out with their defaults here.
        QStringList values;
        for (int i = 0; i < MyCrpe.ParamCount(); ++i)
            values << MyCrpe.ParamValue(i);
        // The parameters' current values, with prompted ones at their defaults, feed the trial
        // layout.
        const zv::report::TReportData data(MyCrpe.Report(), &FullTInv, values);
        zv::report::LayoutReport(MyCrpe.Report(), data, MyCrpe.EffectivePageSize(),
                                 MyCrpe.EffectiveOrientation());
    } catch (const zv::Exception& e) {
        showError(zv::Format(QStringLiteral("%s : %s"), {SectionName, e.Message()}));
        return false;
    }
    return true;
}

QString TFInvReport::PrintReport(zv::TClientDataSet& FullTInv, bool PrinterSetup) {
    // Cleared first, so a failed or unqueued print leaves JobId 0.
    QueuedJob = TQueuedJob();
    try {
        PrepareReport(FullTInv);
        const bool output = OutputReport(PrinterSetup);
        // Execute ran on the printer: its job may still wait on the queue.
        if (output && MyCrpe.Output == TCrpeOutput::toPrinter && MyCrpe.LastJob().queued)
            QueuedJob = {MyCrpe.LastJob().jobId, MyCrpe.Printer.Name};
    } catch (const zv::Exception& e) {
        // Only zv::Exception is caught and turned into the message; other exceptions reach the
        // caller.
        return e.Message();
    }
    return QString();
}
