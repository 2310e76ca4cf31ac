#pragma once
// Calls into libZvzcds20.so, loaded from the program folder for each call and unloaded after.
// Every failure (library or entry missing, entry failing) is shown in a message box and gives
// false; no exception leaves a wrapper.

#include <QString>
#include <QStringList>

namespace zv {
class TSQLConnection;
}

// The library's file name in the program folder.
QString ZipPackageName();

bool ExecSaveToCdsZip(zv::TSQLConnection& Conn, const QStringList& Tables, const QStringList& EntryNames,
                      const QString& ArchiveName);
bool ExecRestoreFromCdsZip(zv::TSQLConnection& Conn, const QStringList& Tables, const QString& ArchiveName);
bool ExecUnZip(const QString& ArchiveName, const QString& TargetFolder);
// Two files of the same name (in different folders) are refused with a message before the
// package is loaded.
bool ExecZipFileListWComment(const QStringList& Files, const QString& ArchiveName, const QString& Comment);
