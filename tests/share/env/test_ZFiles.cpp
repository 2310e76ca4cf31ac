/*
 * Exercises the file helpers from share/ZFiles.h against real files in a temporary environment. It
 * covers wildcard matching, listing and counting by mask, splitting names and paths, copying,
 * deleting, sizes, timestamps, drive classification, path expansion and raw printing. The FileTree
 * fixture builds a fresh small tree for each test, with a dot file, mixed-case extensions, nested
 * folders and an empty folder, so assertions can name exact paths. filesBelow flattens a folder
 * into relative names so whole trees can be compared after a copy or delete. Tests that change the
 * clock, the current folder or the print sink set them back before returning.
 */
#include "share/ZFiles.h"

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/print/RawPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A tree:  a.cds  b.txt  README  .hidden.cds  X/c.cds  X/Y/d.CDS  X/Y/e.txt  Empty/
class FileTree : public ::testing::Test {
protected:
    // Each file's content is its own relative path, so a copied file can later be checked against
    // the file it came from; Empty holds no file, so it needs its own mkpath.
    void SetUp() override {
        for (const char* rel : {"tree/a.cds", "tree/b.txt", "tree/README", "tree/.hidden.cds", "tree/X/c.cds",
                                "tree/X/Y/d.CDS", "tree/X/Y/e.txt"})
            env.writeFile(QString::fromLatin1(rel), QByteArray(rel));
        QDir().mkpath(env.path(QStringLiteral("tree/Empty")));
    }
    // The trailing slash matters: tests append names straight onto this string, and the functions
    // under test receive a folder that ends in a separator.
    QString tree() const { return env.path(QStringLiteral("tree/")); }

    zvtest::TempEnv env;
};

// Recurses depth first with a case-sensitive name sort at each level, hidden entries included.
// Subfolder contents get the folder name and '/' as a prefix, so Y sorts before c.cds and
// X/Y/d.CDS comes before X/c.cds.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir()) {
            for (const QString& sub : filesBelow(info.filePath()))
                found << info.fileName() + u'/' + sub;
            // Only a folder with no entries at all is listed on its own, as "name/"; a folder
            // holding anything is represented by the paths of its contents, which lets tests
            // assert that an empty folder survived.
            if (QDir(info.filePath()).isEmpty())
                found << info.fileName() + u'/';
        } else {
            found << info.fileName();
        }
    }
    return found;
}

} // namespace

// The cases pin down the matching rules. Matching ignores case, "*.*" also matches names with no
// dot (README), "Backup.*" matches plain "Backup", '?' stands for exactly one character ("ab"
// fails "a?c"), and a mask without wildcards must equal the whole name.
TEST(ZFilesMask, MatchesLikeWindows) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    const Case cases[] = {
        {"a.cds", "*.cds", true},
        {"A.CDS", "*.cds", true},
        {"a.cds", "*.CDS", true},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"README", "*", true},
        {"a.txt", "*.cds", false},
        {"x.cdsx", "*.cds", false},
        {"abc", "a?c", true},
        {"ab", "a?c", false},
        {"Backup", "Backup.*", true},
        {"Backup.001", "backup.*", true},
        {"Backup.001", "Backup.0??", true},
        {"Backup.001", "Backup", false},
        {"ADDRBOOK-0001.cds", "ADDRBOOK-*.cds", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zfiles_detail::MatchesMask(QString::fromLatin1(c.name), QString::fromLatin1(c.mask)),
                  c.match)
            << c.name << " / " << c.mask;
}

// Only files are counted, and dot files are skipped. With sub-folders on, "*.*" gives 3 top-level
// files plus c.cds, d.CDS and e.txt, which is 6. Folders are entered only when their name matches
// the mask, and a matched folder is counted in full: mask "X" yields X's 3 files.
TEST_F(FileTree, CountFileNameFollowsMaskAndSubFolders) {
    struct Case {
        const char* mask;
        bool withSubDir;
        std::int32_t count;
    };
    const Case cases[] = {
        {"*.cds", false, 1}, // a.cds; .hidden.cds is skipped
        {"*.*", false, 3},   // a.cds b.txt README
        {"*.*", true, 6},    // and c.cds d.CDS e.txt below X
        {"*", true, 6},      {"*.CDS", false, 1},
        {"*.cds", true, 1}, // the mask also decides which folders are entered: X is not
        {"X", true, 3},     // only X is found, and counted in full
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountFileName(tree(), QString::fromLatin1(c.mask), c.withSubDir), c.count)
            << c.mask << " " << c.withSubDir;
    // A folder that does not exist counts as zero files rather than raising.
    EXPECT_EQ(CountFileName(env.path(QStringLiteral("missing/")), QStringLiteral("*.*"), true), 0);
}

// Full paths are appended after the existing "kept" entry, and the deepest folder's files come
// first. Unlike CountFileName, the "*.cds" mask here still descends into X.
TEST_F(FileTree, GetFileNamesListsSubFoldersFirstAndKeepsTheList) {
    QStringList list{QStringLiteral("kept")};
    GetFileNames(tree(), list, QStringLiteral("*.cds"), true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), tree() + QStringLiteral("X/Y/d.CDS"),
                                 tree() + QStringLiteral("X/c.cds"), tree() + QStringLiteral("a.cds")}));

    list.clear();
    GetFileNames(tree(), list, QStringLiteral("*.*"), false);
    EXPECT_EQ(list, (QStringList{tree() + QStringLiteral("a.cds"), tree() + QStringLiteral("b.txt"),
                                 tree() + QStringLiteral("README")}));
}

// Unlike GetFileNames, the list is cleared first and holds bare names. An attribute of 0 yields
// plain files only.
TEST_F(FileTree, GetFileNameClearsTheListAndHonoursAttributes) {
    QStringList list{QStringLiteral("old")};
    GetFileName(tree() + QStringLiteral("*.*"), 0, list);
    EXPECT_EQ(list,
              (QStringList{QStringLiteral("a.cds"), QStringLiteral("b.txt"), QStringLiteral("README")}));

    // With faDirectory, folders and the ".." entry are added, but the dot file is still left out.
    GetFileName(tree() + QStringLiteral("*.*"), faDirectory, list);
    EXPECT_TRUE(list.contains(QStringLiteral("X")));
    EXPECT_TRUE(list.contains(QStringLiteral("Empty")));
    EXPECT_TRUE(list.contains(QStringLiteral("..")));
    EXPECT_FALSE(list.contains(QStringLiteral(".hidden.cds")));

    // Only faAnyFile brings in .hidden.cds, and "*.cds" then yields exactly the two matching
    // names.
    GetFileName(tree() + QStringLiteral("*.cds"), faAnyFile, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral(".hidden.cds"), QStringLiteral("a.cds")}));
}

// Only the last extension is removed: "x.b.x.b" becomes "x.b.x". A dot in a folder name
// ("/bk.d/noext") is not treated as an extension. A path ending in '/' has an empty name and keeps
// its full path.
TEST(ZFilesNames, StripOnlyTheTrailingExtension) {
    struct Case {
        const char* path;
        const char* nameOnly;
        const char* withoutExt;
    };
    const Case cases[] = {
        {"/bk/Backup.001", "Backup", "/bk/Backup"},
        {"/bk/a.b.c", "a.b", "/bk/a.b"},
        {"/bk/x.b.x.b", "x.b.x", "/bk/x.b.x"},
        {"/bk/ADDRBOOK-0001.cds", "ADDRBOOK-0001", "/bk/ADDRBOOK-0001"},
        {"/bk.d/noext", "noext", "/bk.d/noext"},
        {"plain.txt", "plain", "plain"},
        {"/bk/", "", "/bk/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileNameOnly(QString::fromLatin1(c.path)), QString::fromLatin1(c.nameOnly))
            << c.path;
        EXPECT_EQ(FileNameWoExt(QString::fromLatin1(c.path)), QString::fromLatin1(c.withoutExt)) << c.path;
    }
}

TEST(ZFilesNames, ParentPathAndTrimGuid) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // The result is the parent of the folder the path lies in, with a trailing slash.
    // /A/B/file.txt lies in /A/B/, whose parent is /A/, and "/A/B/" gives the same. A path
    // directly under the root, or with no folder at all, gives an empty string.
    const Case parents[] = {
        {"/A/B/file.txt", "/A/"}, {"/A/B/", "/A/"}, {"file.txt", ""}, {"/file.txt", ""}, {"/A/file.txt", "/"},
    };
    for (const Case& c : parents)
        EXPECT_EQ(ParentPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.expected)) << c.path;

    // The path is cut just before a component that is a complete braced GUID, dropping everything
    // after it. A short braced name, a GUID with a prefix, or a GUID with no folder before it is
    // kept, and the result always ends in '/'.
    const Case guids[] = {
        {"/data/{0F8FAD5B-D9CB-469F-A165-70867728950E}", "/data/"},
        {"/data/{0F8FAD5B-D9CB-469F-A165-70867728950E}/sub/file", "/data/"},
        {"/data/plain", "/data/plain/"},
        {"/data/plain/", "/data/plain/"},
        {"/data/{short}", "/data/{short}/"},
        {"/data/x{0F8FAD5B-D9CB-469F-A165-70867728950E}", "/data/x{0F8FAD5B-D9CB-469F-A165-70867728950E}/"},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", "{0F8FAD5B-D9CB-469F-A165-70867728950E}/"},
    };
    for (const Case& c : guids)
        EXPECT_EQ(TrimGuid(QString::fromLatin1(c.path)), QString::fromLatin1(c.expected)) << c.path;
}

// The stale a.cds already in the target must be replaced. Missing target folders, including the
// empty one, must be created.
TEST_F(FileTree, CopyDirCopiesTreesAndOverwrites) {
    const QString target = env.path(QStringLiteral("copy/deep/"));
    env.writeFile(QStringLiteral("copy/deep/a.cds"), "stale");
    CopyDir(tree(), target, QStringLiteral("*.*"), true);
    // The dot file is absent from the copy; filesBelow lists hidden entries, so its absence shows
    // it was skipped.
    EXPECT_EQ(filesBelow(target),
              (QStringList{QStringLiteral("Empty/"), QStringLiteral("README"), QStringLiteral("X/Y/d.CDS"),
                           QStringLiteral("X/Y/e.txt"), QStringLiteral("X/c.cds"), QStringLiteral("a.cds"),
                           QStringLiteral("b.txt")}));
    QFile copied(target + QStringLiteral("X/Y/d.CDS"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("tree/X/Y/d.CDS"));
    QFile overwritten(target + QStringLiteral("a.cds"));
    ASSERT_TRUE(overwritten.open(QIODevice::ReadOnly));
    EXPECT_EQ(overwritten.readAll(), QByteArray("tree/a.cds"));
    // The copy keeps the source's modification time, not the time it was written.
    EXPECT_EQ(QFileInfo(target + QStringLiteral("a.cds")).lastModified(),
              QFileInfo(tree() + "a.cds").lastModified());

    const QString flat = env.path(QStringLiteral("flat/"));
    // CopyAllFiles copies only the top-level plain files: no folders and no dot file.
    CopyAllFiles(tree(), flat);
    EXPECT_EQ(filesBelow(flat),
              (QStringList{QStringLiteral("README"), QStringLiteral("a.cds"), QStringLiteral("b.txt")}));
}

TEST_F(FileTree, CopyDirKeepsTheOldFileWhenACopyFails) {
    // A source that opens but cannot be read: the copy of it fails after the target was opened.
    const QString source = env.path(QStringLiteral("failing/"));
    env.writeFile(QStringLiteral("failing/good.cds"), "new good");
    // Reading /proc/self/mem at offset 0 fails on Linux even though opening it succeeds, so the
    // test depends on /proc being mounted.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), source + QStringLiteral("bad.cds")));
    const QString target = env.path(QStringLiteral("kept/"));
    env.writeFile(QStringLiteral("kept/bad.cds"), "old bad");
    env.writeFile(QStringLiteral("kept/good.cds"), "old good");
    // The failing file must not stop the other file from being copied.
    CopyDir(source, target, QStringLiteral("*.*"), false);
    QFile bad(target + QStringLiteral("bad.cds"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray("old bad"));
    QFile good(target + QStringLiteral("good.cds"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), QByteArray("new good"));
    // no temporary file is left behind
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("bad.cds"), QStringLiteral("good.cds")}));
}

// All of the tree except the dot file is removed first. The folder cannot then be removed, and
// DeleteDir raises EInOutError.
TEST_F(FileTree, DeleteDirRemovesTheTree) {
    // Names beginning with "." are never touched, so such a file keeps its folder.
    EXPECT_THROW(DeleteDir(tree(), QStringLiteral("*.*"), true), EInOutError);
    EXPECT_EQ(filesBelow(tree()), QStringList{QStringLiteral(".hidden.cds")});

    ASSERT_TRUE(QFile::remove(tree() + QStringLiteral(".hidden.cds")));
    DeleteDir(tree(), QStringLiteral("*.*"), true);
    EXPECT_FALSE(QFileInfo::exists(tree()));
    // Once the folder is gone, a second call does nothing and raises nothing.
    EXPECT_NO_THROW(DeleteDir(tree(), QStringLiteral("*.*"), true)); // a missing folder is no error
}

TEST_F(FileTree, DeleteDirRaisesWhenTheMaskLeavesFilesBehind) {
    // A read-only file is still deleted.
    QFile::setPermissions(tree() + QStringLiteral("a.cds"), QFileDevice::ReadOwner); // read-only is cleared
    // Only a.cds goes. X does not match "*.cds", so c.cds and d.CDS inside it are untouched, and
    // the non-empty folder makes DeleteDir raise.
    EXPECT_THROW(DeleteDir(tree(), QStringLiteral("*.cds"), true), EInOutError);
    EXPECT_EQ(filesBelow(tree()),
              (QStringList{QStringLiteral(".hidden.cds"), QStringLiteral("Empty/"), QStringLiteral("README"),
                           QStringLiteral("X/Y/d.CDS"), QStringLiteral("X/Y/e.txt"),
                           QStringLiteral("X/c.cds"), QStringLiteral("b.txt")}));
}

TEST_F(FileTree, DeleteDirContentKeepsFoldersAndDotFiles) {
    // Only the top-level plain files are deleted. Dot files, subfolders and everything inside the
    // subfolders remain.
    DeleteDirContent(tree());
    EXPECT_EQ(filesBelow(tree()), (QStringList{QStringLiteral(".hidden.cds"), QStringLiteral("Empty/"),
                                               QStringLiteral("X/Y/d.CDS"), QStringLiteral("X/Y/e.txt"),
                                               QStringLiteral("X/c.cds")}));
}

// Empty branches go at any depth, including Empty/Inner and X/Y/Z/Deeper. The result is false
// because files keep the root in place.
TEST_F(FileTree, RemoveEmptyDirRemovesOnlyEmptyBranches) {
    QDir().mkpath(env.path(QStringLiteral("tree/X/Y/Z/Deeper")));
    QDir().mkpath(env.path(QStringLiteral("tree/Empty/Inner")));
    EXPECT_FALSE(RemoveEmptyDir(tree(), true));
    EXPECT_FALSE(QFileInfo::exists(tree() + QStringLiteral("Empty")));
    EXPECT_FALSE(QFileInfo::exists(tree() + QStringLiteral("X/Y/Z")));
    EXPECT_TRUE(QFileInfo::exists(tree() + QStringLiteral("X/Y/d.CDS")));

    const QString nested = env.path(QStringLiteral("nested/"));
    QDir().mkpath(nested + QStringLiteral("a/b/c"));
    QDir().mkpath(nested + QStringLiteral("d"));
    // When the whole tree is empty, the root itself is removed too and the result is true.
    EXPECT_TRUE(RemoveEmptyDir(nested, true));
    EXPECT_FALSE(QFileInfo::exists(nested));
    // A folder that is already missing counts as removed.
    EXPECT_TRUE(RemoveEmptyDir(nested, true)); // a missing folder counts as removed
}

TEST(ZFilesSize, SixtyFourBitSizes) {
    zvtest::TempEnv env;
    struct Case {
        qint64 size;
    };
    // 0x7FFFFFFF + 1 is the first size that does not fit a signed 32-bit value; 5 GiB + 3 also
    // goes past any unsigned 32-bit value, so a truncated size would show.
    const Case cases[] = {{0}, {1}, {0x7FFFFFFFLL + 1}, {5LL * 1024 * 1024 * 1024 + 3}};
    for (const Case& c : cases) {
        const QString name = env.path(QStringLiteral("sparse-%1.bin").arg(c.size));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size)); // sparse: no blocks written
        file.close();
        EXPECT_EQ(ZuvelGetFileSize(name), c.size);
    }
    // A missing file and a folder both report a size of zero.
    EXPECT_EQ(ZuvelGetFileSize(env.path(QStringLiteral("missing.bin"))), 0);
    EXPECT_EQ(ZuvelGetFileSize(env.root()), 0);
}

// A file that exists reports its modification time converted through zv::fromQDateTime; a missing
// file falls back to the clock's current time.
TEST(ZFilesTime, LastWriteTimeOrNow) {
    zvtest::TempEnv env;
    const QString name = env.writeFile(QStringLiteral("stamp.txt"), "x");
    const QDateTime when(QDate(2023, 4, 5), QTime(6, 7, 8));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(GetFileDateTime(name), zv::fromQDateTime(when));

    const zv::TDateTime now = zv::EncodeDate(2024, 1, 2) + zv::EncodeTime(3, 4, 5, 0);
    // A FixedClock makes "now" predictable; setting nullptr afterwards puts the real clock back.
    zv::setClock(std::make_shared<zv::FixedClock>(now));
    EXPECT_EQ(GetFileDateTime(env.path(QStringLiteral("missing.txt"))), now);
    zv::setClock(nullptr);
}

// Network file systems map to remote, iso9660 and udf to CD-ROM, and a device named sr… to CD-ROM
// whatever its file system. tmpfs and ramfs map to RAM disk. An unknown device or an overlay
// counts as fixed.
TEST(ZFilesDrives, TypesFromTheMountTable) {
    struct Case {
        const char* type;
        const char* device;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"nfs", "server:/export", DRIVE_REMOTE},  {"nfs4", "server:/export", DRIVE_REMOTE},
        {"cifs", "//server/share", DRIVE_REMOTE}, {"smb3", "//server/share", DRIVE_REMOTE},
        {"iso9660", "/dev/sr0", DRIVE_CDROM},     {"udf", "/dev/loop5", DRIVE_CDROM},
        {"ext4", "/dev/sr1", DRIVE_CDROM},        {"tmpfs", "tmpfs", DRIVE_RAMDISK},
        {"ramfs", "none", DRIVE_RAMDISK},         {"ext4", "/dev/no-such-disk", DRIVE_FIXED},
        {"overlay", "overlay", DRIVE_FIXED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zfiles_detail::DriveTypeOfMount(c.type, c.device), c.expected) << c.type << " " << c.device;

    // Every non-removable block device listed in /sys/block reads as fixed.
    for (const QString& disk :
         QDir(QStringLiteral("/sys/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile removable(QStringLiteral("/sys/block/") + disk + QStringLiteral("/removable"));
        if (!disk.startsWith(QStringLiteral("sr")) && removable.open(QIODevice::ReadOnly)) {
            const bool isRemovable = removable.readAll().trimmed() == "1";
            EXPECT_EQ(zfiles_detail::DriveTypeOfMount("ext4", "/dev/" + disk.toLatin1()),
                      isRemovable ? DRIVE_REMOVABLE : DRIVE_FIXED)
                << disk.toStdString();
        }
    }
}

TEST(ZFilesDrives, TypesOfPaths) {
    zvtest::TempEnv env;
    // UNC paths are remote whether they use backslashes or forward slashes.
    EXPECT_EQ(GetDriveTypeE(QStringLiteral("\\\\server\\share\\file.cds")), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeE(QStringLiteral("//server/share/file.cds")), DRIVE_REMOTE);
    EXPECT_FALSE(IsLocalHardDisk(QStringLiteral("//server/share/")));
    // A remote share is not a local hard disk but still counts as writeable.
    EXPECT_TRUE(IsWriteableDisk(QStringLiteral("//server/share/")));

    // A path that does not exist yet takes the type of the mount it would land on.
    const QStorageInfo tmp(env.root());
    // The expected type is taken from the mount that holds the temporary root, so the test holds
    // whatever file system that is.
    const std::int32_t expected = zfiles_detail::DriveTypeOfMount(tmp.fileSystemType(), tmp.device());
    EXPECT_EQ(GetDriveTypeE(env.path(QStringLiteral("not/yet/there.cds"))), expected);
    EXPECT_TRUE(IsWriteableDisk(env.root()));

    // A RAM disk from the mount table.
    bool sawTmpfs = false;
    // Every tmpfs root must read as a RAM disk, and the machine must have at least one, or the
    // check on sawTmpfs fails.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.fileSystemType() == "tmpfs" && QFileInfo(volume.rootPath()).isDir()) {
            sawTmpfs = true;
            EXPECT_EQ(GetDriveTypeE(volume.rootPath()), DRIVE_RAMDISK) << volume.rootPath().toStdString();
        }
    }
    EXPECT_TRUE(sawTmpfs);
}

TEST(ZFilesDrives, DriveReadyChecksTheLetter) {
    // Digits, spaces, and '@' and '[' (which sit just outside A–Z) are rejected with an
    // EConvertError carrying this exact message.
    for (QChar bad : {QChar(u'1'), QChar(u'@'), QChar(u'['), QChar(u' ')}) {
        try {
            DriveReady(bad);
            ADD_FAILURE() << "no error for " << bad.toLatin1();
        } catch (const zv::EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Not a valid drive ID"));
        }
    }
    // Letters name no drive here.
    EXPECT_FALSE(DriveReady(u'a'));
    EXPECT_FALSE(DriveReady(u'Z'));
}

TEST(ZFilesDrives, FormatDriveAIsNotAvailable) {
    // DialogRecorder captures message dialogs, so FormatDriveA is expected to show exactly one
    // error box with only OK and then return false.
    zvtest::DialogRecorder recorder;
    EXPECT_FALSE(FormatDriveA());
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.last().text, QStringLiteral("No Format"));
    EXPECT_EQ(recorder.last().kind, zv::mtError);
    EXPECT_EQ(recorder.last().buttons, zv::TMsgDlgButtons(zv::mbOK));
}

// An absolute name is kept as given. A relative name that exists in the current folder resolves to
// that folder's canonical path, which accounts for a temporary root reached through a symlink. A
// relative name that does not exist is placed under the base folder.
TEST(ZFilesExpand, DriveNamesStayOthersFallBackToTheBase) {
    zvtest::TempEnv env;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(env.root()));
    env.writeFile(QStringLiteral("here.ini"), "x");
    EXPECT_EQ(ZuvelExpandFileName(QStringLiteral("/base/"), QStringLiteral("/abs/file.ini")),
              QStringLiteral("/abs/file.ini"));
    EXPECT_EQ(ZuvelExpandFileName(QStringLiteral("/base/"), QStringLiteral("here.ini")),
              QDir(env.root()).canonicalPath() + QStringLiteral("/here.ini"));
    EXPECT_EQ(ZuvelExpandFileName(QStringLiteral("/base/"), QStringLiteral("gone.ini")),
              QStringLiteral("/base/gone.ini"));
    // Restores the process-wide current folder so later tests are not affected.
    QDir::setCurrent(previous);
}

namespace {

// Records every call and reports a failure, so the test can check what PrintFile passed on even
// though the print failed.
class FailingSink : public zv::TRawPrintSink {
public:
    zv::RawPrintResult PrintRaw(const QString& printer, const QString& title,
                                const QByteArray& data) override {
        printers << printer;
        titles << title;
        sent = data;
        return {zv::RawPrintStatus::Failed, QStringLiteral("write failed"), 0};
    }
    QStringList printers, titles;
    QByteArray sent;
};

// The job is 40000 bytes cycling through every byte value, so any translation, dropped byte or
// truncation on the way to the printer shows up in the comparison.
class PrintFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 40000; ++i)
            content.append(char(i % 256));
        source = env.writeFile(QStringLiteral("job.prn"), content);
    }
    // Both variables get the same name, so the test passes whichever one the print path reads.
    void usePrinter(const QString& name) {
        env.setEnv("LPDEST", name);
        env.setEnv("PRINTER", name);
    }
    zvtest::TempEnv env;
    QByteArray content;
    QString source;
};

} // namespace

// When the printer name is a file path, the job's bytes land in that file exactly as read.
TEST_F(PrintFileTest, BytesReachThePrinterUnchanged) {
    const QString device = env.path(QStringLiteral("lp0"));
    usePrinter(device);
    EXPECT_TRUE(PrintFile(source));
    QFile printed(device);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), content);
}

TEST_F(PrintFileTest, AFailedWriteIsReported) {
    // The device's parent is a regular file, so nothing can be written.
    env.writeFile(QStringLiteral("plain"), "x");
    usePrinter(env.path(QStringLiteral("plain/lp0")));
    // A write failure returns false rather than raising.
    EXPECT_FALSE(PrintFile(source));

    FailingSink sink;
    usePrinter(env.path(QStringLiteral("lp1")));
    // The previous sink is put back right after the call, so later tests print normally even when
    // expectations fail.
    zv::TRawPrintSink* previous = zv::SetRawPrintSink(&sink);
    EXPECT_FALSE(PrintFile(source));
    zv::SetRawPrintSink(previous);
    // The job goes in a single call with the title "MyDocument" and the whole file's content.
    EXPECT_EQ(sink.titles, QStringList{QStringLiteral("MyDocument")});
    EXPECT_EQ(sink.printers, QStringList{env.path(QStringLiteral("lp1"))});
    EXPECT_EQ(sink.sent, content);
}

// A source that cannot be read raises EInOutError before anything is written: the printer file is
// never created.
TEST_F(PrintFileTest, AnUnreadableFileRaises) {
    usePrinter(env.path(QStringLiteral("lp0")));
    EXPECT_THROW(PrintFile(env.path(QStringLiteral("missing.prn"))), EInOutError);
    EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("lp0"))));
}
