// Formula parser: precedence, unary minus, functions, error numbers, dataset variables.

#include "invoice/textprint/FPARSER.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/FieldType.h"
#include "share/ZMoney.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* formula;
    double value;
    int error; // 0: Calculate succeeds
};

// One parser is reused for every case, and each SetFormula replaces the formula. The ok flag from
// Calculate must be true exactly when no error code is expected, and the value is compared only
// then.
void Check(TZuvelFParser& p, const Case& c) {
    p.SetFormula(QString::fromUtf8(c.formula));
    const bool ok = p.Calculate();
    EXPECT_EQ(p.ErrorCode(), c.error) << c.formula << ": " << p.ErrorMessage().toStdString();
    EXPECT_EQ(ok, c.error == 0) << c.formula;
    if (c.error == 0) {
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which is how "0.1+0.2"
        // (0.30000000000000004 as a double) matches 0.3.
        EXPECT_DOUBLE_EQ(p.Result, c.value) << c.formula;
    }
}

TEST(FormulaParser, ArithmeticTable) {
    // Binary operators associate to the left (8/2/2 = 2, 8-2-2 = 4). IF picks its second, third or
    // fourth argument as the first is negative, zero or positive. An empty formula yields 0 with
    // no error, and function names match in any case.
    const Case cases[] = {
        {"2+3*4", 14, 0},
        {"(2+3)*4", 20, 0},
        {"8/2/2", 2, 0},
        {"8-2-2", 4, 0},
        {"-2*3", -6, 0},
        {"2*-3", -6, 0},
        {"--2", 2, 0},
        {"-(2+3)", -5, 0},
        {"10-2*3+1", 5, 0},
        {"1.5*2", 3, 0},
        {" 2 + 3 ", 5, 0},
        {".5+.25", 0.75, 0},
        {"", 0, 0},
        {"ABS(-4)", 4, 0},
        {"ABS(2-5)*2", 6, 0},
        {"IF(-1,1,2,3)", 1, 0},
        {"IF(0,1,2,3)", 2, 0},
        {"IF(5,1,2,3)", 3, 0},
        {"IF(1-1,10,20,30)+1", 21, 0},
        {"abs(-1)", 1, 0},
        {"0.1+0.2", 0.3, 0},
    };
    TZuvelFParser p;
    for (const Case& c : cases)
        Check(p, c);
}

TEST(FormulaParser, RoundTakesTheModeOrdinal) {
    TZuvelFParser p;
    for (int mode = 0; mode <= 12; ++mode) {
        // Expected values come from Round_Baht with the same mode ordinal, so ROUND in a formula
        // must agree with the money rounding for each mode from 0 to 12.
        const double expected =
            TZuvelMoney::Round_Baht(zv::Currency::fromRaw(23450), TZuvelMoney::RoundType(std::uint16_t(mode)))
                .toDouble();
        p.SetFormula(QStringLiteral("ROUND(2.345,%1)").arg(mode));
        ASSERT_TRUE(p.Calculate()) << mode << ": " << p.ErrorMessage().toStdString();
        EXPECT_DOUBLE_EQ(p.Result, expected) << "mode " << mode;
    }
    // A mode that is no whole number (or no integer at all) raises the conversion error.
    for (const char* formula : {"ROUND(2.345,1.5)", "0+ROUND(2.345,-0.5)", "ROUND(2.345,1/3)",
                                "ROUND(2.345,3000000000)", "ABS(ROUND(1,2.0000001))"}) {
        p.SetFormula(QLatin1String(formula));
        // This error is thrown out of Calculate rather than set as an error code, even when nested
        // under ABS or after "0+". The case 2.0000001 shows there is no tolerance for near-whole
        // modes.
        EXPECT_THROW(p.Calculate(), zv::EConvertError) << formula;
    }
    // Whole numbers written with a fraction are whole.
    p.SetFormula(QStringLiteral("ROUND(2.345,2.0)"));
    EXPECT_TRUE(p.Calculate()) << p.ErrorMessage().toStdString();
}

// Errors found while parsing are reported by Calculate, so a mistyped formula never gives a
// believable amount.
TEST(FormulaParser, ErrorNumbers) {
    // A parse fault is reported even where evaluation could go on. "@A+1.5.2" gives 6 just as
    // "1.5.2" does, and "1+2)" gives 2 though its raw value is 3, as the next test shows.
    const Case cases[] = {
        {"1/0", 0, 5},
        {"1/(2-2)", 0, 5},
        {"(1+2", 0, 1},
        {"1+2)", 0, 2},
        {"1.5.2", 0, 6},
        {"@A+1.5.2", 0, 6},
        {"MAX(1,2)", 0, 7},
        {"2^3", 0, 3},
        {"'A'", 0, 3},
        {"A1", 0, 9},
        {"B", 0, 9},
        {"1,2", 0, 3},
        {"IF(@X,1,2)", 0, 10},
        {"ROUND(1)", 0, 10},
        {"ROUND(1,2,3)", 0, 10},
        {"ABS()", 0, 10},
        {"(1)2", 0, 4},
        {"2 3", 0, 6},
        {"1+", 0, 8},
        {"*2", 0, 8},
        {"1+2#", 0, 3},
        {"ก+1", 0, 3},
        {"@A @B", 0, 3},
        {"ROUND(1000000000000000000,2)", 0, 13},
        {"999999999999999*10", 0, 13},
        {"1/0.0000000001/0.0000000001/0.0000000001", 0, 13},
    };
    TZuvelFParser p;
    for (const Case& c : cases)
        Check(p, c);
}

// The parser's own rules, as its evaluation sees them when parse errors are not looked at.
TEST(FormulaParser, EvaluateIgnoresParseErrorsAsWritten) {
    // ErrorCode is read after Parse and again after Evaluate, which replaces it. So "1+2)" fails
    // to parse yet evaluates cleanly to 3, while "A1" and "B" evaluate with no error code although
    // Calculate reports 9 for them.
    TZuvelParser p;
    // Function names pair by position with their argument counts: ROUND 2, IF 4, ABS 1. These are
    // the counts whose breach gives error 10 in ErrorNumbers.
    const QStringList names{QStringLiteral("ROUND"), QStringLiteral("IF"), QStringLiteral("ABS")};
    const QList<int> counts{2, 4, 1};
    struct Raw {
        const char* formula;
        int parseError;
        double value;
        int evalError;
    };
    const Raw cases[] = {
        {"1+2)", 2, 3, 0},     {"(1+2", 1, 0, 3},     {"1.5.2", 6, 0, 0},
        {"@A+1.5.2", 6, 0, 8}, {"MAX(1,2)", 7, 0, 0}, {"A1", 0, 101, 0},
        {"B", 0, 1002, 0},     {"'A'+1", 0, 1, 0},    {"'A", 11, 0, 0},
    };
    for (const Raw& c : cases) {
        p.Parse(QString::fromUtf8(c.formula), names, counts, 2);
        EXPECT_EQ(p.ErrorCode(), c.parseError) << c.formula;
        const double v = p.Evaluate(names, counts, 2);
        EXPECT_EQ(p.ErrorCode(), c.evalError) << c.formula;
        if (c.evalError == 0) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.formula;
        }
    }
}

TEST(FormulaParser, PostfixOrder) {
    TZuvelFParser p;
    p.SetFormula(QStringLiteral("-@A*(2+@B)-IF(@C,1,2,3)"));
    // "#" is the unary minus, applied to @A before the multiplication. IF appears as "?IF" after
    // its four arguments, and the outer binary minus comes last.
    EXPECT_EQ(p.Postfix(), (QStringList{QStringLiteral("@A"), QStringLiteral("#"), QStringLiteral("2"),
                                        QStringLiteral("@B"), QStringLiteral("+"), QStringLiteral("*"),
                                        QStringLiteral("@C"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3"), QStringLiteral("?IF"), QStringLiteral("-")}));
}

// The names a formula reads are those evaluation asks for: cut at 20 characters, in order.
TEST(FormulaParser, VariableNames) {
    const std::pair<const char*, QStringList> cases[] = {
        {"-@A*(2+@B)-IF(@C,1,2,3)", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {"ROUND(@ABCDEFGHIJKLMNOPQRSTUVW,1)+@A*@A",
         {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("A"), QStringLiteral("A")}},
        {"1+ABS(-2)", {}},
    };
    TZuvelFParser p;
    for (const auto& [formula, names] : cases) {
        p.SetFormula(QString::fromUtf8(formula));
        // Names come without "@", cut at 20 characters, in reading order with repeats kept. A
        // formula of only constants and functions gives an empty list.
        EXPECT_EQ(p.VariableNames(), names) << formula;
    }
}

// One record across five fields of different types. p.DataSet points at ds, and because ds is
// declared before p, it is destroyed after p.
class ParserOnData : public ::testing::Test {
protected:
    void SetUp() override {
        ds.AddField(QStringLiteral("QTY"), zv::ftCurrency);
        ds.AddField(QStringLiteral("PRICE"), zv::ftFloat);
        ds.AddField(QStringLiteral("COUNT"), zv::ftInteger);
        ds.AddField(QStringLiteral("NAME"), zv::ftString, 20);
        ds.AddField(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), zv::ftInteger);
        ds.CreateDataSet();
        ds.AppendRecord({zv::Currency::fromInt(3), 2.5, -4, QStringLiteral("12"), 7});
        p.DataSet = &ds;
    }
    zv::TClientDataSet ds;
    TZuvelFParser p;
};

TEST_F(ParserOnData, NumericFieldsAreVariablesOthersZero) {
    // "@QTY*@PRICE" is 3 * 2.5 = 7.5 and "ABS(@COUNT)*@QTY" is 4 * 3 = 12. The text "12" in NAME
    // still counts as 0, and 2.5 / 3 = 0.8333... comes back as 0.83 under mode 11.
    const Case cases[] = {
        {"@QTY*@PRICE", 7.5, 0},
        {"@COUNT", -4, 0},
        {"ABS(@COUNT)*@QTY", 12, 0},
        {"@NAME+1", 1, 0},                  // a text field counts as 0
        {"@NOSUCH+1", 1, 0},                // so does a name that is not a field
        {"@ABCDEFGHIJKLMNOPQRSTUVW", 7, 0}, // cut to 20 characters
        {"IF(@COUNT,1,2,3)", 1, 0},
        {"ROUND(@PRICE/3,11)", 0.83, 0},
    };
    for (const Case& c : cases)
        Check(p, c);
}

} // namespace
