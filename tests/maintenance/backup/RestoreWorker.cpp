// The other programs of the restore tests, each a process of its own.
//
// restore_worker <trade name> <params joined by '|'> <command ini> <folder> <pattern> <n> [stop]
//   Runs a restore and kills itself with SIGKILL right after the n-th statement that matches a
//   pattern, for the tests of restores cut off at a given moment. With "stop" it stops itself
//   (SIGSTOP) instead, after writing "stopped" to stderr, so that its session stays open in the
//   middle of the restore. Exit code 0 when the restore succeeded, 1 when it failed. Message
//   boxes go to stderr and are answered OK.
//
// restore_worker insert <trade name> <params joined by '|'> <table> [<column> <first>]
//   Another program writing: inserts the rows 1, 2, 3, ... into the table's column ID (or the
//   column given, its values from first on), each in a transaction of its own, until stdin ends.
//   Says "try <n>" before each, then "acked <n>" once it is committed or "refused <n> <reason>",
//   and "end" at the end.
#include "WorkerConnection.h"
#include "maintenance/Exports.h"
#include "platform/dialogs/Dialogs.h"

#include "platform/sql/SqlTransaction.h"

#include <QApplication>
#include <QRegularExpression>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

using zvtest::StderrSink;

namespace {

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int runInsert(const QStringList& args) {
    if (args.size() != 5 && args.size() != 7) {
        std::fprintf(stderr, "usage: restore_worker insert trade params table [column first]\n");
        return 2;
    }
    const QString column = args.size() == 7 ? args[5] : QStringLiteral("ID");
    const int first = args.size() == 7 ? args[6].toInt() : 1;
    zv::TSQLConnection conn;
    if (!zvtest::openWorkerConnection(conn, QStringLiteral("OTHER"), args[2], args[3]))
        return 3;
    std::atomic<bool> stop{false};
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        stop = true;
    });
    for (int id = first; !stop; ++id) {
        say(QStringLiteral("try %1").arg(id));
        try {
            zv::TSqlTransaction transaction(conn, zv::TTransactionJoin::Refuse);
            conn.ExecuteDirect(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(args[4], column).arg(id));
            transaction.Commit();
            say(QStringLiteral("acked %1").arg(id));
        } catch (const std::exception& e) {
            say(QStringLiteral("refused %1 %2").arg(id).arg(QString::fromUtf8(e.what()).simplified()));
        }
        // A program's pace, not a loop that leaves the restore no turn at a lock.
        ::usleep(3000);
    }
    input.join();
    say(QStringLiteral("end"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QStringLiteral("insert"))
        return runInsert(args);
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
