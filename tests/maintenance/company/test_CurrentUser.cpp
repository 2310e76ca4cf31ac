// The register of logged-in programs: keys, reuse of a row left behind with its alert line,
// removal, failures, and two programs registering at the same moment.

#include "DemoConnect.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "maintenance/ZShCmpny.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using zvtest::Dialect;

namespace {

// Two fixed identifiers in braced GUID form; only that they are distinct and stable matters.
const QString kGuidA = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
// Builds one TDateTime by adding EncodeDate and EncodeTime, with seconds and milliseconds at zero.
zv::TDateTime at(int y, int m, int d, int h, int n) {
    return zv::EncodeDate(y, m, d) + zv::EncodeTime(h, n, 0, 0);
}

const QString kGuidB = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

class CurrentUser : public zvtest::DemoConnectionTest {
protected:
    void SetUp() override {
        // Two aliases point at the same demo database, so the race test can open a second
        // connection to the same tables.
        ASSERT_NO_FATAL_FAILURE(
            connectDemo({{QStringLiteral("HeadOffice"), QStringLiteral("headoffice")},
                         {QStringLiteral("SecondProgram"), QStringLiteral("headoffice")}}));
        // The alert log goes to a file under the test's temporary directory; logLines reads the
        // same two globals joined, so the directory part must end with a slash.
        ZuvelLogDatabaseName = env.path(QStringLiteral("log/"));
        ZuvelLogTableName = QStringLiteral("Zuvel.log");
        ZuvelAliasName = QStringLiteral("HeadOffice");
        // A fixed clock makes the times written into rows and into the alert line known; tests
        // move it with set.
        clock = std::make_shared<zv::FixedClock>(at(2024, 3, 5, 8, 30));
        zv::setClock(clock);
    }

    // The race test's hook captures its locals by reference, so it and the clock are cleared here
    // even when a test stops early.
    void TearDown() override {
        zv::SetSqlTraceHook({});
        zv::setClock(nullptr);
    }

    // Key → GUID of every registered row.
    std::map<int, QString> rows() {
        // A map ordered by key makes the comparison with an expected map independent of row order.
        std::map<int, QString> out;
        zv::TSQLQuery q(conn.get());
        q.SetSQLText(QStringLiteral("SELECT ZCU_KEY, ZCU_GUID FROM ZUVELCURRENTUSER"));
        q.Open();
        for (; !q.Eof(); q.Next())
            out[q.Fields(0).AsInteger()] = q.Fields(1).AsString();
        return out;
    }

    QString field(int key, const QString& name) {
        zv::TSQLQuery q(conn.get());
        // The key is an int, so formatting it straight into the statement is enough.
        q.SetSQLText(QStringLiteral("SELECT * FROM ZUVELCURRENTUSER WHERE ZCU_KEY = %1").arg(key));
        q.Open();
        // An absent key gives a readable marker instead of a field read from an empty result.
        return q.Eof() ? QStringLiteral("<no row>") : q.FieldByName(name).AsString();
    }

    QStringList logLines() {
        QFile f(ZuvelLogDatabaseName + ZuvelLogTableName);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Lines end in CR LF and empty pieces are dropped; a missing file gives an empty list,
        // meaning no alert was written.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The same object is given to zv::setClock, so set() here moves the time the code under test
    // sees.
    std::shared_ptr<zv::FixedClock> clock;
};

} // namespace

// On an empty table, keys start at 1 and rise by one with each new identifier.
TEST_P(CurrentUser, NewLoginsTakeTheNextKeys) {
    ASSERT_TRUE(rows().empty());
    EXPECT_EQ(AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-01"), QStringLiteral("somchai"),
                             QStringLiteral("สมชาย")),
              1);
    EXPECT_EQ(AddCurrentUser(*conn, kGuidB, QStringLiteral("PC-02"), QStringLiteral("somsri"),
                             QStringLiteral("สมศรี")),
              2);
    EXPECT_EQ(rows(), (std::map<int, QString>{{1, kGuidA}, {2, kGuidB}}));
    EXPECT_EQ(field(1, QStringLiteral("ZCU_CMPTR_NAME")), QStringLiteral("PC-01"));
    // The fourth argument lands in ZCU_WINUR_NAME and the fifth in ZCU_ZVUSR_NAME.
    EXPECT_EQ(field(2, QStringLiteral("ZCU_ZVUSR_NAME")), QStringLiteral("สมศรี"));
    EXPECT_EQ(field(2, QStringLiteral("ZCU_WINUR_NAME")), QStringLiteral("somsri"));
    // New registrations write no alert line.
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(CurrentUser, ARowLeftBehindIsReusedAndLogged) {
    ASSERT_EQ(AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-01"), QStringLiteral("somchai"),
                             QStringLiteral("สมชาย")),
              1);
    // Moving the clock on lets the alert line carry both the new time and the time stored in the
    // left-behind row.
    clock->set(at(2024, 3, 6, 9, 15));
    // The same identifier registering again gets key 1 back, and its row is overwritten with the
    // new machine and names. One alert line is written: it starts with the new clock time and the
    // old fourth argument, and it ends with the old fifth argument and the old row's time.
    EXPECT_EQ(AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-09"), QStringLiteral("somsak"),
                             QStringLiteral("สมศักดิ์")),
              1);
    EXPECT_EQ(rows(), (std::map<int, QString>{{1, kGuidA}}));
    EXPECT_EQ(field(1, QStringLiteral("ZCU_CMPTR_NAME")), QStringLiteral("PC-09"));
    EXPECT_EQ(field(1, QStringLiteral("ZCU_ZVUSR_NAME")), QStringLiteral("สมศักดิ์"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("06/03/2024 09:15 !!! Alert !!! somchai ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral(" สมชาย *** ทำการปิดเครื่องคอมพิวเตอร์โดยไม่ออกจากโปรแกรมเมื่อ 05/03/2024 08:30 ***")))
        << lines[0].toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(CurrentUser, AnIdentifierWithQuotesIsMatchedAsText) {
    // The identifier holds quotes that would end a string literal, so keeping the same key on the
    // second call shows it is compared as a whole value.
    const QString odd = QStringLiteral("{x' OR ''='}");
    EXPECT_EQ(
        AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-01"), QStringLiteral("a"), QStringLiteral("a")), 1);
    EXPECT_EQ(AddCurrentUser(*conn, odd, QStringLiteral("PC-02"), QStringLiteral("b"), QStringLiteral("b")),
              2);
    EXPECT_EQ(AddCurrentUser(*conn, odd, QStringLiteral("PC-02"), QStringLiteral("b"), QStringLiteral("b")),
              2);
    EXPECT_EQ(rows(), (std::map<int, QString>{{1, kGuidA}, {2, odd}}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(CurrentUser, DeleteRemovesOnlyThatLogin) {
    ASSERT_EQ(
        AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-01"), QStringLiteral("a"), QStringLiteral("a")), 1);
    ASSERT_EQ(
        AddCurrentUser(*conn, kGuidB, QStringLiteral("PC-02"), QStringLiteral("b"), QStringLiteral("b")), 2);
    // Zero and negative keys succeed and remove nothing.
    EXPECT_TRUE(DeleteCurrentUser(*conn, 0));
    EXPECT_TRUE(DeleteCurrentUser(*conn, -5));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(DeleteCurrentUser(*conn, 1));
    EXPECT_EQ(rows(), (std::map<int, QString>{{2, kGuidB}}));
    // The largest key is still 2: the next login takes 3.
    EXPECT_EQ(
        AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-01"), QStringLiteral("a"), QStringLiteral("a")), 3);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(CurrentUser, FailuresAreShownAndReturnedNotThrown) {
    // Dropping the table makes every statement of both routines fail.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE ZUVELCURRENTUSER"));
    std::int32_t key = 0;
    EXPECT_NO_THROW(
        key = AddCurrentUser(*conn, kGuidA, QStringLiteral("PC"), QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_EQ(key, -1);
    // Add may show more than one box, so only a lower bound is checked; shown then lets Delete's
    // single box be counted exactly.
    EXPECT_GE(boxes.count(), 1);
    const int shown = boxes.count();
    bool deleted = true;
    EXPECT_NO_THROW(deleted = DeleteCurrentUser(*conn, 1));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(boxes.count(), shown + 1);
}

// A second program registers while the first is between drawing its key and writing its row:
// right after the first program's statement that begins with `trigger` ran.
TEST_P(CurrentUser, TwoProgramsStartingTogetherGetDistinctKeys) {
    struct Case {
        // Prefix of the first program's SQL at which the second program steps in.
        const char* trigger;
        bool sqlite; // SQLite keeps a read lock while a one-row result is open, so the second
                     // program cannot write there at that moment
    };
    const Case cases[] = {
        {"SELECT MAX(ZCU_KEY)", false},           // the key is taken before the row is read
        {"SELECT * FROM ZUVELCURRENTUSER", true}, // the key is taken before the row is written
    };
    for (const Case& c : cases) {
        // On SQLite, only the cases marked sqlite run.
        if (GetParam() == Dialect::Sqlite && !c.sqlite)
            continue;
        // Each case starts from an empty table, so the keys begin at 1 again.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM ZUVELCURRENTUSER"));
        // A fresh second connection for each case; the unique_ptr closes it at the end of the
        // iteration.
        std::unique_ptr<zv::TSQLConnection> second = connect->open(QStringLiteral("SecondProgram"));
        std::int32_t secondKey = 0;
        bool fired = false;
        const QString trigger = QString::fromLatin1(c.trigger);
        zv::SetSqlTraceHook([&](const zv::TSqlTraceEvent& e) {
            // The second program's own statements also pass through the hook; the connection name
            // and the fired flag keep it from stepping in again or recursing.
            if (fired || e.ConnectionName != u"HeadOffice" || !e.SQL.startsWith(trigger))
                return;
            fired = true;
            secondKey = AddCurrentUser(*second, kGuidB, QStringLiteral("PC-02"), QStringLiteral("b"),
                                       QStringLiteral("b"));
        });
        // The second program takes key 1 midway, so the first must end with 2 and must not treat
        // row 1 as its own left-behind row.
        const std::int32_t firstKey =
            AddCurrentUser(*conn, kGuidA, QStringLiteral("PC-01"), QStringLiteral("a"), QStringLiteral("a"));
        // Cleared before the captured locals go out of scope.
        zv::SetSqlTraceHook({});
        EXPECT_TRUE(fired) << c.trigger;
        EXPECT_EQ(secondKey, 1) << c.trigger;
        EXPECT_EQ(firstKey, 2) << c.trigger;
        EXPECT_EQ(rows(), (std::map<int, QString>{{1, kGuidB}, {2, kGuidA}})) << c.trigger;
        EXPECT_EQ(field(1, QStringLiteral("ZCU_CMPTR_NAME")), QStringLiteral("PC-02")) << "not taken over";
        EXPECT_TRUE(logLines().isEmpty()) << "no alert for a key another program took";
    }
    EXPECT_EQ(boxes.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Demo, CurrentUser, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
