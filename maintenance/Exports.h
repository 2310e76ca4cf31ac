#pragma once
// The plain exports of libZvBkupRest22.so, with C linkage.

#include <QString>
#include <cstdint>

namespace zv {
class TSQLConnection;
}

#define ZVBKUP_EXPORT __attribute__((visibility("default")))

extern "C" {

// Sets the shared and company globals from the names, then backs the database up (see
// TZuvelBackup::PerformBackup). True: the backup succeeded.
ZVBKUP_EXPORT bool ExecZuvelBackup(zv::TSQLConnection* Conn, const QString& DataBaseName,
                                   const QString& AliasName, const QString& AliasTradeName,
                                   const QString& UserName, const QString& ThaiCompanyName,
                                   const QString& EngCompanyName, const QString& Prefix,
                                   const QString& CommandIni, const QString& Folder, bool SkipMissingTable,
                                   bool SkipNoBlob, bool NoDiskPrompt);

// Sets the globals, then restores a backup set. True: the set was complete and every table
// file was loaded. Message comes back unchanged.
ZVBKUP_EXPORT bool ExecZuvelRestore(zv::TSQLConnection* Conn, const QString& DataBaseName,
                                    const QString& AliasName, const QString& AliasTradeName,
                                    const QString& UserName, const QString& ThaiCompanyName,
                                    const QString& EngCompanyName, const QString& Prefix,
                                    const QString& CommandIni, const QString& Folder, std::int32_t Mode,
                                    QString& Message);

// The alias's Access database file from its ODBC entry; empty when none. The text stays valid
// until the next call on the same thread.
ZVBKUP_EXPORT const char16_t* ExecMDBName(const QString& AliasName);
ZVBKUP_EXPORT bool ExecCompactMDB(const QString& DatabaseFile);
ZVBKUP_EXPORT bool ExecRepairMDB(const QString& DatabaseFile);
ZVBKUP_EXPORT bool ExecCreateMDB(const QString& DatabaseFile);
ZVBKUP_EXPORT bool ExecBackupMDBByAliasName(const QString& AliasName);
// Zips the file without asking; on success the archive's name goes into ZipName, a buffer of at
// least 129 UTF-16 units: at most 128 characters and a terminating zero.
ZVBKUP_EXPORT bool ExecBackupMDBByMDBName(const QString& CompanyName, const QString& DatabaseFile,
                                          char16_t* ZipName);
}
