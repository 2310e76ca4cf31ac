// A program whose version block has a blank company, a blank product name and no version.
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/core/VersionInfo.h"
#include "share/FileInfo.h"
#include "share/VerInfo.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

// The company and product arguments are blank and the version is empty, and the tests below expect
// the root key and folders to fall back to defaults for them.
ZUVEL_VERSION_BLOCK("  ", "Blank block", "", "ZvBlank", "", "ZvBlank", "   ", "", "")

TEST(BlankVersionBlock, RootAndFoldersTakeTheDefaults) {
    zvtest::TempEnv env;
    // Blank company and product values are both replaced by defaults, and the missing version
    // becomes 0.0, so the root reads "Undefined CompanyName" and "Illegal Product v0.0".
    EXPECT_EQ(MyZuvelRegistry->RootKey(),
              QStringLiteral("Software\\Undefined CompanyName\\Illegal Product v0.0"));
    EXPECT_EQ(MyZuvelRegistry->GetZuvelAppDataPath(),
              env.commonAppData() + QStringLiteral("/QZV/Illegal Product v0.0/"));
    const QString alias = env.programFiles() + QStringLiteral("/Undefined CompanyName/Illegal Product v0.0/");
    EXPECT_EQ(MyZuvelRegistry->GetAliasPath(), alias);
    // Asking for the alias path also creates the folder on disk.
    EXPECT_TRUE(QDir(alias).exists());
}

TEST(BlankVersionBlock, NamedValuesAreEmpty) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // GetNamedInfo returns the stored strings untrimmed, so the blanks come back as they are, even
    // though the root key treats them as missing.
    const Case cases[] = {
        {"CompanyName", "  "}, {"ProductName", "   "}, {"ProductVersion", ""}, {"InternalName", "ZvBlank"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetNamedInfo(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
    // ReadVersionInfo treats the all-blank product name as absent and returns the caller's default
    // instead.
    EXPECT_EQ(MyZuvelRegistry->ReadVersionInfo(QStringLiteral("ProductName"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetThisResourceFileVersion(self), QStringLiteral("0.0.0.0"));
    // With no version stored, the file version is four zeros and the product version keeps its
    // padded layout.
    EXPECT_EQ(GetThisResourceProductVersion(self), QStringLiteral("00.000000"));
}

int main(int argc, char** argv) {
    // With the offscreen platform, QApplication can be built without a display, and it must exist
    // before RUN_ALL_TESTS.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
