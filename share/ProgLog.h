#pragma once
// Append-only program trace log: one time-stamped line per call.

#include <QString>

class TZuvelProgLog {
public:
    // An empty name means the running program's name with ".log" in the product data folder; a name
    // without a folder lies in that folder; a name with a folder is taken as it is.
    explicit TZuvelProgLog(const QString& fileName);

    // Appends "dd/mm/yyyy hh:nn:ss text" and CR LF, creating the folder and the file when missing.
    // A line that cannot be written is lost without a word.
    void WriteLogFile(const QString& text);
    // Deletes the log file.
    void Clear();

private:
    QString m_fileName;
};

// Appends one line to the log named by fileName (as the constructor takes it).
void TraceLog(const QString& text, const QString& fileName);
// Deletes that log; a missing file is no error.
void DeleteTraceLog(const QString& fileName);
// Opens that log with the desktop's default application.
void ShowTraceLog(const QString& fileName);
