/*
 * Reads named database connections from DConnect.ini in the shared data folder: the keys of
 * section "dbConnect" are the connection names, and each connection's settings sit in a section of
 * its own name. Each single-value routine looks the file up again and opens it for that one value.
 * GetdbxSettings instead opens it once as an in-memory ini and reads every value for opening a
 * connection through the same helpers (tradeName and the TdbxSetting defaults), so both ways give
 * the same results. The folder routines choose a base folder and fall back to the program's
 * folder.
 */
#include "share/dbxConf.h"

#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/ini/IniFile.h"
#include "share/ZString.h"

using namespace zv;

namespace {

// Holds one key per connection; its value is the trade name used when the connection's own
// TradeName is blank.
const QString kConnectSection = QStringLiteral("dbConnect");

QString withSlash(const QString& folder) {
    // Guarantees the trailing "/" so file names can be appended directly.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// <folder>/QZV/Share/, or the program's folder when the system gives no such folder.
QString shareFolderBelow(const QString& base) {
    // A blank or all-space base gives the program folder itself, with no QZV/Share below it.
    if (Trim(base).isEmpty())
        return withSlash(ProgramDir());
    return withSlash(base) + QStringLiteral("QZV/Share/");
}

QString readValue(const QString& section, const QString& key, const QString& def) {
    // A new TIniFile per value, so each call sees the file as it is now.
    const TIniFile ini(GetDbxConnectFileName());
    return ini.ReadString(section, key, def);
}

// Compares exactly; callers upper-case first, so "ado" from the file matches only after UpperCase.
bool isAccessDriver(const QString& upperDriverName) {
    return upperDriverName == u"ADO" || upperDriverName == u"OPENODBCACCESS" ||
           upperDriverName == u"DBXMSJETACCESS";
}

// One setting of a connection's section, with its default.
struct TdbxSetting {
    QString key;
    QString def;
    // Takes the common ini base so the same setting reads from a TIniFile and from the single
    // TMemIniFile of GetdbxSettings.
    QString in(const TCustomIniFile& ini, const QString& name) const {
        return ini.ReadString(name, key, def);
    }
};
// The defaults apply when the connection's section lacks the key.
const TdbxSetting kDriverFunc{QStringLiteral("GetDriverFunc"), QStringLiteral("getSQLDriverMYSQL")};
const TdbxSetting kLibraryName{QStringLiteral("LibraryName"), QStringLiteral("dbexpmys.dll")};
const TdbxSetting kVendorLib{QStringLiteral("VendorLib"), QStringLiteral("LIBMYSQL.dll")};

QString tradeName(const TCustomIniFile& ini, const QString& name) {
    QString trade = ini.ReadString(name, QStringLiteral("TradeName"), QString());
    // Example: no TradeName and "Shop=firebird" in dbConnect gives "FIREBIRD"; with neither,
    // "MYSQL".
    if (Trim(trade).isEmpty())
        trade = ini.ReadString(kConnectSection, name, QStringLiteral("MYSQL"));
    return UpperCase(trade);
}

} // namespace

QString GetZuvelShareDataPath() {
    return shareFolderBelow(CommonAppDataDir());
}

QString GetZuvelProgramPath() {
    return shareFolderBelow(ProgramFilesDir());
}

QString GetDbxConnectFileName() {
    return FindFileNoCase(GetZuvelShareDataPath() + QStringLiteral("DConnect.ini"));
}

void GetConnectNames(QStringList& list) {
    // Emptied first, so a missing section leaves an empty list, not stale names.
    list.clear();
    const TIniFile ini(GetDbxConnectFileName());
    ini.ReadSection(kConnectSection, list);
}

QString GetdbxTradeName(const QString& ConnectionName) {
    return tradeName(TIniFile(GetDbxConnectFileName()), ConnectionName);
}

QString GetdbxDriverName(const QString& ConnectionName) {
    return readValue(ConnectionName, QStringLiteral("DriverName"), QString());
}

QString GetdbxDriverFunc(const QString& ConnectionName) {
    return kDriverFunc.in(TIniFile(GetDbxConnectFileName()), ConnectionName);
}

QString GetdbxLibraryName(const QString& ConnectionName) {
    return kLibraryName.in(TIniFile(GetDbxConnectFileName()), ConnectionName);
}

QString GetdbxVendorLib(const QString& ConnectionName) {
    return kVendorLib.in(TIniFile(GetDbxConnectFileName()), ConnectionName);
}

void GetdbxParams(const QString& ConnectionName, QStringList& list) {
    list.clear();
    const TIniFile ini(GetDbxConnectFileName());
    ini.ReadSectionValues(ConnectionName, list);
}

TdbxSettings GetdbxSettings(const QString& ConnectionName) {
    TdbxSettings settings;
    settings.FileName = GetDbxConnectFileName();
    const TMemIniFile ini(settings.FileName); // one reading for all of them
    settings.TradeName = tradeName(ini, ConnectionName);
    settings.DriverFunc = kDriverFunc.in(ini, ConnectionName);
    settings.LibraryName = kLibraryName.in(ini, ConnectionName);
    settings.VendorLib = kVendorLib.in(ini, ConnectionName);
    // The raw name=value lines of the section, alongside the resolved values above.
    ini.ReadSectionValues(ConnectionName, settings.Params);
    return settings;
}

bool Isdbx(const QString& ConnectionName) {
    if (TZuvelString::Empty(TVariant(ConnectionName)))
        return false;
    const QString undefined = QStringLiteral("UNDEFINE");
    // Any present value, even empty, counts as listed; only a missing key or the literal value
    // "UNDEFINE" reads as not listed.
    return readValue(kConnectSection, ConnectionName, undefined) != undefined;
}

QString GetdbxUserName(const QString& ConnectionName) {
    return readValue(ConnectionName, QStringLiteral("User_Name"), QString());
}

QString GetdbxPassword(const QString& ConnectionName) {
    return readValue(ConnectionName, QStringLiteral("Password"), QString());
}

QString GetdbxFileName(const QString& ConnectionName) {
    if (ConnectionName.isEmpty())
        return {};
    const QString driver = UpperCase(GetdbxDriverName(ConnectionName));
    if (isAccessDriver(driver)) {
        const QString database = UpperCase(readValue(ConnectionName, QStringLiteral("Database"), QString()));
        // Both keywords are searched in the upper-cased text, so "Data Source" and "dbq" are found
        // in any case.
        qsizetype p = database.indexOf(QStringLiteral("DATA SOURCE"));
        if (p < 0)
            p = database.indexOf(QStringLiteral("DBQ"));
        if (p < 0)
            return {};
        // The whole path is kept, however long; without ".MDB" no file is known.
        QString kept = database.mid(p);
        const qsizetype mdb = kept.indexOf(QStringLiteral(".MDB"));
        if (mdb < 0)
            return {};
        kept.truncate(mdb + 4);
        const qsizetype eq = kept.indexOf(u'=');
        // Example: "Provider=X;Data Source=C:\Shop\data.mdb;Mode=Read" is cut to "DATA
        // SOURCE=C:\SHOP\DATA.MDB", and the text after its first "=" is "C:\SHOP\DATA.MDB".
        return eq < 0 ? QString() : kept.mid(eq + 1);
    }
    if (driver == u"INTERBASE" || driver == u"FIREBIRD")
        return UpperCase(readValue(ConnectionName, QStringLiteral("Database"), QString()));
    return {};
}

bool IsdbxAccess(const QString& ConnectionName) {
    return isAccessDriver(UpperCase(GetdbxDriverName(ConnectionName)));
}

bool NeedGenKey(const QString& ConnectionName) {
    // Only "true" in any case enables it; "1" or "yes" do not.
    return UpperCase(readValue(ConnectionName, QStringLiteral("KeyGenEnable"), QString())) == u"TRUE";
}

QString GetGenKeyServer(const QString& ConnectionName) {
    const QString server = readValue(ConnectionName, QStringLiteral("KeyGenServer"), QString());
    // A non-blank value is returned as read, untrimmed.
    return Trim(server).isEmpty() ? QStringLiteral("127.0.0.1") : server;
}

std::int32_t GetGenKeyPort(const QString& ConnectionName) {
    const TIniFile ini(GetDbxConnectFileName());
    return ini.ReadInteger(ConnectionName, QStringLiteral("KeyGenPort"), 10023);
}
