// The check before a print: every field a form names, in an item, a formula, a condition
// expression, a sum or the amount in words, must be in the print dataset; names the run fills
// itself are no fields.

#include "TextPrintFixture.h"
#include "platform/sql/FieldType.h"

using namespace textprint;

namespace {

class MissingFields : public TextPrintTest {
protected:
    // I integer, F float, S text, a name of 20 characters; one record.
    std::unique_ptr<zv::TClientDataSet> dataset() {
        auto ds = std::make_unique<zv::TClientDataSet>();
        ds->AddField(QStringLiteral("I"), zv::ftInteger);
        ds->AddField(QStringLiteral("F"), zv::ftFloat);
        ds->AddField(QStringLiteral("S"), zv::ftString, 20);
        ds->AddField(QStringLiteral("LONGFIELDNAMEOFTWENT"), zv::ftFloat);
        ds->CreateDataSet();
        ds->AppendRecord({2, 3.0, QStringLiteral("s"), 4.0});
        return ds;
    }
};

QString Refused(const char* where, const char* field) {
    return QString::fromUtf8(where) + QStringLiteral("\nไม่พบช่อง %1 ในข้อมูลที่พิมพ์").arg(QLatin1String(field));
}

TEST_F(MissingFields, EveryFieldAFormulaOrSumNamesIsLookedUp) {
    struct Case {
        const char* name;
        const char* form; // the test printer goes into its [Control]
        QString reason;   // empty: the form passes
    };
    const Case cases[] = {
        {"detail formula", "[Detail]\n1,1,@SEQ\n1,5,@ZZ_NO_SUCH_FIELD*2\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Detail] 1,5,@ZZ_NO_SUCH_FIELD*2", "ZZ_NO_SUCH_FIELD")},
        {"second name inside a function", "[Detail]\n1,1,\"0+ROUND(@F*@NOSUCH,1)\",8\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Detail] 1,1,0+ROUND(@F*@NOSUCH,1)", "NOSUCH")},
        {"page header formula", "[PageHeader]\n1,1,@F\n2,3,@F+@NOSUCH\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [PageHeader] 2,3,@F+@NOSUCH", "NOSUCH")},
        {"report footer formula", "[ReportFooter]\n1,1,0-@NOSUCH\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [ReportFooter] 1,1,0-@NOSUCH", "NOSUCH")},
        {"last page footer formula", "[LastPageFooter]\n1,1,@I*@F\n1,20,@NOSUCH/2\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [LastPageFooter] 1,20,@NOSUCH/2", "NOSUCH")},
        {"group footer formula", "[Control]\nReportFormat=2\n[GroupFooter]\n1,1,@NOSUCH-1\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [GroupFooter] 1,1,@NOSUCH-1", "NOSUCH")},
        {"condition expression", "[Detail]\n1,1,'X,,,,EQZERO,@NOSUCH\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Detail] 1,1,X", "NOSUCH")},
        {"condition expression of a field item", "[Detail]\n1,1,@F,,,,GTZERO,@F-@NOSUCH\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Detail] 1,1,@F", "NOSUCH")},
        // Only the numeric conditions evaluate their expression.
        {"expression the EMPTY condition never reads", "[Detail]\n1,1,'X,,,,EMPTY,@NOSUCH\n", QString()},
        {"total sum", "[TotalField]\nZZSUM=@ZZ_NO_SUCH_FIELD\n[ReportFooter]\n1,1,ZZSUM\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [TotalField]\nZZSUM=@ZZ_NO_SUCH_FIELD", "ZZ_NO_SUCH_FIELD")},
        {"group sum", "[GroupField]\nG=IF(@I,0,@NOSUCH,@F)\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [GroupField]\nG=IF(@I,0,@NOSUCH,@F)", "NOSUCH")},
        {"amount in words", "[Control]\nThaiBaht=@F+@NOSUCH\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Control]\nThaiBaht=@F+@NOSUCH", "NOSUCH")},
        // Formulas read dataset fields only: a sum, "@SEQ" or a parameter would count as 0.
        {"formula naming a sum", "[TotalField]\nT=@F\n[ReportFooter]\n1,1,T\n2,1,@T*2\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [ReportFooter] 2,1,@T*2", "T")},
        {"formula naming the sequence", "[Detail]\n1,1,@SEQ+1\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Detail] 1,1,@SEQ+1", "SEQ")},
        {"formula naming a parameter", "[PageHeader]\n1,1,@BRANCHNO*1\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [PageHeader] 1,1,@BRANCHNO*1", "BRANCHNO")},
        // An "@" item of a section whose sums the run does not set prints its own name.
        {"sum item outside the footers", "[TotalField]\n@TOT=@F\n[Detail]\n1,1,@TOT\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [Detail] 1,1,@TOT", "TOT")},
        {"group sum item in the report footer", "[GroupField]\n@GS=@F\n[ReportFooter]\n1,1,@GS\n",
         Refused("คำสั่งพิมพ์ผิดพลาด [ReportFooter] 1,1,@GS", "GS")},
        // Forms that print what they say.
        {"fields, functions and names cut at 20 characters",
         "[Control]\nThaiBaht=@F*@I\n[TotalField]\nT=@LONGFIELDNAMEOFTWENTYX*@F\n"
         "[PageHeader]\n1,1,?PAGE\n1,10,?THAIBAHT\n1,40,?BRANCHNO\n"
         "[Detail]\n1,1,@SEQ\n1,5,\"0+ROUND(@F*@I,1)\",8\n1,20,1+ABS(0-@F)\n1,30,@S,,,,LTZERO,@I-@F\n"
         "[ReportFooter]\n1,1,T\n",
         QString()},
        {"total sum shown by an @ item in both footers",
         "[TotalField]\n@TOT=@F\n[ReportFooter]\n1,1,@TOT\n[LastPageFooter]\n1,1,@TOT\n", QString()},
        {"group sum shown by an @ item",
         "[Control]\nReportFormat=2\n[GroupField]\n@GS=@F\n[GroupFooter]\n1,1,@GS\n", QString()},
        {"field names in any case", "[TotalField]\nT=@f*@i\n[Detail]\n1,1,@f*2\n", QString()},
    };
    auto ds = dataset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QByteArray text = c.form;
        if (text.startsWith("[Control]\n"))
            text.insert(10, "Feature=Test\n");
        else
            text.prepend("[Control]\nFeature=Test\n");
        ASSERT_TRUE(load(text)) << intf->LoadError().toStdString();
        EXPECT_EQ(intf->MissingFieldItem(*ds).toStdString(), c.reason.toStdString());
        EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    }
}

// What the check lets through prints right: an "@" item showing a sum gets the sum.
TEST_F(MissingFields, AnItemShowingASumPrintsTheSum) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=1\n"
                     "[TotalField]\n@TOT=@F*@I\n[ReportFooter]\n1,1,@TOT,8,R\n"));
    auto ds = dataset();
    ASSERT_EQ(intf->MissingFieldItem(*ds), QString());
    run(*ds);
    EXPECT_EQ(intf->Form().RenderRow(QStringLiteral("ReportFooter"), 1), QByteArray("    6.00"));
}

} // namespace
