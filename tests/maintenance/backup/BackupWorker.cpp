// The other programs of the backup tests, each a process of its own.
//
// backup_worker backup <trade name> <params joined by '|'> <command ini> <folder> <pattern> <n>
//   Runs a backup without disk prompt and kills itself with SIGKILL right after the n-th statement
//   that matches the pattern. Exit code 0 when the backup succeeded, 1 when it failed.
//
// backup_worker write <trade name> <params joined by '|'>
//   Runs the transactions of KeyMover, one for each line "go" read from stdin, and answers each
//   with "done <number>" once it is committed, or "failed <reason>". On SQLite it says "busy" when
//   the transaction must wait for the database, and waits. Ends at the end of stdin.
//
// backup_worker pos <trade name> <params joined by '|'> <busy time-out ms> <pause ms>
//   Writes like a POS: a sale (one POS_HEAD row and its three POS_LINE rows, numbered on from the
//   last sale there) in one transaction, then the pause, and so on until the end of stdin. The
//   database is waited for at most the busy time-out (MariaDB: its lock waits, in whole seconds).
//   Answers each sale with "done <sale> <ms waited>" or "failed <sale> <ms waited> <reason>".
//
// backup_worker crash <SQLite file> <statement>
//   Runs the statement in a transaction whose changes do not fit its small cache, so that they
//   reach the file before the commit, and kills itself with SIGKILL before committing: the file
//   holds half a transaction and its journal the pages to put back.
#include "KeyMover.h"
#include "WorkerConnection.h"
#include "maintenance/Exports.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlQuery.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

using zvtest::StderrSink;

namespace {

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int runBackup(const QStringList& args) {
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: backup_worker backup trade params commandini folder pattern n\n");
        return 2;
    }
    StderrSink sink;
    zv::SetMessageSink(&sink);
    const QRegularExpression pattern(args[6], QRegularExpression::CaseInsensitiveOption);
    const int killAt = args[7].toInt();
    int seen = 0;
    zv::SetSqlTraceHook([&](const zv::TSqlTraceEvent& event) {
        if (event.Succeeded && pattern.match(event.SQL).hasMatch() && ++seen == killAt)
            ::kill(::getpid(), SIGKILL);
    });
    zv::TSQLConnection conn;
    if (!zvtest::openWorkerConnection(conn, QStringLiteral("GT"), args[2], args[3]))
        return 3;
    const bool ok = ExecZuvelBackup(&conn, QStringLiteral("GTDB"), QStringLiteral("GT"), args[2],
                                    QStringLiteral("tester"), QStringLiteral("บริษัท ทดสอบ จำกัด"),
                                    QStringLiteral("Test Co."), QStringLiteral("GT"), args[4], args[5], false,
                                    false, true);
    std::fprintf(stderr, "backup %s after %d matching statements\n", ok ? "succeeded" : "failed", seen);
    return ok ? 0 : 1;
}

// SQLite straight on its library, so that a wait for the database can be told.
struct SqliteWriter {
    sqlite3* db = nullptr;
    bool told = false; // "busy" said for this transaction
    QDeadlineTimer deadline;

    static int onBusy(void* self, int) {
        auto* w = static_cast<SqliteWriter*>(self);
        if (!w->told) {
            w->told = true;
            say(QStringLiteral("busy"));
        }
        if (w->deadline.hasExpired())
            return 0;
        QThread::usleep(500);
        return 1;
    }
    bool exec(const QString& sql, QString& error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    bool run(const QStringList& statements, QString& error) {
        told = false;
        deadline = QDeadlineTimer(120000);
        if (!exec(QStringLiteral("BEGIN IMMEDIATE"), error))
            return false;
        for (const QString& sql : statements)
            if (!exec(sql, error)) {
                QString ignored;
                exec(QStringLiteral("ROLLBACK"), ignored);
                return false;
            }
        if (exec(QStringLiteral("COMMIT"), error))
            return true;
        QString ignored;
        exec(QStringLiteral("ROLLBACK"), ignored);
        return false;
    }
};

int runWriter(const QStringList& args) {
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: backup_worker write trade params\n");
        return 2;
    }
    const bool sqlite = args[2].compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) == 0;
    SqliteWriter lite;
    zv::TSQLConnection conn;
    if (sqlite) {
        QString file;
        for (const QString& p : args[3].split(u'|'))
            if (p.startsWith(QStringLiteral("Database="), Qt::CaseInsensitive))
                file = p.section(u'=', 1);
        if (sqlite3_open_v2(file.toUtf8().constData(), &lite.db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", file.toUtf8().constData());
            return 3;
        }
        sqlite3_busy_handler(lite.db, &SqliteWriter::onBusy, &lite);
    } else if (!zvtest::openWorkerConnection(conn, QStringLiteral("W"), args[2], args[3])) {
        return 3;
    }
    zvtest::KeyMover mover;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "go")
            continue;
        const QStringList statements = mover.next();
        QString error;
        bool ok = false;
        if (sqlite) {
            ok = lite.run(statements, error);
        } else {
            try {
                conn.StartTransaction();
                for (const QString& sql : statements)
                    conn.ExecuteDirect(sql);
                conn.Commit();
                ok = true;
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
                conn.Rollback();
            }
        }
        say(ok ? QStringLiteral("done %1").arg(mover.generation()) : QStringLiteral("failed ") + error);
        if (!ok)
            break;
    }
    if (lite.db)
        sqlite3_close(lite.db);
    return 0;
}

// The sales of runPos, on SQLite's library with its busy time-out or on a MariaDB session.
struct PosWriter {
    sqlite3* lite = nullptr;
    zv::TSQLConnection conn;

    ~PosWriter() {
        if (lite)
            sqlite3_close(lite);
    }
    void exec(const QString& sql) {
        if (!lite) {
            conn.ExecuteDirect(sql);
            return;
        }
        char* message = nullptr;
        if (sqlite3_exec(lite, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return;
        const std::string error = message ? message : sqlite3_errmsg(lite);
        sqlite3_free(message);
        throw std::runtime_error(error);
    }
    std::int64_t lastSale() {
        if (lite) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(lite, "SELECT COALESCE(MAX(PH_KEY), 0) FROM POS_HEAD", -1, &stmt, nullptr);
            const std::int64_t last = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
            sqlite3_finalize(stmt);
            return last;
        }
        zv::TSQLQuery q(&conn);
        q.SetSQLText(QStringLiteral("SELECT COALESCE(MAX(PH_KEY), 0) FROM POS_HEAD"));
        q.Open();
        return q.Fields(0).AsLargeInt();
    }
    void sell(std::int64_t sale) {
        if (lite)
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            conn.StartTransaction();
        try {
            exec(QStringLiteral("INSERT INTO POS_HEAD (PH_KEY, PH_LINES) VALUES (%1, 3)").arg(sale));
            for (int line = 1; line <= 3; ++line)
                exec(QStringLiteral("INSERT INTO POS_LINE (PL_KEY, PL_HEAD, PL_NO) VALUES (%1, %2, %3)")
                         .arg(sale * 10 + line)
                         .arg(sale)
                         .arg(line));
            if (lite)
                exec(QStringLiteral("COMMIT"));
            else
                conn.Commit();
        } catch (...) {
            if (lite)
                sqlite3_exec(lite, "ROLLBACK", nullptr, nullptr, nullptr);
            else
                conn.Rollback();
            throw;
        }
    }
};

int runPos(const QStringList& args) {
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: backup_worker pos trade params busyms pausems\n");
        return 2;
    }
    const int busyMs = args[4].toInt();
    const int pauseMs = args[5].toInt();
    PosWriter pos;
    if (args[2].compare(QStringLiteral("SQLITE"), Qt::CaseInsensitive) == 0) {
        QString file;
        for (const QString& p : args[3].split(u'|'))
            if (p.startsWith(QStringLiteral("Database="), Qt::CaseInsensitive))
                file = p.section(u'=', 1);
        if (sqlite3_open_v2(file.toUtf8().constData(), &pos.lite, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "cannot open %s\n", file.toUtf8().constData());
            return 3;
        }
        sqlite3_busy_timeout(pos.lite, busyMs);
    } else {
        if (!zvtest::openWorkerConnection(pos.conn, QStringLiteral("POS"), args[2], args[3]))
            return 3;
        const int seconds = std::max(1, (busyMs + 999) / 1000);
        pos.exec(
            QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, lock_wait_timeout = %1").arg(seconds));
    }
    std::atomic<bool> ended{false};
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        ended = true;
    });
    std::int64_t sale = pos.lastSale();
    while (!ended) {
        ++sale;
        QElapsedTimer waited;
        waited.start();
        try {
            pos.sell(sale);
            say(QStringLiteral("done %1 %2").arg(sale).arg(waited.elapsed()));
        } catch (const std::exception& e) {
            say(QStringLiteral("failed %1 %2 %3")
                    .arg(sale)
                    .arg(waited.elapsed())
                    .arg(QString::fromUtf8(e.what())));
            sale = pos.lastSale();
        }
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    input.join();
    return 0;
}

int runCrash(const QStringList& args) {
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: backup_worker crash file statement\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(args[2].toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 3;
    char* message = nullptr;
    const QByteArray sql = "PRAGMA cache_size = 10; BEGIN IMMEDIATE; " + args[3].toUtf8();
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message ? message : sqlite3_errmsg(db));
        return 1;
    }
    ::kill(::getpid(), SIGKILL);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == u"backup")
        return runBackup(args);
    if (args.size() > 1 && args[1] == u"write")
        return runWriter(args);
    if (args.size() > 1 && args[1] == u"pos")
        return runPos(args);
    if (args.size() > 1 && args[1] == u"crash")
        return runCrash(args);
    std::fprintf(stderr, "usage: backup_worker backup|write|pos|crash ...\n");
    return 2;
}
