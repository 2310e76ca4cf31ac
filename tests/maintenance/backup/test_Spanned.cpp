// Backups spread over removable disks and their restore: three folders stand for the disks, put
// in one after another under the drive's path when the operator is asked for them.

#include "BackupFixture.h"
#include "maintenance/backup/Backup.h"
#include "share/VerInfo.h"
#include "share/ZFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace zvtest;
using namespace zv;

namespace {

// The drive: a link that the disk questions point at disk1, disk2, ... Free space is a fixed
// capacity less what the current disk holds.
class FakeDisks : public TBackupMedia, public TMessageSink {
public:
    // The fake installs itself as both the backup media and the message sink, keeping the previous
    // ones so the destructor can put them back; disk 1 goes in first so the drive link exists
    // before any backup looks at it.
    FakeDisks(const QString& root, std::int64_t capacity) : m_root(root), m_capacity(capacity) {
        m_previousMedia = SetBackupMedia(this);
        m_previousSink = SetMessageSink(this);
        insert(1);
    }
    // Puts back the media and sink that were active before, so a fake from one test never answers
    // for the next.
    ~FakeDisks() override {
        SetBackupMedia(m_previousMedia);
        SetMessageSink(m_previousSink);
    }
    // The drive path ends with a slash; DriveType and FreeSpace test folders by this prefix, so
    // only paths written with that trailing slash count as the removable drive.
    QString drive() const { return m_root + QStringLiteral("/drive/"); }
    QString disk(int n) const { return m_root + QStringLiteral("/disk%1/").arg(n); }
    // The old link is removed first because QFile::link will not overwrite an existing file; the
    // disk folder is created if needed, so a disk's folder exists only once it has been inserted.
    void insert(int n) {
        QDir().mkpath(disk(n));
        QFile::remove(m_root + QStringLiteral("/drive"));
        QFile::link(disk(n), m_root + QStringLiteral("/drive"));
        m_current = n;
    }
    // A disk question for this number is answered Cancel every time it is asked, since the field
    // is never reset; 0 cancels nothing because disks are numbered from 1.
    int cancelAtDisk = 0;
    // The first time this disk is asked for, a disk that cannot be written goes in.
    int unwritableOnce = 0;
    // Every message text in the order shown; the tests check the last one for the outcome and
    // print them all when an assertion fails.
    QStringList texts;

    // Paths under the drive are removable and all others are fixed, which is what sends the backup
    // to the disk-by-disk route.
    std::int32_t DriveType(const QString& folder) override {
        return folder.startsWith(drive()) ? DRIVE_REMOVABLE : DRIVE_FIXED;
    }
    // Only files directly in the current disk folder count. Example: capacity 1000 with files of
    // 300 and 200 bytes on it gives 500 free. Folders outside the drive fall back to the base
    // class.
    std::int64_t FreeSpace(const QString& folder) override {
        if (!folder.startsWith(drive()))
            return TBackupMedia::FreeSpace(folder);
        std::int64_t used = 0;
        for (const QFileInfo& f : QDir(disk(m_current)).entryInfoList(QDir::Files))
            used += f.size();
        return m_capacity - used;
    }
    // A disk question inserts the disk it asks for and answers OK; any other message gets OK when
    // that button is offered, otherwise Yes, so confirmations let the run go on.
    TModalResult ShowMessageBox(const MessageRequest& request) override {
        texts.append(request.text);
        // The pattern captures the disk number from the question; it is static, so it is compiled
        // once for all calls.
        static const QRegularExpression question(QStringLiteral("^โปรดใส่ดิสก์.*ลำดับที่ (\\d+)"));
        const auto m = question.match(request.text);
        if (!m.hasMatch())
            return request.buttons.contains(mbOK) ? mrOk : mrYes;
        const int n = m.captured(1).toInt();
        if (n == cancelAtDisk)
            return mrCancel;
        // The first question for this disk points the drive below a plain file, so nothing can be
        // created there; clearing the field lets the repeated question insert the real disk.
        // m_current is left unchanged, so FreeSpace still measures the previous disk meanwhile.
        if (n == unwritableOnce) {
            unwritableOnce = 0;
            QFile plain(m_root + QStringLiteral("/plainfile"));
            plain.open(QIODevice::WriteOnly);
            QFile::remove(m_root + QStringLiteral("/drive"));
            QFile::link(m_root + QStringLiteral("/plainfile/disk"), m_root + QStringLiteral("/drive"));
            return mrOk;
        }
        insert(n);
        return mrOk;
    }

private:
    QString m_root;
    std::int64_t m_capacity;
    // Disk whose files FreeSpace adds up; only insert changes it.
    int m_current = 1;
    TBackupMedia* m_previousMedia = nullptr;
    TMessageSink* m_previousSink = nullptr;
};

// Each test runs on every backend, using the fixture's backup, restore, fill and tableRows
// helpers.
class Spanned : public BackupTest {
protected:
    // A disk's capacity for a set of the same data to need three disks: two fifths of the set,
    // and room for its largest file.
    std::int64_t capacityForThreeDisks() {
        // Called before FakeDisks is built, so this probe backup goes to an ordinary folder and
        // its file sizes can be measured.
        const QString folder = env.path(QStringLiteral("probe/"));
        QDir().mkpath(folder);
        EXPECT_TRUE(backup(src->conn(), folder));
        std::int64_t largest = 0;
        std::int64_t total = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
            largest = std::max<std::int64_t>(largest, f.size());
            total += f.size();
        }
        // Example: largest file 50000 and total 300000 give max(54096, 120000) = 120000. Two such
        // disks hold four fifths of the set and three hold six fifths, while the 4096 leaves room
        // for the largest file on one disk.
        return std::max(largest + 4096, total * 2 / 5);
    }
};

TEST_P(Spanned, ThreeDisksWithATableAcrossThemRestoreWhole) {
    install(src->conn());
    fill(src->conn(), 12000);
    const std::int64_t capacity = capacityForThreeDisks();
    const QStringList before = tableRows(src->conn(), productTables());
    // The fake drive is installed only after the probe, so the probe never sees removable disks.
    FakeDisks disks(env.path(QStringLiteral("media")), capacity);
    ASSERT_TRUE(backup(src->conn(), disks.drive())) << disks.texts.join(u'\n').toStdString();

    const QStringList d1 = filesIn(disks.disk(1));
    const QStringList d2 = filesIn(disks.disk(2));
    const QStringList d3 = filesIn(disks.disk(3));
    // insert creates a disk's folder, so a missing disk4 folder means no fourth disk was ever
    // asked for.
    EXPECT_FALSE(QFileInfo::exists(disks.disk(4)));
    EXPECT_TRUE(d1.contains(QStringLiteral("Backup.001")));
    EXPECT_TRUE(d1.contains(QStringLiteral("ZuvelWin.Ini")));
    EXPECT_TRUE(d2.contains(QStringLiteral("Backup.002")));
    EXPECT_TRUE(d3.contains(QStringLiteral("Backup.003")));
    EXPECT_TRUE(d3.contains(QStringLiteral("Backup.End")));
    EXPECT_FALSE(d1.contains(QStringLiteral("Backup.End")));
    EXPECT_FALSE(d2.contains(QStringLiteral("Backup.End")));
    // Counts the disks holding at least one file whose name contains GT_LINE-; two or more shows
    // that table's data was split between disks.
    int disksWithLines = 0;
    for (const QStringList& d : {d1, d2, d3})
        disksWithLines += d.filter(QStringLiteral("GT_LINE-")).isEmpty() ? 0 : 1;
    EXPECT_GE(disksWithLines, 2) << "the line table crosses disks";
    EXPECT_EQ(disks.texts.last(), QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"));
    // The backup directory stored in the registry must be the drive path itself.
    EXPECT_EQ(MyZuvelRegistry->ReadRegistryString({}, QStringLiteral("SaveConfig"),
                                                  QStringLiteral("BackupDirectory"), {}),
              disks.drive())
        << "the real target, not the temporary folder";
    // No folder named T followed by digits may remain in the system temp folder.
    EXPECT_EQ(QDir(QDir::tempPath())
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression(QStringLiteral("^T\\d+"))),
              QStringList())
        << "temporary set removed";

    auto dst = newDatabase(QStringLiteral("bkspan"));
    disks.texts.clear();
    disks.insert(3); // whatever is in the drive, disk 1 is asked for first
    ASSERT_TRUE(restore(dst->conn(), disks.drive())) << disks.texts.join(u'\n').toStdString();
    QStringList after = tableRows(dst->conn(), productTables());
    // Every occurrence of the restored database's data id is blanked, so its rows can be compared
    // with those taken before the backup.
    const QString dataId = dst->value(QStringLiteral("SELECT VER_DATA_ID FROM ZUVELVERSION")).toString();
    EXPECT_FALSE(dataId.isEmpty());
    after.replaceInStrings(dataId, QString());
    EXPECT_EQ(after, before);
}

TEST_P(Spanned, CancelledDiskLeavesNoEndMarker) {
    install(src->conn());
    fill(src->conn(), 12000);
    const std::int64_t capacity = capacityForThreeDisks();
    FakeDisks disks(env.path(QStringLiteral("media")), capacity);
    // The question for disk 2 is cancelled, so only disk 1 is written; it must carry Backup.Err
    // and not Backup.End.
    disks.cancelAtDisk = 2;
    EXPECT_FALSE(backup(src->conn(), disks.drive()));
    EXPECT_FALSE(QFileInfo::exists(disks.disk(1) + QStringLiteral("Backup.End")));
    EXPECT_TRUE(QFileInfo::exists(disks.disk(1) + QStringLiteral("Backup.Err")));

    // A restore of that incomplete set is refused and changes nothing.
    const QStringList before = tableRows(src->conn(), productTables());
    // Kept at 2, so any question for disk 2 during the restore is cancelled as well.
    disks.cancelAtDisk = 2;
    disks.texts.clear();
    EXPECT_FALSE(restore(src->conn(), disks.drive()));
    EXPECT_TRUE(disks.texts.last().startsWith(QStringLiteral("รายละเอียดในแฟ้มข้อมูลสำเนาไม่ครบถ้วน\r\n")))
        << disks.texts.join(u'\n').toStdString();
    EXPECT_EQ(tableRows(src->conn(), productTables()), before);
}

TEST_P(Spanned, DiskThatCannotTakeItsMarkerIsAskedForAgain) {
    install(src->conn());
    fill(src->conn(), 12000);
    const std::int64_t capacity = capacityForThreeDisks();
    FakeDisks disks(env.path(QStringLiteral("media")), capacity);
    // The first question for disk 2 gets the unwritable drive, so creating Backup.002 fails once
    // before the disk is asked for again.
    disks.unwritableOnce = 2;
    ASSERT_TRUE(backup(src->conn(), disks.drive())) << disks.texts.join(u'\n').toStdString();
    // Index of the first message reporting that Backup.002 could not be created, or -1 if there is
    // none.
    qsizetype failed = -1;
    for (qsizetype i = 0; i < disks.texts.size() && failed < 0; ++i)
        if (disks.texts[i].startsWith(QStringLiteral("พบข้อผิดพลาดขณะทำการสร้างแฟ้ม Backup.002\r\n")))
            failed = i;
    ASSERT_GE(failed, 0) << disks.texts.join(QStringLiteral("\n--\n")).toStdString();
    // The message right after that error must be the disk question for disk 2 again.
    EXPECT_TRUE(
        disks.texts.value(failed + 1).startsWith(QStringLiteral("โปรดใส่ดิสก์ที่ผ่านการฟอร์แมตแล้วลำดับที่ 2\r\n")));
    EXPECT_TRUE(QFileInfo::exists(disks.disk(2) + QStringLiteral("Backup.002")));
    EXPECT_TRUE(QFileInfo::exists(disks.disk(3) + QStringLiteral("Backup.End")));
}

TEST_P(Spanned, FailedCopyToDiskIsReportedAndLeavesNoEndMarker) {
    install(src->conn());
    fill(src->conn(), 100);
    // One GiB per disk, so everything fits on disk 1 and only the blocked name can make the copy
    // fail.
    FakeDisks disks(env.path(QStringLiteral("media")), std::int64_t(1) << 30);
    QDir().mkpath(disks.disk(1) + QStringLiteral("ZuvelWin.Ini")); // the copy cannot take this name
    EXPECT_FALSE(backup(src->conn(), disks.drive()));
    EXPECT_TRUE(disks.texts.last().startsWith(QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล\r\n")))
        << disks.texts.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(disks.disk(1) + QStringLiteral("Backup.Err")));
    EXPECT_FALSE(QFileInfo::exists(disks.disk(1) + QStringLiteral("Backup.End")));
    // No file whose name contains .cds may be left on disk 1.
    EXPECT_TRUE(filesIn(disks.disk(1)).filter(QStringLiteral(".cds")).isEmpty());
}

// Each test runs once per backend, named by BackendNamer.
INSTANTIATE_TEST_SUITE_P(Backends, Spanned, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
