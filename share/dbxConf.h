#pragma once
// Named connections: the shared folders and one setting of one connection of DConnect.ini per
// call. Every routine reads the file's current content, so changes made by the set-up tool are
// seen at once (the ini layer parses it again only when it changed).

#include <QString>
#include <QStringList>
#include <cstdint>

// <common application data>/QZV/Share/, else the program's folder; ends with "/".
QString GetZuvelShareDataPath();
// <program files>/QZV/Share/, else the program's folder; ends with "/".
QString GetZuvelProgramPath();
// The full name of DConnect.ini in the shared data folder.
QString GetDbxConnectFileName();

// The connection names (keys of section dbConnect); the list is emptied first.
void GetConnectNames(QStringList& list);
// TradeName of the connection's section, else its dbConnect value, else "MYSQL"; upper case.
QString GetdbxTradeName(const QString& ConnectionName);
QString GetdbxDriverName(const QString& ConnectionName);
QString GetdbxDriverFunc(const QString& ConnectionName);  // default "getSQLDriverMYSQL"
QString GetdbxLibraryName(const QString& ConnectionName); // default "dbexpmys.dll"
QString GetdbxVendorLib(const QString& ConnectionName);   // default "LIBMYSQL.dll"
// Every line of the connection's section as name=value, in file order; the list is emptied first.
void GetdbxParams(const QString& ConnectionName, QStringList& list);
// What opening a connection takes from its section, from one reading of the file: the values
// the routines above give.
struct TdbxSettings {
    QString TradeName;
    QString DriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList Params;
    QString FileName; // the DConnect.ini read
};
TdbxSettings GetdbxSettings(const QString& ConnectionName);
// The name is listed in dbConnect (a blank name never is).
bool Isdbx(const QString& ConnectionName);
QString GetdbxUserName(const QString& ConnectionName);
QString GetdbxPassword(const QString& ConnectionName);
// The database file of an Access or InterBase/Firebird connection, upper case; else empty.
QString GetdbxFileName(const QString& ConnectionName);
// DriverName is one of the Access kinds ADO, OPENODBCACCESS, DBXMSJETACCESS.
bool IsdbxAccess(const QString& ConnectionName);
// KeyGenEnable upper-cased is "TRUE".
bool NeedGenKey(const QString& ConnectionName);
// KeyGenServer; "127.0.0.1" when missing or blank.
QString GetGenKeyServer(const QString& ConnectionName);
// KeyGenPort; 10023 when missing.
std::int32_t GetGenKeyPort(const QString& ConnectionName);
