/*
 * Tests the raw print path: a path sink that writes job bytes straight to a file or device, a CUPS
 * sink that submits them to a queue through a given server socket, and a dispatcher that picks one
 * of the two by the printer name. The first group needs no CUPS server. It checks file output, how
 * failures are reported, the routing rule and the default printer taken from LPDEST and then
 * PRINTER. The CupsDaemon fixture needs a private daemon named by the environment. It checks that
 * a raw queue receives every byte, and how failed, held, unknown and rejecting queues are
 * reported.
 */
#include "CupsServer.h"
#include "TempEnv.h"
#include "platform/print/RawPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zv;

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so an expected job and a
// missing file stay apart in a failing comparison.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every byte value, control strings and code-page-874 Thai included.
QByteArray JobBytes() {
    // The job starts with a 5-byte control prefix and then every value from 0 to 255, the zero
    // byte included. A sink that stopped at a zero byte or changed any byte would fail the
    // comparison.
    QByteArray bytes("\x1B@\x1B\x33\x18");
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    // With the 6-byte tail, ending in CR LF and a form feed, the whole job is 5 + 256 + 6 = 267
    // bytes.
    return bytes + "\xE4\xB7\xC2\r\n\x0C";
}

TEST(PathPrinter, WritesTheJobBytes) {
    zvtest::TempEnv env;
    const QString path = env.path(QStringLiteral("lp0"));
    TPathPrintSink sink;
    const RawPrintResult first = sink.PrintRaw(path, QStringLiteral("Zfrmintf - 1"), JobBytes());
    EXPECT_TRUE(first.ok()) << first.errorText.toStdString();
    EXPECT_EQ(first.errorText, QString());
    EXPECT_EQ(ReadBytes(path), JobBytes());

    // The second job goes to the same path with a shorter payload. Reading back exactly "second
    // job" shows the path is truncated, not appended to and not overwritten only in part.
    const RawPrintResult second = sink.PrintRaw(path, QStringLiteral("B"), QByteArray("second job"));
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(ReadBytes(path), QByteArray("second job"));
}

// Each of the three paths cannot be opened for writing: one lies below a regular file, one is the
// temp root folder itself, one is under folders that do not exist. Each must give PrinterNotFound
// with the path named in errorText.
TEST(PathPrinter, UnwritablePathIsReported) {
    zvtest::TempEnv env;
    const QString blocker = env.writeFile(QStringLiteral("plainfile"), "x");
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"parent_is_a_file", blocker + QStringLiteral("/lp0")},
        {"a_folder", env.root()},
        {"missing_folder", env.path(QStringLiteral("no/such/dir/lp0"))},
    };
    TPathPrintSink sink;
    for (const Case& c : cases) {
        const RawPrintResult r = sink.PrintRaw(c.path, QStringLiteral("job"), QByteArray("data"));
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.status, RawPrintStatus::PrinterNotFound) << c.name;
        EXPECT_TRUE(r.errorText.contains(c.path)) << c.name << ": " << r.errorText.toStdString();
    }
    // The blocker keeps its single byte, so a failed job neither wrote into it nor replaced it.
    EXPECT_EQ(ReadBytes(blocker), QByteArray("x"));
}

// Records the jobs it gets.
class FakeSink : public TRawPrintSink {
public:
    // Holds a reference to a log that both sinks of one dispatcher share, so the test sees which
    // sink took a job; the log must outlive the sink.
    explicit FakeSink(QStringList& log, QString tag) : m_log(log), m_tag(std::move(tag)) {}
    RawPrintResult PrintRaw(const QString& printerName, const QString& jobTitle,
                            const QByteArray& data) override {
        // Each job becomes "tag:printer:title:data". For example, tag "cups", printer "Office",
        // title "T" and data "d" give "cups:Office:T:d".
        m_log << m_tag + u':' + printerName + u':' + jobTitle + u':' + QString::fromLatin1(data);
        RawPrintResult r;
        r.status = RawPrintStatus::Ok;
        return r;
    }

private:
    QStringList& m_log;
    QString m_tag;
};

// The cases show the routing rule. An absolute path goes to the path sink. Any other name goes to
// CUPS, a relative name holding a slash included. An empty name is first replaced by the default
// printer, here PRINTER because LPDEST is empty.
TEST(Dispatcher, PathsGoToThePathSinkOtherNamesToCups) {
    zvtest::TempEnv env;
    env.setEnv("LPDEST", QString());
    env.setEnv("PRINTER", QStringLiteral("/dev/usb/lp9"));
    struct Case {
        QString printer;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/usb/lp0"), QStringLiteral("path:/dev/usb/lp0:T:d")},
        {QStringLiteral("/tmp/out.prn"), QStringLiteral("path:/tmp/out.prn:T:d")},
        {QStringLiteral("EPSON LQ-300"), QStringLiteral("cups:EPSON LQ-300:T:d")},
        {QStringLiteral("relative/file"), QStringLiteral("cups:relative/file:T:d")},
        {QString(), QStringLiteral("path:/dev/usb/lp9:T:d")}, // the default printer
    };
    for (const Case& c : cases) {
        QStringList log;
        // The first sink passed is the CUPS one and the second the path one. A fresh log and
        // dispatcher per case keep each case to a single entry.
        TRawPrintDispatcher dispatcher(std::make_unique<FakeSink>(log, QStringLiteral("cups")),
                                       std::make_unique<FakeSink>(log, QStringLiteral("path")));
        EXPECT_TRUE(dispatcher.PrintRaw(c.printer, QStringLiteral("T"), QByteArray("d")).ok());
        EXPECT_EQ(log, QStringList{c.expected});
    }
}

// LPDEST wins over PRINTER, and an empty LPDEST falls through to PRINTER.
TEST(Dispatcher, DefaultPrinterFromTheEnvironment) {
    zvtest::TempEnv env;
    env.setEnv("LPDEST", QStringLiteral("Kitchen"));
    env.setEnv("PRINTER", QStringLiteral("Office"));
    EXPECT_EQ(DefaultPrinterName(), QStringLiteral("Kitchen"));
    env.setEnv("LPDEST", QString());
    EXPECT_EQ(DefaultPrinterName(), QStringLiteral("Office"));

    // The free PrintRawJob with an empty name prints to the default printer; since PRINTER now
    // holds an absolute path, the bytes land in that file.
    const QString out = env.path(QStringLiteral("default.prn"));
    env.setEnv("PRINTER", out);
    EXPECT_TRUE(PrintRawJob(QString(), QStringLiteral("title"), QByteArray("to the default")).ok());
    EXPECT_EQ(ReadBytes(out), QByteArray("to the default"));
}

TEST(Dispatcher, InstalledSinkTakesTheJobsUntilRemoved) {
    zvtest::TempEnv env;
    const QString out = env.path(QStringLiteral("real.prn"));
    QStringList log;
    FakeSink fake(log, QStringLiteral("fake"));
    // SetRawPrintSink returns the sink it replaced, null when none was installed.
    TRawPrintSink* previous = SetRawPrintSink(&fake);
    EXPECT_EQ(previous, nullptr);
    EXPECT_TRUE(PrintRawJob(out, QStringLiteral("t"), QByteArray("x")).ok());
    EXPECT_EQ(SetRawPrintSink(previous), &fake);
    EXPECT_EQ(log, QStringList{QStringLiteral("fake:") + out + QStringLiteral(":t:x")});
    // While the fake is installed it takes the job and no file is written. After the previous
    // value is put back, the next job reaches the file again.
    EXPECT_EQ(ReadBytes(out), QByteArray("<missing>"));
    EXPECT_TRUE(PrintRawJob(out, QStringLiteral("t"), QByteArray("y")).ok());
    EXPECT_EQ(ReadBytes(out), QByteArray("y"));
}

TEST(Cups, NoServerIsAReportedFailure) {
    zvtest::TempEnv env;
    const QString server = env.path(QStringLiteral("no-cupsd.sock"));
    // A socket path with no server behind it makes the sink fail as PrinterNotFound with jobId 0
    // and the socket path in the text.
    TCupsPrintSink sink(server);
    const RawPrintResult r = sink.PrintRaw(QStringLiteral("EPSON LQ-300"), QStringLiteral("job"), JobBytes());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, RawPrintStatus::PrinterNotFound);
    EXPECT_EQ(r.jobId, 0);
    EXPECT_TRUE(r.errorText.contains(server)) << r.errorText.toStdString();

    // The dispatcher passes the CUPS sink's failure status through unchanged for a queue name.
    TRawPrintDispatcher dispatcher(std::make_unique<TCupsPrintSink>(server),
                                   std::make_unique<TPathPrintSink>());
    EXPECT_EQ(dispatcher.PrintRaw(QStringLiteral("Office"), QStringLiteral("job"), QByteArray("x")).status,
              RawPrintStatus::PrinterNotFound);
}

TEST(Cups, PrinterNamesWithoutAServer) {
    zvtest::TempEnv env;
    const QString server = env.path(QStringLiteral("no-cupsd.sock"));
    env.setEnv("LPDEST", QString());
    env.setEnv("PRINTER", QStringLiteral("Office"));
    // Without a server, PrinterNames lists no queue name from PRINTER; it lists the default only
    // when that default is an absolute path.
    EXPECT_EQ(PrinterNames(server), QStringList()) << "a queue name is listed only by CUPS";
    const QString device = env.path(QStringLiteral("lp0"));
    env.setEnv("PRINTER", device);
    EXPECT_EQ(PrinterNames(server), QStringList{device}) << "a default printer that is a path is listed";
}

} // namespace

// ---- through the private CUPS daemon of the test command ----

namespace {

class CupsDaemon : public ::testing::Test {
protected:
    // Each test fails here when the daemon's details are missing from the environment; otherwise
    // the found server is kept for the sink calls and for cupsCapturedJob.
    void SetUp() override {
        const auto found = zvtest::cupsServerFromEnv();
        ASSERT_TRUE(found.has_value())
            << "the private CUPS daemon is missing: run scripts/test (CUPS_SERVER, ZUVEL_TEST_CUPS_DIR)";
        server = *found;
    }
    zvtest::CupsServer server;
};

// 200000 bytes of (i * 7) % 256, e.g. i = 37 gives 259 % 256 = 3. Since 7 is odd, all 256 values
// occur, in a job far larger than JobBytes.
QByteArray LargeJob() {
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += char((i * 7) % 256);
    return bytes;
}

} // namespace

TEST_F(CupsDaemon, RawQueueGetsEveryByteAndTheJobCompletes) {
    TCupsPrintSink sink(server.socket, 15000);
    // Both jobs go through one sink object, so a second submission on the same sink is checked
    // too.
    for (const QByteArray& job : {JobBytes(), LargeJob()}) {
        const RawPrintResult r = sink.PrintRaw(QStringLiteral("rawq"), QStringLiteral("Zfrmintf - 1"), job);
        ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
        EXPECT_EQ(r.jobState, CupsJobState::Completed);
        EXPECT_GT(r.jobId, 0);
        const auto captured = zvtest::cupsCapturedJob(server, r.jobId);
        ASSERT_TRUE(captured.has_value());
        // The bytes the daemon captured for this job id must match the job in size and content.
        EXPECT_EQ(captured->size(), job.size());
        EXPECT_TRUE(*captured == job);
    }
}

TEST_F(CupsDaemon, DefaultServerAndPrinterFromTheEnvironment) {
    zvtest::TempEnv env;
    // Unset, not empty: libcups takes an empty LPDEST for a printer name. TempEnv restores them.
    for (const char* var : {"LPDEST", "PRINTER"}) {
        env.setEnv(var, QString());
        qunsetenv(var);
    }
    // With both variables unset, the default printer and the listed queues come from the CUPS
    // server the test environment names.
    EXPECT_EQ(DefaultPrinterName(), QStringLiteral("rawq"));
    EXPECT_TRUE(PrinterNames().contains(QStringLiteral("failq")));
    const RawPrintResult r =
        PrintRawJob(QString(), QStringLiteral("title"), QByteArray("\x1B@default\r\n", 11));
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    EXPECT_EQ(zvtest::cupsCapturedJob(server, r.jobId).value_or("<none>"),
              QByteArray("\x1B@default\r\n", 11));
}

// A queue whose device fails must end Aborted and count as Failed, not ok; errorText carries both
// the job state and the device's message.
TEST_F(CupsDaemon, AFailingDeviceIsReportedNotTakenForSuccess) {
    TCupsPrintSink sink(server.socket, 15000);
    const RawPrintResult r = sink.PrintRaw(QStringLiteral("failq"), QStringLiteral("job"), JobBytes());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, RawPrintStatus::Failed);
    EXPECT_EQ(r.jobState, CupsJobState::Aborted);
    EXPECT_GT(r.jobId, 0);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("aborted"))) << r.errorText.toStdString();
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("cannot write"))) << r.errorText.toStdString();
}

TEST_F(CupsDaemon, AJobThatDoesNotFinishInTheWaitIsQueuedNotOk) {
    // With a wait of only 300 and a queue that holds its job, the sink stops waiting and reports
    // Queued with the job still Pending; a job that has not finished is not taken for success.
    TCupsPrintSink sink(server.socket, 300);
    const RawPrintResult r = sink.PrintRaw(QStringLiteral("heldq"), QStringLiteral("job"), QByteArray("x"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, RawPrintStatus::Queued);
    EXPECT_EQ(r.jobState, CupsJobState::Pending);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("still pending"))) << r.errorText.toStdString();
}

TEST_F(CupsDaemon, AnUnknownOrRejectingQueueIsPrinterNotFound) {
    TCupsPrintSink sink(server.socket, 5000);
    // A queue that does not exist and one that refuses jobs both give PrinterNotFound, no job id,
    // and the queue name in the text.
    for (const QString& queue : {QStringLiteral("no-such-queue"), QStringLiteral("rejectq")}) {
        const RawPrintResult r = sink.PrintRaw(queue, QStringLiteral("job"), QByteArray("x"));
        EXPECT_EQ(r.status, RawPrintStatus::PrinterNotFound) << queue.toStdString();
        EXPECT_EQ(r.jobId, 0);
        EXPECT_TRUE(r.errorText.contains(queue)) << r.errorText.toStdString();
    }
}

TEST_F(CupsDaemon, TheLatestJobOfAQueueAndItsState) {
    TCupsPrintSink sink(server.socket, 15000);
    // One second is taken off so that a job made in the same second as this reading still counts
    // as after it.
    const qint64 since = QDateTime::currentSecsSinceEpoch() - 1;
    const RawPrintResult r = sink.PrintRaw(QStringLiteral("failq"), QStringLiteral("job"), QByteArray("x"));
    ASSERT_GT(r.jobId, 0);
    // WaitForLatestCupsJob gives the newest job on the queue since that time, with its final state
    // and message. It is at least as new as the job just sent, and a queue with no such job gives
    // id 0.
    const CupsJobOutcome latest = WaitForLatestCupsJob(QStringLiteral("failq"), since, 5000, server.socket);
    EXPECT_GE(latest.jobId, r.jobId);
    EXPECT_EQ(latest.state, CupsJobState::Aborted);
    EXPECT_TRUE(latest.message.contains(QStringLiteral("cannot write"))) << latest.message.toStdString();
    EXPECT_EQ(WaitForLatestCupsJob(QStringLiteral("rejectq"), since, 1000, server.socket).jobId, 0);
}
