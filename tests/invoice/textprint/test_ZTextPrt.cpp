// Item lines of a print form, content kinds, conditions, rendering of a text row and sums.

#include "QtPrint.h"
#include "invoice/textprint/ZTextPrt.h"
#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Encodes text in code page 874, the form a rendered row holds it in, so expected rows compare
// byte for byte.
QByteArray Tis(const QString& s) {
    return zv::cp874::encode(s);
}

// Every test starts from a form of 30 rows and 180 columns; the rejection cases run into these
// limits.
class PrintForm : public ::testing::Test {
protected:
    void SetUp() override {
        form.MaxRow = 30;
        form.SetMaxCol(180);
    }
    // Adds one form line to a section, Detail unless another is named, and returns the new item's
    // index, or -1 when the line is refused.
    int add(const QString& line, const QString& section = QStringLiteral("Detail")) {
        return form.AddItemLine(section, line);
    }
    TZPrintForm form;
};

// A line reads row, column, content, length, alignment, row condition, item condition, condition
// expression and emphasis, and trailing fields may be left out. The first item gets Id 1, and its
// Value starts as the content text.
TEST_F(PrintForm, ItemLineFields) {
    const int i = add(QStringLiteral("3,10,@SKU_NAME,30"));
    ASSERT_GE(i, 0) << form.LastError.toStdString();
    const TPrintItem& item = form.Items.at(i);
    EXPECT_EQ(item.Id, 1);
    EXPECT_EQ(item.Row, 3);
    EXPECT_EQ(item.Col, 10);
    EXPECT_EQ(item.Content, QStringLiteral("@SKU_NAME"));
    EXPECT_EQ(item.Kind, TPrintItem::ckField);
    EXPECT_EQ(item.Length, 30);
    EXPECT_FALSE(item.RightAlign);
    EXPECT_EQ(item.RowCondition, 0);
    EXPECT_EQ(item.ItemCondition, 0);
    EXPECT_EQ(item.Emphasis, 0);
    EXPECT_EQ(item.Value, QByteArray("@SKU_NAME"));

    // A leading apostrophe marks literal text and is dropped from Content.
    const int j = add(QStringLiteral("1,5,'Total,10"));
    EXPECT_EQ(form.Items.at(j).Content, QStringLiteral("Total"));
    EXPECT_EQ(form.Items.at(j).Length, 10);
    // Double quotes keep the comma inside the content. Words are read without regard to case:
    // eqzero is row condition 1, empty is item condition 7, and bu sets bold and underline.
    const int k = add(QStringLiteral("1,5,\"'Total, net\",12,r,eqzero,empty,@A-1,bu"));
    ASSERT_GE(k, 0) << form.LastError.toStdString();
    EXPECT_EQ(form.Items.at(k).Content, QStringLiteral("Total, net"));
    EXPECT_TRUE(form.Items.at(k).RightAlign);
    EXPECT_EQ(form.Items.at(k).RowCondition, 1);
    EXPECT_EQ(form.Items.at(k).ItemCondition, 7);
    EXPECT_EQ(form.Items.at(k).ConditionExpr, QStringLiteral("@A-1"));
    EXPECT_EQ(form.Items.at(k).Emphasis, TPrintItem::emBold | TPrintItem::emUnderline);

    // A formula moves to Formula. Content becomes a numbered placeholder, here @FORMULA_4 for the
    // fourth line added, and Value becomes @FORMULA.
    const int f = add(QStringLiteral("2,1,@QTY*@PRICE,12,R"));
    EXPECT_EQ(form.Items.at(f).Content, QStringLiteral("@FORMULA_4"));
    EXPECT_EQ(form.Items.at(f).Formula, QStringLiteral("@QTY*@PRICE"));
    EXPECT_EQ(form.Items.at(f).Value, QByteArray("@FORMULA"));

    // Section names match without regard to case. SectionRows gives the highest row used, 3, and
    // the first and last item are indexes into Items. An unknown section gives -1.
    EXPECT_EQ(form.SectionRows(QStringLiteral("detail")), 3);
    EXPECT_EQ(form.SectionFirstItem(QStringLiteral("DETAIL")), 0);
    EXPECT_EQ(form.SectionLastItem(QStringLiteral("Detail")), 3);
    EXPECT_EQ(form.SectionRows(QStringLiteral("PageHeader")), -1);
    // A blank line adds no item and returns 0.
    EXPECT_EQ(add(QStringLiteral("   ")), 0);
    EXPECT_EQ(form.Items.size(), 4);
}

// Each refused line returns -1 and leaves its own message in LastError. Row 0, column -2, row 31
// and a column or length of 181 are refused, as are unknown words for alignment, the two
// conditions and emphasis.
TEST_F(PrintForm, RejectedLinesSayWhy) {
    struct Case {
        QString line;
        QString error;
    };
    const Case cases[] = {
        {QStringLiteral("X,1,'A"), QStringLiteral("บรรทัดไม่ถูกต้อง")},
        {QStringLiteral(",1,'A"), QStringLiteral("บรรทัดไม่ถูกต้อง")},
        {QStringLiteral("31,1,'X"), QStringLiteral("จำนวนบอกบรรทัดเกินความสามารถโปรแกรม")},
        {QStringLiteral("0,1,'X"), QStringLiteral("จำนวนบอกบรรทัดต้องมากกว่า 0")},
        {QStringLiteral("1,Y,'X"), QStringLiteral("ตำแหน่งไม่ถูกต้อง")},
        {QStringLiteral("1,181,'X"), QStringLiteral("จำนวนบอกตำแหน่งเกินความสามารถโปรแกรม")},
        {QStringLiteral("1,-2,'X"), QStringLiteral("จำนวนบอกตำแหน่งต้องมากกว่า 0")},
        {QStringLiteral("1,1"), QStringLiteral("ไม่ได้ระบุสิ่งที่ต้องการพิมพ์")},
        {QStringLiteral("1,1,'X,ten"), QStringLiteral("ความยาวไม่ถูกต้อง")},
        {QStringLiteral("1,1,'X,181"), QStringLiteral("จำนวนบอกความยาวเกินความสามารถโปรแกรม")},
        {QStringLiteral("1,1,'X,0,C"), QStringLiteral("วิธีจัดขอบข้อมูลไม่ถูกต้อง")},
        {QStringLiteral("1,1,'X,,,ZERO"), QStringLiteral("คำสั่งยกเว้นการพิมพ์ไม่ถูกต้อง")},
        {QStringLiteral("1,1,'X,,,,BLANK"), QStringLiteral("คำสั่งเว้นว่างไม่ถูกต้อง")},
        {QStringLiteral("1,1,'X,,,,,,BX"), QStringLiteral("คำสั่งเน้นอักษรไม่ถูกต้อง")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(add(c.line), -1) << c.line.toStdString();
        EXPECT_EQ(form.LastError, c.error) << c.line.toStdString();
    }
    // A refused line stores nothing, not even its section.
    EXPECT_TRUE(form.Items.isEmpty());
    EXPECT_TRUE(form.Sections.isEmpty());
    EXPECT_GE(add(QStringLiteral("1,1,'X,-5")), 0) << "a negative width passes";
}

TEST_F(PrintForm, FormulaCheckRefusesTheLine) {
    // FormulaCheck returns an empty string to accept a formula, or a message to refuse it; the
    // message becomes LastError.
    form.FormulaCheck = [](const QString& f) {
        return f.contains(u'^') ? QStringLiteral("bad formula") : QString();
    };
    EXPECT_EQ(add(QStringLiteral("1,1,@A+2^3")), -1);
    EXPECT_EQ(form.LastError, QStringLiteral("bad formula"));
    EXPECT_EQ(add(QStringLiteral("1,1,'X,,,,EQZERO,2^3")), -1) << "condition expressions are formulas too";
    EXPECT_GE(add(QStringLiteral("1,1,@A+2")), 0);
}

// A quoted or parenthesized text, a function call on its own and a run of dashes stay literal. The
// same call after 0+, a lone minus, and @ names joined by an operator or a blank are formulas. An
// upper-case @ name is a field, ? marks a parameter and a bare upper-case word is plain. Lower
// case after @, and Thai text, are literal.
TEST(ContentKind, Table) {
    struct Case {
        QString content;
        std::uint8_t kind;
    };
    const Case cases[] = {
        {QStringLiteral("(@A+@B)"), TPrintItem::ckLiteral},
        {QStringLiteral("@A*(@B+1)"), TPrintItem::ckFormula},
        {QStringLiteral("ROUND(@A,2)"), TPrintItem::ckLiteral},
        {QStringLiteral("0+ROUND(@A,2)"), TPrintItem::ckFormula},
        {QStringLiteral("-"), TPrintItem::ckFormula},
        {QStringLiteral("-----"), TPrintItem::ckLiteral},
        {QStringLiteral("'Total"), TPrintItem::ckLiteral},
        {QStringLiteral("@SEQ"), TPrintItem::ckField},
        {QStringLiteral("?PAGE"), TPrintItem::ckParameter},
        {QStringLiteral("TOTALSUM"), TPrintItem::ckPlain},
        {QStringLiteral("A@B"), TPrintItem::ckFormula},
        {QStringLiteral("@qty"), TPrintItem::ckLiteral},
        {QStringLiteral("ราคา"), TPrintItem::ckLiteral},
        {QStringLiteral("@A @B"), TPrintItem::ckFormula},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZPrintForm::ContentKind(c.content), c.kind) << c.content.toStdString();
}

// Columns start at 1 and each item fills its length from its column. XYZ right-aligned in 6 from
// column 10 ends on 15, and LONGVALUE in 4 keeps its last four letters. Without a length an item
// takes its own. A later item overwrites an earlier one's columns, and the row ends at its last
// written column with no trailing blanks. A row without items, or an unknown section, renders
// empty.
TEST_F(PrintForm, RenderRowPlacesAlignsAndCuts) {
    add(QStringLiteral("1,1,'ABCDEFGHIJ,4"));   // cut at 4
    add(QStringLiteral("1,10,'XYZ,6,R"));       // ends on column 15
    add(QStringLiteral("1,20,'LONGVALUE,4,R")); // leftmost characters dropped
    add(QStringLiteral("1,30,'own"));           // own length
    add(QStringLiteral("1,40,'hidden,-1"));     // negative width writes nothing
    add(QStringLiteral("2,3,'first"));
    add(QStringLiteral("2,5,'LATER")); // overwrites the earlier item's columns
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 1), QByteArray("ABCD        XYZ    ALUE      own"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 2), QByteArray("  fiLATER"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 3), QByteArray());
    EXPECT_EQ(form.RenderRow(QStringLiteral("NoSuch"), 1), QByteArray());
}

// LineWidth is one and a half times MaxCol, so 10 gives 15 and 180 gives 270. The row is cut at
// LineWidth, not at MaxCol, so ten letters from column 9 keep only the seven up to column 15.
TEST_F(PrintForm, LineWidthCutsTheRow) {
    form.SetMaxCol(10);
    EXPECT_EQ(form.LineWidth, 15);
    form.SetMaxCol(180);
    EXPECT_EQ(form.LineWidth, 270);
    form.SetMaxCol(10);
    add(QStringLiteral("1,9,'ABCDEFGHIJ"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 1), QByteArray("        ABCDEFG"));
}

TEST_F(PrintForm, ItemAndRowConditions) {
    // The seventh field is the item condition: when it holds, only this item is blanked and tail
    // still prints. Blanks, thousands commas and a percent sign around the number are allowed. A
    // value with no number counts as holding, so ABC is blanked.
    const int v = add(QStringLiteral("1,1,@V,10,,,EQZERO"));
    add(QStringLiteral("1,12,'tail"));
    struct Case {
        QString value;
        bool printed;
    };
    const Case cases[] = {
        {QStringLiteral("      0.00"), false}, {QStringLiteral("ABC"), false}, {QStringLiteral("5"), true},
        {QStringLiteral("1,234.50"), true},    {QStringLiteral("0%"), false},
    };
    for (const Case& c : cases) {
        form.SetValue(v, c.value);
        const QByteArray row = form.RenderRow(QStringLiteral("Detail"), 1);
        // A value counts as printed when the row starts with its first ten characters, the item's
        // length, and it is not blank.
        EXPECT_EQ(row.startsWith(Tis(c.value.left(10))) && !c.value.trimmed().isEmpty(), c.printed)
            << c.value.toStdString() << " -> " << row.constData();
        EXPECT_TRUE(row.endsWith("tail"));
    }
    // Clear empties the form before the row-condition case.
    form.Clear();
    // The sixth field is the row condition: when it holds, the whole row renders empty. A value
    // with no number leaves the row as it is, padded up to column 12 where tail starts.
    const int r = add(QStringLiteral("1,1,@V,10,,EQZERO"));
    add(QStringLiteral("1,12,'tail"));
    form.SetValue(r, QStringLiteral("0"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 1), QByteArray()) << "row condition empties the row";
    form.SetValue(r, QStringLiteral("ABC"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 1), QByteArray("ABC        tail"))
        << "no number: the row stays";
}

// Holding means the value is suppressed. NONE never holds and =0 reads as zero. With no number at
// all every numeric test holds, and EMPTY holds only for the blank text.
TEST(Conditions, Table) {
    struct Case {
        const char* text;
        bool holds[8]; // NONE EQZERO LTZERO LEZERO NEZERO GEZERO GTZERO EMPTY
    };
    const Case cases[] = {
        {"0", {false, true, false, true, false, true, false, false}},
        {" -1.5 ", {false, false, true, true, true, false, false, false}},
        {"1,234.50", {false, false, false, false, true, true, true, false}},
        {"10%", {false, false, false, false, true, true, true, false}},
        {"=0", {false, true, false, true, false, true, false, false}},
        {"   ", {false, true, true, true, true, true, true, true}}, // no number: numeric tests blank it
        {"ABC", {false, true, true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        for (std::uint8_t k = 0; k < 8; ++k)
            EXPECT_EQ(TZPrintForm::ConditionHolds(k, QByteArray(c.text), true), c.holds[k])
                << c.text << " " << TZPrintForm::ConditionNames().at(k).toStdString();
    }
}

// Setting a value turns each control byte into one blank: A, ESC, @ and B, then form feed, CR, LF,
// DEL and tab as five blanks, then C. SetItemValue finds the item by section and content, and its
// value is blanked the same way.
TEST_F(PrintForm, ControlBytesInValuesAreBlanked) {
    const int v = add(QStringLiteral("1,1,@V"));
    form.SetValue(v, QStringLiteral("A\x1B@B\x0C\r\n\x7F\tC"));
    EXPECT_EQ(form.Items.at(v).Value, QByteArray("A @B     C"));
    form.SetItemValue(QStringLiteral("Detail"), QStringLiteral("@V"), QStringLiteral("\x1BX"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 1), QByteArray(" X"));
    // A literal from the form file is blanked too.
    form.Clear();
    add(QStringLiteral("1,1,'A\x1B") + QStringLiteral("E"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("Detail"), 1), QByteArray("A E"));
}

// Two footer items carry the plain word TOTAL. SetTotals writes the sum only into the first, so
// the second still prints the word right-aligned from column 20.
TEST_F(PrintForm, SumsAndTotals) {
    const int total = add(QStringLiteral("1,1,TOTAL,12,R"), QStringLiteral("ReportFooter"));
    add(QStringLiteral("1,20,TOTAL,12,R"),
        QStringLiteral("ReportFooter")); // only the first match gets the sum
    // AddCalcItem takes a name, an expression and a level, and returns an index into Sums.
    const int a = form.AddCalcItem(QStringLiteral("TOTAL"), QStringLiteral("@X"), 1);
    const int b = form.AddCalcItem(QStringLiteral("GROUP"), QStringLiteral("@X"), 0);
    EXPECT_EQ(form.CalcCount(), 2);
    for (double x : {1000.25, 234.25, 0.1, 0.2})
        form.AddToSum(a, x);
    form.AddToSum(b, 5);
    EXPECT_EQ(form.Sums.at(a).Sum, 1234.8); // kept to 15 digits: 0.1 + 0.2 adds no tail
    form.SetTotals(1, QStringLiteral("ReportFooter"));
    // The total gets thousands commas and two decimals and is right-aligned in the item's 12
    // columns.
    EXPECT_EQ(form.Items.at(total).Value, QByteArray("    1,234.80"));
    EXPECT_EQ(form.RenderRow(QStringLiteral("ReportFooter"), 1),
              QByteArray("    1,234.80              TOTAL"));
    // ResetSums(1) clears the level-1 sum and leaves the level-0 sum of 5.
    form.ResetSums(1);
    EXPECT_EQ(form.Sums.at(a).Sum, 0);
    EXPECT_EQ(form.Sums.at(b).Sum, 5);
    // A sum of 1e30 makes SetTotals throw EConvertError.
    form.AddToSum(a, 1e30);
    EXPECT_THROW(form.SetTotals(1, QStringLiteral("ReportFooter")), zv::EConvertError);
}

} // namespace
