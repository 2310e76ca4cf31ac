// Item lines of a print form, content kinds, conditions, rendering of a text row and sums.

#include "QtPrint.h"
#include "invoice/textprint/ZTextPrt.h"
#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Tis(const QString& s) {
    return zv::cp874::encode(s);
}

class PrintForm : public ::testing::Test {
protected:
    void SetUp() override {
        form.MaxRow = 30;
        form.SetMaxCol(180);
    }
    int add(const QString& line, const QString& section = u"Detail"_s) {
        return form.AddItemLine(section, line);
    }
    TZPrintForm form;
};

TEST_F(PrintForm, ItemLineFields) {
    const int i = add(u"3,10,@SKU_NAME,30"_s);
    ASSERT_GE(i, 0) << form.LastError.toStdString();
    const TPrintItem& item = form.Items.at(i);
    EXPECT_EQ(item.Id, 1);
    EXPECT_EQ(item.Row, 3);
    EXPECT_EQ(item.Col, 10);
    EXPECT_EQ(item.Content, u"@SKU_NAME"_s);
    EXPECT_EQ(item.Kind, TPrintItem::ckField);
    EXPECT_EQ(item.Length, 30);
    EXPECT_FALSE(item.RightAlign);
    EXPECT_EQ(item.RowCondition, 0);
    EXPECT_EQ(item.ItemCondition, 0);
    EXPECT_EQ(item.Emphasis, 0);
    EXPECT_EQ(item.Value, QByteArray("@SKU_NAME"));

    const int j = add(u"1,5,'Total,10"_s);
    EXPECT_EQ(form.Items.at(j).Content, u"Total"_s);
    EXPECT_EQ(form.Items.at(j).Length, 10);
    const int k = add(u"1,5,\"'Total, net\",12,r,eqzero,empty,@A-1,bu"_s);
    ASSERT_GE(k, 0) << form.LastError.toStdString();
    EXPECT_EQ(form.Items.at(k).Content, u"Total, net"_s);
    EXPECT_TRUE(form.Items.at(k).RightAlign);
    EXPECT_EQ(form.Items.at(k).RowCondition, 1);
    EXPECT_EQ(form.Items.at(k).ItemCondition, 7);
    EXPECT_EQ(form.Items.at(k).ConditionExpr, u"@A-1"_s);
    EXPECT_EQ(form.Items.at(k).Emphasis, TPrintItem::emBold | TPrintItem::emUnderline);

    const int f = add(u"2,1,@QTY*@PRICE,12,R"_s);
    EXPECT_EQ(form.Items.at(f).Content, u"@FORMULA_4"_s);
    EXPECT_EQ(form.Items.at(f).Formula, u"@QTY*@PRICE"_s);
    EXPECT_EQ(form.Items.at(f).Value, QByteArray("@FORMULA"));

    EXPECT_EQ(form.SectionRows(u"detail"_s), 3);
    EXPECT_EQ(form.SectionFirstItem(u"DETAIL"_s), 0);
    EXPECT_EQ(form.SectionLastItem(u"Detail"_s), 3);
    EXPECT_EQ(form.SectionRows(u"PageHeader"_s), -1);
    EXPECT_EQ(add(u"   "_s), 0);
    EXPECT_EQ(form.Items.size(), 4);
}

TEST_F(PrintForm, RejectedLinesSayWhy) {
    struct Case {
        QString line;
        QString error;
    };
    const Case cases[] = {
        {u"X,1,'A"_s, u"บรรทัดไม่ถูกต้อง"_s},
        {u",1,'A"_s, u"บรรทัดไม่ถูกต้อง"_s},
        {u"31,1,'X"_s, u"จำนวนบอกบรรทัดเกินความสามารถโปรแกรม"_s},
        {u"0,1,'X"_s, u"จำนวนบอกบรรทัดต้องมากกว่า 0"_s},
        {u"1,Y,'X"_s, u"ตำแหน่งไม่ถูกต้อง"_s},
        {u"1,181,'X"_s, u"จำนวนบอกตำแหน่งเกินความสามารถโปรแกรม"_s},
        {u"1,-2,'X"_s, u"จำนวนบอกตำแหน่งต้องมากกว่า 0"_s},
        {u"1,1"_s, u"ไม่ได้ระบุสิ่งที่ต้องการพิมพ์"_s},
        {u"1,1,'X,ten"_s, u"ความยาวไม่ถูกต้อง"_s},
        {u"1,1,'X,181"_s, u"จำนวนบอกความยาวเกินความสามารถโปรแกรม"_s},
        {u"1,1,'X,0,C"_s, u"วิธีจัดขอบข้อมูลไม่ถูกต้อง"_s},
        {u"1,1,'X,,,ZERO"_s, u"คำสั่งยกเว้นการพิมพ์ไม่ถูกต้อง"_s},
        {u"1,1,'X,,,,BLANK"_s, u"คำสั่งเว้นว่างไม่ถูกต้อง"_s},
        {u"1,1,'X,,,,,,BX"_s, u"คำสั่งเน้นอักษรไม่ถูกต้อง"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(add(c.line), -1) << c.line.toStdString();
        EXPECT_EQ(form.LastError, c.error) << c.line.toStdString();
    }
    EXPECT_TRUE(form.Items.isEmpty());
    EXPECT_TRUE(form.Sections.isEmpty());
    EXPECT_GE(add(u"1,1,'X,-5"_s), 0) << "a negative width passes";
}

TEST_F(PrintForm, FormulaCheckRefusesTheLine) {
    form.FormulaCheck = [](const QString& f) {
        return f.contains(u'^') ? u"bad formula"_s : QString();
    };
    EXPECT_EQ(add(u"1,1,@A+2^3"_s), -1);
    EXPECT_EQ(form.LastError, u"bad formula"_s);
    EXPECT_EQ(add(u"1,1,'X,,,,EQZERO,2^3"_s), -1) << "condition expressions are formulas too";
    EXPECT_GE(add(u"1,1,@A+2"_s), 0);
}

TEST(ContentKind, Table) {
    struct Case {
        QString content;
        std::uint8_t kind;
    };
    const Case cases[] = {
        {u"(@A+@B)"_s, TPrintItem::ckLiteral},     {u"@A*(@B+1)"_s, TPrintItem::ckFormula},
        {u"ROUND(@A,2)"_s, TPrintItem::ckLiteral}, {u"0+ROUND(@A,2)"_s, TPrintItem::ckFormula},
        {u"-"_s, TPrintItem::ckFormula},           {u"-----"_s, TPrintItem::ckLiteral},
        {u"'Total"_s, TPrintItem::ckLiteral},      {u"@SEQ"_s, TPrintItem::ckField},
        {u"?PAGE"_s, TPrintItem::ckParameter},     {u"TOTALSUM"_s, TPrintItem::ckPlain},
        {u"A@B"_s, TPrintItem::ckFormula},         {u"@qty"_s, TPrintItem::ckLiteral},
        {u"ราคา"_s, TPrintItem::ckLiteral},        {u"@A @B"_s, TPrintItem::ckFormula},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZPrintForm::ContentKind(c.content), c.kind) << c.content.toStdString();
}

TEST_F(PrintForm, RenderRowPlacesAlignsAndCuts) {
    add(u"1,1,'ABCDEFGHIJ,4"_s);   // cut at 4
    add(u"1,10,'XYZ,6,R"_s);       // ends on column 15
    add(u"1,20,'LONGVALUE,4,R"_s); // leftmost characters dropped
    add(u"1,30,'own"_s);           // own length
    add(u"1,40,'hidden,-1"_s);     // negative width writes nothing
    add(u"2,3,'first"_s);
    add(u"2,5,'LATER"_s); // overwrites the earlier item's columns
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 1), QByteArray("ABCD        XYZ    ALUE      own"));
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 2), QByteArray("  fiLATER"));
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 3), QByteArray());
    EXPECT_EQ(form.RenderRow(u"NoSuch"_s, 1), QByteArray());
}

TEST_F(PrintForm, LineWidthCutsTheRow) {
    form.SetMaxCol(10);
    EXPECT_EQ(form.LineWidth, 15);
    form.SetMaxCol(180);
    EXPECT_EQ(form.LineWidth, 270);
    form.SetMaxCol(10);
    add(u"1,9,'ABCDEFGHIJ"_s);
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 1), QByteArray("        ABCDEFG"));
}

TEST_F(PrintForm, ItemAndRowConditions) {
    const int v = add(u"1,1,@V,10,,,EQZERO"_s);
    add(u"1,12,'tail"_s);
    struct Case {
        QString value;
        bool printed;
    };
    const Case cases[] = {
        {u"      0.00"_s, false}, {u"ABC"_s, false}, {u"5"_s, true}, {u"1,234.50"_s, true}, {u"0%"_s, false},
    };
    for (const Case& c : cases) {
        form.SetValue(v, c.value);
        const QByteArray row = form.RenderRow(u"Detail"_s, 1);
        EXPECT_EQ(row.startsWith(Tis(c.value.left(10))) && !c.value.trimmed().isEmpty(), c.printed)
            << c.value.toStdString() << " -> " << row.constData();
        EXPECT_TRUE(row.endsWith("tail"));
    }
    form.Clear();
    const int r = add(u"1,1,@V,10,,EQZERO"_s);
    add(u"1,12,'tail"_s);
    form.SetValue(r, u"0"_s);
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 1), QByteArray()) << "row condition empties the row";
    form.SetValue(r, u"ABC"_s);
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 1), QByteArray("ABC        tail")) << "no number: the row stays";
}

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

TEST_F(PrintForm, ControlBytesInValuesAreBlanked) {
    const int v = add(u"1,1,@V"_s);
    form.SetValue(v, u"A\x1B@B\x0C\r\n\x7F\tC"_s);
    EXPECT_EQ(form.Items.at(v).Value, QByteArray("A @B     C"));
    form.SetItemValue(u"Detail"_s, u"@V"_s, u"\x1BX"_s);
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 1), QByteArray(" X"));
    // A literal from the form file is blanked too.
    form.Clear();
    add(u"1,1,'A\x1B"_s + u"E"_s);
    EXPECT_EQ(form.RenderRow(u"Detail"_s, 1), QByteArray("A E"));
}

TEST_F(PrintForm, SumsAndTotals) {
    const int total = add(u"1,1,TOTAL,12,R"_s, u"ReportFooter"_s);
    add(u"1,20,TOTAL,12,R"_s, u"ReportFooter"_s); // only the first match gets the sum
    const int a = form.AddCalcItem(u"TOTAL"_s, u"@X"_s, 1);
    const int b = form.AddCalcItem(u"GROUP"_s, u"@X"_s, 0);
    EXPECT_EQ(form.CalcCount(), 2);
    for (double x : {1000.25, 234.25, 0.1, 0.2})
        form.AddToSum(a, x);
    form.AddToSum(b, 5);
    EXPECT_EQ(form.Sums.at(a).Sum, u"1234.8"_s);
    form.SetTotals(1, u"ReportFooter"_s);
    EXPECT_EQ(form.Items.at(total).Value, QByteArray("    1,234.80"));
    EXPECT_EQ(form.RenderRow(u"ReportFooter"_s, 1), QByteArray("    1,234.80              TOTAL"));
    form.ResetSums(1);
    EXPECT_EQ(form.Sums.at(a).Sum, u"0"_s);
    EXPECT_EQ(form.Sums.at(b).Sum, u"5"_s);
    form.AddToSum(a, 1e30);
    EXPECT_THROW(form.SetTotals(1, u"ReportFooter"_s), zv::EConvertError);
}

} // namespace
