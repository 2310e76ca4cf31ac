/*
 * Tests the append-only log writer. TraceLog and TZuvelProgLog add one line per call, each
 * starting with a dd/mm/yyyy hh:nn:ss stamp and a space and ending with CR LF. The fixture
 * installs a fixed clock before each test and clears it afterwards, so the stamps can be compared
 * exactly. Name resolution, deletion and a failed append that is silently ignored are checked
 * against files inside a TempEnv.
 */
#include "TempEnv.h"
#include "share/ProgLog.h"
#include "share/VerInfo.h"

#include "platform/core/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ProgLog : public ::testing::Test {
protected:
    void SetUp() override {
        // FixedClock returns the same instant until set is called, so lines in a test share one
        // stamp unless the test moves the clock.
        clock = std::make_shared<zv::FixedClock>(zv::EncodeDate(2024, 3, 5) + zv::EncodeTime(9, 7, 3, 0));
        zv::setClock(clock);
    }
    // Clears the injected clock after each test.
    void TearDown() override { zv::setClock(nullptr); }

    // Returns a marker for a missing file, so a comparison fails with readable output instead of
    // matching empty contents.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll();
    }
    // The product data folder, where a bare file name is placed.
    QString dataFolder() const { return MyZuvelRegistry->GetZuvelAppDataPath(); }

    zvtest::TempEnv env;
    std::shared_ptr<zv::FixedClock> clock;
};

// The second line is stamped one second later. Its Thai text and "%s" must appear unchanged as
// UTF-8, so the message is not treated as a format string.
TEST_F(ProgLog, LinesAreAppendedWithTimeStampAndCrLf) {
    TraceLog(QStringLiteral("first"), QStringLiteral("Trace.log"));
    clock->set(clock->now() + zv::EncodeTime(0, 0, 1, 0));
    TraceLog(QStringLiteral("ลูกค้า 100%s"), QStringLiteral("Trace.log"));

    ASSERT_TRUE(dataFolder().startsWith(env.commonAppData()));
    EXPECT_EQ(contents(dataFolder() + QStringLiteral("Trace.log")),
              QByteArray("05/03/2024 09:07:03 first\r\n"
                         "05/03/2024 09:07:04 ") +
                  QStringLiteral("ลูกค้า 100%s").toUtf8() + "\r\n");
}

// An existing line must survive, and an empty message still writes its stamp, a space and CR LF.
TEST_F(ProgLog, ExistingContentIsNeverTruncated) {
    const QString path = env.writeFile(QStringLiteral("logs/Keep.log"), "old line\r\n");
    TZuvelProgLog log(path);
    log.WriteLogFile(QStringLiteral("a"));
    log.WriteLogFile(QString());
    EXPECT_EQ(contents(path), QByteArray("old line\r\n05/03/2024 09:07:03 a\r\n05/03/2024 09:07:03 \r\n"));
}

// DeleteTraceLog takes the same given name as TraceLog and must resolve it to the same path, since
// each case checks that the resolved file is gone.
TEST_F(ProgLog, FileNameRules) {
    struct Case {
        const char* name;
        QString given;
        QString expectedPath;
    };
    const Case cases[] = {
        {"name alone lies in the product data folder", QStringLiteral("ZuvelKeyInterface.Log"),
         dataFolder() + QStringLiteral("ZuvelKeyInterface.Log")},
        {"name with a folder is used as it is, folders created", env.path(QStringLiteral("a/b/c/Trace.log")),
         env.path(QStringLiteral("a/b/c/Trace.log"))},
        {"empty name is the program's name with .log", QString(),
         dataFolder() + QStringLiteral("test_share_proglog.log")},
    };
    for (const Case& c : cases) {
        TraceLog(QStringLiteral("x"), c.given);
        EXPECT_EQ(contents(c.expectedPath), QByteArray("05/03/2024 09:07:03 x\r\n")) << c.name;
        DeleteTraceLog(c.given);
        EXPECT_FALSE(QFileInfo::exists(c.expectedPath)) << c.name;
    }
}

// A second Clear on a file that is already missing must not fail, and a later write creates the
// file again with only the new line.
TEST_F(ProgLog, ClearDeletesAndMissingFilesAreNoError) {
    const QString path = env.path(QStringLiteral("logs/Clear.log"));
    TZuvelProgLog log(path);
    log.WriteLogFile(QStringLiteral("x"));
    ASSERT_TRUE(QFileInfo::exists(path));
    log.Clear();
    EXPECT_FALSE(QFileInfo::exists(path));
    log.Clear();
    DeleteTraceLog(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    log.WriteLogFile(QStringLiteral("again"));
    EXPECT_EQ(contents(path), QByteArray("05/03/2024 09:07:03 again\r\n"));
}

// The path runs through a regular file, so no folder can be made there. The append must not throw,
// must create nothing and must leave the blocking file untouched.
TEST_F(ProgLog, FailedAppendIsIgnored) {
    const QString blocker = env.writeFile(QStringLiteral("blocker"), "file, not a folder");
    const QString path = blocker + QStringLiteral("/Trace.log");
    EXPECT_NO_THROW(TraceLog(QStringLiteral("lost"), path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(contents(blocker), QByteArray("file, not a folder"));
}

} // namespace
