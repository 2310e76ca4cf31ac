// A backup and a restore of the same server at the same time, the restore in a process of its own:
// a backup that meets a restore of its database at work waits for it and then backs up what the
// restore left, on both kinds of login; databases whose long names begin alike each have work
// databases of their own, so that one's backup leaves the other's restore alone and the repair
// still finds what a killed restore left.

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "TestDatabases.h"
#include "WriterProcess.h"
#include "maintenance/backup/BackupSet.h"
#include "maintenance/restore/RestoreStage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <thread>

using namespace zvtest;
using namespace zv;

namespace {

// restore_worker stopped at a statement of its restore, its session (and the restore's lock) open.
class TStoppedRestore {
public:
    TStoppedRestore(const QStringList& args) {
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(RESTORE_WORKER), args + QStringList{QStringLiteral("stop")});
        while (!m_err.contains("stopped\n") && m_process.waitForReadyRead(TWriterProcess::kDeadlineMs))
            m_err += m_process.readAllStandardError();
    }
    ~TStoppedRestore() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(TWriterProcess::kDeadlineMs);
        }
    }
    TStoppedRestore(const TStoppedRestore&) = delete;
    TStoppedRestore& operator=(const TStoppedRestore&) = delete;

    bool stopped() const { return m_err.contains("stopped\n"); }
    qint64 pid() const { return m_process.processId(); }
    // Lets it go on; the exit code once it ended (0 restored, 1 failed, -1 did not end).
    int resumeAndWait() {
        ::kill(static_cast<pid_t>(pid()), SIGCONT);
        return finished();
    }
    int finished() {
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(TWriterProcess::kDeadlineMs);
        if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        m_err += m_process.readAllStandardError();
        return m_process.exitCode();
    }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(TWriterProcess::kDeadlineMs);
    }
    QString output() const { return QString::fromUtf8(m_err); }

private:
    QProcess m_process;
    QByteArray m_err;
};

class RestoreMeetsBackup : public BackupTest {
protected:
    // Waits, on a session of its own, until a session other than the stopped restore's is in a
    // statement that begins so; false when none is by the deadline or stop was set.
    static bool waitForStatement(const QString& database, const QString& begins,
                                 const std::atomic<bool>& stop) {
        std::unique_ptr<TSQLConnection> watcher =
            makeConnection(Backend::MariaDb, QStringLiteral("WATCH"), database);
        watcher->Open();
        QDeadlineTimer deadline(TWriterProcess::kDeadlineMs);
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%1%'")
                .arg(begins);
        while (!stop && !deadline.hasExpired()) {
            if (queryRows(*watcher, sql).value(0).toInt() > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // The rows each table of a set holds.
    std::int64_t setRows(const QString& folder, const QString& table) {
        const TBackupSetCheck check = CheckBackupSet(folder, productTables());
        EXPECT_TRUE(check.Ok) << check.Problem.toStdString();
        for (const auto& [name, rows] : check.TableRows)
            if (name.compare(table, Qt::CaseInsensitive) == 0)
                return rows;
        ADD_FAILURE() << table.toStdString() << " not in the set";
        return -1;
    }
};

struct Moment {
    const char* name;
    const char* pattern; // the restore's statement after which it is held
    int nth;
};

TEST_P(RestoreMeetsBackup, ABackupWaitsForARestoreAtWorkAndThenBacksUpWhatItLeft) {
    const QString set = makeSet();
    const std::int64_t restoredUsers = setRows(set, QStringLiteral("USERTAB"));
    for (int key = 100; key < 105; ++key)
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(key));
    const Moment moments[] = {
        {"as it took its lock", "^SELECT GET_LOCK\\(", 1},
        {"during the load", "^INSERT INTO GT_LINE ", 5},
    };
    int n = 0;
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        std::unique_ptr<TOwnLogin> own = inPlace ? std::make_unique<TOwnLogin>(*src) : nullptr;
        TSQLConnection& conn = own ? own->conn() : src->conn();
        const QStringList params = own ? own->params() : connectionParams(Backend::MariaDb, src->database());
        for (const Moment& moment : moments) {
            SCOPED_TRACE(moment.name);
            // Rows the restore takes away again.
            src->exec(QStringLiteral("DELETE FROM USERTAB WHERE USER_KEY >= 100"));
            for (int key = 100; key < 105; ++key)
                src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(key));
            TStoppedRestore restore({tradeName(Backend::MariaDb), params.join(u'|'), commandIni(), set,
                                     QString::fromLatin1(moment.pattern), QString::number(moment.nth)});
            ASSERT_TRUE(restore.stopped()) << restore.output().toStdString();

            // Let go once the backup waits for it.
            std::atomic<bool> backedUp{false};
            bool waited = false;
            std::thread release([&] {
                waited = waitForStatement(src->database(), QStringLiteral("SELECT GET_LOCK("), backedUp);
                ::kill(static_cast<pid_t>(restore.pid()), SIGCONT);
            });
            boxes.clear();
            const QString folder = env.path(QStringLiteral("meet%1/").arg(++n));
            QDir().mkpath(folder);
            const bool ok = backup(conn, folder);
            backedUp = true;
            release.join();
            const QString shown = boxes.texts().join(u'\n');
            EXPECT_TRUE(waited);
            EXPECT_TRUE(ok) << shown.toStdString();
            EXPECT_EQ(restore.finished(), 0) << restore.output().toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("doesn't exist"))) << shown.toStdString();
            if (ok) {
                EXPECT_EQ(setRows(folder, QStringLiteral("USERTAB")), restoredUsers);
            }
            expectNoRestoreLeft();
        }
    }
}

// A database on the test's server with a name of its own, dropped with the object.
class TNamedDatabase {
public:
    TNamedDatabase(TestDatabase& admin, const QString& name) : m_name(name) {
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                       .arg(name));
        m_conn = makeConnection(Backend::MariaDb, name.right(8).toUpper(), name);
        m_conn->Open();
    }
    ~TNamedDatabase() {
        m_conn.reset();
        dropMariaDbDatabase(m_name);
    }
    TNamedDatabase(const TNamedDatabase&) = delete;
    TNamedDatabase& operator=(const TNamedDatabase&) = delete;

    const QString& name() const { return m_name; }
    TSQLConnection& conn() { return *m_conn; }

private:
    QString m_name;
    std::unique_ptr<TSQLConnection> m_conn;
};

TEST_P(RestoreMeetsBackup, DatabasesWithLongNamesThatBeginAlikeHaveWorkDatabasesOfTheirOwn) {
    // 64 characters, the first 60 alike.
    const QString stem =
        QString(QStringLiteral("zvlong_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
            .leftJustified(60, u'x');
    TNamedDatabase one(*src, stem + QStringLiteral("_one"));
    TNamedDatabase two(*src, stem + QStringLiteral("_two"));
    install(one.conn());
    fill(one.conn(), 200);
    install(two.conn());
    fill(two.conn(), 100);
    const QString set = env.path(QStringLiteral("longset/"));
    QDir().mkpath(set);
    ASSERT_TRUE(backup(one.conn(), set)) << boxes.texts().join(u'\n').toStdString();
    // Its rows but the version's, which the restore stamps.
    const QStringList tables = productTables().mid(1);
    const QString setRows = tableRows(one.conn(), tables).join(u'\n');
    one.conn().ExecuteDirect(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));

    const auto workDatabases = [&](const QString& of) {
        return queryRows(
            src->conn(),
            QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME "
                           "LIKE '%1%' AND SCHEMA_NAME NOT IN ('%2', '%3') ORDER BY SCHEMA_NAME")
                .arg(of.left(40), one.name(), two.name()));
    };
    const QStringList args{tradeName(Backend::MariaDb),
                           connectionParams(Backend::MariaDb, one.name()).join(u'|'),
                           commandIni(),
                           set,
                           QStringLiteral("^INSERT INTO GT_LINE "),
                           QStringLiteral("1")};
    {
        // The other's backup while one's restore works on its copy: the copy stays, the restore ends well.
        TStoppedRestore restore(args);
        ASSERT_TRUE(restore.stopped()) << restore.output().toStdString();
        const QStringList copy = workDatabases(one.name());
        ASSERT_EQ(copy.size(), 1) << copy.join(u' ').toStdString();
        EXPECT_LE(copy.front().size(), 64);
        const QString folder = env.path(QStringLiteral("two1/"));
        QDir().mkpath(folder);
        EXPECT_TRUE(backup(two.conn(), folder)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(workDatabases(one.name()), copy);
        EXPECT_EQ(restore.resumeAndWait(), 0) << restore.output().toStdString();
        EXPECT_EQ(tableRows(one.conn(), tables).join(u'\n'), setRows);
        EXPECT_TRUE(workDatabases(one.name()).isEmpty());
    }
    {
        // Killed: the other's backup leaves what it left, its own backup finds and removes it.
        one.conn().ExecuteDirect(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
        const QString before = databaseState(one.conn(), productTables()).join(u'\n');
        TStoppedRestore restore(args);
        ASSERT_TRUE(restore.stopped()) << restore.output().toStdString();
        const QStringList copy = workDatabases(one.name());
        ASSERT_EQ(copy.size(), 1) << copy.join(u' ').toStdString();
        restore.kill();
        const QString folder = env.path(QStringLiteral("two2/"));
        QDir().mkpath(folder);
        EXPECT_TRUE(backup(two.conn(), folder)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(workDatabases(one.name()), copy);
        // Its session may still hold the lock a moment after the kill: the backup waits it out.
        const QString own = env.path(QStringLiteral("one2/"));
        QDir().mkpath(own);
        EXPECT_TRUE(backup(one.conn(), own)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_TRUE(workDatabases(one.name()).isEmpty());
        EXPECT_EQ(databaseState(one.conn(), productTables()).join(u'\n'), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreMeetsBackup, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
