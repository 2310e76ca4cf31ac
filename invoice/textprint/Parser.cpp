/*
 * Turns an infix formula into a postfix token list with a shunting-yard scan, then evaluates that
 * list on a stack of doubles. Parse stores the formula, the tokens and the first error with its
 * 1-based position. Evaluate walks the tokens: it asks the virtual GetVariable for "@" tokens and
 * CallFunction for "?NAME" tokens, and passes every pushed value through Round15. Parse must run
 * before Evaluate, and both must get the same function table: names, argument counts and the
 * highest index allowed. Unary minus becomes the token "#", quoted texts evaluate to 0, and letter
 * references become numbers built from their letter and row.
 */
#include "invoice/textprint/Parser.h"

#include <QLocale>
#include <cmath>
#include <cstdio>

namespace {

bool IsLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Uses the C locale, so "." is the decimal point whatever the system locale is. Infinities and NaN
// are refused, and exponent forms such as "1e5" pass as 100000.
bool ToNumber(const QString& text, double& v) {
    bool ok = false;
    v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v);
}

// Only indices 0..maxIndex are searched, so a caller can hide the functions after maxIndex. The
// match is exact, which is why Parse upper-cases names before looking them up.
int FindFunction(const QString& name, const QStringList& names, int maxIndex) {
    for (int i = 0; i <= maxIndex && i < names.size(); ++i) {
        if (names.at(i) == name)
            return i;
    }
    return -1;
}

} // namespace

double Round15(double v) {
    // Zero, infinities and NaN come back unchanged.
    if (!std::isfinite(v) || v == 0)
        return v;
    const double a = std::fabs(v);
    if (a < 1e15 && v == std::trunc(v))
        return v; // whole numbers of up to 15 digits are exact
    // Example: 0.1 + 0.2 gives 0.30000000000000004. The log10 of that floors to -1, so
    // digitsBefore is 0 and shift is 15, and nearbyint(3.0000000000000004e14) / 1e15 returns 0.3.
    // Magnitudes below 1e-4 or from 1e15 up take the "%.15g" text path below instead.
    if (a >= 1e-4 && a < 1e15) {
        // Rounded at the 15th significant digit without going through text.
        static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const int digitsBefore = int(std::floor(std::log10(a))) + 1; // -3 .. 15
        const int shift = 15 - digitsBefore;                         // 0 .. 18
        if (shift >= 0 && shift <= 18) {
            const double scaled = std::nearbyint(v * powers[shift]);
            return scaled / powers[shift];
        }
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

// Codes without a case of their own, such as 12, read "error 12".
QString TZuvelParser::ErrorText(int code) {
    switch (code) {
    case peNone:
        return QString();
    case peOpenParen:
        return QStringLiteral("more \"(\" than \")\"");
    case peCloseParen:
        return QStringLiteral("more \")\" than \"(\"");
    case peBadChar:
        return QStringLiteral("a character that is not allowed");
    case peOperandDue:
        return QStringLiteral("an operator is missing");
    case peDivByZero:
        return QStringLiteral("division by zero");
    case peBadNumber:
        return QStringLiteral("not a number");
    case peUnknownFunc:
        return QStringLiteral("unknown function");
    case peMissingValue:
        return QStringLiteral("a value is missing");
    case peBadReference:
        return QStringLiteral("a name that is not allowed");
    case peArgCount:
        return QStringLiteral("wrong number of arguments");
    case peOpenText:
        return QStringLiteral("a text is not closed");
    case peRange:
        return QStringLiteral("the value is outside the range of amounts");
    default:
        return QStringLiteral("error %1").arg(code);
    }
}

TZuvelParser::TZuvelParser() = default;
TZuvelParser::~TZuvelParser() = default;

zv::Currency TZuvelParser::GetVariable(const QString&) {
    return zv::Currency();
}

bool TZuvelParser::CallFunction() {
    return true;
}

// Only the first error is kept in FErrorCode and FErrorPos. Most errors end the scan through fail,
// but a comma outside a function call records peBadChar and lets the scan go on. ops holds pending
// operators, "(" and "?NAME" function markers. counts holds, for each open call, how many
// arguments are still due.
void TZuvelParser::Parse(const QString& formula, const QStringList& funcNames, const QList<int>& argCounts,
                         int maxIndex) {
    FFormula = formula;
    FPostfix.clear();
    FErrorCode = 0;
    FErrorPos = 0;
    QStringList ops;
    QList<int> counts;
    bool inText = false;
    qsizetype opStart = 0; // 1-based; 0 when no operand has started
    bool expectOperand = true;
    int depth = 0;
    int callDepth = 0;
    bool stop = false;

    // Positions are clamped to 32767 so they fit the 16-bit field.
    auto fail = [&](int code, qsizetype pos) {
        FErrorCode = std::int16_t(code);
        FErrorPos = std::int16_t(std::min<qsizetype>(pos, 32767));
        stop = true;
    };
    // Counts an argument of the innermost call only while that call's marker is on top of ops,
    // that is, when an operand, "(" or unary minus starts right after the call's "(" or a comma.
    // Operands that follow an operator inside the argument find that operator on top and are not
    // counted. Example for a two-argument F(x, -y): the count starts at 2, x makes it 1, the comma
    // pops back to the marker, "-" makes it 0, and y then finds "#" on top.
    auto countArgument = [&] {
        if (!ops.isEmpty() && ops.last().startsWith(u'?') && !counts.isEmpty())
            --counts.last();
    };
    // Accepts quoted texts, "@" variables and numbers. When AllowReferences is set it also accepts
    // a lone letter or a letter followed only by digits, such as B12. Anything else, including a
    // token starting with "_", gets an error code.
    auto checkOperand = [&](const QString& t) -> int {
        if (t.isEmpty())
            return peBadChar;
        const QChar first = t.at(0);
        if (first == u'\'')
            return t.size() >= 2 && t.endsWith(u'\'') ? 0 : peBadChar;
        if (first == u'@')
            return t.contains(u' ') ? int(peBadChar) : 0; // "@A @B" is no variable
        if (IsDigit(first) || first == u'.') {
            double v = 0;
            return ToNumber(t, v) ? 0 : peBadNumber;
        }
        if (IsLetter(first)) {
            if (!AllowReferences)
                return peBadReference;
            if (t.size() == 1)
                return 0;
            for (qsizetype k = 1; k < t.size(); ++k) {
                if (!IsDigit(t.at(k)))
                    return peBadReference;
            }
            return 0;
        }
        return peBadChar;
    };
    // Finishes the operand that ends before position end (1-based, exclusive).
    auto finishOperand = [&](qsizetype end) {
        if (opStart == 0)
            return;
        // Spaces were skipped without ending the operand, so the text is trimmed here but may
        // still hold inner blanks.
        const QString t = formula.mid(opStart - 1, end - opStart).trimmed();
        const qsizetype start = opStart;
        opStart = 0;
        expectOperand = false;
        if (const int code = checkOperand(t); code != 0)
            fail(code, start);
        else
            FPostfix << t;
    };

    const qsizetype n = formula.size();
    // i is 1-based so that error positions count from 1 and opStart can use 0 for "none".
    for (qsizetype i = 1; i <= n && !stop; ++i) {
        const QChar c = formula.at(i - 1);
        // Inside quotes every character belongs to the text until the closing quote, which ends
        // the operand with the quote included.
        if (inText) {
            if (c == u'\'') {
                inText = false;
                finishOperand(i + 1);
            }
            continue;
        }
        if (c == u' ')
            continue;
        if (c == u'\'') {
            // A quote directly after operand characters, as in A'x', is refused.
            if (!AllowTexts || opStart != 0) {
                fail(peBadChar, i);
                break;
            }
            countArgument();
            opStart = i;
            inText = true;
            continue;
        }
        if (IsLetter(c) || IsDigit(c) || c == u'.' || c == u'@' || c == u'_') {
            if (opStart == 0) {
                // This catches a second operand after a finished one with no operator between
                // them, as in "2 3" or "(1)2".
                if (!expectOperand) {
                    fail(peOperandDue, i);
                    break;
                }
                countArgument();
                opStart = i;
            }
            continue;
        }
        switch (c.unicode()) {
        case u'(':
            if (opStart != 0) {
                // The operand before "(" is a function name. It is upper-cased, so function names
                // are matched without regard to case.
                const QString name = formula.mid(opStart - 1, i - opStart).trimmed().toUpper();
                const int f = FindFunction(name, funcNames, maxIndex);
                if (f < 0) {
                    fail(peUnknownFunc, opStart);
                    opStart = 0;
                    break;
                }
                opStart = 0;
                ++callDepth;
                // A function index beyond argCounts expects zero arguments.
                counts << (f < argCounts.size() ? argCounts.at(f) : 0);
                ops << (u'?' + name);
                expectOperand = true;
                ++depth;
            } else if (expectOperand) {
                countArgument();
                ops << QStringLiteral("(");
                ++depth;
            } else {
                // A "(" right after a finished operand, as in "2(", is peOperandDue.
                fail(peOperandDue, i);
            }
            break;
        case u')':
            // depth is lowered before any check, so a surplus ")" leaves it negative for the
            // peCloseParen test at the end.
            --depth;
            finishOperand(i);
            if (stop)
                break;
            // Pops operators to the postfix list down to the matching "(" or function marker. A
            // marker is emitted only when its count of due arguments has reached 0; otherwise it
            // is pushed back and peArgCount is reported at this ")".
            while (!ops.isEmpty()) {
                const QString top = ops.takeLast();
                if (top == u"(")
                    break;
                if (top.startsWith(u'?')) {
                    const int left = counts.isEmpty() ? -1 : counts.last();
                    if (left != 0) {
                        ops << top;
                        fail(peArgCount, i);
                        break;
                    }
                    counts.removeLast();
                    FPostfix << top;
                    --callDepth;
                    break;
                }
                FPostfix << top;
            }
            expectOperand = false;
            break;
        case u'*':
        case u'/':
            finishOperand(i);
            if (stop)
                break;
            // Operators of equal precedence pop left to right. Unary "#" binds tighter than * and
            // /, so it is emitted before them.
            while (!ops.isEmpty() && (ops.last() == u"*" || ops.last() == u"/" || ops.last() == u"#"))
                FPostfix << ops.takeLast();
            ops << QString(c);
            expectOperand = true;
            break;
        case u'-':
            // A minus where an operand is due is unary and becomes "#". It finishes no operand,
            // because none is open.
            if (opStart == 0 && expectOperand) {
                countArgument();
                ops << QStringLiteral("#");
                break;
            }
            [[fallthrough]];
        case u'+':
            finishOperand(i);
            if (stop)
                break;
            // + and - have the lowest precedence: they pop every pending binary operator and "#",
            // and stop at a "(" or a function marker.
            while (!ops.isEmpty() && (ops.last() == u"+" || ops.last() == u"-" || ops.last() == u"*" ||
                                      ops.last() == u"/" || ops.last() == u"#"))
                FPostfix << ops.takeLast();
            ops << QString(c);
            expectOperand = true;
            break;
        case u',':
            // Outside a call a comma is an error. It is recorded without setting stop, and only if
            // no error came before it.
            if (callDepth > 0) {
                finishOperand(i);
                if (stop)
                    break;
                // Flushes the current argument's operators, dropping any "(" on the way, until the
                // call's marker is on top again.
                while (!ops.isEmpty() && !ops.last().startsWith(u'?')) {
                    const QString top = ops.takeLast();
                    if (top != u"(")
                        FPostfix << top;
                }
                expectOperand = true;
            } else if (FErrorCode == 0) {
                FErrorCode = peBadChar;
                FErrorPos = std::int16_t(std::min<qsizetype>(i, 32767));
            }
            break;
        default:
            fail(peBadChar, i);
            break;
        }
    }
    // End: the operand in progress, then every operator left.
    if (!inText && opStart != 0) {
        // fail would overwrite an earlier error, so the first error is restored after the trailing
        // operand has been checked.
        const bool hadError = FErrorCode != 0;
        const std::int16_t code = FErrorCode, pos = FErrorPos;
        finishOperand(n + 1);
        if (hadError) {
            FErrorCode = code;
            FErrorPos = pos;
        }
    }
    while (!ops.isEmpty())
        FPostfix << ops.takeLast();
    // Unclosed text or parentheses are reported only when no other error came first. Their
    // position is the formula's length.
    if (FErrorCode == 0) {
        if (inText)
            FErrorCode = peOpenText;
        else if (depth > 0)
            FErrorCode = peOpenParen;
        else if (depth < 0)
            FErrorCode = peCloseParen;
        if (FErrorCode != 0)
            FErrorPos = std::int16_t(std::min<qsizetype>(n, 32767));
    }
}

// Collects each "@" token in postfix order, duplicates kept, cut to 20 characters just as Evaluate
// does.
QStringList TZuvelParser::VariableNames() const {
    QStringList names;
    for (const QString& token : FPostfix) {
        if (token.startsWith(u'@'))
            names << VariableName(token);
    }
    return names;
}

void TZuvelParser::Push(double v) {
    FStack << Round15(v);
}

double TZuvelParser::Pop() {
    // An empty stack yields 0, so a missing operand for "#" or for a function argument reads as 0
    // instead of failing.
    return FStack.isEmpty() ? 0.0 : FStack.takeLast();
}

// Clears the error and the stack, then runs the postfix tokens. Any error stops the walk and makes
// the result 0. The error position is left at 0, so only parse errors carry a position.
double TZuvelParser::Evaluate(const QStringList& funcNames, const QList<int>& argCounts, int maxIndex) {
    FErrorCode = 0;
    FErrorPos = 0;
    FStack.clear();
    for (const QString& token : std::as_const(FPostfix)) {
        const QChar c = token.isEmpty() ? QChar() : token.at(0);
        if (c == u'#') {
            Push(-Pop());
        } else if (c == u'\'') {
            // Quoted texts count as 0 in arithmetic.
            Push(0);
        } else if (token == u"+" || token == u"-" || token == u"*" || token == u"/") {
            // Example: "1+" parses to the tokens 1 and +, which leaves a single value on the stack
            // here, so the result is peMissingValue.
            if (FStack.size() < 2) {
                FErrorCode = peMissingValue;
                break;
            }
            const double right = Pop();
            const double left = Pop();
            double v = 0;
            switch (c.unicode()) {
            case u'+':
                v = left + right;
                break;
            case u'-':
                v = left - right;
                break;
            case u'*':
                v = left * right;
                break;
            default:
                if (right == 0) {
                    FErrorCode = peDivByZero;
                    break;
                }
                v = left / right;
                break;
            }
            if (FErrorCode != 0)
                break;
            Push(v);
        } else if (IsDigit(c) || c == u'.') {
            double v = 0;
            if (!ToNumber(token, v)) {
                FErrorCode = peBadNumber;
                break;
            }
            Push(v);
        } else if (c == u'?') {
            const int f = FindFunction(token.mid(1), funcNames, maxIndex);
            if (f < 0) {
                FErrorCode = peUnknownFunc;
                break;
            }
            // FArgs gets the function index, then the arguments popped last to first, so F(1,2)
            // gives [f, 2, 1]. CallFunction leaves its result in FArgs[0]; a false return keeps
            // the error it set.
            FArgs.clear();
            FArgs << double(f);
            const int count = f < argCounts.size() ? argCounts.at(f) : 0;
            for (int k = 0; k < count; ++k)
                FArgs << Pop();
            if (!CallFunction())
                break;
            Push(FArgs.value(0));
        } else if (c == u'@') {
            Push(GetVariable(VariableName(token)).toDouble());
        } else if (IsLetter(c)) {
            // A reference becomes a number. A lone letter gives 1000 plus its position in the
            // alphabet, so C gives 1003. A letter with digits gives the row times 100 plus the
            // position, so B12 gives 1202. Lowercase letters count as uppercase.
            const int letter = c.toUpper().unicode() - u'A' + 1;
            if (token.size() == 1) {
                Push(1000 + letter);
            } else {
                bool ok = false;
                const qlonglong k = token.mid(1).toLongLong(&ok);
                if (!ok) {
                    FErrorCode = peBadReference;
                    break;
                }
                Push(double(k) * 100 + letter);
            }
        } else {
            FErrorCode = peBadChar;
            break;
        }
    }
    if (FErrorCode != 0)
        return 0;
    // An empty formula yields 0 without an error.
    if (FStack.isEmpty())
        return 0;
    // Two quoted texts side by side, such as 'a' 'b', get past Parse, because a quote does not
    // test expectOperand. They leave two values here.
    if (FStack.size() > 1) {
        FErrorCode = peOperandDue;
        return 0;
    }
    return FStack.last();
}
