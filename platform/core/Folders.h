#pragma once
// The Windows folders the system uses, mapped to Linux (each overridable by environment).

#include <QString>

namespace zv {

QString ProgramDir();       // ZUVEL_PROGRAM_DIR, else the executable's folder; ends without "/"
QString CommonAppDataDir(); // ZUVEL_COMMON_APPDATA, else /var/lib
QString ProgramFilesDir();  // ZUVEL_PROGRAM_FILES, else /opt
QString UserAppDataDir();   // $XDG_DATA_HOME, else ~/.local/share
QString UserConfigDir();    // $XDG_CONFIG_HOME, else ~/.config
QString TempDir();          // QDir::tempPath()
QString ProcessTempDir();   // a private per-process folder inside TempDir(), created on first use

// The path itself when it exists; else the entry of its folder whose name matches without
// case (the first in sorted order); else the path unchanged. Folders are matched the same way.
QString FindFileNoCase(const QString& path);

} // namespace zv
