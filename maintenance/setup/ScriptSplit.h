#pragma once
// Reading an SQL script file into statements: the current terminator (";" at the start, changed
// by a "SET TERM" line that starts a statement outside quoted text, and on MariaDB by the client's
// "DELIMITER" line), "/*" comments (to the end of the line unless closed on it), "//" lines,
// optional section blocks and optional per-DBMS word translation. A terminator counts only outside
// quoted text and comments, so a quoted ";" never ends a statement and a body written under SET
// TERM stays whole; text after a terminator on its line starts the next statement. On MariaDB the
// script is read as the server's own client reads it, under the session rules the script sets as it
// goes (see ScriptSession.h).

#include "maintenance/setup/ScriptSession.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TScriptStatement {
    QStringList Lines;    // the statement's lines, without the terminator
    int EndLine = 0;      // index of the line that ended it
    int FirstLine = 0;    // index of its first line with more than comments
    QString Text() const; // the lines, each followed by CR LF
    TScriptRules Rules;   // the script's rules in force when it starts
    // What the session runs (Text() itself but on MariaDB); empty when the statement only set the
    // script's rules.
    QString SessionText;
    bool SetsMode = false; // SessionText changes the session's sql_mode
    QString Verb;          // its first word, upper case
};

// Word translation: names (upper case) replaced by values, in order.
struct TScriptTranslation {
    QStringList Names;
    QStringList Values;
    bool Active() const { return !Names.isEmpty() || Used; }
    bool Used = false; // a translation ini was given (lines are upper-cased even when empty)
};

// The lines of a script file's bytes, decoded by the one rule for text files (UTF-8 or code page
// 874, decided for the whole file; isUtf8 tells which); CR LF, CR and LF end lines.
QStringList ScriptLines(const QByteArray& bytes, bool* isUtf8 = nullptr);

// Keeps only the lines of the blocks headed "[SECTION]" (upper case compare); with an empty
// section every line stays. fileLines, when given, receives the index in lines of each line kept.
QStringList FilterScriptSection(const QStringList& lines, const QString& section,
                                QList<int>* fileLines = nullptr);

struct TScriptReading {
    std::vector<TScriptStatement> Statements;
    // Set when the script cannot be run as written: why (Thai) and the index of the line. The
    // statements before it are read; nothing of a refused script is to run.
    QString Problem;
    int ProblemLine = -1;
};

// Reads the lines into statements under the rules the script starts with. The script is refused
// (Problem) when text is left after the last terminator, a quote or an executable comment is open
// at the end, or a statement sets a session rule that cannot be known before running or does not
// read its text as the file was read.
TScriptReading ReadSqlScript(const QStringList& lines, const TScriptTranslation& translation,
                             const TScriptRules& rules);

// Splits the lines into statements as SQLite reads them. Text after the last terminator is never
// a statement.
std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation = {});

// The terminator a "SET TERM" line sets: the rest of the line after "SET TERM ", trimmed; a
// trailing current terminator (as in "SET TERM ^ ;") is not part of it.
QString SetTermValue(const QString& line, const QString& current);
