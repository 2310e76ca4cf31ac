/*
 * Compiles the text of a report formula into a syntax tree and evaluates that tree against report
 * data. TFormulaParser is a recursive-descent parser that reads one token at a time and, during
 * compilation, resolves each {field} and {?parameter} name to its index in the TFormulaScope and
 * each function name to a built-in or to an entry in the mutex-guarded registry. eval walks the
 * tree with a TFormulaContext that supplies the data, the current row, the group bounds and the
 * page numbers, and it can cache sums in that context. evaluate turns an amount overflow into a
 * null value but lets a date out of range propagate, and until compile succeeds it returns null.
 */
#include "platform/report/ReportFormula.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <QHash>
#include <QMutex>
#include <limits>
#include <map>
#include <utility>

namespace zv::report {

// ---- values

Currency TRptValue::toNumber() const {
    // Text that does not parse after trimming becomes the default Currency, as Null and Date do,
    // so "abc" counts as that value in arithmetic.
    switch (kind) {
    case Kind::Number:
        return num;
    case Kind::Boolean:
        return Currency::fromInt(flag ? 1 : 0);
    case Kind::Text: {
        Currency c;
        return Currency::tryParse(text.trimmed(), c) ? c : Currency();
    }
    default:
        return Currency();
    }
}

QString TRptValue::toText() const {
    switch (kind) {
    case Kind::Number:
        return num.toString();
    case Kind::Text:
        return text;
    case Kind::Boolean:
        return flag ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date:
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
    case Kind::Null:
        break;
    }
    return QString();
}

// A number is true only when it differs from the default Currency, text only when it is non-empty,
// and a date always. Null is false.
bool TRptValue::toBool() const {
    switch (kind) {
    case Kind::Boolean:
        return flag;
    case Kind::Number:
        return num != Currency();
    case Kind::Text:
        return !text.isEmpty();
    case Kind::Date:
        return true;
    case Kind::Null:
        break;
    }
    return false;
}

// ---- registry of extra functions

namespace {

// A registered function's accepted argument range, which the parser checks when it compiles a
// call.
struct TRegistered {
    int minArgs = 0;
    int maxArgs = 0;
    TReportFunction fn;
};

QMutex g_registryMutex;

// A function-local static, so the map exists before the first registration whatever the order of
// static initialisation.
std::map<QString, TRegistered>& registry() {
    static std::map<QString, TRegistered> r;
    return r;
}

// The entry is copied out under the lock, so a caller can invoke the function without holding the
// mutex.
bool findRegistered(const QString& name, TRegistered& out) {
    QMutexLocker lock(&g_registryMutex);
    const auto it = registry().find(name.toUpper());
    if (it == registry().end())
        return false;
    out = it->second;
    return true;
}

} // namespace

void RegisterReportFunction(const QString& name, int minArgs, int maxArgs, TReportFunction fn) {
    QMutexLocker lock(&g_registryMutex);
    // Names are stored upper-cased, which makes lookup case-insensitive. Registering a name again
    // replaces its earlier entry.
    registry()[name.toUpper()] = TRegistered{minArgs, maxArgs, std::move(fn)};
}

bool IsReportFunction(const QString& name) {
    TRegistered r;
    return findRegistered(name, r);
}

// ---- syntax tree

enum class TOp {
    // What a tree node does when it is evaluated. Field and Parameter read values by index, and
    // Registered calls the node's fn.
    Constant,
    Field,
    Parameter,
    Negate,
    Not,
    And,
    Or,
    Add,
    Subtract,
    Multiply,
    Divide,
    Join,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Sum,
    Count,
    GroupSum,
    GroupCount,
    If,
    Text,
    Round,
    Trim,
    PageNumber,
    PageCount,
    RecordNumber,
    Registered,
};

// constant is used only by Constant and index only by Field and Parameter, where it indexes the
// scope's lists. fn is used by Registered. args holds the operands in source order, and the node
// owns them.
struct TFormulaNode {
    TOp op = TOp::Constant;
    TRptValue constant;
    int index = -1;
    TReportFunction fn;
    std::vector<std::unique_ptr<TFormulaNode>> args;
};

namespace {

// Built-in functions: name, operation, argument counts.
struct TBuiltin {
    const char* name;
    TOp op;
    int minArgs;
    int maxArgs;
};

// Built-ins are checked before the registry, so a registered function with one of these names can
// never be called from a formula.
constexpr TBuiltin kBuiltins[] = {
    {"SUM", TOp::Sum, 1, 1},
    {"COUNT", TOp::Count, 0, 0},
    {"GROUPSUM", TOp::GroupSum, 1, 1},
    {"GROUPCOUNT", TOp::GroupCount, 0, 0},
    {"IF", TOp::If, 3, 3},
    {"TEXT", TOp::Text, 1, 2},
    {"ROUND", TOp::Round, 1, 2},
    {"TRIM", TOp::Trim, 1, 1},
    {"PAGENUMBER", TOp::PageNumber, 0, 0},
    {"PAGECOUNT", TOp::PageCount, 0, 0},
    {"RECORDNUMBER", TOp::RecordNumber, 0, 0},
};

enum class TTok { End, Number, String, Field, Parameter, Ident, Symbol };

struct TToken {
    TTok kind = TTok::End;
    QString text;
    int pos = 0; // 1-based
};

class TFormulaParser {
public:
    TFormulaParser(const QString& text, const TFormulaScope& scope) : m_text(text), m_scope(scope) {}

    // Reads the first token and parses a whole expression. Anything left afterwards is an error;
    // "a = b = c", for example, stops at the second "=".
    std::unique_ptr<TFormulaNode> parse() {
        advance();
        auto node = parseOr();
        if (m_tok.kind != TTok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return node;
    }

    bool usesPageCount = false;

private:
    // Errors carry the 1-based position of the current token unless a position is given.
    [[noreturn]] void fail(const QString& message, int pos = 0) {
        throw TFormulaError{message, pos ? pos : m_tok.pos};
    }

    // Produces the next token in m_tok and moves m_i past it. pos records where the token starts,
    // after any whitespace.
    void advance() {
        const qsizetype n = m_text.size();
        while (m_i < n && m_text.at(m_i).isSpace())
            ++m_i;
        m_tok = TToken();
        m_tok.pos = int(m_i) + 1;
        if (m_i >= n)
            return;
        const QChar c = m_text.at(m_i);
        // A number may begin with "." only when a digit follows. Digits and dots are taken
        // greedily, so "1.2.3" becomes a single token that parsePrimary later rejects as a bad
        // number.
        if (c.isDigit() || (c == u'.' && m_i + 1 < n && m_text.at(m_i + 1).isDigit())) {
            const qsizetype start = m_i;
            while (m_i < n && (m_text.at(m_i).isDigit() || m_text.at(m_i) == u'.'))
                ++m_i;
            m_tok.kind = TTok::Number;
            m_tok.text = m_text.mid(start, m_i - start);
            return;
        }
        // Either quote character opens a string, and only the same character closes it. 'it''s'
        // yields it's.
        if (c == u'"' || c == u'\'') {
            // A quote inside is written twice.
            QString s;
            ++m_i;
            for (;;) {
                if (m_i >= n)
                    fail(QStringLiteral("text not closed"), m_tok.pos);
                if (m_text.at(m_i) == c) {
                    if (m_i + 1 < n && m_text.at(m_i + 1) == c) {
                        s += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                s += m_text.at(m_i++);
            }
            m_tok.kind = TTok::String;
            m_tok.text = s;
            return;
        }
        // Everything up to the first "}" is the name, trimmed, so a name cannot contain "}". A
        // leading "?" marks a parameter: "{ ? Rate }" gives the parameter Rate.
        if (c == u'{') {
            const qsizetype close = m_text.indexOf(u'}', m_i);
            if (close < 0)
                fail(QStringLiteral("\"{\" not closed"), m_tok.pos);
            QString name = m_text.mid(m_i + 1, close - m_i - 1).trimmed();
            m_i = close + 1;
            if (name.startsWith(u'?')) {
                m_tok.kind = TTok::Parameter;
                name = name.mid(1).trimmed();
            } else {
                m_tok.kind = TTok::Field;
            }
            if (name.isEmpty())
                fail(QStringLiteral("empty name"), m_tok.pos);
            m_tok.text = name;
            return;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_i;
            while (m_i < n && (m_text.at(m_i).isLetterOrNumber() || m_text.at(m_i) == u'_'))
                ++m_i;
            m_tok.kind = TTok::Ident;
            m_tok.text = m_text.mid(start, m_i - start);
            return;
        }
        // The two-character operators are tried before the single characters, so "<=" is not read
        // as "<" followed by "=".
        static const char* const twoChar[] = {"<>", "<=", ">="};
        for (const char* op : twoChar) {
            if (m_text.mid(m_i, 2) == QLatin1String(op)) {
                m_tok.kind = TTok::Symbol;
                m_tok.text = QLatin1String(op);
                m_i += 2;
                return;
            }
        }
        if (QStringLiteral("+-*/&=<>(),").contains(c)) {
            m_tok.kind = TTok::Symbol;
            m_tok.text = c;
            ++m_i;
            return;
        }
        fail(QStringLiteral("unexpected \"%1\"").arg(c));
    }

    bool isSymbol(const char* s) const {
        return m_tok.kind == TTok::Symbol && m_tok.text == QLatin1String(s);
    }
    // Keywords and/or/not/true/false match in any case.
    bool isWord(const char* s) const {
        return m_tok.kind == TTok::Ident && m_tok.text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }

    static std::unique_ptr<TFormulaNode> binary(TOp op, std::unique_ptr<TFormulaNode> a,
                                                std::unique_ptr<TFormulaNode> b) {
        auto node = std::make_unique<TFormulaNode>();
        node->op = op;
        node->args.push_back(std::move(a));
        node->args.push_back(std::move(b));
        return node;
    }

    // Precedence from loosest to tightest: or, and, not, comparison, &, + and -, * and /, unary
    // minus, primary. Each binary level is left-associative.
    std::unique_ptr<TFormulaNode> parseOr() {
        auto left = parseAnd();
        while (isWord("or")) {
            advance();
            left = binary(TOp::Or, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<TFormulaNode> parseAnd() {
        auto left = parseNot();
        while (isWord("and")) {
            advance();
            left = binary(TOp::And, std::move(left), parseNot());
        }
        return left;
    }

    // not binds looser than comparison, so "not a = b" means not (a = b).
    std::unique_ptr<TFormulaNode> parseNot() {
        if (isWord("not")) {
            advance();
            auto node = std::make_unique<TFormulaNode>();
            node->op = TOp::Not;
            node->args.push_back(parseNot());
            return node;
        }
        return parseCompare();
    }

    // At most one comparison is allowed per level. No loop follows it, so a chained comparison
    // leaves an operator that parse() rejects.
    std::unique_ptr<TFormulaNode> parseCompare() {
        auto left = parseJoin();
        static const std::pair<const char*, TOp> ops[] = {
            {"=", TOp::Equal},      {"<>", TOp::NotEqual}, {"<", TOp::Less},
            {"<=", TOp::LessEqual}, {">", TOp::Greater},   {">=", TOp::GreaterEqual},
        };
        for (const auto& [sym, op] : ops) {
            if (isSymbol(sym)) {
                advance();
                return binary(op, std::move(left), parseJoin());
            }
        }
        return left;
    }

    std::unique_ptr<TFormulaNode> parseJoin() {
        auto left = parseAdd();
        while (isSymbol("&")) {
            advance();
            left = binary(TOp::Join, std::move(left), parseAdd());
        }
        return left;
    }

    std::unique_ptr<TFormulaNode> parseAdd() {
        auto left = parseMul();
        for (;;) {
            if (isSymbol("+")) {
                advance();
                left = binary(TOp::Add, std::move(left), parseMul());
            } else if (isSymbol("-")) {
                advance();
                left = binary(TOp::Subtract, std::move(left), parseMul());
            } else {
                return left;
            }
        }
    }

    std::unique_ptr<TFormulaNode> parseMul() {
        auto left = parseUnary();
        for (;;) {
            if (isSymbol("*")) {
                advance();
                left = binary(TOp::Multiply, std::move(left), parseUnary());
            } else if (isSymbol("/")) {
                advance();
                left = binary(TOp::Divide, std::move(left), parseUnary());
            } else {
                return left;
            }
        }
    }

    // Unary minus binds tighter than * and /, so "-2*3" is (-2)*3.
    std::unique_ptr<TFormulaNode> parseUnary() {
        if (isSymbol("-")) {
            advance();
            auto node = std::make_unique<TFormulaNode>();
            node->op = TOp::Negate;
            node->args.push_back(parseUnary());
            return node;
        }
        return parsePrimary();
    }

    // Each primary increases the depth and the Leave guard decreases it on every exit, including a
    // throw. Nested parentheses or calls beyond 200 levels are rejected.
    std::unique_ptr<TFormulaNode> parsePrimary() {
        // Deeply nested input must not exhaust the stack.
        if (++m_depth > 200)
            fail(QStringLiteral("formula nested too deeply"));
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{m_depth};

        auto node = std::make_unique<TFormulaNode>();
        const TToken tok = m_tok;
        switch (tok.kind) {
        // fail never returns, so no case here falls through into the next.
        case TTok::End:
            fail(QStringLiteral("value expected"));
        case TTok::Number: {
            Currency c;
            if (!Currency::tryParse(tok.text, c))
                fail(QStringLiteral("bad number \"%1\"").arg(tok.text));
            node->constant = TRptValue::number(c);
            advance();
            return node;
        }
        case TTok::String:
            node->constant = TRptValue::fromText(tok.text);
            advance();
            return node;
        case TTok::Field:
        // Names are matched case-insensitively against the scope, and the first match fixes the
        // index stored in the node.
        case TTok::Parameter: {
            const QStringList& names = tok.kind == TTok::Field ? m_scope.fields : m_scope.parameters;
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (names.at(i).compare(tok.text, Qt::CaseInsensitive) == 0) {
                    node->op = tok.kind == TTok::Field ? TOp::Field : TOp::Parameter;
                    node->index = int(i);
                    advance();
                    return node;
                }
            }
            fail(tok.kind == TTok::Field ? QStringLiteral("unknown field \"%1\"").arg(tok.text)
                                         : QStringLiteral("unknown parameter \"%1\"").arg(tok.text));
        }
        case TTok::Symbol:
            if (isSymbol("(")) {
                advance();
                // The parenthesised expression replaces the node allocated above, so the
                // parentheses leave no node of their own.
                node = parseOr();
                if (!isSymbol(")"))
                    fail(QStringLiteral("\")\" expected"));
                advance();
                return node;
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(tok.text));
        case TTok::Ident:
            break;
        }
        // true and false are the only identifiers that can stand alone. Any other identifier must
        // be a function call.
        if (isWord("true") || isWord("false")) {
            node->constant = TRptValue::boolean(isWord("true"));
            advance();
            return node;
        }
        // tok still holds the identifier after advance, and its original spelling and position are
        // used in the error messages.
        const QString name = tok.text.toUpper();
        advance();
        if (!isSymbol("("))
            fail(QStringLiteral("\"(\" expected after %1").arg(tok.text));
        advance();
        std::vector<std::unique_ptr<TFormulaNode>> args;
        if (!isSymbol(")")) {
            for (;;) {
                args.push_back(parseOr());
                if (isSymbol(",")) {
                    advance();
                    continue;
                }
                break;
            }
        }
        if (!isSymbol(")"))
            fail(QStringLiteral("\")\" expected"));
        advance();
        // An argument count of -1 means the name is not a built-in and the registry is consulted.
        int minArgs = -1, maxArgs = -1;
        for (const TBuiltin& b : kBuiltins) {
            if (name == QLatin1String(b.name)) {
                node->op = b.op;
                minArgs = b.minArgs;
                maxArgs = b.maxArgs;
            }
        }
        if (minArgs < 0) {
            TRegistered r;
            if (!findRegistered(name, r))
                fail(QStringLiteral("unknown function %1").arg(tok.text), tok.pos);
            node->op = TOp::Registered;
            node->fn = r.fn;
            minArgs = r.minArgs;
            maxArgs = r.maxArgs;
        }
        // The count is checked only after all arguments are parsed. IF(a,b), for example, parses
        // fully and then fails here with the identifier's position.
        if (int(args.size()) < minArgs || int(args.size()) > maxArgs)
            fail(QStringLiteral("wrong number of arguments for %1").arg(tok.text), tok.pos);
        // Recorded so that compile can report whether any PAGECOUNT call appears.
        if (node->op == TOp::PageCount)
            usesPageCount = true;
        node->args = std::move(args);
        return node;
    }

    // A reference, so the text must outlive the parser. compile keeps both on its stack for the
    // whole parse.
    const QString& m_text;
    const TFormulaScope& m_scope;
    qsizetype m_i = 0;
    TToken m_tok;
    int m_depth = 0;
};

// Returns -1, 0 or 1. Null sorts before every other value and two Nulls are equal: Null against a
// number gives 0 - 1 = -1. Dates are compared as dates only when both sides are dates. If either
// side is text, both sides are compared as text with case. Anything else is compared numerically.
int compareValues(const TRptValue& a, const TRptValue& b) {
    using K = TRptValue::Kind;
    if (a.kind == K::Null || b.kind == K::Null)
        return int(a.kind != K::Null) - int(b.kind != K::Null);
    if (a.kind == K::Date && b.kind == K::Date)
        return a.date < b.date ? -1 : (a.date > b.date ? 1 : 0);
    if (a.kind == K::Text || b.kind == K::Text) {
        const int c = QString::compare(a.toText(), b.toText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const Currency x = a.toNumber(), y = b.toNumber();
    return x < y ? -1 : (x > y ? 1 : 0);
}

TRptValue eval(const TFormulaNode& n, const TFormulaContext& cx);

// Amounts past the 64-bit range raise EConvertError, as the checked product and quotient do.
[[noreturn]] void amountOutOfRange() {
    throw EConvertError(QStringLiteral("Currency value out of range"));
}

// Uses the compiler's overflow builtins on the raw 64-bit amounts instead of letting the addition
// wrap.
Currency checkedAdd(Currency a, Currency b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &r))
        amountOutOfRange();
    return Currency::fromRaw(r);
}

Currency checkedSubtract(Currency a, Currency b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a.raw(), b.raw(), &r))
        amountOutOfRange();
    return Currency::fromRaw(r);
}

Currency checkedNegate(Currency a) {
    return checkedSubtract(Currency(), a);
}

// A date moved by a number of days; a result outside the dates a value may hold is an error of
// the formula, which the layout reports with the report and the item.
TRptValue movedDate(TDateTime date, Currency days, bool later) {
    // The day count is applied as a double to the date value, and the result is then checked
    // against IsValidDateTime.
    const TDateTime moved = later ? date + days.toDouble() : date - days.toDouble();
    if (!IsValidDateTime(moved))
        throw EFormulaValue(
            QStringLiteral("the date %1 days from 30/12/1899 is out of range").arg(moved, 0, 'f', 0));
    return TRptValue::fromDate(moved);
}

// Results are cached by node and first row, so repeated evaluations of the same SUM or a group's
// GROUPSUM over a report reuse one total. The row context is copied so the argument sees each row
// in turn. An empty range, such as last = -1 with no data, gives the default total.
TRptValue sumOver(const TFormulaNode& n, const TFormulaContext& cx, int first, int last) {
    if (cx.cache) {
        const auto it = cx.cache->sums.find({&n, first});
        if (it != cx.cache->sums.end())
            return it->second;
    }
    Currency total;
    TFormulaContext row = cx;
    for (int r = first; r <= last; ++r) {
        row.row = r;
        total = checkedAdd(total, eval(*n.args.at(0), row).toNumber());
    }
    const TRptValue result = TRptValue::number(total);
    if (cx.cache)
        cx.cache->sums[{&n, first}] = result;
    return result;
}

TRptValue eval(const TFormulaNode& n, const TFormulaContext& cx) {
    using K = TRptValue::Kind;
    auto arg = [&](int i) {
        return eval(*n.args.at(size_t(i)), cx);
    };
    // Without data, rows is 0, so fields read as null, COUNT gives 0 and sums run over no rows.
    const int rows = cx.data ? cx.data->rowCount() : 0;
    switch (n.op) {
    case TOp::Constant:
        return n.constant;
    case TOp::Field:
        // A row outside the data reads as null rather than failing.
        if (!cx.data || cx.row < 0 || cx.row >= rows)
            return {};
        return cx.data->fieldValue(cx.row, n.index);
    case TOp::Parameter:
        return cx.data ? cx.data->parameterValue(n.index) : TRptValue();
    case TOp::Negate: {
        const TRptValue v = arg(0);
        // Negation leaves null as null, so a missing amount stays blank instead of becoming a
        // number.
        return v.isNull() ? v : TRptValue::number(checkedNegate(v.toNumber()));
    }
    case TOp::Not:
        return TRptValue::boolean(!arg(0).toBool());
    case TOp::And:
        // && and || short-circuit, so the second operand is not evaluated when the first decides
        // the result.
        return TRptValue::boolean(arg(0).toBool() && arg(1).toBool());
    case TOp::Or:
        return TRptValue::boolean(arg(0).toBool() || arg(1).toBool());
    case TOp::Add: {
        const TRptValue a = arg(0), b = arg(1);
        // If either operand is text, + joins the operands: "1" + 2 gives "12". A date on the left
        // is moved forward by the right operand taken as days.
        if (a.kind == K::Text || b.kind == K::Text)
            return TRptValue::fromText(a.toText() + b.toText());
        if (a.kind == K::Date)
            return movedDate(a.date, b.toNumber(), true);
        return TRptValue::number(checkedAdd(a.toNumber(), b.toNumber()));
    }
    case TOp::Subtract: {
        const TRptValue a = arg(0), b = arg(1);
        // Two dates give the number of days between them, and a date minus a number moves the date
        // back.
        if (a.kind == K::Date && b.kind == K::Date)
            return TRptValue::number(Currency::fromDouble(a.date - b.date));
        if (a.kind == K::Date)
            return movedDate(a.date, b.toNumber(), false);
        return TRptValue::number(checkedSubtract(a.toNumber(), b.toNumber()));
    }
    case TOp::Multiply:
        // Overflow inside mul and div raises EConvertError, which evaluate turns into null.
        return TRptValue::number(arg(0).toNumber().mul(arg(1).toNumber()));
    case TOp::Divide: {
        // The divisor is evaluated first. A zero divisor yields null, and in that case the
        // dividend is never evaluated.
        const Currency d = arg(1).toNumber();
        if (d == Currency())
            return {};
        return TRptValue::number(arg(0).toNumber().div(d));
    }
    case TOp::Join:
        return TRptValue::fromText(arg(0).toText() + arg(1).toText());
    case TOp::Equal:
        return TRptValue::boolean(compareValues(arg(0), arg(1)) == 0);
    case TOp::NotEqual:
        return TRptValue::boolean(compareValues(arg(0), arg(1)) != 0);
    case TOp::Less:
        return TRptValue::boolean(compareValues(arg(0), arg(1)) < 0);
    case TOp::LessEqual:
        return TRptValue::boolean(compareValues(arg(0), arg(1)) <= 0);
    case TOp::Greater:
        return TRptValue::boolean(compareValues(arg(0), arg(1)) > 0);
    case TOp::GreaterEqual:
        return TRptValue::boolean(compareValues(arg(0), arg(1)) >= 0);
    case TOp::Sum:
        return sumOver(n, cx, 0, rows - 1);
    case TOp::Count:
        return TRptValue::number(Currency::fromInt(rows));
    case TOp::GroupSum:
        // The group's last row is clipped to the data, so a group that runs past the end sums only
        // the rows that exist.
        return sumOver(n, cx, cx.groupFirst, std::min(cx.groupLast, rows - 1));
    case TOp::GroupCount:
        // The count is clamped at zero. With groupFirst 3, groupLast 7 and 5 rows, min(7, 4) - 3 +
        // 1 = 2.
        return TRptValue::number(
            Currency::fromInt(std::max(0, std::min(cx.groupLast, rows - 1) - cx.groupFirst + 1)));
    case TOp::If:
        // Only the chosen branch is evaluated.
        return arg(0).toBool() ? arg(1) : arg(2);
    case TOp::Text: {
        const TRptValue v = arg(0);
        // Without a format argument, or for a null value, the value's plain text is returned. The
        // format applies only to numbers and dates, and any other kind ignores it.
        if (n.args.size() < 2 || v.isNull())
            return TRptValue::fromText(v.toText());
        const QString fmt = arg(1).toText();
        if (v.kind == K::Number)
            return TRptValue::fromText(FormatCurr(fmt, v.num));
        if (v.kind == K::Date)
            return TRptValue::fromText(FormatDateTime(fmt, v.date));
        return TRptValue::fromText(v.toText());
    }
    case TOp::Round: {
        const TRptValue v = arg(0);
        if (v.isNull())
            return v;
        // digits 4 or more returns the amount unchanged. Otherwise step is 10000 divided by 10 for
        // each digit, with negative digits treated as 0.
        const int digits = n.args.size() > 1 ? int(arg(1).toNumber().truncUnits()) : 0;
        if (digits >= 4)
            return TRptValue::number(v.toNumber());
        std::int64_t step = 10000;
        for (int i = 0; i < std::max(0, digits); ++i)
            step /= 10;
        // Half away from zero on the magnitude, in 128 bits; a result past the range is an
        // overflow like any other.
        const __int128 raw = v.toNumber().raw();
        const __int128 half = step / 2;
        // With digits 2, step is 100 and half is 50. A raw value of 12345 gives (12345 + 50) / 100
        // * 100 = 12300, and -12355 gives -12400.
        const __int128 rounded = raw >= 0 ? (raw + half) / step * step : -((-raw + half) / step * step);
        if (rounded > std::numeric_limits<std::int64_t>::max() ||
            rounded < std::numeric_limits<std::int64_t>::min())
            amountOutOfRange();
        return TRptValue::number(Currency::fromRaw(static_cast<std::int64_t>(rounded)));
    }
    case TOp::Trim:
        return TRptValue::fromText(arg(0).toText().trimmed());
    case TOp::PageNumber:
        return TRptValue::number(Currency::fromInt(cx.page));
    case TOp::PageCount:
        return TRptValue::number(Currency::fromInt(cx.pageCount));
    case TOp::RecordNumber:
        // Rows are 0-based, so the first record prints as 1.
        return TRptValue::number(Currency::fromInt(cx.row + 1));
    case TOp::Registered: {
        QList<TRptValue> values;
        for (size_t i = 0; i < n.args.size(); ++i)
            values << arg(int(i));
        // An Exception thrown by a registered function prints as null. Exceptions of other types
        // propagate.
        try {
            return n.fn(values);
        } catch (const Exception&) {
            return {};
        }
    }
    }
    return {};
}

} // namespace

TFormula::TFormula() = default;
TFormula::~TFormula() = default;
TFormula::TFormula(TFormula&&) noexcept = default;
TFormula& TFormula::operator=(TFormula&&) noexcept = default;

// The old tree is discarded first, so after a failed compile evaluate returns null. error is
// written only on failure.
bool TFormula::compile(const QString& text, const TFormulaScope& scope, TFormulaError& error) {
    m_root.reset();
    m_usesPageCount = false;
    TFormulaParser parser(text, scope);
    try {
        m_root = parser.parse();
    } catch (const TFormulaError& e) {
        error = e;
        return false;
    }
    m_usesPageCount = parser.usesPageCount;
    return true;
}

TRptValue TFormula::evaluate(const TFormulaContext& context) const {
    if (!m_root)
        return {};
    try {
        // EFormulaValue, a date out of range, is caught and rethrown ahead of the Exception
        // handler so that it reaches the caller instead of becoming a null value.
        return eval(*m_root, context);
    } catch (const EFormulaValue&) {
        throw;
    } catch (const Exception&) {
        // Overflow of an amount: nothing printed rather than a wrong figure.
        return {};
    }
}

} // namespace zv::report
