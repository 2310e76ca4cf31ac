#pragma once
// The text-mode print engine as the invoice program sees it: loads a print form and its printer
// profile, lays a dataset out into a raw print job (or draws it in graphics mode) and sends the
// job to the printer.

#include "invoice/textprint/FPARSER.h"
#include "invoice/textprint/ThPosPrt.h"
#include "invoice/textprint/ZHex.h"
#include "invoice/textprint/ZTextPrt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zv {
class TClientDataSet;
class TRawPrintSink;
} // namespace zv

// The data of one raw print job: its byte strings in order.
using TPrintLines = QList<QByteArray>;

// Success, or failure with the reason.
struct TPrintOutcome {
    bool ok = true;
    QString error;
    bool sent = false;   // Print: a job went to the printer
    int jobId = 0;       // Print: the CUPS job id when known
    bool queued = false; // the job is on the printer's queue but not printed yet (not a failure)
    QString printer;     // the printer the job went to
};

class TZFrmIntf {
public:
    enum SectionRow {
        srPageHeader,
        srDetail,
        srReportFooter,
        srLastPageFooter,
        srGroupHeader,
        srGroupFooter
    };

    TZFrmIntf();
    ~TZFrmIntf();
    TZFrmIntf(const TZFrmIntf&) = delete;
    TZFrmIntf& operator=(const TZFrmIntf&) = delete;

    void Clear();
    // Loads the print form. False, with LoadError() and an error box, when the form cannot be
    // used: a printer command that does not convert, a ReportFormat other than 1 or 2, a size
    // outside 0..MaxFormSize, a sum or amount formula with an error or an item line that is
    // rejected; the form is then left empty and Fill refuses to run.
    bool LoadForm(const QString& path);
    bool Loaded() const { return FLoaded; }
    const QString& LoadError() const { return FLoadError; }

    // Lays the dataset out (mode 1: text documents each printed as its own job). Graphics mode
    // draws on the named printer (or the form's printer override) and fails when it is not there.
    TPrintOutcome Fill(zv::TClientDataSet& dataSet, TPrintLines& lines, int mode, const QString& printerName);
    // Sends the lines as one raw job; the list is emptied after a successful job.
    TPrintOutcome Print(TPrintLines& lines, const QString& printerName, const QString& jobTitle);
    // Lays the dataset out in text mode without printing and leaves the running sums as they
    // were: fails with the reason when the run would fail (a formula that raises, a sum out of
    // range, no form loaded).
    TPrintOutcome TryFill(zv::TClientDataSet& dataSet);
    // The first field the form names that the dataset does not have, as the reason naming the
    // item (section, row, column and content or formula), the sum or the ThaiBaht formula, and
    // the field; empty when every one has its field. A field item without its field prints its
    // own name; a formula, condition expression or sum takes a missing field as 0. "@SEQ" items
    // and items that show a sum are set by the run; formulas read dataset fields only.
    QString MissingFieldItem(const zv::TClientDataSet& dataSet) const;
    // Whether a run of the loaded form can print on the printer: graphics mode needs an
    // installed printer of that name.
    bool CanPrintOn(const QString& printerName) const;

    void FillSection(const QString& sectionName, zv::TClientDataSet& dataSet);
    void AddSums(zv::TClientDataSet& dataSet);
    void SetParameters(const QStringList& sections);
    void SetBahtTexts(zv::TClientDataSet& dataSet);

    void StartJob(TPrintLines& lines);
    void AddLine(const QByteArray& text, TPrintLines& lines);
    void StartPage(TPrintLines& lines);
    void StartPageDraw();
    void EndDocument(TPrintLines& lines);
    void EndDocumentDraw();

    // Where Print sends jobs (not owned); nullptr: the process-wide raw print sink.
    void SetPrintSink(zv::TRawPrintSink* sink) { FSink = sink; }

    TZPrintForm& Form() { return *FForm; }
    const TZPrintForm& Form() const { return *FForm; }
    TZuvelFParser& Parser() { return *FParser; }
    zv::TClientDataSet& Params() { return *FParams; }
    const TPrinterProfile& Profile() const { return FProfile; }

    int LinesOnPage = 0;
    int CurrentLine = 0;
    int RowCounts[6] = {-1, -1, -1, -1, -1, -1};
    std::uint8_t ThaiCodePage = 0;
    QString ThaiBaht = QStringLiteral("DI_AMOUNT");
    int FirstDetail = 17;
    int HeaderGap = 0;
    int FirstFooter = 30;
    int DetailPerPage = 10;
    int PageCount = 0;
    int RecordCount = 0;
    int JobCount = 0;
    QString PrtParamPath;
    QString GroupName = QStringLiteral("DI_REF");
    int ReportFormat = 1;
    QString Printer;
    int Driver = 0;
    QString Feature = QStringLiteral("Epson TM-9xx");

    static const char* const SectionNames[6];
    // Highest MaxRow, MaxCol, FirstDetail, FirstFooter and DetailPerPage a form may set.
    static constexpr int MaxFormSize = 10000;

private:
    void CreateParams();
    void SetPrintDateTime();
    // The item sections; the reason of the first rejected line, else empty.
    QString LoadSections(const QString& path);
    void LoadParamFields(const QString& path);
    bool BodyRowNeedsPage() const { return LinesOnPage >= DetailPerPage; }
    void BodyRowText(const QString& section, int row, TPrintLines& lines);
    void BodyRowDraw(const QString& section, int row);
    using RowEmitter = std::function<void(const QString& section, int row)>;
    // One document's records up to the next group value, then its report footer; returns that value.
    QString DocumentRows(zv::TClientDataSet& ds, bool grouping, const RowEmitter& emitRow);
    // All records with group headers and footers, then the report footer.
    void ReportRows(zv::TClientDataSet& ds, const RowEmitter& emitRow);
    TPrintOutcome FillTextDocuments(zv::TClientDataSet& ds, TPrintLines& lines, int mode,
                                    const QString& printer);
    void FillTextReport(zv::TClientDataSet& ds, TPrintLines& lines);
    TPrintOutcome FillDrawDocuments(zv::TClientDataSet& ds, const QString& printer);
    TPrintOutcome FillDrawReport(zv::TClientDataSet& ds, const QString& printer);
    static TPrintOutcome PrinterMissing(const QString& printer);
    static TPrintOutcome JobFailed(const QString& why);
    // The outcome of a graphics job just ended.
    TPrintOutcome DrawnJob() const;
    QString GroupValue(zv::TClientDataSet& ds) const;
    int Rows(SectionRow s) const { return RowCounts[s]; }
    // Whether the run sets items of the section with this content from a sum.
    bool ShowsSum(SectionRow section, const QString& content) const;

    std::unique_ptr<zv::TClientDataSet> FParams;
    std::unique_ptr<TZPrintForm> FForm;
    std::unique_ptr<TZuvelFParser> FParser;
    TPrinterProfile FProfile;
    zv::TRawPrintSink* FSink = nullptr;
    bool FLoaded = false;
    QString FLoadError;
};
