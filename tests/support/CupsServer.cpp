/*
 * Finds the private CUPS daemon through the environment and reads back the bytes its capture queue
 * wrote for a job, polling until the capture file can be opened or the time runs out.
 */
#include "CupsServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace zvtest {

std::optional<CupsServer> cupsServerFromEnv() {
    CupsServer server{qEnvironmentVariable("CUPS_SERVER"), qEnvironmentVariable("ZUVEL_TEST_CUPS_DIR")};
    // A socket variable that points at a missing path gives nullopt, just as an unset one does.
    if (server.socket.isEmpty() || server.dir.isEmpty() || !QFileInfo::exists(server.socket))
        return std::nullopt;
    return server;
}

QString cupsCapturePath(const CupsServer& server, int jobId) {
    return server.dir + QStringLiteral("/out/rawq.bin.") + QString::number(jobId);
}

std::optional<QByteArray> cupsCapturedJob(const CupsServer& server, int jobId, int timeoutMs) {
    const QString path = cupsCapturePath(server, jobId);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        // The timeout is checked after the open attempt, so a file already there is read even when
        // timeoutMs is zero or negative.
        if (timer.elapsed() > timeoutMs)
            return std::nullopt;
        QThread::msleep(20);
    }
}

} // namespace zvtest
