#pragma once
// The window of a setup command's steps: runs SQL script files statement by statement and loads
// data-packet files into tables, showing the step's label and a progress bar.

#include "maintenance/ShowProg.h"
#include "maintenance/setup/ScriptSplit.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <memory>

class QWidget;

class TfmExecSQLFile {
public:
    explicit TfmExecSQLFile(QWidget* owner = nullptr);
    ~TfmExecSQLFile();
    TfmExecSQLFile(const TfmExecSQLFile&) = delete;
    TfmExecSQLFile& operator=(const TfmExecSQLFile&) = delete;

    // Runs the script; true when every statement ran. Missing files are reported and give
    // false; a script that cannot be run as written (ReadSqlScript) is reported with its line and
    // nothing of it runs; failing statements are reported when ShowErrors and the script goes on
    // after the statements the client sends with it (TScriptStatement::Block); a failing statement
    // inside the script's own transaction rolls the transaction back and the script goes on after
    // its end, the box naming the file's line;
    // Cancel in the error box stops the script, Abort stops it, saves the statement to LastCmd.sql
    // in the temporary folder and asks the application to end. Each statement goes as the file's
    // bytes in a session of the script's own (TSQLConnection::BeginScriptSession): on MariaDB its
    // character set and sql_mode are what the script sets, and the reading goes on under the
    // backslash and quoting rules the server reports after each statement; afterwards the
    // connection's own rules and settings are put back and tables the script locked are unlocked. A
    // transaction the script began and did not end when it stops (Cancel, Abort) is rolled back.
    bool ExecSQLFile(zv::TSQLConnection& Conn, const QString& TradeName, const QString& Section,
                     const QString& TranslateIni, const QString& RepeatIni, const QString& ScriptFile,
                     bool ShowErrors);
    // Appends the data file's rows to the table in one transaction; true when all were written.
    // Missing names and files are reported and give false; a failure while loading rolls the
    // table back and throws to the caller.
    bool LoadCdsFile(zv::TSQLConnection& Conn, const QString& TradeName, const QString& Section,
                     const QString& Table, const QString& KeyName, const QString& DataFile);

    void PutLabel(const QString& Text) { m_progress->PutLabel(Text); }
    void PutFormCaption(const QString& Text) { m_progress->PutFormCaption(Text); }
    void NextStep() { m_progress->NextStep(); }
    void Show() { m_progress->Show(); }
    TfmShowProgress& Progress() { return *m_progress; }
    // The operator chose Abort: the whole run stops.
    bool Aborted() const { return m_aborted; }

private:
    std::unique_ptr<TfmShowProgress> m_progress;
    bool m_aborted = false;
    bool m_cursorSet = false;
};

extern TfmExecSQLFile* fmExecSQLFile;

// The word translation of a translation ini's section named by the trade name; none for an empty
// path.
TScriptTranslation ReadScriptTranslation(const QString& TranslateIni, const QString& TradeName);

// The statements of a script file as ExecSQLFile reads them on the connection, the section
// filter and the translation applied; ProblemLine counts the file's lines, the statements' lines
// those left by the section filter. A file that is UTF-8, or on MariaDB names its character set,
// goes as its bytes; any other is read as code page 874 (ScriptStatementBytes). Throws EInOutError
// when the file cannot be read.
TScriptReading ReadSqlScriptFile(zv::TSQLConnection& Conn, const QString& ScriptFile, const QString& Section,
                                 const TScriptTranslation& Translation);

// One statement of the runner's own (not the script's) run on the connection under its own rules.
// A failure is shown when asked and its message given in Error; the database rolls the statement
// back.
bool RunScriptStatement(zv::TSQLConnection& Conn, const QString& Statement, bool ShowErrors,
                        QString* Error = nullptr);
