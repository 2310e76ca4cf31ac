#pragma once
// Raw print jobs: bytes sent unchanged to a printer.
//
// A printer name that is an absolute path (a device such as /dev/usb/lp0, or a file) gets the
// job's bytes written to it; any other name is a CUPS queue and gets a raw job through libcups.
// The default printer is CUPS's (LPDEST or PRINTER, else the lpoptions / server default).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace zv {

enum class RawPrintStatus {
    Ok,              // written (device or file), or the CUPS job completed
    PrinterNotFound, // the printer could not be opened; nothing was sent
    Failed,          // the job was started but could not be completed (cancelled where possible),
                     // or CUPS ended it aborted, cancelled or stopped
    Queued,          // handed to CUPS whole, but not completed within the wait (still pending,
                     // held or printing) or its state is unknown; errorText says so
};

// CUPS job states (IPP job-state values).
enum class CupsJobState {
    Unknown = 0,
    Pending = 3,
    Held = 4,
    Processing = 5,
    Stopped = 6,
    Canceled = 7,
    Aborted = 8,
    Completed = 9,
};

struct RawPrintResult {
    RawPrintStatus status = RawPrintStatus::Failed;
    QString errorText;                             // empty when Ok
    int jobId = 0;                                 // CUPS job id when known
    CupsJobState jobState = CupsJobState::Unknown; // the CUPS job's last state seen
    QString printerName{};                         // the printer it went to (the default resolved)
    bool ok() const { return status == RawPrintStatus::Ok; }
};

// Where raw jobs go.
class TRawPrintSink {
public:
    virtual ~TRawPrintSink() = default;
    virtual RawPrintResult PrintRaw(const QString& printerName, const QString& jobTitle,
                                    const QByteArray& data) = 0;
};

// A CUPS queue through libcups (raw format). server: empty for CUPS's default server, else a
// host name, "host:port" or the path of a local socket.
// After the hand-over the job's state is polled until it is final or waitMs has passed: a
// completed job is Ok; an aborted, cancelled or stopped one Failed with the printer's message;
// one still waiting or printing at the end of the wait, or one the server no longer knows, Queued.
class TCupsPrintSink : public TRawPrintSink {
public:
    static constexpr int DefaultWaitMs = 20000;
    explicit TCupsPrintSink(QString server = {}, int waitMs = DefaultWaitMs);
    RawPrintResult PrintRaw(const QString& printerName, const QString& jobTitle,
                            const QByteArray& data) override;

private:
    QString m_server;
    int m_waitMs;
};

// A device or file named by an absolute path; the file is replaced by the job's bytes.
class TPathPrintSink : public TRawPrintSink {
public:
    RawPrintResult PrintRaw(const QString& printerName, const QString& jobTitle,
                            const QByteArray& data) override;
};

// Absolute paths to the path sink, other names to the CUPS sink; an empty name takes
// DefaultPrinterName() (PrinterNotFound when there is none).
class TRawPrintDispatcher : public TRawPrintSink {
public:
    TRawPrintDispatcher(); // TCupsPrintSink with the default server, TPathPrintSink
    TRawPrintDispatcher(std::unique_ptr<TRawPrintSink> cups, std::unique_ptr<TRawPrintSink> path);
    ~TRawPrintDispatcher() override;
    RawPrintResult PrintRaw(const QString& printerName, const QString& jobTitle,
                            const QByteArray& data) override;

private:
    std::unique_ptr<TRawPrintSink> m_cups;
    std::unique_ptr<TRawPrintSink> m_path;
};

// True for a name that is an absolute path ("/...").
bool IsPathPrinter(const QString& printerName);

// The process-wide sink (a TRawPrintDispatcher unless replaced).
TRawPrintSink& RawPrintSink();
// Installs a sink (not owned; nullptr: the default dispatcher); returns the one it replaces
// (nullptr when that was the default).
TRawPrintSink* SetRawPrintSink(TRawPrintSink* sink);
// RawPrintSink().PrintRaw(...).
RawPrintResult PrintRawJob(const QString& printerName, const QString& jobTitle, const QByteArray& data);

// The newest job of the current user on a CUPS queue created at or after `since` (seconds since
// the epoch), with its state polled until final or waitMs has passed. For jobs that a printing
// library handed to CUPS without telling their id. jobId 0 when there is none.
struct CupsJobOutcome {
    int jobId = 0;
    CupsJobState state = CupsJobState::Unknown;
    QString message; // the printer's or the job's message, when CUPS gives one
};
CupsJobOutcome WaitForLatestCupsJob(const QString& queue, qint64 since, int waitMs,
                                    const QString& server = {});

// CUPS's default destination: LPDEST, else PRINTER (either may be an absolute path), else the
// lpoptions / server default; empty when there is none.
QString DefaultPrinterName();
// Destinations known to CUPS in its order ("name" or "name/instance"), followed by the default
// printer when that is a path. server as for TCupsPrintSink.
QStringList PrinterNames(const QString& server = {});

} // namespace zv
