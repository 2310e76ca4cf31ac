#pragma once
// Formulas of report files: values, a parser that names the character where it fails, the
// evaluation against the rows of the report's table, and the registry of extra functions that
// higher layers fill (amounts in words, Buddhist-era dates).

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zv::report {

// A value of a field, parameter or formula. Numbers are exact to four decimals.
struct TRptValue {
    enum class Kind { Null, Number, Text, Boolean, Date };
    Kind kind = Kind::Null;
    Currency num;
    QString text;
    bool flag = false;
    TDateTime date = 0;

    static TRptValue number(Currency c) { return {Kind::Number, c, {}, false, 0}; }
    static TRptValue fromText(const QString& s) { return {Kind::Text, {}, s, false, 0}; }
    static TRptValue boolean(bool b) { return {Kind::Boolean, {}, {}, b, 0}; }
    static TRptValue fromDate(TDateTime d) { return {Kind::Date, {}, {}, false, d}; }
    bool isNull() const { return kind == Kind::Null; }

    // Number: a number, a Boolean (1/0) or a text that reads as one, else 0. Text: numbers in
    // plain form, dates as dd/mm/yyyy, Booleans as True/False, null as "".
    Currency toNumber() const;
    QString toText() const;
    bool toBool() const;
};

// An error in a formula: the message and the 1-based character where it was found.
struct TFormulaError {
    QString message;
    int position = 0;
};

// A value no formula may give (a date out of range). TFormula::evaluate raises it for the caller
// to name the report and the item; an amount out of range gives a null value instead.
class EFormulaValue : public Exception {
public:
    using Exception::Exception;
};

// What a formula can name: the table's fields and the report's parameters (by position).
struct TFormulaScope {
    QStringList fields;
    QStringList parameters;
};

// The rows a formula reads, and where it stands.
class TFormulaData {
public:
    virtual ~TFormulaData() = default;
    virtual int rowCount() const = 0;
    virtual const TRptValue& fieldValue(int row, int field) const = 0;
    virtual TRptValue parameterValue(int parameter) const = 0;
};

// Sums already worked out, by formula part and first row of the group; one per layout run.
class TFormulaCache {
public:
    std::map<std::pair<const void*, int>, TRptValue> sums;
};

struct TFormulaContext {
    const TFormulaData* data = nullptr;
    TFormulaCache* cache = nullptr;
    int row = -1;                       // -1: before the first row / no rows
    int groupFirst = 0, groupLast = -1; // rows of the innermost current group
    int page = 1;
    int pageCount = 1;
};

struct TFormulaNode;

class TFormula {
public:
    TFormula();
    ~TFormula();
    TFormula(TFormula&&) noexcept;
    TFormula& operator=(TFormula&&) noexcept;

    // Compiles the text; on error returns false and fills error. Field and parameter names
    // are looked up without case.
    bool compile(const QString& text, const TFormulaScope& scope, TFormulaError& error);
    bool isEmpty() const { return !m_root; }
    // The value; null when an amount leaves the range of money (nothing printed rather than a
    // wrong figure). Throws EFormulaValue for a date out of range.
    TRptValue evaluate(const TFormulaContext& context) const;
    // The formula reads PageCount(), known only once the pages are laid out.
    bool usesPageCount() const { return m_usesPageCount; }

private:
    std::unique_ptr<TFormulaNode> m_root;
    bool m_usesPageCount = false;
};

// An extra function: arguments evaluated, result returned. Throws nothing; a bad argument
// gives a null value.
using TReportFunction = std::function<TRptValue(const QList<TRptValue>& args)>;
// Registers (or replaces) a function by its name (looked up without case) with its number of
// arguments. Formulas compiled later may call it.
void RegisterReportFunction(const QString& name, int minArgs, int maxArgs, TReportFunction fn);
bool IsReportFunction(const QString& name);

} // namespace zv::report
