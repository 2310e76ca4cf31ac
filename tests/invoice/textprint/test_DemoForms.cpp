// Whole jobs of the demo print forms on demo sales, byte for byte against golden files, and the
// same jobs through the private CUPS daemon.
//
// A golden file that differs is reported with the command that writes it afresh:
//   ZUVEL_UPDATE_GOLDEN=1 build/bin/test_invoice_textprint --gtest_filter='DemoForms*'

#include "../posdata/PosTestDb.h"
#include "CupsServer.h"
#include "SourceFiles.h"
#include "TextPrintFixture.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/Prepare01.h"
#include "invoice/sale/SaleLines.h"
#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"
#include "platform/core/DateTime.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"

#include <QDir>
#include <QFile>

using namespace textprint;

namespace {

class DemoForms : public postest::PosFixture {
protected:
    void SetUp() override {
        PosFixture::SetUp();
        savedExePath = ExePath;
        savedYearBase = YearBase;
        ExePath = env.programDir() + u'/';
        YearBase = 543;
        zv::setClock(
            std::make_shared<zv::FixedClock>(zv::EncodeDate(2024, 3, 20) + zv::EncodeTime(18, 45, 0, 0)));
        QDir().mkpath(env.programDir());
        for (const QString& name : {QStringLiteral("PrtParam.ini"), QStringLiteral("FullTaxInv.frm"),
                                    QStringLiteral("DailySales.frm")})
            ASSERT_TRUE(QFile::copy(zvtest::sourceFile(QStringLiteral("demo/") + name),
                                    env.programDir() + u'/' + name))
                << name.toStdString();
    }
    void TearDown() override {
        zv::setClock(nullptr);
        ExePath = savedExePath;
        YearBase = savedYearBase;
        PosFixture::TearDown();
    }

    // The printed lines of a demo sale of station pos-0001.
    std::unique_ptr<zv::TClientDataSet> sale(const QString& suffix, int key) {
        TPrepare01 p;
        QString error;
        const QString path = file(QStringLiteral("PosData-%1-%2.cds").arg(suffix).arg(key));
        EXPECT_TRUE(p.Prepare(db().conn(), suffix, key, path, QString(), error)) << error.toStdString();
        return postest::loadFile(path);
    }

    // The print dataset of a demo sale of station pos-0001 for the sale-line kind 0, completed
    // with a customer, the seller and the full number as the invoice program completes it.
    std::unique_ptr<zv::TClientDataSet> saleColumns(const QString& suffix, int key) {
        TPosDataIntf pos;
        QString error;
        std::int32_t first = 0;
        const QString printFile = file(QStringLiteral("FullTInv.cds")),
                      saleFile = file(QStringLiteral("PosData.cds"));
        EXPECT_TRUE(pos.CreatePrintStructure(db().conn(), suffix, printFile, first, error))
            << error.toStdString();
        EXPECT_TRUE(pos.ReadSaleLines(db().conn(), suffix, key, saleFile, 2, error)) << error.toStdString();
        TCompanyInfo seller;
        seller.ThaiCompanyName = QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด");
        seller.ThaiAddress_1 = QStringLiteral("เลขที่ 99/9 ถนนพระราม 4");
        seller.ThaiAddress_2 = QStringLiteral("แขวงคลองเตย เขตคลองเตย");
        seller.ThaiAddress_3 = QStringLiteral("กรุงเทพมหานคร");
        seller.TaxID = QStringLiteral("0105556123453");
        seller.Branch = QStringLiteral("สำนักงานใหญ่");
        TSaleLines lines;
        lines.Company = &seller;
        auto ds = std::make_unique<zv::TClientDataSet>(QStringLiteral("FullTInv"));
        EXPECT_TRUE(lines.BuildSaleLines(*ds, printFile, saleFile, first, zv::Currency::fromInt(7), 2, error))
            << error.toStdString();
        const std::pair<const char*, const char*> buyer[] = {{"ADDB_COMPANY", "ห้างหุ้นส่วนจำกัด เชียงใหม่วัสดุภัณฑ์"},
                                                             {"ADDB_BRANCH", "สาขาที่ 00001"},
                                                             {"ADDB_TAX_ID", "0503559004565"},
                                                             {"ADDB_ADDB_1", "เลขที่ 45 ถนนช้างคลาน"},
                                                             {"ADDB_ADDB_2", "ตำบลช้างคลาน"},
                                                             {"ADDB_ADDB_3", "อำเภอเมืองเชียงใหม่"},
                                                             {"ADDB_PROVINCE", "เชียงใหม่"},
                                                             {"ADDB_POST", "50100"},
                                                             {"PSH_TAX_INV", "IV256703/007"}};
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            for (const auto& [field, value] : buyer)
                ds->FieldByName(QLatin1String(field)).SetAsString(QString::fromUtf8(value));
            ds->Post();
        }
        ds->First();
        return ds;
    }

    // The lines of several sales in one dataset.
    std::unique_ptr<zv::TClientDataSet> day(const QString& suffix, std::initializer_list<int> keys) {
        std::unique_ptr<zv::TClientDataSet> all;
        for (int key : keys) {
            auto one = sale(suffix, key);
            if (!all) {
                all = std::make_unique<zv::TClientDataSet>();
                TZuvelDbPost::AddAllFieldDef(*one, *all);
                all->CreateDataSet();
            }
            for (one->First(); !one->Eof(); one->Next()) {
                QList<zv::TVariant> values;
                for (int i = 0; i < one->FieldCount(); ++i)
                    values << one->Field(i).Value();
                all->AppendRecord(values);
            }
        }
        return all;
    }

    QByteArray job(const QString& form, zv::TClientDataSet& ds) {
        TZFrmIntf intf;
        intf.Clear();
        EXPECT_TRUE(intf.LoadForm(env.programDir() + u'/' + form)) << intf.LoadError().toStdString();
        EXPECT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
        // The check before a print lets the demo forms through.
        EXPECT_EQ(intf.MissingFieldItem(ds), QString());
        TPrintLines lines;
        const TPrintOutcome r = intf.Fill(ds, lines, 2, QString());
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return Joined(lines);
    }

    void expectGolden(const QString& name, const QByteArray& bytes) {
        const QString path = zvtest::sourceFile(QStringLiteral("tests/invoice/textprint/golden/") + name);
        if (qEnvironmentVariableIntValue("ZUVEL_UPDATE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
            return;
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray golden = in.readAll();
        EXPECT_TRUE(bytes == golden)
            << name.toStdString() << " differs from the golden file (" << bytes.size() << " bytes, golden "
            << golden.size()
            << "); to write it afresh:\n  ZUVEL_UPDATE_GOLDEN=1 build/bin/test_invoice_textprint"
               " --gtest_filter='*DemoForms*'";
    }

    QString savedExePath;
    int savedYearBase = 0;
};

TEST_P(DemoForms, FullTaxInvoiceJobs) {
    // Plain goods; line discounts, a bill discount, a coupon and rounding; a member sale with
    // exempt goods, a member discount and rounding.
    for (int key : {1, 4, 5}) {
        auto ds = saleColumns(QStringLiteral("2403"), key);
        const QByteArray bytes = job(QStringLiteral("FullTaxInv.frm"), *ds);
        // Job start of the 9-pin profile, rows with CR LF, the end-of-job form feed.
        EXPECT_TRUE(bytes.startsWith(QByteArray("\x1B@\x1BR\x00\x1B\x33\x0A\x1B\x43\x00\x0B", 12))) << key;
        EXPECT_TRUE(bytes.endsWith("\r\n\x0C")) << key;
        EXPECT_EQ(bytes.count("\x0C"), 1) << "one page";
        expectGolden(QStringLiteral("FullTaxInv-2403-%1.prn").arg(key), bytes);
    }
}

TEST_P(DemoForms, FullTaxInvoiceOfManyLinesBreaksPages) {
    // Sale 4's three lines ten times over: 30 lines and the 8 rows under them, 28 body rows a page.
    auto ds = saleColumns(QStringLiteral("2403"), 4);
    auto many = std::make_unique<zv::TClientDataSet>();
    TZuvelDbPost::AddAllFieldDef(*ds, *many);
    many->CreateDataSet();
    for (int i = 0; i < 10; ++i) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QList<zv::TVariant> values;
            for (int f = 0; f < ds->FieldCount(); ++f)
                values << ds->Field(f).Value();
            many->AppendRecord(values);
        }
    }
    const QByteArray bytes = job(QStringLiteral("FullTaxInv.frm"), *many);
    EXPECT_EQ(bytes.count("\x0C"), 2) << "one form feed between the pages, one at the end of the job";
    EXPECT_TRUE(bytes.contains(QByteArray(zv::cp874::encode(QStringLiteral("หนา")) + QByteArray("     2"))));
    // The totals once, on the last page.
    const QByteArray total = "   11,423.00";
    EXPECT_EQ(bytes.count(total), 1);
    EXPECT_GT(bytes.indexOf(total), bytes.indexOf('\x0C'));
}

TEST_P(DemoForms, TheReceiptPrinterProfile) {
    // The daily report on the receipt printer: its own job start, LF line ends, a paper cut.
    QFile form(env.programDir() + QStringLiteral("/DailySales.frm"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    QByteArray text = form.readAll();
    form.close();
    text.replace("Feature=Epson LX-300", "Feature=Epson TM-U220");
    env.writeFile(QStringLiteral("program/Receipt.frm"), text);
    auto ds = sale(QStringLiteral("2403"), 1);
    const QByteArray bytes = job(QStringLiteral("Receipt.frm"), *ds);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1B@\x1Bt\x14\x1B\x33\x10", 8)));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\n\n\n\n\x1DVB\x00", 8)));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains('\x0C'));
}

TEST_P(DemoForms, DailySalesReport) {
    auto ds = day(QStringLiteral("2403"), {1, 2, 3, 4, 5});
    const QByteArray bytes = job(QStringLiteral("DailySales.frm"), *ds);
    EXPECT_TRUE(bytes.contains("20/03/2567")) << "the print date of the fixed clock";
    expectGolden(QStringLiteral("DailySales-2403.prn"), bytes);
}

TEST_P(DemoForms, TheJobReachesTheCupsQueueByteForByte) {
    const auto server = zvtest::cupsServerFromEnv();
    ASSERT_TRUE(server.has_value()) << "the private CUPS daemon is missing: run scripts/test";
    auto ds = saleColumns(QStringLiteral("2403"), 4);
    const QByteArray expected = job(QStringLiteral("FullTaxInv.frm"), *ds);

    zv::TCupsPrintSink cups(server->socket, 15000);
    TZFrmIntf intf;
    intf.SetPrintSink(&cups);
    intf.Clear();
    ASSERT_TRUE(intf.LoadForm(env.programDir() + QStringLiteral("/FullTaxInv.frm")));
    TPrintLines lines;
    ASSERT_TRUE(intf.Fill(*ds, lines, 2, QString()).ok);
    const TPrintOutcome printed = intf.Print(lines, QStringLiteral("rawq"), QString());
    ASSERT_TRUE(printed.ok) << printed.error.toStdString();
    EXPECT_TRUE(lines.isEmpty());
    const auto captured = zvtest::cupsCapturedJob(*server, printed.jobId);
    ASSERT_TRUE(captured.has_value());
    EXPECT_TRUE(*captured == expected) << captured->size() << " bytes, expected " << expected.size();

    // A queue whose device fails: the run reports it; the lines stay for another try. Every
    // print starts from a freshly loaded form, as in the invoice program (sums live until then).
    intf.Clear();
    ASSERT_TRUE(intf.LoadForm(env.programDir() + QStringLiteral("/FullTaxInv.frm")));
    ASSERT_TRUE(intf.Fill(*ds, lines, 2, QString()).ok);
    const TPrintOutcome failed = intf.Print(lines, QStringLiteral("failq"), QString());
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.sent);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("aborted"))) << failed.error.toStdString();
    EXPECT_EQ(Joined(lines), expected);
    // Mode 1 prints each document as it is laid out, titled by its group value.
    intf.Clear();
    ASSERT_TRUE(intf.LoadForm(env.programDir() + QStringLiteral("/FullTaxInv.frm")));
    const TPrintOutcome mode1 = intf.Fill(*ds, lines, 1, QStringLiteral("rawq"));
    ASSERT_TRUE(mode1.ok) << mode1.error.toStdString();
    EXPECT_EQ(zvtest::cupsCapturedJob(*server, mode1.jobId).value_or("<none>"), expected);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoForms, ::testing::Values(zvtest::Dialect::Sqlite), zvtest::BackendNamer());

} // namespace
