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
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class FInvReportCupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty()) << "no private CUPS daemon (CUPS_SERVER)";
        cupsDir = qEnvironmentVariable("ZUVEL_TEST_CUPS_DIR");
        ASSERT_FALSE(cupsDir.isEmpty()) << "no private CUPS daemon (ZUVEL_TEST_CUPS_DIR)";
        QDir().mkpath(env.programDir());
        env.writeFile(QStringLiteral("program/inv.json"), R"~({
          "table": {"fields": [{"name": "PSH_TAX_INV"}]},
          "bands": {"detail": {"height": 8, "items": [
            {"type": "text", "text": "ใบกำกับภาษีเลขที่", "width": 40, "height": 8},
            {"type": "field", "field": "PSH_TAX_INV", "x": 42, "width": 60, "height": 8}]}}
        })~");
        env.writeFile(QStringLiteral("program/ZFullInv.ini"),
                      "[Option]\nPrintTo=1\n[Report.A4]\nRptFile=inv.json\nPrinter=rawq\n"
                      "[Report.Fail]\nRptFile=inv.json\nPrinter=failq\n"
                      "[Report.Held]\nRptFile=inv.json\nPrinter=heldq\n");
        report = std::make_unique<TFInvReport>();
        // A job that ends is waited for until it ends, however long a loaded machine takes.
        report->MyCrpe.JobWaitMs = 60000;
        data.FieldDefs().Add(QStringLiteral("PSH_TAX_INV"), zv::ftString, 16);
        data.CreateDataSet();
        data.AppendRecord({QStringLiteral("IV256703/006")});
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
    QString cupsDir;
    zv::TClientDataSet data;
    std::unique_ptr<TFInvReport> report;
};

TEST_F(FInvReportCupsTest, InstalledPrintersComeFromCups) {
    QString rpt = QStringLiteral("inv.json"), cmd;
    EXPECT_TRUE(
        report->CheckReportSettings(1, QStringLiteral("Report.A4"), QStringLiteral("rawq"), rpt, cmd));
    rpt = QStringLiteral("inv.json");
    EXPECT_FALSE(
        report->CheckReportSettings(1, QStringLiteral("Report.A4"), QStringLiteral("nope"), rpt, cmd));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Report.A4 : ไม่พบเครื่องพิมพ์ nope")});
}

TEST_F(FInvReportCupsTest, InvoicePrintedOnTheQueue) {
    report->ReportName = QStringLiteral("A4");
    ASSERT_TRUE(report->ReadReportSettings());
    ASSERT_EQ(report->PrintReport(data, false), QString());
    const int job = report->MyCrpe.LastJob().jobId;
    EXPECT_EQ(report->MyCrpe.LastJob().state, QStringLiteral("completed"));
    const QString text = zvtest::pdfText(cupsDir + QStringLiteral("/out/rawq.bin.") + QString::number(job));
    EXPECT_TRUE(
        zvtest::containsInOrder(text, {QStringLiteral("ใบกำกับภาษีเลขที่"), QStringLiteral("IV256703/006")}))
        << text.toStdString();
}

TEST_F(FInvReportCupsTest, AbortedJobIsHandedBack) {
    report->ReportName = QStringLiteral("Fail");
    ASSERT_TRUE(report->ReadReportSettings());
    const QString error = report->PrintReport(data, false);
    EXPECT_TRUE(error.contains(QStringLiteral(" on failq was aborted"))) << error.toStdString();
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(FInvReportCupsTest, AJobLeftOnAStoppedQueueIsQueuedNotFailed) {
    report->ReportName = QStringLiteral("Held");
    ASSERT_TRUE(report->ReadReportSettings());
    // The stopped queue keeps the job however long the wait: a short one serves.
    const int wait = report->MyCrpe.JobWaitMs;
    report->MyCrpe.JobWaitMs = 500;
    EXPECT_EQ(report->PrintReport(data, false), QString());
    EXPECT_GT(report->QueuedJob.JobId, 0);
    EXPECT_EQ(report->QueuedJob.JobId, report->MyCrpe.LastJob().jobId);
    EXPECT_EQ(report->QueuedJob.Printer, QStringLiteral("heldq"));
    QProcess::execute(QStringLiteral("cancel"), {QString::number(report->QueuedJob.JobId)});
    // A completed job is not queued.
    report->ReportName = QStringLiteral("A4");
    ASSERT_TRUE(report->ReadReportSettings());
    report->MyCrpe.JobWaitMs = wait;
    ASSERT_EQ(report->PrintReport(data, false), QString());
    EXPECT_EQ(report->QueuedJob.JobId, 0);
}

} // namespace
