// The zip package through its wrappers: file lists with a comment, unpacking, hostile entry
// names, tables saved and restored as data packets, and a package that is not there.

#include "DialogRecorder.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "ZipTestSupport.h"
#include "maintenance/zip/LinkZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zvtest;

namespace {

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file
// compares unequal to any non-empty expected content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh TempEnv, a DialogRecorder that counts the message boxes shown, and a ProgramFolder are
// built before each test body and destroyed after it.
class LinkZip : public ::testing::Test {
protected:
    TempEnv env;
    DialogRecorder boxes;
    ProgramFolder program;
};

// Entries are stored by base name only: the file under "in/sub/" becomes the second entry without
// its folder. The comment must come back exactly as given, including its non-ASCII text.
TEST_F(LinkZip, FileListWithCommentAndUnzip) {
    const QString a = env.writeFile(QStringLiteral("in/a.mdb"), QByteArray(100000, 'a'));
    const QString b = env.writeFile(QStringLiteral("in/sub/ข้อมูล.txt"), "ไทย");
    const QString archive = env.path(QStringLiteral("out.zip"));
    ASSERT_TRUE(ExecZipFileListWComment({a, b}, archive, QStringLiteral("สำเนาข้อมูลบริษัท ก รุ่น 2.9")));
    const ArchiveContent c = readArchive(archive);
    ASSERT_TRUE(c.opened);
    EXPECT_EQ(c.names, (QStringList{QStringLiteral("a.mdb"), QStringLiteral("ข้อมูล.txt")}));
    EXPECT_EQ(c.comment, QStringLiteral("สำเนาข้อมูลบริษัท ก รุ่น 2.9"));
    EXPECT_EQ(c.data.value(0), QByteArray(100000, 'a'));

    ASSERT_TRUE(ExecUnZip(archive, env.path(QStringLiteral("unpacked"))));
    EXPECT_EQ(readAll(env.path(QStringLiteral("unpacked/a.mdb"))), QByteArray(100000, 'a'));
    EXPECT_EQ(readAll(env.path(QStringLiteral("unpacked/ข้อมูล.txt"))), QByteArray("ไทย"));
    // The success path shows no message box at all.
    EXPECT_EQ(boxes.count(), 0);
}

// The second list names a file that does not exist. The call must fail, the archive from the first
// call must stay byte-for-byte the same, and no *.tmp file may be left in the root.
TEST_F(LinkZip, FailedWriteKeepsTheOldArchive) {
    const QString a = env.writeFile(QStringLiteral("in/a.txt"), "first");
    const QString archive = env.path(QStringLiteral("out.zip"));
    ASSERT_TRUE(ExecZipFileListWComment({a}, archive, {}));
    const QByteArray before = readAll(archive);
    EXPECT_FALSE(ExecZipFileListWComment({a, env.path(QStringLiteral("in/missing.txt"))}, archive, {}));
    EXPECT_EQ(readAll(archive), before);
    EXPECT_EQ(QDir(env.root()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

// Every archive puts good.txt before the bad entry. Because the whole archive must be refused,
// even that earlier good entry must not appear in the target.
TEST_F(LinkZip, HostileEntryNamesRefuseTheWholeArchive) {
    const struct {
        const char* name;
        QByteArray entry;
        bool symlink;
    } cases[] = {
        {"parent folder", "../evil.txt", false},      {"parent inside the path", "sub/../../evil.txt", false},
        {"absolute path", "/tmp/zv-evil.txt", false}, {"backslash parent", "..\\evil.txt", false},
        {"drive letter", "C:/evil.txt", false},       {"symbolic link", "link", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = env.path(QStringLiteral("hostile.zip"));
        // Only the symbolic-link case passes the entry name as the third argument, with "/etc" as
        // the entry's data. Every other case passes an empty array.
        ASSERT_TRUE(writeRawArchive(archive, {{"good.txt", "good"}, {c.entry, c.symlink ? "/etc" : "evil"}},
                                    c.symlink ? c.entry : QByteArray()));
        // The target sits one level below "target", so a "../evil.txt" that escaped would land at
        // target/evil.txt, which is what the check below looks for.
        const QString target = env.path(QStringLiteral("target/in"));
        // The folder is cleared on every round, so leftovers from an earlier case can neither
        // satisfy nor break the checks.
        QDir(env.path(QStringLiteral("target"))).removeRecursively();
        EXPECT_FALSE(ExecUnZip(archive, target));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/good.txt"))) << "nothing is unpacked";
        EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("target/evil.txt"))));
        // The absolute-path case would write this fixed path outside the test folder.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/zv-evil.txt")));
    }
}

// Here the entry names are harmless, but links already stand inside the target. Extraction must
// refuse rather than follow them, even when a link points to a folder inside the target, as "real"
// does.
TEST_F(LinkZip, LinksStandingInTheTargetAreNeverWrittenThrough) {
    const struct {
        const char* name;
        const char* link;   // below the target folder
        const char* points; // what the link points to, from the link's folder
        QByteArray entry;
        const char* outside; // must not be written (victim.txt: keeps its text)
    } cases[] = {
        {"link to a file", "f.txt", "../victim.txt", "f.txt", "victim.txt"},
        {"link to a file that is not there yet", "f.txt", "../made.txt", "f.txt", "made.txt"},
        {"link as a folder of the entry", "sub", "../elsewhere", "sub/f.txt", "elsewhere/f.txt"},
        {"link as a deeper folder", "a/b", "../../elsewhere", "a/b/c/f.txt", "elsewhere/c"},
        {"link to a folder inside the target", "sub", "real", "sub/f.txt", "out/real/f.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = env.path(QStringLiteral("case"));
        QDir(base).removeRecursively();
        const QString out = base + QStringLiteral("/out");
        // out/a has to exist so the link "a/b" can be created in it. out/real is the in-target
        // destination for the last case.
        ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/a")));
        ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/real")));
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/elsewhere")));
        // victim.txt lies outside out and must keep its text in every case.
        env.writeFile(QStringLiteral("case/victim.txt"), "victim");
        const QString link = out + u'/' + QString::fromLatin1(c.link);
        // symlink stores the target text verbatim, and it resolves relative to the link's folder.
        // For example, out/a/b with "../../elsewhere" reaches base/elsewhere. The target need not
        // exist, as in the "made.txt" case.
        ASSERT_EQ(::symlink(c.points, QFile::encodeName(link).constData()), 0);
        const QString archive = base + QStringLiteral("/in.zip");
        ASSERT_TRUE(writeRawArchive(archive, {{"good.txt", "good"}, {c.entry, "evil"}}));

        EXPECT_FALSE(ExecUnZip(archive, out));
        EXPECT_EQ(readAll(base + QStringLiteral("/victim.txt")), QByteArray("victim"));
        const QString outside = base + u'/' + QString::fromLatin1(c.outside);
        // victim.txt exists from the start, so it is checked above by its content instead of by
        // its existence.
        if (!outside.endsWith(QStringLiteral("/victim.txt"))) {
            EXPECT_FALSE(QFileInfo::exists(outside)) << outside.toStdString();
        }
        // The refusal must leave the link itself in place, neither removed nor replaced.
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays as it was";
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/good.txt"))) << "nothing is unpacked";
    }
}

// Entry names are normalised: "./d1//d2/b.txt" must end up as d1/d2/b.txt, and the entry "empty/"
// must become a folder.
TEST_F(LinkZip, UnzipReplacesFilesAndMakesFoldersInsideTheTarget) {
    const QString archive = env.path(QStringLiteral("in.zip"));
    ASSERT_TRUE(writeRawArchive(archive, {{"a.txt", "new"}, {"./d1//d2/b.txt", "deep"}, {"empty/", ""}}));
    const QString out = env.path(QStringLiteral("out"));
    env.writeFile(QStringLiteral("out/a.txt"), "old");
    // A hard link to a file outside: replacing a.txt must not change the other name's content.
    ASSERT_EQ(::link(QFile::encodeName(out + QStringLiteral("/a.txt")).constData(),
                     QFile::encodeName(env.path(QStringLiteral("hard.txt"))).constData()),
              0);
    // This passes only if a.txt is replaced by a new file. Truncating the existing file and
    // writing into it would also change hard.txt.
    ASSERT_TRUE(ExecUnZip(archive, out));
    EXPECT_EQ(readAll(out + QStringLiteral("/a.txt")), QByteArray("new"));
    EXPECT_EQ(readAll(env.path(QStringLiteral("hard.txt"))), QByteArray("old"));
    EXPECT_EQ(readAll(out + QStringLiteral("/d1/d2/b.txt")), QByteArray("deep"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/empty")).isDir());
    // entryList sorts by name. QDir::Hidden is included so that a leftover temporary whose name
    // starts with a dot would still show up.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("d1"), QStringLiteral("empty")}))
        << "no temporary file is left";
}

// one and two share the base name same.txt, and entries are named by base name, so the archive
// would hold that name twice. The wrapper must refuse the list instead of dropping a file. It
// shows exactly one error box, which names both full paths and the shared name, and it writes no
// archive.
TEST_F(LinkZip, FilesOfTheSameNameAreRefusedNotDropped) {
    const QString one = env.writeFile(QStringLiteral("d1/same.txt"), "one");
    const QString two = env.writeFile(QStringLiteral("d2/same.txt"), "two");
    const QString other = env.writeFile(QStringLiteral("d1/other.txt"), "other");
    const QString archive = env.path(QStringLiteral("out.zip"));
    EXPECT_FALSE(ExecZipFileListWComment({one, other, two}, archive, QStringLiteral("c")));
    EXPECT_FALSE(QFileInfo::exists(archive));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, zv::mtError);
    EXPECT_TRUE(boxes.last().text.contains(one)) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(two));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("same.txt")));

    // The package refuses such a list by itself too, and any archive with a name given twice.
    void* package = dlopen(QFile::encodeName(ExePath + ZipPackageName()).constData(), RTLD_NOW);
    ASSERT_NE(package, nullptr) << dlerror();
    using F = bool (*)(const QStringList*, const QString*, const QString*);
    const auto zipList = reinterpret_cast<F>(dlsym(package, "ExecZipFileListWComment"));
    ASSERT_NE(zipList, nullptr);
    const QStringList files{one, two};
    const QString comment;
    EXPECT_FALSE(zipList(&files, &archive, &comment));
    EXPECT_FALSE(QFileInfo::exists(archive));
    dlclose(package);

    TestDatabase db(Backend::Sqlite, QStringLiteral("zipsame"), QStringLiteral("ZS"));
    db.exec(QStringLiteral("CREATE TABLE A (K INTEGER PRIMARY KEY)"));
    db.exec(QStringLiteral("CREATE TABLE B (K INTEGER PRIMARY KEY)"));
    // Table names that differ only in case are refused, and so are two tables given the same
    // packet name X.cds. Neither call may create the archive.
    EXPECT_FALSE(ExecSaveToCdsZip(db.conn(), {QStringLiteral("A"), QStringLiteral("a")}, {}, archive));
    EXPECT_FALSE(ExecSaveToCdsZip(db.conn(), {QStringLiteral("A"), QStringLiteral("B")},
                                  {QStringLiteral("X.cds"), QStringLiteral("X.cds")}, archive));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

// With no packet names given, each table is saved as "<table>.cds". Restoring with an empty table
// list loads every packet in the archive.
TEST_F(LinkZip, TablesSavedAndRestoredAsPackets) {
    TestDatabase from(Backend::Sqlite, QStringLiteral("zipfrom"), QStringLiteral("ZF"));
    TestDatabase to(Backend::Sqlite, QStringLiteral("zipto"), QStringLiteral("ZT"));
    for (TestDatabase* db : {&from, &to}) {
        db->exec(QStringLiteral("CREATE TABLE A (K INTEGER PRIMARY KEY, S VARCHAR(20))"));
        db->exec(QStringLiteral("CREATE TABLE B (K INTEGER PRIMARY KEY, D BLOB)"));
    }
    // The rows hold non-ASCII text, a NULL, and a blob with zero and 0xFF bytes, so text encoding,
    // null handling and binary data each make the round trip.
    from.exec(QStringLiteral("INSERT INTO A VALUES (1, 'หนึ่ง'), (2, NULL)"));
    from.exec(QStringLiteral("INSERT INTO B VALUES (7, X'00FF10')"));
    const QString archive = env.path(QStringLiteral("tables.zip"));
    ASSERT_TRUE(ExecSaveToCdsZip(from.conn(), {QStringLiteral("A"), QStringLiteral("B")}, {}, archive));
    EXPECT_EQ(readArchive(archive).names, (QStringList{QStringLiteral("A.cds"), QStringLiteral("B.cds")}));
    // An unknown table is refused, and so is a name that carries SQL text.
    EXPECT_FALSE(
        ExecSaveToCdsZip(from.conn(), {QStringLiteral("NOPE")}, {}, env.path(QStringLiteral("x.zip"))));
    EXPECT_FALSE(ExecSaveToCdsZip(from.conn(), {QStringLiteral("A; DROP TABLE B")}, {},
                                  env.path(QStringLiteral("x.zip"))));

    ASSERT_TRUE(ExecRestoreFromCdsZip(to.conn(), {}, archive));
    EXPECT_EQ(to.value(QStringLiteral("SELECT S FROM A WHERE K = 1")).toString(), QStringLiteral("หนึ่ง"));
    EXPECT_TRUE(to.value(QStringLiteral("SELECT S FROM A WHERE K = 2")).isNull());
    EXPECT_EQ(to.value(QStringLiteral("SELECT HEX(D) FROM B")).toString(), QStringLiteral("00FF10"));

    // A second load collides with the keys of B: nothing of the archive stays.
    to.exec(QStringLiteral("DELETE FROM A"));
    EXPECT_FALSE(ExecRestoreFromCdsZip(to.conn(), {QStringLiteral("a"), QStringLiteral("B")}, archive));
    // A was emptied just before this call, so any row found here would have come from the failed
    // load.
    EXPECT_EQ(to.count(QStringLiteral("SELECT COUNT(*) FROM A")), 0);
}

TEST_F(LinkZip, MissingPackageIsReported) {
    // The program folder is pointed at the environment's own program directory, where the package
    // cannot be loaded. The wrapper must then report exactly one error box that names the library
    // file.
    ProgramFolder elsewhere(env.programDir() + u'/');
    EXPECT_FALSE(ExecUnZip(env.path(QStringLiteral("x.zip")), env.path(QStringLiteral("t"))));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, zv::mtError);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("libZvzcds20.so")));
}

} // namespace
