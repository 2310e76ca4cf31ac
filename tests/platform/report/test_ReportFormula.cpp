// Report formulas: arithmetic on exact amounts, text joining, conditions, formats, sums and
// counts over the table, parameters, and functions registered by a higher layer.

#include "QtPrint.h"
#include "platform/core/DateTime.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

using namespace zv::report;

namespace {

// Parses decimal text into an exact amount. If parsing fails, the test is marked failed but a
// number is still returned from whatever c then holds.
TRptValue num(const char* text) {
    zv::Currency c;
    EXPECT_TRUE(zv::Currency::tryParse(QString::fromLatin1(text), c));
    return TRptValue::number(c);
}

class FormulaTest : public ::testing::Test {
protected:
    // Row 0 has NAME, QTY 1.5 and DAY 5 March 2024. Row 1 has QTY 2.25 and no date. Row 2 has only
    // a name. So Sum({QTY}) is 1.5 + 2.25 = 3.75, while Count() still counts all 3 rows.
    FormulaTest() {
        scope.fields = {QStringLiteral("NAME"), QStringLiteral("QTY"), QStringLiteral("DAY")};
        scope.parameters = {QStringLiteral("REPORTBY")};
        data.addRow({TRptValue::fromText(QStringLiteral("ผู้ใหญ่")), num("1.5"),
                     TRptValue::fromDate(zv::EncodeDate(2024, 3, 5))});
        data.addRow({TRptValue::fromText(QStringLiteral("b")), num("2.25"), {}});
        data.addRow({TRptValue::fromText(QStringLiteral("c")), {}, {}});
        data.setParameters({QStringLiteral("สมชาย")});
    }

    // Compiles against the fixture's field and parameter names and evaluates on the given row. The
    // group is rows 1 to 2, so GroupSum({QTY}) is 2.25 + empty = 2.25 and GroupCount() is 2. The
    // page is 2 of 3. The result is formatted with an empty format. A compile failure is reported
    // with the engine's message.
    QString eval(const QString& text, int row = 0) {
        TFormula f;
        TFormulaError error;
        EXPECT_TRUE(f.compile(text, scope, error))
            << text.toStdString() << ": " << error.message.toStdString();
        TFormulaContext cx;
        cx.data = &data;
        cx.row = row;
        cx.groupFirst = 1;
        cx.groupLast = 2;
        cx.page = 2;
        cx.pageCount = 3;
        return FormatValue(f.evaluate(cx), QString());
    }

    TFormulaScope scope;
    TReportData data;
};

TEST_F(FormulaTest, Values) {
    struct Case {
        const char* formula;
        const char* expected;
    };
    // An empty field counts as zero in arithmetic, but 1 / 0 prints nothing. + with a text operand
    // joins instead of adding. Field names ({qty}) and parameter names ({?reportby}) match without
    // regard to case. A quote inside a text is written twice. RecordNumber() at row 0 gives 1, so
    // record numbers start at 1.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 / 4", "2.5"},
        {"1 / 3", "0.3333"},
        {"1 / 0", ""},
        {"0.1 + 0.2 = 0.3", "True"},
        {"-{QTY} * 2", "-3"},
        {"{QTY} * 1000000000", "1500000000"},
        {"{NAME} & \"-\" & {QTY}", "ผู้ใหญ่-1.5"},
        {"'it''s' & \" \"\"ok\"\"\"", "it's \"ok\""},
        {"\"a\" + 1", "a1"},
        {"If({QTY} > 1, \"big\", \"small\")", "big"},
        {"If({qty} >= 2, 'big', 'small')", "small"},
        {"not ({QTY} = 1.5) or false", "False"},
        {"{QTY} <> 1 and 2 <= 2", "True"},
        {"\"b\" < \"a\"", "False"},
        {"Text(1234.5, \"#,##0.00\")", "1,234.50"},
        {"Text({DAY}, \"dd/mm/yyyy\")", "05/03/2024"},
        {"Text({DAY} + 30, \"d mmm yyyy\")", "4 Apr 2024"},
        {"{DAY}", "05/03/2024"},
        {"Round(2.345, 2)", "2.35"},
        {"Round(-2.5)", "-3"},
        {"Round(2.4)", "2"},
        {"Trim('  x  ')", "x"},
        {"Sum({QTY})", "3.75"},
        {"Count()", "3"},
        {"GroupSum({QTY})", "2.25"},
        {"GroupCount()", "2"},
        {"Sum({QTY}) / Count()", "1.25"},
        {"{?REPORTBY}", "สมชาย"},
        {"{?reportby} & ''", "สมชาย"},
        {"PageNumber() & '/' & PageCount()", "2/3"},
        {"RecordNumber()", "1"},
        {"true", "True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
}

TEST_F(FormulaTest, NullFieldsAndRowsOutsideTheTable) {
    // Row 2 has no QTY. The field alone prints nothing, yet adding 1 gives 1, as the empty value
    // counts as zero.
    EXPECT_EQ(eval(QStringLiteral("{QTY}"), 2), QString());
    EXPECT_EQ(eval(QStringLiteral("{QTY} + 1"), 2), QStringLiteral("1"));
    // Rows 7 and -1 lie outside the three rows and read as empty rather than failing.
    EXPECT_EQ(eval(QStringLiteral("{NAME}"), 7), QString());
    EXPECT_EQ(eval(QStringLiteral("{NAME}"), -1), QString());
}

TEST_F(FormulaTest, RegisteredFunctions) {
    // Allows one or two arguments. The name is then found without regard to case, so twice({QTY})
    // + 1 is 1.5 * 2 + 1 = 4.
    RegisterReportFunction(QStringLiteral("Twice"), 1, 2, [](const QList<TRptValue>& a) {
        return TRptValue::number(a.at(0).toNumber() * 2);
    });
    EXPECT_TRUE(IsReportFunction(QStringLiteral("TWICE")));
    EXPECT_EQ(eval(QStringLiteral("twice({QTY}) + 1")), QStringLiteral("4"));
    TFormula f;
    TFormulaError error;
    // The argument count is checked at compile time. The message uses the spelling given at
    // registration.
    EXPECT_FALSE(f.compile(QStringLiteral("Twice()"), scope, error));
    EXPECT_EQ(error.message, QStringLiteral("wrong number of arguments for Twice"));
}

TEST_F(FormulaTest, ErrorsGiveTheCharacter) {
    struct Case {
        const char* formula;
        int position;
        const char* message;
    };
    // Positions count characters from 1. An error at the end points one past the last character,
    // as "1 +" (3 characters) gives 4. An unclosed brace or quote points at where it opened. A
    // second name with no operator points at its own start, 8.
    const Case cases[] = {
        {"1 +", 4, "value expected"},
        {"(1 + 2", 7, "\")\" expected"},
        {"{NAME", 1, "\"{\" not closed"},
        {"'abc", 1, "text not closed"},
        {"{}", 1, "empty name"},
        {"1 # 2", 3, "unexpected \"#\""},
        {"{NAME} {QTY}", 8, "unexpected \"QTY\""},
        {"Foo(1)", 1, "unknown function Foo"},
        {"Sum", 4, "\"(\" expected after Sum"},
        {"1.2.3", 1, "bad number \"1.2.3\""},
        {"{?X}", 1, "unknown parameter \"X\""},
    };
    for (const Case& c : cases) {
        TFormula f;
        TFormulaError error;
        EXPECT_FALSE(f.compile(QString::fromUtf8(c.formula), scope, error)) << c.formula;
        EXPECT_EQ(error.position, c.position) << c.formula;
        EXPECT_EQ(error.message, QString::fromUtf8(c.message)) << c.formula;
    }
}

TEST_F(FormulaTest, DeepNestingIsAnErrorNotACrash) {
    TFormula f;
    TFormulaError error;
    // 5000 nested brackets must end with an error message instead of exhausting the stack.
    EXPECT_FALSE(f.compile(QString(5000, u'(') + u'1' + QString(5000, u')'), scope, error));
    EXPECT_EQ(error.message, QStringLiteral("formula nested too deeply"));
}

} // namespace
