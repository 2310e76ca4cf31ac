// Restores while other programs use the database: another program's acknowledged writes to a
// table outside the set are kept and it keeps working afterwards; a table held by another
// session's open transaction makes the restore give up in bounded time, saying so, with the
// database as it was; views made by the scripts come back; definitions with backslashes stay
// byte-identical over restores.

#include "BackupFixture.h"
#include "maintenance/restore/RestoreStage.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zvtest;
using namespace zv;

namespace {

constexpr auto kDeadline = std::chrono::seconds(90);

// Another program: inserts numbered rows into a table of its own on a connection of its own, one
// after the other, and notes which were acknowledged.
class TOtherWriter {
public:
    TOtherWriter(Backend backend, const QString& database)
        : m_thread([this, backend, database] { run(backend, database); }) {}
    ~TOtherWriter() { stop(); }

    // Waits until the writer is inside an insert, or has started one after the n-th.
    bool waitTrying(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline,
                                  [&] { return m_trying || m_started > n || m_failedToOpen; });
    }
    // Waits until an insert after the n-th was acknowledged.
    bool waitAcknowledged(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline,
                                  [&] { return (!m_acked.empty() && m_acked.back() > n) || m_failedToOpen; });
    }
    int started() {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    // Ends the loop; the writer then makes one more insert, whose outcome LastWrite holds.
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<int> acknowledged() {
        std::lock_guard lock(m_mutex);
        return m_acked;
    }
    QString lastWrite() {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    void run(Backend backend, const QString& database) {
        std::unique_ptr<TSQLConnection> conn = makeConnection(backend, QStringLiteral("OTHER"), database);
        try {
            conn->Open();
        } catch (const std::exception&) {
            std::lock_guard lock(m_mutex);
            m_failedToOpen = true;
            m_changed.notify_all();
            return;
        }
        // Each row in a transaction of its own, as the programs write.
        const auto insert = [&](int id) {
            TSqlTransaction transaction(*conn, TTransactionJoin::Refuse);
            conn->ExecuteDirect(QStringLiteral("INSERT INTO OTHER_T VALUES (%1)").arg(id));
            transaction.Commit();
        };
        for (int id = 1; !m_stop; ++id) {
            {
                std::lock_guard lock(m_mutex);
                m_started = id;
                m_trying = true;
                m_changed.notify_all();
            }
            try {
                insert(id);
                std::lock_guard lock(m_mutex);
                m_acked.push_back(id);
            } catch (const std::exception&) {
                // Waited out or refused: not acknowledged.
            }
            {
                std::lock_guard lock(m_mutex);
                m_trying = false;
                m_changed.notify_all();
            }
            // A program's pace, not a loop that leaves the restore no turn at the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QString last = QStringLiteral("ok");
        try {
            insert(1000000);
        } catch (const std::exception& e) {
            last = QString::fromUtf8(e.what());
        }
        std::lock_guard lock(m_mutex);
        m_last = last;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_stop{false};
    int m_started = 0;
    bool m_trying = false;
    bool m_failedToOpen = false;
    std::vector<int> m_acked;
    QString m_last;
    std::thread m_thread;
};

class RestoreConcurrent : public BackupTest {
protected:
    QStringList ids(const QString& table) {
        return queryRows(src->conn(), QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table));
    }
};

TEST_P(RestoreConcurrent, AnotherProgramsWritesOutsideTheSetAreKept) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    src->exec(QStringLiteral("CREATE TABLE OTHER_T (ID INTEGER NOT NULL PRIMARY KEY)"));
    TOtherWriter writer(GetParam(), src->database());
    ASSERT_TRUE(writer.waitAcknowledged(0));

    // While the restore loads, the writer writes (MariaDB) or is at least trying to (SQLite,
    // where it waits for the restore's transaction).
    bool met = false;
    const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
        if (met || !e.SQL.startsWith(QStringLiteral("INSERT INTO GT_LINE")))
            return;
        met = true;
        const int mark = writer.started();
        if (GetParam() == Backend::MariaDb)
            writer.waitAcknowledged(mark);
        else
            writer.waitTrying(mark);
    });
    const bool restored = restore(src->conn(), set);
    SetSqlTraceHook(old);
    writer.stop();
    ASSERT_TRUE(restored) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(met);

    QStringList acked;
    for (int id : writer.acknowledged())
        acked.append(QString::number(id));
    acked.append(QStringLiteral("1000000"));
    QStringList present = ids(QStringLiteral("OTHER_T"));
    std::sort(present.begin(), present.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(writer.lastWrite().toStdString(), "ok");
    EXPECT_EQ(present.join(u',').toStdString(), acked.join(u',').toStdString())
        << acked.size() << " acknowledged, " << present.size() << " kept";
    EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
}

TEST_P(RestoreConcurrent, ViewsOfTheScriptsComeBack) {
    const QByteArray view = "CREATE VIEW V_FC AS SELECT LN_KEY, LN_NAME FROM GT_LINE WHERE LN_KEY > 5990;\n";
    for (const char* trade : {"SQLITE", "MYSQL"}) {
        const QString dir = QStringLiteral("cmd/%1/").arg(QString::fromLatin1(trade));
        QFile tables(env.path(dir + QStringLiteral("TABLES.SQL")));
        ASSERT_TRUE(tables.open(QIODevice::Append));
        tables.write(view);
        tables.close();
        QFile drop(env.path(dir + QStringLiteral("DROP.SQL")));
        ASSERT_TRUE(drop.open(QIODevice::ReadOnly));
        const QByteArray text = drop.readAll();
        drop.close();
        env.writeFile(dir + QStringLiteral("DROP.SQL"), "DROP VIEW V_FC;\n" + text);
    }
    const QString set = makeSet();
    const QStringList viewRows = queryRows(src->conn(), QStringLiteral("SELECT * FROM V_FC ORDER BY LN_KEY"));
    ASSERT_EQ(viewRows.size(), 12); // the last keys and the two large ones

    auto dst = newDatabase(QStringLiteral("bkview"));
    ASSERT_TRUE(restore(dst->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(dst->conn(), QStringLiteral("SELECT * FROM V_FC ORDER BY LN_KEY")), viewRows);
    boxes.clear();
    ASSERT_TRUE(restore(dst->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(dst->conn(), QStringLiteral("SELECT * FROM V_FC ORDER BY LN_KEY")), viewRows);
    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(src->conn(), QStringLiteral("SELECT * FROM V_FC ORDER BY LN_KEY")), viewRows);
    if (GetParam() == Backend::MariaDb)
        expectNoRestoreLeft();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreConcurrent, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

class RestoreConcurrentMaria : public BackupTest {};

TEST_P(RestoreConcurrentMaria, ATableHeldByAnotherSessionMakesTheRestoreGiveUp) {
    const QString set = makeSet();
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), productTables());
    const int wait = RestoreLockWaitSeconds();
    RestoreLockWaitSeconds() = 2;

    // Another session with an open transaction on USERTAB; it ends when the restore is over, or
    // after a deadline the restore would otherwise wait out.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    std::thread holder([&] {
        std::unique_ptr<TSQLConnection> conn =
            makeConnection(GetParam(), QStringLiteral("HOLDER"), src->database());
        conn->Open();
        conn->StartTransaction();
        conn->ExecuteDirect(QStringLiteral("INSERT INTO USERTAB VALUES (200, 'uncommitted', 1)"));
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait_for(lock, kDeadline, [&] { return release; });
        conn->Rollback();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    const bool restored = restore(src->conn(), set);
    {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    holder.join();
    RestoreLockWaitSeconds() = wait;
    EXPECT_FALSE(restored);
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    const QString shown = refusedRestoreText();
    EXPECT_TRUE(shown.startsWith(RestoreTableBusyMessage())) << shown.toStdString();
    expectNoRestoreLeft();

    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    expectNoRestoreLeft();
}

TEST_P(RestoreConcurrentMaria, DefinitionsWithBackslashesStayByteIdentical) {
    const QString set = makeSet();
    src->exec(QStringLiteral("CREATE INDEX XGT_LINE_NAME ON GT_LINE (LN_NAME)"));
    // The scripts keep the tables; mode 1 empties them.
    env.writeFile(QStringLiteral("cmd/MYSQL/DROP.SQL"), "");
    env.writeFile(QStringLiteral("cmd/MYSQL/TABLES.SQL"), "");
    src->exec(QStringLiteral("ALTER TABLE GT_NOKEY MODIFY NK_CODE VARCHAR(20) DEFAULT 'dflt\\back' "
                             "COMMENT 'cmt\\back'"));
    src->exec(QStringLiteral("CREATE TRIGGER TNK BEFORE UPDATE ON GT_NOKEY FOR EACH ROW "
                             "SET NEW.NK_CODE = 'trg\\back'"));
    const std::string before = definitions();
    ASSERT_NE(before.find("'dflt\\\\back'"), std::string::npos) << before;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        boxes.clear();
        ASSERT_TRUE(restore(src->conn(), set, 1)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(definitions(), before);
    }
    src->exec(QStringLiteral("INSERT INTO GT_NOKEY (NK_QTY) VALUES (777)"));
    EXPECT_EQ(src->value(QStringLiteral("SELECT NK_CODE FROM GT_NOKEY WHERE NK_QTY = 777")).toString(),
              QStringLiteral("dflt\\back"));
    src->exec(QStringLiteral("UPDATE GT_NOKEY SET NK_QTY = 778 WHERE NK_QTY = 777"));
    EXPECT_EQ(src->value(QStringLiteral("SELECT NK_CODE FROM GT_NOKEY WHERE NK_QTY = 778")).toString(),
              QStringLiteral("trg\\back"));
    expectNoRestoreLeft();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreConcurrentMaria, ::testing::Values(Backend::MariaDb),
                         BackendNamer());

} // namespace

// Definitions as the server shows them, written again for NO_BACKSLASH_ESCAPES.
TEST(MariaStandardLiterals, RewritesEachLiteralAndLeavesNamesAlone) {
    struct Case {
        QString shown, expected;
    };
    const Case cases[] = {
        {QStringLiteral("DEFAULT 'dflt\\\\back' COMMENT 'cmt\\\\back'"),
         QStringLiteral("DEFAULT 'dflt\\back' COMMENT 'cmt\\back'")},
        {QStringLiteral("DEFAULT 'it\\'s' COMMENT 'it''s'"),
         QStringLiteral("DEFAULT 'it''s' COMMENT 'it''s'")},
        {QStringLiteral("'a\\nb\\tc\\0d\\Ze\\rf\\bg'"), QStringLiteral("'a\nb\tc") + QChar(0) +
                                                            QStringLiteral("d") + QChar(0x1A) +
                                                            QStringLiteral("e\rf\bg'")},
        {QStringLiteral("LIKE 'x\\%y\\_z'"), QStringLiteral("LIKE 'x\\%y\\_z'")},
        {QStringLiteral("\"dq\\\"x\"\"y\""), QStringLiteral("'dq\"x\"y'")},
        {QStringLiteral("`na``me'\\` DEFAULT 'v'"), QStringLiteral("`na``me'\\` DEFAULT 'v'")},
        {QStringLiteral("X'41' _utf8mb4'\\\\'"), QStringLiteral("X'41' _utf8mb4'\\'")},
        {QStringLiteral("CREATE TABLE `T` (`A` int)"), QStringLiteral("CREATE TABLE `T` (`A` int)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MariaStandardLiterals(c.shown), c.expected) << c.shown.toStdString();
}
