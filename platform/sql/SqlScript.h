#pragma once
// Statement boundaries in SQL text: a ";" counts only outside quoted text ('...', "...",
// `...`) and comments (-- to the end of the line, /* ... */).

#include <QString>
#include <QStringList>

namespace zv {

// Where a scan stands; carried from one line to the next.
struct TSqlScanState {
    enum Mode { Code, SingleQuote, DoubleQuote, BackQuote, LineComment, BlockComment };
    Mode mode = Code;
    bool inCode() const { return mode == Code; }
};

// Scans text[from..] and returns the index of the first ";" standing in code, or -1. The state
// is advanced up to that ";" (it stays Code) or to the end of the text; a line comment ends at a
// line break inside the text, or at the end of the text when lineEnds is set.
qsizetype SqlFindStatementEnd(const QString& text, TSqlScanState& state, qsizetype from = 0,
                              bool lineEnds = true);
// Index of the first ";" in code of a single text, or -1.
qsizetype SqlFindStatementEnd(const QString& text);

// True when the text holds nothing but blanks and comments.
bool SqlIsBlankOrComment(const QString& text);

// Splits a script given as lines into statements. Lines are trimmed except where they lie
// inside quoted text; blank lines outside quoted text are skipped. Each ";" in code ends a
// statement, also several on one line; the lines of a statement are joined by CR LF; text left
// after the last ";" is the last statement. Statements of only comments are left out.
QStringList SqlSplitStatements(const QStringList& lines);

// The statement makes MariaDB commit the open transaction on its own: data definition (but
// not of temporary tables), accounts, table locks, transaction control, table maintenance,
// LOAD, FLUSH and the like. Blanks and comments before it are skipped.
bool SqlCommitsImplicitlyOnMariaDb(const QString& statement);

} // namespace zv
