/*
 * Evaluates currency formulas that name dataset fields as variables and offer three functions:
 * ROUND, IF and ABS. SetFormula parses once and keeps the parse error and its position. Calculate
 * then evaluates, or fails at once when the parse failed, and rejects results at or beyond
 * MaxAmount. GetVariable reads numeric fields of DataSet, and CallFunction replaces the argument
 * stack with the function's result.
 */
#include "invoice/textprint/FPARSER.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/FieldType.h"
#include "share/ZMoney.h"

#include <cmath>

namespace {

// Indexes into FunctionNames; FArgs[0] holds the index of the called function.
constexpr int kRound = 0, kIf = 1, kAbs = 2;

bool IsNumericField(zv::TFieldType type) {
    switch (type) {
    case zv::ftSmallint:
    case zv::ftInteger:
    case zv::ftWord:
    case zv::ftAutoInc:
    case zv::ftLargeint:
    case zv::ftFloat:
    case zv::ftCurrency:
    case zv::ftBCD:
    case zv::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

} // namespace

TZuvelFParser::TZuvelFParser() {
    AllowReferences = false;
    AllowTexts = false;
}

const QStringList& TZuvelFParser::FunctionNames() {
    static const QStringList names{QStringLiteral("ROUND"), QStringLiteral("IF"), QStringLiteral("ABS")};
    return names;
}

const QList<int>& TZuvelFParser::ArgumentCounts() {
    // Parallel to FunctionNames: IF takes the test followed by the negative, zero and positive
    // results.
    static const QList<int> counts{2, 4, 1};
    return counts;
}

void TZuvelFParser::SetFormula(const QString& formula) {
    Expression = formula;
    Parse(formula, FunctionNames(), ArgumentCounts(), 2);
    FParseError = ErrorCode();
    FParsePos = ErrorPosition();
}

bool TZuvelFParser::Calculate() {
    // The stored parse error makes every Calculate fail with result 0 until the formula is set
    // again.
    if (FParseError != 0) {
        FErrorCode = FParseError;
        Result = 0;
        return false;
    }
    Result = Evaluate(FunctionNames(), ArgumentCounts(), 2);
    // Callers take the result as a currency amount.
    if (IsOK() && !(std::fabs(Result) < MaxAmount)) {
        FErrorCode = peRange;
        Result = 0;
    }
    return IsOK();
}

QString TZuvelFParser::ErrorMessage() const {
    if (ErrorCode() == 0)
        return QString();
    QString text = QStringLiteral("%1: %2").arg(ErrorCode()).arg(ErrorText(ErrorCode()));
    // The position is appended only for parse errors that have a position above 0.
    if (FParseError != 0 && FParsePos > 0)
        text += QStringLiteral(" (position %1)").arg(FParsePos);
    return text;
}

zv::Currency TZuvelFParser::GetVariable(const QString& name) {
    if (!DataSet)
        return zv::Currency();
    zv::TField* field = DataSet->FindField(name);
    // A missing DataSet, or a missing, non-numeric or null field, gives zero.
    if (!field || !IsNumericField(field->DataType()) || field->IsNull())
        return zv::Currency();
    return field->AsCurrency();
}

bool TZuvelFParser::CallFunction() {
    const int function = int(FArgs.value(0));
    // Arguments last to first: FArgs[1] is the last argument.
    double result = 0;
    switch (function) {
    case kRound: {
        const double value = FArgs.value(2);
        // The mode is read from its decimal text as an integer: one that is not a whole number
        // raises the conversion error, which ends the caller's run.
        const int mode = zv::StrToInt(QString::number(FArgs.value(1), 'g', 15));
        try {
            const zv::Currency amount = zv::Currency::fromDouble(value);
            // A zv::Exception from the currency conversion or the rounding becomes a range error.
            result = TZuvelMoney::Round_Baht(amount, TZuvelMoney::RoundType(std::uint16_t(mode))).toDouble();
        } catch (const zv::Exception&) {
            FErrorCode = peRange;
            return false;
        }
        break;
    }
    case kIf: {
        const double test = FArgs.value(4);
        // Example: IF(-1, 10, 20, 30) leaves FArgs[4]=-1 and FArgs[3]=10, giving 10; a test of 0
        // gives 20, a positive test gives 30.
        result = test < 0 ? FArgs.value(3) : test == 0 ? FArgs.value(2) : FArgs.value(1);
        break;
    }
    case kAbs:
        result = std::fabs(FArgs.value(1));
        break;
    default:
        break;
    }
    // The stack is left holding the single result.
    FArgs.clear();
    FArgs << result;
    return true;
}
