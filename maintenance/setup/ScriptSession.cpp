#include "maintenance/setup/ScriptSession.h"

#include "maintenance/setup/SqlLexer.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"

#include <QStringList>
#include <vector>

namespace {

// The flags MariaDB takes in sql_mode; the combinations that hold ANSI_QUOTES are marked.
struct ModeName {
    const char* name;
    bool ansiQuotes;
};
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

const ModeName* findMode(const QString& name) {
    for (const ModeName& m : kModeNames)
        if (name == QLatin1StringView(m.name))
            return &m;
    return nullptr;
}

QStringList modeItems(const QString& mode) {
    return mode.split(u',', Qt::SkipEmptyParts);
}

// The character sets MariaDB knows; the last four cannot be a client's.
const QStringList& charsetNames() {
    static const QStringList names = {
        QStringLiteral("armscii8"), QStringLiteral("ascii"),   QStringLiteral("big5"),
        QStringLiteral("binary"),   QStringLiteral("cp1250"),  QStringLiteral("cp1251"),
        QStringLiteral("cp1256"),   QStringLiteral("cp1257"),  QStringLiteral("cp850"),
        QStringLiteral("cp852"),    QStringLiteral("cp866"),   QStringLiteral("cp932"),
        QStringLiteral("dec8"),     QStringLiteral("eucjpms"), QStringLiteral("euckr"),
        QStringLiteral("gb2312"),   QStringLiteral("gbk"),     QStringLiteral("geostd8"),
        QStringLiteral("greek"),    QStringLiteral("hebrew"),  QStringLiteral("hp8"),
        QStringLiteral("keybcs2"),  QStringLiteral("koi8r"),   QStringLiteral("koi8u"),
        QStringLiteral("latin1"),   QStringLiteral("latin2"),  QStringLiteral("latin5"),
        QStringLiteral("latin7"),   QStringLiteral("macce"),   QStringLiteral("macroman"),
        QStringLiteral("sjis"),     QStringLiteral("swe7"),    QStringLiteral("tis620"),
        QStringLiteral("ujis"),     QStringLiteral("utf8mb3"), QStringLiteral("utf8mb4"),
        QStringLiteral("ucs2"),     QStringLiteral("utf16"),   QStringLiteral("utf16le"),
        QStringLiteral("utf32")};
    return names;
}

bool clientCharset(const QString& name) {
    return !name.startsWith(QStringLiteral("ucs2")) && !name.startsWith(QStringLiteral("utf16")) &&
           !name.startsWith(QStringLiteral("utf32"));
}

QString charsetName(const QString& written) {
    const QString name = written.toLower();
    return name == QStringLiteral("utf8") ? QStringLiteral("utf8mb3") : name;
}

QString quoted(const QString& text) {
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// The bytes a _binary text stands for: raw bytes as they were, the rest as the file was read.
QByteArray binaryBytes(const QString& value, bool utf8) {
    if (!utf8)
        return zv::cp874::encode(value);
    QByteArray out;
    for (const QChar c : value) {
        if (IsScriptRawByte(c))
            out += char(0x80 + (c.unicode() - kScriptRawByte));
        else
            out += QString(c).toUtf8();
    }
    return out;
}

// One statement's tokens and the positions of those that are not blanks or comments.
struct Statement {
    const QString& text;
    std::vector<TSqlToken> tokens;
    std::vector<qsizetype> code;
    bool rewrite; // quoted texts go out in the session's form
    bool utf8 = true;
    std::vector<bool> hex; // a _binary text that goes as X'..'

    const TSqlToken& at(qsizetype k) const {
        return tokens[static_cast<size_t>(code[static_cast<size_t>(k)])];
    }
    qsizetype size() const { return static_cast<qsizetype>(code.size()); }
    bool word(qsizetype k, const char* w) const {
        return k < size() && at(k).kind == TSqlToken::Word &&
               at(k).value.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0;
    }
    bool punct(qsizetype k, const char* p) const {
        return k < size() && at(k).kind == TSqlToken::Punct && at(k).value == QLatin1StringView(p);
    }
    // The text of code tokens a..b-1 with what stands between them.
    QString render(qsizetype a, qsizetype b) const {
        QString out;
        if (a >= b)
            return out;
        const size_t first = static_cast<size_t>(code[static_cast<size_t>(a)]);
        const size_t last = static_cast<size_t>(code[static_cast<size_t>(b - 1)]);
        for (size_t i = first; i <= last; ++i)
            out += SqlExecutableMark(text, tokens[i]) ? QStringLiteral(" ") : piece(tokens[i]);
        return out;
    }
    QString piece(const TSqlToken& t) const {
        const size_t i = static_cast<size_t>(&t - tokens.data());
        if (i < hex.size() && hex[i]) {
            // "_binary'..'" needs a blank before X'..'.
            const bool joined = t.from > 0 && SqlWordChar(text.at(t.from - 1));
            return (joined ? QStringLiteral(" X'") : QStringLiteral("X'")) +
                   QString::fromLatin1(binaryBytes(t.value, utf8).toHex().toUpper()) + u'\'';
        }
        if (rewrite && t.kind == TSqlToken::Text && t.closed)
            return quoted(t.value);
        return text.mid(t.from, t.to - t.from);
    }
    QString whole() const {
        QString out;
        for (const TSqlToken& t : tokens)
            out += piece(t);
        return out;
    }
    // A name as a user variable, a word or a quoted name gives it.
    QString nameAt(qsizetype k) const {
        if (k >= size())
            return {};
        const TSqlToken& t = at(k);
        return t.kind == TSqlToken::Punct ? QString() : t.value;
    }
};

// ---- values on the right of "="

struct Value {
    enum Kind { Known, Default, Null, Unknown } kind = Unknown;
    QString text;
    bool fromSessionRule = false; // read from sql_mode or a character set of the script's session
};

// A system variable of the script's rules by its name (lower case) and scope.
std::optional<QString> ruleVariable(const TScriptRules& r, const QString& name, bool global) {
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

Value evaluate(const Statement& s, qsizetype a, qsizetype b, const TScriptRules& r) {
    Value v;
    // IFNULL(x, y) and COALESCE(x, ...): the first value that is not NULL.
    if (b - a >= 3 && (s.word(a, "IFNULL") || s.word(a, "COALESCE")) && s.punct(a + 1, "(") &&
        s.punct(b - 1, ")")) {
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
        v.kind = Value::Null;
        return v;
    }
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
        const auto it = r.Variables.constFind(s.nameAt(a + 1).toLower());
        if (it == r.Variables.constEnd())
            v.kind = Value::Null; // never set
        else if (it->has_value())
            v = {Value::Known, **it};
    } else if (s.punct(a, "@@")) {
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

QString modeProblem(const QString& mode) {
    for (const QString& item : modeItems(mode))
        if (!findMode(item))
            return zv::Format(QStringLiteral("ไม่รู้จัก sql_mode %s"), {item});
    return {};
}

QString normalMode(const QString& mode) {
    return modeItems(mode.toUpper()).join(u',');
}

// Characters of the statement's code (comments aside) outside ASCII, against the character sets
// the script set: the server reads the file's bytes in the client's set and keeps literals in the
// connection's, so the text must read the same and fit.
QString textProblem(const Statement& s, const TScriptRules& r) {
    bool wide = false;    // beyond the basic plane
    bool notThai = false; // outside ASCII and the Thai block
    bool any = false;
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (s.hex[static_cast<size_t>(s.code[static_cast<size_t>(k)])])
            continue; // bytes, not characters
        const TSqlToken& t = s.at(k);
        for (qsizetype i = t.from; i < t.to; ++i) {
            const char16_t u = s.text.at(i).unicode();
            if (u < 0x80)
                continue;
            any = true;
            wide = wide || QChar::isSurrogate(u);
            notThai = notThai || u < 0x0E01 || u > 0x0E5B;
        }
    }
    if (!any)
        return {};
    const QString client = r.ClientCharset;
    const bool readable =
        r.TextIsUtf8 ? client == QStringLiteral("utf8mb4") || (client == QStringLiteral("utf8mb3") && !wide)
                     : client == QStringLiteral("tis620");
    if (!readable)
        return zv::Format(QStringLiteral("ชุดอักขระ %s ที่สคริปต์ตั้งไว้อ่านข้อความของคำสั่งนี้ไม่ตรงกับที่อ่านจากแฟ้ม (%s)"),
                          {client, r.TextIsUtf8 ? QStringLiteral("UTF-8") : QStringLiteral("รหัส 874")});
    const QString connection = r.ConnectionCharset;
    const bool fits = connection == QStringLiteral("utf8mb4") ||
                      (connection == QStringLiteral("utf8mb3") && !wide) ||
                      (connection == QStringLiteral("tis620") && !notThai);
    if (!fits)
        return zv::Format(QStringLiteral("ชุดอักขระ %s ของการเชื่อมต่อที่สคริปต์ตั้งไว้เก็บข้อความของคำสั่งนี้ไม่ได้"),
                          {connection});
    return {};
}

// ---- SET

enum class Target { User, Mode, Client, Connection, Results, Collation, Names, Charset, Other };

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
    QString carried;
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
        a.end = end;
        if (scopeWord(s, k)) {
            carried = s.at(k).value.toUpper();
            ++k;
        }
        a.target = k;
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
        if (a.kind != Target::Names && a.kind != Target::Charset) {
            if (!s.punct(k, "=") && !s.punct(k, ":="))
                return false;
            a.value = k + 1;
        }
        if (a.value >= a.end)
            return false;
        out.push_back(a);
        k = end + 1;
    }
    return !out.empty();
}

// A character set as a value gives it; its problem when it is not known or not one.
QString charsetValue(const Statement& s, qsizetype a, qsizetype b, const TScriptRules& r, bool client,
                     QString& name) {
    const Value v = evaluate(s, a, b, r);
    if (v.kind != Value::Known)
        return zv::Format(QStringLiteral("ไม่รู้ชุดอักขระก่อนทำงาน (%s)"), {zv::Trim(s.render(a, b))});
    name = charsetName(v.text);
    if (!charsetNames().contains(name))
        return zv::Format(QStringLiteral("ไม่รู้จักชุดอักขระ %s"), {v.text});
    if (client && !clientCharset(name))
        return zv::Format(QStringLiteral("ตั้ง character_set_client เป็น %s ไม่ได้"), {v.text});
    return {};
}

void runSet(const Statement& s, const TScriptRules& before, TScriptSessionStatement& out) {
    std::vector<Assignment> list;
    static const char* const passing[] = {"STATEMENT", "TRANSACTION", "PASSWORD", "ROLE", "DEFAULT"};
    for (const char* w : passing)
        if (s.word(1, w) || (scopeWord(s, 1) && s.word(2, w))) {
            out.Text = s.whole();
            return;
        }
    if (!assignments(s, list)) {
        out.Text = s.whole();
        return;
    }
    QStringList parts;
    bool changed = false;
    TScriptRules& after = out.After;
    for (const Assignment& a : list) {
        const QString written = zv::Trim(s.render(a.value, a.end));
        if (a.kind == Target::User) {
            const Value v = evaluate(s, a.value, a.end, before);
            if (v.kind == Value::Null)
                after.Variables.remove(a.name);
            else
                after.Variables[a.name] =
                    v.kind == Value::Known ? std::optional<QString>(v.text) : std::nullopt;
            if (v.fromSessionRule) {
                // The session's own value differs from the script's: the script's goes in.
                parts << s.render(a.target, a.value - 1) + QStringLiteral(" = ") + quoted(v.text);
                changed = true;
            } else {
                parts << s.render(a.target, a.end);
            }
            continue;
        }
        if (a.kind == Target::Other || a.global) {
            parts << (a.bare && !a.scope.isEmpty() ? a.scope + u' ' : QString()) + s.render(a.target, a.end);
            continue;
        }
        changed = true;
        if (a.kind == Target::Mode) {
            const Value v = evaluate(s, a.value, a.end, before);
            if (v.kind == Value::Unknown || v.kind == Value::Null) {
                out.Problem = zv::Format(QStringLiteral("ไม่รู้ค่า sql_mode ก่อนทำงาน (%s)"), {written});
                return;
            }
            const QString mode = normalMode(v.kind == Value::Default ? before.GlobalSqlMode : v.text);
            out.Problem = modeProblem(mode);
            if (!out.Problem.isEmpty())
                return;
            after.SqlMode = mode;
            QStringList session = modeItems(mode);
            if (!session.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")))
                session << QStringLiteral("NO_BACKSLASH_ESCAPES");
            parts << QStringLiteral("SESSION sql_mode = ") + quoted(session.join(u','));
            continue;
        }
        if (a.kind == Target::Results) {
            const Value v = evaluate(s, a.value, a.end, before);
            after.ResultsCharset = v.kind == Value::Known ? charsetName(v.text) : QString();
            continue;
        }
        QString name;
        if (a.kind == Target::Collation) {
            const Value v = evaluate(s, a.value, a.end, before);
            if (v.kind != Value::Known) {
                out.Problem = zv::Format(QStringLiteral("ไม่รู้ชุดอักขระก่อนทำงาน (%s)"), {written});
                return;
            }
            name = charsetName(v.text.section(u'_', 0, 0));
            if (!charsetNames().contains(name)) {
                out.Problem = zv::Format(QStringLiteral("ไม่รู้จักชุดอักขระ %s"), {v.text});
                return;
            }
            after.ConnectionCharset = name;
            after.CollationConnection = v.text.toLower();
            continue;
        }
        // NAMES and CHARACTER SET name the set by their first word; a COLLATE after it names the
        // collation.
        const qsizetype valueEnd = a.kind == Target::Names || a.kind == Target::Charset ? a.value + 1 : a.end;
        out.Problem = charsetValue(s, a.value, valueEnd, before, a.kind != Target::Connection, name);
        if (!out.Problem.isEmpty())
            return;
        switch (a.kind) {
        case Target::Client:
            after.ClientCharset = name;
            break;
        case Target::Connection:
            after.ConnectionCharset = name;
            after.CollationConnection = name + QStringLiteral("_general_ci");
            break;
        case Target::Names:
            after.ClientCharset = after.ConnectionCharset = after.ResultsCharset = name;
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
    if (!changed)
        out.Text = s.whole();
    else if (!parts.isEmpty())
        out.Text = QStringLiteral("SET ") + parts.join(QStringLiteral(", "));
}

// Other statements may set user variables ("@a := ...", "INTO @a"): their values are no longer
// known.
void forgetAssigned(const Statement& s, TScriptRules& after) {
    for (qsizetype k = 0; k + 1 < s.size(); ++k) {
        if (s.punct(k, "@") && s.punct(k + 2, ":="))
            after.Variables[s.nameAt(k + 1).toLower()] = std::nullopt;
        if (!s.word(k, "INTO"))
            continue;
        for (qsizetype j = k + 1; s.punct(j, "@"); j += 3) {
            after.Variables[s.nameAt(j + 1).toLower()] = std::nullopt;
            if (!s.punct(j + 2, ","))
                break;
        }
    }
}

} // namespace

bool TScriptRules::BackslashEscapes() const {
    return MariaDb() && !modeItems(SqlMode).contains(QStringLiteral("NO_BACKSLASH_ESCAPES"));
}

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
    if (!modeItems(r.GlobalSqlMode).contains(QStringLiteral("NO_BACKSLASH_ESCAPES")))
        mode.removeAll(QStringLiteral("NO_BACKSLASH_ESCAPES"));
    r.SqlMode = mode.join(u',');
    const QStringList parts = version.section(u'-', 0, 0).split(u'.');
    r.ServerVersion = parts.value(0).toInt() * 10000 + parts.value(1).toInt() * 100 + parts.value(2).toInt();
    r.ClientCharset = textIsUtf8 ? QStringLiteral("utf8mb4") : QStringLiteral("tis620");
    if (!databaseCharset.isEmpty())
        r.DatabaseCharset = charsetName(databaseCharset);
    return r;
}

namespace {

// A statement that stores a body the server reads again under the sql_mode it was made with:
// CREATE [OR REPLACE] [DEFINER = ..] [AGGREGATE] PROCEDURE, FUNCTION, TRIGGER, EVENT or PACKAGE,
// ALTER [DEFINER = ..] EVENT.
bool makesRoutine(const Statement& s) {
    const bool create = s.word(0, "CREATE");
    if (!create && !s.word(0, "ALTER"))
        return false;
    for (qsizetype k = 1; k < s.size() && k < 16; ++k) {
        if (s.at(k).kind != TSqlToken::Word)
            continue;
        if (s.word(k, "EVENT") || (create && (s.word(k, "PROCEDURE") || s.word(k, "FUNCTION") ||
                                              s.word(k, "TRIGGER") || s.word(k, "PACKAGE"))))
            return true;
        static const char* const passing[] = {"OR", "REPLACE", "DEFINER", "CURRENT_USER", "AGGREGATE"};
        bool passes = false;
        for (const char* w : passing)
            passes = passes || s.word(k, w);
        // The definer's name may be a plain word after "=" or "@".
        if (!passes && !(s.punct(k - 1, "=") || s.punct(k - 1, "@")))
            return false;
    }
    return false;
}

} // namespace

namespace {

// The code tokens that are a whole value of a row of INSERT or REPLACE .. VALUES: a text there that
// holds bytes which are not UTF-8 may go as X'..' of its bytes. The client sends the bytes in a
// text of the connection's set, and a binary column keeps them as they are while a utf8mb4 or
// utf8mb3 one stores '?' or fails the statement either way; so only where the script's client and
// connection sets are those. (A column of another set would keep X'..' as bytes.)
std::vector<bool> rowValues(const Statement& s, const TScriptRules& r) {
    std::vector<bool> out(static_cast<size_t>(s.size()), false);
    const auto utf8 = [](const QString& set) {
        return set == QStringLiteral("utf8mb4") || set == QStringLiteral("utf8mb3");
    };
    if (!r.MariaDb() || !(s.word(0, "INSERT") || s.word(0, "REPLACE")) || !utf8(r.ClientCharset) ||
        r.ClientCharset != r.ConnectionCharset)
        return out;
    qsizetype k = 1;
    while (k < s.size() && !s.word(k, "VALUES") && !s.word(k, "VALUE") && !s.word(k, "SELECT"))
        ++k;
    if (!s.word(k, "VALUES") && !s.word(k, "VALUE"))
        return out;
    int depth = 0;
    for (++k; k < s.size(); ++k) {
        if (s.punct(k, "(")) {
            ++depth;
        } else if (s.punct(k, ")")) {
            if (--depth < 0)
                return out;
        } else if (depth == 0 && !s.punct(k, ",")) {
            return out; // ON DUPLICATE KEY UPDATE and the like
        } else if (depth == 1 && s.at(k).kind == TSqlToken::Text &&
                   (s.punct(k - 1, "(") || s.punct(k - 1, ",")) &&
                   (s.punct(k + 1, ")") || s.punct(k + 1, ","))) {
            out[static_cast<size_t>(k)] = true;
        }
    }
    return out;
}

} // namespace

bool IsScriptRawByte(QChar c) {
    return c.unicode() >= kScriptRawByte && c.unicode() <= kScriptRawByte + 0x7F;
}

TScriptSessionStatement ScriptStatementForSession(const QString& statement, const TScriptRules& before) {
    TScriptSessionStatement out;
    out.After = before;
    Statement s{statement, SqlTokens(statement, before), {}, before.BackslashEscapes(), before.TextIsUtf8,
                {}};
    s.hex.assign(s.tokens.size(), false);
    for (size_t i = 0; i < s.tokens.size(); ++i)
        if (s.tokens[i].kind != TSqlToken::Space && s.tokens[i].kind != TSqlToken::Comment)
            s.code.push_back(static_cast<qsizetype>(i));
    // Bytes that are not UTF-8 go to the server only inside a _binary text, or as a whole value of
    // an INSERT's row where the client's connection keeps them as they are (see rowValues).
    const std::vector<bool> values = rowValues(s, before);
    for (qsizetype k = 0; k < s.size(); ++k) {
        const TSqlToken& t = s.at(k);
        const bool introduced = k > 0 && s.word(k - 1, "_binary");
        const bool binary = before.MariaDb() && t.kind == TSqlToken::Text && t.closed &&
                            (introduced || values[static_cast<size_t>(k)]);
        int raw = 0;
        bool wide = false;
        for (qsizetype i = t.from; i < t.to; ++i) {
            raw += IsScriptRawByte(statement.at(i)) ? 1 : 0;
            wide = wide || statement.at(i).unicode() >= 0x80;
        }
        if (binary && (raw > 0 || (introduced && wide && !before.TextIsUtf8)))
            s.hex[static_cast<size_t>(s.code[static_cast<size_t>(k)])] = true;
        if (binary && !introduced)
            out.RawInValues += raw;
        if (binary)
            out.RawInBinary += raw;
        else if (raw > 0)
            out.RawOutsideBinary = true;
    }
    for (const TSqlToken& t : s.tokens)
        if (t.kind == TSqlToken::Comment || t.kind == TSqlToken::Space)
            for (qsizetype i = t.from; i < t.to; ++i)
                out.RawOutsideBinary = out.RawOutsideBinary || IsScriptRawByte(statement.at(i));
    if (s.size() > 0 && s.at(0).kind == TSqlToken::Word)
        out.Verb = s.at(0).value.toUpper();
    if (!before.MariaDb()) {
        out.Text = statement;
        return out;
    }
    for (const TSqlToken& t : s.tokens)
        if (t.kind == TSqlToken::Comment && !t.closed) {
            out.Problem = QStringLiteral("หมายเหตุที่เปิดด้วย /*! ไม่ได้ปิดจนจบคำสั่ง");
            return out;
        }
    out.Problem = textProblem(s, before);
    if (!out.Problem.isEmpty())
        return out;
    if (s.size() == 0)
        return out; // only comments the server passes over
    if (out.Verb == QStringLiteral("SET")) {
        runSet(s, before, out);
        if (!out.Problem.isEmpty())
            out.Text.clear();
        return out;
    }
    forgetAssigned(s, out.After);
    if (makesRoutine(s)) {
        s.rewrite = false;
        out.AsWritten = true;
    }
    out.Text = s.whole();
    return out;
}

TScriptRules SessionReadingRules(const TScriptRules& scriptRules, bool asWritten) {
    TScriptRules rules = scriptRules;
    if (!asWritten && rules.MariaDb() && rules.BackslashEscapes())
        rules.SqlMode += rules.SqlMode.isEmpty() ? QStringLiteral("NO_BACKSLASH_ESCAPES")
                                                 : QStringLiteral(",NO_BACKSLASH_ESCAPES");
    return rules;
}
