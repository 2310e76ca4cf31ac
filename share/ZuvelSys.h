#pragma once
// The machine the programs run on: folders, unique temporary names, computer and login names,
// the calendar's year offset, the host address, a screen capture and a busy wait.

#include <QString>
#include <cstdint>

class TZuvelWin32 {
public:
    // Replace-all without regard to case (the shared string routine).
    static QString ChangeString(const QString& text, const QString& oldText, const QString& newText);
    // "BriefCase/<table>.Cds"
    static QString cdsFullFileName(const QString& tableName);
    // "<folder>T<HHNNSSZZZ>.<ext>" that does not exist yet; folder ends with "/".
    static QString GetZuvelTempFileName(const QString& folder, const QString& extension);
    static QString GetWindowsTempName(const QString& extension);
    // The temporary folder with a trailing "/".
    static QString GetWindowsTempPath();
    static QString GetWindowsPath();
    static QString GetSystemPath();
    // Shell folders by their number (26 user data, 35 common data, 38 program files, ...);
    // empty for a number without a folder here.
    static QString GetSpecialFolderPath(std::int32_t folder);
    static QString GetAllUserAppDataPath();
    static QString GetUserAppDataPath();
    static QString GetProgramPath();
    static bool IsPrinterInstalled();
    // Trimmed; "<<Undefined>>" when the system does not give it.
    static QString MyComputerName();
    // At most 20 characters, trimmed; "<<Not Login>>" when the system does not give it.
    static QString MyLoginName();
    // 543 for the Thai Buddhist calendar, else 0.
    static std::int32_t SysYearOffset();
    // First IPv4 address of the computer, dotted; empty when there is none.
    static QString MyIpAddress();
    // The primary screen as a BMP file.
    static void SaveScreenImageToFile(const QString& fileName);
    // Busy wait without message processing; returns the milliseconds that passed.
    static std::uint32_t WaitUntilTickCOUNT(std::uint32_t milliseconds);
};

namespace zuvelsys_detail {
// The login name as the system gives it, cut to its rules (more than 20 characters: none).
QString FitLoginName(const QByteArray& raw);
// The year offset for the calendar switch and the locale variables (LC_ALL, LC_TIME, LANG).
std::int32_t YearOffsetFor(const QByteArray& thaiCalendar, const QByteArray& lcAll, const QByteArray& lcTime,
                           const QByteArray& lang);
} // namespace zuvelsys_detail

// Shell folder numbers the system uses.
inline constexpr std::int32_t CSIDL_APPDATA = 26;
inline constexpr std::int32_t CSIDL_COMMON_APPDATA = 35;
inline constexpr std::int32_t CSIDL_PROGRAM_FILES = 38;

// The process-wide reference; the operations use no instance data.
extern TZuvelWin32* ZuvelWin32;
