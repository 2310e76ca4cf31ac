#pragma once
// Infix formulas to postfix tokens, evaluated on a value stack. Variables and functions come from
// two hooks that subclasses override.

#include "platform/core/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class TZuvelParser {
public:
    // Error codes of parsing and evaluation.
    enum : std::int16_t {
        peNone = 0,
        peOpenParen = 1,    // more "(" than ")"
        peCloseParen = 2,   // more ")" than "("
        peBadChar = 3,      // a character or token that is not allowed
        peOperandDue = 4,   // an operand where an operator is due; values left over
        peDivByZero = 5,    // division by zero
        peBadNumber = 6,    // an operand starting with a digit or "." that is not a number
        peUnknownFunc = 7,  // a name before "(" that is not a function
        peMissingValue = 8, // an operator with fewer than two values
        peBadReference = 9, // a letter operand where references are off, or a bad reference
        peArgCount = 10,    // a function closed with the wrong number of arguments
        peOpenText = 11,    // a quoted text not closed
        peRange = 13,       // a value outside the range of currency amounts
    };

    TZuvelParser();
    virtual ~TZuvelParser();
    TZuvelParser(const TZuvelParser&) = delete;
    TZuvelParser& operator=(const TZuvelParser&) = delete;

    void Parse(const QString& formula, const QStringList& funcNames, const QList<int>& argCounts,
               int maxIndex);
    double Evaluate(const QStringList& funcNames, const QList<int>& argCounts, int maxIndex);
    bool IsOK() const { return FErrorCode == 0; }

    std::int16_t ErrorCode() const { return FErrorCode; }
    std::int16_t ErrorPosition() const { return FErrorPos; }
    const QStringList& Postfix() const { return FPostfix; }
    // The names of the variables the parsed formula reads, as Evaluate asks GetVariable for them.
    QStringList VariableNames() const;
    const QString& Formula() const { return FFormula; }
    bool AllowReferences = true;
    bool AllowTexts = true;

    // A short description of an error code.
    static QString ErrorText(int code);

protected:
    virtual zv::Currency GetVariable(const QString& name);
    // FArgs: the function number, then the arguments last to first; leaves the result as the
    // only entry. Returns false with FErrorCode set when the call cannot be evaluated.
    virtual bool CallFunction();

    QList<double> FArgs; // values kept as floats (15 significant digits), not as their text
    std::int16_t FErrorCode = 0;

private:
    void Push(double v);
    double Pop();
    // The variable name of a postfix token "@NAME": up to 20 characters.
    static QString VariableName(const QString& token) { return token.mid(1, 20); }

    QList<double> FStack;
    QStringList FPostfix;
    std::int16_t FErrorPos = 0;
    QString FFormula;
};

// Values kept to 15 significant digits, as their decimal text would hold them.
double Round15(double v);
