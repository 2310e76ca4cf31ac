#include "maintenance/setup/SqlLexer.h"

bool SqlWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

namespace {

// A comment to the end of the line starts at i.
bool lineComment(const QString& s, qsizetype i, bool maria) {
    const QChar c = s.at(i);
    if (maria && c == u'#')
        return true;
    if (c != u'-' || i + 1 >= s.size() || s.at(i + 1) != u'-')
        return false;
    return !maria || i + 2 >= s.size() || s.at(i + 2).unicode() <= 0x20;
}

// The character MariaDB reads for a backslash and c; "\%" and "\_" keep their backslash.
QString unescaped(QChar c) {
    switch (c.unicode()) {
    case u'n':
        return QStringLiteral("\n");
    case u't':
        return QStringLiteral("\t");
    case u'r':
        return QStringLiteral("\r");
    case u'b':
        return QStringLiteral("\b");
    case u'0':
        return QString(QChar(0));
    case u'Z':
        return QString(QChar(0x1A));
    case u'%':
    case u'_':
        return QString(u'\\') + c;
    default:
        return QString(c);
    }
}

} // namespace

std::vector<TSqlToken> SqlTokens(const QString& s, const TScriptRules& rules) {
    const bool maria = rules.MariaDb();
    const bool escapes = rules.BackslashEscapes();
    const bool ansi = rules.AnsiQuotes();
    std::vector<TSqlToken> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        TSqlToken t;
        t.from = i;
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if (c.unicode() <= 0x20) {
            t.kind = TSqlToken::Space;
            while (i < n && s.at(i).unicode() <= 0x20)
                ++i;
        } else if (lineComment(s, i, maria)) {
            t.kind = TSqlToken::Comment;
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            t.kind = TSqlToken::Comment;
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            const bool name = c == u'`' || (c == u'"' && ansi);
            const bool escaping = maria && escapes && !name;
            t.kind = name ? TSqlToken::Name : TSqlToken::Text;
            t.closed = false;
            ++i;
            while (i < n) {
                const QChar d = s.at(i);
                if (escaping && d == u'\\' && i + 1 < n) {
                    t.value += unescaped(s.at(i + 1));
                    i += 2;
                    continue;
                }
                if (d == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        t.value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    t.closed = true;
                    break;
                }
                t.value += d;
                ++i;
            }
        } else if (SqlWordChar(c)) {
            t.kind = TSqlToken::Word;
            while (i < n && SqlWordChar(s.at(i)))
                ++i;
        } else {
            t.kind = TSqlToken::Punct;
            i += (c == u'@' && next == u'@') || (c == u':' && next == u'=') ? 2 : 1;
        }
        t.to = i;
        if (t.kind == TSqlToken::Word || t.kind == TSqlToken::Punct)
            t.value = s.mid(t.from, t.to - t.from);
        out.push_back(std::move(t));
    }
    return out;
}
