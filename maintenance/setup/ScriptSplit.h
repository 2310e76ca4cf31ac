#pragma once
// Reading an SQL script file into statements as the database's own client reads it: the current
// terminator (";" at the start, changed by a "SET TERM" line that starts a statement outside quoted
// text, and on MariaDB by the client's "DELIMITER" line), "//" lines, optional section blocks and
// optional per-DBMS word translation. A terminator counts only outside quoted text and comments.
// On MariaDB a statement is the text its client sends: comments taken out as the client takes them
// out ("#", "-- ", a "--" line at a statement's start, "/* */" over lines), "/*!" and "/*M!" kept
// for the server to read by its version, "\g" ending a statement, under the session rules the
// script sets as it goes (see ScriptSession.h); the client's backslash commands for its own output
// are passed over, "\q" and "\." read as "quit" and "source", the others refuse the script. On SQLite and
// Firebird comments stay in the text ("--" to the end of the line, "/* */" over lines), '', "", `` and [..]
// quote, and with ";" a statement ends where SQLite's own reader takes the input as complete, so a trigger's
// body stays whole; where no statement is begun a line starting with "#" is skipped and one starting with "."
// is the sqlite3 shell's own command (see ReadSqlScript), and a line "go" or "/" stands for ";". A
// statement's lines are joined with LF.

#include "maintenance/setup/ScriptSession.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

struct TScriptStatement {
    QStringList Lines;    // the statement's lines as the client sends them, without the terminator
    int EndLine = 0;      // index of the line that ended it
    int EndColumn = -1;   // index in that line after its terminator; -1: the whole line
    QString Terminator;   // the terminator in force where it ends
    int FirstLine = 0;    // index of its first line with more than comments
    QString Text() const; // the lines joined with LF
    TScriptRules Rules;   // the script's rules in force when it starts
    // What the session runs, as written; empty when the statement is only comments.
    QString SessionText;
    bool AsWritten = true;   // SessionText is as written, to run under Rules
    bool Unforeseen = false; // it may change sql_mode as its text does not tell (TScriptSessionStatement)
    QString Verb;            // its first word, upper case
    // The script's own transaction (BEGIN, START TRANSACTION .. COMMIT, END, ROLLBACK) is open
    // after it.
    bool TransactionOpen = false;
    // What it does to the script's own transaction.
    enum class TTransaction { None, Begin, Commit, Rollback } Transaction = TTransaction::None;
    // The statements the client hands over at once share it (MariaDB: the statements of one text
    // up to the terminator, which the server runs in turn; SQLite: those the shell gathers up to a
    // line's end): after one fails the rest of them do not run.
    int Block = 0;
    // The text of its block after it, up to the terminator (MariaDB; empty for the block's last).
    QString RestOfBlock;
    bool Sourced = false; // it stands in a file the script runs by "source"
};

// Word translation: names (upper case) replaced by values, in order.
struct TScriptTranslation {
    QStringList Names;
    QStringList Values;
    bool Active() const { return !Names.isEmpty() || Used; }
    bool Used = false; // a translation ini was given (lines are upper-cased even when empty)
};

// The lines of a script file's bytes. Lines end at LF; a CR just before it is dropped, any other CR
// stays, as the clients read a file.
struct TScriptText {
    QStringList Lines;
    bool Utf8 = true;      // the file goes as its bytes, else it is read as code page 874
    bool RawBytes = false; // bytes that are not UTF-8 are kept in the lines (kScriptRawByte)
};
// The bytes as UTF-8 (a BOM dropped); a byte that is not part of valid UTF-8 is kept as its raw
// character (kScriptRawByte), to go to the server as the byte it was.
TScriptText ScriptText(const QByteArray& bytes);
// The bytes (a BOM dropped) as code page 874; a byte the code page lacks stays (U+F700 + byte).
TScriptText ScriptTextCp874(const QByteArray& bytes);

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
    // The problem is a command of the client's (a "source" file that cannot be read, a command the
    // runner cannot do): the script is refused whatever the server's rules turn out to be.
    bool CommandProblem = false;
};

// A statement of the script names the client's character set (SET NAMES, SET CHARACTER SET,
// SET CHARSET, also inside "/*!"): its bytes go as they are.
bool ScriptNamesCharset(const TScriptReading& reading);

// The lines of a file a script runs with the mariadb client's "source" (or "\.") or the sqlite3
// shell's ".read", by the name written; nullopt when it cannot be read.
using TScriptSource = std::function<std::optional<QStringList>(const QString& name)>;

// Reads the lines into statements under the rules the script starts with. The script is refused
// (Problem) when text is left after the last terminator, a quote or an executable comment is open
// at the end, or a transaction it begins is not ended. On MariaDB the client's word commands at a
// statement's start are read as it reads them (see ScriptClientCommand): those for its own output
// are passed over, "exit" and "quit" end the file, "source" reads the file through source (none
// given, or a file that cannot be read, refuses the script), "charset" and "\C" give the statement
// SET NAMES of the set named, and a command that would change the client's connection refuses it;
// the sqlite3 shell's ".read", ".quit", ".exit" and its commands for its output likewise. The
// statements of one text up to a terminator other than ";" are split where the server ends them (a
// ";" outside compound statements). term: the terminator in force at the start.
TScriptReading ReadSqlScript(const QStringList& lines, const TScriptTranslation& translation,
                             const TScriptRules& rules, const TScriptSource& source = {},
                             const QString& term = QStringLiteral(";"));

// A line the mariadb client takes for one of its word commands, where no statement is begun: the
// command's name (lower case) and its argument, as the client splits the line (the name up to a
// blank or tab, matched in any case; an argument only for commands that take one). Not one when
// the line holds "\g" or the terminator, unless atTerminator (the client's text up to the
// terminator, which it reads again for a command).
struct TScriptClientCommand {
    QString Name;
    QString Argument;
    bool Valid() const { return !Name.isEmpty(); }
};
TScriptClientCommand ScriptClientCommand(const QString& line, const QString& terminator, bool atTerminator);

// Splits the lines into statements as SQLite reads them. Text after the last terminator is never
// a statement.
std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation = {});

// The terminator a "SET TERM" line sets: the rest of the line after "SET TERM ", trimmed; a
// trailing current terminator (as in "SET TERM ^ ;") is not part of it.
QString SetTermValue(const QString& line, const QString& current);
