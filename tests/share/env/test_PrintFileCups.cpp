/*
 * Sends a file through PrintFile to a private CUPS daemon whose location comes from the
 * environment, and checks the result per queue. SetUp finds the daemon, writes a 70000-byte job
 * file into the temporary environment and blanks LPDEST; each test then names its queue through
 * PRINTER. For the capture queue "rawq", the test searches the daemon's output folder for a file
 * holding exactly the job bytes. A queue that fails to write and a queue that does not exist must
 * both make PrintFile return false.
 */
#include "CupsServer.h"
#include "TempEnv.h"
#include "share/ZFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class PrintFileCups : public ::testing::Test {
protected:
    void SetUp() override {
        const auto found = zvtest::cupsServerFromEnv();
        // Because this ASSERT is inside SetUp, the test body is skipped when no daemon is
        // configured, instead of failing later on an empty server.
        ASSERT_TRUE(found.has_value())
            << "the private CUPS daemon is missing: run scripts/test (CUPS_SERVER, ZUVEL_TEST_CUPS_DIR)";
        server = *found;
        // The value i % 251 cycles through the bytes 0 to 250 many times, so any byte that is
        // dropped, reordered or translated makes the captured file differ from content.
        for (int i = 0; i < 70000; ++i)
            content.append(char(i % 251));
        source = env.writeFile(QStringLiteral("job.prn"), content);
        env.setEnv("LPDEST", QString());
    }
    zvtest::TempEnv env;
    zvtest::CupsServer server;
    QByteArray content;
    QString source;
};

// The newest capture of the raw queue (PrintFile gives no job id).
QByteArray LastCapture(const zvtest::CupsServer& server) {
    QFile f(server.dir + QStringLiteral("/out/rawq.bin"));
    // "<missing>" can never equal the generated content, so a capture that cannot be read counts
    // as not found.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(PrintFileCups, TheFileReachesTheRawQueueUnchanged) {
    env.setEnv("PRINTER", QStringLiteral("rawq"));
    ASSERT_TRUE(PrintFile(source));
    // Other tests may print on the same queue meanwhile: look for this job among the captures.
    bool found = LastCapture(server) == content;
    const QDir out(server.dir + QStringLiteral("/out"));
    // Besides the newest capture, every older "rawq.bin.*" file is read until one of them matches
    // the job.
    for (const QString& name : out.entryList({QStringLiteral("rawq.bin.*")}, QDir::Files)) {
        QFile f(out.filePath(name));
        if (!found && f.open(QIODevice::ReadOnly))
            found = f.readAll() == content;
    }
    EXPECT_TRUE(found);
}

TEST_F(PrintFileCups, AQueueThatCannotWriteIsAFailure) {
    env.setEnv("PRINTER", QStringLiteral("failq"));
    EXPECT_FALSE(PrintFile(source));
}

TEST_F(PrintFileCups, AnUnknownQueueIsAFailure) {
    env.setEnv("PRINTER", QStringLiteral("no-such-queue"));
    EXPECT_FALSE(PrintFile(source));
}
