#include "maintenance/restore/StatementTargets.h"

#include <QStringList>

namespace {

struct TToken {
    enum Kind { Word, Quoted, Text, Symbol } kind;
    QString text; // a word as written, a quoted name without its quotes, a symbol's character
};

bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Reads quoted text from its opening quote; a closing quote written twice stands for itself.
QString quoted(const QString& s, qsizetype& i, QChar close) {
    QString value;
    for (++i; i < s.size(); ++i) {
        if (s.at(i) != close) {
            value += s.at(i);
            continue;
        }
        if (close != u']' && i + 1 < s.size() && s.at(i + 1) == close) {
            value += close;
            ++i;
            continue;
        }
        ++i;
        break;
    }
    return value;
}

std::vector<TToken> tokens(const QString& s) {
    std::vector<TToken> out;
    bool inRunComment = false; // inside "/*!": its closing "*/" is skipped
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if ((c == u'-' && next == u'-') || c == u'#') {
            while (i < s.size() && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype from = i + 2;
            if (from < s.size() && (s.at(from) == u'!' || s.mid(from, 2) == QStringLiteral("M!"))) {
                i = from + (s.at(from) == u'!' ? 1 : 2);
                while (i < s.size() && s.at(i).isDigit())
                    ++i;
                inRunComment = true;
                continue;
            }
            const qsizetype end = s.indexOf(QStringLiteral("*/"), from);
            i = end < 0 ? s.size() : end + 2;
        } else if (c == u'*' && next == u'/' && inRunComment) {
            inRunComment = false;
            i += 2;
        } else if (c == u'`' || c == u'"' || c == u'[') {
            out.push_back({TToken::Quoted, quoted(s, i, c == u'[' ? QChar(u']') : c)});
        } else if (c == u'\'') {
            out.push_back({TToken::Text, quoted(s, i, c)});
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < s.size() && wordChar(s.at(i)))
                ++i;
            out.push_back({TToken::Word, s.mid(start, i - start)});
        } else {
            out.push_back({TToken::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

class TReader {
public:
    explicit TReader(const QString& statement) : m_t(tokens(statement)) {}

    std::vector<TStatementTarget> Targets() {
        statement(0, m_t.size());
        return m_found;
    }

private:
    bool is(std::size_t i, const char* word) const {
        return i < m_t.size() && m_t[i].kind == TToken::Word &&
               m_t[i].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(std::size_t i, char16_t c) const {
        return i < m_t.size() && m_t[i].kind == TToken::Symbol && m_t[i].text.at(0) == c;
    }
    bool isName(std::size_t i) const {
        return i < m_t.size() && (m_t[i].kind == TToken::Word || m_t[i].kind == TToken::Quoted);
    }
    // Skips the words given, in any order, as long as one of them stands at i.
    std::size_t skip(std::size_t i, std::initializer_list<const char*> words) const {
        for (bool again = true; again;) {
            again = false;
            for (const char* w : words)
                if (is(i, w)) {
                    ++i;
                    again = true;
                }
        }
        return i;
    }
    std::size_t skipIfExists(std::size_t i) const {
        if (is(i, "IF") && is(i + 1, "NOT") && is(i + 2, "EXISTS"))
            return i + 3;
        if (is(i, "IF") && is(i + 1, "EXISTS"))
            return i + 2;
        return i;
    }
    // The end of a parenthesised group that opens at i.
    std::size_t closing(std::size_t i, std::size_t end) const {
        int depth = 0;
        for (; i < end; ++i) {
            if (isSymbol(i, u'('))
                ++depth;
            else if (isSymbol(i, u')') && --depth == 0)
                return i + 1;
        }
        return end;
    }
    // A name, with its schema when one stands before a point; the place after it.
    std::size_t name(std::size_t i, bool add = true) {
        if (!isName(i))
            return i;
        TStatementTarget target{{}, m_t[i].text};
        ++i;
        if (isSymbol(i, u'.') && isName(i + 1)) {
            target = {target.Name, m_t[i + 1].text};
            i += 2;
        }
        if (add)
            note(target);
        return i;
    }
    void note(const TStatementTarget& target) {
        for (const TStatementTarget& t : m_found)
            if (t.Name.compare(target.Name, Qt::CaseInsensitive) == 0 &&
                t.Schema.compare(target.Schema, Qt::CaseInsensitive) == 0)
                return;
        m_found.push_back(target);
    }
    // The first word at the outer level from i on that is one of the given; end when none.
    std::size_t find(std::size_t i, std::size_t end, std::initializer_list<const char*> words) const {
        for (int depth = 0; i < end; ++i) {
            if (isSymbol(i, u'('))
                ++depth;
            else if (isSymbol(i, u')'))
                --depth;
            else if (depth == 0)
                for (const char* w : words)
                    if (is(i, w))
                        return i;
        }
        return end;
    }
    // The tables of a list, each after the start, a comma or a join, up to a stop word, with
    // the alias each is given.
    struct TRef {
        TStatementTarget table;
        QString alias;
    };
    std::vector<TRef> tableList(std::size_t i, std::size_t end, std::initializer_list<const char*> stops) {
        static const char* const notAlias[] = {
            "JOIN",  "INNER", "LEFT",      "RIGHT",     "CROSS", "NATURAL",       "OUTER",  "ON",
            "USING", "WHERE", "SET",       "PARTITION", "USE",   "FORCE",         "IGNORE", "ORDER",
            "LIMIT", "FROM",  "RETURNING", "INDEXED",   "NOT",   "STRAIGHT_JOIN", "LATERAL"};
        const auto keyword = [&](std::size_t k) {
            for (const char* w : notAlias)
                if (is(k, w))
                    return true;
            return false;
        };
        std::vector<TRef> refs;
        const std::size_t stop = find(i, end, stops);
        bool expect = true;
        for (int depth = 0; i < stop; ++i) {
            if (isSymbol(i, u'(')) {
                ++depth;
                expect = false;
            } else if (isSymbol(i, u')')) {
                --depth;
            } else if (depth > 0) {
                continue;
            } else if (isSymbol(i, u',') || is(i, "JOIN") || is(i, "STRAIGHT_JOIN")) {
                expect = true;
            } else if (expect && isName(i) && !keyword(i)) {
                TRef ref;
                const std::size_t after = name(i, false);
                ref.table = {after == i + 3 ? m_t[i].text : QString(), m_t[after - 1].text};
                i = after;
                if (is(i, "AS") && isName(i + 1))
                    ++i;
                if (i < stop && isName(i) && !keyword(i))
                    ref.alias = m_t[i].text;
                else
                    --i;
                refs.push_back(ref);
                expect = false;
            }
        }
        return refs;
    }
    void noteAll(const std::vector<TRef>& refs) {
        for (const TRef& ref : refs)
            note(ref.table);
    }

    void statement(std::size_t i, std::size_t end) {
        while (isSymbol(i, u'('))
            ++i;
        if (is(i, "WITH")) {
            i = skip(i + 1, {"RECURSIVE"});
            // name [(columns)] AS (query), ...
            while (i < end) {
                i = name(i, false);
                if (isSymbol(i, u'('))
                    i = closing(i, end);
                if (is(i, "AS"))
                    ++i;
                i = skip(i, {"NOT", "MATERIALIZED"});
                if (isSymbol(i, u'('))
                    i = closing(i, end);
                if (!isSymbol(i, u','))
                    break;
                ++i;
            }
        }
        if (is(i, "CREATE"))
            create(i + 1, end);
        else if (is(i, "DROP"))
            drop(i + 1, end);
        else if (is(i, "ALTER"))
            alter(i + 1, end);
        else if (is(i, "RENAME"))
            rename(i + 1, end);
        else if (is(i, "TRUNCATE"))
            name(skip(i + 1, {"TABLE"}));
        else if (is(i, "LOAD"))
            load(i + 1, end);
        else
            write(i, end);
    }

    // INSERT, REPLACE, UPDATE and DELETE from i (the verb); false when no such verb stands there.
    bool write(std::size_t i, std::size_t end) {
        if (is(i, "INSERT") || is(i, "REPLACE")) {
            i = skip(i + 1, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE"});
            if (is(i, "OR"))
                i += 2;
            name(skip(i, {"INTO"}));
            return true;
        }
        if (is(i, "UPDATE")) {
            i = skip(i + 1, {"LOW_PRIORITY", "IGNORE"});
            if (is(i, "OR"))
                i += 2;
            noteAll(tableList(i, end, {"SET"}));
            return true;
        }
        if (is(i, "DELETE")) {
            i = skip(i + 1, {"LOW_PRIORITY", "QUICK", "IGNORE"});
            if (is(i, "FROM")) {
                noteAll(tableList(i + 1, end, {"WHERE", "USING", "ORDER", "LIMIT", "RETURNING"}));
                return true;
            }
            // DELETE a, b FROM ...: the tables named, or given those aliases, after FROM.
            const std::size_t from = find(i, end, {"FROM"});
            const std::vector<TRef> refs = tableList(from + 1, end, {"WHERE", "ORDER", "LIMIT"});
            for (const TRef& named : tableList(i, from, {})) {
                bool found = false;
                for (const TRef& ref : refs)
                    if (named.table.Schema.isEmpty() &&
                        (ref.alias.compare(named.table.Name, Qt::CaseInsensitive) == 0 ||
                         (ref.alias.isEmpty() &&
                          ref.table.Name.compare(named.table.Name, Qt::CaseInsensitive) == 0))) {
                        note(ref.table);
                        found = true;
                    }
                if (!found)
                    note(named.table);
            }
            return true;
        }
        return false;
    }

    void create(std::size_t i, std::size_t end) {
        if (is(i, "OR") && is(i + 1, "REPLACE"))
            i += 2;
        for (;;) {
            if (is(i, "TEMPORARY"))
                return; // the session's own
            if ((is(i, "ALGORITHM") || is(i, "DEFINER")) && isSymbol(i + 1, u'=')) {
                i += 2;
                // a user ('a'@'b', `a`@`b`, a@b, CURRENT_USER, CURRENT_USER()) or a word
                if (i < end)
                    ++i;
                if (isSymbol(i, u'(') && isSymbol(i + 1, u')'))
                    i += 2;
                if (isSymbol(i, u'@') && i + 1 < end)
                    i += 2;
                continue;
            }
            if (is(i, "SQL") && is(i + 1, "SECURITY")) {
                i += 3;
                continue;
            }
            const std::size_t after = skip(i, {"UNIQUE", "FULLTEXT", "SPATIAL", "ONLINE", "OFFLINE"});
            if (after == i)
                break;
            i = after;
        }
        if (is(i, "TABLE") || is(i, "VIEW") || is(i, "SEQUENCE")) {
            name(skipIfExists(i + 1));
        } else if (is(i, "INDEX")) {
            const std::size_t on = find(i + 1, end, {"ON"});
            name(on + 1);
        } else if (is(i, "TRIGGER")) {
            const std::size_t on = find(i + 1, end, {"ON"});
            name(on + 1);
            trigger(find(on + 1, end, {"ROW"}) + 1, end);
        }
    }

    // The statements of a trigger's body that write: each verb that starts a statement.
    void trigger(std::size_t i, std::size_t end) {
        if (is(i, "FOLLOWS") || is(i, "PRECEDES"))
            i = name(i + 1, false);
        for (std::size_t k = i; k < end; ++k) {
            const bool starts = k == i || is(k - 1, "BEGIN") || isSymbol(k - 1, u';') || is(k - 1, "THEN") ||
                                is(k - 1, "ELSE") || is(k - 1, "DO") || is(k - 1, "LOOP") ||
                                is(k - 1, "REPEAT") || isSymbol(k - 1, u':');
            if (starts)
                write(k, statementEnd(k, end));
        }
    }
    // Where the body statement that starts at i ends: its ";" at the outer level, else the end.
    std::size_t statementEnd(std::size_t i, std::size_t end) const {
        for (int depth = 0; i < end; ++i) {
            if (isSymbol(i, u'('))
                ++depth;
            else if (isSymbol(i, u')'))
                --depth;
            else if (depth == 0 && isSymbol(i, u';'))
                return i;
        }
        return end;
    }

    void drop(std::size_t i, std::size_t end) {
        if (is(i, "TEMPORARY"))
            return; // the session's own
        if (is(i, "TABLE") || is(i, "TABLES") || is(i, "VIEW") || is(i, "SEQUENCE")) {
            i = skipIfExists(i + 1);
            for (;;) {
                i = name(i);
                if (!isSymbol(i, u','))
                    break;
                ++i;
            }
        } else if (is(i, "INDEX")) {
            const std::size_t on = find(i + 1, end, {"ON"});
            if (on < end)
                name(on + 1);
        }
    }

    void alter(std::size_t i, std::size_t end) {
        i = skip(i, {"ONLINE", "IGNORE"});
        while ((is(i, "ALGORITHM") || is(i, "DEFINER")) && isSymbol(i + 1, u'=')) {
            i += 3;
            if (isSymbol(i, u'(') && isSymbol(i + 1, u')'))
                i += 2;
            if (isSymbol(i, u'@'))
                i += 2;
        }
        if (is(i, "SQL") && is(i + 1, "SECURITY"))
            i += 3;
        if (!is(i, "TABLE") && !is(i, "VIEW") && !is(i, "SEQUENCE"))
            return;
        i = name(skipIfExists(i + 1));
        // RENAME [TO | AS] new name, not RENAME COLUMN, INDEX or KEY.
        for (std::size_t r = find(i, end, {"RENAME"}); r < end; r = find(r + 1, end, {"RENAME"})) {
            if (is(r + 1, "COLUMN") || is(r + 1, "INDEX") || is(r + 1, "KEY"))
                continue;
            name(skip(r + 1, {"TO", "AS"}));
        }
    }

    void rename(std::size_t i, std::size_t end) {
        if (!is(i, "TABLE") && !is(i, "TABLES"))
            return;
        i = skipIfExists(i + 1);
        while (i < end) {
            i = name(i);
            if (is(i, "WAIT") || is(i, "NOWAIT"))
                i = is(i, "WAIT") ? i + 2 : i + 1;
            if (!is(i, "TO") && !isSymbol(i, u','))
                break;
            ++i;
        }
    }

    void load(std::size_t i, std::size_t end) {
        const std::size_t into = find(i, end, {"INTO"});
        if (into < end && is(into + 1, "TABLE"))
            name(into + 2);
    }

    std::vector<TToken> m_t;
    std::vector<TStatementTarget> m_found;
};

} // namespace

std::vector<TStatementTarget> StatementTargets(const QString& statement) {
    return TReader(statement).Targets();
}
