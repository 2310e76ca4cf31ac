#pragma once
// Saving an alias's Access database file as a zip archive before a risky step.

#include <QString>

// Asks whether to save the alias's database file first and does so; false when there is no file,
// the operator says No, or the archive could not be written. Nothing is thrown.
bool ExecBackupMDB(const QString& AliasName);
// Zips the file without asking; true and the archive's name when it was written.
bool BackupMDBByMDBName(const QString& CompanyName, const QString& DatabaseFile, QString& ZipName);
