#pragma once
// Reading an SQL script file into statements: the current terminator (";" at the start, changed
// by a "SET TERM" line that starts a statement outside quoted text), "/*" comments to the end of the line,
// "//" lines, optional section blocks and optional per-DBMS word translation. A terminator counts only
// outside quoted text and "--" comments, so a quoted ";" never ends a statement and a body written under SET
// TERM stays whole.

#include <QString>
#include <QStringList>
#include <vector>

struct TScriptStatement {
    QStringList Lines;    // the statement's lines, without the terminator
    int EndLine = 0;      // index of the line that ended it
    QString Text() const; // the lines, each followed by CR LF
};

// Word translation: names (upper case) replaced by values, in order.
struct TScriptTranslation {
    QStringList Names;
    QStringList Values;
    bool Active() const { return !Names.isEmpty() || Used; }
    bool Used = false; // a translation ini was given (lines are upper-cased even when empty)
};

// The lines of a script file's bytes, decoded by the one rule for text files (UTF-8 or code page
// 874, decided for the whole file); CR LF, CR and LF end lines.
QStringList ScriptLines(const QByteArray& bytes);

// Keeps only the lines of the blocks headed "[SECTION]" (upper case compare); with an empty
// section every line stays.
QStringList FilterScriptSection(const QStringList& lines, const QString& section);

// Splits the lines into statements. Text after the last terminator is never a statement.
std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation = {});

// The terminator a "SET TERM" line sets: the rest of the line after "SET TERM ", trimmed; a
// trailing current terminator (as in "SET TERM ^ ;") is not part of it.
QString SetTermValue(const QString& line, const QString& current);
