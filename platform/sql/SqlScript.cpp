#include "platform/sql/SqlScript.h"

#include "platform/core/SysUtils.h"

namespace zv {

qsizetype SqlFindStatementEnd(const QString& text, TSqlScanState& state, qsizetype from, bool lineEnds) {
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text.at(i);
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
                ++i;
            }
            break;
        }
    }
    if (lineEnds && state.mode == TSqlScanState::LineComment)
        state.mode = TSqlScanState::Code;
    return -1;
}

qsizetype SqlFindStatementEnd(const QString& text) {
    TSqlScanState state;
    return SqlFindStatementEnd(text, state, 0, true);
}

bool SqlIsBlankOrComment(const QString& text) {
    TSqlScanState state;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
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
            state.mode = TSqlScanState::Code;
            ++i;
        }
    }
    return true;
}

QStringList SqlSplitStatements(const QStringList& lines) {
    QStringList statements;
    QStringList parts;
    auto flush = [&] {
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
            while (segment < line.size() && line.at(segment) <= u' ')
                ++segment;
        }
        QString rest = line.mid(segment);
        if (state.inCode())
            rest = TrimRight(rest);
        if (!rest.isEmpty() || !state.inCode())
            parts.append(rest);
    }
    flush();
    return statements;
}

} // namespace zv
