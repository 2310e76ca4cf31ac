/*
 * Tests the folder lookups and the program's version record. Each test builds a zvtest::TempEnv
 * and compares what the folder functions return with the paths that env reports. Together the
 * tests cover environment overrides, the fallbacks used when the variables are empty, the
 * per-process temp directory, case-insensitive file lookup and the shared version record.
 */
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/core/Folders.h"
#include "platform/core/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zv;

namespace {

TEST(Folders, EnvironmentOverrides) {
    zvtest::TempEnv env;
    // With a TempEnv in place, each folder function returns the path the env points at. User data,
    // config and temp come back as the env's data, config and tmp paths.
    EXPECT_EQ(ProgramDir(), env.programDir());
    EXPECT_EQ(CommonAppDataDir(), env.commonAppData());
    EXPECT_EQ(ProgramFilesDir(), env.programFiles());
    EXPECT_EQ(UserAppDataDir(), env.path(QStringLiteral("data")));
    EXPECT_EQ(UserConfigDir(), env.path(QStringLiteral("config")));
    EXPECT_EQ(TempDir(), env.path(QStringLiteral("tmp")));
    // A trailing slash on the program-dir override is expected to be dropped, so the same
    // directory still compares equal.
    env.setEnv("ZUVEL_PROGRAM_DIR", env.programDir() + QStringLiteral("/"));
    EXPECT_EQ(ProgramDir(), env.programDir());
}

TEST(Folders, DefaultsWhenUnset) {
    zvtest::TempEnv env;
    // Setting each variable to an empty QString counts as unset. The functions then fall back to
    // the application directory, /var/lib, /opt and the usual home-relative data and config
    // folders.
    for (const char* name : {"ZUVEL_PROGRAM_DIR", "ZUVEL_COMMON_APPDATA", "ZUVEL_PROGRAM_FILES",
                             "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        env.setEnv(name, QString());
    EXPECT_EQ(ProgramDir(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(CommonAppDataDir(), QStringLiteral("/var/lib"));
    EXPECT_EQ(ProgramFilesDir(), QStringLiteral("/opt"));
    EXPECT_EQ(UserAppDataDir(), QDir::homePath() + QStringLiteral("/.local/share"));
    EXPECT_EQ(UserConfigDir(), QDir::homePath() + QStringLiteral("/.config"));
}

TEST(Folders, ProcessTempDirLivesInTheTempDir) {
    zvtest::TempEnv env;
    // ProcessTempDir must return an existing directory whose parent is exactly TempDir.
    const QString dir = ProcessTempDir();
    EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
    EXPECT_EQ(QFileInfo(dir).absolutePath(), env.path(QStringLiteral("tmp")));
    // A second call returns the same path, so the directory is not recreated per call.
    EXPECT_EQ(ProcessTempDir(), dir);
    // A second TempEnv moves the temp location. The test then expects the next call to give a
    // directory under the new tmp path rather than the first one.
    zvtest::TempEnv other;
    const QString moved = ProcessTempDir();
    EXPECT_EQ(QFileInfo(moved).absolutePath(), other.path(QStringLiteral("tmp")));
}

TEST(Folders, FindFileNoCase) {
    zvtest::TempEnv env;
    // Files on disk use mixed case. Each row pairs an asked path with the spelling FindFileNoCase
    // should return.
    const QString ini = env.writeFile(QStringLiteral("Share/DConnect.ini"), "x");
    env.writeFile(QStringLiteral("two/a.txt"), "1");
    env.writeFile(QStringLiteral("two/A.TXT"), "2");
    const QString root = env.root();
    const struct {
        QString asked;
        QString found;
    } cases[] = {
        {ini, ini},
        {root + QStringLiteral("/share/dconnect.INI"), ini},
        {root + QStringLiteral("/SHARE/DConnect.ini"), ini},
        {root + QStringLiteral("//share//DCONNECT.ini"), ini},
        {root + QStringLiteral("/two/a.txt"), root + QStringLiteral("/two/a.txt")},
        {root + QStringLiteral("/two/a.Txt"), root + QStringLiteral("/two/A.TXT")},
        {root + QStringLiteral("/share/missing.ini"), root + QStringLiteral("/share/missing.ini")},
        {root + QStringLiteral("/nowhere/DConnect.ini"), root + QStringLiteral("/nowhere/DConnect.ini")},
        {root + QStringLiteral("/Share"), root + QStringLiteral("/Share")},
        {root + QStringLiteral("/share"), root + QStringLiteral("/Share")},
        {QString(), QString()},
    };
    // The cases show these rules. Doubled slashes collapse, directories resolve as well as files,
    // and an exact spelling is returned as asked. A path that matches nothing, like a missing file
    // or folder, comes back unchanged, and so does an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(FindFileNoCase(c.asked), c.found) << c.asked.toStdString();
}

// ProgramVersionInfo reads the test executable's own version block. A field the block lacks, such
// as CompanyName, comes back as an empty string.
TEST(VersionInfo, ReadsTheProgramsBlock) {
    const zv::VersionInfo& info = ProgramVersionInfo();
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.CompanyName, QString());
    EXPECT_EQ(info.FileDescription, QStringLiteral("Zuvel tests"));
    EXPECT_EQ(info.FileVersion, QStringLiteral("2.9.0.0"));
    EXPECT_EQ(info.InternalName, QStringLiteral("ZvTests"));
    EXPECT_EQ(info.ProductName, QStringLiteral("Zuvel Tests"));
    EXPECT_EQ(info.ProductVersion, QStringLiteral("2.9"));
    // Every call hands back the same object, so callers may keep the reference.
    EXPECT_EQ(&ProgramVersionInfo(), &info);
}

} // namespace
