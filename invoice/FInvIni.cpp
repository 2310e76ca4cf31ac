/*
 * Locates ZFullInv.ini in the program folder and maps its [Config] keys to and from
 * TFullInvConfig. The report names come from the [Report] section. Reads fall back key by key to
 * the given defaults, and writes finish with a single UpdateFile.
 */
#include "invoice/FInvIni.h"

#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "share/ZStrList.h"

namespace {
const QString kConfig = QStringLiteral("Config");
}

QString FullInvProgramPath() {
    // The trailing slash lets file names be appended directly, as FullInvIniFileName and
    // DialogConfigDefaults do.
    return zv::ProgramDir() + u'/';
}

QString FullInvIniFileName() {
    return zv::Format(QStringLiteral("%s%s"), {FullInvProgramPath(), QStringLiteral("ZFullInv.ini")});
}

TFullInvConfig DialogConfigDefaults() {
    // Logo is the only field set here; every other field keeps TFullInvConfig's own default.
    TFullInvConfig d;
    d.Logo = FullInvProgramPath() + QStringLiteral("QZVLogo.Jpg");
    return d;
}

// Each missing key takes its Defaults value separately. For example, a file holding only
// HeadOffice keeps the other seven fields from Defaults.
TFullInvConfig ReadFullInvConfig(const zv::TCustomIniFile& Ini, const TFullInvConfig& Defaults) {
    TFullInvConfig c;
    c.HeadOffice = Ini.ReadString(kConfig, QStringLiteral("HeadOffice"), Defaults.HeadOffice);
    c.PosPrefix = Ini.ReadString(kConfig, QStringLiteral("PosPrefix"), Defaults.PosPrefix);
    c.Printer = Ini.ReadString(kConfig, QStringLiteral("Printer"), Defaults.Printer);
    c.Logo = Ini.ReadString(kConfig, QStringLiteral("Logo"), Defaults.Logo);
    c.FullInvNo = Ini.ReadInteger(kConfig, QStringLiteral("FullInvNo"), Defaults.FullInvNo);
    c.DtFullTInv = Ini.ReadInteger(kConfig, QStringLiteral("DtFullTInv"), Defaults.DtFullTInv);
    c.PosDateType = Ini.ReadInteger(kConfig, QStringLiteral("PosDateType"), Defaults.PosDateType);
    c.Report = Ini.ReadString(kConfig, QStringLiteral("Report"), Defaults.Report);
    return c;
}

void WriteFullInvConfig(zv::TCustomIniFile& Ini, const TFullInvConfig& Config) {
    Ini.WriteString(kConfig, QStringLiteral("Logo"), Config.Logo);
    Ini.WriteString(kConfig, QStringLiteral("HeadOffice"), Config.HeadOffice);
    Ini.WriteString(kConfig, QStringLiteral("Report"), Config.Report);
    Ini.WriteInteger(kConfig, QStringLiteral("FullInvNo"), Config.FullInvNo);
    Ini.WriteString(kConfig, QStringLiteral("Printer"), Config.Printer);
    Ini.WriteString(kConfig, QStringLiteral("PosPrefix"), Config.PosPrefix);
    Ini.WriteInteger(kConfig, QStringLiteral("DtFullTInv"), Config.DtFullTInv);
    Ini.WriteInteger(kConfig, QStringLiteral("PosDateType"), Config.PosDateType);
    // Called once, after all eight values have been written.
    Ini.UpdateFile();
}

QStringList ReadReportNames(const zv::TCustomIniFile& Ini) {
    // The section's lines, passed through RemoveNameKey, are what the settings dialog lists as
    // reports and matches against the [Config] Report.
    QStringList names = Ini.ReadSectionValues(QStringLiteral("Report"));
    TZuvelStrList::RemoveNameKey(names);
    return names;
}
