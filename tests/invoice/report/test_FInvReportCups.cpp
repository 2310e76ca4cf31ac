// Report selection against the private CUPS daemon of the test run: the installed printers come
// from CUPS, and an invoice printed through the report engine reaches the queue, while a job
// that aborts is handed back as the engine's error for the caller to show.

#include "DialogRecorder.h"
#include "PdfText.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "invoice/report/FInvReport.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class FInvReportCupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty()) << "no private CUPS daemon (CUPS_SERVER)";
        cupsDir = qEnvironmentVariable("ZUVEL_TEST_CUPS_DIR");
        ASSERT_FALSE(cupsDir.isEmpty()) << "no private CUPS daemon (ZUVEL_TEST_CUPS_DIR)";
        QDir().mkpath(env.programDir());
        env.writeFile(u"program/inv.json"_s, R"~({
          "table": {"fields": [{"name": "PSH_TAX_INV"}]},
          "bands": {"detail": {"height": 8, "items": [
            {"type": "text", "text": "ใบกำกับภาษีเลขที่", "width": 40, "height": 8},
            {"type": "field", "field": "PSH_TAX_INV", "x": 42, "width": 60, "height": 8}]}}
        })~");
        env.writeFile(u"program/ZFullInv.ini"_s,
                      "[Option]\nPrintTo=1\n[Report.A4]\nRptFile=inv.json\nPrinter=rawq\n"
                      "[Report.Fail]\nRptFile=inv.json\nPrinter=failq\n");
        report = std::make_unique<TFInvReport>();
        data.FieldDefs().Add(u"PSH_TAX_INV"_s, zv::ftString, 16);
        data.CreateDataSet();
        data.AppendRecord({u"IV256703/006"_s});
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
    QString cupsDir;
    zv::TClientDataSet data;
    std::unique_ptr<TFInvReport> report;
};

TEST_F(FInvReportCupsTest, InstalledPrintersComeFromCups) {
    QString rpt = u"inv.json"_s, cmd;
    EXPECT_TRUE(report->CheckReportSettings(1, u"Report.A4"_s, u"rawq"_s, rpt, cmd));
    rpt = u"inv.json"_s;
    EXPECT_FALSE(report->CheckReportSettings(1, u"Report.A4"_s, u"nope"_s, rpt, cmd));
    EXPECT_EQ(messages.texts(), QStringList{u"Report.A4 : ไม่พบเครื่องพิมพ์ nope"_s});
}

TEST_F(FInvReportCupsTest, InvoicePrintedOnTheQueue) {
    report->ReportName = u"A4"_s;
    ASSERT_TRUE(report->ReadReportSettings());
    ASSERT_EQ(report->PrintReport(data, false), QString());
    const int job = report->MyCrpe.LastJob().jobId;
    EXPECT_EQ(report->MyCrpe.LastJob().state, u"completed"_s);
    const QString text = zvtest::pdfText(cupsDir + u"/out/rawq.bin."_s + QString::number(job));
    EXPECT_TRUE(zvtest::containsInOrder(text, {u"ใบกำกับภาษีเลขที่"_s, u"IV256703/006"_s})) << text.toStdString();
}

TEST_F(FInvReportCupsTest, AbortedJobIsHandedBack) {
    report->ReportName = u"Fail"_s;
    ASSERT_TRUE(report->ReadReportSettings());
    const QString error = report->PrintReport(data, false);
    EXPECT_TRUE(error.contains(u" on failq was aborted"_s)) << error.toStdString();
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
