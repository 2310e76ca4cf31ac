#pragma once
// The installed printers as the report engine sees them, the look-up of a report's printer, and
// the outcome of a print job as CUPS reports it (QPrinter itself hides failed jobs).

#include <QPageSize>
#include <QString>
#include <QStringList>

namespace zv::report {

class TPrinterCatalog {
public:
    virtual ~TPrinterCatalog() = default;
    virtual QStringList Names() const = 0;
    virtual QString DefaultName() const = 0;
    // The printer's default paper; an invalid size when unknown.
    virtual QPageSize DefaultPageSize(const QString& name) const = 0;
};

// The printers Qt can print on (CUPS destinations).
class TQtPrinterCatalog : public TPrinterCatalog {
public:
    QStringList Names() const override;
    QString DefaultName() const override;
    QPageSize DefaultPageSize(const QString& name) const override;
};

// The process-wide catalog (TQtPrinterCatalog unless replaced); tests install their own.
TPrinterCatalog& PrinterCatalog();
// Installs a catalog (not owned; nullptr: the Qt one) and returns the one it replaces.
TPrinterCatalog* SetPrinterCatalog(TPrinterCatalog* catalog);

// The installed printer a report printer names: the name itself, else for a printer written as
// "name on port" the text before the first " on ", trimmed. An empty name gives the default
// printer. Empty when none is installed under that name.
QString LookUpPrinter(const QString& name, const TPrinterCatalog& catalog);

// The outcome of a print job.
struct TJobOutcome {
    bool ok = false;
    // Handed to the queue but not printed yet when the wait ended (pending, held or printing);
    // ok, as nothing failed.
    bool queued = false;
    int jobId = 0;
    QString state;   // pending, held, processing, stopped, canceled, aborted, completed
    QString message; // the reason when not ok
};

// What to tell about a queued job: it is on the printer's queue and not printed yet.
QString QueuedJobText(const TJobOutcome& job, const QString& printer);

// The highest job id CUPS knows on the queue (0 when none, -1 when CUPS cannot be asked).
int LastCupsJobId(const QString& printer);
// Waits up to timeoutMs for the first job after afterJobId on the queue with that title to end,
// processing events meanwhile. Not ok when no such job exists, or when it was canceled or
// aborted; a job still queued at the end of the wait is ok and queued, with its state.
TJobOutcome WaitForCupsJob(const QString& printer, int afterJobId, const QString& title, int timeoutMs);

} // namespace zv::report
