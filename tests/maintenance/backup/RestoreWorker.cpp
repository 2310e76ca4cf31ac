// Runs a restore in a process of its own and kills itself with SIGKILL right after the n-th
// statement that matches a pattern, for the tests of restores cut off at a given moment:
// restore_worker <trade name> <params joined by '|'> <command ini> <folder> <pattern> <n> [stop]
// With "stop" it stops itself (SIGSTOP) instead, after writing "stopped" to stderr, so that its
// session stays open in the middle of the restore.
// Exit code 0 when the restore succeeded, 1 when it failed. Message boxes go to stderr and are
// answered OK.
#include "WorkerConnection.h"
#include "maintenance/Exports.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using zvtest::StderrSink;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 && !(args.size() == 8 && args[7] == QStringLiteral("stop"))) {
        std::fprintf(stderr, "usage: restore_worker trade params commandini folder pattern n [stop]\n");
        return 2;
    }
    StderrSink sink;
    zv::SetMessageSink(&sink);
    const QRegularExpression pattern(args[5], QRegularExpression::CaseInsensitiveOption);
    const int killAt = args[6].toInt();
    const bool stop = args.size() == 8;
    int seen = 0;
    zv::SetSqlTraceHook([&](const zv::TSqlTraceEvent& event) {
        if (!event.Succeeded || !pattern.match(event.SQL).hasMatch() || ++seen != killAt)
            return;
        if (!stop)
            ::kill(::getpid(), SIGKILL);
        std::fprintf(stderr, "stopped\n");
        std::fflush(stderr);
        ::kill(::getpid(), SIGSTOP);
    });
    zv::TSQLConnection conn;
    if (!zvtest::openWorkerConnection(conn, QStringLiteral("GT"), args[1], args[2]))
        return 3;
    QString message;
    const bool ok =
        ExecZuvelRestore(&conn, QStringLiteral("GTDB"), QStringLiteral("GT"), args[1],
                         QStringLiteral("tester"), QStringLiteral("บริษัท ทดสอบ จำกัด"),
                         QStringLiteral("Test Co."), QStringLiteral("GT"), args[3], args[4], 0, message);
    std::fprintf(stderr, "restore %s after %d matching statements\n", ok ? "succeeded" : "failed", seen);
    return ok ? 0 : 1;
}
