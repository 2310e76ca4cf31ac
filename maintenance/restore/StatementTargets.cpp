/*
 * Works out, from one SQL statement's tokens, which tables and databases it touches: the tables it
 * defines or writes, those whose rows it writes, its unqualified table references, its schema
 * qualifiers and called names, and whether it is opaque or reaches beyond the session. codeTokens
 * lexes the text, drops blanks and comments, and on SQLite folds each bracketed name into a single
 * Name token. TReader runs four passes over those tokens: qualifiers, calls, statement and
 * references. statement dispatches on the leading verb to create, drop, alter, rename, load and
 * write. These record tables through note (Targets, and also RowTargets while m_rows is set) and
 * through refer (references that references() filters at the end). ReadStatement wraps the reader,
 * while WrittenView and StatementTargets add the candidate tables of unqualified SET columns to
 * the written or targeted lists.
 */
#include "maintenance/restore/StatementTargets.h"

#include "maintenance/setup/SqlLexer.h"

#include <QStringList>
#include <initializer_list>

namespace {

// The tokens that are not blanks or comments; on SQLite a [bracketed] name is one token, whatever
// it holds: the text is read with each bracket's content masked, which then stands for the name.
std::vector<TSqlToken> codeTokens(const QString& s, const TScriptRules& rules) {
    std::vector<TSqlToken> out;
    // The copy fed to the lexer. Only characters inside brackets change, each to 'x', so lengths
    // stay equal and a token's from/to index both masked and s.
    QString masked = s;
    std::vector<std::pair<qsizetype, qsizetype>> brackets; // each "[", and the place after its "]"
    // Only outside MariaDB rules is the text pre-scanned; under them brackets stays empty and
    // masked equals s.
    if (!rules.MariaDb()) {
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n;) {
            const QChar c = s.at(i);
            const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
            // Quoted text is stepped over whole, so a '[' inside it opens no bracket. A doubled
            // quote character, as in 'it''s', stays part of the text and does not close it.
            if (c == u'\'' || c == u'"' || c == u'`') {
                qsizetype j = i + 1;
                for (; j < n; ++j)
                    if (s.at(j) == c) {
                        if (j + 1 < n && s.at(j + 1) == c)
                            ++j;
                        else
                            break;
                    }
                // When no closing quote is found, j is n, so i passes the end and the scan stops.
                i = j + 1;
            } else if (c == u'-' && next == u'-') {
                // A comment is skipped to its end, or to the end of the text when it is not
                // closed.
                const qsizetype eol = s.indexOf(u'\n', i);
                i = eol < 0 ? n : eol + 1;
            } else if (c == u'/' && next == u'*') {
                const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else if (c == u'[') {
                // An unclosed '[' runs to the end of the text. For "[ab" the span is 0..3 and "ab"
                // is masked.
                const qsizetype close = s.indexOf(u']', i + 1);
                const qsizetype to = close < 0 ? n : close + 1;
                for (qsizetype k = i + 1; k < (close < 0 ? n : close); ++k)
                    masked[k] = u'x';
                brackets.emplace_back(i, to);
                i = to;
            } else {
                ++i;
            }
        }
    }
    // b walks brackets in step with the tokens, which come in order of position. skipTo hides the
    // lexer's tokens inside a bracket span that was already emitted as one name.
    std::size_t b = 0;
    qsizetype skipTo = 0;
    for (const TSqlToken& t : SqlTokens(masked, rules)) {
        if (t.from < skipTo)
            continue;
        while (b < brackets.size() && brackets[b].first < t.from)
            ++b;
        // The token the lexer starts at a '[' stands for the whole bracket.
        if (b < brackets.size() && brackets[b].first == t.from) {
            const auto [from, to] = brackets[b];
            // For "[a b]", from is 0 and to is 5, so closed holds and the value is s.mid(1, 3) =
            // "a b". For an unclosed "[ab" the value is s.mid(1, 2) = "ab", which drops only the
            // '['.
            const bool closed = to <= s.size() && s.at(to - 1) == u']' && to - from >= 2;
            TSqlToken name;
            name.kind = TSqlToken::Name;
            name.from = from;
            name.to = to;
            name.value = s.mid(from + 1, to - from - (closed ? 2 : 1));
            name.closed = closed;
            out.push_back(std::move(name));
            skipTo = to;
            continue;
        }
        if (t.kind == TSqlToken::Space || t.kind == TSqlToken::Comment)
            continue;
        TSqlToken code = t;
        // Words and punctuation take the raw text of their span in s, whatever value the lexer
        // gave them; other kinds keep the lexer's value.
        if (code.kind == TSqlToken::Word || code.kind == TSqlToken::Punct)
            code.value = s.mid(code.from, code.to - code.from);
        out.push_back(std::move(code));
    }
    return out;
}

// Every name comparison in this file goes through here: schemas, tables, aliases and WITH query
// names alike are compared without case.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Holds one statement's code tokens and fills m_out across the passes of Read, which share m_out,
// m_refs, m_ctes and m_skipFrom; Read moves its result out of the reader.
class TReader {
public:
    TReader(const QString& statement, const TScriptRules& rules)
        : m_t(codeTokens(statement, rules)), m_plain(!rules.MariaDb()) {}

    // qualifiers and calls each scan every token on their own. statement must run before
    // references, because it adds INSERT, UPDATE, USING and LIKE references to m_refs and sets
    // m_skipFrom, and references then reads and filters both.
    TStatementReading Read() {
        qualifiers();
        calls();
        statement(0, m_t.size());
        references();
        return std::move(m_out);
    }

private:
    // A table reference of a list, with the alias it is given.
    struct TRef {
        TStatementTarget table;
        QString alias;
        std::size_t at = 0; // the token of its name
    };

    std::size_t size() const { return m_t.size(); }
    // Each index test here fails for i at or past the end. That covers i - 1 at the first token,
    // since it wraps to the largest size_t, so callers peek at i - 1 or i + n without bounds
    // checks.
    bool is(std::size_t i, const char* word) const {
        return i < size() && m_t[i].kind == TSqlToken::Word &&
               m_t[i].value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isAny(std::size_t i, std::initializer_list<const char*> words) const {
        for (const char* w : words)
            if (is(i, w))
                return true;
        return false;
    }
    bool isPunct(std::size_t i, const char* p) const {
        return i < size() && m_t[i].kind == TSqlToken::Punct && m_t[i].value == QLatin1String(p);
    }
    // A word or a quoted name; on SQLite also a "quoted" or 'quoted' text, which it takes for a name.
    bool isName(std::size_t i) const {
        return i < size() && (m_t[i].kind == TSqlToken::Word || m_t[i].kind == TSqlToken::Name ||
                              (m_plain && m_t[i].kind == TSqlToken::Text));
    }
    // Unlike the tests above, text needs i below size().
    const QString& text(std::size_t i) const { return m_t[i].value; }

    // Joins up to words tokens from i in upper case, fewer when the tokens run out. For example,
    // shownWords(i, 2) on "change master to" gives "CHANGE MASTER".
    QString shownWords(std::size_t i, int words) const {
        QStringList shown;
        for (std::size_t k = i; k < size() && k < i + static_cast<std::size_t>(words); ++k)
            shown.append(text(k).toUpper());
        return shown.join(u' ');
    }
    // Only the first opaque part is kept; later calls leave m_out.Opaque as it is.
    void opaque(std::size_t i, int words) {
        if (m_out.Opaque.isEmpty())
            m_out.Opaque = shownWords(i, words);
    }

    // The leading words of a statement from i that changes logins, rights or the server's state
    // beyond the session (SET GLOBAL and @@GLOBAL. among its assignments); empty for others.
    QString serverWide(std::size_t i, std::size_t end) const {
        // For these a single verb is enough: "grant select on ..." gives "GRANT".
        if (isAny(i, {"GRANT", "REVOKE", "FLUSH", "KILL", "SHUTDOWN", "INSTALL", "UNINSTALL", "RESET",
                      "PURGE", "BINLOG", "BACKUP", "RESTART"}))
            return shownWords(i, 1);
        if ((is(i, "CHANGE") && isAny(i + 1, {"MASTER", "REPLICATION"})) ||
            (isAny(i, {"START", "STOP"}) &&
             isAny(i + 1, {"SLAVE", "SLAVES", "REPLICA", "REPLICAS", "ALL"})) ||
            (isAny(i, {"CACHE", "LOAD"}) && is(i + 1, "INDEX")))
            return shownWords(i, 2);
        if (isAny(i, {"CREATE", "DROP", "ALTER", "RENAME"})) {
            // k skips OR REPLACE, so "CREATE OR REPLACE USER u" gives k = i + 3 and the four words
            // "CREATE OR REPLACE USER".
            const std::size_t k = is(i, "CREATE") && is(i + 1, "OR") && is(i + 2, "REPLACE") ? i + 3 : i + 1;
            if (isAny(k, {"USER", "ROLE", "SERVER"}))
                return shownWords(i, static_cast<int>(k - i) + 1);
            // CREATE FUNCTION ... SONAME: a function of the whole server
            if (is(i, "CREATE") && is(skip(k, {"AGGREGATE"}), "FUNCTION") && find(k, end, {"SONAME"}) < end)
                return shownWords(i, static_cast<int>(k - i) + 1);
            return {};
        }
        if (!is(i, "SET"))
            return {};
        if (isAny(i + 1, {"PASSWORD", "ROLE"}))
            return shownWords(i, 2);
        if (is(i + 1, "DEFAULT") && is(i + 2, "ROLE"))
            return shownWords(i, 3);
        // an assignment starts after SET or a comma at the outer level
        int depth = 0;
        // The scan stops at a ";" at the outer level, so a later statement in the same text cannot
        // make this one server-wide.
        for (std::size_t k = i + 1; k < end && !(depth == 0 && isPunct(k, ";")); ++k) {
            if (isPunct(k, "("))
                ++depth;
            else if (isPunct(k, ")"))
                --depth;
            if (depth != 0 || !(k == i + 1 || isPunct(k - 1, ",")))
                continue;
            // v steps over any @@ or @ marks. "SET GLOBAL x = 1" has v == k and gives "SET
            // GLOBAL"; "SET @@global.x = 1" has v = k + 1 followed by "." and gives "SET
            // @@GLOBAL".
            std::size_t v = k;
            while (isPunct(v, "@@") || isPunct(v, "@"))
                ++v;
            if (isAny(v, {"GLOBAL", "PERSIST", "PERSIST_ONLY"}) && (v == k || isPunct(v + 1, ".")))
                return QStringLiteral("SET ") + (v == k ? QString() : QStringLiteral("@@")) +
                       text(v).toUpper();
        }
        return {};
    }

    // Every name before a point that is not itself after one (a schema, a table or an alias) and
    // not a variable's scope (@@SESSION.x) or a number.
    void qualifiers() {
        // Only the first name of a dotted chain is taken: in "s.t.c", s is recorded with t as the
        // name after it, while t follows a point and is passed over.
        for (std::size_t i = 0; i + 1 < size(); ++i) {
            if (!isName(i) || !isPunct(i + 1, ".") ||
                (i > 0 && (isPunct(i - 1, ".") || isPunct(i - 1, "@@") || isPunct(i - 1, "@"))))
                continue;
            // A Word made only of ASCII digits before a point is taken for a number, not a
            // qualifier.
            if (m_t[i].kind == TSqlToken::Word) {
                bool digits = true;
                for (const QChar c : text(i)) // the server's numbers have ASCII digits only
                    digits = digits && c >= u'0' && c <= u'9';
                if (digits)
                    continue;
            }
            // The entry spans from the name's start through the point and keeps the text after the
            // point; a "*" there, as in s.*, also counts. Empty names on either side are left out.
            if (i + 2 < size() && (isName(i + 2) || isPunct(i + 2, "*")) && !text(i).isEmpty() &&
                !text(i + 2).isEmpty())
                m_out.Databases.push_back(
                    {TDatabaseName::Qualifier, text(i), m_t[i].from, m_t[i + 1].to, false, text(i + 2)});
        }
    }

    // Names followed by "(", with their schema.
    void calls() {
        // Every name directly before "(" is recorded once, whatever it names; with "s.f(" the
        // schema s comes along.
        for (std::size_t i = 0; i + 1 < size(); ++i) {
            if (!isName(i) || !isPunct(i + 1, "(") || text(i).isEmpty())
                continue;
            TStatementTarget call{{}, text(i)};
            if (i >= 2 && isPunct(i - 1, ".") && isName(i - 2))
                call.Schema = text(i - 2);
            noteIn(m_out.Calls, call);
        }
    }

    std::size_t skip(std::size_t i, std::initializer_list<const char*> words) const {
        while (isAny(i, words))
            ++i;
        return i;
    }
    // IF NOT EXISTS takes three tokens and IF EXISTS two; without either, i comes back unchanged.
    std::size_t skipIfExists(std::size_t i) const {
        if (is(i, "IF") && is(i + 1, "NOT") && is(i + 2, "EXISTS"))
            return i + 3;
        if (is(i, "IF") && is(i + 1, "EXISTS"))
            return i + 2;
        return i;
    }
    // The place after the parenthesised group that opens at i.
    std::size_t closing(std::size_t i, std::size_t end) const {
        // Called at a "(" it counts depth from zero. When the group does not close before end, end
        // is returned.
        int depth = 0;
        for (; i < end; ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")") && --depth == 0)
                return i + 1;
        }
        return end;
    }
    // The first word at the outer level from i on that is one of the given; end when none.
    std::size_t find(std::size_t i, std::size_t end, std::initializer_list<const char*> words) const {
        for (int depth = 0; i < end; ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")"))
                --depth;
            else if (depth == 0 && isAny(i, words))
                return i;
        }
        return end;
    }
    // A name, with its schema when one stands before a point, read at i; the place after it.
    std::size_t readName(std::size_t i, TStatementTarget& target) const {
        if (!isName(i))
            return i;
        target = {{}, text(i)};
        ++i;
        if (isPunct(i, ".") && isName(i + 1)) {
            target = {target.Name, text(i + 1)};
            i += 2;
        }
        return i;
    }
    // Notes the name read at i as a target. It returns i unchanged when no name stands there,
    // which the list loops use to stop.
    std::size_t name(std::size_t i) {
        TStatementTarget target;
        const std::size_t after = readName(i, target);
        if (after != i)
            note(target);
        return after;
    }
    // Empty names are dropped. While m_rows is set the table also goes to RowTargets, and each
    // list holds a schema and name pair once, compared without case.
    void note(const TStatementTarget& target) {
        if (target.Name.isEmpty())
            return;
        if (m_rows)
            noteIn(m_out.RowTargets, target);
        noteIn(m_out.Targets, target);
    }
    static void noteIn(std::vector<TStatementTarget>& list, const TStatementTarget& target) {
        for (const TStatementTarget& t : list)
            if (sameName(t.Name, target.Name) && sameName(t.Schema, target.Schema))
                return;
        list.push_back(target);
    }

    // Words after a table that are no alias.
    bool keyword(std::size_t k) const {
        // A name after a table that is one of these words is not taken as its alias, so in "t JOIN
        // u" t gets no alias.
        return isAny(k, {"JOIN",  "INNER",     "LEFT",   "RIGHT",     "CROSS",  "NATURAL",       "OUTER",
                         "ON",    "USING",     "WHERE",  "SET",       "USE",    "FORCE",         "IGNORE",
                         "ORDER", "LIMIT",     "FROM",   "INDEXED",   "NOT",    "STRAIGHT_JOIN", "LATERAL",
                         "FULL",  "RETURNING", "GROUP",  "HAVING",    "WINDOW", "PARTITION",     "FOR",
                         "LOCK",  "UNION",     "EXCEPT", "INTERSECT", "VALUES", "SELECT",        "FETCH",
                         "OFFSET"});
    }
    // The tables of a reference list from i up to end: each after the start, a comma or a join;
    // a parenthesised join is read inside, a derived table is none.
    void tableList(std::size_t i, std::size_t end, std::vector<TRef>& refs) const {
        // expect is true where a table may start: at the beginning, and after a comma or a JOIN.
        bool expect = true;
        while (i < end) {
            // A group in table position is read inside when it does not start a query, as in "(a
            // JOIN b)". Either way, what follows it, such as a derived table's alias, is not taken
            // as a table.
            if (isPunct(i, "(")) {
                const std::size_t after = closing(i, end);
                if (expect && !isAny(i + 1, {"SELECT", "WITH", "VALUES", "TABLE"}) && !isPunct(i + 1, "("))
                    tableList(i + 1, after - 1, refs);
                else if (expect && isPunct(i + 1, "(")) {
                    // ((SELECT ...)) is a derived table, ((A JOIN B)) a join
                    std::size_t k = i;
                    // k steps over every "(" so that the first word inside all of them decides.
                    while (isPunct(k, "("))
                        ++k;
                    if (!isAny(k, {"SELECT", "WITH", "VALUES", "TABLE"}))
                        tableList(i + 1, after - 1, refs);
                }
                expect = false;
                i = after;
            } else if (isPunct(i, ",") || ((is(i, "JOIN") || is(i, "STRAIGHT_JOIN")) && !is(i - 1, "FOR"))) {
                expect = true;
                ++i;
            } else if (expect && isName(i) && !keyword(i)) {
                TRef ref;
                ref.at = i;
                i = readName(i, ref.table);
                // A PARTITION (p1, p2) list between a table and its alias is passed over.
                if (is(i, "PARTITION") && isPunct(i + 1, "("))
                    i = closing(i + 1, end);
                // With AS the next name is the alias; without it, any following name not in
                // keyword() is. So "t AS a" and "t a" both give alias a, while "t WHERE" gives
                // none.
                if (is(i, "AS") && isName(i + 1))
                    ++i;
                if (i < end && isName(i) && !keyword(i))
                    ref.alias = text(i++);
                refs.push_back(ref);
                expect = false;
            } else {
                ++i;
            }
        }
    }
    // The table a reference list gives a name or alias, as a DELETE names it; the name itself when none.
    void noteNamed(const std::vector<TRef>& refs, const TStatementTarget& named) {
        // With "FROM t1 AS x JOIN t2", x matches t1 by its alias and t2 matches by name. t1 cannot
        // match by its own name because it has an alias. Every matching reference is noted.
        bool found = false;
        for (const TRef& ref : refs) {
            const bool byAlias =
                named.Schema.isEmpty() && !ref.alias.isEmpty() && sameName(ref.alias, named.Name);
            const bool byName = ref.alias.isEmpty() && sameName(ref.table.Name, named.Name) &&
                                (named.Schema.isEmpty() || sameName(ref.table.Schema, named.Schema));
            if (byAlias || byName) {
                note(ref.table);
                found = true;
            }
        }
        // A name that matches no reference is noted as it stands.
        if (!found)
            note(named);
    }

    void refer(const std::vector<TRef>& refs) {
        for (const TRef& ref : refs)
            refer(ref.at, ref.table);
    }
    void refer(std::size_t at, const TStatementTarget& table) {
        // Only unqualified names become references, each kept with the start of its name token; a
        // schema-qualified table is left out.
        if (table.Schema.isEmpty() && !table.Name.isEmpty())
            m_refs.push_back({table.Name, m_t[at].from});
    }
    // The tables after each FROM that heads a list of them (not one in a function's arguments, as
    // in EXTRACT(YEAR FROM d)), then every reference but to the statement's WITH queries.
    void references() {
        std::vector<std::size_t> open; // the places of the open parentheses
        for (std::size_t i = 0; i < size(); ++i) {
            if (isPunct(i, "(")) {
                open.push_back(i);
            } else if (isPunct(i, ")")) {
                if (!open.empty())
                    open.pop_back();
            } else if (is(i, "FROM") && i != m_skipFrom && !is(i - 1, "SYSTEM_TIME") &&
                       (open.empty() || isAny(open.back() + 1, {"SELECT", "WITH"}) ||
                        isPunct(open.back() + 1, "("))) {
                std::vector<TRef> refs;
                tableList(i + 1, listEnd(i + 1), refs);
                refer(refs);
            } else if (is(i, "WITH")) {
                // WITH [RECURSIVE] name ...: a query's name
                const std::size_t k = skip(i + 1, {"RECURSIVE"});
                // Only a name straight after WITH [RECURSIVE] is found here, when "(" or AS
                // follows it.
                if (isName(k) && (isPunct(k + 1, "(") || is(k + 1, "AS")))
                    m_ctes.append(text(k));
            }
        }
        // A WITH query's name after a comma that follows its query: "WITH a AS (...), b AS (...)".
        for (std::size_t i = 0; i + 2 < size(); ++i)
            if (isPunct(i, ")") && isPunct(i + 1, ",") && isName(i + 2) &&
                (is(i + 3, "AS") || isPunct(i + 3, "(")) && !m_ctes.isEmpty())
                m_ctes.append(text(i + 2));
        // References to a WITH query's name are dropped. Kept references are unique by place, so
        // one starting where a kept one starts is dropped.
        for (const TTableReference& ref : m_refs) {
            bool cte = false;
            for (const QString& name : m_ctes)
                cte = cte || sameName(name, ref.Name);
            bool known = false;
            for (const TTableReference& r : m_out.References)
                known = known || r.From == ref.From;
            if (!cte && !known)
                m_out.References.push_back(ref);
        }
    }
    // Where a list of tables from i ends: a word that ends it, a ")" of an outer group, or ";".
    std::size_t listEnd(std::size_t i) const {
        // In "FROM a, b WHERE x" the list ends at WHERE; inside "(SELECT * FROM a)" it ends at the
        // ")" that takes depth below zero. USING ends it only when no "(" follows, so JOIN ...
        // USING (col) stays in the list.
        for (int depth = 0; i < size(); ++i) {
            if (isPunct(i, "(")) {
                ++depth;
            } else if (isPunct(i, ")")) {
                if (--depth < 0)
                    return i;
            } else if (depth == 0 &&
                       (isPunct(i, ";") ||
                        isAny(i, {"WHERE",     "GROUP",     "HAVING",    "ORDER", "LIMIT",  "UNION",
                                  "EXCEPT",    "INTERSECT", "WINDOW",    "FOR",   "LOCK",   "INTO",
                                  "RETURNING", "SET",       "DUPLICATE", "END",   "THEN",   "ELSE",
                                  "ELSEIF",    "WHEN",      "DO",        "LOOP",  "OFFSET", "FETCH"}) ||
                        (is(i, "USING") && !isPunct(i + 1, "(")))) {
                return i;
            }
        }
        return size();
    }

    void statement(std::size_t i, std::size_t end) {
        // Leading "(" are passed over, so a parenthesised statement is read by its first word.
        while (isPunct(i, "("))
            ++i;
        // A label starts a compound statement.
        if (isName(i) && isPunct(i + 1, ":")) {
            // The word after "label:", such as BEGIN or LOOP, is what Opaque keeps.
            opaque(i + 2, 1);
            return;
        }
        // The WITH queries are stepped over here, and the statement after them is dispatched
        // below. The tables those queries read are found later by references().
        if (is(i, "WITH")) {
            i = skip(i + 1, {"RECURSIVE"});
            // name [(columns)] AS (query), ...
            while (i < end) {
                TStatementTarget ignored;
                i = readName(i, ignored);
                if (isPunct(i, "("))
                    i = closing(i, end);
                if (is(i, "AS"))
                    ++i;
                i = skip(i, {"NOT", "MATERIALIZED"});
                if (isPunct(i, "("))
                    i = closing(i, end);
                if (!isPunct(i, ","))
                    break;
                ++i;
            }
        }
        // For SET STATEMENT var = value FOR stmt, only the statement after the outer FOR is read;
        // with no FOR, nothing is recorded.
        if (is(i, "SET") && is(i + 1, "STATEMENT")) {
            const std::size_t forWord = find(i + 2, end, {"FOR"});
            if (forWord < end)
                statement(forWord + 1, end);
            return;
        }
        // A server-wide statement is recorded by its first words and read no further, so it notes
        // no targets.
        if (const QString words = serverWide(i, end); !words.isEmpty()) {
            if (m_out.ServerWide.isEmpty())
                m_out.ServerWide = words;
            return;
        }
        // ANALYZE runs the statement it explains; EXPLAIN does not.
        if (is(i, "ANALYZE") && !isAny(i + 1, {"TABLE", "TABLES", "LOCAL", "NO_WRITE_TO_BINLOG"})) {
            // "ANALYZE FORMAT = x SELECT ..." skips four tokens to reach the statement.
            i = is(i + 1, "FORMAT") && isPunct(i + 2, "=") ? i + 4 : i + 1;
            statement(i, end);
            return;
        }
        if (isAny(i, {"EXPLAIN", "DESCRIBE", "DESC"})) {
            // EXPLAIN reaches a statement only when ANALYZE follows its options, as in EXPLAIN
            // FORMAT = x ANALYZE ...; k then lands on ANALYZE, which the branch above reads.
            std::size_t k = skip(i + 1, {"EXTENDED", "PARTITIONS", "ALL"});
            if (is(k, "FORMAT") && isPunct(k + 1, "="))
                k += 3;
            if (is(k, "ANALYZE"))
                statement(k, end);
            return;
        }
        if (isAny(i, {"OPTIMIZE", "REPAIR"})) {
            // OPTIMIZE [NO_WRITE_TO_BINLOG | LOCAL] TABLE t, ...: each table made anew
            for (std::size_t k = skip(skip(i + 1, {"NO_WRITE_TO_BINLOG", "LOCAL"}), {"TABLE", "TABLES"});;) {
                k = name(k);
                if (!isPunct(k, ","))
                    break;
                ++k;
            }
            return;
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
        else if (is(i, "USE"))
            database(TDatabaseName::Use, i + 1);
        else if (is(i, "ATTACH") || is(i, "DETACH"))
            m_out.Databases.push_back({TDatabaseName::Attach, text(i), m_t[i].from, m_t[i].to, false, {}});
        else if (isAny(i, {"CALL", "PREPARE", "EXECUTE", "IF", "WHILE", "LOOP", "REPEAT", "CASE", "DECLARE",
                           "FOR"}))
            opaque(i, is(i, "EXECUTE") && is(i + 1, "IMMEDIATE") ? 2 : 1);
        else if (is(i, "BEGIN") &&
                 !isAny(i + 1, {"WORK", "TRANSACTION", "DEFERRED", "IMMEDIATE", "EXCLUSIVE"}) && i + 1 < end)
            opaque(i, 3); // BEGIN NOT ATOMIC ... END
        else
            write(i, end);
    }

    void database(TDatabaseName::Kind kind, std::size_t i) {
        // One entry is pushed even when no name is read, with an empty name and a zero span.
        // IfNotExists is set only for CREATE.
        TDatabaseName db{kind, {}, 0, 0, false, {}};
        if (kind == TDatabaseName::Create && is(i, "IF") && is(i + 1, "NOT") && is(i + 2, "EXISTS"))
            db.IfNotExists = true;
        i = skipIfExists(i);
        // ALTER DATABASE followed by an option word names no database.
        if (isName(i) && !(kind == TDatabaseName::Alter &&
                           isAny(i, {"DEFAULT", "CHARACTER", "CHARSET", "COLLATE", "COMMENT", "UPGRADE"}))) {
            db.Name = text(i);
            db.From = m_t[i].from;
            db.To = m_t[i].to;
        }
        m_out.Databases.push_back(db);
    }

    // INSERT, REPLACE, UPDATE and DELETE from i (the verb).
    void write(std::size_t i, std::size_t end) {
        // m_rows is saved and restored, so write leaves it as it found it, also for writes inside
        // a trigger body.
        const bool rows = m_rows;
        m_rows = true;
        writeRows(i, end);
        m_rows = rows;
    }
    void writeRows(std::size_t i, std::size_t end) {
        if (is(i, "INSERT") || is(i, "REPLACE")) {
            i = skip(i + 1, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE"});
            // A word pair after OR, as in SQLite's INSERT OR REPLACE, is skipped.
            if (is(i, "OR"))
                i += 2;
            i = skip(i, {"INTO"});
            TStatementTarget table;
            // The inserted table is both a reference, when unqualified, and a row target.
            if (readName(i, table) != i)
                refer(i, table);
            name(i);
        } else if (is(i, "UPDATE")) {
            i = skip(i + 1, {"LOW_PRIORITY", "IGNORE"});
            if (is(i, "OR"))
                i += 2;
            update(i, end);
        } else if (is(i, "DELETE")) {
            i = skip(i + 1, {"LOW_PRIORITY", "QUICK", "IGNORE"});
            if (is(i, "HISTORY") && is(i + 1, "FROM")) // the rows of a versioned table's past
                ++i;
            remove(i, end);
        }
    }

    void update(std::size_t i, std::size_t end) {
        // With no SET, set is end, so the whole rest is read as the table list and every table is
        // noted.
        const std::size_t set = find(i, end, {"SET"});
        std::vector<TRef> refs;
        tableList(i, set, refs);
        refer(refs);
        // With one table, or no SET, every listed table counts as written.
        if (refs.size() <= 1 || set >= end) {
            for (const TRef& ref : refs)
                note(ref.table);
            return;
        }
        // Multi-table: the tables whose columns are set.
        const std::size_t stop = find(set + 1, end, {"WHERE", "ORDER", "LIMIT", "FROM", "RETURNING"});
        for (std::size_t k = set + 1; k < stop;) {
            std::vector<std::size_t> parts; // the names of the column before "="
            std::size_t a = k;
            // parts holds the dotted parts before "=". "a.b.c = 1" gives three, read as schema a,
            // table b and column c; "t.c" gives table t; a bare "c" gives one.
            while (a < stop && isName(a)) {
                parts.push_back(a);
                if (!isPunct(a + 1, "."))
                    break;
                a += 2;
            }
            if (parts.size() == 1 && text(parts[0]).isEmpty()) { // the server refuses it
                for (const TRef& ref : refs)
                    note(ref.table);
            } else if (parts.size() == 1) {
                // A bare column could belong to any listed table, so all of them are kept as
                // candidates in Unqualified and none is noted here.
                TColumnWrite column{text(parts[0]), {}};
                for (const TRef& ref : refs)
                    column.Among.push_back(ref.table);
                m_out.Unqualified.push_back(column);
            } else if (parts.size() >= 2) {
                const TStatementTarget named{parts.size() >= 3 ? text(parts[parts.size() - 3]) : QString(),
                                             text(parts[parts.size() - 2])};
                bool found = false;
                for (const TRef& ref : refs) {
                    // An unqualified name is matched against an aliased reference by the alias
                    // only; otherwise it matches by table name, with schemas agreeing when both
                    // are given. In "UPDATE t1 a JOIN t2 SET a.x = 1, t2.y = 2", a gives t1 and t2
                    // gives t2.
                    const bool match = named.Schema.isEmpty() && !ref.alias.isEmpty()
                                           ? sameName(ref.alias, named.Name)
                                           : sameName(ref.table.Name, named.Name) &&
                                                 (named.Schema.isEmpty() || ref.table.Schema.isEmpty() ||
                                                  sameName(ref.table.Schema, named.Schema));
                    if (match) {
                        note(ref.table);
                        found = true;
                    }
                }
                if (!found) // the server refuses it; every table stays in
                    for (const TRef& ref : refs)
                        note(ref.table);
            }
            // on to the next assignment
            for (int depth = 0; k < stop; ++k) {
                if (isPunct(k, "("))
                    ++depth;
                else if (isPunct(k, ")"))
                    --depth;
                else if (depth == 0 && isPunct(k, ",")) {
                    ++k;
                    break;
                }
            }
        }
    }

    // Reads three forms: DELETE FROM t with one table list, DELETE FROM t1, t2 USING ..., and
    // DELETE t1, t2 FROM .... In the last two, the named tables are matched against the list by
    // noteNamed.
    void remove(std::size_t i, std::size_t end) {
        std::vector<TRef> refs;
        std::size_t namedFrom = i;
        std::size_t namedTo = i;
        if (is(i, "FROM")) {
            const std::size_t using_ = find(i + 1, end, {"USING"});
            const std::size_t where = find(i + 1, end, {"WHERE", "ORDER", "LIMIT", "RETURNING"});
            // No USING before the WHERE-like word means the single-table form. When both words are
            // absent, both are end.
            if (using_ >= where) { // one table
                tableList(i + 1, where, refs);
                for (const TRef& ref : refs)
                    note(ref.table);
                return;
            }
            namedFrom = i + 1;
            namedTo = using_;
            // This FROM heads the deleted names, not a read list, so references() must pass it
            // over. The USING list follows no FROM, so its tables are referred to here.
            m_skipFrom = i;
            tableList(using_ + 1, find(using_ + 1, end, {"WHERE"}), refs);
            refer(refs);
        } else {
            // For DELETE t1 FROM ..., the names run up to FROM. The list after FROM is read here
            // only for matching, since references() picks it up from the FROM.
            namedTo = find(i, end, {"FROM"});
            tableList(namedTo + 1, find(namedTo + 1, end, {"WHERE"}), refs);
        }
        // t, t.*, s.t or s.t.*, separated by commas
        for (std::size_t k = namedFrom; k < namedTo;) {
            TStatementTarget named;
            const std::size_t after = readName(k, named);
            if (after == k) {
                ++k;
                continue;
            }
            noteNamed(refs, named);
            k = after;
            // After each name, anything up to the comma, such as ".*", is passed over.
            while (k < namedTo && !isPunct(k, ","))
                ++k;
        }
    }

    void create(std::size_t i, std::size_t end) {
        if (is(i, "OR") && is(i + 1, "REPLACE"))
            i += 2;
        for (;;) {
            if (is(i, "TEMPORARY")) { // the session's own
                if (is(i + 1, "TABLE")) {
                    TStatementTarget table;
                    readName(skipIfExists(i + 2), table);
                    // The temporary table is kept apart and is not noted as a target.
                    m_out.Temporary = table.Name;
                }
                return;
            }
            // For ALGORITHM = x or DEFINER = user, the value is passed over, together with an
            // empty "()" or an "@ host" after it. DEFINER = a@b steps over =, a, @ and b.
            if ((is(i, "ALGORITHM") || is(i, "DEFINER")) && isPunct(i + 1, "=")) {
                i += 2;
                // a user ('a'@'b', `a`@`b`, a@b, CURRENT_USER, CURRENT_USER()) or a word
                if (i < end)
                    ++i;
                if (isPunct(i, "(") && isPunct(i + 1, ")"))
                    i += 2;
                if (isPunct(i, "@") && i + 1 < end)
                    i += 2;
                continue;
            }
            if (is(i, "SQL") && is(i + 1, "SECURITY")) {
                // SQL SECURITY plus its value takes three tokens.
                i += 3;
                continue;
            }
            // Other modifier words are skipped until none is left; the loop ends when this step
            // moves nowhere.
            const std::size_t after =
                skip(i, {"UNIQUE", "FULLTEXT", "SPATIAL", "ONLINE", "OFFLINE", "AGGREGATE", "VIRTUAL"});
            if (after == i)
                break;
            i = after;
        }
        if (is(i, "TABLE")) {
            // A MERGE table's rows are other tables', so it is recorded like a view in MadeView
            // and is also noted as a target.
            if (merge(i + 1, end))
                readName(skipIfExists(i + 1), m_out.MadeView);
            name(skipIfExists(i + 1));
            // LIKE and REFERENCES tables anywhere in the definition become references.
            referred(i + 1, end);
        } else if (isAny(i, {"VIEW", "SEQUENCE"})) {
            if (is(i, "VIEW"))
                readName(skipIfExists(i + 1), m_out.MadeView);
            name(skipIfExists(i + 1));
        } else if (is(i, "INDEX")) {
            const std::size_t on = find(i + 1, end, {"ON"});
            // With no ON, on is end, and name finds nothing past it.
            name(on + 1);
        } else if (is(i, "TRIGGER")) {
            // the body follows the table: FOR EACH ROW, FOLLOWS, WHEN and BEGIN are read with it
            const std::size_t on = find(i + 1, end, {"ON"});
            body(name(on + 1), end);
        } else if (isAny(i, {"DATABASE", "SCHEMA"})) {
            database(TDatabaseName::Create, i + 1);
        } else if (isAny(i, {"PROCEDURE", "FUNCTION", "EVENT", "PACKAGE"})) {
            opaque(i, 1);
        }
    }

    // The statements of a trigger's body that write; one that calls another program's is opaque.
    void body(std::size_t i, std::size_t end) {
        for (std::size_t k = i; k < end; ++k) {
            // A server-wide statement counts only at the start of a body statement: at the body's
            // first token, or after ";", a label's ":", a block word, or the ROW of FOR EACH ROW.
            // A word after "." or "@" is a name, not a verb.
            if (m_out.ServerWide.isEmpty() && !isPunct(k - 1, ".") && !isPunct(k - 1, "@")) {
                if (const QString words = serverWide(k, bodyStatementEnd(k, end));
                    !words.isEmpty() &&
                    (k == i || isPunct(k - 1, ";") || isPunct(k - 1, ":") ||
                     isAny(k - 1, {"BEGIN", "THEN", "ELSE", "DO", "LOOP", "REPEAT", "ROW"})))
                    m_out.ServerWide = words;
            }
            // Words that are no verb here are skipped: INSERT or REPLACE followed by "(", UPDATE
            // after KEY, FOR or ON, and DELETE after ON.
            if (isAny(k, {"CALL", "PREPARE", "EXECUTE"}) && !isPunct(k - 1, ".")) {
                opaque(k, 1);
            } else if ((is(k, "INSERT") || is(k, "REPLACE")) && !isPunct(k + 1, "(") &&
                       !isPunct(k - 1, ".")) {
                // Each write is read only up to its own ";", so the next statement's tables do not
                // join it. k still advances one token at a time, so the words inside a write are
                // scanned again.
                write(k, bodyStatementEnd(k, end));
            } else if (is(k, "UPDATE") && !isAny(k - 1, {"KEY", "FOR", "ON"}) && !isPunct(k - 1, ".")) {
                write(k, bodyStatementEnd(k, end));
            } else if (is(k, "DELETE") && !is(k - 1, "ON") && !isPunct(k - 1, ".")) {
                write(k, bodyStatementEnd(k, end));
            }
        }
    }
    // Where the body statement that starts at i ends: its ";" at the outer level, else the end.
    std::size_t bodyStatementEnd(std::size_t i, std::size_t end) const {
        // Because depth <= 0 is enough, a ";" still ends the statement after a stray ")".
        for (int depth = 0; i < end; ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")"))
                --depth;
            else if (depth <= 0 && isPunct(i, ";"))
                return i;
        }
        return end;
    }

    // ENGINE = MERGE (or MRG_MyISAM) among the options from i: the table's rows are other tables'.
    bool merge(std::size_t i, std::size_t end) const {
        for (std::size_t k = find(i, end, {"ENGINE", "TYPE"}); k < end;
             k = find(k + 1, end, {"ENGINE", "TYPE"})) {
            // The value follows ENGINE or TYPE directly, or after "=".
            const std::size_t v = isPunct(k + 1, "=") ? k + 2 : k + 1;
            if (isAny(v, {"MERGE", "MRG_MYISAM"}))
                return true;
        }
        return false;
    }

    // The tables a definition refers to: LIKE and REFERENCES.
    void referred(std::size_t i, std::size_t end) {
        // Takes every LIKE or REFERENCES from i on that a name follows, at any depth.
        for (std::size_t k = i; k < end; ++k)
            if (isAny(k, {"LIKE", "REFERENCES"}) && isName(k + 1)) {
                TStatementTarget table;
                readName(k + 1, table);
                refer(k + 1, table);
            }
    }

    void drop(std::size_t i, std::size_t end) {
        // DropsTables is set for DROP [TEMPORARY] TABLE(S), even though temporary tables are
        // recorded apart.
        m_out.DropsTables =
            isAny(i, {"TABLE", "TABLES"}) || (is(i, "TEMPORARY") && isAny(i + 1, {"TABLE", "TABLES"}));
        if (is(i, "TEMPORARY")) { // the session's own: no target
            if (!m_out.DropsTables)
                return;
            // Temporary names go only to DroppedTemporary. The loop stops at the first place
            // without a name, or after a name with no comma.
            for (std::size_t k = skipIfExists(i + 2);;) {
                TStatementTarget table;
                const std::size_t after = readName(k, table);
                if (after == k)
                    return;
                m_out.DroppedTemporary.append(table.Name);
                if (!isPunct(after, ","))
                    return;
                k = after + 1;
            }
        }
        if (isAny(i, {"TABLE", "TABLES", "VIEW", "SEQUENCE"})) {
            i = skipIfExists(i + 1);
            // Each comma-separated name is noted; the first name without a comma after it ends the
            // list.
            for (;;) {
                i = name(i);
                if (!isPunct(i, ","))
                    break;
                ++i;
            }
        } else if (is(i, "INDEX")) {
            const std::size_t on = find(i + 1, end, {"ON"});
            if (on < end)
                name(on + 1);
        } else if (isAny(i, {"DATABASE", "SCHEMA"})) {
            database(TDatabaseName::Drop, i + 1);
        } else if (is(i, "TRIGGER")) {
            // A dropped trigger is recorded, but it is not noted as a target.
            readName(skipIfExists(i + 1), m_out.DroppedTrigger);
        }
    }

    void alter(std::size_t i, std::size_t end) {
        i = skip(i, {"ONLINE", "IGNORE"});
        // Each ALGORITHM = x or DEFINER = user takes three tokens, plus an empty "()" or an "@
        // host" after a user.
        while ((is(i, "ALGORITHM") || is(i, "DEFINER")) && isPunct(i + 1, "=")) {
            i += 3;
            if (isPunct(i, "(") && isPunct(i + 1, ")"))
                i += 2;
            if (isPunct(i, "@"))
                i += 2;
        }
        if (is(i, "SQL") && is(i + 1, "SECURITY"))
            i += 3;
        if (isAny(i, {"DATABASE", "SCHEMA"})) {
            database(TDatabaseName::Alter, i + 1);
            return;
        }
        if (is(i, "EVENT")) {
            // Keeps the two words that start at the token before EVENT; with nothing in between,
            // that is ALTER EVENT.
            opaque(i - 1, 2);
            return;
        }
        if (!isAny(i, {"TABLE", "VIEW", "SEQUENCE"}))
            return;
        if (is(i, "VIEW") || merge(i + 1, end))
            readName(skipIfExists(i + 1), m_out.MadeView);
        i = name(skipIfExists(i + 1));
        referred(i, end);
        // k starts right after the name, so "ALTER TABLE t RENAME TO u" is caught at once and
        // notes u. After that, each outer RENAME or TABLE word is visited.
        for (std::size_t k = i; k < end; k = find(k + 1, end, {"RENAME", "TABLE"})) {
            // RENAME [TO | AS] new name, not RENAME COLUMN, INDEX or KEY
            if (is(k, "RENAME") && !isAny(k + 1, {"COLUMN", "INDEX", "KEY", "CONSTRAINT"}))
                name(skip(k + 1, {"TO", "AS"}));
            // EXCHANGE PARTITION p WITH TABLE t, CONVERT TABLE t TO PARTITION p,
            // CONVERT PARTITION p TO TABLE t
            else if (is(k, "TABLE"))
                name(k + 1);
        }
    }

    // Both the old and the new name of each pair are noted: "RENAME TABLE a TO b, c TO d" notes a,
    // b, c and d.
    void rename(std::size_t i, std::size_t end) {
        if (!is(i, "TABLE") && !is(i, "TABLES"))
            return;
        i = skipIfExists(i + 1);
        while (i < end) {
            i = name(i);
            // WAIT n takes two tokens and NOWAIT takes one.
            if (is(i, "WAIT") || is(i, "NOWAIT"))
                i = is(i, "WAIT") ? i + 2 : i + 1;
            if (!is(i, "TO") && !isPunct(i, ","))
                break;
            ++i;
        }
    }

    void load(std::size_t i, std::size_t end) {
        const std::size_t into = find(i, end, {"INTO"});
        // The table after INTO TABLE becomes a row target. m_rows is then cleared rather than
        // restored.
        m_rows = true;
        if (into < end && is(into + 1, "TABLE"))
            name(into + 2);
        m_rows = false;
    }

    std::vector<TSqlToken> m_t;
    // True outside MariaDB rules, where "quoted" and 'quoted' text may stand for a name.
    bool m_plain;
    bool m_rows = false; // the tables noted now get rows written
    TStatementReading m_out;
    // Unqualified references with the start of their name, gathered by refer during statement()
    // and references(), then filtered into m_out.References.
    std::vector<TTableReference> m_refs;
    QStringList m_ctes;                       // names of the statement's WITH queries
    std::size_t m_skipFrom = std::size_t(-1); // the FROM of DELETE FROM t USING ...: no list of reads
};

} // namespace

TStatementReading ReadStatement(const QString& statement, const TScriptRules& rules) {
    // A new reader is made per call, since Read moves its result out.
    return TReader(statement, rules).Read();
}

// Returns the first written table that is in views and is either unqualified or in database.
// Written tables are the row targets and the candidates of unqualified SET columns. The result is
// empty when none matches. For "UPDATE v SET x = 1" with views ["v"], v is a row target and "v" is
// returned.
QString WrittenView(const TStatementReading& reading, const QString& database, const QStringList& views) {
    std::vector<TStatementTarget> written = reading.RowTargets;
    for (const TColumnWrite& column : reading.Unqualified)
        written.insert(written.end(), column.Among.begin(), column.Among.end());
    for (const TStatementTarget& t : written)
        if ((t.Schema.isEmpty() || sameName(t.Schema, database)) &&
            views.contains(t.Name, Qt::CaseInsensitive))
            return t.Name;
    return {};
}

// Returns Targets, followed by each candidate table of an unqualified column write that is not
// already among them, compared without case on schema and name.
std::vector<TStatementTarget> StatementTargets(const QString& statement, const TScriptRules& rules) {
    TStatementReading reading = ReadStatement(statement, rules);
    std::vector<TStatementTarget> targets = std::move(reading.Targets);
    for (const TColumnWrite& column : reading.Unqualified)
        for (const TStatementTarget& table : column.Among) {
            bool known = false;
            for (const TStatementTarget& t : targets)
                known = known || (sameName(t.Name, table.Name) && sameName(t.Schema, table.Schema));
            if (!known)
                targets.push_back(table);
        }
    return targets;
}
