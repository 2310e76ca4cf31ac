#pragma once
// A script's own session rules as it sets them statement by statement (sql_mode, character sets,
// the user variables that carry them), and each statement in the form a MariaDB session that keeps
// NO_BACKSLASH_ESCAPES and utf8mb4 runs the same way: the script's quoted texts rewritten to that
// session's quoting, its changes of sql_mode run with NO_BACKSLASH_ESCAPES kept, its changes of
// character set checked against how the file was read and then left out (the text is decoded
// already).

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
    bool TextIsUtf8 = true; // the file was read as UTF-8 (else as code page 874)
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

// A byte 0x80..0xFF of a script file that is not UTF-8 stands in its text as U+EF80 + (byte - 0x80).
constexpr char16_t kScriptRawByte = 0xEF80;
bool IsScriptRawByte(QChar c);

// The rules a script starts with on a MariaDB session: the session's sql_mode, without
// NO_BACKSLASH_ESCAPES unless the server's own default has it (the connection adds it for its own
// literals; a script run by the server's client starts without it), the character set the file
// was read in.
TScriptRules MariaDbScriptRules(const QString& globalSqlMode, const QString& sessionSqlMode,
                                const QString& version, const QString& databaseCharset, bool textIsUtf8);

struct TScriptSessionStatement {
    QString Text;       // what the session runs; empty when the statement only set script rules
    TScriptRules After; // the script's rules after the statement
    QString Problem;    // not empty: the statement cannot be run as the script means it (Thai)
    QString Verb;       // the statement's first word, upper case
    // A statement that makes a procedure, function, trigger or event: Text is as written, to run
    // under the script's own sql_mode, so the routine keeps the mode and the text the client gives it.
    bool AsWritten = false;
    int RawInBinary = 0; // bytes that are not UTF-8 (IsScriptRawByte) inside _binary texts and row values
    int RawInValues = 0; // of those, the ones in texts of an INSERT's rows without _binary
    bool RawOutsideBinary = false; // such a byte stands elsewhere
};

// The statement (a whole statement without its terminator) under the rules in force before it.
// Plain rules give the text unchanged. A _binary text that holds bytes which are not UTF-8, or other
// than ASCII in a file read as code page 874, goes as X'..' of its bytes; so does a text holding
// bytes that are not UTF-8 as a whole value of an INSERT's row, where the script's connection is
// utf8mb4 or utf8mb3.
TScriptSessionStatement ScriptStatementForSession(const QString& statement, const TScriptRules& before);

// The rules to read a statement as the session runs it (TScriptStatement::SessionText): the
// script's rules before it, with the quoting the session keeps (no backslash escapes), unless the
// statement goes as written under the script's own mode.
TScriptRules SessionReadingRules(const TScriptRules& scriptRules, bool asWritten = false);
