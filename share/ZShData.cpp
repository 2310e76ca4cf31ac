/*
 * Defines the process-wide globals and the routines that fill them. ReadDbmsConnectInfo finds the
 * alias in the connection table, or falls back to the program folder, and sets the folder and log
 * globals. readConnectionSettings then reads the login and product values and calls ReadSQLIntf,
 * which copies each dialect key of SqlIntf.ini into its global through kDialectKeys. The SQL
 * builders read those globals and dialectKind, so they follow the last ReadSQLIntf call; before
 * that, the built-in defaults apply. SetEditMaskAndFormatStr and SetDefaultDateTimeFormat set the
 * number masks, environment and date formats apart from any connection.
 */
#include "share/ZShData.h"

#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/sql/SqlConnection.h"
#include "share/UGuid.h"
#include "share/VerInfo.h"
#include "share/ZFiles.h"
#include "share/ZShConst.h"
#include "share/ZString.h"
#include "share/ZuvelSys.h"
#include "share/dbxConf.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <exception>

using zv::Format;

// ---- connection and user
QString ZuvelDataBaseName;
QString ZuvelAliasName;
QString ZuvelAliasTradeName;
QString ZuvelAliasDriverName;
QString ZuvelLoginName;
QString ZuvelLoginPassword;
QString ZuvelDbFileName;
QString ZuvelGenkeyServer;
bool ZuvelGenkeyEnable = false;
QString ZuvelLogDatabaseName;
QString ZuvelLogTableName;
QString ZuvelPosDataDir;
QString ZuvelPackPosDDir;
QString ZuvelPackDir;
QString ZuvelReportDir;
QString ZuvelDocumentDir;
QString ZuvelComputerName;
QString ZuvelWindowsUserName;
QString ZuvelProductName;
QString ZuvelDataBaseIni;
QString ZuvelCurrentGuid;
QString ZuvelUserName;
std::int32_t ZuvelUserKey = 0;
std::int32_t ZuvelUserLevel = 0;
std::int32_t ZuvelUserPosn = 0;
QString ZuvelCurrentkey;
QString ZuvelDataBaseGuid;

// ---- folders and environment
QString ExePath;
QString ZuvelAppDataPath;
QString ScreencamPath;
QString DefaultHelpPath;
bool UseLastWL = false;
// Set during static initialisation from the system; SetEditMaskAndFormatStr reads it again.
std::int32_t YearBase = TZuvelWin32::SysYearOffset();
std::int32_t BaseLanguage = 0;
bool ZTrace = false;
zv::TDateTime ZuvelMinDate = 0;
std::int32_t msgZuvelRefresh = 0;
QString ApplicationHelpFile;

// ---- number formats
std::uint16_t QtyDigit = 0;
std::uint16_t UPrcDigit = 2;
std::uint16_t BahtDigit = 2;
std::uint16_t WeightDigit = 2;
std::uint16_t PercentDigit = 2;
std::uint16_t SkuNmFmt = 4;
std::uint16_t SkuEqFmt = 8;
std::uint16_t UDscRnd = 0;
std::uint16_t TDscRnd = 2;
std::int32_t ArprbCtrlXVat = 3;
std::int32_t ArprbCtrlIVat = 4;

QString editQtyEditMask, editUPrcEditMask, editBahtEditMask, editWeightEditMask, editPercentEditMask;
QString dsplQtyEditMask, dsplUPrcEditMask, dsplBahtEditMask, dsplWeightEditMask, dsplPercentEditMask;
QString ZeroQtyEditMask, ZeroUPrcEditMask, ZeroBahtEditMask, ZeroWeightEditMask, ZeroPercentEditMask;
QString dsplQtyFmtStr, dsplUPrcFmtStr, dsplBahtFmtStr, dsplWeightFmtStr, dsplPercentFmtStr;
QString dsplMinusBahtFmtStr;

// ---- SQL dialect
namespace {

// One row per SqlIntf.ini key: the key's name, the global it fills and the text used when the key
// is absent. The defaults repeat the initialisers of the globals further down, so those startup
// values and the values read from a file lacking the key stay the same only while both are kept in
// step.
struct DialectKey {
    const char* key;
    QString* global;
    const char16_t* def;
};

// In the order the keys are read.
const DialectKey kDialectKeys[] = {
    {"DATE", &SQLDateFormat, u"MM/DD/YYYY"},
    {"DATETIME", &SQLDateTimeFormat, u"MM/DD/YYYY HH:MM:SS"},
    {"DELIMETER", &SQLDateDelimiter, u"'"},
    {"MATCHCASE", &SQLMatchCaseFormat, u"'%S'"},
    {"NOTMATCHCASE", &SQLNotMatchCaseFormat, u"'%S'"},
    {"CMPBEGIN", &SQLCompareBegining, u""},
    {"CMPBETWEEN", &SQLCompareBetween, u""},
    {"CMPEND", &SQLCompareEnding, u""},
    {"CONCAT2", &SQLConcat2Format, u""},
    {"CONCAT3", &SQLConcat3Format, u""},
    {"NOTBEGIN", &SQLNotBegining, u""},
    {"NOTBETWEEN", &SQLNotBetween, u""},
    {"NOTEND", &SQLNotEnding, u""},
    {"TABLEPREFIX", &TablePrefix, u""},
    {"TABLECASE", &TableCase, u""},
    {"SERVERDATETIME", &SQLServerDateTime, u""},
    {"SQLBAHT", &SQLBaht, u"MONEY"},
    {"SQLDATE", &SQLDate, u"DATETIME"},
    {"SQLTIME", &SQLTime, u"DATETIME"},
    {"SQLDATETIME", &SQLDateTime, u"DATETIME"},
    {"SQLGRAPHIC", &SQLGraphic, u"IMAGE"},
    {"SQLTEXT", &SQLText, u"VARCHAR(8000)"},
    {"CMPNUMEQUAL", &SQLCompareNumEqual, u"(CAST(%s AS NUMERIC(16,4)) = CAST(%s AS NUMERIC(16,4)))"},
    {"CMPNUMNOTEQUAL", &SQLCompareNumNotEqual, u"(CAST(%s AS NUMERIC(16,4)) <> CAST(%s AS NUMERIC(16,4)))"},
    {"CMPNOT2DECIMALPT", &SQLCompareNum2DecPt, u"(CAST(%s AS NUMERIC(16,2)) <> %s)"},
};

// Month words of DATE, in the order they are looked for; the form number is the index + 1.
const char16_t* const kMonthWords[4] = {u"ESMONTH", u"ELMONTH", u"TSMONTH", u"TLMONTH"};

// The row is the month form minus 1 and the column is the month minus 1; DateTimeToSQLDate indexes
// it with SQLMonthNameFormat - 1 and month - 1, so month 3 in form 1 gives "MAR".
const char16_t* const kMonthNames[4][12] = {
    {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN", u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"},
    {u"JANUARY", u"FEBRUARY", u"MARCH", u"APRIL", u"MAY", u"JUNE", u"JULY", u"AUGUST", u"SEPTEMBER",
     u"OCTOBER", u"NOVEMBER", u"DECEMBER"},
    {u"ม.ค.", u"ก.พ.", u"มี.ค.", u"เม.ย.", u"พ.ค.", u"มิ.ย.", u"ก.ค.", u"ส.ค.", u"ก.ย.", u"ต.ค.", u"พ.ย.",
     u"ธ.ค."},
    {u"มกราคม", u"กุมภาพันธ์", u"มีนาคม", u"เมษายน", u"พฤษภาคม", u"มิถุนายน", u"กรกฎาคม", u"สิงหาคม", u"กันยายน",
     u"ตุลาคม", u"พฤศจิกายน", u"ธันวาคม"},
};

// The database the dialect was read for: decides how values are written into its literals.
zv::TDriverKind dialectKind = zv::TDriverKind::MySql;

// A folder that already ends in "/" is kept as is: "/opt/z" and "/opt/z/" both give "/opt/z/". An
// empty folder gives "/".
QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString programFolder() {
    return withSlash(zv::ProgramDir());
}

// With no application object yet, the name is taken from the target of the /proc/self/exe link.
QString programFileName() {
    const QString path = QCoreApplication::instance()
                             ? QCoreApplication::applicationFilePath()
                             : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(path).fileName();
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name that only starts with a dot whole: "zuvel.exe" gives "zuvel", while
    // ".cfg" stays ".cfg".
    return dot > 0 ? name.left(dot) : name;
}

// Creates the folder with its missing parents; throws when that fails.
void forceFolder(const QString& folder) {
    // An empty name returns without error, so an empty log folder passes through silently; so does
    // a folder that already exists.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw EInOutError(0, Format(QStringLiteral("Unable to create directory %s"), {folder}));
}

// <base>/<alias>/, created on the way; a blank base is the program's Document folder.
QString documentFolder(const QString& base) {
    // Reads ZuvelAliasName, which must be set first. A blank base with program folder "/opt/z/"
    // and alias "SHOP" gives "/opt/z/Document/SHOP/", created if missing.
    QString folder = zv::Trim(base).isEmpty() ? programFolder() + QStringLiteral("Document") : base;
    folder = withSlash(folder) + ZuvelAliasName;
    forceFolder(folder);
    return withSlash(folder);
}

void readConnectionSettings() {
    // Every connection lookup here is keyed by ZuvelAliasName, so the caller sets the alias before
    // calling.
    ZuvelAliasTradeName = GetdbxTradeName(ZuvelAliasName);
    ZuvelLoginName = GetdbxUserName(ZuvelAliasName);
    ZuvelLoginPassword = GetdbxPassword(ZuvelAliasName);
    ZuvelDbFileName = GetdbxFileName(ZuvelAliasName);
    ZuvelGenkeyServer = GetGenKeyServer(ZuvelAliasName);
    ZuvelGenkeyEnable = NeedGenKey(ZuvelAliasName);
    ZuvelComputerName = TZuvelWin32::MyComputerName();
    ZuvelWindowsUserName = TZuvelWin32::MyLoginName();
    ZuvelProductName =
        MyZuvelRegistry->ReadVersionInfo(QStringLiteral("ProductName"), QStringLiteral("Illegal Product"));
    ZuvelDataBaseIni = Format(QStringLiteral("%s%s%s"), {programFolder(), QStringLiteral("Structure/"),
                                                         QStringLiteral("DataBase.ini")});
    // An empty trade name makes ReadSQLIntf use ZuvelAliasTradeName, so this call has to come
    // after that name is read above.
    ReadSQLIntf(QString());
    // The log folder is created here; an empty folder name is skipped.
    forceFolder(ZuvelLogDatabaseName);
}

// The id of a registered message: the same name always gets the same id.
std::int32_t registerMessage(const QString& name) {
    // Static, so it lasts for the process. registerEventType hands out a new id on each call, so
    // this cache is what gives a name the same id on a second request.
    static QHash<QString, std::int32_t> ids;
    const auto it = ids.constFind(name);
    if (it != ids.constEnd())
        return it.value();
    const std::int32_t id = QEvent::registerEventType();
    ids.insert(name, id);
    return id;
}

std::uint16_t digitSetting(const QString& name, const QString& def) {
    // StrToInt throws on text that is not a whole number. The cast to 16 bits wraps values out of
    // range: "-1" becomes 65535.
    return static_cast<std::uint16_t>(
        zv::StrToInt(MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("Default"), name, def)));
}

// The value as text inside the pattern's quoted literal.
QString patternText(const QString& value) {
    // SqlEscapeLiteral prepares the value for the quoted literal of the dialect that dialectKind
    // names; ReadSQLIntf sets dialectKind.
    QString text = zv::SqlEscapeLiteral(dialectKind, value);
    if (dialectKind == zv::TDriverKind::MySql) // LIKE escapes with a backslash even without string escapes
        text.replace(u'\\', QStringLiteral("\\\\"));
    return text;
}

QString compareCmd(const QString& begins, const QString& contains, const QString& ends,
                   const QString& fieldName, const QString& value, bool matchCase, std::int32_t kind) {
    // A blank value gives an empty string, so the caller can leave the condition out altogether.
    if (TZuvelString::Empty(zv::TVariant(value)))
        return QString();
    // Any kind other than 0 or 1 selects the ends-with pattern; kind 5, for example, acts as
    // ends-with.
    const QString& pattern = kind == 0 ? begins : kind == 1 ? contains : ends;
    // The pattern's first placeholder takes the field wrapped in the match-case format, and the
    // second takes the value, first prepared by SQLCharFormat and then escaped.
    const QString text =
        Format(pattern, {SQLFieldFormat(fieldName, matchCase), patternText(SQLCharFormat(value, matchCase))});
    // The dialect writes the LIKE wildcard as the <WILDCARD> marker. The marker becomes "%" only
    // here, after Format has run, so Format never sees that "%".
    return TZuvelString::ChangeString(text, QStringLiteral("<WILDCARD>"), QStringLiteral("%"));
}

} // namespace

// Startup values used until ReadSQLIntf runs; they match the defaults in kDialectKeys.
QString SQLDateFormat = QStringLiteral("MM/DD/YYYY");
QString SQLDateTimeFormat = QStringLiteral("MM/DD/YYYY HH:MM:SS");
QString SQLDateDelimiter = QStringLiteral("'");
QString SQLMatchCaseFormat = QStringLiteral("'%S'");
QString SQLNotMatchCaseFormat = QStringLiteral("'%S'");
QString SQLCompareBegining;
QString SQLCompareBetween;
QString SQLCompareEnding;
QString SQLConcat2Format;
QString SQLConcat3Format;
QString SQLNotBegining;
QString SQLNotBetween;
QString SQLNotEnding;
QString TablePrefix;
QString TableCase;
QString SQLServerDateTime;
QString SQLBaht = QStringLiteral("MONEY");
QString SQLDate = QStringLiteral("DATETIME");
QString SQLTime = QStringLiteral("DATETIME");
QString SQLDateTime = QStringLiteral("DATETIME");
QString SQLGraphic = QStringLiteral("IMAGE");
QString SQLText = QStringLiteral("VARCHAR(8000)");
QString SQLCompareNumEqual = QStringLiteral("(CAST(%s AS NUMERIC(16,4)) = CAST(%s AS NUMERIC(16,4)))");
QString SQLCompareNumNotEqual = QStringLiteral("(CAST(%s AS NUMERIC(16,4)) <> CAST(%s AS NUMERIC(16,4)))");
QString SQLCompareNum2DecPt = QStringLiteral("(CAST(%s AS NUMERIC(16,2)) <> %s)");
// Stays 0, meaning no month names, until ReadSQLIntf finds a month word in the date format.
std::int32_t SQLMonthNameFormat = 0;

// ---- connection information

void ReadDbmsConnectInfo(const QString& AliasName) {
    // On the first run a new GUID is made and written under Default\UserGuid; later runs read that
    // stored value back.
    const QString guid = MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("Default"),
                                                             QStringLiteral("UserGuid"), QString());
    if (guid.isEmpty()) {
        ZuvelCurrentGuid = GetGuid();
        MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"), QStringLiteral("UserGuid"),
                                             ZuvelCurrentGuid);
    } else {
        ZuvelCurrentGuid = guid;
    }

    // The file name is matched with letter case ignored, inside the product data folder.
    const QString aliasFile =
        zv::FindFileNoCase(MyZuvelRegistry->GetZuvelAppDataPath() + QStringLiteral("ZConnect.TXT"));
    bool found = false;
    if (QFileInfo(aliasFile).isFile()) {
        zv::TClientDataSet aliases;
        aliases.LoadFromFile(aliasFile);
        aliases.First();
        while (!aliases.Eof()) {
            // Takes the first row whose Alias_Name equals the requested name exactly, letter case
            // included.
            if (aliases.FieldByName(QStringLiteral("Alias_Name")).AsString() == AliasName) {
                ZuvelDataBaseName = aliases.FieldByName(QStringLiteral("Alias_Name")).AsString();
                ZuvelAliasName = aliases.FieldByName(QStringLiteral("Alias_Alias")).AsString();
                // When the alias is not a known connection, the loop ends with found still false,
                // so the error box is shown. The two names set just above stay set.
                if (!Isdbx(ZuvelAliasName))
                    break;
                const QString logFile = aliases.FieldByName(QStringLiteral("Alias_LogFile")).AsString();
                ZuvelPosDataDir = aliases.FieldByName(QStringLiteral("Alias_PosB_Dir")).AsString();
                ZuvelPackPosDDir = aliases.FieldByName(QStringLiteral("Alias_PosH_Dir")).AsString();
                ZuvelPackDir = aliases.FieldByName(QStringLiteral("Alias_Pack_Dir")).AsString();
                ZuvelReportDir = aliases.FieldByName(QStringLiteral("Alias_Rpt_Dir")).AsString();
                // documentFolder reads ZuvelAliasName, so it has to run after the alias is set
                // above.
                ZuvelDocumentDir =
                    documentFolder(aliases.FieldByName(QStringLiteral("Alias_Doc_Dir")).AsString());
                // "/data/log/Shop.Log" gives the folder "/data/log/" and the table name
                // "Shop.Log". With no "/", slash is -1: the whole text becomes the table name and
                // the folder is empty.
                const qsizetype slash = logFile.lastIndexOf(u'/');
                ZuvelLogTableName = logFile.mid(slash + 1);
                ZuvelLogDatabaseName = logFile.left(slash + 1);
                // Runs after every folder and log name has been set, because it creates the log
                // folder.
                readConnectionSettings();
                found = true;
                break;
            }
            aliases.Next();
        }
    } else {
        // Without a connection table, every folder is the program folder and the log is named
        // after the program: "zuvel" gives "zuvel.Log".
        const QString folder = programFolder();
        const QString logFile =
            Format(QStringLiteral("%s%s.Log"), {folder, withoutExtension(programFileName())});
        ZuvelLogTableName = QFileInfo(logFile).fileName();
        ZuvelLogDatabaseName = folder;
        ZuvelPosDataDir = folder;
        ZuvelPackPosDDir = folder;
        ZuvelPackDir = folder;
        ZuvelReportDir = folder;
        ZuvelDocumentDir = folder;
        ZuvelDataBaseName = AliasName;
        ZuvelAliasName = AliasName;
        readConnectionSettings();
        found = true;
    }

    // Reached when no row matches, and when the matching row's alias is not a usable connection.
    if (!found) {
        const QString text = QStringLiteral("ไม่พบวิธีการติดต่อฐานข้อมูล %s\r\n"
                                            "แฟ้ม : %s\r\n"
                                            "โปรดเข้าเมนูแก้ไขคุณสมบัติฐานข้อมูล\r\n"
                                            "จากนั้นทำการแก้ไขให้มีฐานข้อมูลที่ต้องการ\r\n"
                                            "ก่อนการทำงานโดยโปรแกรมนี้");
        // The alias name and the searched file path fill the two placeholders in turn.
        zv::MessageDlg(Format(text, {AliasName, aliasFile}), zv::mtError, zv::mbOK);
    }
}

void ClearDBMSConnectInfo() {
    ZuvelUserKey = 0;
    ZuvelUserLevel = 0;
    ZuvelUserPosn = 0;
    // Only the strings listed here are cleared; a new connection global has to be added to this
    // list to be reset.
    for (QString* text :
         {&ZuvelDataBaseName, &ZuvelAliasName, &ZuvelLoginName, &ZuvelLoginPassword, &ZuvelLogDatabaseName,
          &ZuvelLogTableName, &ZuvelAliasTradeName, &ZuvelPosDataDir, &ZuvelPackPosDDir, &ZuvelPackDir,
          &ZuvelReportDir, &ZuvelDocumentDir, &ZuvelComputerName, &ZuvelWindowsUserName, &ZuvelDbFileName,
          &ZuvelProductName, &ZuvelDataBaseIni})
        text->clear();
}

QString SetDecimalDigit(const QString& Mask, std::uint16_t Digits) {
    // "###########0." with 2 digits gives "###########0.00", and with 0 digits gives
    // "###########0.". A mask without "." gives just the zeros, which is empty for 0 digits.
    const qsizetype point = Mask.indexOf(u'.');
    const QString zeros = TZuvelString::Replicate(u'0', Digits);
    return point < 0 ? zeros : Mask.left(point + 1) + zeros;
}

QString SetZeroDigit(std::uint16_t Digits) {
    return SetDecimalDigit(QStringLiteral("0."), Digits);
}

void SetEditMaskAndFormatStr() {
    // The second argument is the default used when the registry has no value.
    QtyDigit = digitSetting(QStringLiteral("QtyDigit"), QStringLiteral("4"));
    UPrcDigit = digitSetting(QStringLiteral("UPrcDigit"), QStringLiteral("2"));
    BahtDigit = digitSetting(QStringLiteral("BahtDigit"), QStringLiteral("2"));
    WeightDigit = digitSetting(QStringLiteral("WeightDigit"), QStringLiteral("3"));

    ExePath = programFolder();
    // Prefixes whatever ApplicationHelpFile holds at the time, so each call adds ExePath in front
    // once more.
    ApplicationHelpFile = Format(QStringLiteral("%s%s"), {ExePath, ApplicationHelpFile});

    BaseLanguage = 0;
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        // The true argument creates the key when it is missing. The value is named by the
        // program's full path, and only the exact text "EN" switches the language base.
        if (reg.OpenKey(QStringLiteral("Software\\Borland\\Locales"), true) &&
            reg.ReadString(ExePath + programFileName()) == u"EN")
            BaseLanguage = 30000;
    } catch (const std::exception&) {
        // registry errors leave the default
    }

    YearBase = TZuvelWin32::SysYearOffset();

    const QString dataPath = MyZuvelRegistry->GetZuvelAppDataPath();
    // A Temp folder is made inside the product data folder; if it cannot be created, forceFolder
    // throws and the rest of this setup does not run.
    forceFolder(Format(QStringLiteral("%sTemp/"), {dataPath}));

    ScreencamPath = MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("Default"),
                                                        QStringLiteral("ScreencamPath"), QString());
    ZuvelAppDataPath = dataPath;

    // All five arrays share one index order: quantity, unit price, baht, weight, percent.
    const std::uint16_t digits[5] = {QtyDigit, UPrcDigit, BahtDigit, WeightDigit, PercentDigit};
    QString* const editMasks[5] = {&editQtyEditMask, &editUPrcEditMask, &editBahtEditMask,
                                   &editWeightEditMask, &editPercentEditMask};
    QString* const displayMasks[5] = {&dsplQtyEditMask, &dsplUPrcEditMask, &dsplBahtEditMask,
                                      &dsplWeightEditMask, &dsplPercentEditMask};
    QString* const zeroMasks[5] = {&ZeroQtyEditMask, &ZeroUPrcEditMask, &ZeroBahtEditMask,
                                   &ZeroWeightEditMask, &ZeroPercentEditMask};
    QString* const formats[5] = {&dsplQtyFmtStr, &dsplUPrcFmtStr, &dsplBahtFmtStr, &dsplWeightFmtStr,
                                 &dsplPercentFmtStr};
    // With 2 baht digits, the edit mask for baht becomes "###########0.00".
    for (int i = 0; i < 5; ++i)
        *editMasks[i] = SetDecimalDigit(QStringLiteral("###########0."), digits[i]);
    for (int i = 0; i < 5; ++i)
        *displayMasks[i] = SetDecimalDigit(QStringLiteral("###,###,###,##0."), digits[i]);
    // Appended after the loop, because the loop overwrites every display mask.
    dsplPercentEditMask += u'%';
    for (int i = 0; i < 5; ++i)
        *zeroMasks[i] = SetZeroDigit(digits[i]);
    for (int i = 0; i < 5; ++i)
        *formats[i] = Format(QStringLiteral("%%12.%dn"), {static_cast<int>(digits[i])});
    // Appended in its doubled form, so a later Format of this string prints one "%" after the
    // number.
    dsplPercentFmtStr += QStringLiteral("%%");
    // Negative baht amounts are shown in brackets: "(%12.2n)" for 2 digits.
    dsplMinusBahtFmtStr = u'(' + dsplBahtFmtStr + u')';

    const QString traceFile = zv::FindFileNoCase(ExePath + QStringLiteral("Ztrace.ini"));
    // Without a Ztrace.ini file, ZTrace keeps its earlier value.
    if (QFileInfo(traceFile).isFile())
        ZTrace = zv::TIniFile(traceFile).ReadBool(QStringLiteral("Config"), QStringLiteral("Trace"), false);
}

void SetDefaultDateTimeFormat() {
    // Returns the same id on every call, because registerMessage caches it by name.
    msgZuvelRefresh = registerMessage(QStringLiteral("ZuvelRefresh"));
    ZuvelMinDate = zv::EncodeDate(2000, 1, 1);
    zv::TFormatSettings& fs = zv::FormatSettings();
    fs.ShortTimeFormat = QStringLiteral("hh:nn ampm");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss ampm");
    fs.TimeAMString = QStringLiteral("am");
    fs.TimePMString = QStringLiteral("pm");
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, mmmm dd, yyyy");
    // The settings are never taken over from the system locale here, so nothing more to switch off.
}

// ---- SQL dialect and literals

void ReadSQLIntf(const QString& TradeName) {
    // The error box shows the expected path, not the result of the lookup that ignores letter
    // case.
    const QString builtName = GetZuvelProgramPath() + QStringLiteral("SqlIntf.ini");
    const QString fileName = zv::FindFileNoCase(builtName);
    if (!QFileInfo(fileName).isFile())
        zv::MessageDlg(Format(rstrFileNotFoundInfo, {builtName}), zv::mtError, zv::mbOK);

    const QString trade = TradeName.isEmpty() ? ZuvelAliasTradeName : TradeName;
    // A trade name "X" selects the section "DATABASE.X".
    const QString section = Format(QStringLiteral("DATABASE.%S"), {trade});
    const zv::TIniFile ini(fileName);
    for (const DialectKey& k : kDialectKeys)
        *k.global = ini.ReadString(section, QLatin1String(k.key), QString::fromUtf16(k.def));
    // Upper-cased once here, so the month word is replaced in the text that FormatDateTime
    // receives.
    SQLDateFormat = zv::UpperCase(SQLDateFormat);
    for (int i = 0; i < 4; ++i) {
        const QString word = QString::fromUtf16(kMonthWords[i]);
        if (SQLDateFormat.contains(word, Qt::CaseInsensitive)) {
            // Only the first word found counts: "DD-ESMONTH-YYYY" becomes "DD-?-YYYY" with form 1.
            SQLDateFormat = TZuvelString::ChangeString(SQLDateFormat, word, QStringLiteral("?"));
            SQLMonthNameFormat = i + 1;
            break;
        }
    }
    // Set last; patternText reads it when it writes values into LIKE patterns.
    dialectKind = zv::DriverKindOf(trade);
}

QString SQLFieldFormat(const QString& FieldName, bool MatchCase) {
    // The field name fills the chosen pattern's placeholder.
    return Format(MatchCase ? SQLMatchCaseFormat : SQLNotMatchCaseFormat, {FieldName});
}

QString SQLCharFormat(const QString& Value, bool MatchCase) {
    // With "  abc  ", match case gives "  abc" and no match case gives "ABC".
    return MatchCase ? zv::TrimRight(Value) : zv::UpperCase(zv::Trim(Value));
}

QString SQLCompareCmd(const QString& FieldName, const QString& Value, bool MatchCase, std::int32_t Kind) {
    return compareCmd(SQLCompareBegining, SQLCompareBetween, SQLCompareEnding, FieldName, Value, MatchCase,
                      Kind);
}

QString SQLNotCmd(const QString& FieldName, const QString& Value, bool MatchCase, std::int32_t Kind) {
    return compareCmd(SQLNotBegining, SQLNotBetween, SQLNotEnding, FieldName, Value, MatchCase, Kind);
}

QString SQLNumEqual(const QString& A, const QString& B) {
    return Format(SQLCompareNumEqual, {A, B});
}

QString SQLNumNotEqual(const QString& A, const QString& B) {
    return Format(SQLCompareNumNotEqual, {A, B});
}

QString SQLNumNot2DecPt(const QString& A) {
    // The same expression goes into both placeholders; with the default pattern this gives
    // "(CAST(A AS NUMERIC(16,2)) <> A)".
    return Format(SQLCompareNum2DecPt, {A, A});
}

QString DateTimeToSQLDate(zv::TDateTime Value) {
    QString text = zv::FormatDateTime(SQLDateFormat, Value);
    // In forms 1 to 4, the "?" left by ReadSQLIntf is replaced with the month's name; in form 0,
    // the text stays as FormatDateTime wrote it.
    if (SQLMonthNameFormat >= 1 && SQLMonthNameFormat <= 4) {
        int year = 0;
        int month = 0;
        int day = 0;
        zv::DecodeDate(Value, year, month, day);
        text.replace(u'?', QString::fromUtf16(kMonthNames[SQLMonthNameFormat - 1][month - 1]));
    }
    // The delimiter goes on both sides; with the default "'", the result is a quoted literal.
    return SQLDateDelimiter + text + SQLDateDelimiter;
}

QString DateTimeToSQLDateTime(zv::TDateTime Value) {
    // Month names are not put in here; only the plain date-time format and the delimiters are
    // used.
    return SQLDateDelimiter + zv::FormatDateTime(SQLDateTimeFormat, Value) + SQLDateDelimiter;
}
