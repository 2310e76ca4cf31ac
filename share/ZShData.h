#pragma once
// Process-wide state shared by every program and package: the database in use, the user, the
// folders, the number formats, and the SQL dialect of the connected DBMS with the routines that
// build SQL fragments from it. Main thread only; plain variables without locks.

#include "platform/core/DateTime.h"

#include <QString>
#include <cstdint>

// ---- connection and user (empty or 0 until ReadDbmsConnectInfo)
extern QString ZuvelDataBaseName;    // the alias name as found, or the name given
extern QString ZuvelAliasName;       // connection name of DConnect.ini
extern QString ZuvelAliasTradeName;  // trade name of that connection
extern QString ZuvelAliasDriverName; // stays empty
extern QString ZuvelLoginName;
extern QString ZuvelLoginPassword;
extern QString ZuvelDbFileName; // database file of a file-based connection
extern QString ZuvelGenkeyServer;
extern bool ZuvelGenkeyEnable;
extern QString ZuvelLogDatabaseName; // folder of the database log, with a trailing "/"
extern QString ZuvelLogTableName;    // file name of the database log
extern QString ZuvelPosDataDir;
extern QString ZuvelPackPosDDir;
extern QString ZuvelPackDir;
extern QString ZuvelReportDir;
extern QString ZuvelDocumentDir; // <base>/<alias>/
extern QString ZuvelComputerName;
extern QString ZuvelWindowsUserName;
extern QString ZuvelProductName;
extern QString ZuvelDataBaseIni; // <program folder>/Structure/DataBase.ini
extern QString ZuvelCurrentGuid; // this user's GUID text (registry Default\UserGuid)
extern QString ZuvelUserName;
extern std::int32_t ZuvelUserKey;
extern std::int32_t ZuvelUserLevel;
extern std::int32_t ZuvelUserPosn; // position for access rights; 0 means unrestricted
extern QString ZuvelCurrentkey;    // stays empty
extern QString ZuvelDataBaseGuid;  // stays empty

// ---- folders and environment
extern QString ExePath;          // the program folder with a trailing "/"
extern QString ZuvelAppDataPath; // the product data folder
extern QString ScreencamPath;
extern QString DefaultHelpPath; // stays empty
extern bool UseLastWL;          // stays false
// Era offset added to Christian years for display: 543 under the Thai calendar, else 0
// (ZUVEL_THAI_CALENDAR, else the locale). Set at load and by SetEditMaskAndFormatStr.
extern std::int32_t YearBase;
extern std::int32_t BaseLanguage; // 30000 when the program's locale override is "EN", else 0
extern bool ZTrace;               // trace switch of Ztrace.ini
extern zv::TDateTime ZuvelMinDate;
extern std::int32_t msgZuvelRefresh;
// The application's help file name; SetEditMaskAndFormatStr puts ExePath in front of it.
extern QString ApplicationHelpFile;

// ---- number formats
extern std::uint16_t QtyDigit;
extern std::uint16_t UPrcDigit;
extern std::uint16_t BahtDigit;
extern std::uint16_t WeightDigit;
extern std::uint16_t PercentDigit;
extern std::uint16_t SkuNmFmt;
extern std::uint16_t SkuEqFmt;
extern std::uint16_t UDscRnd;
extern std::uint16_t TDscRnd;
extern std::int32_t ArprbCtrlXVat;
extern std::int32_t ArprbCtrlIVat;

extern QString editQtyEditMask, editUPrcEditMask, editBahtEditMask, editWeightEditMask, editPercentEditMask;
extern QString dsplQtyEditMask, dsplUPrcEditMask, dsplBahtEditMask, dsplWeightEditMask, dsplPercentEditMask;
extern QString ZeroQtyEditMask, ZeroUPrcEditMask, ZeroBahtEditMask, ZeroWeightEditMask, ZeroPercentEditMask;
extern QString dsplQtyFmtStr, dsplUPrcFmtStr, dsplBahtFmtStr, dsplWeightFmtStr, dsplPercentFmtStr;
extern QString dsplMinusBahtFmtStr;

// ---- SQL dialect (SqlIntf.ini); the built-in defaults until ReadSQLIntf reads a file
extern QString SQLDateFormat;
extern QString SQLDateTimeFormat;
extern QString SQLDateDelimiter;
extern QString SQLMatchCaseFormat;
extern QString SQLNotMatchCaseFormat;
extern QString SQLCompareBegining;
extern QString SQLCompareBetween;
extern QString SQLCompareEnding;
extern QString SQLConcat2Format;
extern QString SQLConcat3Format;
extern QString SQLNotBegining;
extern QString SQLNotBetween;
extern QString SQLNotEnding;
extern QString TablePrefix;
extern QString TableCase;
extern QString SQLServerDateTime;
extern QString SQLBaht;
extern QString SQLDate;
extern QString SQLTime;
extern QString SQLDateTime;
extern QString SQLGraphic;
extern QString SQLText;
extern QString SQLCompareNumEqual;
extern QString SQLCompareNumNotEqual;
extern QString SQLCompareNum2DecPt;
// 0 none, 1 English short, 2 English long, 3 Thai short, 4 Thai long month names.
extern std::int32_t SQLMonthNameFormat;

// ---- connection information
// Looks the alias up in ZConnect.TXT of the product data folder (or takes the name as it is
// when there is no such file) and fills the connection globals and the SQL dialect. An alias
// that cannot be used is reported in an error box. Throws when a folder cannot be created.
void ReadDbmsConnectInfo(const QString& AliasName);
// Empties the connection globals (not ZuvelUserName, the key-server globals, ZuvelCurrentGuid).
void ClearDBMSConnectInfo();
// Reads the digit settings and the environment, then rebuilds the masks and formats. A digit
// setting that is not a whole number throws EConvertError; folders that cannot be created throw.
void SetEditMaskAndFormatStr();
// The mask up to and including its first ".", then digits zeros (the zeros alone without ".").
QString SetDecimalDigit(const QString& Mask, std::uint16_t Digits);
// "0." followed by digits zeros.
QString SetZeroDigit(std::uint16_t Digits);
// Fixes the program's date and time formats and registers the refresh message.
void SetDefaultDateTimeFormat();

// ---- SQL dialect and literals
// Reads section DATABASE.<trade name> (empty: ZuvelAliasTradeName); a missing file is reported
// in an error box and every key then takes its default.
void ReadSQLIntf(const QString& TradeName);
QString SQLFieldFormat(const QString& FieldName, bool MatchCase);
// Match case: trailing blanks removed; otherwise trimmed and upper-cased. Not quoted.
QString SQLCharFormat(const QString& Value, bool MatchCase);
// The dialect's begins-with (kind 0), contains (1) or ends-with (other) condition; empty for a
// blank value or an empty pattern. The value is written into the pattern's quoted literal as
// text the database cannot read past (quotes doubled; on MariaDB, whose LIKE takes a backslash
// as its escape character, backslashes doubled); "%" and "_" in it stay wildcards.
QString SQLCompareCmd(const QString& FieldName, const QString& Value, bool MatchCase, std::int32_t Kind);
// The same with the negated patterns.
QString SQLNotCmd(const QString& FieldName, const QString& Value, bool MatchCase, std::int32_t Kind);
QString SQLNumEqual(const QString& A, const QString& B);
QString SQLNumNotEqual(const QString& A, const QString& B);
QString SQLNumNot2DecPt(const QString& A);
// Date literal with the dialect's delimiters, month names where the dialect asks for them.
QString DateTimeToSQLDate(zv::TDateTime Value);
QString DateTimeToSQLDateTime(zv::TDateTime Value);
