/*
 * Follows, from each statement's text alone, what a script's session rules become on MariaDB, and
 * turns statements into the bytes to send. ScriptStatementForSession tokenizes a statement under
 * the rules in force before it and keeps the positions of its code tokens. For SET it parses the
 * assignments and evaluates their values to update sql_mode, the connection's character sets and
 * the known user variables; any other statement only marks the variables it assigns as unknown.
 * Whatever the text cannot settle is flagged Unforeseen. ScriptRulesAsServer brings sql_mode in
 * line with the quoting flags the server reports, and ScriptStatementBytes encodes the text as
 * UTF-8 or as code page 874.
 */
#include "maintenance/setup/ScriptSession.h"

#include "maintenance/setup/SqlLexer.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// The flags MariaDB takes in sql_mode; the combinations that hold ANSI_QUOTES are marked.
struct ModeName {
    const char* name;
    bool ansiQuotes;
};
// The table findMode searches; ansiQuotes is set for ANSI_QUOTES and for the combination modes
// that include it, so AnsiQuotes and ScriptRulesAsServer treat any of them as turning on ANSI
// quoting.
constexpr ModeName kModeNames[] = {
    {"REAL_AS_FLOAT", false},
    {"PIPES_AS_CONCAT", false},
    {"ANSI_QUOTES", true},
    {"IGNORE_SPACE", false},
    {"IGNORE_BAD_TABLE_OPTIONS", false},
    {"ONLY_FULL_GROUP_BY", false},
    {"NO_UNSIGNED_SUBTRACTION", false},
    {"NO_DIR_IN_CREATE", false},
    {"POSTGRESQL", true},
    {"ORACLE", true},
    {"MSSQL", true},
    {"DB2", true},
    {"MAXDB", true},
    {"NO_KEY_OPTIONS", false},
    {"NO_TABLE_OPTIONS", false},
    {"NO_FIELD_OPTIONS", false},
    {"MYSQL323", false},
    {"MYSQL40", false},
    {"ANSI", true},
    {"NO_AUTO_VALUE_ON_ZERO", false},
    {"NO_BACKSLASH_ESCAPES", false},
    {"STRICT_TRANS_TABLES", false},
    {"STRICT_ALL_TABLES", false},
    {"NO_ZERO_IN_DATE", false},
    {"NO_ZERO_DATE", false},
    {"ALLOW_INVALID_DATES", false},
    {"ERROR_FOR_DIVISION_BY_ZERO", false},
    {"TRADITIONAL", false},
    {"NO_AUTO_CREATE_USER", false},
    {"HIGH_NOT_PRECEDENCE", false},
    {"NO_ENGINE_SUBSTITUTION", false},
    {"PAD_CHAR_TO_FULL_LENGTH", false},
    {"EMPTY_STRING_IS_NULL", false},
    {"SIMULTANEOUS_ASSIGNMENT", false},
    {"TIME_ROUND_FRACTIONAL", false},
};

// An exact, case-sensitive match, so callers pass items already upper-cased by normalMode; an
// unlisted item gives nullptr.
const ModeName* findMode(const QString& name) {
    for (const ModeName& m : kModeNames)
        if (name == QLatin1StringView(m.name))
            return &m;
    return nullptr;
}

// Drops empty items, so "A,,B," gives A and B, and an empty mode gives no items.
QStringList modeItems(const QString& mode) {
    return mode.split(u',', Qt::SkipEmptyParts);
}

// "UTF8" gives "utf8mb3"; any other name, such as "utf8mb4", is only lower-cased.
QString charsetName(const QString& written) {
    const QString name = written.toLower();
    return name == QStringLiteral("utf8") ? QStringLiteral("utf8mb3") : name;
}

// One statement's tokens and the positions of those that are not blanks or comments.
struct Statement {
    // Refers to the caller's string, which must outlive the Statement.
    const QString& text;
    std::vector<TSqlToken> tokens;
    // Indices into tokens of the tokens that are neither space nor comment; every position k below
    // counts only these.
    std::vector<qsizetype> code;

    const TSqlToken& at(qsizetype k) const {
        return tokens[static_cast<size_t>(code[static_cast<size_t>(k)])];
    }
    qsizetype size() const { return static_cast<qsizetype>(code.size()); }
    // A position past the end gives false instead of reading out of range, so the parsers can
    // probe k + 1 or k + 2 freely.
    bool word(qsizetype k, const char* w) const {
        return k < size() && at(k).kind == TSqlToken::Word &&
               at(k).value.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0;
    }
    bool punct(qsizetype k, const char* p) const {
        return k < size() && at(k).kind == TSqlToken::Punct && at(k).value == QLatin1StringView(p);
    }
    // A name as a user variable, a word or a quoted name gives it.
    QString nameAt(qsizetype k) const {
        if (k >= size())
            return {};
        const TSqlToken& t = at(k);
        // Punctuation gives an empty name, so "@" followed by "=" yields an empty name, which
        // assignments rejects.
        return t.kind == TSqlToken::Punct ? QString() : t.value;
    }
};

// ---- values on the right of "="

struct Value {
    // Known carries its text; Default and Null stand for those keywords; Unknown covers what the
    // text cannot settle, such as numbers, expressions and unclosed strings.
    enum Kind { Known, Default, Null, Unknown } kind = Unknown;
    QString text;
    bool fromSessionRule = false; // read from sql_mode or a character set of the script's session
};

// A system variable of the script's rules by its name (lower case) and scope.
std::optional<QString> ruleVariable(const TScriptRules& r, const QString& name, bool global) {
    // The name must already be lower case. Only sql_mode is followed at global scope; the
    // character set variables answer only for the session, and any other name gives nullopt.
    if (name == QStringLiteral("sql_mode"))
        return global ? r.GlobalSqlMode : r.SqlMode;
    if (global)
        return std::nullopt;
    if (name == QStringLiteral("character_set_client"))
        return r.ClientCharset;
    if (name == QStringLiteral("character_set_connection"))
        return r.ConnectionCharset;
    if (name == QStringLiteral("character_set_results"))
        return r.ResultsCharset;
    if (name == QStringLiteral("collation_connection"))
        return r.CollationConnection;
    return std::nullopt;
}

// Evaluates code tokens [a, b) without the server. For IFNULL(@u, 'ab') with @u never set, the
// comma ends the first argument, which is Null, and the closing bracket ends the second, giving
// Known "ab".
Value evaluate(const Statement& s, qsizetype a, qsizetype b, const TScriptRules& r) {
    Value v;
    // IFNULL(x, y) and COALESCE(x, ...): the first value that is not NULL.
    if (b - a >= 3 && (s.word(a, "IFNULL") || s.word(a, "COALESCE")) && s.punct(a + 1, "(") &&
        s.punct(b - 1, ")")) {
        // from marks where the current argument starts; depth keeps commas inside nested brackets
        // from splitting it.
        qsizetype from = a + 2;
        int depth = 0;
        for (qsizetype k = a + 2; k < b; ++k) {
            if (s.punct(k, "("))
                ++depth;
            else if (s.punct(k, ")") && depth > 0)
                --depth;
            else if (depth == 0 && (s.punct(k, ",") || k == b - 1)) {
                const Value arg = evaluate(s, from, k, r);
                if (arg.kind != Value::Null)
                    return arg;
                from = k + 1;
            }
        }
        // The first argument that is not Null, Unknown included, is returned above; only when
        // every argument is Null is the result Null.
        v.kind = Value::Null;
        return v;
    }
    // A single token: a closed quoted text or name is Known; a word that parses as an integer
    // stays Unknown, while any other word, such as ANSI, is Known as written.
    if (b - a == 1) {
        const TSqlToken& t = s.at(a);
        if (t.kind == TSqlToken::Text || t.kind == TSqlToken::Name) {
            if (t.closed)
                v = {Value::Known, t.value};
        } else if (t.kind == TSqlToken::Word) {
            bool number = false;
            t.value.toLongLong(&number);
            if (t.value.compare(QStringLiteral("DEFAULT"), Qt::CaseInsensitive) == 0)
                v.kind = Value::Default;
            else if (t.value.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0)
                v.kind = Value::Null;
            else if (!number)
                v = {Value::Known, t.value};
        }
    } else if (b - a == 2 && s.punct(a, "@")) {
        // A variable absent from Variables reads as Null; one present without a value was set to
        // something unknown and stays Unknown.
        const auto it = r.Variables.constFind(s.nameAt(a + 1).toLower());
        if (it == r.Variables.constEnd())
            v.kind = Value::Null; // never set
        else if (it->has_value())
            v = {Value::Known, **it};
    } else if (s.punct(a, "@@")) {
        // "@@name" is two tokens and "@@scope.name" four; any other length, or a scope other than
        // GLOBAL, SESSION or LOCAL, stays Unknown.
        bool global = false;
        qsizetype k = a + 1;
        if (b - a == 4 && s.punct(a + 2, ".")) {
            const QString scope = s.nameAt(a + 1).toLower();
            global = scope == QStringLiteral("global");
            if (!global && scope != QStringLiteral("session") && scope != QStringLiteral("local"))
                return v;
            k = a + 3;
        } else if (b - a != 2) {
            return v;
        }
        if (const auto value = ruleVariable(r, s.nameAt(k).toLower(), global))
            v = {Value::Known, *value, true};
    }
    return v;
}

// ---- the checks

QString normalMode(const QString& mode) {
    // "strict_trans_tables,,ansi" gives "STRICT_TRANS_TABLES,ANSI", so comparisons and findMode
    // see one spelling.
    return modeItems(mode.toUpper()).join(u',');
}

// ---- SET

enum class Target { User, Mode, Client, Connection, Results, Collation, Names, Charset, Other };

// One item of a SET list as code-token positions; evaluate reads the value from value up to end.
struct Assignment {
    qsizetype target = 0; // where the target starts (after a scope word)
    qsizetype value = 0;  // where the value starts
    qsizetype end = 0;
    Target kind = Target::Other;
    QString name;      // the user variable (lower case)
    QString scope;     // GLOBAL, SESSION or LOCAL in force for a bare name; empty: session
    bool bare = false; // a system variable named without "@@"
    bool global = false;
};

// Compared case-insensitively; every other system variable is Other, and runSet leaves the rules
// alone for it.
Target targetOf(const QString& name) {
    static const struct {
        const char* name;
        Target target;
    } names[] = {{"sql_mode", Target::Mode},
                 {"character_set_client", Target::Client},
                 {"character_set_connection", Target::Connection},
                 {"character_set_results", Target::Results},
                 {"collation_connection", Target::Collation}};
    for (const auto& n : names)
        if (name.compare(QLatin1StringView(n.name), Qt::CaseInsensitive) == 0)
            return n.target;
    return Target::Other;
}

bool scopeWord(const Statement& s, qsizetype k) {
    return s.word(k, "GLOBAL") || s.word(k, "SESSION") || s.word(k, "LOCAL");
}

// The assignments of "SET a = x, b = y"; false when the statement is not such a list.
bool assignments(const Statement& s, std::vector<Assignment>& out) {
    // The last GLOBAL, SESSION or LOCAL word goes on applying to later bare names in the list, as
    // in "SET GLOBAL a = 1, b = 2".
    QString carried;
    // Code token 0 is SET itself.
    qsizetype k = 1;
    while (k < s.size()) {
        Assignment a;
        // The end: the next "," outside brackets.
        qsizetype end = k;
        int depth = 0;
        for (; end < s.size(); ++end) {
            if (s.punct(end, "("))
                ++depth;
            else if (s.punct(end, ")"))
                --depth;
            else if (depth == 0 && s.punct(end, ","))
                break;
        }
        // end is the separating comma or size(); the next item starts after it.
        a.end = end;
        if (scopeWord(s, k)) {
            carried = s.at(k).value.toUpper();
            ++k;
        }
        a.target = k;
        // "@@sql_mode" has scope SESSION; "@@global.sql_mode" takes the word before the dot, here
        // GLOBAL, and steps past it so k + 1 names the variable. The carried scope word does not
        // apply to this form.
        if (s.punct(k, "@@")) {
            a.scope = QStringLiteral("SESSION");
            if (s.punct(k + 2, ".")) {
                a.scope = s.nameAt(k + 1).toUpper();
                k += 2;
            }
            a.global = a.scope == QStringLiteral("GLOBAL");
            a.kind = targetOf(s.nameAt(k + 1));
            k += 2;
        } else if (s.punct(k, "@")) {
            a.kind = Target::User;
            a.name = s.nameAt(k + 1).toLower();
            if (a.name.isEmpty())
                return false;
            k += 2;
        } else if (s.word(k, "NAMES")) {
            a.kind = Target::Names;
            a.value = k + 1;
        } else if (s.word(k, "CHARSET") || (s.word(k, "CHARACTER") && s.word(k + 1, "SET"))) {
            a.kind = Target::Charset;
            a.value = s.word(k, "CHARSET") ? k + 1 : k + 2;
        } else if (k < s.size() && (s.at(k).kind == TSqlToken::Word || s.at(k).kind == TSqlToken::Name)) {
            a.bare = true;
            a.scope = carried;
            a.global = carried == QStringLiteral("GLOBAL");
            a.kind = targetOf(s.at(k).value);
            ++k;
        } else {
            return false;
        }
        // Every other target needs "=" or ":=" after its name.
        if (a.kind != Target::Names && a.kind != Target::Charset) {
            if (!s.punct(k, "=") && !s.punct(k, ":="))
                return false;
            a.value = k + 1;
        }
        // An empty value, as in "SET a =", makes the whole statement unreadable as a list.
        if (a.value >= a.end)
            return false;
        out.push_back(a);
        k = end + 1;
    }
    return !out.empty();
}

// A character set as a value gives it; empty when it cannot be known before running.
QString charsetValue(const Statement& s, qsizetype a, qsizetype b, const TScriptRules& r) {
    const Value v = evaluate(s, a, b, r);
    return v.kind == Value::Known ? charsetName(v.text) : QString();
}

// What a SET does to the script's rules, as far as its text tells; what it cannot tell the runner
// learns from the server.
void runSet(const Statement& s, const TScriptRules& before, TScriptSessionStatement& out) {
    std::vector<Assignment> list;
    static const char* const passing[] = {"STATEMENT", "TRANSACTION", "PASSWORD", "ROLE", "DEFAULT"};
    for (const char* w : passing)
        if (s.word(1, w) || (scopeWord(s, 1) && s.word(2, w)))
            return;
    if (!assignments(s, list))
        return;
    TScriptRules& after = out.After;
    for (const Assignment& a : list) {
        // Values are evaluated against the rules before the statement. A Null result removes the
        // variable so it later reads as never set; Known stores its text; anything else stores no
        // value, meaning unknown.
        if (a.kind == Target::User) {
            const Value v = evaluate(s, a.value, a.end, before);
            if (v.kind == Value::Null)
                after.Variables.remove(a.name);
            else
                after.Variables[a.name] =
                    v.kind == Value::Known ? std::optional<QString>(v.text) : std::nullopt;
            continue;
        }
        // A global sql_mode changes what a later SET sql_mode = DEFAULT gives, which GlobalSqlMode
        // does not follow, so the statement is marked Unforeseen.
        if (a.kind == Target::Mode && a.global)
            out.Unforeseen = true; // DEFAULT gives it from now on
        // Global character sets and untracked variables leave the session's rules as they are.
        if (a.kind == Target::Other || a.global)
            continue;
        if (a.kind == Target::Mode) {
            // DEFAULT takes the global mode recorded before the statement; a value that cannot be
            // read marks the statement Unforeseen.
            const Value v = evaluate(s, a.value, a.end, before);
            if (v.kind == Value::Known || v.kind == Value::Default)
                after.SqlMode = normalMode(v.kind == Value::Default ? before.GlobalSqlMode : v.text);
            else
                out.Unforeseen = true;
            continue;
        }
        if (a.kind == Target::Results) {
            const Value v = evaluate(s, a.value, a.end, before);
            after.ResultsCharset = v.kind == Value::Known ? charsetName(v.text) : QString();
            continue;
        }
        if (a.kind == Target::Collation) {
            const Value v = evaluate(s, a.value, a.end, before);
            // The set is the part before the first underscore: "utf8mb4_unicode_ci" gives utf8mb4,
            // and "utf8_bin" gives utf8mb3 through charsetName. An unreadable collation changes
            // neither.
            if (v.kind == Value::Known) {
                after.ConnectionCharset = charsetName(v.text.section(u'_', 0, 0));
                after.CollationConnection = v.text.toLower();
            }
            continue;
        }
        // NAMES and CHARACTER SET name the set by their first word; a COLLATE after it names the
        // collation.
        const qsizetype valueEnd = a.kind == Target::Names || a.kind == Target::Charset ? a.value + 1 : a.end;
        // Only the single token after NAMES or CHARACTER SET is evaluated; s.word(valueEnd,
        // "COLLATE") then looks at the token after it. An unreadable name leaves every rule
        // unchanged.
        const QString name = charsetValue(s, a.value, valueEnd, before);
        if (name.isEmpty())
            continue;
        switch (a.kind) {
        case Target::Client:
            after.ClientCharset = name;
            break;
        case Target::Connection:
            after.ConnectionCharset = name;
            // A connection set brings its _general_ci collation, e.g. latin1 gives
            // latin1_general_ci.
            after.CollationConnection = name + QStringLiteral("_general_ci");
            break;
        case Target::Names:
            after.ClientCharset = after.ConnectionCharset = after.ResultsCharset = name;
            // "SET NAMES utf8 COLLATE utf8_bin" gives utf8mb3 for all three sets and utf8_bin as
            // the collation; without COLLATE the collation is utf8mb3_general_ci.
            after.CollationConnection = s.word(valueEnd, "COLLATE") ? s.nameAt(valueEnd + 1).toLower()
                                                                    : name + QStringLiteral("_general_ci");
            break;
        default: // CHARACTER SET: the connection takes the database's set
            after.ClientCharset = after.ResultsCharset = name;
            after.ConnectionCharset = before.DatabaseCharset;
            after.CollationConnection = before.DatabaseCharset + QStringLiteral("_general_ci");
            break;
        }
    }
}

// Other statements may set user variables ("@a := ...", "INTO @a"): their values are no longer
// known.
void forgetAssigned(const Statement& s, TScriptRules& after) {
    for (qsizetype k = 0; k + 1 < s.size(); ++k) {
        if (s.punct(k, "@") && s.punct(k + 2, ":="))
            after.Variables[s.nameAt(k + 1).toLower()] = std::nullopt;
        if (!s.word(k, "INTO"))
            continue;
        // After INTO, walks "@a, @b" three tokens at a time (@, name, comma) and stops at the
        // first variable not followed by a comma.
        for (qsizetype j = k + 1; s.punct(j, "@"); j += 3) {
            after.Variables[s.nameAt(j + 1).toLower()] = std::nullopt;
            if (!s.punct(j + 2, ","))
                break;
        }
    }
}

} // namespace

// False for every dialect but MariaDB, and on MariaDB once sql_mode holds NO_BACKSLASH_ESCAPES.
bool TScriptRules::BackslashEscapes() const {
    return MariaDb() && !modeItems(SqlMode).contains(QStringLiteral("NO_BACKSLASH_ESCAPES"));
}

// True when any sql_mode item is marked in the table, so ANSI or ORACLE count as well as
// ANSI_QUOTES.
bool TScriptRules::AnsiQuotes() const {
    if (!MariaDb())
        return false;
    for (const QString& item : modeItems(SqlMode))
        if (const ModeName* m = findMode(item); m && m->ansiQuotes)
            return true;
    return false;
}

TScriptRules MariaDbScriptRules(const QString& globalSqlMode, const QString& sessionSqlMode,
                                const QString& version, const QString& databaseCharset, bool textIsUtf8) {
    TScriptRules r;
    r.Dialect = TScriptDialect::MariaDb;
    r.TextIsUtf8 = textIsUtf8;
    r.GlobalSqlMode = normalMode(globalSqlMode);
    QStringList mode = modeItems(normalMode(sessionSqlMode));
    // The session's NO_BACKSLASH_ESCAPES is kept only when the global mode holds it too.
    if (!modeItems(r.GlobalSqlMode).contains(QStringLiteral("NO_BACKSLASH_ESCAPES")))
        mode.removeAll(QStringLiteral("NO_BACKSLASH_ESCAPES"));
    r.SqlMode = mode.join(u',');
    const QStringList parts = version.section(u'-', 0, 0).split(u'.');
    // Built from the part before the first hyphen, missing parts counting as zero:
    // "10.6.12-MariaDB" gives 100612 and "11.4" gives 110400.
    r.ServerVersion = parts.value(0).toInt() * 10000 + parts.value(1).toInt() * 100 + parts.value(2).toInt();
    // The client set matches how ScriptStatementBytes encodes the text: UTF-8, or code page 874
    // bytes.
    r.ClientCharset = textIsUtf8 ? QStringLiteral("utf8mb4") : QStringLiteral("tis620");
    // An empty database set keeps what TScriptRules starts with.
    if (!databaseCharset.isEmpty())
        r.DatabaseCharset = charsetName(databaseCharset);
    return r;
}

// ScriptStatementBytes writes the 128 characters from kScriptRawByte upward as the single bytes
// 0x80 to 0xFF.
bool IsScriptRawByte(QChar c) {
    return c.unicode() >= kScriptRawByte && c.unicode() <= kScriptRawByte + 0x7F;
}

TScriptSessionStatement ScriptStatementForSession(const QString& statement, const TScriptRules& before) {
    TScriptSessionStatement out;
    out.After = before;
    // Tokens are read under the rules before the statement; a SET in it changes only the rules
    // after it.
    Statement s{statement, SqlTokens(statement, before), {}};
    for (size_t i = 0; i < s.tokens.size(); ++i)
        if (s.tokens[i].kind != TSqlToken::Space && s.tokens[i].kind != TSqlToken::Comment)
            s.code.push_back(static_cast<qsizetype>(i));
    // The first code word upper-cased; empty when the statement starts with punctuation or a text.
    if (s.size() > 0 && s.at(0).kind == TSqlToken::Word)
        out.Verb = s.at(0).value.toUpper();
    // Other dialects get the text unchanged, with no rule tracking.
    if (!before.MariaDb()) {
        out.Text = statement;
        return out;
    }
    // An unclosed comment becomes the Problem and Text stays empty, so nothing of the statement is
    // sent.
    for (const TSqlToken& t : s.tokens)
        if (t.kind == TSqlToken::Comment && !t.closed) {
            out.Problem = QStringLiteral("หมายเหตุที่เปิดด้วย /*! ไม่ได้ปิดจนจบคำสั่ง");
            return out;
        }
    // With no code tokens Text stays empty, as nothing needs running.
    if (s.size() == 0)
        return out; // only comments the server passes over
    out.Text = statement;
    if (out.Verb == QStringLiteral("SET"))
        runSet(s, before, out);
    else
        forgetAssigned(s, out.After);
    // CALL and EXECUTE run statements that are not in this text, so their effect on the rules
    // cannot be read from it.
    out.Unforeseen =
        out.Unforeseen || out.Verb == QStringLiteral("CALL") || out.Verb == QStringLiteral("EXECUTE");
    return out;
}

// Gives the script's rules unchanged whatever the flag.
TScriptRules SessionReadingRules(const TScriptRules& scriptRules, bool) {
    return scriptRules;
}

// Makes sql_mode agree with the flags the server reports, returning early when both already agree.
// Example: "ANSI,STRICT_TRANS_TABLES" with backslash escapes on and no ANSI quotes reported gives
// "STRICT_TRANS_TABLES".
TScriptRules ScriptRulesAsServer(const TScriptRules& rules, bool noBackslashEscapes, bool ansiQuotes) {
    TScriptRules out = rules;
    if (!out.MariaDb() || (out.BackslashEscapes() != noBackslashEscapes && out.AnsiQuotes() == ansiQuotes))
        return out;
    QStringList mode = modeItems(out.SqlMode);
    mode.removeAll(QStringLiteral("NO_BACKSLASH_ESCAPES"));
    if (noBackslashEscapes)
        mode << QStringLiteral("NO_BACKSLASH_ESCAPES");
    if (!ansiQuotes)
        mode.removeIf([](const QString& item) {
            const ModeName* m = findMode(item);
            return m && m->ansiQuotes;
        });
    else if (!out.AnsiQuotes())
        mode << QStringLiteral("ANSI_QUOTES");
    out.SqlMode = mode.join(u',');
    return out;
}

QByteArray ScriptStatementBytes(const QString& statement, const TScriptRules& rules) {
    // Copies runs of other characters as UTF-8 and writes each raw-byte character as 0x80 plus its
    // offset, so kScriptRawByte + 5 gives 0x85; the loop runs up to size() to flush the last run.
    const auto utf8 = [](QStringView text) {
        QByteArray out;
        out.reserve(text.size() * 3);
        qsizetype from = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            // The low half of a character beyond U+FFFF is no raw byte.
            if (i < text.size() &&
                (!IsScriptRawByte(text.at(i)) || (i > 0 && text.at(i - 1).isHighSurrogate())))
                continue;
            out += text.mid(from, i - from).toUtf8();
            if (i < text.size())
                out += char(0x80 + (text.at(i).unicode() - kScriptRawByte));
            from = i + 1;
        }
        return out;
    };
    // UTF-8 scripts and other dialects go wholly as UTF-8.
    if (rules.TextIsUtf8 || !rules.MariaDb())
        return utf8(statement);
    // A character that tis620 lacks: the code page's bytes 0x80..0xA0.
    const auto lacking = [](QChar c) {
        const int b = zv::cp874::encodeChar(c);
        return b >= 0x80 && b <= 0xA0;
    };
    QByteArray out;
    const TSqlToken* first = nullptr; // the first code token
    const TSqlToken* last = nullptr;  // the code token before
    const auto word = [](const TSqlToken* t, const char* w) {
        return t && t->kind == TSqlToken::Word &&
               t->value.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0;
    };
    // Tokens are read under the same rules as the session, so its quoting decides which pieces are
    // texts.
    for (const TSqlToken& t : SqlTokens(statement, rules)) {
        const QStringView piece = QStringView(statement).mid(t.from, t.to - t.from);
        // A text with its own character set named before it (_tis620'..') keeps its bytes, and so
        // does a statement's text for PREPARE or EXECUTE IMMEDIATE, read again by the server.
        const bool introduced = (last && last->kind == TSqlToken::Word && last->value.startsWith(u'_')) ||
                                word(last, "IMMEDIATE") || (word(first, "PREPARE") && word(last, "FROM"));
        // A closed text holding a character tis620 lacks goes as UTF-8 behind a _utf8mb4
        // introducer; every other piece goes as code page 874 bytes.
        if (t.kind == TSqlToken::Text && t.closed && !introduced &&
            std::any_of(piece.begin(), piece.end(), lacking)) {
            // The space keeps the introducer from joining a word just before the quote, as LIKE'x'
            // would become LIKE_utf8mb4'x'.
            if (t.from > 0 && SqlWordChar(statement.at(t.from - 1)))
                out += ' ';
            out += "_utf8mb4";
            out += piece.toUtf8();
        } else {
            out += zv::cp874::encode(piece.toString());
        }
        // Only code tokens move first and last, so a comment between FROM and the text does not
        // hide the FROM.
        if (t.kind != TSqlToken::Space && t.kind != TSqlToken::Comment) {
            first = first ? first : &t;
            last = &t;
        }
    }
    return out;
}
