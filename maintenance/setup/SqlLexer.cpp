#include "maintenance/setup/SqlLexer.h"

bool SqlWordChar(QChar c) {
    // Every character at 0x80 or above counts, so a non-ASCII name stays one Word.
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
    // For the server "--" starts a comment before a blank or any control character (the client's
    // splitting, before a blank only, is ScriptSplit's).
    return !maria || i + 2 >= s.size() || s.at(i + 2).unicode() <= 0x20 || s.at(i + 2).unicode() == 0x7F;
}

// The character MariaDB reads for a backslash and c; "\%" and "\_" keep their backslash.
QString unescaped(QChar c) {
    // For example, backslash-n gives a newline, "\%" stays the two characters "\%", and an unknown
    // "\q" gives "q".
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

bool digit(const QString& s, qsizetype i) {
    return i < s.size() && s.at(i) >= u'0' && s.at(i) <= u'9';
}

// The end of a comment the server passes over from i on: one "/* */" may stand inside; n when
// it is not closed.
qsizetype skippedEnd(const QString& s, qsizetype i, bool& closed) {
    int depth = 0;
    const qsizetype n = s.size();
    while (i < n) {
        if (depth == 0 && s.at(i) == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            depth = 1;
            i += 2;
            continue;
        }
        if (s.at(i) == u'*' && i + 1 < n && s.at(i + 1) == u'/') {
            i += 2;
            if (depth == 0) {
                closed = true;
                return i;
            }
            depth = 0;
            continue;
        }
        ++i;
    }
    closed = false;
    return n;
}

} // namespace

bool SqlExecutableMark(const QString& statement, const TSqlToken& t) {
    if (t.kind != TSqlToken::Comment)
        return false;
    const QStringView text = QStringView(statement).mid(t.from, t.to - t.from);
    if (text == u"*/")
        return true;
    return (text.startsWith(u"/*!") || text.startsWith(u"/*M!")) &&
           !(text.size() >= 5 && text.endsWith(u"*/"));
}

std::vector<TSqlToken> SqlTokens(const QString& s, const TScriptRules& rules) {
    const bool maria = rules.MariaDb();
    const bool escapes = rules.BackslashEscapes();
    const bool ansi = rules.AnsiQuotes();
    std::vector<TSqlToken> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    qsizetype openMark = -1; // the token of the "/*!" whose text the server reads as statement text
    while (i < n) {
        TSqlToken t;
        t.from = i;
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        // Every run of characters at or below 0x20 is one Space token.
        if (c.unicode() <= 0x20) {
            t.kind = TSqlToken::Space;
            while (i < n && s.at(i).unicode() <= 0x20)
                ++i;
        } else if (lineComment(s, i, maria)) {
            t.kind = TSqlToken::Comment;
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (maria && openMark >= 0 && c == u'*' && next == u'/') {
            t.kind = TSqlToken::Comment;
            out[static_cast<size_t>(openMark)].closed = true;
            openMark = -1;
            i += 2;
        } else if (maria && c == u'/' && next == u'*' && i + 2 < n &&
                   (s.at(i + 2) == u'!' || (s.at(i + 2) == u'M' && i + 3 < n && s.at(i + 3) == u'!'))) {
            // "/*!" and "/*M!" with a version the server has: the marker goes, the text is
            // statement text to the "*/"; with a later version (or one of MySQL 5.7 on, unless
            // "/*M!"), a comment.
            t.kind = TSqlToken::Comment;
            const bool own = s.at(i + 2) == u'M';
            qsizetype j = i + (own ? 4 : 3);
            qsizetype digits = 0;
            while (digits < 5 && digit(s, j + digits))
                ++digits;
            if (digits < 5) {
                digits = 0;
            } else if (digit(s, j + 5)) {
                digits = 6;
            }
            const int version = digits > 0 ? QStringView(s).mid(j, digits).toInt() : 0;
            if (version <= rules.ServerVersion && (own || version < 50700 || version > 99999)) {
                // The token ends after the digits, and the text that follows is tokenised as
                // ordinary statement text.
                i = j + digits;
                t.closed = false;
                openMark = static_cast<qsizetype>(out.size());
            } else {
                i = skippedEnd(s, j, t.closed);
            }
        } else if (c == u'/' && next == u'*') {
            t.kind = TSqlToken::Comment;
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            t.closed = end >= 0;
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // A backtick always quotes a name. A double quote does so only under AnsiQuotes;
            // otherwise it quotes a text.
            const bool name = c == u'`' || (c == u'"' && ansi);
            const bool escaping = maria && escapes && !name;
            t.kind = name ? TSqlToken::Name : TSqlToken::Text;
            t.closed = false;
            ++i;
            while (i < n) {
                const QChar d = s.at(i);
                // A backslash that is the last character is kept literally and leaves the text
                // unclosed.
                if (escaping && d == u'\\' && i + 1 < n) {
                    t.value += unescaped(s.at(i + 1));
                    i += 2;
                    continue;
                }
                if (d == c) {
                    // A doubled quote character stands for one, as in 'it''s', which gives "it's".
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
            // "@@" and ":=" are two-character tokens, and every other punctuation character is
            // one.
            i += (c == u'@' && next == u'@') || (c == u':' && next == u'=') ? 2 : 1;
        }
        t.to = i;
        // Space and Comment tokens keep an empty value.
        if (t.kind == TSqlToken::Word || t.kind == TSqlToken::Punct)
            t.value = s.mid(t.from, t.to - t.from);
        out.push_back(std::move(t));
    }
    return out;
}
