// The shared globals: the alias file, the connection globals, masks and formats from the digit
// settings, the trace switch, the locale override, the era offset and the date-time formats.

#include "DialogRecorder.h"
#include "SourceFiles.h"
#include "TempEnv.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/registry/Registry.h"
#include "share/VerInfo.h"
#include "share/ZFiles.h"
#include "share/ZShData.h"
#include "share/ZuvelSys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The order of the columns in the alias file; every row passed to writeAliasFile lists its values
// in this order.
const char* const kAliasFields[] = {"Alias_Name",     "Alias_Alias",    "Alias_LogFile", "Alias_PosB_Dir",
                                    "Alias_PosH_Dir", "Alias_Pack_Dir", "Alias_Rpt_Dir", "Alias_Doc_Dir"};

// The file name of the running program, from which the default log table name is built.
QString exeName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Writes under "Default" through MyZuvelRegistry; the UserGuid test shows that a value written
// here is the one ReadDbmsConnectInfo later reads.
void writeRegistryDefault(const QString& name, const QString& value) {
    MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"), name, value);
}

// The per-user key of the test programs' settings root, as the registry layout documents it.
const QString DefaultKey = QStringLiteral("Software\\Undefined CompanyName\\Zuvel Tests v2.9\\Default");

class ShData : public ::testing::Test {
protected:
    // SHOPDB is the only connection section. Its trade is FIREBIRD, and its user, password,
    // database path and key generator settings are what an alias naming SHOPDB takes.
    void SetUp() override {
        // Every routine here reads the connection file and the dialect file of this folder tree.
        env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"),
                      "[dbConnect]\nSHOPDB=FIREBIRD\n"
                      "[SHOPDB]\nTradeName=FIREBIRD\nDriverName=FIREBIRD\nDatabase=/data/"
                      "shop.fdb\nUser_Name=clerk\nPassword=secret\n"
                      "KeyGenEnable=True\nKeyGenServer=keys.local\n");
        // The shipped dialect lets ReadDbmsConnectInfo read the section of whatever trade it
        // settles on.
        ASSERT_TRUE(zvtest::installShippedDialect(env));
    }

    // Ends in a slash, as the folder globals are stored.
    QString programFolder() const { return env.programDir() + u'/'; }
    QString aliasFile() const {
        return MyZuvelRegistry->GetZuvelAppDataPath() + QStringLiteral("ZConnect.TXT");
    }

    // Builds a dataset of the eight string fields, each 250 wide, and appends each row as one
    // record in field order. It then saves the dataset as ZConnect.TXT in the app data folder,
    // which is made first.
    void writeAliasFile(const QList<QStringList>& rows) {
        zv::TClientDataSet cds;
        for (const char* name : kAliasFields)
            cds.FieldDefs().Add(QLatin1String(name), zv::ftString, 250);
        cds.CreateDataSet();
        for (const QStringList& row : rows) {
            QList<zv::TVariant> values;
            for (const QString& v : row)
                values << zv::TVariant(v);
            cds.AppendRecord(values);
        }
        QDir().mkpath(MyZuvelRegistry->GetZuvelAppDataPath());
        cds.SaveToFile(aliasFile());
    }

    // Sets the connection globals to "before", so a failed lookup can be seen leaving them as they
    // were.
    static void setSentinels() {
        for (QString* g : {&ZuvelDataBaseName, &ZuvelAliasName, &ZuvelLogTableName, &ZuvelLogDatabaseName,
                           &ZuvelPosDataDir, &ZuvelAliasTradeName, &ZuvelLoginName})
            *g = QStringLiteral("before");
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
};

// With no alias file, the given name serves as both the database and the alias name, and every
// folder is the program folder. HEAD has no section in the connection file, yet the trade comes
// out as MYSQL and that section of the dialect is read.
TEST_F(ShData, WithoutAliasFileTheNameIsTakenAsItIsAndFoldersAreTheProgramFolder) {
    ReadDbmsConnectInfo(QStringLiteral("HEAD"));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(ZuvelDataBaseName, QStringLiteral("HEAD"));
    EXPECT_EQ(ZuvelAliasName, QStringLiteral("HEAD"));
    EXPECT_EQ(ZuvelLogDatabaseName, programFolder());
    // The program file name with ".Log" appended.
    EXPECT_EQ(ZuvelLogTableName, exeName() + QStringLiteral(".Log"));
    for (const QString* folder :
         {&ZuvelPosDataDir, &ZuvelPackPosDDir, &ZuvelPackDir, &ZuvelReportDir, &ZuvelDocumentDir})
        EXPECT_EQ(*folder, programFolder());
    EXPECT_EQ(ZuvelAliasTradeName, QStringLiteral("MYSQL"));
    EXPECT_EQ(SQLBaht, QStringLiteral("DECIMAL(19,4)"));
    EXPECT_EQ(ZuvelDataBaseIni, programFolder() + QStringLiteral("Structure/DataBase.ini"));
    EXPECT_EQ(ZuvelProductName, QStringLiteral("Zuvel Tests"));
    EXPECT_EQ(ZuvelComputerName, TZuvelWin32::MyComputerName());
    EXPECT_EQ(ZuvelWindowsUserName, TZuvelWin32::MyLoginName());
}

// The first SHOP row wins over the later duplicate. Its log path splits into a folder with a
// trailing slash and a file name, and the folder is made. Alias SHOPDB picks the [SHOPDB] section
// of the connection file for trade, login, database path and key server. The database path comes
// back upper-cased, and the FIREBIRD dialect replaces the one read before.
TEST_F(ShData, AFoundAliasFillsTheConnectionGlobalsAndMakesItsFolders) {
    const QString root = env.root();
    writeAliasFile({
        {"OTHER", "SHOPDB", root + "/logs/other.log", "o1", "o2", "o3", "o4", ""},
        {"SHOP", "SHOPDB", root + "/logs/shop/db.log", "/pos/b", "/pos/h", "/pack", "/rpt", ""},
        {"SHOP", "SHOPDB", root + "/second.log", "x", "x", "x", "x", "x"},
        {"DOCS", "SHOPDB", root + "/logs/docs.log", "", "", "", "", root + "/docbase"},
    });
    ReadDbmsConnectInfo(QStringLiteral("SHOP"));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(ZuvelDataBaseName, QStringLiteral("SHOP"));
    EXPECT_EQ(ZuvelAliasName, QStringLiteral("SHOPDB"));
    EXPECT_EQ(ZuvelLogDatabaseName, root + QStringLiteral("/logs/shop/"));
    EXPECT_EQ(ZuvelLogTableName, QStringLiteral("db.log"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/logs/shop")).isDir());
    EXPECT_EQ(ZuvelPosDataDir, QStringLiteral("/pos/b"));
    EXPECT_EQ(ZuvelPackPosDDir, QStringLiteral("/pos/h"));
    EXPECT_EQ(ZuvelPackDir, QStringLiteral("/pack"));
    EXPECT_EQ(ZuvelReportDir, QStringLiteral("/rpt"));
    // An empty document column gives the program's Document folder plus the alias name; the DOCS
    // row below gives its own base plus the alias.
    EXPECT_EQ(ZuvelDocumentDir, programFolder() + QStringLiteral("Document/SHOPDB/"));
    EXPECT_TRUE(QFileInfo(ZuvelDocumentDir).isDir());
    EXPECT_EQ(ZuvelAliasTradeName, QStringLiteral("FIREBIRD"));
    EXPECT_EQ(ZuvelLoginName, QStringLiteral("clerk"));
    EXPECT_EQ(ZuvelLoginPassword, QStringLiteral("secret"));
    EXPECT_EQ(ZuvelDbFileName, QStringLiteral("/DATA/SHOP.FDB"));
    EXPECT_EQ(ZuvelGenkeyServer, QStringLiteral("keys.local"));
    EXPECT_TRUE(ZuvelGenkeyEnable);
    EXPECT_EQ(SQLBaht, QStringLiteral("DECIMAL(18,4)")) << "the dialect of the alias's database";

    ReadDbmsConnectInfo(QStringLiteral("DOCS"));
    EXPECT_EQ(ZuvelDocumentDir, root + QStringLiteral("/docbase/SHOPDB/"));
    EXPECT_TRUE(QFileInfo(ZuvelDocumentDir).isDir());
}

// Three ways to fail. OTHER is not in the file. shop differs from SHOP only in case, so names must
// match exactly. GHOST is found, but its alias NOSUCH has no connection section. Only the last
// sets the database and alias names before failing; every other global stays at its sentinel.
TEST_F(ShData, AnAliasThatCannotBeUsedIsReportedInFiveLines) {
    writeAliasFile({
        {"SHOP", "SHOPDB", env.root() + "/shop.log", "", "", "", "", ""},
        {"GHOST", "NOSUCH", env.root() + "/ghost.log", "", "", "", "", ""},
    });
    const struct {
        const char* name;
        const char* dataBaseName; // after the call
        const char* aliasName;
    } cases[] = {
        {"OTHER", "before", "before"},
        {"shop", "before", "before"},
        {"GHOST", "GHOST", "NOSUCH"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that each failure must give exactly one message of its own.
        messages.clear();
        setSentinels();
        ReadDbmsConnectInfo(QLatin1String(c.name));
        ASSERT_EQ(messages.count(), 1) << c.name;
        EXPECT_EQ(messages.last().kind, zv::mtError);
        EXPECT_EQ(messages.last().buttons, zv::TMsgDlgButtons(zv::mbOK));
        // The lines are joined with CR LF, and the message names both the name asked for and the
        // alias file.
        EXPECT_EQ(messages.last().text, QStringLiteral("ไม่พบวิธีการติดต่อฐานข้อมูล ") + QLatin1String(c.name) +
                                            QStringLiteral("\r\nแฟ้ม : ") + aliasFile() +
                                            QStringLiteral("\r\nโปรดเข้าเมนูแก้ไขคุณสมบัติฐานข้อมูล"
                                                           "\r\nจากนั้นทำการแก้ไขให้มีฐานข้อมูลที่ต้องการ"
                                                           "\r\nก่อนการทำงานโดยโปรแกรมนี้"));
        EXPECT_EQ(ZuvelDataBaseName.toStdString(), c.dataBaseName);
        EXPECT_EQ(ZuvelAliasName.toStdString(), c.aliasName);
        for (const QString* g : {&ZuvelLogTableName, &ZuvelLogDatabaseName, &ZuvelPosDataDir,
                                 &ZuvelAliasTradeName, &ZuvelLoginName})
            EXPECT_EQ(*g, QStringLiteral("before")) << c.name;
    }
}

// The log folder path runs through a regular file, so the folder cannot be made and the read
// raises EInOutError instead of reporting a message.
TEST_F(ShData, ALogFolderThatCannotBeMadeRaises) {
    env.writeFile(QStringLiteral("afile"), "not a folder");
    writeAliasFile({{"SHOP", "SHOPDB", env.root() + "/afile/sub/db.log", "", "", "", "", ""}});
    EXPECT_THROW(ReadDbmsConnectInfo(QStringLiteral("SHOP")), EInOutError);
}

// A new GUID is upper-case hex in braces, grouped 8-4-4-4-12, and is stored as UserGuid under
// DefaultKey. Clearing the global and reading again gives the stored GUID back. A value written
// there by other means is taken as it stands, with no format check.
TEST_F(ShData, TheUserGuidIsMadeOnceAndKept) {
    ReadDbmsConnectInfo(QStringLiteral("HEAD"));
    const QString first = ZuvelCurrentGuid;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    EXPECT_EQ(
        MyZuvelRegistry->ReadRegistryString(DefaultKey, QString(), QStringLiteral("UserGuid"), QString()),
        first);
    ZuvelCurrentGuid.clear();
    ReadDbmsConnectInfo(QStringLiteral("HEAD"));
    EXPECT_EQ(ZuvelCurrentGuid, first);

    writeRegistryDefault(QStringLiteral("UserGuid"), QStringLiteral("{STORED}"));
    ReadDbmsConnectInfo(QStringLiteral("HEAD"));
    EXPECT_EQ(ZuvelCurrentGuid, QStringLiteral("{STORED}"));
}

// The clear empties the connection globals, including computer name, Windows user, product and
// DataBaseIni, and zeroes the user key, level and position. It leaves the user name, the key
// generator settings and the GUID.
TEST_F(ShData, ClearingEmptiesTheConnectionGlobalsOnly) {
    ReadDbmsConnectInfo(QStringLiteral("HEAD"));
    ZuvelUserName = QStringLiteral("user");
    ZuvelUserKey = ZuvelUserLevel = ZuvelUserPosn = 7;
    ZuvelGenkeyServer = QStringLiteral("server");
    ZuvelGenkeyEnable = true;
    ZuvelLoginName = ZuvelLoginPassword = ZuvelDbFileName = QStringLiteral("x");
    const QString guid = ZuvelCurrentGuid;
    ClearDBMSConnectInfo();
    for (const QString* g :
         {&ZuvelDataBaseName, &ZuvelAliasName, &ZuvelLoginName, &ZuvelLoginPassword, &ZuvelLogDatabaseName,
          &ZuvelLogTableName, &ZuvelAliasTradeName, &ZuvelPosDataDir, &ZuvelPackPosDDir, &ZuvelPackDir,
          &ZuvelReportDir, &ZuvelDocumentDir, &ZuvelComputerName, &ZuvelWindowsUserName, &ZuvelDbFileName,
          &ZuvelProductName, &ZuvelDataBaseIni})
        EXPECT_EQ(*g, QString());
    EXPECT_EQ(ZuvelUserKey, 0);
    EXPECT_EQ(ZuvelUserLevel, 0);
    EXPECT_EQ(ZuvelUserPosn, 0);
    EXPECT_EQ(ZuvelUserName, QStringLiteral("user"));
    EXPECT_EQ(ZuvelGenkeyServer, QStringLiteral("server"));
    EXPECT_TRUE(ZuvelGenkeyEnable);
    EXPECT_EQ(ZuvelCurrentGuid, guid);
}

// A null digit setting is written as an empty registry value, which counts as nothing stored.
struct MaskCase {
    const char* qty;
    const char* uprc;
    const char* baht;
    const char* weight;
    std::vector<std::pair<const QString*, const char*>> expected;
};

// A mask has one 0 before the point and as many 0s after it as the digit setting. Qty 4 gives
// ###########0.0000, and qty 0 gives ###########0. with the point kept. The format strings use
// width 12 and n, which adds thousands separators.
TEST_F(ShData, MasksAndFormatsFollowTheDigitSettings) {
    const MaskCase cases[] = {
        // Nothing stored: 4, 2, 2, 3; percent keeps its 2.
        {nullptr,
         nullptr,
         nullptr,
         nullptr,
         {{&editQtyEditMask, "###########0.0000"},
          {&dsplBahtEditMask, "###,###,###,##0.00"},
          {&ZeroWeightEditMask, "0.000"},
          {&dsplBahtFmtStr, "%12.2n"},
          {&dsplMinusBahtFmtStr, "(%12.2n)"},
          {&dsplPercentFmtStr, "%12.2n%%"},
          {&dsplPercentEditMask, "###,###,###,##0.00%"},
          {&editPercentEditMask, "###########0.00"},
          {&ZeroPercentEditMask, "0.00"},
          {&dsplQtyFmtStr, "%12.4n"},
          {&editWeightEditMask, "###########0.000"}}},
        {"0",
         "1",
         "3",
         "5",
         {{&editQtyEditMask, "###########0."},
          {&ZeroQtyEditMask, "0."},
          {&dsplQtyEditMask, "###,###,###,##0."},
          {&dsplQtyFmtStr, "%12.0n"},
          {&dsplUPrcEditMask, "###,###,###,##0.0"},
          {&editBahtEditMask, "###########0.000"},
          {&dsplMinusBahtFmtStr, "(%12.3n)"},
          {&dsplWeightFmtStr, "%12.5n"},
          {&ZeroUPrcEditMask, "0.0"}}},
    };
    // The second case's baht of 3 is still in force after the loop, hence 1,234.500 padded to 12
    // below.
    for (const MaskCase& c : cases) {
        const char* values[] = {c.qty, c.uprc, c.baht, c.weight};
        const char* names[] = {"QtyDigit", "UPrcDigit", "BahtDigit", "WeightDigit"};
        for (int i = 0; i < 4; ++i)
            writeRegistryDefault(QLatin1String(names[i]), values[i] ? QLatin1String(values[i]) : QString());
        writeRegistryDefault(QStringLiteral("PercentDigit"), QStringLiteral("5"));
        SetEditMaskAndFormatStr();
        for (const auto& [global, text] : c.expected)
            EXPECT_EQ(global->toStdString(), text) << "qty " << (c.qty ? c.qty : "default");
    }
    // The patterns are Format patterns with thousands separators.
    EXPECT_EQ(zv::Format(dsplBahtFmtStr, {1234.5}), QStringLiteral("   1,234.500"));
    // The 5 written to PercentDigit in the registry each time is not taken.
    EXPECT_EQ(PercentDigit, 2);
}

// The file holds both the section named by DefaultKey and one named Default, and only the first is
// read. So QtyDigit is 1, not 7, and the GUID is the documented one. Each value is written as
// "string NAME=value".
TEST_F(ShData, DefaultValuesAreReadFromTheDocumentedKey) {
    env.writeFile(QStringLiteral("config/QZV/registry.ini"), "[" + DefaultKey.toUtf8() +
                                                                 "]\n"
                                                                 "string QtyDigit=1\n"
                                                                 "string UPrcDigit=3\n"
                                                                 "string UserGuid={DOCUMENTED}\n"
                                                                 "[Default]\n"
                                                                 "string QtyDigit=7\n"
                                                                 "string UserGuid={ELSEWHERE}\n");
    SetEditMaskAndFormatStr();
    EXPECT_EQ(QtyDigit, 1);
    EXPECT_EQ(UPrcDigit, 3);
    ReadDbmsConnectInfo(QStringLiteral("HEAD"));
    EXPECT_EQ(ZuvelCurrentGuid, QStringLiteral("{DOCUMENTED}"));
}

// The settings are read in turn, QtyDigit before UPrcDigit, so a bad value raises EConvertError
// with the earlier one already applied.
TEST_F(ShData, ADigitSettingThatIsNoNumberRaisesAfterTheEarlierOnesWereSet) {
    writeRegistryDefault(QStringLiteral("QtyDigit"), QStringLiteral("1"));
    writeRegistryDefault(QStringLiteral("UPrcDigit"), QStringLiteral("two"));
    EXPECT_THROW(SetEditMaskAndFormatStr(), zv::EConvertError);
    EXPECT_EQ(QtyDigit, 1);
}

// Keeps the mask up to its first point and appends that many 0s. A mask with no point gives the 0s
// alone, so ### with 3 becomes 000. SetZeroDigit gives 0. followed by the count of 0s.
TEST(ShDataDecimals, DecimalAndZeroMasks) {
    const struct {
        const char* mask;
        std::uint16_t digits;
        const char* expected;
    } cases[] = {
        {"###.", 2, "###.00"}, {"#.#.", 1, "#.0"}, {"###", 3, "000"}, {"0.999", 0, "0."}, {"", 2, "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetDecimalDigit(QLatin1String(c.mask), c.digits).toStdString(), c.expected) << c.mask;
    EXPECT_EQ(SetZeroDigit(0), QStringLiteral("0."));
    EXPECT_EQ(SetZeroDigit(3), QStringLiteral("0.000"));
}

// ExePath is the program folder, a bare help file name gets that folder in front, and the Temp
// folder under app data is made. The help file global is cleared afterwards because it outlives
// the test.
TEST_F(ShData, FoldersScreencamPathAndHelpFileComeFromTheEnvironment) {
    writeRegistryDefault(QStringLiteral("ScreencamPath"), QStringLiteral("/rec"));
    ApplicationHelpFile = QStringLiteral("ZInvoice.hlp");
    SetEditMaskAndFormatStr();
    EXPECT_EQ(ExePath, programFolder());
    EXPECT_EQ(ApplicationHelpFile, programFolder() + QStringLiteral("ZInvoice.hlp"));
    EXPECT_EQ(ZuvelAppDataPath, MyZuvelRegistry->GetZuvelAppDataPath());
    EXPECT_TRUE(QFileInfo(ZuvelAppDataPath + QStringLiteral("Temp")).isDir());
    EXPECT_EQ(ScreencamPath, QStringLiteral("/rec"));
    ApplicationHelpFile.clear();
}

// With no Ztrace.ini the switch keeps the value it had before the call. File, section and key
// names match in any case, and only Trace in Config counts. Old .ini files are removed first, so
// each case sees only its own.
TEST_F(ShData, TheTraceSwitchComesFromConfigTraceOfZtraceIni) {
    const struct {
        const char* fileName; // nullptr: no file
        const char* content;
        bool before;
        bool expected;
    } cases[] = {
        {nullptr, "", true, true},
        {nullptr, "", false, false},
        {"Ztrace.ini", "[Config]\nTrace=1\n", false, true},
        {"Ztrace.ini", "[Config]\nTrace=0\n", true, false},
        {"ZTRACE.INI", "[config]\ntrace=1\n", false, true},
        {"Ztrace.ini", "[Trace]\nConfig=1\n", false, false},
    };
    for (const auto& c : cases) {
        for (const QString& old : QDir(env.programDir()).entryList({QStringLiteral("*.ini")}, QDir::Files))
            QFile::remove(env.programDir() + u'/' + old);
        if (c.fileName)
            env.writeFile(QStringLiteral("program/") + QLatin1String(c.fileName), c.content);
        ZTrace = c.before;
        SetEditMaskAndFormatStr();
        EXPECT_EQ(ZTrace, c.expected) << (c.fileName ? c.content : "no file");
    }
}

// The value is named by the program's full path under the Locales key. Only upper-case EN gives
// 30000; en, TH or no value gives 0.
TEST_F(ShData, AnEnglishLocaleOverrideSetsTheBaseLanguage) {
    const struct {
        const char* value; // nullptr: no value
        int expected;
    } cases[] = {{nullptr, 0}, {"EN", 30000}, {"en", 0}, {"TH", 0}};
    for (const auto& c : cases) {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Borland\\Locales"), true));
        const QString name = programFolder() + exeName();
        if (c.value)
            reg.WriteString(name, QLatin1String(c.value));
        else
            reg.DeleteValue(name);
        SetEditMaskAndFormatStr();
        EXPECT_EQ(BaseLanguage, c.expected) << (c.value ? c.value : "none");
    }
}

// ZUVEL_THAI_CALENDAR set to 1 or 0 decides alone. Otherwise the first set variable of LC_ALL,
// LC_TIME and LANG decides. A th_TH locale, C, C.UTF-8, POSIX or no locale at all gives 543, and
// any other gives 0, so en_GB in LC_ALL beats th_TH in LANG.
TEST_F(ShData, TheEraOffsetFollowsTheCalendarSwitchThenTheLocale) {
    const struct {
        const char* thaiCalendar;
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        int expected;
    } cases[] = {
        {"1", "", "", "en_US.UTF-8", 543},
        {"0", "th_TH.UTF-8", "", "", 0},
        {"", "", "", "th_TH.UTF-8", 543},
        {"", "", "", "C", 543},
        {"", "", "", "POSIX", 543},
        {"", "", "", "", 543},
        {"", "", "", "en_US.UTF-8", 0},
        {"", "en_GB.UTF-8", "", "th_TH", 0},
        {"", "", "th_TH", "en_US.UTF-8", 543},
        {"", "C.UTF-8", "", "en_US.UTF-8", 543},
    };
    for (const auto& c : cases) {
        env.setEnv("ZUVEL_THAI_CALENDAR", QLatin1String(c.thaiCalendar));
        env.setEnv("LC_ALL", QLatin1String(c.lcAll));
        env.setEnv("LC_TIME", QLatin1String(c.lcTime));
        env.setEnv("LANG", QLatin1String(c.lang));
        // -1 matches no expected value, so a call that left YearBase alone would show.
        YearBase = -1;
        SetEditMaskAndFormatStr();
        EXPECT_EQ(YearBase, c.expected)
            << c.thaiCalendar << "|" << c.lcAll << "|" << c.lcTime << "|" << c.lang;
    }
}

// The defaults are a day-first short date and a 12-hour lower-case time: 05/03/2024 and 02:07 pm,
// unlike the month-first SQL default. The refresh message id is registered once, and a second call
// keeps it.
TEST(ShDataDateTime, DefaultFormatsAreFixedAndTheRefreshMessageRegistered) {
    // The format settings are process-wide, so they are restored at the end for later tests.
    const zv::TFormatSettings saved = zv::FormatSettings();
    SetDefaultDateTimeFormat();
    const std::int32_t message = msgZuvelRefresh;
    EXPECT_NE(message, 0);
    EXPECT_EQ(ZuvelMinDate, zv::EncodeDate(2000, 1, 1));
    const zv::TDateTime at = zv::EncodeDate(2024, 3, 5) + zv::EncodeTime(14, 7, 9, 0);
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("t"), at), QStringLiteral("02:07 pm"));
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("tt"), at), QStringLiteral("02:07:09 pm"));
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("ddddd"), at), QStringLiteral("05/03/2024"));
    EXPECT_EQ(zv::FormatDateTime(QStringLiteral("dddddd"), at), QStringLiteral("Tuesday, March 05, 2024"));
    SetDefaultDateTimeFormat();
    EXPECT_EQ(msgZuvelRefresh, message);
    zv::FormatSettings() = saved;
}

} // namespace
