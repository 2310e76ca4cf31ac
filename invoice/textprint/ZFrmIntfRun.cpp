// The print run: paging, groups and sums, text output and the raw print job.
#include "invoice/textprint/ZFrmIntf.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/print/RawPrint.h"

namespace {

// Uses the enum value as an index into SectionNames, so the enum order must match that array's
// order.
QString Name(TZFrmIntf::SectionRow s) {
    return QLatin1String(TZFrmIntf::SectionNames[s]);
}

} // namespace

// Returns an empty string when the dataset has no GroupName field. Callers test for the field
// first, so the empty value only matters when grouping is off.
QString TZFrmIntf::GroupValue(zv::TClientDataSet& ds) const {
    zv::TField* field = ds.FindField(GroupName);
    return field ? field->AsString() : QString();
}

// Clears the list, then adds each non-empty JobStart command of the printer profile in the order
// the profile lists them.
void TZFrmIntf::StartJob(TPrintLines& lines) {
    lines.clear();
    for (const TPrinterProfile::Key k : TPrinterProfile::JobStart) {
        if (!FProfile[k].isEmpty())
            lines << FProfile[k];
    }
}

// One form row becomes three byte strings: the upper, base and lower Thai levels that SplitLevels
// makes for ThaiCodePage. The first two end with EndOfLine and the lower one with EndOf3rdLine.
// LinesOnPage counts form rows, not these entries.
void TZFrmIntf::AddLine(const QByteArray& text, TPrintLines& lines) {
    const TThaiLevels levels = TThaiPosPrt::SplitLevels(ThaiCodePage, text);
    lines << levels.Upper + FProfile[TPrinterProfile::EndOfLine];
    lines << levels.Base + FProfile[TPrinterProfile::EndOfLine];
    lines << levels.Lower + FProfile[TPrinterProfile::EndOf3rdLine];
}

// The first page gets no FormFeed or SelectSlip, because the printer is already at the top of a
// form. ?PAGE is set before the header rows render, so each header shows its own page number.
void TZFrmIntf::StartPage(TPrintLines& lines) {
    if (PageCount > 0) {
        for (const TPrinterProfile::Key k : {TPrinterProfile::FormFeed, TPrinterProfile::SelectSlip}) {
            if (!FProfile[k].isEmpty())
                lines << FProfile[k];
        }
    }
    ++PageCount;
    FForm->SetItemInt(Name(srPageHeader), QStringLiteral("?PAGE"), PageCount);
    for (int row = 1; row <= Rows(srPageHeader); ++row)
        AddLine(FForm->RenderRow(Name(srPageHeader), row), lines);
    for (int i = 0; i < HeaderGap; ++i)
        AddLine(QByteArray(), lines);
    LinesOnPage = 0;
}

void TZFrmIntf::StartPageDraw() {
    if (PageCount > 0)
        FForm->NewPage();
    ++PageCount;
    CurrentLine = 0;
    FForm->SetItemInt(Name(srPageHeader), QStringLiteral("?PAGE"), PageCount);
    for (int row = 1; row <= Rows(srPageHeader); ++row) {
        ++CurrentLine;
        FForm->DrawRow(Name(srPageHeader), row, CurrentLine);
    }
    CurrentLine += HeaderGap + 1;
    LinesOnPage = 0;
}

// Pads with blank rows so the last-page footer starts at FirstFooter. For example, with
// FirstFooter 30, FirstDetail 17 and 4 body rows, n = 30 − 22 = 8. When the body already reaches
// the footer, n ≤ 0 and no padding is added.
void TZFrmIntf::EndDocument(TPrintLines& lines) {
    const int n = FirstFooter - (LinesOnPage + FirstDetail + 1);
    for (int i = 0; i < n; ++i)
        AddLine(QByteArray(), lines);
    for (int row = 1; row <= Rows(srLastPageFooter); ++row)
        AddLine(FForm->RenderRow(Name(srLastPageFooter), row), lines);
    if (!FProfile[TPrinterProfile::EndJob].isEmpty())
        lines << FProfile[TPrinterProfile::EndJob];
}

// The footer always starts at line FirstFooter, however many body lines were drawn.
void TZFrmIntf::EndDocumentDraw() {
    CurrentLine = FirstFooter;
    for (int row = 1; row <= Rows(srLastPageFooter); ++row) {
        FForm->DrawRow(Name(srLastPageFooter), row, CurrentLine);
        ++CurrentLine;
    }
}

// Opens a new page once DetailPerPage body rows are on the current one. Callers set LinesOnPage to
// DetailPerPage + 1 so that the first body row always opens a page.
void TZFrmIntf::BodyRowText(const QString& section, int row, TPrintLines& lines) {
    if (BodyRowNeedsPage())
        StartPage(lines);
    AddLine(FForm->RenderRow(section, row), lines);
    ++LinesOnPage;
}

void TZFrmIntf::BodyRowDraw(const QString& section, int row) {
    if (BodyRowNeedsPage())
        StartPageDraw();
    FForm->DrawRow(section, row, CurrentLine);
    ++CurrentLine;
    ++LinesOnPage;
}

// Driver 0 selects text output and any other value selects graphics. ReportFormat 1 selects
// per-document output and 2 a single report. The text report returns ok with sent false and leaves
// the job in lines for the caller. A zv::Exception ends any graphics job with EndPrint and becomes
// the failure reason.
TPrintOutcome TZFrmIntf::Fill(zv::TClientDataSet& dataSet, TPrintLines& lines, int mode,
                              const QString& printerName) {
    TPrintOutcome outcome;
    if (!FLoaded) {
        outcome.ok = false;
        outcome.error = FLoadError.isEmpty() ? QStringLiteral("No print form is loaded") : FLoadError;
        return outcome;
    }
    SetPrintDateTime();
    try {
        if (Driver == 0) {
            if (ReportFormat == 1)
                return FillTextDocuments(dataSet, lines, mode, printerName);
            if (ReportFormat == 2)
                FillTextReport(dataSet, lines);
        } else {
            if (ReportFormat == 1)
                return FillDrawDocuments(dataSet, printerName);
            if (ReportFormat == 2)
                return FillDrawReport(dataSet, printerName);
        }
    } catch (const zv::Exception& e) {
        FForm->EndPrint();
        outcome.ok = false;
        outcome.error = e.Message();
    }
    return outcome;
}

// The page count, record count and the header and footer items are reset for each document. When
// grouping, the document runs while the group value matches that of its first record. Sections are
// refilled just before a row that opens a page, so the page header shows the current record.
// Level-1 totals go into both footers, and the report footer's rows may themselves open a new
// page.
QString TZFrmIntf::DocumentRows(zv::TClientDataSet& ds, bool grouping, const RowEmitter& emitRow) {
    const QString ph = Name(srPageHeader), detail = Name(srDetail), rf = Name(srReportFooter),
                  lpf = Name(srLastPageFooter);
    PageCount = 0;
    RecordCount = 0;
    SetBahtTexts(ds);
    for (const QString& s : {ph, rf, lpf})
        FillSection(s, ds);
    LinesOnPage = DetailPerPage + 1;
    const QString document = grouping ? GroupValue(ds) : QString();
    while (!ds.Eof() && (!grouping || GroupValue(ds) == document)) {
        FillSection(detail, ds);
        AddSums(ds);
        ++RecordCount;
        FForm->SetItemInt(detail, QStringLiteral("@SEQ"), RecordCount);
        for (int row = 1; row <= Rows(srDetail); ++row) {
            if (BodyRowNeedsPage()) {
                for (const QString& s : {ph, rf, lpf})
                    FillSection(s, ds);
            }
            emitRow(detail, row);
        }
        ds.Next();
    }
    FForm->SetTotals(1, rf);
    FForm->SetTotals(1, lpf);
    for (int row = 1; row <= Rows(srReportFooter); ++row)
        emitRow(rf, row);
    return document;
}

// Page numbering runs on across groups, while RecordCount, and with it @SEQ, restarts for each
// group. ResetSums(0) clears the level-0 sums at each group header, and SetTotals(0) puts them
// into the group footer. Without a GroupName field, all records form one group with no group
// header or footer.
void TZFrmIntf::ReportRows(zv::TClientDataSet& ds, const RowEmitter& emitRow) {
    const QString ph = Name(srPageHeader), detail = Name(srDetail), rf = Name(srReportFooter),
                  lpf = Name(srLastPageFooter), gh = Name(srGroupHeader), gf = Name(srGroupFooter);
    ds.First();
    LinesOnPage = DetailPerPage + 1;
    PageCount = 0;
    const bool grouping = ds.FindField(GroupName) != nullptr;
    while (!ds.Eof()) {
        RecordCount = 0;
        SetBahtTexts(ds);
        for (const QString& s : {ph, rf, lpf, gh, gf})
            FillSection(s, ds);
        const QString group = grouping ? GroupValue(ds) : QString();
        if (grouping) {
            FForm->ResetSums(0);
            for (int row = 1; row <= Rows(srGroupHeader); ++row)
                emitRow(gh, row);
        }
        while (!ds.Eof() && (!grouping || GroupValue(ds) == group)) {
            FillSection(detail, ds);
            AddSums(ds);
            ++RecordCount;
            FForm->SetItemInt(detail, QStringLiteral("@SEQ"), RecordCount);
            for (int row = 1; row <= Rows(srDetail); ++row)
                emitRow(detail, row);
            ds.Next();
        }
        if (grouping) {
            FForm->SetTotals(0, gf);
            for (int row = 1; row <= Rows(srGroupFooter); ++row)
                emitRow(gf, row);
        }
    }
    FForm->SetTotals(1, rf);
    FForm->SetTotals(1, lpf);
    for (int row = 1; row <= Rows(srReportFooter); ++row)
        emitRow(rf, row);
}

// In mode 1 each document is printed as its own job, titled with its group value, and the first
// failed job stops the run. Sent and queued collect over all jobs, while jobId and printer come
// from the last one. In any other mode every document stays in the one list, each ending with its
// own EndDocument.
TPrintOutcome TZFrmIntf::FillTextDocuments(zv::TClientDataSet& ds, TPrintLines& lines, int mode,
                                           const QString& printer) {
    TPrintOutcome outcome;
    SetParameters({Name(srPageHeader), Name(srReportFooter), Name(srLastPageFooter)});
    StartJob(lines);
    ds.First();
    const bool grouping = ds.FindField(GroupName) != nullptr;
    const RowEmitter emitRow = [&](const QString& section, int row) {
        BodyRowText(section, row, lines);
    };
    while (!ds.Eof()) {
        const QString document = DocumentRows(ds, grouping, emitRow);
        EndDocument(lines);
        if (mode == 1) {
            TPrintOutcome printed = Print(lines, printer, document);
            if (!printed.ok)
                return printed;
            outcome.sent = outcome.sent || printed.sent;
            outcome.jobId = printed.jobId;
            outcome.printer = printed.printer;
            outcome.queued = outcome.queued || printed.queued;
            StartJob(lines);
        }
    }
    return outcome;
}

// The whole dataset becomes one document in lines, and nothing is sent here.
void TZFrmIntf::FillTextReport(zv::TClientDataSet& ds, TPrintLines& lines) {
    SetParameters({Name(srPageHeader), Name(srReportFooter), Name(srLastPageFooter), Name(srGroupHeader),
                   Name(srGroupFooter)});
    StartJob(lines);
    ReportRows(ds, [&](const QString& section, int row) { BodyRowText(section, row, lines); });
    EndDocument(lines);
}

// A missing printer fails before the document's first row is drawn. The outcome keeps the last
// queued job, and the first failed job ends the run.
TPrintOutcome TZFrmIntf::FillDrawDocuments(zv::TClientDataSet& ds, const QString& printer) {
    TPrintOutcome outcome;
    SetParameters({Name(srPageHeader), Name(srReportFooter), Name(srLastPageFooter)});
    ds.First();
    const bool grouping = ds.FindField(GroupName) != nullptr;
    const RowEmitter emitRow = [this](const QString& section, int row) {
        BodyRowDraw(section, row);
    };
    while (!ds.Eof()) {
        // Each document is its own print job.
        FForm->BeginPrint(printer);
        if (!FForm->Printing())
            return PrinterMissing(printer);
        DocumentRows(ds, grouping, emitRow);
        EndDocumentDraw();
        FForm->EndPrint();
        const TPrintOutcome job = DrawnJob();
        if (!job.ok)
            return job;
        if (job.queued)
            outcome = job;
    }
    return outcome;
}

TPrintOutcome TZFrmIntf::FillDrawReport(zv::TClientDataSet& ds, const QString& printer) {
    SetParameters({Name(srPageHeader), Name(srReportFooter), Name(srLastPageFooter), Name(srGroupHeader),
                   Name(srGroupFooter)});
    FForm->BeginPrint(printer);
    if (!FForm->Printing())
        return PrinterMissing(printer);
    ReportRows(ds, [this](const QString& section, int row) { BodyRowDraw(section, row); });
    EndDocumentDraw();
    FForm->EndPrint();
    return DrawnJob();
}

// A print error from the form makes the job fail. A non-zero QueuedJob means it is still waiting
// on the queue, which is not a failure.
TPrintOutcome TZFrmIntf::DrawnJob() const {
    if (!FForm->PrintError().isEmpty())
        return JobFailed(FForm->PrintError());
    TPrintOutcome outcome;
    if (FForm->QueuedJob() != 0) {
        outcome.queued = true;
        outcome.jobId = FForm->QueuedJob();
        outcome.printer = FForm->QueuedPrinter();
    }
    return outcome;
}

// The Restore destructor runs when TryFill returns or unwinds, putting back the running sums and
// Driver. Driver 0 forces text output, and since mode 2 is not 1, FillTextDocuments never calls
// Print. The scratch lines are then discarded.
TPrintOutcome TZFrmIntf::TryFill(zv::TClientDataSet& dataSet) {
    // Restores what a run changes beyond the item values, which the next run sets again.
    struct Restore {
        TZFrmIntf& intf;
        const QList<TCalcItem> sums;
        const int driver;
        ~Restore() {
            intf.FForm->Sums = sums;
            intf.Driver = driver;
        }
    } restore{*this, FForm->Sums, Driver};
    Driver = 0;
    TPrintLines scratch;
    return Fill(dataSet, scratch, 2, QString());
}

// Text mode is always accepted here; a raw job finds out whether its printer exists only in Print.
bool TZFrmIntf::CanPrintOn(const QString& printerName) const {
    return Driver == 0 || FForm->CanPrintOn(printerName);
}

TPrintOutcome TZFrmIntf::PrinterMissing(const QString& printer) {
    return JobFailed(QStringLiteral("Printer not found: ") + printer);
}

TPrintOutcome TZFrmIntf::JobFailed(const QString& why) {
    TPrintOutcome outcome;
    outcome.ok = false;
    outcome.error = why;
    return outcome;
}

// An empty list returns ok with sent false and takes no job number.
TPrintOutcome TZFrmIntf::Print(TPrintLines& lines, const QString& printerName, const QString& jobTitle) {
    TPrintOutcome outcome;
    if (lines.isEmpty())
        return outcome;
    QString name = printerName;
    // A name such as "Lab on server" becomes "Lab", trimmed.
    if (const qsizetype on = name.indexOf(QStringLiteral(" on ")); on >= 0)
        name = zv::Trim(name.left(on));
    ++JobCount;
    const QString title =
        jobTitle.isEmpty() ? zv::Format(QStringLiteral("Zfrmintf - %d"), {JobCount}) : jobTitle;
    // Sums the sizes first so the job buffer is allocated once before the lines are concatenated.
    qsizetype size = 0;
    for (const QByteArray& l : std::as_const(lines))
        size += l.size();
    QByteArray data;
    data.reserve(size);
    for (const QByteArray& l : std::as_const(lines))
        data += l;
    zv::TRawPrintSink& sink = FSink ? *FSink : zv::RawPrintSink();
    const zv::RawPrintResult result = sink.PrintRaw(name, title, data);
    outcome.jobId = result.jobId;
    outcome.printer = result.printerName.isEmpty() ? name : result.printerName;
    // The job number is taken back so the next default title reuses it, and the lines stay for
    // another try.
    if (result.status == zv::RawPrintStatus::PrinterNotFound) {
        --JobCount;
        outcome.ok = false;
        outcome.error = QStringLiteral("Printer not found") +
                        (result.errorText.isEmpty() ? QString() : QStringLiteral(": ") + result.errorText);
        return outcome;
    }
    outcome.sent = true;
    // Handed over whole and waiting on the queue: it may still print, so it is no failure.
    outcome.queued = result.status == zv::RawPrintStatus::Queued;
    // Such a failure still reports sent true, and the lines are kept.
    if (!result.ok() && !outcome.queued) {
        outcome.ok = false;
        outcome.error = result.errorText;
        return outcome;
    }
    lines.clear();
    return outcome;
}
