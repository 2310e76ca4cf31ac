// The demo reports (full tax invoice on A4 and on half a page) on demo sales: the page model of a
// one-line, a three-page and a Thai-named invoice, and the PDF read back with every item the
// Revenue Code asks of a full tax invoice, in reading order.

#include "PdfText.h"
#include "PosTestDb.h"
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

using namespace Qt::Literals::StringLiterals;
using namespace zv::report;
using postest::PosFixture;

namespace {

class OnePrinter : public TPrinterCatalog {
public:
    OnePrinter() { m_previous = SetPrinterCatalog(this); }
    ~OnePrinter() override { SetPrinterCatalog(m_previous); }
    QStringList Names() const override { return {u"office"_s}; }
    QString DefaultName() const override { return u"office"_s; }
    QPageSize DefaultPageSize(const QString&) const override { return QPageSize(QPageSize::A4); }

private:
    TPrinterCatalog* m_previous = nullptr;
};

const QString kInvoiceNo = u"IV256703/006"_s;

class DemoReportTest : public PosFixture {
protected:
    void SetUp() override {
        PosFixture::SetUp();
        QDir().mkpath(env.programDir());
        const QString demo = qEnvironmentVariable("ZUVEL_SOURCE_DIR") + u"/demo/reports/"_s;
        for (const QString& name : {u"FullInvA4.json"_s, u"FullInvHalf.json"_s})
            ASSERT_TRUE(QFile::copy(demo + name, env.programDir() + u'/' + name)) << name.toStdString();
        env.writeFile(u"program/ZFullInv.ini"_s,
                      "[Report]\n1=A4\n2=Half\n[Report.A4]\nRptFile=FullInvA4.json\nPaperSize=0\n"
                      "[Report.Half]\nRptFile=FullInvHalf.json\nPaperSize=0\n");
        report = std::make_unique<TFInvReport>();
        report->InstalledPrinters = [] {
            return QStringList{u"office"_s};
        };
        company.ThaiCompanyName = u"บริษัท สยามสุขใจ ค้าปลีก จำกัด"_s;
        company.ThaiAddress_1 = u"เลขที่ 99/9 ถนนพระราม 4"_s;
        company.ThaiAddress_2 = u"แขวงคลองเตย เขตคลองเตย"_s;
        company.ThaiAddress_3 = u"กรุงเทพมหานคร"_s;
        company.EngCompanyName = u"Siam Sukjai Retail Co., Ltd."_s;
        company.TaxID = u"0105556123453"_s;
        company.RegNo = u"0105556123456"_s;
        report->Company = &company;
        ZuvelUserName = u"สมศรี"_s;
    }
    void TearDown() override {
        ZuvelUserName.clear();
        PosFixture::TearDown();
    }

    // The print dataset of a demo sale of period 2403, with customer 101 and the full number, as
    // the main form completes it before printing.
    void readSale(const QString& number) {
        TPosDataIntf pos;
        QString error;
        std::int32_t first = 0;
        const QString printFile = file(u"FullTInv.cds"_s), saleFile = file(u"PosData.cds"_s);
        const int key = pos.GetSaleKey(db().conn(), u"2403"_s, number, error);
        ASSERT_GT(key, 0);
        ASSERT_TRUE(pos.CreatePrintStructure(db().conn(), u"2403"_s, printFile, first, error))
            << error.toStdString();
        ASSERT_TRUE(pos.ReadSaleLines(db().conn(), u"2403"_s, key, saleFile, 2, error))
            << error.toStdString();
        TSaleLines lines;
        ASSERT_TRUE(
            lines.BuildSaleLines(fullTInv, printFile, saleFile, first, zv::Currency::fromInt(7), 2, error))
            << error.toStdString();
        for (fullTInv.First(); !fullTInv.Eof(); fullTInv.Next()) {
            fullTInv.Edit();
            fullTInv.FieldByName(u"ADDB_COMPANY"_s).SetAsString(u"บริษัท ไทยพาณิชย์การค้า จำกัด"_s);
            fullTInv.FieldByName(u"ADDB_BRANCH"_s).SetAsString(u"สำนักงานใหญ่"_s);
            fullTInv.FieldByName(u"ADDB_TAX_ID"_s).SetAsString(u"0105548012346"_s);
            fullTInv.FieldByName(u"ADDB_ADDB_1"_s).SetAsString(u"เลขที่ 120 ถนนสีลม"_s);
            fullTInv.FieldByName(u"ADDB_ADDB_2"_s).SetAsString(u"แขวงสุริยวงศ์"_s);
            fullTInv.FieldByName(u"ADDB_ADDB_3"_s).SetAsString(u"เขตบางรัก"_s);
            fullTInv.FieldByName(u"ADDB_PROVINCE"_s).SetAsString(u"กรุงเทพมหานคร"_s);
            fullTInv.FieldByName(u"ADDB_POST"_s).SetAsString(u"10500"_s);
            fullTInv.FieldByName(u"PSH_TAX_INV"_s).SetAsString(kInvoiceNo);
            fullTInv.Post();
        }
        fullTInv.First();
    }

    // Keeps the first n rows, or repeats the first row up to n rows.
    void setRows(int n) {
        while (fullTInv.RecordCount() > n) {
            fullTInv.Last();
            fullTInv.Delete();
        }
        fullTInv.First();
        QList<zv::TVariant> values;
        for (int i = 0; i < fullTInv.FieldCount(); ++i)
            values << fullTInv.Field(i).Value();
        while (fullTInv.RecordCount() < n)
            fullTInv.AppendRecord(values);
    }

    TPageModel layout(const QString& reportName) {
        report->ReportName = reportName;
        EXPECT_TRUE(report->ReadReportSettings()) << messages.texts().join(u'\n').toStdString();
        report->OpenReport();
        report->AttachPrintData(fullTInv);
        report->SetReportParams();
        report->SetReportPrinter();
        TPageModel model;
        EXPECT_TRUE(report->MyCrpe.BuildPageModel(model));
        return model;
    }

    static QString text(const TPageModel& model, int page, const QString& name) {
        for (const TPageItem& item : model.pages.at(size_t(page)).items)
            if (item.name == name)
                return item.text;
        return u"<absent>"_s;
    }
    static QStringList texts(const TPageModel& model, int page, const QString& name) {
        QStringList out;
        for (const TPageItem& item : model.pages.at(size_t(page)).items)
            if (item.name == name)
                out << item.text;
        return out;
    }
    QString money(const char* field) const {
        return zv::FormatCurr(u"#,##0.00"_s, fullTInv.FieldByName(QString::fromLatin1(field)).AsCurrency());
    }
    QString saleDate() const {
        return ZuvelDate->ShowDate(fullTInv.FieldByName(u"PSH_DATE"_s).AsDateTime(), 543);
    }

    // What a full tax invoice must show, in reading order.
    QStringList requiredItems() const {
        return {company.ThaiCompanyName,
                u"เลขที่ 99/9 ถนนพระราม 4 แขวงคลองเตย เขตคลองเตย กรุงเทพมหานคร"_s,
                u"เลขประจำตัวผู้เสียภาษีอากร 0105556123453 สำนักงานใหญ่"_s,
                u"ใบกำกับภาษี"_s,
                u"บริษัท ไทยพาณิชย์การค้า จำกัด"_s,
                u"เลขที่ 120 ถนนสีลม แขวงสุริยวงศ์"_s,
                u"เขตบางรัก กรุงเทพมหานคร 10500"_s,
                u"เลขประจำตัวผู้เสียภาษีอากร 0105548012346"_s,
                u"สาขา สำนักงานใหญ่"_s,
                kInvoiceNo,
                saleDate(),
                fullTInv.FieldByName(u"PSD_SHOW_SKUNAME"_s).AsString(),
                money("PSD_SHOW_UNET"),
                money("PSH_VAT_GOODS"),
                money("PSH_VAT_APX"),
                money("PSH_CHARGE"),
                ZuvelMoney->ThaiNote(fullTInv.FieldByName(u"PSH_CHARGE"_s).AsCurrency())};
    }

    OnePrinter printer;
    zvtest::DialogAnswerer dialogs;
    TCompanyInfo company;
    zv::TClientDataSet fullTInv{u"FullTInv"_s};
    std::unique_ptr<TFInvReport> report;
};

TEST_P(DemoReportTest, OneLineInvoiceOnOnePage) {
    readSale(u"000100000001"_s);
    setRows(1);
    for (const QString& name : {u"A4"_s, u"Half"_s}) {
        SCOPED_TRACE(name.toStdString());
        const TPageModel model = layout(name);
        ASSERT_EQ(model.pages.size(), 1u);
        EXPECT_EQ(model.paper().toSize(), name == u"A4"_s ? QSize(210, 297) : QSize(210, 148));
        EXPECT_EQ(text(model, 0, u"title"_s), u"ใบกำกับภาษี / ใบเสร็จรับเงิน"_s);
        EXPECT_EQ(text(model, 0, u"sellerName"_s), company.ThaiCompanyName);
        EXPECT_EQ(text(model, 0, u"buyerName"_s), u"บริษัท ไทยพาณิชย์การค้า จำกัด"_s);
        EXPECT_EQ(text(model, 0, u"invoiceNo"_s), kInvoiceNo);
        EXPECT_EQ(text(model, 0, u"invoiceDate"_s), saleDate());
        EXPECT_TRUE(saleDate().endsWith(u"/2567"_s)) << "Buddhist year";
        EXPECT_EQ(texts(model, 0, u"lineNo"_s), QStringList{u"1"_s});
        EXPECT_EQ(text(model, 0, u"vat"_s), money("PSH_VAT_APX"));
        EXPECT_EQ(text(model, 0, u"total"_s), money("PSH_CHARGE"));
        EXPECT_EQ(text(model, 0, u"vatLabel"_s), u"ภาษีมูลค่าเพิ่ม 7%"_s);
        EXPECT_EQ(text(model, 0, u"issuer"_s), u"ผู้ออกเอกสาร สมศรี"_s);
        EXPECT_EQ(text(model, 0, u"pageNo"_s), u"หน้า 1 / 1"_s);
        EXPECT_EQ(text(model, 0, u"footerInvoiceNo"_s), u"<absent>"_s);
        const QString words = text(model, 0, u"amountInWords"_s);
        EXPECT_TRUE(words.startsWith(u'(') && words.endsWith(u")"_s)) << words.toStdString();
        QString missing;
        EXPECT_TRUE(zvtest::containsInOrder(
            model.pageTexts(0).join(u'\n'),
            {company.ThaiCompanyName, u"ใบกำกับภาษี / ใบเสร็จรับเงิน"_s, u"บริษัท ไทยพาณิชย์การค้า จำกัด"_s, kInvoiceNo,
             saleDate(), u"สาขา สำนักงานใหญ่"_s, fullTInv.FieldByName(u"PSD_SHOW_SKUNAME"_s).AsString(), words,
             money("PSH_CHARGE")},
            &missing))
            << missing.toStdString();
        for (const TPageItem& item : model.pages[0].items)
            EXPECT_LE(item.rect.bottom(), model.paper().height()) << item.name.toStdString();
    }
}

TEST_P(DemoReportTest, ManyLinesRepeatThePageHeaderAndTotalOnTheLastPage) {
    readSale(u"000100000001"_s);
    setRows(80);
    const TPageModel model = layout(u"A4"_s);
    ASSERT_EQ(model.pages.size(), 3u);
    int line = 0;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(text(model, p, u"title"_s), u"ใบกำกับภาษี / ใบเสร็จรับเงิน"_s);
        EXPECT_EQ(text(model, p, u"invoiceNo"_s), kInvoiceNo);
        EXPECT_EQ(text(model, p, u"buyerName"_s), u"บริษัท ไทยพาณิชย์การค้า จำกัด"_s);
        EXPECT_EQ(text(model, p, u"pageNo"_s), u"หน้า %1 / 3"_s.arg(p + 1));
        EXPECT_EQ(text(model, p, u"footerInvoiceNo"_s), u"เลขที่ "_s + kInvoiceNo);
        EXPECT_EQ(texts(model, p, u"total"_s).size(), p == 2 ? 1 : 0);
        EXPECT_EQ(texts(model, p, u"amountInWords"_s).size(), p == 2 ? 1 : 0);
        for (const QString& n : texts(model, p, u"lineNo"_s))
            EXPECT_EQ(n, QString::number(++line));
    }
    EXPECT_EQ(line, 80);

    const TPageModel half = layout(u"Half"_s);
    EXPECT_GT(half.pages.size(), 3u);
    EXPECT_EQ(texts(half, int(half.pages.size()) - 1, u"total"_s).size(), 1u);
}

TEST_P(DemoReportTest, ThaiNamesWithStackedMarksAreKept) {
    readSale(u"000100000001"_s);
    setRows(3);
    const QStringList names{u"น้ำปลาแท้ตราปั้นจิ๋ว"_s, u"กุ้งแห้งชั้นดี ผู้ใหญ่ลี้"_s, u"ที่นี่ไม่มีน้ำแข็ง"_s};
    int i = 0;
    for (fullTInv.First(); !fullTInv.Eof(); fullTInv.Next()) {
        fullTInv.Edit();
        fullTInv.FieldByName(u"PSD_SHOW_SKUNAME"_s).SetAsString(names.at(i++));
        fullTInv.FieldByName(u"ADDB_COMPANY"_s).SetAsString(u"ห้างหุ้นส่วนจำกัด ผู้ใหญ่ปั้นน้ำ"_s);
        fullTInv.Post();
    }
    const TPageModel model = layout(u"A4"_s);
    EXPECT_EQ(texts(model, 0, u"goods"_s), names);
    EXPECT_EQ(text(model, 0, u"buyerName"_s), u"ห้างหุ้นส่วนจำกัด ผู้ใหญ่ปั้นน้ำ"_s);

    report->Settings.PrintTo = 2;
    zv::DialogAnswer answer;
    answer.result = zv::mrOk;
    answer.fileName = file(u"thai.pdf"_s);
    dialogs.answer(answer);
    ASSERT_EQ(report->PrintReport(fullTInv, false), QString());
    const QString pdf = zvtest::pdfText(file(u"thai.pdf"_s));
    QString missing;
    EXPECT_TRUE(zvtest::containsInOrder(pdf, QStringList{u"ห้างหุ้นส่วนจำกัด ผู้ใหญ่ปั้นน้ำ"_s} + names, &missing))
        << missing.toStdString() << "\n"
        << pdf.toStdString();
}

TEST_P(DemoReportTest, PdfOfADemoSaleHoldsEveryRequiredItemInReadingOrder) {
    readSale(u"000100000001"_s);
    for (const QString& name : {u"A4"_s, u"Half"_s}) {
        SCOPED_TRACE(name.toStdString());
        report->ReportName = name;
        ASSERT_TRUE(report->ReadReportSettings());
        report->Settings.PrintTo = 2;
        zv::DialogAnswer answer;
        answer.result = zv::mrOk;
        answer.fileName = file(name + u".pdf"_s);
        dialogs.answer(answer);
        ASSERT_EQ(report->PrintReport(fullTInv, false), QString());
        const QString pdf = zvtest::pdfText(answer.fileName);
        ASSERT_FALSE(pdf.isEmpty()) << "pdftotext gave nothing";
        QString missing;
        EXPECT_TRUE(zvtest::containsInOrder(pdf, requiredItems(), &missing))
            << "missing " << missing.toStdString() << " in\n"
            << pdf.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoReportTest, ::testing::Values(zvtest::Dialect::Sqlite),
                         zvtest::BackendNamer());

} // namespace
