#pragma once
// The print engine's formula parser: variables are the numeric fields of a dataset's current
// record, functions ROUND, IF and ABS.

#include "invoice/textprint/Parser.h"

namespace zv {
class TClientDataSet;
}

class TZuvelFParser : public TZuvelParser {
public:
    TZuvelFParser(); // no cell references, no quoted texts

    // Stores and parses the formula.
    void SetFormula(const QString& formula);
    // Evaluates the formula into Result. False when parsing or evaluating found an error
    // (ErrorCode, ErrorPosition); a formula that did not parse is not evaluated. A result that
    // is no currency amount (beyond MaxAmount) is an error. ROUND with a mode that is not a whole
    // number throws zv::EConvertError.
    bool Calculate();
    // "<code>: <text> (position <pos>)" of the last error; empty when none.
    QString ErrorMessage() const;

    QString Expression;
    double Result = 0;
    zv::TClientDataSet* DataSet = nullptr; // not owned

    static constexpr double MaxAmount = 9.2e14;

    static const QStringList& FunctionNames();
    static const QList<int>& ArgumentCounts();

protected:
    zv::Currency GetVariable(const QString& name) override;
    bool CallFunction() override;

private:
    std::int16_t FParseError = 0;
    std::int16_t FParsePos = 0;
};
