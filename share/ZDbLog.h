#pragma once
// The database log: one line per event (who, on which computer), in a text file per alias that
// rolls over monthly, and free trace lines in a file of the program folder.

#include <QString>
#include <QStringList>

class QObject;

// The log file is ZuvelLogDatabaseName + ZuvelLogTableName; its month marker is the registry
// value LogFile\<ZuvelAliasName>\CurrentLog.
class TZuvelDbLog {
public:
    // One line: "dd/mm/yyyy hh:mm f1 f2 computer login f3 message", line breaks as blanks.
    static void WriteLogFile(QObject* Owner, const QString& Field1, const QString& Field2,
                             const QString& Field3, const QString& Msg);
    // One line per item, each with a fresh time.
    static void WriteLogFile(QObject* Owner, const QString& Field1, const QString& Field2,
                             const QString& Field3, const QStringList& Msg);
    // One line "time computer login field message" appended to <program folder>/FileName.
    static void WriteTraceFile(const QString& FileName, const QString& Field, const QString& Msg);

    // The archive name of a closed month: <folder><YYYYMM><serial, two digits at least>.log, the
    // first serial from 00 whose file does not exist.
    static QString ArchiveFileName(const QString& folder, const QString& month);
};

// The process-wide reference (the methods use no instance state).
extern TZuvelDbLog* ZuvelDbLog;
