#pragma once
// libZvzcds20.so: zip archives of files and of tables saved as data packets. Loaded by name
// from the program folder (see zip/LinkZip.h); every entry has C linkage, reports failure by its
// result and lets no exception out.
//
// Archive entry names are plain relative paths: an entry that is absolute, holds a ".." part, a
// backslash, a drive letter or a NUL, or is a symbolic link, makes the whole archive refused.

#include <QString>
#include <QStringList>

namespace zv {
class TSQLConnection;
}

#define ZVZCDS_EXPORT __attribute__((visibility("default")))

extern "C" {

// Saves tables into a new archive, one data packet per table.
//  Tables:     the tables to save (plain identifiers), each read with "SELECT * FROM <table>".
//  EntryNames: the entry name of each table, by position; a missing or empty one gives
//              "<TABLE>.cds" (the table upper-cased).
//  SkipMissing: a listed table that does not exist is left out instead of failing the call.
// The archive is written to a temporary file beside it and renamed over the archive name only
// when complete. True: the archive was written.
ZVZCDS_EXPORT bool ExecSaveToCdsZip(zv::TSQLConnection* Conn, const QStringList* Tables,
                                    const QStringList* EntryNames, const QString* ArchiveName,
                                    bool SkipMissing);

// Appends the rows of data packets in the archive to tables, all in one transaction (rolled back
// when any table fails).
//  Tables: the tables to restore, each from the entry "<TABLE>.cds" (letter case ignored); an
//          empty list restores every ".cds" entry into the table named by the entry.
ZVZCDS_EXPORT bool ExecRestoreFromCdsZip(zv::TSQLConnection* Conn, const QStringList* Tables,
                                         const QString* ArchiveName);

// Unpacks every entry under TargetFolder (created when missing); nothing is unpacked from an
// archive with a refused entry name, nor from one whose entry would pass through or replace a
// symbolic link or a file that stands below TargetFolder. Folders are opened one by one without
// following links and each file is written under a temporary name in its folder and renamed, so
// nothing outside TargetFolder is written.
ZVZCDS_EXPORT bool ExecUnZip(const QString* ArchiveName, const QString* TargetFolder);

// Writes one archive holding the listed files (each under its name without folder) with the
// comment, through a temporary file renamed on success. Two files of the same name are refused:
// no listed file is left out. (So are two entries of one name in any archive written here.)
ZVZCDS_EXPORT bool ExecZipFileListWComment(const QStringList* Files, const QString* ArchiveName,
                                           const QString* Comment);
}

namespace zvzcds {
// The entry name is a plain relative path (see above).
bool IsSafeEntryName(const QString& name);
} // namespace zvzcds
