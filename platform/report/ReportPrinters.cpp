/*
 * Finds printers and follows print jobs through CUPS. Printer names come from a catalog, a Qt one
 * by default or one set with SetPrinterCatalog, and LookUpPrinter matches a report's printer name
 * against it. To check a job, a caller notes the highest job id with LastCupsJobId before printing
 * and then passes it to WaitForCupsJob. That call polls the queue for the first newer job and
 * follows its state until the job ends or the time runs out.
 */
#include "platform/report/ReportPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinterInfo>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cups/cups.h>

namespace zv::report {

QStringList TQtPrinterCatalog::Names() const {
    return QPrinterInfo::availablePrinterNames();
}

QString TQtPrinterCatalog::DefaultName() const {
    return QPrinterInfo::defaultPrinterName();
}

QPageSize TQtPrinterCatalog::DefaultPageSize(const QString& name) const {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // An unknown printer gives a default-constructed page size.
    return info.isNull() ? QPageSize() : info.defaultPageSize();
}

namespace {

// The pointer is atomic, so the catalog can be swapped and read from different threads; null means
// the Qt catalog.
std::atomic<TPrinterCatalog*> g_catalog{nullptr};

QByteArray queueOf(const QString& printer) {
    // The queue is the part before the first slash, so a name with an instance after a slash still
    // addresses its queue.
    return printer.section(u'/', 0, 0).toUtf8();
}

QString stateName(ipp_jstate_t state) {
    switch (state) {
    case IPP_JSTATE_PENDING:
        return QStringLiteral("pending");
    case IPP_JSTATE_HELD:
        return QStringLiteral("held");
    case IPP_JSTATE_PROCESSING:
        return QStringLiteral("processing");
    case IPP_JSTATE_STOPPED:
        return QStringLiteral("stopped");
    case IPP_JSTATE_CANCELED:
        return QStringLiteral("canceled");
    case IPP_JSTATE_ABORTED:
        return QStringLiteral("aborted");
    case IPP_JSTATE_COMPLETED:
        return QStringLiteral("completed");
    }
    return QStringLiteral("unknown");
}

// The state of one job of the queue; false when CUPS does not list it.
bool jobState(const QByteArray& queue, int jobId, ipp_jstate_t& state) {
    cups_job_t* jobs = nullptr;
    // Every job of the queue is listed, finished ones included, so a completed job can still be
    // found.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id == jobId) {
            state = jobs[i].state;
            found = true;
        }
    }
    cupsFreeJobs(count, jobs);
    return found;
}

// The first job after afterJobId on the queue with the title, 0 when none.
int nextJob(const QByteArray& queue, int afterJobId, const QString& title) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < count; ++i) {
        // Keeps the lowest id above afterJobId whose title matches; an empty title matches any
        // job.
        if (jobs[i].id <= afterJobId || (id != 0 && jobs[i].id >= id))
            continue;
        if (title.isEmpty() || QString::fromUtf8(jobs[i].title) == title)
            id = jobs[i].id;
    }
    cupsFreeJobs(count, jobs);
    return id;
}

// Waits a little, keeping the windows alive.
void pause(int ms) {
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        // User input is excluded, so windows repaint while clicks and keys wait. Without an
        // application object the thread just sleeps.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        QThread::msleep(ulong(ms));
    }
}

// What the printer said about the job, when CUPS kept it.
QString jobMessage(int jobId) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // The job is requested by its id from the local CUPS server.
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString message;
    if (response) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
            message = QString::fromUtf8(ippGetString(a, 0, nullptr));
        ippDelete(response);
    }
    return message;
}

} // namespace

TPrinterCatalog& PrinterCatalog() {
    static TQtPrinterCatalog qtCatalog;
    TPrinterCatalog* c = g_catalog.load();
    // The Qt catalog is built on first use and is returned whenever none is set.
    return c ? *c : qtCatalog;
}

TPrinterCatalog* SetPrinterCatalog(TPrinterCatalog* catalog) {
    // Returns the previous catalog; passing null goes back to the Qt one.
    return g_catalog.exchange(catalog);
}

QString LookUpPrinter(const QString& name, const TPrinterCatalog& catalog) {
    // A blank name means the default printer, and an exact installed name is kept. A name of the
    // form "X on host" falls back to X when X is installed. Anything else gives an empty string.
    if (name.trimmed().isEmpty())
        return catalog.DefaultName();
    const QStringList installed = catalog.Names();
    if (installed.contains(name))
        return name;
    const qsizetype on = name.indexOf(QStringLiteral(" on "));
    if (on >= 0) {
        const QString bare = name.left(on).trimmed();
        if (installed.contains(bare))
            return bare;
    }
    return QString();
}

QString QueuedJobText(const TJobOutcome& job, const QString& printer) {
    return QStringLiteral("The print job %1 is queued on %2 and not printed yet (%3)")
        .arg(job.jobId)
        .arg(printer, job.state);
}

int LastCupsJobId(const QString& printer) {
    const QByteArray queue = queueOf(printer);
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    if (count < 0)
        return -1;
    int id = 0;
    // The result is the highest id on the queue, or 0 when the queue has no jobs. It is -1 when
    // the jobs cannot be listed.
    for (int i = 0; i < count; ++i)
        id = std::max(id, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return id;
}

TJobOutcome WaitForCupsJob(const QString& printer, int afterJobId, const QString& title, int timeoutMs) {
    TJobOutcome outcome;
    const QByteArray queue = queueOf(printer);
    QElapsedTimer timer;
    timer.start();
    // The job appears when the print engine has handed the document over.
    while ((outcome.jobId = nextJob(queue, std::max(0, afterJobId), title)) == 0 && timer.elapsed() < 2000)
        pause(50);
    // The job has up to two seconds to appear, polled every 50 ms; if none appears, the printer
    // did not take it.
    if (outcome.jobId == 0) {
        outcome.message = QStringLiteral("The printer %1 did not accept the print job").arg(printer);
        return outcome;
    }
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    // The same timer runs on, so timeoutMs counts from the start, including the wait for the job
    // to appear. The loop ends when CUPS stops listing the job, when the state is canceled,
    // aborted or completed, or at the timeout.
    for (;;) {
        if (!jobState(queue, outcome.jobId, state))
            break;
        if (state >= IPP_JSTATE_CANCELED || timer.elapsed() >= timeoutMs)
            break;
        pause(50);
    }
    outcome.state = stateName(state);
    // A canceled or aborted job fails, with the printer's state message when CUPS has one.
    if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
        const QString reason = jobMessage(outcome.jobId);
        outcome.message = QStringLiteral("The print job %1 on %2 was %3%4")
                              .arg(outcome.jobId)
                              .arg(printer, outcome.state, reason.isEmpty() ? QString() : u": " + reason);
        return outcome;
    }
    outcome.ok = true;
    // Otherwise the job counts as sent. queued marks a job that was still pending, held,
    // processing or stopped when the wait ended.
    outcome.queued = state != IPP_JSTATE_COMPLETED;
    return outcome;
}

} // namespace zv::report
