/*
 * Answers questions about the machine on a POSIX system through Qt and the C library: folders,
 * fresh temporary file names, host and login names, the calendar's year offset, a host IPv4
 * address, a screen capture and a busy wait. The class keeps no state, so callers reach it through
 * the global pointer or call its static methods directly. The login-name fitting and the
 * year-offset choice live in zuvelsys_detail and take their inputs as arguments, so they can be
 * checked without touching the real account or environment.
 */
#include "share/ZuvelSys.h"

#include "platform/core/Clock.h"
#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/print/RawPrint.h"
#include "share/ZString.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// The object behind the global pointer; it has no fields, so it only gives the pointer an address.
TZuvelWin32 g_zuvelWin32;

// Added to a Gregorian year to get the Buddhist Era year, e.g. 2024 + 543 = 2567.
constexpr std::int32_t ThaiYearOffset = 543;

bool isThaiLocaleName(const QByteArray& name) {
    if (!name.startsWith("th"))
        return false;
    // "th" must stand alone or be followed by a territory, codeset or modifier separator, so
    // "th_TH.UTF-8" and "th@x" match but "thx" does not.
    return name.size() == 2 || name.at(2) == '_' || name.at(2) == '.' || name.at(2) == '@';
}

bool isCLocaleName(const QByteArray& name) {
    // The "C." and "C@" prefixes take in forms such as "C.UTF-8" as the default locale too.
    return name == "C" || name == "POSIX" || name.startsWith("C.") || name.startsWith("C@");
}

} // namespace

TZuvelWin32* ZuvelWin32 = &g_zuvelWin32;

namespace zuvelsys_detail {

QString FitLoginName(const QByteArray& raw) {
    // The system's buffer holds 20 characters; a longer name is not given at all.
    const QString name = QString::fromLocal8Bit(raw);
    // The length is counted before trimming, so 21 characters of which some are spaces are still
    // refused; "  bob  " passes and becomes "bob".
    if (name.isEmpty() || name.size() > 20)
        return QStringLiteral("<<Not Login>>");
    const QString trimmed = zv::Trim(name);
    return trimmed.isEmpty() ? QStringLiteral("<<Not Login>>") : trimmed;
}

std::int32_t YearOffsetFor(const QByteArray& thaiCalendar, const QByteArray& lcAll, const QByteArray& lcTime,
                           const QByteArray& lang) {
    // Any value other than "1" or "0", empty included, falls through to the locale variables.
    if (thaiCalendar == "1")
        return ThaiYearOffset;
    if (thaiCalendar == "0")
        return 0;
    QByteArray locale;
    // The first non-empty variable wins, so LC_ALL="en_US.UTF-8" with LANG="th_TH" gives 0.
    for (const QByteArray* candidate : {&lcAll, &lcTime, &lang}) {
        if (!candidate->isEmpty()) {
            locale = *candidate;
            break;
        }
    }
    // A locale that cannot be named reads as the Thai calendar, as the fallback "7" did.
    if (locale.isEmpty() || isCLocaleName(locale) || isThaiLocaleName(locale))
        return ThaiYearOffset;
    return 0;
}

} // namespace zuvelsys_detail

QString TZuvelWin32::ChangeString(const QString& text, const QString& oldText, const QString& newText) {
    return TZuvelString::ChangeString(text, oldText, newText);
}

QString TZuvelWin32::cdsFullFileName(const QString& tableName) {
    // The name is relative, so it resolves against the working directory when a file is opened
    // with it.
    return QStringLiteral("BriefCase/") + tableName + QStringLiteral(".Cds");
}

QString TZuvelWin32::GetZuvelTempFileName(const QString& folder, const QString& extension) {
    QString ext = extension;
    // Dots are dropped so ".tmp" and "tmp" give the same suffix; folder "/tmp/" at 13:05:07.123
    // gives "/tmp/T130507123.tmp". The folder is joined as given and needs its trailing "/".
    ext.remove(u'.');
    zv::TDateTime stamp = zv::Now();
    for (;;) {
        const QString name =
            folder + u'T' + zv::FormatDateTime(QStringLiteral("hhnnsszzz"), stamp) + u'.' + ext;
        if (!QFileInfo::exists(name))
            return name;
        // Build again with the new time; a clock that stands still still moves the name on.
        const zv::TDateTime next = zv::Now();
        // TDateTime counts days, so 1/(24*60*60*1000) is one millisecond: a taken "T130507123"
        // moves on to "T130507124".
        stamp = next > stamp ? next : stamp + 1.0 / (24.0 * 60 * 60 * 1000);
    }
}

QString TZuvelWin32::GetWindowsTempName(const QString& extension) {
    return GetZuvelTempFileName(GetWindowsTempPath(), extension);
}

QString TZuvelWin32::GetWindowsTempPath() {
    QString path = zv::TempDir();
    // Ends with "/" so GetZuvelTempFileName can join names directly.
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// There is no Windows or system folder here; the query gives the empty text.
QString TZuvelWin32::GetWindowsPath() {
    return QString();
}

QString TZuvelWin32::GetSystemPath() {
    return QString();
}

QString TZuvelWin32::GetSpecialFolderPath(std::int32_t folder) {
    // Only these three numbers have a folder; every other number gives the empty text.
    switch (folder) {
    case CSIDL_APPDATA:
        return zv::UserAppDataDir();
    case CSIDL_COMMON_APPDATA:
        return zv::CommonAppDataDir();
    case CSIDL_PROGRAM_FILES:
        return zv::ProgramFilesDir();
    default:
        return QString();
    }
}

QString TZuvelWin32::GetAllUserAppDataPath() {
    return GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
}

QString TZuvelWin32::GetUserAppDataPath() {
    return GetSpecialFolderPath(CSIDL_APPDATA);
}

QString TZuvelWin32::GetProgramPath() {
    return GetSpecialFolderPath(CSIDL_PROGRAM_FILES);
}

bool TZuvelWin32::IsPrinterInstalled() {
    return !zv::PrinterNames().isEmpty();
}

QString TZuvelWin32::MyComputerName() {
    char buffer[256] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so the text stays terminated
    // even when the name is cut.
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return QStringLiteral("<<Undefined>>");
    const QString name = zv::Trim(QString::fromLocal8Bit(buffer));
    return name.isEmpty() ? QStringLiteral("<<Undefined>>") : name;
}

QString TZuvelWin32::MyLoginName() {
    // The effective id, so a set-user-id program reports the account it runs as.
    const uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // Any failure, an unknown id or a missing name all read as not logged in.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return QStringLiteral("<<Not Login>>");
    return zuvelsys_detail::FitLoginName(QByteArray(found->pw_name));
}

std::int32_t TZuvelWin32::SysYearOffset() {
    // The environment is read at every call, so a variable changed in the process counts from the
    // next call.
    return zuvelsys_detail::YearOffsetFor(qgetenv("ZUVEL_THAI_CALENDAR"), qgetenv("LC_ALL"),
                                          qgetenv("LC_TIME"), qgetenv("LANG"));
}

QString TZuvelWin32::MyIpAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return QString();
    QString loopback;
    QString address;
    // Stops at the first up IPv4 interface that is not loopback; the first loopback address seen
    // is kept as a fallback.
    for (ifaddrs* it = list; it && address.isEmpty(); it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            continue;
        if (it->ifa_flags & IFF_LOOPBACK) {
            if (loopback.isEmpty())
                loopback = QString::fromLatin1(text);
        } else {
            address = QString::fromLatin1(text);
        }
    }
    ::freeifaddrs(list);
    return address.isEmpty() ? loopback : address;
}

void TZuvelWin32::SaveScreenImageToFile(const QString& fileName) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Window id 0 asks Qt for the whole screen rather than one window.
    const QPixmap picture = screen->grabWindow(0);
    // Nothing is reported to the caller when the file cannot be written.
    picture.save(fileName, "BMP");
}

std::uint32_t TZuvelWin32::WaitUntilTickCOUNT(std::uint32_t milliseconds) {
    QElapsedTimer timer;
    timer.start();
    qint64 passed = 0;
    // Spins on a monotonic timer without sleeping; the result is at least the request, e.g. 50
    // asked may give 50 or 51, and 0 returns at once.
    while ((passed = timer.elapsed()) < static_cast<qint64>(milliseconds)) {
    }
    return static_cast<std::uint32_t>(passed);
}
