/*
 * Sends raw bytes to a printer in one of two ways: writing them to a device or file path, or, for
 * a CUPS queue, creating a job, sending the bytes as one raw document and polling the job's state.
 * TRawPrintDispatcher picks the sink from the name (a leading '/' means a path). A process-wide
 * atomic pointer lets another sink replace it, falling back to a static dispatcher. Each CUPS call
 * opens its own CupsConnection, closed when that call returns. Printer names come from LPDEST or
 * PRINTER first, then CUPS.
 */
#include "platform/print/RawPrint.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cups/cups.h>
#include <sys/socket.h>

namespace zv {

namespace {

// The job is written in pieces of this size; 150000 bytes go as 65536, 65536 and 18928.
constexpr qsizetype kBlockSize = 65536;

QString LastCupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// A connection to the named server, owned; CUPS_HTTP_DEFAULT (null) for the default server.
class CupsConnection {
public:
    // An empty server leaves m_http null, which is CUPS_HTTP_DEFAULT, so later calls use the
    // default server. A name starting with '/' is a local socket path and is passed whole with
    // ippPort(). Otherwise "printhost:8631" splits into host "printhost" and port 8631. A suffix
    // that is not a number ("host:abc") keeps the whole text as host on the default port. colon >
    // 0 keeps a leading ':' unsplit.
    explicit CupsConnection(const QString& server) : m_custom(!server.isEmpty()) {
        if (!m_custom)
            return;
        QByteArray host = server.toUtf8();
        int port = ippPort();
        if (!server.startsWith(u'/')) {
            const qsizetype colon = server.lastIndexOf(u':');
            bool ok = false;
            const int p = colon > 0 ? server.mid(colon + 1).toInt(&ok) : 0;
            if (ok) {
                host = server.left(colon).toUtf8();
                port = p;
            }
        }
        // Blocking connection, any address family, 30000 ms timeout, with the encryption CUPS is
        // configured for.
        m_http =
            httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    }
    // Only a connection this object opened is closed; the default-server handle stays null.
    ~CupsConnection() {
        if (m_http)
            httpClose(m_http);
    }
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    // The default server never reports failure here; its errors show up in the later request calls
    // instead.
    bool failed() const { return m_custom && !m_http; }
    http_t* http() const { return m_http; }

private:
    bool m_custom = false;
    http_t* m_http = nullptr;
};

// Atomic so RawPrintSink and SetRawPrintSink can read and swap the pointer from different threads;
// the sink it points to is not owned.
std::atomic<TRawPrintSink*> g_sink{nullptr};

struct JobStatus {
    CupsJobState state = CupsJobState::Unknown;
    QString message; // the printer's or the job's message, when CUPS gives one
};

// Takes the first value of the attribute, whatever its value tag (IPP_TAG_ZERO), trimmed; an empty
// string when the attribute is absent or has no values.
QString AttributeText(ipp_t* response, const char* name) {
    ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attr || ippGetCount(attr) < 1)
        return QString();
    const char* text = ippGetString(attr, 0, nullptr);
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// One Get-Job-Attributes request.
JobStatus QueryJob(http_t* http, int jobId) {
    JobStatus status;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-message", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response)
        return status;
    if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        status.state = CupsJobState(ippGetInteger(state, 0));
    status.message = AttributeText(response, "job-printer-state-message");
    if (status.message.isEmpty())
        status.message = AttributeText(response, "job-state-message");
    ippDelete(response);
    return status;
}

// Stopped counts as final alongside the three ended states, so the wait does not run on for a
// stopped job.
bool IsFinal(CupsJobState state) {
    return state == CupsJobState::Stopped || state == CupsJobState::Canceled ||
           state == CupsJobState::Aborted || state == CupsJobState::Completed;
}

QString StateName(CupsJobState state) {
    switch (state) {
    case CupsJobState::Pending:
        return QStringLiteral("pending");
    case CupsJobState::Held:
        return QStringLiteral("held");
    case CupsJobState::Processing:
        return QStringLiteral("processing");
    case CupsJobState::Stopped:
        return QStringLiteral("stopped");
    case CupsJobState::Canceled:
        return QStringLiteral("cancelled");
    case CupsJobState::Aborted:
        return QStringLiteral("aborted");
    case CupsJobState::Completed:
        return QStringLiteral("completed");
    case CupsJobState::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Polls the job until its state is final or waitMs has passed.
JobStatus WaitForJob(http_t* http, int jobId, int waitMs) {
    // The job is queried at least once, even when waitMs is 0. Pauses double from 10 ms up to 250
    // ms, each capped to the time left (at least 1 ms). With waitMs 100 and instant queries,
    // queries run at 0, 10, 30, 70 and 100 ms (the last pause is cut from 160 to 30).
    QElapsedTimer timer;
    timer.start();
    int pause = 10;
    for (;;) {
        JobStatus status = QueryJob(http, jobId);
        if (IsFinal(status.state) || timer.elapsed() >= waitMs)
            return status;
        QThread::msleep(std::min<qint64>(pause, std::max<qint64>(1, waitMs - timer.elapsed())));
        pause = std::min(pause * 2, 250);
    }
}

// Built on first use, only when no other sink has been installed.
TRawPrintSink& DefaultSink() {
    static TRawPrintDispatcher sink;
    return sink;
}

} // namespace

// ---- CUPS ----

TCupsPrintSink::TCupsPrintSink(QString server, int waitMs)
    : m_server(std::move(server)), m_waitMs(std::max(0, waitMs)) {}

// A new connection is made for each job. The queue is the text before any '/', so "office/duplex"
// prints on "office". Each failure after job creation cancels the job.
RawPrintResult TCupsPrintSink::PrintRaw(const QString& printerName, const QString& jobTitle,
                                        const QByteArray& data) {
    RawPrintResult result;
    result.printerName = printerName;
    CupsConnection connection(m_server);
    if (connection.failed()) {
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText =
            QStringLiteral("Cannot connect to the print server %1: %2").arg(m_server, LastCupsError());
        return result;
    }
    http_t* http = connection.http();
    // An instance ("queue/instance") prints on its queue.
    const QByteArray queue = printerName.section(u'/', 0, 0).toUtf8();
    const QByteArray title = jobTitle.toUtf8();

    // CUPS gives 0 when no job was created; any id up to 0 means nothing was sent, hence
    // PrinterNotFound rather than Failed.
    const int jobId = cupsCreateJob(http, queue.constData(), title.constData(), 0, nullptr);
    if (jobId <= 0) {
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText = QStringLiteral("Cannot open the printer %1: %2").arg(printerName, LastCupsError());
        return result;
    }
    result.jobId = jobId;
    // The CUPS error is read before cupsCancelJob2, because that call makes its own request and
    // would replace the last error. The lambda sets result and returns a copy, so callers can
    // return it directly.
    auto fail = [&](const QString& what) {
        const QString error = LastCupsError();
        cupsCancelJob2(http, queue.constData(), jobId, 0);
        result.status = RawPrintStatus::Failed;
        result.errorText =
            QStringLiteral("%1 (printer %2, job %3): %4").arg(what, printerName).arg(jobId).arg(error);
        return result;
    };
    // last_document 1 marks this as the job's only document; CONTINUE means the server is ready
    // for the data.
    if (cupsStartDocument(http, queue.constData(), jobId, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return fail(QStringLiteral("Cannot start the print job"));
    // Empty data skips the loop, and the document is still finished, giving an empty job.
    for (qsizetype pos = 0; pos < data.size(); pos += kBlockSize) {
        const qsizetype n = std::min(kBlockSize, data.size() - pos);
        if (cupsWriteRequestData(http, data.constData() + pos, size_t(n)) != HTTP_STATUS_CONTINUE) {
            // The started document request is ended before the job is cancelled.
            cupsFinishDocument(http, queue.constData());
            return fail(QStringLiteral("Cannot send the print job"));
        }
    }
    const ipp_status_t finished = cupsFinishDocument(http, queue.constData());
    // IPP statuses up to IPP_STATUS_OK_EVENTS_COMPLETE form the successful range; anything above
    // is an error.
    if (finished > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail(QStringLiteral("Cannot finish the print job"));

    // A device that fails is only seen in the job's later state.
    const JobStatus status = WaitForJob(http, jobId, m_waitMs);
    result.jobState = status.state;
    const QString where = QStringLiteral("printer %1, job %2").arg(printerName).arg(jobId);
    const QString reason = status.message.isEmpty() ? QString() : QStringLiteral(": ") + status.message;
    // Pending, Held and Processing fall to default: the bytes are at CUPS but not yet printed when
    // the wait ends.
    switch (status.state) {
    case CupsJobState::Completed:
        result.status = RawPrintStatus::Ok;
        break;
    case CupsJobState::Aborted:
    case CupsJobState::Canceled:
    case CupsJobState::Stopped:
        result.status = RawPrintStatus::Failed;
        result.errorText =
            QStringLiteral("The print job was %1 (%2)%3").arg(StateName(status.state), where, reason);
        break;
    case CupsJobState::Unknown:
        // Handed over whole, but the server keeps no record of it (job history off): not confirmed.
        result.status = RawPrintStatus::Queued;
        result.errorText = QStringLiteral("The print job was handed over but its state is unknown (%1): %2")
                               .arg(where, LastCupsError());
        break;
    default:
        result.status = RawPrintStatus::Queued;
        // m_waitMs of 20000 prints as "20 s", 2500 as "2.5 s".
        result.errorText = QStringLiteral("The print job is still %1 after %2 s (%3)%4")
                               .arg(StateName(status.state))
                               .arg(m_waitMs / 1000.0)
                               .arg(where, reason);
        break;
    }
    return result;
}

// ---- device or file ----

RawPrintResult TPathPrintSink::PrintRaw(const QString& printerName, const QString& /*jobTitle*/,
                                        const QByteArray& data) {
    RawPrintResult result;
    result.printerName = printerName;
    QFile f(printerName);
    // Truncate replaces an existing file's contents. Unbuffered sends each write straight to the
    // device, so a failure is seen at write rather than at close.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText = QStringLiteral("Cannot open %1: %2").arg(printerName, f.errorString());
        return result;
    }
    qsizetype written = 0;
    // Devices may accept only part of a write; the loop resumes at the offset reached. A return of
    // 0 or -1 stops it, and the size check below reports the shortfall.
    while (written < data.size()) {
        const qint64 n = f.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != data.size()) {
        result.status = RawPrintStatus::Failed;
        result.errorText = QStringLiteral("Cannot write to %1: %2").arg(printerName, f.errorString());
        return result;
    }
    // An error left on the device after closing also counts as a failed job.
    f.close();
    if (f.error() != QFileDevice::NoError) {
        result.status = RawPrintStatus::Failed;
        result.errorText = QStringLiteral("Cannot write to %1: %2").arg(printerName, f.errorString());
        return result;
    }
    result.status = RawPrintStatus::Ok;
    return result;
}

// ---- dispatcher ----

TRawPrintDispatcher::TRawPrintDispatcher()
    : m_cups(std::make_unique<TCupsPrintSink>()), m_path(std::make_unique<TPathPrintSink>()) {}

TRawPrintDispatcher::TRawPrintDispatcher(std::unique_ptr<TRawPrintSink> cups,
                                         std::unique_ptr<TRawPrintSink> path)
    : m_cups(std::move(cups)), m_path(std::move(path)) {}

TRawPrintDispatcher::~TRawPrintDispatcher() = default;

RawPrintResult TRawPrintDispatcher::PrintRaw(const QString& printerName, const QString& jobTitle,
                                             const QByteArray& data) {
    // The default is resolved before the sink is chosen, because LPDEST or PRINTER may name an
    // absolute path that belongs to the path sink.
    const QString name = printerName.isEmpty() ? DefaultPrinterName() : printerName;
    if (name.isEmpty()) {
        RawPrintResult result;
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText = QStringLiteral("No default printer");
        return result;
    }
    RawPrintResult result = (IsPathPrinter(name) ? m_path : m_cups)->PrintRaw(name, jobTitle, data);
    // An installed sink may leave printerName empty; the resolved name is filled in so the result
    // always says where the job went.
    if (result.printerName.isEmpty())
        result.printerName = name;
    return result;
}

// myjobs 1 limits the list to the current user's jobs; CUPS_WHICHJOBS_ALL includes jobs already
// finished. The highest id created at or after since wins: with jobs 40 (earlier), 41 and 43, job
// 43 is waited on. A failed connection, a count of 0 or -1, or no match returns jobId 0 with state
// Unknown.
CupsJobOutcome WaitForLatestCupsJob(const QString& queue, qint64 since, int waitMs, const QString& server) {
    CupsJobOutcome outcome;
    CupsConnection connection(server);
    if (connection.failed())
        return outcome;
    const QByteArray name = queue.section(u'/', 0, 0).toUtf8();
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(connection.http(), &jobs, name.constData(), 1, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        if (qint64(jobs[i].creation_time) >= since && jobs[i].id > outcome.jobId)
            outcome.jobId = jobs[i].id;
    }
    cupsFreeJobs(count, jobs);
    if (outcome.jobId == 0)
        return outcome;
    const JobStatus status = WaitForJob(connection.http(), outcome.jobId, std::max(0, waitMs));
    outcome.state = status.state;
    outcome.message = status.message;
    return outcome;
}

bool IsPathPrinter(const QString& printerName) {
    return printerName.startsWith(u'/');
}

// A null pointer means none was installed, so the static dispatcher is used.
TRawPrintSink& RawPrintSink() {
    TRawPrintSink* sink = g_sink.load();
    return sink ? *sink : DefaultSink();
}

// The caller keeps ownership of the sink it installs and of the one returned.
TRawPrintSink* SetRawPrintSink(TRawPrintSink* sink) {
    return g_sink.exchange(sink);
}

RawPrintResult PrintRawJob(const QString& printerName, const QString& jobTitle, const QByteArray& data) {
    return RawPrintSink().PrintRaw(printerName, jobTitle, data);
}

namespace {

// The destination named by the environment, as lp takes it.
QString EnvironmentPrinter() {
    // LPDEST is read before PRINTER; the first that is set and not empty wins.
    for (const char* var : {"LPDEST", "PRINTER"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

} // namespace

// The environment beats any CUPS setting. A CUPS instance is shown as "name/instance", the form
// PrintRaw later splits on '/'.
QString DefaultPrinterName() {
    if (const QString env = EnvironmentPrinter(); !env.isEmpty())
        return env;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    if (const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests)) {
        name = QString::fromUtf8(dest->name);
        if (dest->instance)
            name += u'/' + QString::fromUtf8(dest->instance);
    }
    // Freed only after the name and instance were copied, since dest points into dests.
    cupsFreeDests(count, dests);
    return name;
}

// With a named server that cannot be reached, the list holds only the environment printer, when
// that is a path. A non-path environment name is not added: it is expected among the CUPS
// destinations.
QStringList PrinterNames(const QString& server) {
    QStringList names;
    CupsConnection connection(server);
    if (!connection.failed()) {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(connection.http(), &dests);
        for (int i = 0; i < count; ++i) {
            QString name = QString::fromUtf8(dests[i].name);
            if (dests[i].instance)
                name += u'/' + QString::fromUtf8(dests[i].instance);
            names << name;
        }
        cupsFreeDests(count, dests);
    }
    const QString def = EnvironmentPrinter();
    if (IsPathPrinter(def) && !names.contains(def))
        names << def;
    return names;
}

} // namespace zv
