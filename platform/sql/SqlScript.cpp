/*
 * Finds where SQL statements end and splits scripts into them, using one character scanner that
 * tracks whether it stands in code, in quoted text or in a comment. SqlFindStatementEnd carries a
 * TSqlScanState across calls, so SqlSplitStatements can feed a script line by line while a quote
 * or block comment spans lines. SqlIsBlankOrComment drops pieces that hold no code. leadingWords
 * reads the first keywords so SqlCommitsImplicitlyOnMariaDb can sort a statement by its opening
 * words.
 */
#include "platform/sql/SqlScript.h"

#include "platform/core/SysUtils.h"

namespace zv {

qsizetype SqlFindStatementEnd(const QString& text, TSqlScanState& state, qsizetype from, bool lineEnds) {
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text.at(i);
        // Past the last character next is a null QChar, so a two-character opener or closer needs
        // both characters inside this text.
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        switch (state.mode) {
        case TSqlScanState::Code:
            if (c == u';')
                return i;
            if (c == u'\'')
                state.mode = TSqlScanState::SingleQuote;
            else if (c == u'"')
                state.mode = TSqlScanState::DoubleQuote;
            else if (c == u'`')
                state.mode = TSqlScanState::BackQuote;
            else if (c == u'-' && next == u'-') {
                state.mode = TSqlScanState::LineComment;
                ++i;
            } else if (c == u'/' && next == u'*') {
                state.mode = TSqlScanState::BlockComment;
                ++i;
            }
            break;
        // A doubled quote closes and reopens the text, which leaves the state as it was.
        case TSqlScanState::SingleQuote:
            if (c == u'\'')
                state.mode = TSqlScanState::Code;
            break;
        case TSqlScanState::DoubleQuote:
            if (c == u'"')
                state.mode = TSqlScanState::Code;
            break;
        case TSqlScanState::BackQuote:
            if (c == u'`')
                state.mode = TSqlScanState::Code;
            break;
        case TSqlScanState::LineComment:
            if (c == u'\n' || c == u'\r')
                state.mode = TSqlScanState::Code;
            break;
        case TSqlScanState::BlockComment:
            if (c == u'*' && next == u'/') {
                state.mode = TSqlScanState::Code;
                // Steps past the '/' so Code mode does not take it up again as the start of
                // something.
                ++i;
            }
            break;
        }
    }
    // Each line reaches this function without its line break, so with lineEnds the end of the text
    // closes a "--" comment; a quote or block comment still open stays open for the next call.
    if (lineEnds && state.mode == TSqlScanState::LineComment)
        state.mode = TSqlScanState::Code;
    return -1;
}

// Scans from a fresh Code state that is thrown away afterwards.
qsizetype SqlFindStatementEnd(const QString& text) {
    TSqlScanState state;
    return SqlFindStatementEnd(text, state, 0, true);
}

// Unlike the scanner, this treats a quote in code as content, so only blanks and comments make it
// true; an empty text is true. Any character at or below a space counts as blank.
bool SqlIsBlankOrComment(const QString& text) {
    TSqlScanState state;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The mode before this character decides the branch, so the character that closes a
        // comment is still read as part of the comment.
        const TSqlScanState::Mode before = state.mode;
        const QChar c = text.at(i);
        if (before == TSqlScanState::Code) {
            if (c <= u' ')
                continue;
            const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
            if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
                state.mode = c == u'-' ? TSqlScanState::LineComment : TSqlScanState::BlockComment;
                ++i;
                continue;
            }
            return false;
        }
        if (before == TSqlScanState::LineComment && (c == u'\n' || c == u'\r'))
            state.mode = TSqlScanState::Code;
        else if (before == TSqlScanState::BlockComment && c == u'*' && i + 1 < n && text.at(i + 1) == u'/') {
            // An unclosed block comment never gets here and still counts as comment to the end.
            state.mode = TSqlScanState::Code;
            ++i;
        }
    }
    return true;
}

// Each ';' found in code flushes the pieces gathered so far as one statement. Example: lines
// "SELECT 1; SELECT" and "  2;" give "SELECT 1" and "SELECT\r\n2", and the empty rest after the
// last ';' is not kept.
QStringList SqlSplitStatements(const QStringList& lines) {
    QStringList statements;
    QStringList parts;
    auto flush = [&] {
        // With no pieces gathered the join is empty, which counts as blank, so repeated ';' yield
        // no empty statements.
        const QString statement = parts.join(QStringLiteral("\r\n"));
        parts.clear();
        if (!SqlIsBlankOrComment(statement))
            statements.append(statement);
    };
    TSqlScanState state;
    for (const QString& raw : lines) {
        const bool startsInCode = state.inCode();
        // Blanks at the edges of a line are cut only where they lie outside quoted text.
        const QString line = startsInCode ? TrimLeft(raw) : raw;
        // Blank lines inside quoted text are kept, as they belong to the value.
        if (startsInCode && line.isEmpty())
            continue;
        qsizetype segment = 0;
        for (;;) {
            const qsizetype end = SqlFindStatementEnd(line, state, segment, true);
            if (end < 0)
                break;
            const QString piece = TrimRight(line.mid(segment, end - segment));
            if (!piece.isEmpty())
                parts.append(piece);
            flush();
            segment = end + 1;
            // Blanks after a ';' are dropped so the next statement on the same line starts at its
            // first word.
            while (segment < line.size() && line.at(segment) <= u' ')
                ++segment;
        }
        QString rest = line.mid(segment);
        if (state.inCode())
            rest = TrimRight(rest);
        // Inside quoted text even an empty rest is kept, so the join reproduces the line break in
        // the value.
        if (!rest.isEmpty() || !state.inCode())
            parts.append(rest);
    }
    // Text after the last ';' becomes the last statement unless it is only blanks or comments.
    flush();
    return statements;
}

namespace {

// The first words of a statement in upper case, past blanks and comments; the text of an
// executable comment ("/*!40101 ... */") counts as code.
QStringList leadingWords(const QString& text, int count) {
    // The scan stops after count words, at the end of the text, or at the first character that is
    // no blank, parenthesis, comment or name character, such as a quote or '='.
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && words.size() < count) {
        const QChar c = text.at(i);
        // Parentheses are stepped over, so a statement that opens with "(" still yields its words.
        if (c <= u' ' || c == u'(' || c == u')') {
            ++i;
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            while (i < n && text.at(i) != u'\n')
                ++i;
        } else if (c == u'#') {
            while (i < n && text.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 2 < n && text.at(i + 1) == u'*' && text.at(i + 2) == u'!') {
            i += 3;
            while (i < n && text.at(i).isDigit())
                ++i;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment ends the scan.
            i = close < 0 ? n : close + 2;
        } else if (c == u'*' && i + 1 < n && text.at(i + 1) == u'/') {
            i += 2; // the end of an executable comment
        } else {
            qsizetype j = i;
            while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == u'_'))
                ++j;
            if (j == i)
                break; // anything else ends the words
            words << UpperCase(text.mid(i, j - i));
            i = j;
        }
    }
    return words;
}

} // namespace

bool SqlCommitsImplicitlyOnMariaDb(const QString& statement) {
    static const QStringList always = {
        QStringLiteral("ALTER"),  QStringLiteral("RENAME"),   QStringLiteral("TRUNCATE"),
        QStringLiteral("GRANT"),  QStringLiteral("REVOKE"),   QStringLiteral("LOCK"),
        QStringLiteral("UNLOCK"), QStringLiteral("BEGIN"),    QStringLiteral("START"),
        QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("ANALYZE"),
        QStringLiteral("CHECK"),  QStringLiteral("OPTIMIZE"), QStringLiteral("REPAIR"),
        QStringLiteral("CACHE"),  QStringLiteral("LOAD"),     QStringLiteral("FLUSH"),
        QStringLiteral("RESET"),  QStringLiteral("INSTALL"),  QStringLiteral("UNINSTALL"),
        QStringLiteral("XA")};
    // Four words reach past "CREATE OR REPLACE TEMPORARY", the longest opening checked here.
    const QStringList words = leadingWords(statement, 4);
    // An empty or comment-only statement does not commit.
    if (words.isEmpty())
        return false;
    const QString& first = words.at(0);
    if (first == u"CREATE" || first == u"DROP") {
        // Temporary tables are the exception; OR REPLACE may stand before TEMPORARY.
        return !words.contains(QStringLiteral("TEMPORARY"));
    }
    if (first == u"ROLLBACK" && words.size() > 1 && words.at(1) == u"TO")
        return false; // back to a savepoint: the transaction stays
    // Among SET statements only SET PASSWORD and SET AUTOCOMMIT count; other assignments return
    // false.
    if (first == u"SET")
        return words.size() > 1 && (words.at(1) == u"PASSWORD" || words.at(1) == u"AUTOCOMMIT");
    // Words arrive upper-cased, so the match ignores case; "START TRANSACTION" matches by START
    // alone.
    return always.contains(first);
}

} // namespace zv
