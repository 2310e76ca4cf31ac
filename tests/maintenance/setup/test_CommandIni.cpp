// Reading a command ini: table lists, key columns, numbered steps and where step files are found.

#include "TempEnv.h"
#include "maintenance/setup/CommandIni.h"

#include <gtest/gtest.h>

namespace {

// Tests for TCommandIni, which reads a command ini from text through FromText or from a file
// through its constructor. Lookups give per-product table lists (trimmed, upper-cased, blanks
// dropped), key names per table, a step count with comma-split numbered steps, and the path a step
// file resolves to. Product prefixes and section names match without regard to case. StepFile
// looks in the trade name's subfolder first, then the ini's own folder, and refuses names that
// leave it.
const char kIni[] = "[POS.UserTable]\n"
                    "1=addrbook\n"
                    "2 = SkuMaster \n"
                    "3=\n"
                    "4=PosLines\n"
                    "[POS.PreventTable]\n"
                    "A=USERTAB\n"
                    "[pos.skipnoblob]\n"
                    "X=SKUMASTER\n"
                    "[KeyName]\n"
                    "ADDRBOOK=ADDB_KEY\n"
                    "SKUMASTER=\n"
                    "[POS.INSTALL]\n"
                    "MaxStep=100\n"
                    "STEP001=สร้างตาราง,Create tables,TABLES.SQL,TRANS.INI,REPEAT.INI\n"
                    "STEP010=ข้อมูล,Data,DATA.CDS,ADDRBOOK,ADDB_KEY\n"
                    "STEP100=last,last,LAST.SQL\n";

TEST(CommandIni, Lists) {
    const TCommandIni ini = TCommandIni::FromText(QString::fromUtf8(kIni), QStringLiteral("/x/"));
    // Entry 3 is empty and entry 2 is padded with spaces, so the list holds three names, trimmed
    // and upper-cased, in key order.
    EXPECT_EQ(
        ini.UserTables(QStringLiteral("POS")),
        (QStringList{QStringLiteral("ADDRBOOK"), QStringLiteral("SKUMASTER"), QStringLiteral("POSLINES")}));
    EXPECT_EQ(ini.PreventTables(QStringLiteral("pos")), QStringList{QStringLiteral("USERTAB")});
    EXPECT_EQ(ini.SkipNoBlob(QStringLiteral("POS")), QStringList{QStringLiteral("SKUMASTER")});
    // A product with no section gives an empty list rather than an error.
    EXPECT_EQ(ini.UserTables(QStringLiteral("OTHER")), QStringList());
    EXPECT_EQ(ini.KeyName(QStringLiteral("ADDRBOOK")), QStringLiteral("ADDB_KEY"));
    // A key whose value is empty reads the same as a missing key: an empty string.
    EXPECT_EQ(ini.KeyName(QStringLiteral("SKUMASTER")), QString());
    EXPECT_EQ(ini.KeyName(QStringLiteral("NONE")), QString());
}

TEST(CommandIni, StepsCarryThreeDigits) {
    const TCommandIni ini = TCommandIni::FromText(QString::fromUtf8(kIni));
    EXPECT_EQ(ini.MaxStep(QStringLiteral("POS"), QStringLiteral("INSTALL")), 100);
    // A section that does not exist gives a MaxStep of 0.
    EXPECT_EQ(ini.MaxStep(QStringLiteral("POS"), QStringLiteral("INDEX")), 0);
    // Step numbers map to three-digit keys: 1 reads STEP001, 10 reads STEP010, 100 reads STEP100.
    const TSetupStep first = ini.Step(QStringLiteral("POS"), QStringLiteral("INSTALL"), 1);
    EXPECT_EQ(first.ThaiLabel, QStringLiteral("สร้างตาราง"));
    EXPECT_EQ(first.EngLabel, QStringLiteral("Create tables"));
    EXPECT_EQ(first.FileName, QStringLiteral("TABLES.SQL"));
    EXPECT_EQ(first.Field4, QStringLiteral("TRANS.INI"));
    EXPECT_EQ(first.Field5, QStringLiteral("REPEAT.INI"));
    EXPECT_EQ(ini.Step(QStringLiteral("POS"), QStringLiteral("INSTALL"), 10).Field4,
              QStringLiteral("ADDRBOOK"));
    EXPECT_EQ(ini.Step(QStringLiteral("POS"), QStringLiteral("INSTALL"), 100).FileName,
              QStringLiteral("LAST.SQL"));
    // A number with no STEPnnn key gives a step whose fields are all empty.
    EXPECT_EQ(ini.Step(QStringLiteral("POS"), QStringLiteral("INSTALL"), 2).FileName, QString());
}

TEST(CommandIni, StepFileFromTradeNameFolderFirst) {
    zvtest::TempEnv env;
    const QString iniFile = env.writeFile(QStringLiteral("cmd/Product.ini"), kIni);
    env.writeFile(QStringLiteral("cmd/MYSQL/TABLES.SQL"), "x");
    env.writeFile(QStringLiteral("cmd/TABLES.SQL"), "x");
    env.writeFile(QStringLiteral("cmd/LAST.SQL"), "x");
    // Built from the file, the ini takes its folder, cmd/, as the base for step files.
    const TCommandIni ini(iniFile);
    // The copy under the trade name's subfolder wins over the one beside the ini.
    EXPECT_EQ(ini.StepFile(QStringLiteral("MYSQL"), QStringLiteral("TABLES.SQL")),
              env.path(QStringLiteral("cmd/MYSQL/TABLES.SQL")));
    // There is no SQLITE subfolder, so the file beside the ini is used.
    EXPECT_EQ(ini.StepFile(QStringLiteral("SQLITE"), QStringLiteral("TABLES.SQL")),
              env.path(QStringLiteral("cmd/TABLES.SQL")));
    // The trade name's folder exists but has no LAST.SQL, so the lookup falls back to the ini's
    // folder.
    EXPECT_EQ(ini.StepFile(QStringLiteral("MYSQL"), QStringLiteral("LAST.SQL")),
              env.path(QStringLiteral("cmd/LAST.SQL")));
}

TEST(CommandIni, NamesLeavingTheFolderAreRefused) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"TABLES.SQL", true},   {"sub/TABLES.SQL", true}, {"../TABLES.SQL", false}, {"sub/../../x", false},
        {"/etc/passwd", false}, {"..\\x.sql", false},     {"C:\\x.sql", false},     {"", false}};
    // Names that climb to a parent, absolute paths, drive letters, backslash climbs and the empty
    // name are all unsafe.
    for (const auto& c : cases)
        EXPECT_EQ(TCommandIni::IsSafeRelativeName(QString::fromUtf8(c.name)), c.safe) << c.name;
    const TCommandIni ini = TCommandIni::FromText({}, QStringLiteral("/x/"));
    // StepFile applies the same check and returns an empty path for a name that would leave the
    // folder.
    EXPECT_EQ(ini.StepFile(QStringLiteral("MYSQL"), QStringLiteral("../../etc/passwd")), QString());
}

} // namespace
