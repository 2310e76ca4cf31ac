// The print run: paging with header gap and last page footer, documents and groups, sums,
// parameters and values, loading errors, hostile data values, and the print job.

#include "TextPrintFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"
#include "platform/core/DateTime.h"
#include "platform/sql/FieldType.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"

#include <QFile>

using namespace textprint;

namespace {

// A row with texts at their columns.
QByteArray Line(std::initializer_list<std::pair<int, const char*>> items) {
    // Builds one expected printed row: each text starts at its 1-based column, padded with blanks
    // from the end of the row so far. For example, {{1,"PAGE"},{6,"1"}} gives "PAGE", then one
    // blank to reach length 5, then "1".
    QByteArray row;
    for (const auto& [col, text] : items) {
        // A text whose column already lies inside the row gets no padding and simply follows the
        // previous text, so items must be listed left to right.
        if (row.size() < col - 1)
            row += QByteArray(col - 1 - row.size(), ' ');
        row += text;
    }
    // The bars frame the row and the newline ends it, so an expected row shows exactly where its
    // text starts and stops.
    return QByteArray("|") + row + "|\n";
}

// The job-start strings of the test printer profile. Every run's output begins with them, and with
// no documents they are all that remains.
const QByteArray kStart = "[INIT][SLIP]";

// A 5-row page header, a 1-row detail and a 1-row last page footer; the defaults otherwise.
const QByteArray kDefaultsForm = "[Control]\nFeature=Test\n"
                                 "[PageHeader]\n1,1,'HEAD\n2,1,'PAGE\n2,6,?PAGE\n3,1,'h3\n4,1,'h4\n5,1,'h5\n"
                                 "[Detail]\n1,1,@SEQ\n1,4,@NAME\n"
                                 "[LastPageFooter]\n1,1,'FOOT\n";

// The defaults form's five header rows, with the page number at column 6, then the 11 blank rows
// of HeaderGap that DefaultsPageLayout checks, so the first detail row is page row 17 (5 + 11 +
// 1), the default FirstDetail.
QByteArray DefaultsHeader(int page) {
    return Rows({"HEAD"}) + Line({{1, "PAGE"}, {6, QByteArray::number(page).constData()}}) +
           Rows({"h3", "h4", "h5"}) + Blank(11);
}

using Recs = std::vector<std::tuple<QString, QString, double, int>>;

// Records for one document: each shares the group value ref and has zero amount and quantity, so
// only the name differs. The tuple order is group value, name, amount, quantity, as the report
// tests' sums show.
Recs Named(const QString& ref, std::initializer_list<const char*> names) {
    Recs r;
    for (const char* n : names)
        r.emplace_back(ref, QString::fromUtf8(n), 0.0, 0);
    return r;
}

TEST_F(TextPrintTest, DefaultsPageLayout) {
    ASSERT_TRUE(load(kDefaultsForm));
    EXPECT_EQ(intf->HeaderGap, 11);
    // Three records under one group value make a single document on one page.
    auto ds = records(Named(QStringLiteral("1"), {"a", "b", "c"}));
    // The footer's first row falls on page row 29: 5 + 11 + 3 + 9 = 28 rows before it.
    EXPECT_EQ(run(*ds), kStart + DefaultsHeader(1) + Rows({"1  a", "2  b", "3  c"}) + Blank(9) +
                            Rows({"FOOT"}) + "[END]");
    // Loading and running the defaults form must report nothing; the joined texts show any message
    // that does appear.
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
}

// DetailPerPage defaults to 10, so records 11 and 12 go to page 2. Page 1 gets no footer, since
// the form has only a LastPageFooter, and SEQ keeps counting (11, 12) across the page break.
TEST_F(TextPrintTest, TwelveRecordsBreakAfterTen) {
    ASSERT_TRUE(load(kDefaultsForm));
    auto ds = records(Named(QStringLiteral("1"),
                            {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12"}));
    // Record numbers 1 to 10 go at column 1 and names at column 4; "10" fills columns 1 and 2, so
    // "10 r10" keeps a single blank.
    QByteArray page1;
    for (int i = 1; i <= 10; ++i)
        page1 += Line({{1, QByteArray::number(i).constData()},
                       {4, QByteArray("r" + QByteArray::number(i)).constData()}});
    // Page 1 ends right after its tenth row with a form feed and the slip string before the
    // repeated header. The last page's body is padded to the same 12 rows as a one-page run: 2 +
    // 10 = 3 + 9.
    EXPECT_EQ(run(*ds), kStart + DefaultsHeader(1) + page1 + "[FF][SLIP]" + DefaultsHeader(2) +
                            Rows({"11 r11", "12 r12"}) + Blank(10) + Rows({"FOOT"}) + "[END]");
}

// FirstDetail=2 puts the body straight under the one-row header, and DetailPerPage=3 counts rows,
// not records. "a", "-" and "b" fill page 1, so b's second row "-" opens page 2, followed by two
// blank rows.
TEST_F(TextPrintTest, ATwoRowDetailMayBreakBetweenItsRows) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=2\nFirstFooter=6\nDetailPerPage=3\n"
                     "[PageHeader]\n1,1,'H\n1,3,?PAGE\n[Detail]\n1,1,@NAME\n2,1,'-\n"));
    auto ds = records(Named(QStringLiteral("1"), {"a", "b"}));
    EXPECT_EQ(run(*ds), kStart + Line({{1, "H"}, {3, "1"}}) + Rows({"a", "-", "b"}) + "[FF][SLIP]" +
                            Line({{1, "H"}, {3, "2"}}) + Rows({"-"}) + Blank(2) + "[END]");
}

// With DetailPerPage=0 each body row gets its own page; only the last page carries the footer "F",
// after one blank row.
TEST_F(TextPrintTest, NoRowsPerPageStartsAPageForEveryBodyRow) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=2\nFirstFooter=5\nDetailPerPage=0\n"
                     "[PageHeader]\n1,1,?PAGE\n[Detail]\n1,1,@NAME\n[LastPageFooter]\n1,1,'F\n"));
    auto ds = records(Named(QStringLiteral("1"), {"a", "b"}));
    EXPECT_EQ(run(*ds),
              kStart + Rows({"1", "a"}) + "[FF][SLIP]" + Rows({"2", "b"}) + Blank(1) + Rows({"F"}) + "[END]");
}

// A change of DI_REF starts a new document: page number and SEQ restart at 1, and each document
// ends with its own footer and [END]. Both documents pad to 12 body rows (2 + 10 and 1 + 11).
TEST_F(TextPrintTest, DocumentsByGroupValueRestartPagesAndSequence) {
    ASSERT_TRUE(load(kDefaultsForm));
    Recs recs = Named(QStringLiteral("A"), {"a1", "a2"});
    for (const auto& r : Named(QStringLiteral("B"), {"b1"}))
        recs.push_back(r);
    auto ds = records(recs);
    const QByteArray docA =
        DefaultsHeader(1) + Rows({"1  a1", "2  a2"}) + Blank(10) + Rows({"FOOT"}) + "[END]";
    const QByteArray docB = DefaultsHeader(1) + Rows({"1  b1"}) + Blank(11) + Rows({"FOOT"}) + "[END]";
    EXPECT_EQ(run(*ds), kStart + docA + docB);
    // In the default mode the documents only accumulate in the lines; nothing goes to the sink.
    EXPECT_TRUE(sink.jobs.empty());

    // Mode 1: each document is its own job, titled by its group value.
    EXPECT_EQ(run(*ds, 1), kStart) << "after the last document only the job-start strings remain";
    // One job per group value, each beginning with the job-start strings and counted in JobCount.
    ASSERT_EQ(sink.jobs.size(), 2u);
    EXPECT_EQ(sink.jobs[0].title, QStringLiteral("A"));
    EXPECT_EQ(sink.jobs[0].data, kStart + docA);
    EXPECT_EQ(sink.jobs[1].title, QStringLiteral("B"));
    EXPECT_EQ(sink.jobs[1].data, kStart + docB);
    EXPECT_EQ(sink.jobs[1].printer, QStringLiteral("TestPrinter"));
    EXPECT_EQ(intf->JobCount, 2);
}

// Groups follow record order, not distinct values: A, B, A makes three documents and three [END]
// markers.
TEST_F(TextPrintTest, GroupsAreRunsOfEqualValues) {
    ASSERT_TRUE(load(kDefaultsForm));
    Recs recs = Named(QStringLiteral("A"), {"x"});
    recs.emplace_back(QStringLiteral("B"), QStringLiteral("y"), 0.0, 0);
    recs.emplace_back(QStringLiteral("A"), QStringLiteral("z"), 0.0, 0);
    auto ds = records(recs);
    EXPECT_EQ(run(*ds).count("[END]"), 3);
    // Without the group field the whole dataset is one document.
    auto flat = records(recs, false);
    // The three records then number 1 to 3 in one document.
    EXPECT_EQ(run(*flat), kStart + DefaultsHeader(1) + Rows({"1  x", "2  y", "3  z"}) + Blank(9) +
                              Rows({"FOOT"}) + "[END]");
}

// With no Detail section no body rows are printed, and the page header is left out too; only the
// padding and the footer appear.
TEST_F(TextPrintTest, ADocumentWithoutBodyRowsPrintsNoPageHeader) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\n[PageHeader]\n1,1,'HEAD\n[LastPageFooter]\n1,1,'FOOT\n"));
    auto ds = records(Named(QStringLiteral("1"), {"a"}));
    // 30 - (10 + 1 + 17 + 1) = 1 blank row.
    EXPECT_EQ(run(*ds), kStart + Blank(1) + Rows({"FOOT"}) + "[END]");
}

TEST_F(TextPrintTest, AnEmptyDatasetLeavesTheJobStartStrings) {
    ASSERT_TRUE(load(kDefaultsForm));
    // An empty dataset prints no document, yet the lines still hold the job-start strings.
    auto ds = records({});
    EXPECT_EQ(run(*ds), kStart);
    // Print sends those lines as a job even though no document was filled.
    TPrintOutcome printed = intf->Print(lines, QString(), QString());
    EXPECT_TRUE(printed.ok);
    ASSERT_EQ(sink.jobs.size(), 1u);
    EXPECT_EQ(sink.jobs[0].data, kStart);

    // A profile without any job-start string gives an empty list: nothing is sent.
    env.writeFile(QStringLiteral("program/PrtParam.ini"), "[Printer.Test]\n");
    ASSERT_TRUE(load(kDefaultsForm));
    // With no job-start strings the run leaves no lines. Print then reports success, but sent
    // stays false and the sink still holds only the earlier job.
    EXPECT_EQ(run(*ds), QByteArray());
    printed = intf->Print(lines, QString(), QString());
    EXPECT_TRUE(printed.ok);
    EXPECT_FALSE(printed.sent);
    EXPECT_EQ(sink.jobs.size(), 1u);
}

// GSUM sums AMT within each group for the group footer; TSUM sums AMT*QTY over the whole run for
// the report footer. "1,10,@AMT,10,R" right-aligns in a 10-wide field from column 10, so "10.00"
// starts at column 15 and "5.50" at 16.
const QByteArray kReportForm = "[Control]\nFeature=Test\nReportFormat=2\nFirstDetail=3\nFirstFooter=12\n"
                               "DetailPerPage=6\nMaxRow=5\nMaxCol=40\n"
                               "[GroupField]\nGSUM=@AMT\n"
                               "[TotalField]\nTSUM=@AMT*@QTY\n"
                               "[PageHeader]\n1,1,'REPORT\n1,20,?PAGE\n"
                               "[GroupHeader]\n1,1,'GROUP\n1,7,@DI_REF\n"
                               "[Detail]\n1,1,@SEQ\n1,4,@NAME\n1,10,@AMT,10,R\n"
                               "[GroupFooter]\n1,1,'SUBTOTAL\n1,10,GSUM,10,R\n"
                               "[ReportFooter]\n1,1,'TOTAL\n1,10,TSUM,10,R\n"
                               "[LastPageFooter]\n1,1,'END OF REPORT\n";

TEST_F(TextPrintTest, ReportWithGroupsAndSums) {
    ASSERT_TRUE(load(kReportForm));
    // The one header row plus one blank fill the two rows before FirstDetail=3.
    EXPECT_EQ(intf->HeaderGap, 1);
    auto ds = records({{QStringLiteral("A"), QStringLiteral("a1"), 10, 1},
                       {QStringLiteral("A"), QStringLiteral("a2"), 20, 2},
                       {QStringLiteral("B"), QStringLiteral("b1"), 5.5, 3}});
    // Page 1 holds six body rows (group header, two details, subtotal, group header, b1), matching
    // DetailPerPage=6, so B's subtotal moves to page 2. SEQ restarts at 1 in group B. TOTAL is
    // 10×1 + 20×2 + 5.5×3 = 66.50.
    const QByteArray expected =
        kStart + Line({{1, "REPORT"}, {20, "1"}}) + Blank(1) + Line({{1, "GROUP"}, {7, "A"}}) +
        Line({{1, "1"}, {4, "a1"}, {15, "10.00"}}) + Line({{1, "2"}, {4, "a2"}, {15, "20.00"}}) +
        Line({{1, "SUBTOTAL"}, {15, "30.00"}}) + Line({{1, "GROUP"}, {7, "B"}}) +
        Line({{1, "1"}, {4, "b1"}, {16, "5.50"}}) + "[FF][SLIP]" + Line({{1, "REPORT"}, {20, "2"}}) +
        Blank(1) + Line({{1, "SUBTOTAL"}, {16, "5.50"}}) + Line({{1, "TOTAL"}, {15, "66.50"}}) + Blank(6) +
        Rows({"END OF REPORT"}) + "[END]";
    EXPECT_EQ(run(*ds), expected);
    // Format 2 ignores mode 1: nothing is printed by Fill.
    run(*ds, 1);
    EXPECT_TRUE(sink.jobs.empty());
}

// Without the group field the group header and footer rows are dropped, and TOTAL is 10×1 + 20×2 =
// 50.00.
TEST_F(TextPrintTest, ReportWithoutGroupFieldHasNoGroupSections) {
    ASSERT_TRUE(load(kReportForm));
    auto ds =
        records({{QString(), QStringLiteral("a1"), 10, 1}, {QString(), QStringLiteral("a2"), 20, 2}}, false);
    EXPECT_EQ(run(*ds), kStart + Line({{1, "REPORT"}, {20, "1"}}) + Blank(1) +
                            Line({{1, "1"}, {4, "a1"}, {15, "10.00"}}) +
                            Line({{1, "2"}, {4, "a2"}, {15, "20.00"}}) + Line({{1, "TOTAL"}, {15, "50.00"}}) +
                            Blank(5) + Rows({"END OF REPORT"}) + "[END]");
}

// The sum fills only the first T item: 1.5 + 2 = 3.50, right-aligned in 8 columns from column 1,
// so it starts at column 5. The second T item prints its own name right-aligned from column 10,
// ending at column 17.
TEST_F(TextPrintTest, TotalsGoToTheFirstMatchingItemOnly) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=3\n"
                     "[TotalField]\nT=@AMT\n[ReportFooter]\n1,1,T,8,R\n1,10,T,8,R\n"));
    auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 1.5, 0},
                       {QStringLiteral("1"), QStringLiteral("b"), 2, 0}});
    // No page header: the gap is FirstDetail rows.
    EXPECT_EQ(run(*ds), kStart + Blank(1) + Line({{5, "3.50"}, {17, "T"}}) + "[END]");
}

// One record holding a value of each field type (I=3, F=3.0, D=15 March 2024, S=the given text,
// L=7); items are rendered against it.
class ValuesTest : public TextPrintTest {
protected:
    std::unique_ptr<zv::TClientDataSet> values(const QString& text) {
        auto ds = std::make_unique<zv::TClientDataSet>();
        ds->AddField(QStringLiteral("I"), zv::ftInteger);
        ds->AddField(QStringLiteral("F"), zv::ftFloat);
        ds->AddField(QStringLiteral("D"), zv::ftDate);
        ds->AddField(QStringLiteral("S"), zv::ftString, 60);
        ds->AddField(QStringLiteral("L"), zv::ftLargeint);
        ds->CreateDataSet();
        ds->AppendRecord({3, 3.0, zv::EncodeDate(2024, 3, 15), text, std::int64_t(7)});
        return ds;
    }
};

TEST_F(ValuesTest, FieldValuesByType) {
    // Each detail row tests one kind of value. RenderRow gives that row's bytes as they stand
    // after the run, without the bars.
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=1\n"
                     "[Detail]\n1,1,@I\n2,1,@F\n3,1,@D\n4,1,@S\n5,1,@L\n6,1,@NOSUCH\n7,1,@F/0\n8,1,@F*@I\n"
                     "9,1,?THAICOMPANYNAME\n"));
    auto ds = values(QStringLiteral("ข้อความ"));
    const QByteArray job = run(*ds);
    TZPrintForm& f = intf->Form();
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 1), QByteArray("3"));
    // Float values use the amount format, 12 wide with two decimals, as does the product F*I = 9
    // in row 8.
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 2), QByteArray("        3.00"));
    // The date prints as dd/mm/yyyy, with the year 2567 for 2024.
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 3), QByteArray("15/03/2567"));
    // Thai text is rendered as CP874 bytes with its marks still inline; the split into levels
    // happens only in the job.
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 4), zv::cp874::encode(QStringLiteral("ข้อความ")));
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 5), QByteArray("7"));
    // A field the dataset lacks prints the item's own text.
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 6), QByteArray("@NOSUCH"));
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 7), QByteArray("@F/0"))
        << "a failing formula prints its text";
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 8), QByteArray("        9.00"));
    EXPECT_EQ(f.RenderRow(QStringLiteral("Detail"), 9), QByteArray("?THAICOMPANYNAME"))
        << "no parameters in detail rows";
    // Row 4 goes out as three levels: the tone above ข, the base line, nothing below.
    EXPECT_TRUE(job.contains(
        QByteArray(QByteArray("\n\xE9|") + zv::cp874::encode(QStringLiteral("ขอความ")) + "|\n")));
}

// The run prints a field item's name when the dataset has no such field; the check before a
// print names the first such item.
TEST_F(ValuesTest, AFieldItemWithoutItsFieldIsNamed) {
    auto ds = values(QString());
    ASSERT_TRUE(load("[Control]\nFeature=Test\n[PageHeader]\n1,1,@S\n"
                     "[Detail]\n1,1,@SEQ\n1,5,@I\n1,10,@F*@I\n1,30,'@NOSUCH\n"
                     "[LastPageFooter]\n1,1,@D\n2,3,@NOSUCH\n2,20,@NOSUCH2\n"));
    EXPECT_EQ(intf->MissingFieldItem(*ds).toStdString(),
              QStringLiteral("คำสั่งพิมพ์ผิดพลาด [LastPageFooter] 2,3,@NOSUCH\nไม่พบช่อง NOSUCH ในข้อมูลที่พิมพ์")
                  .toStdString());
    // Field names are cut at 20 characters as the run cuts them.
    ASSERT_TRUE(load("[Control]\nFeature=Test\n[PageHeader]\n1,1,@S\n[Detail]\n1,1,@SEQ\n1,5,@I\n"
                     "[ReportFooter]\n1,1,@LONGFIELDNAMEOFTWENTYX\n"));
    // LONGFIELDNAMEOFTWENTYX has 22 characters; cut to 20 it is LONGFIELDNAMEOFTWENT, which this
    // dataset has, so nothing is missing and an empty string comes back.
    auto longName = std::make_unique<zv::TClientDataSet>();
    longName->AddField(QStringLiteral("S"), zv::ftString, 10);
    longName->AddField(QStringLiteral("I"), zv::ftInteger);
    longName->AddField(QStringLiteral("LONGFIELDNAMEOFTWENT"), zv::ftString, 10);
    longName->CreateDataSet();
    EXPECT_EQ(intf->MissingFieldItem(*longName), QString());
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
}

TEST_F(ValuesTest, ControlBytesInDataNeverReachTheJob) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=1\n[Detail]\n1,1,@S\n1,30,'end\n"));
    // .left(6) keeps E, form feed, CR, LF, B and DEL from the second literal, so the value mixes
    // ESC, FF, CR, LF, DEL and SUB with printable letters.
    const QString hostile = QStringLiteral("A\x1B@\x1B") + QStringLiteral("E\x0C\r\nB\x7F\x00\x12").left(6) +
                            QStringLiteral("C\x1A");
    auto ds = values(hostile);
    const QByteArray job = run(*ds);
    QByteArray body = job;
    body.replace("[INIT]", "").replace("[SLIP]", "").replace("[END]", "");
    // Each control character becomes one blank: the two ESCs give the blanks around @, FF, CR and
    // LF give the three blanks after E, and DEL gives the one after B. With no header and
    // FirstDetail=1 the body starts after one blank row.
    EXPECT_EQ(body, Blank(1) + Line({{1, "A @ E   B C"}, {30, "end"}}));
    // Every byte left after removing the markers must be printable or a newline.
    for (const char c : body)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
}

// Row 2 uses GTZERO on @I-3 = 0, which is not greater than zero, so the item stays and prints 3.
TEST_F(ValuesTest, ItemConditionWithExpression) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=1\n"
                     "[Detail]\n1,1,@I,5,,,EQZERO,@I-3\n1,10,'lit,,,,EMPTY,@I\n2,1,@I,5,,,GTZERO,@I-3\n"));
    auto ds = values(QString());
    run(*ds);
    // @I-3 = 0 blanks the first item; the EMPTY test of a literal looks at its own (empty)
    // condition value, so the literal is always blank.
    EXPECT_EQ(intf->Form().RenderRow(QStringLiteral("Detail"), 1), QByteArray());
    EXPECT_EQ(intf->Form().RenderRow(QStringLiteral("Detail"), 2), QByteArray("3"));
}

TEST_F(TextPrintTest, ParametersPrintDateAndTimeAtEachFill) {
    // YearBase is a global; it is set to 543 here so the printed year is 2567, and restored
    // afterwards.
    const int savedBase = YearBase;
    YearBase = 543;
    // A fixed clock makes PRINTDATE and PRINTTIME predictable; moving it between runs shows both
    // are read at each Fill, not at load.
    auto clock = std::make_shared<zv::FixedClock>(zv::EncodeDate(2024, 3, 15) + zv::EncodeTime(9, 5, 0, 0));
    zv::setClock(clock);
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=2\nFirstFooter=2\n"
                     "[ParamField]\n?CUSTNOTE=Note\n"
                     "[PageHeader]\n1,1,?PRINTDATE\n1,12,?PRINTTIME\n1,20,?CUSTNOTE\n1,30,?BRANCHNO\n"
                     "[Detail]\n1,1,@NAME\n"));
    auto ds = records(Named(QStringLiteral("1"), {"a"}));
    // CUSTNOTE, declared in ParamField with no value given, prints nothing at column 20; BRANCHNO
    // prints 0000.
    EXPECT_EQ(run(*ds),
              kStart + Line({{1, "15/03/2567"}, {12, "09:05"}, {30, "0000"}}) + Rows({"a"}) + "[END]");
    clock->set(zv::EncodeDate(2024, 3, 16) + zv::EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(run(*ds),
              kStart + Line({{1, "16/03/2567"}, {12, "10:30"}, {30, "0000"}}) + Rows({"a"}) + "[END]");
    // The clock and year base are put back before the parameter checks.
    zv::setClock(nullptr);
    YearBase = savedBase;

    // Params holds one record per parameter; the ParamField entry gives CUSTNOTE its prompt "Note"
    // and kind 4.
    zv::TClientDataSet& p = intf->Params();
    ASSERT_TRUE(p.Locate(QStringLiteral("PARAM_NAME"), zv::TVariant(QStringLiteral("CUSTNOTE"))));
    EXPECT_EQ(p.FieldByName(QStringLiteral("PARAM_PROMPT")).AsString(), QStringLiteral("Note"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("PARAM_KIND")).AsInteger(), 4);
    const int count = p.RecordCount();
    // This load leaves 23 parameter records.
    EXPECT_EQ(count, 23);
    // Clear followed by LoadForm of the same file must not duplicate parameter records.
    intf->Clear();
    ASSERT_TRUE(intf->LoadForm(env.path(QStringLiteral("program/form.txt"))));
    EXPECT_EQ(p.RecordCount(), count) << "loading the same form again adds nothing";
}

TEST_F(TextPrintTest, AmountInWordsFromFieldOrFormula) {
    // ThaiBaht names the amount for ?THAIBAHT and ?ENGLISHBAHT. A field name takes AMT = 21, and
    // the formula @AMT*@QTY below gives 21×2 = 42. The expected text comes from the same
    // money-to-words calls, passed through PrintableBytes.
    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=1\nThaiBaht=AMT\n"
                     "[ReportFooter]\n1,1,?THAIBAHT\n2,1,?ENGLISHBAHT\n"));
    auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 21, 2}});
    run(*ds);
    EXPECT_EQ(intf->Form().RenderRow(QStringLiteral("ReportFooter"), 1),
              TZPrintForm::PrintableBytes(TZuvelMoney::ThaiNote(zv::Currency::fromInt(21))));
    EXPECT_EQ(intf->Form().RenderRow(QStringLiteral("ReportFooter"), 2),
              TZPrintForm::PrintableBytes(TZuvelMoney::EngNote(zv::Currency::fromInt(21))));

    ASSERT_TRUE(load("[Control]\nFeature=Test\nFirstDetail=1\nFirstFooter=1\nThaiBaht=@AMT*@QTY\n"
                     "[ReportFooter]\n1,1,?ENGLISHBAHT\n"));
    run(*ds);
    EXPECT_EQ(intf->Form().RenderRow(QStringLiteral("ReportFooter"), 1),
              TZPrintForm::PrintableBytes(TZuvelMoney::EngNote(zv::Currency::fromInt(42))));
}

// ---- loading ----

TEST_F(TextPrintTest, AFormWithoutControlTakesTheDefaults) {
    // A profile with a single printer section, whose InitCmd is written as <ESC>@.
    env.writeFile(QStringLiteral("program/PrtParam.ini"), "[Printer.Epson TM-9xx]\nInitCmd=<ESC>@\n");
    // With no Control section every setting takes its default, and Feature comes from the
    // profile's only printer section.
    ASSERT_TRUE(load("[Detail]\n1,1,@NAME\n"));
    EXPECT_EQ(intf->Form().MaxRow, 30);
    EXPECT_EQ(intf->Form().MaxCol, 180);
    EXPECT_EQ(intf->FirstDetail, 17);
    EXPECT_EQ(intf->FirstFooter, 30);
    EXPECT_EQ(intf->DetailPerPage, 10);
    EXPECT_EQ(intf->Feature, QStringLiteral("Epson TM-9xx"));
    EXPECT_EQ(intf->ThaiCodePage, TThaiPosPrt::cpTIS);
    EXPECT_EQ(intf->GroupName, QStringLiteral("DI_REF"));
    EXPECT_EQ(intf->ReportFormat, 1);
    EXPECT_EQ(intf->Driver, 0);
    EXPECT_EQ(intf->Form().BahtFormat, QStringLiteral("%12.2n"));
    // <ESC> in a profile command becomes the byte 1B.
    EXPECT_EQ(intf->Profile()[TPrinterProfile::InitCmd], QByteArray("\x1B@"));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(TextPrintTest, LoadingReportsButGoesOn) {
    // The unknown Feature and the 20-row header are both reported, yet the load still succeeds.
    ASSERT_TRUE(load("[Control]\nFeature=Nope\nGroupName=@PSH_NO\nThai=tis\n"
                     "[PageHeader]\n20,1,'TALL\n[Detail]\n1,1,'ok\n"));
    const QString form = env.path(QStringLiteral("program/form.txt"));
    const QStringList texts = messages.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("ไม่พบวิธีการพิมพ์ที่กำหนดใน Feature = Printer.Nope ในแฟ้ม ") + form);
    EXPECT_EQ(texts[1], QStringLiteral("จำนวนบรรทัดของ [PageHeader] คือ 20\nแต่บรรทัดแรกของ DetailStart คือ 17\n"
                                       "ดังนั้นส่วนหัวจะล้นเกินส่วนรายละเอียด"));
    // The header overflow is only a warning, and HeaderGap drops to 0.
    EXPECT_EQ(messages.messages()[1].kind, zv::mtWarning);
    EXPECT_EQ(intf->HeaderGap, 0);
    // GroupName drops its leading @.
    EXPECT_EQ(intf->GroupName, QStringLiteral("PSH_NO"));
    // "tis" is not an exact code page name, so Thai printing falls back to cpNONE.
    EXPECT_EQ(intf->ThaiCodePage, TThaiPosPrt::cpNONE);
    // Without a matching printer section, lines end with CR LF.
    EXPECT_EQ(intf->Profile()[TPrinterProfile::EndOfLine], QByteArray("\r\n"));
    EXPECT_EQ(intf->Form().SectionRows(QStringLiteral("Detail")), 1);
}

// The profile is found whatever the letter case of its file name. The first object lives in its
// own block, so its messages (none) are checked before the file is removed.
TEST_F(TextPrintTest, MissingPrinterFileIsReportedAtCreation) {
    // Found whatever the letter case of its name.
    ASSERT_TRUE(QFile::rename(env.path(QStringLiteral("program/PrtParam.ini")),
                              env.path(QStringLiteral("program/PRTPARAM.INI"))));
    {
        TZFrmIntf found;
        EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    }
    QFile::remove(env.path(QStringLiteral("program/PRTPARAM.INI")));
    // Built without the profile, the object reports the missing file as PrtParam.ini in the
    // program directory.
    TZFrmIntf created;
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("ไม่พบแฟ้ม ") + env.programDir() + QStringLiteral("/PrtParam.ini")});
}

// An item line the form cannot take would leave its value off every invoice: the whole form is
// refused, naming the section, the line and why.
TEST_F(TextPrintTest, ARejectedItemLineRefusesTheForm) {
    // Each case puts a bad line between a valid @A*2 line and a valid literal. The reason text,
    // number included, is compared as the form gives it.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"0,1,'X", "จำนวนบอกบรรทัดต้องมากกว่า 0"},
        {"1,1,1+2)", "สูตรคำนวณผิดพลาด 2"},
        {"1,1,1*(2", "สูตรคำนวณผิดพลาด 1"},
        {"1,1,\"0+MAX(1,2)\"", "สูตรคำนวณผิดพลาด 7"},
        {"1,1,@A*2^3", "สูตรคำนวณผิดพลาด 3"},
        {"1,1,\"0+ROUND(@A,1,2)\"", "สูตรคำนวณผิดพลาด 10"},
        {"1,1,\"0+ROUND(1)\"", "สูตรคำนวณผิดพลาด 10"},
        {"1,1,@A,,,,EQZERO,@A*(2", "สูตรคำนวณผิดพลาด 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        messages.clear();
        // The whole load fails even though the lines around the bad one are valid.
        EXPECT_FALSE(
            load(QByteArray("[Control]\nFeature=Test\n[Detail]\n1,1,@A*2\n") + c.line + "\n2,1,'ok\n"));
        const QString expected =
            QStringLiteral("คำสั่งพิมพ์ผิดพลาด [Detail]\n") + QString::fromUtf8(c.line) + u'\n';
        // The error names the section, then the bad line verbatim, then the reason.
        EXPECT_TRUE(intf->LoadError().startsWith(expected + QString::fromUtf8(c.why)))
            << intf->LoadError().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{intf->LoadError()});
        // Nothing of the refused form is kept: there are no items, and SectionRows reports -1 for
        // Detail.
        EXPECT_TRUE(intf->Form().Items.isEmpty());
        EXPECT_EQ(intf->Form().SectionRows(QStringLiteral("Detail")), -1);
    }
}

// Form-level faults: an unknown report format, a printer command the profile cannot parse, a bad
// sum, amount or item formula, a bad amount format, and a page size too large or negative.
TEST_F(TextPrintTest, AFormThatCannotPrintIsRefusedWhole) {
    struct Case {
        const char* name;
        QByteArray form;
        QByteArray profile;
        QString error;
    };
    const Case cases[] = {
        {"report format", "[Control]\nFeature=Test\nReportFormat=3\n[Detail]\n1,1,@NAME\n", TestProfile,
         QStringLiteral("ReportFormat = 3")},
        {"printer command", "[Control]\nFeature=Bad\n[Detail]\n1,1,@NAME\n",
         "[Printer.Bad]\nInitCmd=<ESC>@\nLineSpace=<ESC>3<1 2>\n",
         QStringLiteral("[Printer.Bad] LineSpace=<ESC>3<1 2>")},
        {"sum formula", "[Control]\nFeature=Test\n[TotalField]\nT=@AMT^2\n[Detail]\n1,1,@NAME\n", TestProfile,
         QStringLiteral("[TotalField]\nT=@AMT^2")},
        {"amount format", "[Control]\nFeature=Test\nDsplBahtFmt=%q\n[Detail]\n1,1,@NAME\n", TestProfile,
         QStringLiteral("DsplBahtFmt = %q")},
        {"page size", "[Control]\nFeature=Test\nFirstFooter=2000000000\n[Detail]\n1,1,@NAME\n", TestProfile,
         QStringLiteral("FirstFooter = 2000000000")},
        {"negative size", "[Control]\nFeature=Test\nMaxCol=-1\n[Detail]\n1,1,@NAME\n", TestProfile,
         QStringLiteral("MaxCol = -1")},
        {"amount formula", "[Control]\nFeature=Test\nThaiBaht=@AMT*(2\n[Detail]\n1,1,@NAME\n", TestProfile,
         QStringLiteral("ThaiBaht=@AMT*(2")},
        {"item formula", "[Control]\nFeature=Test\n[Detail]\n1,1,@NAME\n1,20,@AMT*(2\n", TestProfile,
         QStringLiteral("[Detail]\n1,20,@AMT*(2")},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Each case writes its own profile; only the printer-command case differs from
        // TestProfile.
        env.writeFile(QStringLiteral("program/PrtParam.ini"), c.profile);
        EXPECT_FALSE(load(c.form)) << c.name;
        EXPECT_TRUE(intf->LoadError().contains(c.error)) << c.name << ": " << intf->LoadError().toStdString();
        ASSERT_GE(messages.count(), 1) << c.name;
        EXPECT_EQ(messages.last().text, intf->LoadError()) << c.name;
        EXPECT_EQ(messages.last().kind, zv::mtError) << c.name;
        // The refused form keeps no items and no calculations.
        EXPECT_TRUE(intf->Form().Items.isEmpty()) << c.name;
        EXPECT_EQ(intf->Form().CalcCount(), 0) << c.name;
        auto ds = records(Named(QStringLiteral("1"), {"a"}));
        lines = {QByteArray("kept")};
        // Fill on a refused form returns the load error, leaves the caller's lines untouched and
        // sends no job, even in mode 1.
        const TPrintOutcome filled = intf->Fill(*ds, lines, 1, QStringLiteral("P"));
        EXPECT_FALSE(filled.ok) << c.name;
        EXPECT_EQ(filled.error, intf->LoadError()) << c.name;
        EXPECT_EQ(lines, TPrintLines{QByteArray("kept")}) << c.name;
        EXPECT_TRUE(sink.jobs.empty()) << c.name;
    }
}

// ---- the print job ----

TEST_F(TextPrintTest, PrintNamesTheJobAndReportsTheOutcome) {
    ASSERT_TRUE(load(kDefaultsForm));
    // The job lines include a NUL and an ESC, so the check shows those bytes reach the sink
    // unchanged.
    TPrintLines job{QByteArray("AB"), QByteArray("\0\x1B", 2), QByteArray("C")};
    TPrintLines copy = job;
    TPrintOutcome r = intf->Print(copy, QStringLiteral("EPSON LQ-300 on LPT1"), QString());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.sent);
    // A successful print empties the lines.
    EXPECT_TRUE(copy.isEmpty());
    copy = job;
    r = intf->Print(copy, QStringLiteral("Kitchen"), QStringLiteral("INV-1"));
    EXPECT_TRUE(r.ok);
    copy = job;
    r = intf->Print(copy, QStringLiteral("Kitchen"), QString());
    ASSERT_EQ(sink.jobs.size(), 3u);
    // The printer name is cut before " on ", leaving EPSON LQ-300.
    EXPECT_EQ(sink.jobs[0].printer, QStringLiteral("EPSON LQ-300"));
    // Without a title the job is named after JobCount: the first job is 1 and the third is 3,
    // because the second job, titled INV-1, is still counted.
    EXPECT_EQ(sink.jobs[0].title, QStringLiteral("Zfrmintf - 1"));
    // The lines are joined without separators: 2 + 2 + 1 = 5 bytes.
    EXPECT_EQ(sink.jobs[0].data, QByteArray("AB\0\x1B"
                                            "C",
                                            5));
    EXPECT_EQ(sink.jobs[1].title, QStringLiteral("INV-1"));
    EXPECT_EQ(sink.jobs[2].title, QStringLiteral("Zfrmintf - 3"));

    // A printer that cannot be opened: reported, the job count unchanged, the lines kept.
    sink.answer = zv::RawPrintStatus::PrinterNotFound;
    copy = job;
    r = intf->Print(copy, QStringLiteral("Nowhere"), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Printer not found"))) << r.error.toStdString();
    // JobCount stays at 3, and the lines are kept.
    EXPECT_EQ(intf->JobCount, 3);
    EXPECT_EQ(copy, job);
    // A job that failed after it was handed over: reported with the reason.
    sink.answer = zv::RawPrintStatus::Failed;
    // Here the job failed after it was handed over: sent is true, the error is the sink's reason,
    // and the lines are kept.
    r = intf->Print(copy, QStringLiteral("Kitchen"), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.sent);
    EXPECT_EQ(r.error, QStringLiteral("the test printer refused"));
    EXPECT_EQ(copy, job);

    // In mode 1 a failing job stops the run and is its result.
    auto ds = records(Named(QStringLiteral("1"), {"a"}));
    // In mode 1 the failed job ends the run, and its error becomes Fill's result.
    const TPrintOutcome filled = intf->Fill(*ds, lines, 1, QStringLiteral("Kitchen"));
    EXPECT_FALSE(filled.ok);
    EXPECT_EQ(filled.error, QStringLiteral("the test printer refused"));
}

} // namespace
