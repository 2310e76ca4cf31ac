// A set's files go on the disk while the backup runs: every file once, all of them and the folder
// before the end marker, and a file the disk refuses fails the backup with its name and reason.

#include "BackupFixture.h"
#include "maintenance/backup/TableIO.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

using namespace zvtest;
using namespace zv;

namespace {

// What the sync call saw: each path synced, in order, and whether the end marker was there
// when the set's folder was synced.
struct SyncLog {
    // loggedSync takes this lock before it touches any field, so syncs made at the same time do
    // not interleave their entries.
    std::mutex mutex;
    QStringList synced;
    QString failing; // the path whose sync fails with EIO
    QString folder;
    // This is set only at the first sync of the folder, telling whether Backup.End already existed
    // at that moment.
    bool endBeforeFolder = false;
    // This is a copy of every path synced up to and including that first folder sync.
    QStringList syncedBeforeFolder;
    bool folderSeen = false;
};
// loggedSync is a plain function pointer with no context, so it reaches the log through this
// global. It must point at a live log whenever the hook is installed.
SyncLog* theLog = nullptr;

// The descriptor is resolved through Linux's /proc/self/fd link, so the path is the resolved one.
// readlink does not end the text with a null, hence the length n. A failure gives an empty string.
QString pathOf(int fd) {
    char link[4096];
    const ssize_t n =
        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link, sizeof link - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(link, n));
}

// Every sync is recorded under its path. The failing path gets EIO and -1 without a real sync; any
// other path is passed to fsync.
int loggedSync(int fd) {
    const QString path = pathOf(fd);
    {
        const std::lock_guard lock(theLog->mutex);
        theLog->synced.append(path);
        if (path == theLog->folder && !theLog->folderSeen) {
            theLog->folderSeen = true;
            theLog->endBeforeFolder = QFileInfo::exists(path + QStringLiteral("/Backup.End"));
            theLog->syncedBeforeFolder = theLog->synced;
        }
        // The emptiness check keeps an unset failing path from matching the empty path that pathOf
        // returns when readlink fails.
        if (!theLog->failing.isEmpty() && path == theLog->failing) {
            errno = EIO;
            return -1;
        }
    }
    return ::fsync(fd);
}

class BackupSync : public BackupTest {
protected:
    // The hook goes in after the base setup and is restored in TearDown before theLog is cleared,
    // so no sync reaches a null log.
    void SetUp() override {
        BackupTest::SetUp();
        theLog = &log;
        old = zvmaint::SetFileSyncCall(&loggedSync);
    }
    void TearDown() override {
        zvmaint::SetFileSyncCall(old);
        theLog = nullptr;
        BackupTest::TearDown();
    }

    // The set's folder as the system names it.
    QString setFolder() {
        const QString folder = env.path(QStringLiteral("set/"));
        QDir().mkpath(folder);
        // The log keeps the canonical path, because pathOf reports resolved paths. The caller gets
        // env's form, which filesIn and the messages use.
        log.folder = QFileInfo(folder).canonicalFilePath();
        return folder;
    }

    SyncLog log;
    zvmaint::TFileSyncCall old = nullptr;
};

// 12000 rows give more than two GT_LINE packets, as the check below requires. Every file must be
// synced exactly once. Every file except Backup.End must be synced before the folder's first sync,
// when Backup.End must not exist yet. The last sync must be of the folder again, after the marker
// is written.
TEST_P(BackupSync, EveryFileIsSyncedOnceAndBeforeTheEndMarker) {
    install(src->conn());
    fill(src->conn(), 12000);
    const QString folder = setFolder();
    ASSERT_TRUE(backup(src->conn(), folder)) << boxes.texts().join(u'\n').toStdString();
    const QString dir = log.folder + u'/';
    const QStringList files = filesIn(folder);
    ASSERT_GT(files.filter(QStringLiteral("GT_LINE-")).size(), 2) << files.join(u' ').toStdString();
    for (const QString& name : files) {
        const QString path = dir + name;
        EXPECT_EQ(log.synced.count(path), 1) << name.toStdString();
        if (name != QStringLiteral("Backup.End")) {
            EXPECT_TRUE(log.syncedBeforeFolder.contains(path))
                << name.toStdString() << " was not on the disk when the folder was synced";
        }
    }
    ASSERT_TRUE(log.folderSeen);
    EXPECT_FALSE(log.endBeforeFolder) << "the end marker was written before the set was on the disk";
    EXPECT_EQ(log.synced.last(), log.folder) << "the folder is synced again after the end marker";
}

TEST_P(BackupSync, AFileTheDiskRefusesFailsTheBackupAndNamesIt) {
    install(src->conn());
    fill(src->conn(), 12000);
    // A packet synced while the backup runs, the information file synced at the end, the folder.
    const QString cases[] = {QStringLiteral("GT_LINE-0002.cds"), QStringLiteral("ZuvelWin.Ini"), QString()};
    for (const QString& name : cases) {
        SCOPED_TRACE(name.isEmpty() ? std::string("the folder") : name.toStdString());
        const QString folder = setFolder();
        // Each case sets its own failing path, given in the log's canonical form.
        log.failing = name.isEmpty() ? log.folder : log.folder + u'/' + name;
        boxes.clear();
        EXPECT_FALSE(backup(src->conn(), folder));
        const QString text = boxes.texts().join(u'\n');
        // The message names the path in env's form, not the canonical one.
        EXPECT_TRUE(text.contains(
            QStringLiteral("Cannot write file %1 to the disk: %2")
                .arg(name.isEmpty() ? folder : folder + name, QString::fromLocal8Bit(std::strerror(EIO)))))
            << text.toStdString();
        const QStringList files = filesIn(folder);
        EXPECT_FALSE(files.contains(QStringLiteral("Backup.End")));
        EXPECT_TRUE(files.contains(QStringLiteral("Backup.Err")));
        // Removing the folder lets the next case start from an empty set.
        QDir(folder).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BackupSync, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

// Failures of files synced while others were written come in the order of the list, as a sync of
// the whole list at once gives them.
TEST(SetOutputSync, TheFirstFailureInTheListIsThrown) {
    TempEnv env;
    auto db = std::make_unique<TestDatabase>(Backend::Sqlite, QStringLiteral("setsync"), QStringLiteral("S"));
    ASSERT_TRUE(db->connected());
    db->exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, N VARCHAR(20))"));
    db->exec(QStringLiteral("INSERT INTO T VALUES (1, 'a'), (2, 'b')"));
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    SyncLog log;
    log.folder = QFileInfo(folder).canonicalFilePath();
    theLog = &log;
    const zvmaint::TFileSyncCall old = zvmaint::SetFileSyncCall(&loggedSync);
    const QString dir = log.folder + u'/';
    const QString packet = dir + QStringLiteral("T-0001.cds");
    const QString other = dir + QStringLiteral("Other.txt");
    QFile made(other);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    struct Case {
        const char* what;
        QString failing;
        QStringList files;
        QString named;
    };
    // The second case expects the missing file, listed before the failing packet, to be the one
    // named.
    const Case cases[] = {
        {"the packet fails, listed first", packet, {packet, other}, packet},
        {"the packet fails, listed after a missing file",
         packet,
         {dir + QStringLiteral("none"), packet},
         dir + QStringLiteral("none")},
        {"a file synced at the end fails, listed first", other, {other, packet}, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.failing = c.failing;
        zvmaint::TSetOutput output;
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT * FROM T ORDER BY K"));
        q.Open();
        // WritePacket returns the number of rows written: the two inserted above.
        EXPECT_EQ(output.WritePacket(q, zvmaint::PacketFieldsOf(q), packet), 2);
        try {
            zvmaint::SyncToDisk(c.files, folder, &output);
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.named)) << e.what();
        }
        // Removing the packet lets the next case write it afresh.
        QFile::remove(packet);
    }
    zvmaint::SetFileSyncCall(old);
    theLog = nullptr;
}

// A packet the disk cannot take fails as the packet written on the caller's thread fails: the same
// message, no file under its name and no working file left.
TEST(SetOutputWrite, APacketTheDiskCannotTakeFailsAsWrittenInPlace) {
    // Every write to /dev/full fails with ENOSPC.
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")))
        << "the full-disk device /dev/full is missing";
    TempEnv env;
    auto db = std::make_unique<TestDatabase>(Backend::Sqlite, QStringLiteral("setfull"), QStringLiteral("F"));
    ASSERT_TRUE(db->connected());
    db->exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, N VARCHAR(60))"));
    db->exec(
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                       "INSERT INTO T SELECT k, 'row ' || k || ' of a packet larger than a piece' FROM n"));
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    QStringList messages;
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued" : "in place");
        const QString file = folder + QStringLiteral("T-0001.cds");
        // The working file is a link to /dev/full, so writing the packet's rows fails with ENOSPC.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file + QStringLiteral(".part")));
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT * FROM T ORDER BY K"));
        q.Open();
        const auto fields = zvmaint::PacketFieldsOf(q);
        try {
            if (queued) {
                zvmaint::TSetOutput output;
                output.WritePacket(q, fields, file);
            } else {
                zvmaint::WriteQueryToPacketFile(q, fields, file, -1);
            }
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError& e) {
            messages.append(e.Message());
        }
        // After the failure, neither the final file nor the linked working file may remain.
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(QFileInfo(file + QStringLiteral(".part")).isSymLink());
    }
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << messages[0].toStdString();
    // Both ways of writing must give the same message.
    EXPECT_EQ(messages[1], messages[0]);
}

} // namespace
