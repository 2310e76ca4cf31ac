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
#include <gtest/gtest.h>

using namespace zvtest;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LinkZip : public ::testing::Test {
protected:
    TempEnv env;
    DialogRecorder boxes;
    ProgramFolder program;
};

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
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LinkZip, FailedWriteKeepsTheOldArchive) {
    const QString a = env.writeFile(QStringLiteral("in/a.txt"), "first");
    const QString archive = env.path(QStringLiteral("out.zip"));
    ASSERT_TRUE(ExecZipFileListWComment({a}, archive, {}));
    const QByteArray before = readAll(archive);
    EXPECT_FALSE(ExecZipFileListWComment({a, env.path(QStringLiteral("in/missing.txt"))}, archive, {}));
    EXPECT_EQ(readAll(archive), before);
    EXPECT_EQ(QDir(env.root()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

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
        ASSERT_TRUE(writeRawArchive(archive, {{"good.txt", "good"}, {c.entry, c.symlink ? "/etc" : "evil"}},
                                    c.symlink ? c.entry : QByteArray()));
        const QString target = env.path(QStringLiteral("target/in"));
        QDir(env.path(QStringLiteral("target"))).removeRecursively();
        EXPECT_FALSE(ExecUnZip(archive, target));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/good.txt"))) << "nothing is unpacked";
        EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("target/evil.txt"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/zv-evil.txt")));
    }
}

TEST_F(LinkZip, TablesSavedAndRestoredAsPackets) {
    TestDatabase from(Backend::Sqlite, QStringLiteral("zipfrom"), QStringLiteral("ZF"));
    TestDatabase to(Backend::Sqlite, QStringLiteral("zipto"), QStringLiteral("ZT"));
    for (TestDatabase* db : {&from, &to}) {
        db->exec(QStringLiteral("CREATE TABLE A (K INTEGER PRIMARY KEY, S VARCHAR(20))"));
        db->exec(QStringLiteral("CREATE TABLE B (K INTEGER PRIMARY KEY, D BLOB)"));
    }
    from.exec(QStringLiteral("INSERT INTO A VALUES (1, 'หนึ่ง'), (2, NULL)"));
    from.exec(QStringLiteral("INSERT INTO B VALUES (7, X'00FF10')"));
    const QString archive = env.path(QStringLiteral("tables.zip"));
    ASSERT_TRUE(ExecSaveToCdsZip(from.conn(), {QStringLiteral("A"), QStringLiteral("B")}, {}, archive));
    EXPECT_EQ(readArchive(archive).names, (QStringList{QStringLiteral("A.cds"), QStringLiteral("B.cds")}));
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
    EXPECT_EQ(to.count(QStringLiteral("SELECT COUNT(*) FROM A")), 0);
}

TEST_F(LinkZip, MissingPackageIsReported) {
    ProgramFolder elsewhere(env.programDir() + u'/');
    EXPECT_FALSE(ExecUnZip(env.path(QStringLiteral("x.zip")), env.path(QStringLiteral("t"))));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, zv::mtError);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("libZvzcds20.so")));
}

} // namespace
