// Printing through QPrinter to the private CUPS daemon of the test run (CUPS_SERVER and
// ZUVEL_TEST_CUPS_DIR, set by the test command): the job's outcome is asked from CUPS, so a job
// that aborts or that the queue refuses is an error, not a silent success.

#include "PdfText.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/ReportEngine.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace zv::report;

namespace {

const char* const kReport = R"~({
  "title": "CUPS test",
  "table": {"fields": [{"name": "NAME"}]},
  "bands": {
    "pageHeader": {"height": 10, "items": [{"type": "text", "text": "ใบกำกับภาษี", "width": 80, "height": 10}]},
    "detail": {"height": 8, "items": [{"type": "field", "field": "NAME", "width": 120, "height": 8}]}
  }
})~";

class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        cupsDir = qEnvironmentVariable("ZUVEL_TEST_CUPS_DIR");
        ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty()) << "no private CUPS daemon (CUPS_SERVER)";
        ASSERT_FALSE(cupsDir.isEmpty()) << "no private CUPS daemon (ZUVEL_TEST_CUPS_DIR)";
        data.FieldDefs().Add(u"NAME"_s, zv::ftString, 100);
        data.CreateDataSet();
        data.AppendRecord({u"ผู้ใหญ่ปั้นน้ำ"_s});
        engine.SetReportName(env.writeFile(u"cups.json"_s, QByteArray(kReport)));
        engine.SetTableDataSet(0, &data);
        engine.Output = TCrpeOutput::toPrinter;
    }

    static bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }

    zvtest::TempEnv env;
    QString cupsDir;
    zv::TClientDataSet data;
    TReportEngine engine;
};

TEST_F(CupsPrintTest, QueueListedAndJobCompleted) {
    EXPECT_TRUE(PrinterCatalog().Names().contains(u"rawq"_s));
    engine.Printer.Name = u"rawq"_s;
    ASSERT_TRUE(engine.Execute());
    const TJobOutcome& job = engine.LastJob();
    EXPECT_TRUE(job.ok);
    EXPECT_EQ(job.state, u"completed"_s);
    ASSERT_GT(job.jobId, 0);
    const QString captured = cupsDir + u"/out/rawq.bin."_s + QString::number(job.jobId);
    QFile f(captured);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << captured.toStdString();
    EXPECT_TRUE(f.read(5) == "%PDF-") << "the job is the PDF of the pages";
    const QString text = zvtest::pdfText(captured);
    EXPECT_TRUE(zvtest::containsInOrder(text, {u"ใบกำกับภาษี"_s, u"ผู้ใหญ่ปั้นน้ำ"_s})) << text.toStdString();
}

TEST_F(CupsPrintTest, AbortedJobIsAnError) {
    engine.Printer.Name = u"failq"_s;
    try {
        engine.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().startsWith(u"The print job "_s)) << e.what();
        EXPECT_TRUE(e.Message().contains(u" on failq was aborted"_s)) << e.what();
    }
    EXPECT_EQ(engine.LastJob().state, u"aborted"_s);
}

TEST_F(CupsPrintTest, PendingJobOnAStoppedQueueIsQueued) {
    engine.Printer.Name = u"heldq"_s;
    engine.JobWaitMs = 1000;
    ASSERT_TRUE(engine.Execute());
    EXPECT_TRUE(engine.LastJob().ok);
    EXPECT_EQ(engine.LastJob().state, u"pending"_s);
    run(u"cancel"_s, {QString::number(engine.LastJob().jobId)});
}

TEST_F(CupsPrintTest, RejectingQueueIsAnError) {
    // A queue of this test only, so no other test sees it refuse jobs.
    const QString queue = u"zvreport_reject"_s;
    ASSERT_TRUE(run(u"lpadmin"_s,
                    {u"-p"_s, queue, u"-E"_s, u"-v"_s, u"capture:"_s + cupsDir + u"/out/reject.bin"_s}));
    ASSERT_TRUE(run(u"cupsreject"_s, {queue}));
    engine.Printer.Name = queue;
    try {
        engine.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), u"The printer zvreport_reject did not accept the print job"_s);
    }
    run(u"lpadmin"_s, {u"-x"_s, queue});
}

} // namespace
