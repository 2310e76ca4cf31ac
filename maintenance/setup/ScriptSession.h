#pragma once
// A script's own session rules as it sets them statement by statement (sql_mode, character sets,
// the user variables that carry them), foreseen from its text so that the next statement can be
// read as the server's client reads it; the runner learns the backslash and quoting rule from the
// server after each statement and reads on from there when the two differ. Each statement goes to
// the server as written, its bytes as the file holds them.

#include <QMap>
#include <QString>
#include <optional>

// How a script's text is read: Plain as SQLite and Firebird read it ('...', "..." and `...`
// without escapes, "--" comments); MariaDB as its own client and server read it ("#" and "-- "
// comments, "/*!NNNNN ... */" statement text, backslash escapes unless sql_mode has
// NO_BACKSLASH_ESCAPES, "..." a name under ANSI_QUOTES).
enum class TScriptDialect { Plain, MariaDb };

struct TScriptRules {
    TScriptDialect Dialect = TScriptDialect::Plain;
    int ServerVersion = 0;  // MariaDB: 101119 for 10.11.19; "/*!NNNNN" above it is a comment
    bool TextIsUtf8 = true; // the file goes as its bytes (else it is read as code page 874)
    QString SqlMode;        // the script's sql_mode, upper case, names joined by ","
    QString GlobalSqlMode;  // what DEFAULT and @@GLOBAL.sql_mode give
    QString ClientCharset = QStringLiteral("utf8mb4");
    QString ConnectionCharset = QStringLiteral("utf8mb4");
    QString ResultsCharset = QStringLiteral("utf8mb4");
    QString CollationConnection = QStringLiteral("utf8mb4_unicode_ci");
    QString DatabaseCharset = QStringLiteral("utf8mb4"); // what SET CHARACTER SET gives the connection
    // User variables the script set (lower case names): their text, or nullopt when it cannot
    // be known before running.
    QMap<QString, std::optional<QString>> Variables;

    bool MariaDb() const { return Dialect == TScriptDialect::MariaDb; }
    // A backslash escapes the next character in quoted text.
    bool BackslashEscapes() const;
    // "..." is a name, not a text.
    bool AnsiQuotes() const;
};

// A byte 0x80..0xFF of a script file that is not part of valid UTF-8 stands in its text as the lone
// surrogate U+DC80 + (byte - 0x80), which no character of a UTF-8 file can be.
constexpr char16_t kScriptRawByte = 0xDC80;
bool IsScriptRawByte(QChar c);

// The bytes the statement's text stands for: on the file's bytes (TextIsUtf8) its UTF-8 with the
// raw bytes as they were. A file of code page 874 goes in that code page, but on MariaDB a quoted
// text holding a character of the code page that tis620 lacks (…, “ ”, €, NBSP) goes as a utf8mb4
// text of its characters; on SQLite the text goes as UTF-8.
QByteArray ScriptStatementBytes(const QString& statement, const TScriptRules& rules);

// The rules a script starts with on a MariaDB session: the session's sql_mode, without
// NO_BACKSLASH_ESCAPES unless the server's own default has it (the connection adds it for its own
// literals; a script run by the server's client starts without it), the client's character set
// utf8mb4 for a file that goes as its bytes, tis620 for one of code page 874.
TScriptRules MariaDbScriptRules(const QString& globalSqlMode, const QString& sessionSqlMode,
                                const QString& version, const QString& databaseCharset, bool textIsUtf8);

struct TScriptSessionStatement {
    QString Text;          // what the session runs: the statement as written; empty for comments only
    TScriptRules After;    // the script's rules after the statement, as far as its text tells them
    QString Problem;       // not empty: the statement cannot be run as the script means it (Thai)
    QString Verb;          // the statement's first word, upper case
    bool AsWritten = true; // every statement goes as written under the script's own rules
    // It may change sql_mode in a way its text does not tell (an expression, SET GLOBAL, CALL,
    // EXECUTE): what follows may read otherwise once the server has run it.
    bool Unforeseen = false;
};

// The statement (a whole statement without its terminator) under the rules in force before it.
TScriptSessionStatement ScriptStatementForSession(const QString& statement, const TScriptRules& before);

// The rules to read a statement as the session runs it (TScriptStatement::SessionText): the
// script's own, as the session runs it as written.
TScriptRules SessionReadingRules(const TScriptRules& scriptRules, bool asWritten = true);

// The rules after the server reported its backslash and quoting rules (SERVER_STATUS_
// NO_BACKSLASH_ESCAPES, SERVER_STATUS_ANSI_QUOTES): sql_mode gains or loses what tells them.
TScriptRules ScriptRulesAsServer(const TScriptRules& rules, bool noBackslashEscapes, bool ansiQuotes);
