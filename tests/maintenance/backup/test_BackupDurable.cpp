// How a backup set reaches the disk: packets written without a sync each, then the set synced as
// a whole before its end marker; failures name the file and the system's reason.

#include "BackupFixture.h"
#include "maintenance/backup/TableIO.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <cstring>

using namespace zvtest;
using namespace zv;

namespace {

// Each test below runs once for each backend named in the instantiation further down; src, env and
// boxes come from BackupTest.
class BackupDurable : public BackupTest {};

// The 2500 rows give at least one GT_LINE packet. A finished set must then hold the end marker and
// no name containing ".part", since filter matches that text anywhere in a name.
TEST_P(BackupDurable, ACompleteSetHoldsNoWorkingFiles) {
    install(src->conn());
    fill(src->conn(), 2500);
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    // The collected message texts are printed only when the backup fails, to show why it failed.
    ASSERT_TRUE(backup(src->conn(), folder)) << boxes.texts().join(u'\n').toStdString();
    const QStringList files = filesIn(folder);
    EXPECT_TRUE(files.contains(QStringLiteral("Backup.End")));
    EXPECT_TRUE(files.filter(QStringLiteral(".part")).isEmpty()) << files.join(u' ').toStdString();
    EXPECT_FALSE(files.filter(QStringLiteral("GT_LINE-")).isEmpty());
}

TEST_P(BackupDurable, APacketThatCannotBeWrittenStopsTheSetAndNamesTheFile) {
    install(src->conn());
    fill(src->conn(), 10);
    const QString folder = env.path(QStringLiteral("set/"));
    // The working file of the first line packet cannot be made: a folder holds its name.
    QDir().mkpath(folder + QStringLiteral("GT_LINE-0001.cds.part"));
    // The mkpath above also made the set folder, so the backup finds its folder and fails only at
    // the first packet's working file.
    EXPECT_FALSE(backup(src->conn(), folder));
    const QString text = boxes.texts().join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("GT_LINE-0001.cds"))) << text.toStdString();
    // The message must carry the system's own text for a directory in the way, not only a general
    // failure.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << text.toStdString();
    const QStringList files = filesIn(folder);
    EXPECT_FALSE(files.contains(QStringLiteral("Backup.End")));
    EXPECT_TRUE(files.contains(QStringLiteral("Backup.Err")));
    // A failed set has Backup.Err instead of Backup.End, and no file under the final name of the
    // packet that failed.
    EXPECT_FALSE(files.contains(QStringLiteral("GT_LINE-0001.cds")));
}

INSTANTIATE_TEST_SUITE_P(Backends, BackupDurable, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

// SyncToDisk first syncs an existing file and its folder without throwing. Each case below must
// then throw EDatabaseError naming the path and giving the system's reason text.
TEST(SyncToDisk, FailuresNameTheFileAndTheReason) {
    TempEnv env;
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    QFile made(folder + QStringLiteral("A.cds"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    EXPECT_NO_THROW(zvmaint::SyncToDisk({folder + QStringLiteral("A.cds")}, folder));
    struct Case {
        const char* what;
        QStringList files;
        QString folder;
        QString named;
        int error;
    };
    // The second case has an empty file list, so only the folder sync can fail, and a regular file
    // given as the folder gives ENOTDIR.
    const Case cases[] = {
        {"a missing file",
         {folder + QStringLiteral("B.cds")},
         folder,
         folder + QStringLiteral("B.cds"),
         ENOENT},
        {"a folder that is a file",
         {},
         folder + QStringLiteral("A.cds"),
         folder + QStringLiteral("A.cds"),
         ENOTDIR},
    };
    for (const Case& c : cases) {
        try {
            zvmaint::SyncToDisk(c.files, c.folder);
            // This is reached only when SyncToDisk returns normally for a case that should have
            // failed.
            ADD_FAILURE() << c.what << " was not reported";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.named)) << c.what << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(std::strerror(c.error))))
                << c.what << ": " << e.what();
        }
    }
}

} // namespace
