// Whole jobs of the demo print forms on demo sales, byte for byte against golden files, and the
// same jobs through the private CUPS daemon.
//
// A golden file that differs is reported with the command that writes it afresh:
//   ZUVEL_UPDATE_GOLDEN=1 build/bin/test_invoice_textprint --gtest_filter='DemoForms*'

#include "../posdata/PosTestDb.h"
#include "CupsServer.h"
#include "SourceFiles.h"
#include "TextPrintFixture.h"
#include "invoice/sale/Prepare01.h"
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
    // Plain goods; line discounts and a bill discount; a member sale with till texts.
    for (int key : {1, 4, 5}) {
        auto ds = sale(QStringLiteral("2403"), key);
        const QByteArray bytes = job(QStringLiteral("FullTaxInv.frm"), *ds);
        // Job start of the 9-pin profile, rows with CR LF, the end-of-job form feed.
        EXPECT_TRUE(bytes.startsWith(QByteArray("\x1B@\x1BR\x00\x1B\x33\x0A\x1B\x43\x00\x0B", 12))) << key;
        EXPECT_TRUE(bytes.endsWith("\r\n\x0C")) << key;
        expectGolden(QStringLiteral("FullTaxInv-2403-%1.prn").arg(key), bytes);
    }
}

TEST_P(DemoForms, FullTaxInvoiceOfManyLinesBreaksPages) {
    // Sale 5 has 21 printed lines: two pages of 14 body rows at most, a form feed between them.
    auto ds = sale(QStringLiteral("2403"), 5);
    const QByteArray bytes = job(QStringLiteral("FullTaxInv.frm"), *ds);
    EXPECT_EQ(bytes.count("\x0C"), 2) << "one form feed between the pages, one at the end of the job";
    EXPECT_TRUE(bytes.contains(QByteArray(zv::cp874::encode(QStringLiteral("หนา")) + QByteArray("     2"))));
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
    auto ds = sale(QStringLiteral("2403"), 4);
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
