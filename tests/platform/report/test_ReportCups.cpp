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

using namespace zv::report;

namespace {

// The smallest report that still prints something: one string field NAME, a Thai title in the page
// header and NAME in each detail row. QueueListedAndJobCompleted expects both strings back, title
// first, in the PDF that the queue captured.
const char* const kReport = R"~({
  "title": "CUPS test",
  "table": {"fields": [{"name": "NAME"}]},
  "bands": {
    "pageHeader": {"height": 10, "items": [{"type": "text", "text": "ใบกำกับภาษี", "width": 80, "height": 10}]},
    "detail": {"height": 8, "items": [{"type": "field", "field": "NAME", "width": 120, "height": 8}]}
  }
})~";

// Each test gets one dataset with a single Thai record, a report file in a temporary folder and
// printer output. The two environment variables are checked before anything else, because a fatal
// failure in SetUp keeps gtest from running the test body.
class CupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        cupsDir = qEnvironmentVariable("ZUVEL_TEST_CUPS_DIR");
        ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty()) << "no private CUPS daemon (CUPS_SERVER)";
        ASSERT_FALSE(cupsDir.isEmpty()) << "no private CUPS daemon (ZUVEL_TEST_CUPS_DIR)";
        // The field is defined before CreateDataSet so that the record added next has a NAME
        // column to fill.
        data.FieldDefs().Add(QStringLiteral("NAME"), zv::ftString, 100);
        data.CreateDataSet();
        data.AppendRecord({QStringLiteral("ผู้ใหญ่ปั้นน้ำ")});
        // writeFile returns the path of the file it wrote, and that path is what the engine opens.
        engine.SetReportName(env.writeFile(QStringLiteral("cups.json"), QByteArray(kReport)));
        engine.SetTableDataSet(0, &data);
        engine.Output = TCrpeOutput::toPrinter;
    }

    // Runs a CUPS command-line tool and reports success only if it ends within 10 seconds with
    // exit code 0. A tool that hangs or fails returns false, which only the ASSERTed calls turn
    // into a test failure.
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

// The queue rawq has to show up in the printer catalog, and a job sent to it has to be reported as
// ok, completed and given a positive id.
TEST_F(CupsPrintTest, QueueListedAndJobCompleted) {
    EXPECT_TRUE(PrinterCatalog().Names().contains(QStringLiteral("rawq")));
    engine.Printer.Name = QStringLiteral("rawq");
    ASSERT_TRUE(engine.Execute());
    const TJobOutcome& job = engine.LastJob();
    EXPECT_TRUE(job.ok);
    EXPECT_EQ(job.state, QStringLiteral("completed"));
    ASSERT_GT(job.jobId, 0);
    // The test expects the daemon to write each job on rawq to out/rawq.bin.<job id> under the
    // CUPS folder; for job id 7 that is <dir>/out/rawq.bin.7.
    const QString captured = cupsDir + QStringLiteral("/out/rawq.bin.") + QString::number(job.jobId);
    QFile f(captured);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << captured.toStdString();
    EXPECT_TRUE(f.read(5) == "%PDF-") << "the job is the PDF of the pages";
    const QString text = zvtest::pdfText(captured);
    EXPECT_TRUE(zvtest::containsInOrder(text, {QStringLiteral("ใบกำกับภาษี"), QStringLiteral("ผู้ใหญ่ปั้นน้ำ")}))
        << text.toStdString();
}

// A job that CUPS aborts on failq has to surface as an EReportError, not a true return. LastJob
// still records the aborted state after the throw.
TEST_F(CupsPrintTest, AbortedJobIsAnError) {
    engine.Printer.Name = QStringLiteral("failq");
    try {
        engine.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The print job "))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral(" on failq was aborted"))) << e.what();
    }
    EXPECT_EQ(engine.LastJob().state, QStringLiteral("aborted"));
}

// On heldq the job never leaves the pending state. JobWaitMs limits how long Execute waits before
// returning, and such a job counts as ok and queued rather than as an error.
TEST_F(CupsPrintTest, PendingJobOnAStoppedQueueIsQueued) {
    engine.Printer.Name = QStringLiteral("heldq");
    engine.JobWaitMs = 1000;
    ASSERT_TRUE(engine.Execute());
    EXPECT_TRUE(engine.LastJob().ok);
    EXPECT_TRUE(engine.LastJob().queued) << "on the queue, not printed";
    EXPECT_EQ(engine.LastJob().state, QStringLiteral("pending"));
    EXPECT_TRUE(QueuedJobText(engine.LastJob(), QStringLiteral("heldq"))
                    .contains(QStringLiteral("job %1 is queued on heldq").arg(engine.LastJob().jobId)));
    // Cancelling the job keeps it from staying on heldq after the test ends.
    run(QStringLiteral("cancel"), {QString::number(engine.LastJob().jobId)});
}

TEST_F(CupsPrintTest, RejectingQueueIsAnError) {
    // A queue of this test only, so no other test sees it refuse jobs.
    const QString queue = QStringLiteral("zvreport_reject");
    // lpadmin -p creates the queue, -E enables it and -v gives it a capture device under the
    // test's CUPS folder. cupsreject then makes the queue refuse new jobs.
    ASSERT_TRUE(run(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("capture:") + cupsDir + QStringLiteral("/out/reject.bin")}));
    ASSERT_TRUE(run(QStringLiteral("cupsreject"), {queue}));
    engine.Printer.Name = queue;
    try {
        engine.Execute();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The printer zvreport_reject did not accept the print job"));
    }
    // Removes the queue again so it does not outlive this test.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
}

} // namespace
