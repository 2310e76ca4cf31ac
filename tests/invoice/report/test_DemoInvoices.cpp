// Every demo sale printed as a full tax invoice, read back from the paper: through both demo
// reports, for both sale-line kinds they serve, every goods line shows the quantity, unit price,
// discount and amount of the sale's own line in the station database, with quantity × unit
// price − discount = amount; the printed line amounts add up to the printed subtotal, the
// subtotal and every bill-level amount of the sale (bill discount, coupon, member discount,
// service charge, card fee, rounding) to the printed total; the buyer's branch is printed once,
// as stored, and the seller is shown with its own branch from its company row. The text-mode form prints the
// seller from the print dataset; the A4 report keeps the seller clear of the title and leaves out an empty
// branch.

#include "DemoReportFixture.h"
#include "PdfText.h"
#include "invoice/FInvCmpny.h"
#include "invoice/report/FInvReport.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/Prepare01.h"
#include "invoice/sale/SaleLines.h"
#include "invoice/textprint/ZFrmIntf.h"
#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZShData.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zv::report;
using postest::DemoReportFixture;
using zv::Currency;

namespace {

struct DemoSale {
    const char* station;
    const char* suffix;
    const char* number;
};

// Every sale of the demo that can be printed (not the cancelled one, not the training one).
const DemoSale kSales[] = {
    {"pos-0001", "2403", "000100000001"}, {"pos-0001", "2403", "000100000002"},
    {"pos-0001", "2403", "000100000003"}, {"pos-0001", "2403", "000100000004"},
    {"pos-0001", "2403", "000100000005"}, {"pos-0001", "2403", "000100000007"},
    {"pos-0001", "2403", "000100000008"}, {"pos-0001", "2404", "000100000009"},
    {"pos-0001", "2404", "000100000010"}, {"pos-0001", "2404", "000100000011"},
    {"pos-0001", "2404", "000100000013"}, {"pos-0001", "2404", "000100000014"},
    {"pos-0002", "2404", "000200000001"}, {"pos-0002", "2405", "000200000002"},
    {"pos-0002", "2405", "000200000003"},
};

const QString kSellerTaxLine = QStringLiteral("เลขประจำตัวผู้เสียภาษีอากร 0105556123453 สาขาที่ 00001");

// An amount as the reports print it ("1,065.00", "-57.12"); false for any other text.
bool printedAmount(const QString& token, Currency& out) {
    static const QRegularExpression re(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d\\d$"));
    if (!re.match(token).hasMatch())
        return false;
    return Currency::tryParse(QString(token).remove(u','), out);
}

// A quantity as the reports print it ("3", "1.35", "1,200"); false for any other text.
bool printedQuantity(const QString& token, Currency& out) {
    static const QRegularExpression re(QStringLiteral("^\\d{1,3}(,\\d{3})*(\\.\\d{1,2})?$"));
    if (!re.match(token).hasMatch())
        return false;
    return Currency::tryParse(QString(token).remove(u','), out);
}

// The figures of one goods line.
struct GoodsFigures {
    Currency quantity, unitPrice, discount, amount;
};

// The figures of a printed goods line, read from its end: amount, the discount when the line
// has one, unit price, the unit's name and the quantity. False when the line does not end so.
bool readGoodsLine(const QString& line, GoodsFigures& out) {
    const QStringList t = line.split(u' ', Qt::SkipEmptyParts);
    qsizetype i = t.size() - 1;
    out = GoodsFigures();
    if (i < 0 || !printedAmount(t[i], out.amount))
        return false;
    --i;
    Currency second;
    if (i < 0 || !printedAmount(t[i], second))
        return false;
    Currency third;
    if (i >= 1 && printedAmount(t[i - 1], third)) {
        out.discount = second;
        out.unitPrice = third;
        i -= 2;
    } else {
        out.unitPrice = second;
        --i;
    }
    // The unit's name, then the quantity.
    for (; i >= 0; --i)
        if (printedQuantity(t[i], out.quantity))
            return true;
    return false;
}

// Quantity × unit price to the satang, half away from zero.
Currency gross(Currency quantity, Currency unitPrice) {
    Currency out;
    Currency::tryParse(quantity.mul(unitPrice).toFixed(2), out);
    return out;
}

// What a printed invoice says about its amounts, read from the PDF text line by line.
struct PrintedInvoice {
    std::vector<Currency> lines;                    // the amount at the end of each goods line
    QStringList goodsLines;                         // those lines as printed
    Currency subtotal;                              // "รวมเป็นเงิน"
    std::vector<std::pair<QString, Currency>> rows; // the rows between subtotal and totals
    Currency total; // "จำนวนเงินรวมทั้งสิ้น"
    bool sawSubtotal = false, sawTotal = false;
    QString error;
};

PrintedInvoice readInvoice(const QString& pdf) {
    PrintedInvoice p;
    enum Phase { Header, Lines, Rows, Totals } phase = Header, resume = Lines;
    const auto lastAmount = [](const QString& line, Currency& amount, QString* label = nullptr) {
        const qsizetype blank = line.lastIndexOf(u' ');
        if (label)
            *label = blank < 0 ? QString() : line.left(blank).trimmed();
        return printedAmount(blank < 0 ? line : line.mid(blank + 1), amount);
    };
    for (const QString& raw : pdf.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // The column headings start the lines of every page.
        if (line.contains(QStringLiteral("รายการสินค้า")) && line.contains(QStringLiteral("ราคาต่อหน่วย"))) {
            phase = resume;
            continue;
        }
        // The page footer ends the flow of a page.
        if (phase != Header &&
            (line.startsWith(QStringLiteral("หน้า ")) || line.startsWith(QStringLiteral("เลขที่ IV")))) {
            if (phase != Totals) {
                resume = phase;
                phase = Header;
            }
            continue;
        }
        Currency amount;
        switch (phase) {
        case Header:
            if (line.startsWith(QStringLiteral("มูลค่าสินค้าที่ต้องเสียภาษี")) && resume == Rows)
                phase = Totals; // the totals alone on a new page
            break;
        case Lines:
            if (line.startsWith(QStringLiteral("รวมเป็นเงิน"))) {
                p.sawSubtotal = lastAmount(line, p.subtotal);
                phase = Rows;
            } else if (lastAmount(line, amount)) {
                p.lines.push_back(amount);
                p.goodsLines << line;
            } else if (p.error.isEmpty()) {
                p.error = QStringLiteral("a goods line without an amount: ") + line;
            }
            break;
        case Rows: {
            if (line.startsWith(QStringLiteral("มูลค่าสินค้าที่ต้องเสียภาษี"))) {
                phase = Totals;
                break;
            }
            QString label;
            if (lastAmount(line, amount, &label))
                p.rows.emplace_back(label, amount);
            else if (p.error.isEmpty())
                p.error = QStringLiteral("a row without an amount: ") + line;
            break;
        }
        case Totals:
            if (line.startsWith(QStringLiteral("จำนวนเงินรวมทั้งสิ้น")))
                p.sawTotal = lastAmount(line, p.total);
            break;
        }
    }
    return p;
}

QString shown(Currency c) {
    return zv::FormatCurr(QStringLiteral("#,##0.00"), c);
}

// The text on the base level of a text-mode line: Thai marks above and below go to lines of
// their own.
QString baseLevel(const QString& s) {
    QString out;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const bool above = u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E37) || (u >= 0x0E47 && u <= 0x0E4E);
        const bool below = u >= 0x0E38 && u <= 0x0E3A;
        if (!above && !below)
            out += c;
    }
    return out;
}

class DemoInvoiceTest : public DemoReportFixture {
protected:
    void SetUp() override {
        DemoReportFixture::SetUp();
        QDir().mkpath(env.programDir());
        for (const QString& name :
             {QStringLiteral("reports/FullInvA4.json"), QStringLiteral("reports/FullInvHalf.json"),
              QStringLiteral("reports/QZVLogo.png"), QStringLiteral("FullTaxInv.frm"),
              QStringLiteral("PrtParam.ini")})
            ASSERT_TRUE(QFile::copy(zvtest::demoDir() + u'/' + name,
                                    env.programDir() + u'/' + name.section(u'/', -1)))
                << name.toStdString();
        env.writeFile(QStringLiteral("program/ZFullInv.ini"),
                      "[Report]\n1=A4\n2=Half\n[Report.A4]\nRptFile=FullInvA4.json\nPaperSize=0\n"
                      "[Report.Half]\nRptFile=FullInvHalf.json\nPaperSize=0\n");
        // The seller as the program reads it with HeadOffice=Branch: the branch's company row.
        ASSERT_TRUE(ReadCompanyValues(db(QStringLiteral("branch")).conn(), company));
        ASSERT_EQ(company.Branch, QStringLiteral("สาขาที่ 00001"));
    }

    // The print dataset of a demo sale for a sale-line kind (0 or 2) and line filter, completed
    // with a customer of that branch (a person: none) and the full number as the main form does
    // before printing.
    void readSale(const DemoSale& sale, int kind, int filter, bool person = false,
                  const QString& branch = QStringLiteral("สำนักงานใหญ่")) {
        buyerBranch = person ? QString() : branch;
        TPosDataIntf pos;
        QString error;
        std::int32_t first = 0;
        zv::TSQLConnection& conn = db(QString::fromLatin1(sale.station)).conn();
        const QString suffix = QString::fromLatin1(sale.suffix);
        const QString printFile = file(QStringLiteral("FullTInv.cds")),
                      saleFile = file(QStringLiteral("PosData.cds"));
        const int key = pos.GetSaleKey(conn, suffix, QString::fromLatin1(sale.number), error);
        ASSERT_GT(key, 0) << sale.number << error.toStdString();
        ASSERT_TRUE(kind == 0 ? pos.CreatePrintStructure(conn, suffix, printFile, first, error)
                              : pos.CreatePrintStructureEng(conn, suffix, printFile, first, error))
            << error.toStdString();
        ASSERT_TRUE(kind == 0 ? pos.ReadSaleLines(conn, suffix, key, saleFile, filter, error)
                              : pos.ReadSaleLinesEng(conn, suffix, key, saleFile, filter, error))
            << error.toStdString();
        TSaleLines lines;
        ASSERT_TRUE(
            lines.BuildSaleLines(fullTInv, printFile, saleFile, first, Currency::fromInt(7), filter, error))
            << error.toStdString();
        for (fullTInv.First(); !fullTInv.Eof(); fullTInv.Next()) {
            fullTInv.Edit();
            auto set = [this](const char* field, const QString& value) {
                fullTInv.FieldByName(QString::fromLatin1(field)).SetAsString(value);
            };
            set("ADDB_COMPANY",
                person ? QStringLiteral("นายสมชาย ใจงาม") : QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"));
            set("ADDB_BRANCH", buyerBranch);
            set("ADDB_TAX_ID", person ? QStringLiteral("3409900123451") : QStringLiteral("0105548012346"));
            set("ADDB_ADDB_1", QStringLiteral("เลขที่ 120 ถนนสีลม"));
            set("PSH_TAX_INV", QStringLiteral("IV256703/006"));
            fullTInv.Post();
        }
        fullTInv.First();
    }

    // The figures of the sale's own goods lines in the station database, in till order: the
    // lines that count (status 0 and 6) of the line filter (1: the till's lines before the
    // promotions, 2: the lines in force after them). The unit price is the keyed price when
    // there is one; the discount is the line's four discounts; the amount its gross less them.
    std::vector<GoodsFigures> storedLines(const DemoSale& sale, int filter) {
        const QString suffix = QString::fromLatin1(sale.suffix);
        zv::TSQLQuery q(&db(QString::fromLatin1(sale.station)).conn());
        q.SQL = QStringList{QStringLiteral("SELECT PSD_QTY, PSD_U_PRC, PSD_U_PRCK, PSD_G_AMT,"),
                            QStringLiteral("PSD_DSC_PCNTV, PSD_CPN_PCNTV, PSD_DSC_BAHTV, PSD_CPN_BAHTV"),
                            QStringLiteral("FROM D%1 JOIN H%1 ON PSD_PSH = PSH_KEY").arg(suffix),
                            QStringLiteral("WHERE PSH_NO = :NO AND PSD_STATUS IN (0, 6)"),
                            filter == 1 ? QStringLiteral("AND PSD_CREATOR = 0")
                                        : QStringLiteral("AND PSD_SKIPPRO = 0"),
                            QStringLiteral("ORDER BY PSD_KEY")};
        q.ParamByName(QStringLiteral("NO")).SetAsString(QString::fromLatin1(sale.number));
        q.Open();
        std::vector<GoodsFigures> out;
        for (; !q.Eof(); q.Next()) {
            GoodsFigures f;
            f.quantity = q.FieldByName(QStringLiteral("PSD_QTY")).AsCurrency();
            const QString keyed = q.FieldByName(QStringLiteral("PSD_U_PRCK")).AsString().trimmed();
            if (keyed.isEmpty() || !Currency::tryParse(keyed, f.unitPrice))
                f.unitPrice = q.FieldByName(QStringLiteral("PSD_U_PRC")).AsCurrency();
            for (const char* d : {"PSD_DSC_PCNTV", "PSD_CPN_PCNTV", "PSD_DSC_BAHTV", "PSD_CPN_BAHTV"})
                f.discount += q.FieldByName(QString::fromLatin1(d)).AsCurrency();
            f.amount = q.FieldByName(QStringLiteral("PSD_G_AMT")).AsCurrency() - f.discount;
            out.push_back(f);
        }
        return out;
    }

    Currency header(const char* field) const {
        return fullTInv.FieldByName(QString::fromLatin1(field)).AsCurrency();
    }

    // The bill-level amounts of the sale in the print dataset, as signed changes of the lines'
    // sum, with the label their row begins with; only those that are not 0.
    std::vector<std::pair<QString, Currency>> billAmounts(int filter) const {
        std::vector<std::pair<QString, Currency>> all;
        if (filter == 1) {
            Currency marketing;
            for (const char* f : {"PSH_D_REPACK", "PSH_D_QTYUPRC", "PSH_D_QTYUDSC", "PSH_D_QTYUFREE",
                                  "PSH_D_QFREE", "PSH_D_VFREE", "PSH_D_QXCHG", "PSH_D_VXCHG"})
                marketing += header(f);
            all.emplace_back(QStringLiteral("ส่วนลดการตลาด"), -marketing);
        }
        all.emplace_back(QStringLiteral("ส่วนลดท้ายบิล"), -(header("PSH_DSC_PCNTV") + header("PSH_DSC_BAHTV")));
        all.emplace_back(QStringLiteral("คูปองส่วนลด"), -(header("PSH_CPN_PCNTV") + header("PSH_CPN_BAHTV")));
        all.emplace_back(QStringLiteral("ส่วนลดสมาชิก"), -header("PSH_DSC_MBV"));
        all.emplace_back(QStringLiteral("ค่าบริการ"), header("PSH_SERV_CHG") + header("PSH_SERV_VAT"));
        all.emplace_back(QStringLiteral("ค่าธรรมเนียมบัตร"), header("PSH_CHG_RND") + header("PSH_PMT_RND"));
        all.emplace_back(QStringLiteral("ปัดเศษ"), header("PSH_CHARGE") - header("PSH_B4_CHARGE"));
        std::vector<std::pair<QString, Currency>> out;
        for (const auto& a : all)
            if (a.second != Currency())
                out.push_back(a);
        return out;
    }

    QString printedPdfText(const QString& reportName, const QString& fileName) {
        report->ReportName = reportName;
        EXPECT_TRUE(report->ReadReportSettings()) << messages.texts().join(u'\n').toStdString();
        return DemoReportFixture::printedPdfText(fileName);
    }

    // Prints the sale through both reports and checks the amounts of the paper against each
    // other and against the sale, and the buyer's branch.
    void expectReconciled(const DemoSale& sale, int filter) {
        const auto bill = billAmounts(filter);
        const std::vector<GoodsFigures> stored = storedLines(sale, filter);
        ASSERT_FALSE(stored.empty());
        for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
            SCOPED_TRACE(name.toStdString());
            const QString pdf =
                printedPdfText(name, QStringLiteral("%1-%2.pdf").arg(name, QLatin1String(sale.number)));
            ASSERT_FALSE(pdf.isEmpty()) << "pdftotext gave nothing";
            const PrintedInvoice p = readInvoice(pdf);
            ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString() << "\n" << pdf.toStdString();
            ASSERT_TRUE(p.sawSubtotal && p.sawTotal) << pdf.toStdString();
            EXPECT_EQ(int(p.lines.size()), fullTInv.RecordCount()) << pdf.toStdString();
            Currency lines;
            for (Currency c : p.lines)
                lines += c;
            EXPECT_EQ(shown(lines), shown(p.subtotal)) << "the lines against the subtotal\n"
                                                       << pdf.toStdString();
            // Each goods line explains its amount with the figures of the sale's line.
            ASSERT_EQ(p.goodsLines.size(), qsizetype(stored.size())) << pdf.toStdString();
            for (size_t i = 0; i < stored.size(); ++i) {
                const QString& line = p.goodsLines[qsizetype(i)];
                SCOPED_TRACE(line.toStdString());
                GoodsFigures printed;
                ASSERT_TRUE(readGoodsLine(line, printed));
                EXPECT_EQ(shown(gross(printed.quantity, printed.unitPrice) - printed.discount),
                          shown(printed.amount))
                    << "quantity x unit price - discount against the amount";
                EXPECT_EQ(printed.quantity, stored[i].quantity);
                EXPECT_EQ(shown(printed.unitPrice), shown(stored[i].unitPrice));
                EXPECT_EQ(shown(printed.discount), shown(stored[i].discount));
                EXPECT_EQ(shown(printed.amount), shown(stored[i].amount));
            }
            Currency total = p.subtotal;
            for (const auto& row : p.rows)
                total += row.second;
            EXPECT_EQ(shown(total), shown(p.total)) << "the subtotal and the rows against the total\n"
                                                    << pdf.toStdString();
            EXPECT_EQ(shown(p.total), shown(header("PSH_CHARGE")));
            // Each bill-level amount of the sale on a row of its own.
            ASSERT_EQ(p.rows.size(), bill.size()) << pdf.toStdString();
            for (size_t i = 0; i < bill.size(); ++i) {
                EXPECT_TRUE(p.rows[i].first.startsWith(bill[i].first)) << p.rows[i].first.toStdString();
                EXPECT_EQ(shown(p.rows[i].second), shown(bill[i].second)) << bill[i].first.toStdString();
            }
            EXPECT_TRUE(pdf.contains(kSellerTaxLine)) << pdf.toStdString();
            // The buyer's branch once, as stored: a line of its own, no label before it.
            const QStringList pdfLines = pdf.split(u'\n');
            EXPECT_EQ(std::count_if(pdfLines.cbegin(), pdfLines.cend(),
                                    [this](const QString& l) { return l.trimmed() == buyerBranch; }),
                      1)
                << pdf.toStdString();
            EXPECT_EQ(pdf.count(buyerBranch), 1) << pdf.toStdString();
            EXPECT_FALSE(pdf.contains(QStringLiteral("สาขา ") + buyerBranch)) << pdf.toStdString();
        }
    }

    QString buyerBranch;
};

TEST_P(DemoInvoiceTest, EveryDemoSaleReconcilesOnBothReportsForBothSaleLineKinds) {
    for (int kind : {0, 2}) {
        bool headOffice = kind == 0;
        for (const DemoSale& sale : kSales) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", sale " << sale.number);
            headOffice = !headOffice;
            ASSERT_NO_FATAL_FAILURE(
                readSale(sale, kind, 2, false,
                         headOffice ? QStringLiteral("สำนักงานใหญ่") : QStringLiteral("สาขาที่ 00002")));
            expectReconciled(sale, 2);
        }
    }
}

// The till's lines before the marketing discounts (line filter 1): the marketing discount gets a
// row of its own.
TEST_P(DemoInvoiceTest, TillLinesReconcileWithTheMarketingDiscount) {
    for (const DemoSale& sale : kSales) {
        SCOPED_TRACE(sale.number);
        ASSERT_NO_FATAL_FAILURE(readSale(sale, 0, 1));
        expectReconciled(sale, 1);
    }
}

TEST_P(DemoInvoiceTest, TheBillLevelRowsOfASaleWithEveryKindOfDiscountAndRounding) {
    // 1,142.30 of lines, 5 % off the bill, a coupon of 20, rounded down to 1,065.00.
    ASSERT_NO_FATAL_FAILURE(readSale(kSales[3], 0, 2));
    const TPageModel model = layout(QStringLiteral("A4"));
    ASSERT_EQ(model.pages.size(), 1u);
    QString missing;
    EXPECT_TRUE(zvtest::containsInOrder(model.pageTexts(0).join(u'\n'),
                                        {QStringLiteral("รวมเป็นเงิน"), QStringLiteral("1,142.30"),
                                         QStringLiteral("ส่วนลดท้ายบิล 5%"), QStringLiteral("-57.12"),
                                         QStringLiteral("คูปองส่วนลด"), QStringLiteral("-20.00"),
                                         QStringLiteral("ปัดเศษ"), QStringLiteral("-0.18"),
                                         QStringLiteral("จำนวนเงินรวมทั้งสิ้น"), QStringLiteral("1,065.00")},
                                        &missing))
        << missing.toStdString() << "\n"
        << model.pageTexts(0).join(u'\n').toStdString();
}

TEST_P(DemoInvoiceTest, TheSellerShowsItsOwnBranch) {
    ASSERT_NO_FATAL_FAILURE(readSale(kSales[0], 0, 2));
    for (const TCompanyInfo& seller : {company, [this] {
                                           TCompanyInfo head = company;
                                           head.Branch = QStringLiteral("สำนักงานใหญ่");
                                           return head;
                                       }()}) {
        report->Company = &seller;
        for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
            SCOPED_TRACE(name.toStdString() + " " + seller.Branch.toStdString());
            const QString pdf = printedPdfText(name, name + QStringLiteral("-seller.pdf"));
            EXPECT_TRUE(pdf.contains(QStringLiteral("เลขประจำตัวผู้เสียภาษีอากร 0105556123453 ") + seller.Branch))
                << pdf.toStdString();
            EXPECT_EQ(pdf.count(QStringLiteral("สำนักงานใหญ่")),
                      seller.Branch == QStringLiteral("สำนักงานใหญ่") ? 2 : 1)
                << "the buyer's head office, and the seller's only when it is one\n"
                << pdf.toStdString();
        }
    }
}

TEST_P(DemoInvoiceTest, ABuyerWithoutBranchGetsNoBranchLabel) {
    ASSERT_NO_FATAL_FAILURE(readSale(kSales[0], 0, 2, true));
    for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
        SCOPED_TRACE(name.toStdString());
        const TPageModel model = layout(name);
        for (const TPageItem& item : model.pages[0].items)
            EXPECT_NE(item.name, QStringLiteral("buyerBranch")) << item.text.toStdString();
        const QString pdf = printedPdfText(name, name + QStringLiteral("-person.pdf"));
        for (const QString& line : pdf.split(u'\n'))
            EXPECT_NE(line.trimmed(), QStringLiteral("สาขา")) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("นายสมชาย ใจงาม")));
    }
}

// Every text of the page header and of the goods lines fits its box at the font it is printed
// in, and no two texts of them overlap: the seller's lines stay clear of the title block, and
// the goods names and figures, the discount among them, stay in their columns.
TEST_P(DemoInvoiceTest, TheHeaderAndLineTextsFitTheirBoxesAndDoNotOverlap) {
    QPdfWriter device(file(QStringLiteral("measure.pdf")));
    device.setResolution(600);
    const double dotsPerMm = 600 / 25.4;
    for (const DemoSale& sale : kSales) {
        ASSERT_NO_FATAL_FAILURE(readSale(sale, 0, 2));
        for (const QString& name : {QStringLiteral("A4"), QStringLiteral("Half")}) {
            SCOPED_TRACE(name.toStdString() + " " + sale.number);
            const TPageModel model = layout(name);
            std::vector<const TPageItem*> texts;
            bool logo = false;
            for (const TPageItem& item : model.pages[0].items) {
                if (item.kind == TPageItemKind::Image) {
                    logo = true;
                    EXPECT_FALSE(QImage(item.imageFile).isNull()) << item.imageFile.toStdString();
                }
                if ((item.band != QStringLiteral("pageHeader") && item.band != QStringLiteral("detail")) ||
                    item.kind != TPageItemKind::Text || item.text.isEmpty())
                    continue;
                QFont font(item.font.family);
                font.setPointSizeF(item.font.size);
                font.setBold(item.font.bold);
                font.setHintingPreference(QFont::PreferNoHinting);
                const double width = QFontMetricsF(font, &device).horizontalAdvance(item.text) / dotsPerMm;
                EXPECT_LE(width, item.rect.width())
                    << item.name.toStdString() << ": " << item.text.toStdString();
                const QRectF used(item.align & Qt::AlignRight     ? item.rect.right() - width
                                  : item.align & Qt::AlignHCenter ? item.rect.center().x() - width / 2
                                                                  : item.rect.left(),
                                  item.rect.top(), std::min(width, item.rect.width()), item.rect.height());
                for (const TPageItem* other : texts) {
                    const QRectF o = other->rect;
                    EXPECT_FALSE(
                        used.adjusted(0.1, 0.1, -0.1, -0.1).intersects(o.adjusted(0.1, 0.1, -0.1, -0.1)))
                        << item.name.toStdString() << " runs into " << other->name.toStdString();
                }
                texts.push_back(&item);
            }
            EXPECT_TRUE(logo);
        }
    }
}

// The text-mode form prints the seller that the print dataset carries, not the form's
// placeholder parameters.
TEST_P(DemoInvoiceTest, TheTextModeFormPrintsTheRealSeller) {
    const QString savedExePath = ExePath;
    ExePath = env.programDir() + u'/';
    TPrepare01 prepare;
    prepare.Company = &company;
    QString error;
    const QString saleFile = file(QStringLiteral("PosData-4.cds"));
    ASSERT_TRUE(prepare.Prepare(db().conn(), QStringLiteral("2403"), 4, saleFile, QString(), error))
        << error.toStdString();
    auto ds = postest::loadFile(saleFile);
    ASSERT_GT(ds->RecordCount(), 0);
    TZFrmIntf intf;
    intf.Clear();
    EXPECT_TRUE(intf.LoadForm(env.programDir() + QStringLiteral("/FullTaxInv.frm")))
        << intf.LoadError().toStdString();
    TPrintLines lines;
    const TPrintOutcome r = intf.Fill(*ds, lines, 2, QString());
    ExePath = savedExePath;
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    QByteArray bytes;
    for (const QByteArray& l : lines)
        bytes += l;
    const QString job = zv::cp874::decode(bytes);
    for (const QString& seller : {company.ThaiCompanyName, company.ThaiAddress_1, company.ThaiAddress_2,
                                  company.ThaiAddress_3, company.TaxID, company.Branch}) {
        ASSERT_FALSE(seller.isEmpty());
        EXPECT_TRUE(job.contains(baseLevel(seller))) << baseLevel(seller).toStdString() << "\n"
                                                     << job.toStdString();
    }
    for (const QString& placeholder :
         {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("ที่อยู่บรรทัดที่ 1"), QStringLiteral("0000000000000")})
        EXPECT_FALSE(job.contains(baseLevel(placeholder))) << placeholder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoInvoiceTest, ::testing::Values(zvtest::Dialect::Sqlite),
                         zvtest::BackendNamer());

} // namespace
