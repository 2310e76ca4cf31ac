// The demo reports (full tax invoice on A4 and on half a page) on demo sales: the page model of a
// one-line, a three-page and a Thai-named invoice, and the PDF read back with every item the
// Revenue Code asks of a full tax invoice, in reading order.

#include "DemoReportFixture.h"
#include "PdfText.h"
#include "invoice/report/FInvReport.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/SaleLines.h"
#include "platform/core/SysUtils.h"
#include "share/ZDate.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zv::report;
using postest::DemoReportFixture;

namespace {

const QString kInvoiceNo = QStringLiteral("IV256703/006");

class DemoReportTest : public DemoReportFixture {
protected:
    void SetUp() override {
        DemoReportFixture::SetUp();
        // Creates the program directory first, because QFile::copy below does not create missing
        // folders and fails if the target path cannot be written.
        QDir().mkpath(env.programDir());
        // The layouts are read from the source tree named by ZUVEL_SOURCE_DIR; if that variable is
        // unset, the path becomes "/demo/reports/" and the copy assertion fails, naming the file.
        const QString demo = qEnvironmentVariable("ZUVEL_SOURCE_DIR") + QStringLiteral("/demo/reports/");
        for (const QString& name : {QStringLiteral("FullInvA4.json"), QStringLiteral("FullInvHalf.json")})
            ASSERT_TRUE(QFile::copy(demo + name, env.programDir() + u'/' + name)) << name.toStdString();
        // The ini lists the two reports under the keys A4 and Half, each pointing at one of the
        // copied json files. Tests pick one by passing the key to layout or by setting
        // report->ReportName to it.
        env.writeFile(QStringLiteral("program/ZFullInv.ini"),
                      "[Report]\n1=A4\n2=Half\n[Report.A4]\nRptFile=FullInvA4.json\nPaperSize=0\n"
                      "[Report.Half]\nRptFile=FullInvHalf.json\nPaperSize=0\n");
        company.ThaiCompanyName = QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด");
        company.ThaiAddress_1 = QStringLiteral("เลขที่ 99/9 ถนนพระราม 4");
        company.ThaiAddress_2 = QStringLiteral("แขวงคลองเตย เขตคลองเตย");
        company.ThaiAddress_3 = QStringLiteral("กรุงเทพมหานคร");
        company.EngCompanyName = QStringLiteral("Siam Sukjai Retail Co., Ltd.");
        company.TaxID = QStringLiteral("0105556123453");
        company.RegNo = QStringLiteral("0105556123456");
        company.Branch = QStringLiteral("สำนักงานใหญ่");
    }

    // The print dataset of a demo sale of period 2403, with customer 101 and the full number, as
    // the main form completes it before printing.
    void readSale(const QString& number) {
        // A failed ASSERT in this helper returns from readSale only, so the calling test keeps
        // running with whatever fullTInv holds at that point.
        TPosDataIntf pos;
        QString error;
        std::int32_t first = 0;
        const QString printFile = file(QStringLiteral("FullTInv.cds")),
                      saleFile = file(QStringLiteral("PosData.cds"));
        // The sale number is looked up in period 2403. A key of zero or less means no such sale,
        // and every step below needs a valid key.
        const int key = pos.GetSaleKey(db().conn(), QStringLiteral("2403"), number, error);
        ASSERT_GT(key, 0);
        // Writes the empty print structure to printFile and fills first. BuildSaleLines below
        // takes both, so this call must come before it.
        ASSERT_TRUE(pos.CreatePrintStructure(db().conn(), QStringLiteral("2403"), printFile, first, error))
            << error.toStdString();
        // Copies the lines of the sale found above into saleFile, which BuildSaleLines merges with
        // printFile.
        ASSERT_TRUE(pos.ReadSaleLines(db().conn(), QStringLiteral("2403"), key, saleFile, 2, error))
            << error.toStdString();
        TSaleLines lines;
        // Fills fullTInv from the two files, one row per printed line. The tests then read and
        // edit this dataset directly.
        ASSERT_TRUE(
            lines.BuildSaleLines(fullTInv, printFile, saleFile, first, zv::Currency::fromInt(7), 2, error))
            << error.toStdString();
        // The buyer block and invoice number are stored on every row, not once per invoice, so
        // each row gets the same values. Each Edit is closed by Post before Next moves on.
        for (fullTInv.First(); !fullTInv.Eof(); fullTInv.Next()) {
            fullTInv.Edit();
            fullTInv.FieldByName(QStringLiteral("ADDB_COMPANY"))
                .SetAsString(QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"));
            fullTInv.FieldByName(QStringLiteral("ADDB_BRANCH")).SetAsString(QStringLiteral("สำนักงานใหญ่"));
            fullTInv.FieldByName(QStringLiteral("ADDB_TAX_ID")).SetAsString(QStringLiteral("0105548012346"));
            fullTInv.FieldByName(QStringLiteral("ADDB_ADDB_1"))
                .SetAsString(QStringLiteral("เลขที่ 120 ถนนสีลม"));
            fullTInv.FieldByName(QStringLiteral("ADDB_ADDB_2")).SetAsString(QStringLiteral("แขวงสุริยวงศ์"));
            fullTInv.FieldByName(QStringLiteral("ADDB_ADDB_3")).SetAsString(QStringLiteral("เขตบางรัก"));
            fullTInv.FieldByName(QStringLiteral("ADDB_PROVINCE")).SetAsString(QStringLiteral("กรุงเทพมหานคร"));
            fullTInv.FieldByName(QStringLiteral("ADDB_POST")).SetAsString(QStringLiteral("10500"));
            fullTInv.FieldByName(QStringLiteral("PSH_TAX_INV")).SetAsString(kInvoiceNo);
            fullTInv.Post();
        }
        // Rewinds so that money, saleDate and requiredItems read the first row.
        fullTInv.First();
    }

    // Keeps the first n rows, or repeats the first row up to n rows.
    void setRows(int n) {
        // Deletes from the end, so rows 1..n keep their original values. If n is at least the row
        // count, nothing is deleted.
        while (fullTInv.RecordCount() > n) {
            fullTInv.Last();
            fullTInv.Delete();
        }
        fullTInv.First();
        // Takes a snapshot of the first row's values by field position and appends copies of it.
        // For example, setRows(80) on a one-line sale gives 80 identical lines, which the page
        // test then numbers 1..80 through lineNo.
        QList<zv::TVariant> values;
        for (int i = 0; i < fullTInv.FieldCount(); ++i)
            values << fullTInv.Field(i).Value();
        while (fullTInv.RecordCount() < n)
            fullTInv.AppendRecord(values);
    }

    // Returns the text of the first item with this name on the page, or "<absent>" when there is
    // none. Tests use that value to assert that an item is missing, as footerInvoiceNo is on a
    // one-page invoice.
    static QString text(const TPageModel& model, int page, const QString& name) {
        for (const TPageItem& item : model.pages.at(size_t(page)).items)
            if (item.name == name)
                return item.text;
        return QStringLiteral("<absent>");
    }
    // Returns every item with this name, in page order, for repeated rows such as lineNo and
    // goods. The list is empty when there are none, so size() counts occurrences on the page.
    static QStringList texts(const TPageModel& model, int page, const QString& name) {
        QStringList out;
        for (const TPageItem& item : model.pages.at(size_t(page)).items)
            if (item.name == name)
                out << item.text;
        return out;
    }
    // Formats a currency field of the current row with grouped thousands and two decimals, the
    // form in which the tests expect amounts to appear on the page and in the PDF.
    QString money(const char* field) const {
        return zv::FormatCurr(QStringLiteral("#,##0.00"),
                              fullTInv.FieldByName(QString::fromLatin1(field)).AsCurrency());
    }
    // The first test checks that this date ends in "/2567", so the 543 passed here decides which
    // year is shown.
    QString saleDate() const {
        return ZuvelDate->ShowDate(fullTInv.FieldByName(QStringLiteral("PSH_DATE")).AsDateTime(), 543);
    }

    // What a full tax invoice must show, in reading order.
    QStringList requiredItems() const {
        return {company.ThaiCompanyName,
                QStringLiteral("เลขที่ 99/9 ถนนพระราม 4 แขวงคลองเตย เขตคลองเตย"),
                QStringLiteral("กรุงเทพมหานคร"),
                QStringLiteral("เลขประจำตัวผู้เสียภาษีอากร 0105556123453 สำนักงานใหญ่"),
                QStringLiteral("ใบกำกับภาษี"),
                QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"),
                QStringLiteral("เลขที่ 120 ถนนสีลม แขวงสุริยวงศ์"),
                QStringLiteral("เขตบางรัก กรุงเทพมหานคร 10500"),
                QStringLiteral("เลขประจำตัวผู้เสียภาษีอากร 0105548012346"),
                QStringLiteral("สำนักงานใหญ่"),
                kInvoiceNo,
                saleDate(),
                fullTInv.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).AsString(),
                money("PSD_SHOW_UNET"),
                money("PSH_VAT_GOODS"),
                money("PSH_VAT_APX"),
                money("PSH_CHARGE"),
                ZuvelMoney->ThaiNote(fullTInv.FieldByName(QStringLiteral("PSH_CHARGE")).AsCurrency())};
    }
};

TEST_P(DemoReportTest, OneLineInvoiceOnOnePage) {
    readSale(QStringLiteral("000100000001"));
    // Trims the sale to a single line, so that both layouts must fit it on one page.
    setRows(1);
    for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
        SCOPED_TRACE(name.toStdString());
        const TPageModel model = layout(name);
        ASSERT_EQ(model.pages.size(), 1u);
        // A4 is checked as 210 by 297, and Half as the same width with 148 for the height.
        EXPECT_EQ(model.paper().toSize(), name == QStringLiteral("A4") ? QSize(210, 297) : QSize(210, 148));
        EXPECT_EQ(text(model, 0, QStringLiteral("title")), QStringLiteral("ใบกำกับภาษี / ใบเสร็จรับเงิน"));
        EXPECT_EQ(text(model, 0, QStringLiteral("sellerName")), company.ThaiCompanyName);
        EXPECT_EQ(text(model, 0, QStringLiteral("buyerName")), QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"));
        EXPECT_EQ(text(model, 0, QStringLiteral("buyerBranch")), QStringLiteral("สำนักงานใหญ่"));
        EXPECT_EQ(text(model, 0, QStringLiteral("invoiceNo")), kInvoiceNo);
        EXPECT_EQ(text(model, 0, QStringLiteral("invoiceDate")), saleDate());
        EXPECT_TRUE(saleDate().endsWith(QStringLiteral("/2567"))) << "Buddhist year";
        EXPECT_EQ(texts(model, 0, QStringLiteral("lineNo")), QStringList{QStringLiteral("1")});
        EXPECT_EQ(text(model, 0, QStringLiteral("vat")), money("PSH_VAT_APX"));
        EXPECT_EQ(text(model, 0, QStringLiteral("total")), money("PSH_CHARGE"));
        EXPECT_EQ(text(model, 0, QStringLiteral("vatLabel")), QStringLiteral("ภาษีมูลค่าเพิ่ม 7%"));
        EXPECT_EQ(text(model, 0, QStringLiteral("issuer")), QStringLiteral("ผู้ออกเอกสาร สมศรี"));
        EXPECT_EQ(text(model, 0, QStringLiteral("pageNo")), QStringLiteral("หน้า 1 / 1"));
        // The footer invoice number is expected only on multi-page output; the many-lines test
        // checks it on every page.
        EXPECT_EQ(text(model, 0, QStringLiteral("footerInvoiceNo")), QStringLiteral("<absent>"));
        const QString words = text(model, 0, QStringLiteral("amountInWords"));
        EXPECT_TRUE(words.startsWith(u'(') && words.endsWith(QStringLiteral(")"))) << words.toStdString();
        QString missing;
        // Joins the page texts with newlines and checks that the listed items appear in this
        // order; missing is printed when the check fails.
        EXPECT_TRUE(zvtest::containsInOrder(
            model.pageTexts(0).join(u'\n'),
            {company.ThaiCompanyName, QStringLiteral("ใบกำกับภาษี / ใบเสร็จรับเงิน"),
             QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"), kInvoiceNo, saleDate(), QStringLiteral("สำนักงานใหญ่"),
             fullTInv.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).AsString(), words, money("PSH_CHARGE")},
            &missing))
            << missing.toStdString();
        // No item may extend below the paper height, so an item that overflows the page fails
        // here, and the message names it.
        for (const TPageItem& item : model.pages[0].items)
            EXPECT_LE(item.rect.bottom(), model.paper().height()) << item.name.toStdString();
    }
}

TEST_P(DemoReportTest, ManyLinesRepeatThePageHeaderAndTotalOnTheLastPage) {
    readSale(QStringLiteral("000100000001"));
    // Eighty copies of the first line must fill exactly three A4 pages.
    setRows(80);
    const TPageModel model = layout(QStringLiteral("A4"));
    ASSERT_EQ(model.pages.size(), 3u);
    int line = 0;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(text(model, p, QStringLiteral("title")), QStringLiteral("ใบกำกับภาษี / ใบเสร็จรับเงิน"));
        EXPECT_EQ(text(model, p, QStringLiteral("invoiceNo")), kInvoiceNo);
        EXPECT_EQ(text(model, p, QStringLiteral("buyerName")), QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"));
        EXPECT_EQ(text(model, p, QStringLiteral("pageNo")), QStringLiteral("หน้า %1 / 3").arg(p + 1));
        EXPECT_EQ(text(model, p, QStringLiteral("footerInvoiceNo")), QStringLiteral("เลขที่ ") + kInvoiceNo);
        // The total and the amount in words appear only on the last page (index 2), and exactly
        // once there.
        EXPECT_EQ(texts(model, p, QStringLiteral("total")).size(), p == 2 ? 1 : 0);
        EXPECT_EQ(texts(model, p, QStringLiteral("amountInWords")).size(), p == 2 ? 1 : 0);
        // line counts across pages, so line numbers must run 1..80 with no gap or repeat at a page
        // break, which the check after the loop confirms.
        for (const QString& n : texts(model, p, QStringLiteral("lineNo")))
            EXPECT_EQ(n, QString::number(++line));
    }
    EXPECT_EQ(line, 80);

    // Half holds fewer lines per page, so the same 80 lines need more than three pages, and its
    // last page alone must carry the total.
    const TPageModel half = layout(QStringLiteral("Half"));
    EXPECT_GT(half.pages.size(), 3u);
    EXPECT_EQ(texts(half, int(half.pages.size()) - 1, QStringLiteral("total")).size(), 1u);
}

TEST_P(DemoReportTest, ThaiNamesWithStackedMarksAreKept) {
    readSale(QStringLiteral("000100000001"));
    // Three rows keep every goods name on page 0, so texts(model, 0, ...) can be compared with the
    // whole names list.
    setRows(3);
    // These names carry vowel and tone marks stacked above and below the base letters; both the
    // page model and the extracted PDF text must keep them unchanged.
    const QStringList names{QStringLiteral("น้ำปลาแท้ตราปั้นจิ๋ว"), QStringLiteral("กุ้งแห้งชั้นดี ผู้ใหญ่ลี้"),
                            QStringLiteral("ที่นี่ไม่มีน้ำแข็ง")};
    int i = 0;
    for (fullTInv.First(); !fullTInv.Eof(); fullTInv.Next()) {
        fullTInv.Edit();
        fullTInv.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).SetAsString(names.at(i++));
        fullTInv.FieldByName(QStringLiteral("ADDB_COMPANY"))
            .SetAsString(QStringLiteral("ห้างหุ้นส่วนจำกัด ผู้ใหญ่ปั้นน้ำ"));
        fullTInv.Post();
    }
    const TPageModel model = layout(QStringLiteral("A4"));
    EXPECT_EQ(texts(model, 0, QStringLiteral("goods")), names);
    EXPECT_EQ(text(model, 0, QStringLiteral("buyerName")), QStringLiteral("ห้างหุ้นส่วนจำกัด ผู้ใหญ่ปั้นน้ำ"));

    // The PDF text must show the buyer before the three goods names, in that order, with the marks
    // intact.
    const QString pdf = printedPdfText(QStringLiteral("thai.pdf"));
    QString missing;
    EXPECT_TRUE(
        zvtest::containsInOrder(pdf, QStringList{QStringLiteral("ห้างหุ้นส่วนจำกัด ผู้ใหญ่ปั้นน้ำ")} + names, &missing))
        << missing.toStdString() << "\n"
        << pdf.toStdString();
}

// This test does not call setRows, so the sale's own lines are printed.
TEST_P(DemoReportTest, PdfOfADemoSaleHoldsEveryRequiredItemInReadingOrder) {
    readSale(QStringLiteral("000100000001"));
    for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
        SCOPED_TRACE(name.toStdString());
        // Setting ReportName and then calling ReadReportSettings switches the report to that ini
        // section before printing.
        report->ReportName = name;
        ASSERT_TRUE(report->ReadReportSettings());
        const QString pdf = printedPdfText(name + QStringLiteral(".pdf"));
        // An empty result means no text could be read from the PDF, so the order check would tell
        // nothing.
        ASSERT_FALSE(pdf.isEmpty()) << "pdftotext gave nothing";
        QString missing;
        EXPECT_TRUE(zvtest::containsInOrder(pdf, requiredItems(), &missing))
            << "missing " << missing.toStdString() << " in\n"
            << pdf.toStdString();
    }
}

// The whole text of the PDF against a reference file; ZUVEL_UPDATE_GOLDEN=1 rewrites the
// references.
TEST_P(DemoReportTest, PdfTextMatchesTheReference) {
    readSale(QStringLiteral("000100000001"));
    // The reference files sit in the source tree, so an update run rewrites them in place, for
    // example FullInvA4-000100000001.txt.
    const QString goldenDir =
        qEnvironmentVariable("ZUVEL_SOURCE_DIR") + QStringLiteral("/tests/invoice/report/golden/");
    for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
        SCOPED_TRACE(name.toStdString());
        report->ReportName = name;
        ASSERT_TRUE(report->ReadReportSettings());
        const QString text = printedPdfText(name + QStringLiteral(".pdf"));
        const QString golden =
            goldenDir + QStringLiteral("FullInv") + name + QStringLiteral("-000100000001.txt");
        // In update mode each reference is rewritten and the comparison is skipped with continue,
        // so such a run passes without checking anything.
        if (qEnvironmentVariable("ZUVEL_UPDATE_GOLDEN") == QStringLiteral("1")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << golden.toStdString();
            out.write(text.toUtf8());
            continue;
        }
        QFile ref(golden);
        ASSERT_TRUE(ref.open(QIODevice::ReadOnly)) << golden.toStdString();
        // Compares the whole text exactly, so any change in spacing, line breaks or amounts fails
        // until the reference is regenerated.
        EXPECT_EQ(text, QString::fromUtf8(ref.readAll()))
            << "regenerate with: ZUVEL_UPDATE_GOLDEN=1 build/bin/test_invoice_report "
               "--gtest_filter='*PdfTextMatchesTheReference*'";
    }
}

// Runs every test once, against the Sqlite dialect only; BackendNamer names the instance.
INSTANTIATE_TEST_SUITE_P(Demo, DemoReportTest, ::testing::Values(zvtest::Dialect::Sqlite),
                         zvtest::BackendNamer());

} // namespace
