/*
 * Checks the system helpers reached through ZuvelWin32: temporary file names, computer and login
 * names, the calendar year offset, shell folders, case-insensitive replacement, the IP address,
 * screen capture, tick waiting and printer detection. Pure rules are tested through
 * zuvelsys_detail with literal inputs. The wrappers are then checked against the live system, or
 * against a TempEnv that supplies folders and environment variables. FixedTime pins the clock for
 * one scope so names built from the time are predictable.
 */
#include "share/ZuvelSys.h"

#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

// Scoped clock override: the constructor installs a FixedClock and the destructor resets to the
// real clock, even when an assertion fails partway through.
class FixedTime {
public:
    explicit FixedTime(zv::TDateTime at) { zv::setClock(std::make_shared<zv::FixedClock>(at)); }
    ~FixedTime() { zv::setClock(nullptr); }
};

} // namespace

TEST(ZuvelSysTempName, ExtensionWithOrWithoutDotAndTheTime) {
    zvtest::TempEnv env;
    FixedTime clock(zv::EncodeDate(2024, 5, 6) + zv::EncodeTime(14, 3, 7, 250));
    const QString folder = env.path(QStringLiteral("tmp/"));
    struct Case {
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        {".bmp", "T140307250.bmp"}, {"bmp", "T140307250.bmp"},   {".cds", "T140307250.cds"},
        {"cds", "T140307250.cds"},  {"c.d.s", "T140307250.cds"}, {"", "T140307250."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuvelWin32->GetZuvelTempFileName(folder, QString::fromLatin1(c.extension)),
                  folder + QString::fromLatin1(c.name))
            << c.extension;
    // Only a name: nothing was created.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("T140307250.bmp")));
}

// When a name is taken, the number goes up by one until a free name is found: 250 and 251 exist,
// so 252 is returned.
TEST(ZuvelSysTempName, ATakenNameMovesOn) {
    zvtest::TempEnv env;
    FixedTime clock(zv::EncodeDate(2024, 5, 6) + zv::EncodeTime(14, 3, 7, 250));
    const QString folder = env.path(QStringLiteral("tmp/"));
    env.writeFile(QStringLiteral("tmp/T140307250.cds"), "taken");
    env.writeFile(QStringLiteral("tmp/T140307251.cds"), "taken");
    const QString name = ZuvelWin32->GetZuvelTempFileName(folder, QStringLiteral("cds"));
    EXPECT_EQ(name, folder + QStringLiteral("T140307252.cds"));
    EXPECT_FALSE(QFileInfo::exists(name));

    // In the temporary folder, with the real clock.
    zv::setClock(nullptr);
    // The temporary folder comes from TempEnv's tmp/, and with the real clock only the nine-digit
    // shape of the name can be checked.
    const QString windowsTemp = ZuvelWin32->GetWindowsTempName(QStringLiteral(".bmp"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") +
                                   QRegularExpression::escape(env.path(QStringLiteral("tmp/"))) +
                                   QStringLiteral("T\\d{9}\\.bmp$"))
                    .match(windowsTemp)
                    .hasMatch())
        << windowsTemp.toStdString();
}

// The raw name is trimmed, and at most 20 characters are accepted. A longer name, an empty name or
// one made only of blanks becomes "<<Not Login>>".
TEST(ZuvelSysNames, LoginNameRules) {
    struct Case {
        const char* raw;
        const char* expected;
    };
    const Case cases[] = {
        {"alice", "alice"},
        {"  bob ", "bob"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"}, // 20 characters fit
        {"abcdefghijklmnopqrstu", "<<Not Login>>"},       // 21 do not
        {"", "<<Not Login>>"},
        {"   ", "<<Not Login>>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zuvelsys_detail::FitLoginName(c.raw), QString::fromLatin1(c.expected)) << c.raw;
}

TEST(ZuvelSysNames, FromTheSystem) {
    char host[256] = {};
    // Passing size - 1 leaves the last zeroed byte in place, so host stays terminated even if the
    // name is truncated.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(ZuvelWin32->MyComputerName(), QString::fromLocal8Bit(host).trimmed());

    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    // The expected login comes from the effective user's passwd entry, run through the same
    // fitting rule.
    EXPECT_EQ(ZuvelWin32->MyLoginName(), zuvelsys_detail::FitLoginName(user->pw_name));
    EXPECT_FALSE(ZuvelWin32->MyLoginName().isEmpty());
}

// A switch of "1" or "0" decides on its own, and any other value is ignored. Otherwise the first
// non-empty of LC_ALL, LC_TIME and LANG decides, so en_GB in LC_ALL overrides th in LC_TIME. A
// Thai language gives 543; "the_XX" does not. No locale, C, POSIX or C.UTF-8 also gives 543, while
// de_DE gives 0.
TEST(ZuvelSysCalendar, YearOffsetFromTheSwitchAndTheLocale) {
    struct Case {
        const char* thai;
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"1", "en_US.UTF-8", "", "", 543},
        {"0", "th_TH.UTF-8", "", "", 0},
        {"", "th_TH.UTF-8", "", "", 543},
        {"", "", "th_TH", "en_US.UTF-8", 543},
        {"", "", "", "th", 543},
        {"", "en_GB.UTF-8", "th_TH", "", 0},
        {"", "", "", "", 543},
        {"", "C", "", "", 543},
        {"", "", "POSIX", "", 543},
        {"", "", "", "C.UTF-8", 543},
        {"", "", "", "de_DE.UTF-8", 0},
        {"", "", "", "the_XX", 0},
        {"yes", "", "", "en_US", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zuvelsys_detail::YearOffsetFor(c.thai, c.lcAll, c.lcTime, c.lang), c.expected)
            << c.thai << "|" << c.lcAll << "|" << c.lcTime << "|" << c.lang;

    // The wrapper reads the same rules from the real environment variables.
    zvtest::TempEnv env;
    env.setEnv("ZUVEL_THAI_CALENDAR", QStringLiteral("1"));
    EXPECT_EQ(ZuvelWin32->SysYearOffset(), 543);
    env.setEnv("ZUVEL_THAI_CALENDAR", QStringLiteral("0"));
    EXPECT_EQ(ZuvelWin32->SysYearOffset(), 0);
    env.setEnv("ZUVEL_THAI_CALENDAR", QString());
    env.setEnv("LC_ALL", QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(ZuvelWin32->SysYearOffset(), 0);
    env.setEnv("LC_ALL", QStringLiteral("th_TH.UTF-8"));
    EXPECT_EQ(ZuvelWin32->SysYearOffset(), 543);
}

TEST(ZuvelSysFolders, ShellFoldersFromTheEnvironment) {
    zvtest::TempEnv env;
    struct Case {
        std::int32_t folder;
        QString expected;
    };
    // Only the supported CSIDL values resolve; 5 and -1 give an empty string.
    const Case cases[] = {
        {CSIDL_COMMON_APPDATA, env.commonAppData()},
        {CSIDL_APPDATA, env.path(QStringLiteral("data"))},
        {CSIDL_PROGRAM_FILES, env.programFiles()},
        {5, QString()},
        {-1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuvelWin32->GetSpecialFolderPath(c.folder), c.expected) << c.folder;
    EXPECT_EQ(ZuvelWin32->GetAllUserAppDataPath(), env.commonAppData());
    EXPECT_EQ(ZuvelWin32->GetUserAppDataPath(), env.path(QStringLiteral("data")));
    EXPECT_EQ(ZuvelWin32->GetProgramPath(), env.programFiles());
    EXPECT_EQ(ZuvelWin32->GetWindowsTempPath(), env.path(QStringLiteral("tmp/")));
    // The cds name is relative, under BriefCase, with the ".Cds" extension.
    EXPECT_EQ(ZuvelWin32->cdsFullFileName(QStringLiteral("ADDRBOOK")),
              QStringLiteral("BriefCase/ADDRBOOK.Cds"));
}

TEST(ZuvelSysMisc, ChangeStringReplacesWithoutCase) {
    // Every match is replaced and the inserted text is not scanned again, so "banana" becomes
    // "baanaanaa" rather than looping; matching ignores case.
    EXPECT_EQ(ZuvelWin32->ChangeString(QStringLiteral("banana"), QStringLiteral("a"), QStringLiteral("aa")),
              QStringLiteral("baanaanaa"));
    EXPECT_EQ(ZuvelWin32->ChangeString(QStringLiteral("A<wildcard>B"), QStringLiteral("<WILDCARD>"),
                                       QStringLiteral("%")),
              QStringLiteral("A%B"));
}

TEST(ZuvelSysMisc, IpAddressIsDottedIPv4) {
    const QString address = ZuvelWin32->MyIpAddress();
    in_addr parsed{};
    // inet_pton returns 1 only for a valid dotted IPv4 string.
    EXPECT_EQ(::inet_pton(AF_INET, address.toLatin1().constData(), &parsed), 1) << address.toStdString();
}

TEST(ZuvelSysMisc, ScreenCaptureIsABitmapFile) {
    zvtest::TempEnv env;
    const QString name = env.path(QStringLiteral("screen.bmp"));
    ZuvelWin32->SaveScreenImageToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the "BM" signature at the start of a bitmap file is checked, not the image.
    EXPECT_EQ(file.read(2), QByteArray("BM"));
}

TEST(ZuvelSysMisc, BusyWaitLastsAtLeastTheAskedTime) {
    const std::uint32_t asked = 15;
    // The return value is the time actually waited, which must reach at least the amount asked
    // for.
    EXPECT_GE(ZuvelWin32->WaitUntilTickCOUNT(asked), asked);
}

TEST(ZuvelSysMisc, APrinterDeviceCountsAsInstalled) {
    zvtest::TempEnv env;
    // The device file is never created; a printer named through the environment is enough to count
    // as installed.
    env.setEnv("LPDEST", env.path(QStringLiteral("lp0")));
    env.setEnv("PRINTER", env.path(QStringLiteral("lp0")));
    EXPECT_TRUE(ZuvelWin32->IsPrinterInstalled());
}
