#pragma once
// The private CUPS daemon that scripts/test starts (tests/fixtures/cups.sh), as the tests reach it.
// Nothing here reports to GoogleTest: callers decide what a missing daemon means.
//
// Queues: "rawq" (raw, the default) captures every job into out/rawq.bin and out/rawq.bin.<job id>
// under the daemon's folder; "failq" cannot write its capture path, so its jobs end aborted;
// "heldq" accepts jobs but is stopped, so they stay pending; "rejectq" refuses every job.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zvtest {

struct CupsServer {
    QString socket; // CUPS_SERVER
    QString dir;    // ZUVEL_TEST_CUPS_DIR, the daemon's folder
};

// CUPS_SERVER (a local socket path) and ZUVEL_TEST_CUPS_DIR; nullopt when either is unset or the
// socket does not exist.
std::optional<CupsServer> cupsServerFromEnv();

// Where the capture queue rawq put the bytes of job jobId.
QString cupsCapturePath(const CupsServer& server, int jobId);

// The captured bytes of job jobId, waiting up to timeoutMs for the file; nullopt when it never came.
std::optional<QByteArray> cupsCapturedJob(const CupsServer& server, int jobId, int timeoutMs = 5000);

} // namespace zvtest
