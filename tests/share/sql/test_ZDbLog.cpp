// The database log: line layout byte for byte, monthly roll-over and its names.
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "share/VerInfo.h"
#include "share/ZDbLog.h"
#include "share/ZShData.h"
#include "share/ZuvelSys.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace zv;

namespace {

// Every test logs to logs/Shop.Log under the alias SHOP, with the clock fixed at 2024-04-02
// 09:05:07 and ExePath empty. These are process-wide globals, so TearDown clears them and the
// clock for whatever runs next.
class ZDbLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.path(QStringLiteral("logs/"));
        setNow(EncodeDate(2024, 4, 2) + EncodeTime(9, 5, 7, 0));
        setTarget(folder, QStringLiteral("Shop.Log"), QStringLiteral("SHOP"));
        ExePath.clear();
    }
    void TearDown() override {
        setTarget({}, {}, {});
        setClock(nullptr);
    }
    // The alias also names the registry key LogFile\<alias> that holds the month of the last
    // write.
    static void setTarget(const QString& logFolder, const QString& file, const QString& alias) {
        ZuvelLogDatabaseName = logFolder;
        ZuvelLogTableName = file;
        ZuvelAliasName = alias;
    }
    void setNow(TDateTime at) { setClock(std::make_shared<FixedClock>(at)); }
    QString logFile() const { return folder + QStringLiteral("Shop.Log"); }
    QByteArray read(const QString& file) const {
        QFile f(file);
        // A file that cannot be opened reads as "<missing>", so it never compares equal to
        // expected content, not even empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A file with the given content, last written on the given day.
    void writeOld(const QString& file, const QByteArray& content, QDate written) const {
        // The log folder may not exist yet when a test seeds old files.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the write first, so it cannot move the modification time that is set
        // next. setFileTime needs the file open, hence the second open.
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(written, QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    QString marker() const {
        // "000000" is returned when no month has been stored.
        return MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("LogFile\\SHOP"),
                                                   QStringLiteral("CurrentLog"), QStringLiteral("000000"));
    }
    void setMarker(const QString& month) const {
        MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("LogFile\\SHOP"),
                                             QStringLiteral("CurrentLog"), month);
    }
    // The computer name and the login name as they appear in each log line, in UTF-8.
    QByteArray who() const {
        return (TZuvelWin32::MyComputerName() + u' ' + TZuvelWin32::MyLoginName()).toUtf8();
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder recorder;
    QString folder;
};

// Each line is the date as dd/MM/yyyy, then HH:mm, then the single-space-separated fields, ending
// in CRLF. 23:59:59.999 stays 23:59 on the same day. Inside the message, each CR and each LF
// becomes one space, so CRLF becomes two spaces. "%s" is written literally and Thai text is stored
// as UTF-8. A string list writes one line per item, each with the same header.
TEST_F(ZDbLogTest, LinesByteForByte) {
    ZuvelDbLog->WriteLogFile(nullptr, QStringLiteral("HEAD"), QStringLiteral("SHOP"), QStringLiteral("สมชาย"),
                             QStringLiteral("ลบข้อมูล\r\nline\rcr\nlf 100%s"));
    setNow(EncodeDate(2024, 4, 2) + EncodeTime(23, 59, 59, 999));
    ZuvelDbLog->WriteLogFile(nullptr, QStringLiteral("<SqlFunc>"), QStringLiteral("<ExecSQLBatch>"),
                             QStringLiteral("<>"),
                             QStringList{QStringLiteral("first;"), QStringLiteral("two\r\nlines")});
    const QByteArray expected = "02/04/2024 09:05 HEAD SHOP " + who() + " " +
                                QStringLiteral("สมชาย").toUtf8() + " " + QStringLiteral("ลบข้อมูล").toUtf8() +
                                "  line cr lf 100%s\r\n" + "02/04/2024 23:59 <SqlFunc> <ExecSQLBatch> " +
                                who() + " <> first;\r\n" + "02/04/2024 23:59 <SqlFunc> <ExecSQLBatch> " +
                                who() + " <> two  lines\r\n";
    EXPECT_EQ(read(logFile()), expected);
    EXPECT_EQ(recorder.count(), 0);
}

struct RollCase {
    const char* name;
    std::optional<const char*> stored; // CurrentLog before the write
    std::optional<QDate> fileWritten;  // the log file and its last write, when it exists
    QStringList archives;              // archive files already there
    const char* movedTo;               // archive the old file goes to, or "" when it stays
};

void PrintTo(const RollCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the roll-over cases with the same fixture setup as the plain tests.
class ZDbLogRollTest : public ZDbLogTest, public ::testing::WithParamInterface<RollCase> {};

// Seeds the stored month, the current log with its last-write date and any existing archives, then
// writes one line. A moved file must reach the archive byte for byte and leave the log holding
// only the new line. Otherwise the line is appended. The "*.log" listing is case-sensitive, so
// Shop.Log itself is not counted. After every case, the stored month is 202404.
TEST_P(ZDbLogRollTest, RollsOverAtTheFirstWriteOfAMonth) {
    const RollCase& c = GetParam();
    if (c.stored)
        setMarker(QString::fromLatin1(*c.stored));
    const QByteArray old = "old line\r\n";
    if (c.fileWritten)
        writeOld(logFile(), old, *c.fileWritten);
    for (const QString& a : c.archives)
        writeOld(folder + a, "archived\r\n", QDate(2024, 1, 1));

    ZuvelDbLog->WriteLogFile(nullptr, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("new"));

    const QByteArray line = "02/04/2024 09:05 A B " + who() + " C new\r\n";
    const QString movedTo = QString::fromLatin1(c.movedTo);
    if (!movedTo.isEmpty()) {
        EXPECT_EQ(read(folder + movedTo), old) << c.name;
        EXPECT_EQ(read(logFile()), line) << c.name;
    } else {
        EXPECT_EQ(read(logFile()), (c.fileWritten ? old : QByteArray()) + line) << c.name;
    }
    QStringList logs =
        QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    QStringList expectedLogs = c.archives;
    if (!movedTo.isEmpty())
        expectedLogs << movedTo;
    expectedLogs.sort();
    EXPECT_EQ(logs, expectedLogs) << c.name;
    EXPECT_EQ(marker(), QStringLiteral("202404")) << c.name;
}

// In every case listed, the log rolls over only when its last write fell in an earlier month, and
// the archive is named for that month. The stored month never decides: a March marker with an
// April file keeps the file, and a January marker with a March file archives to 20240300. The
// serial is the first free one from 00.
INSTANTIATE_TEST_SUITE_P(
    All, ZDbLogRollTest,
    ::testing::Values(
        RollCase{"first write ever", std::nullopt, std::nullopt, {}, ""},
        RollCase{"first write of April", "202403", QDate(2024, 3, 31), {}, "20240300.log"},
        RollCase{"next free serial",
                 "202403",
                 QDate(2024, 3, 31),
                 {"20240300.log", "20240301.log"},
                 "20240302.log"},
        RollCase{"same month appends", "202404", QDate(2024, 4, 1), {}, ""},
        RollCase{"no stored month: this month's file stays", std::nullopt, QDate(2024, 4, 1), {}, ""},
        RollCase{"no stored month: an older file takes its own month",
                 std::nullopt,
                 QDate(2024, 2, 10),
                 {},
                 "20240200.log"},
        RollCase{"another writer already began the month", "202403", QDate(2024, 4, 1), {}, ""},
        // this user last wrote in January, others went on until March: the file holds March's lines
        RollCase{"the file's month names the archive, not this user's marker",
                 "202401",
                 QDate(2024, 3, 20),
                 {"20240100.log"},
                 "20240300.log"}));

// With no folder or file name, nothing is written, no folder is created and nothing is shown.
TEST_F(ZDbLogTest, NothingWithoutAFileName) {
    setTarget({}, {}, QStringLiteral("SHOP"));
    ZuvelDbLog->WriteLogFile(nullptr, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("lost"));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(recorder.count(), 0);
}

// A regular file stands where a folder is needed, so the log cannot be created. The single error
// names the full path on its own line, followed by more text.
TEST_F(ZDbLogTest, AFileThatCannotBeWrittenIsReported) {
    env.writeFile(QStringLiteral("blocker"), "a file, not a folder");
    const QString blocked = env.path(QStringLiteral("blocker/logs/"));
    setTarget(blocked, QStringLiteral("Shop.Log"), QStringLiteral("SHOP"));
    ZuvelDbLog->WriteLogFile(nullptr, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("lost"));
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.last().kind, mtError);
    const QString head =
        QStringLiteral("ไม่สามารถสร้างแฟ้มสำหรับบันทึกเหตุการณ์\r\n") + blocked + QStringLiteral("Shop.Log\r\n");
    EXPECT_TRUE(recorder.last().text.startsWith(head)) << recorder.last().text.toStdString();
    EXPECT_GT(recorder.last().text.size(), head.size());
}

// Trace lines go to ExePath plus the file name. They carry the date, the user and the field, but
// none of the log-target fields, and each call appends.
TEST_F(ZDbLogTest, TraceLinesGoToTheProgramFolder) {
    ExePath = env.programDir() + u'/';
    ZuvelDbLog->WriteTraceFile(QStringLiteral("Trace.txt"), QStringLiteral("FIELD"),
                               QStringLiteral("a\r\nb"));
    ZuvelDbLog->WriteTraceFile(QStringLiteral("Trace.txt"), QStringLiteral("FIELD"), QStringLiteral("c"));
    EXPECT_EQ(read(env.programDir() + QStringLiteral("/Trace.txt")),
              "02/04/2024 09:05 " + who() + " FIELD a  b\r\n02/04/2024 09:05 " + who() + " FIELD c\r\n");
}

// Archive names are the month followed by a two-digit serial starting at 00. Once 00 to 99 all
// exist, the next serial is 100, which takes three digits.
TEST_F(ZDbLogTest, ArchiveNames) {
    EXPECT_EQ(TZuvelDbLog::ArchiveFileName(folder, QStringLiteral("202312")),
              folder + QStringLiteral("20231200.log"));
    for (int i = 0; i < 100; ++i)
        writeOld(folder + QStringLiteral("202312%1.log").arg(i, 2, 10, QChar(u'0')), "x", QDate(2024, 1, 1));
    EXPECT_EQ(TZuvelDbLog::ArchiveFileName(folder, QStringLiteral("202312")),
              folder + QStringLiteral("202312100.log"));
}

} // namespace
