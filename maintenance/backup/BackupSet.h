#pragma once
// The backup set: a folder (or a series of removable disks) holding the disk markers
// "Backup.NNN", the information file "ZuvelWin.Ini", one data-packet file per piece of each table
// ("TABLE-NNNN.cds") and the closing markers "Backup.End" or "Backup.Err". File names compare
// without letter case.

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

namespace zv {
class IniDocument;
}

inline const QString kBackupInfoFile = QStringLiteral("ZuvelWin.Ini");
inline const QString kBackupInfoSection = QStringLiteral("BackupInformation");
inline const QString kBackupEndFile = QStringLiteral("Backup.End");
inline const QString kBackupErrFile = QStringLiteral("Backup.Err");

// "Backup." and the disk number in three digits.
QString BackupDiskMarker(int diskNo);
// "<folder><TABLE>-NNNN.cds" with the table upper-cased.
QString BackupTableFile(const QString& folder, const QString& table, int counter);
// The file of that name in the folder, looked up without letter case; empty when absent.
QString FindFileNoCase(const QString& folder, const QString& name);

// Section BackupInformation of ZuvelWin.Ini.
struct TBackupInformation {
    QString DataBaseName;
    QString ProgramVersion;
    QString ThaiCompanyName;
    QString EnglishCompanyName;
    QString UserName;
    QString BackupDate;
    QString BackupTime;
    QString DataID;
    QString DataStamp;
    // "<TABLE>RecordCount" entries: table (upper case) → count; entries that are no
    // non-negative whole number are left out and listed in BadCounts.
    std::map<QString, std::int64_t> RecordCounts;
    QStringList BadCounts;
};
TBackupInformation ReadBackupInformation(const zv::IniDocument& ini);
TBackupInformation ReadBackupInformationFile(const QString& fileName);

// What the names of a set's files say, without opening them.
struct TBackupSetIndex {
    QList<int> Disks; // disk numbers of the markers found, ascending
    bool HasInfo = false;
    bool HasEnd = false;
    bool HasErr = false;
    // table (upper case) → counter → file name as found
    std::map<QString, std::map<int, QString>> TableFiles;
};
// Classifies file names (without folder). A table file is "<name>-<digits>.cds" whose counter
// is at least 1.
TBackupSetIndex IndexBackupFiles(const QStringList& names);

// The outcome of checking a set before anything is restored.
struct TBackupSetCheck {
    bool Ok = false;
    QString Problem;                           // the first fault found, in Thai
    std::map<QString, std::int64_t> TableRows; // rows each listed table must have (its RecordCount)
};
// Checks a set gathered into one folder against the listed tables, from the file names and the
// information file alone: the information file and "Backup.End" present, no "Backup.Err", each
// table's files numbered from 0001 without a gap, and a RecordCount entry for each table with
// files (a table without files must have none or 0). The files' rows are counted and checked
// against TableRows by whoever reads them.
TBackupSetCheck CheckBackupSet(const QString& folder, const QStringList& tables);
// The problem texts of a table whose files cannot be read or whose rows differ from its count.
QString BackupFileUnreadable(const QString& fileName, const QString& error);
QString BackupRowsDiffer(const QString& table, std::int64_t rows, std::int64_t expected);
