#include "platform/print/RawPrint.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cups/cups.h>
#include <sys/socket.h>

namespace zv {

namespace {

constexpr qsizetype kBlockSize = 65536;

QString LastCupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// A connection to the named server, owned; CUPS_HTTP_DEFAULT (null) for the default server.
class CupsConnection {
public:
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
        m_http =
            httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    }
    ~CupsConnection() {
        if (m_http)
            httpClose(m_http);
    }
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    bool failed() const { return m_custom && !m_http; }
    http_t* http() const { return m_http; }

private:
    bool m_custom = false;
    http_t* m_http = nullptr;
};

std::atomic<TRawPrintSink*> g_sink{nullptr};

TRawPrintSink& DefaultSink() {
    static TRawPrintDispatcher sink;
    return sink;
}

} // namespace

// ---- CUPS ----

TCupsPrintSink::TCupsPrintSink(QString server) : m_server(std::move(server)) {}

RawPrintResult TCupsPrintSink::PrintRaw(const QString& printerName, const QString& jobTitle,
                                        const QByteArray& data) {
    RawPrintResult result;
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

    const int jobId = cupsCreateJob(http, queue.constData(), title.constData(), 0, nullptr);
    if (jobId <= 0) {
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText = QStringLiteral("Cannot open the printer %1: %2").arg(printerName, LastCupsError());
        return result;
    }
    result.jobId = jobId;
    auto fail = [&](const QString& what) {
        const QString error = LastCupsError();
        cupsCancelJob2(http, queue.constData(), jobId, 0);
        result.status = RawPrintStatus::Failed;
        result.errorText =
            QStringLiteral("%1 (printer %2, job %3): %4").arg(what, printerName).arg(jobId).arg(error);
        return result;
    };
    if (cupsStartDocument(http, queue.constData(), jobId, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return fail(QStringLiteral("Cannot start the print job"));
    for (qsizetype pos = 0; pos < data.size(); pos += kBlockSize) {
        const qsizetype n = std::min(kBlockSize, data.size() - pos);
        if (cupsWriteRequestData(http, data.constData() + pos, size_t(n)) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(http, queue.constData());
            return fail(QStringLiteral("Cannot send the print job"));
        }
    }
    const ipp_status_t finished = cupsFinishDocument(http, queue.constData());
    if (finished > IPP_STATUS_OK_EVENTS_COMPLETE)
        return fail(QStringLiteral("Cannot finish the print job"));
    result.status = RawPrintStatus::Ok;
    return result;
}

// ---- device or file ----

RawPrintResult TPathPrintSink::PrintRaw(const QString& printerName, const QString& /*jobTitle*/,
                                        const QByteArray& data) {
    RawPrintResult result;
    QFile f(printerName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText = QStringLiteral("Cannot open %1: %2").arg(printerName, f.errorString());
        return result;
    }
    qsizetype written = 0;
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
    const QString name = printerName.isEmpty() ? DefaultPrinterName() : printerName;
    if (name.isEmpty()) {
        RawPrintResult result;
        result.status = RawPrintStatus::PrinterNotFound;
        result.errorText = QStringLiteral("No default printer");
        return result;
    }
    return (IsPathPrinter(name) ? m_path : m_cups)->PrintRaw(name, jobTitle, data);
}

bool IsPathPrinter(const QString& printerName) {
    return printerName.startsWith(u'/');
}

TRawPrintSink& RawPrintSink() {
    TRawPrintSink* sink = g_sink.load();
    return sink ? *sink : DefaultSink();
}

TRawPrintSink* SetRawPrintSink(TRawPrintSink* sink) {
    return g_sink.exchange(sink);
}

RawPrintResult PrintRawJob(const QString& printerName, const QString& jobTitle, const QByteArray& data) {
    return RawPrintSink().PrintRaw(printerName, jobTitle, data);
}

namespace {

// The destination named by the environment, as lp takes it.
QString EnvironmentPrinter() {
    for (const char* var : {"LPDEST", "PRINTER"}) {
        const QString value = qEnvironmentVariable(var);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

} // namespace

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
    cupsFreeDests(count, dests);
    return name;
}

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
