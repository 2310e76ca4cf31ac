// A statement sent ahead on a MariaDB session: its Open takes the answer; a query that is closed,
// given another text or freed first leaves the session in step for the next statement.

#include "TestBackends.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlQuery.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace zvtest;
using namespace zv;

namespace {

// Each test gets its own MariaDB test database holding table T with three rows.
class SqlSendAhead : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(Backend::MariaDb, QStringLiteral("ahead"),
                                            QStringLiteral("AHEAD"));
        ASSERT_TRUE(db->connected());
        db->exec(QStringLiteral("CREATE TABLE T (K INT PRIMARY KEY, V VARCHAR(10))"));
        db->exec(QStringLiteral("INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }

    // The rows of an open query as "K=V", read to its end.
    static QStringList rowsOf(TSQLQuery& q) {
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows.append(q.Fields(0).AsString() + u'=' + q.Fields(1).AsString());
        return rows;
    }

    // The session still answers statements in step.
    void expectInStep() {
        EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T")), 3);
        EXPECT_EQ(db->value(QStringLiteral("SELECT V FROM T WHERE K = 2")).toString(), QStringLiteral("two"));
    }

    std::unique_ptr<TestDatabase> db;
};

// ahead is sent while current's result is still open; it stays inactive until its Open, and
// current is closed before that Open takes the answer.
TEST_F(SqlSendAhead, OpenTakesTheAnswerWhileAnotherResultIsRead) {
    TSQLQuery current(&db->conn());
    current.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K < 3 ORDER BY K"));
    current.Open();
    TSQLQuery ahead(&db->conn());
    ahead.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K >= 2 ORDER BY K"));
    ASSERT_TRUE(ahead.SendAhead());
    EXPECT_FALSE(ahead.Active());
    EXPECT_EQ(rowsOf(current), (QStringList{QStringLiteral("1=one"), QStringLiteral("2=two")}));
    current.Close();
    ahead.Open();
    EXPECT_EQ(rowsOf(ahead), (QStringList{QStringLiteral("2=two"), QStringLiteral("3=three")}));
    ahead.Close();
    expectInStep();
}

// Each case leaves the answer that was sent ahead untaken in a different way, then checks that the
// session still answers in step.
TEST_F(SqlSendAhead, AnswersNotTakenAreReadAndDropped) {
    struct Case {
        const char* what;
        void (*after)(std::unique_ptr<TSQLQuery>& q);
    };
    // The lambdas capture nothing, so each one converts to the plain function pointer in Case.
    const Case cases[] = {
        {"closed",
         [](std::unique_ptr<TSQLQuery>& q) {
             q->Close();
         }},
        {"freed",
         [](std::unique_ptr<TSQLQuery>& q) {
             q.reset();
         }},
        {"sent again",
         [](std::unique_ptr<TSQLQuery>& q) {
             EXPECT_TRUE(q->SendAhead());
         }},
        {"opened as a statement",
         [](std::unique_ptr<TSQLQuery>& q) {
             q->SetSQLText(QStringLiteral("UPDATE T SET V = V WHERE K = 9"));
             EXPECT_EQ(q->ExecSQL(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = std::make_unique<TSQLQuery>(&db->conn());
        q->SetSQLText(QStringLiteral("SELECT K, V FROM T ORDER BY K"));
        ASSERT_TRUE(q->SendAhead());
        c.after(q);
        // Frees the query in every case; in the "freed" case it is already null.
        q.reset();
        expectInStep();
    }
}

// The text changed after SendAhead, so Open must run the new statement (K = 3), not take the
// answer for K = 1.
TEST_F(SqlSendAhead, AChangedTextRunsTheNewStatement) {
    TSQLQuery q(&db->conn());
    q.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K = 1"));
    ASSERT_TRUE(q.SendAhead());
    q.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K = 3"));
    q.Open();
    EXPECT_EQ(rowsOf(q), QStringList{QStringLiteral("3=three")});
    q.Close();
    expectInStep();
}

// SendAhead still succeeds for a table that does not exist; the error shows up at Open, and the
// query is then inactive.
TEST_F(SqlSendAhead, AFailingStatementFailsItsOpenWithTheServersMessage) {
    TSQLQuery q(&db->conn());
    q.SetSQLText(QStringLiteral("SELECT K FROM NO_SUCH_TABLE"));
    ASSERT_TRUE(q.SendAhead());
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const ESQLError& e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains(QStringLiteral("NO_SUCH_TABLE"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(q.Active());
    expectInStep();
}

// SendAhead returns false both for a statement with a parameter and on SQLite; Open then runs the
// statement as usual.
TEST_F(SqlSendAhead, StatementsThatCannotGoAheadRunAtOpen) {
    TSQLQuery withParam(&db->conn());
    withParam.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K = :K"));
    withParam.ParamByName(QStringLiteral("K")).SetAsInteger(2);
    EXPECT_FALSE(withParam.SendAhead());
    withParam.Open();
    EXPECT_EQ(rowsOf(withParam), QStringList{QStringLiteral("2=two")});

    TestDatabase lite(Backend::Sqlite, QStringLiteral("ahead"), QStringLiteral("AHEADLITE"));
    ASSERT_TRUE(lite.connected());
    lite.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V VARCHAR(10))"));
    lite.exec(QStringLiteral("INSERT INTO T VALUES (5, 'five')"));
    TSQLQuery q(&lite.conn());
    q.SetSQLText(QStringLiteral("SELECT K, V FROM T"));
    EXPECT_FALSE(q.SendAhead());
    q.Open();
    EXPECT_EQ(rowsOf(q), QStringList{QStringLiteral("5=five")});
}

// The connection is closed and opened again while an answer is pending; Open must then run the
// statement on the new session.
TEST_F(SqlSendAhead, AReopenedConnectionDoesNotWaitForTheOldAnswer) {
    TSQLQuery q(&db->conn());
    q.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K = 1"));
    ASSERT_TRUE(q.SendAhead());
    db->conn().Close();
    db->conn().Open();
    q.Open();
    EXPECT_EQ(rowsOf(q), QStringList{QStringLiteral("1=one")});
    q.Close();
    expectInStep();
}

// Windows of up to 2000 keys, starting at 1, 2001, 4001, 6001 and 8001; the last one holds 1000
// rows.
TEST_F(SqlSendAhead, WindowsTakingTurnsGiveEveryRowOnce) {
    // Each window's answer is larger than a socket buffer, so it is still arriving while the
    // window before is read.
    db->exec(QStringLiteral("CREATE TABLE BIG (K INT PRIMARY KEY, V VARCHAR(600))"));
    // The SQL literal holds the Thai letter, then a doubled quote meaning one apostrophe, then x,
    // so each V is its key, a colon and 450 characters, within VARCHAR(600).
    db->exec(QStringLiteral("INSERT INTO BIG SELECT seq, CONCAT(seq, ':', REPEAT('\u0e01''x', 150)) "
                            "FROM seq_1_to_9000"));
    const auto windowSql = [](int from) {
        return QStringLiteral("SELECT K, V FROM BIG WHERE K >= %1 AND K < %2 ORDER BY K")
            .arg(from)
            .arg(from + 2000);
    };
    TSQLQuery first(&db->conn());
    TSQLQuery second(&db->conn());
    TSQLQuery* window = &first;
    TSQLQuery* ahead = &second;
    window->SetSQLText(windowSql(1));
    int expected = 1;
    for (int from = 1; from <= 9000; from += 2000) {
        window->Open();
        // The next window is sent ahead only while it starts at or below 9000, so nothing is sent
        // during the last window.
        if (from + 2000 <= 9000) {
            ahead->SetSQLText(windowSql(from + 2000));
            ASSERT_TRUE(ahead->SendAhead());
        }
        for (; !window->Eof(); window->Next(), ++expected) {
            ASSERT_EQ(window->Fields(0).AsInteger(), expected);
            ASSERT_EQ(window->Fields(1).AsString(),
                      QString::number(expected) + u':' + QStringLiteral("\u0e01'x").repeated(150));
        }
        window->Close();
        // The query just sent ahead becomes the window read in the next turn.
        std::swap(window, ahead);
    }
    // Every key from 1 to 9000 was seen once, in order.
    EXPECT_EQ(expected, 9001);
    expectInStep();
}

// While ahead's answer is pending, a second SendAhead is refused and the other query runs in step;
// the expected 'three' shows that ahead's answer is the table as it was when sent, before the
// UPDATE.
TEST_F(SqlSendAhead, StatementsOfTheSessionWaitForTheAnswerBeingRead) {
    TSQLQuery ahead(&db->conn());
    ahead.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K = 3"));
    ASSERT_TRUE(ahead.SendAhead());
    // Another query cannot go ahead too, but runs in step; the first answer stays for its Open.
    TSQLQuery other(&db->conn());
    other.SetSQLText(QStringLiteral("SELECT K, V FROM T WHERE K = 1"));
    EXPECT_FALSE(other.SendAhead());
    other.Open();
    EXPECT_EQ(rowsOf(other), QStringList{QStringLiteral("1=one")});
    other.Close();
    db->exec(QStringLiteral("UPDATE T SET V = 'drei' WHERE K = 3"));
    ahead.Open();
    EXPECT_EQ(rowsOf(ahead), QStringList{QStringLiteral("3=three")});
    ahead.Close();
    // Puts the row back as SetUp wrote it.
    db->exec(QStringLiteral("UPDATE T SET V = 'three' WHERE K = 3"));
    expectInStep();
}

TEST_F(SqlSendAhead, ASessionKilledWhileItsAnswerIsReadFailsTheOpen) {
    struct Case {
        const char* what;
        const char* sql; // the server sleeps on its last row
    };
    const Case cases[] = {
        {"before the first row", "SELECT K, SLEEP(60) FROM T WHERE K = 1"},
        {"halfway through the rows",
         "SELECT seq, REPEAT('x', 200), IF(seq = 50000, SLEEP(60), 0) FROM seq_1_to_50000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The session's id, taken before sending, so the killer connection can find it and end it.
        const QString id = db->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
        const auto killer = db->newConnection();
        TSQLQuery ahead(&db->conn());
        ahead.SetSQLText(QString::fromUtf8(c.sql));
        ASSERT_TRUE(ahead.SendAhead());
        TSQLQuery probe(killer.get());
        probe.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                        "WHERE ID = %1 AND STATE = 'User sleep'")
                             .arg(id));
        bool sleeping = false;
        // Polls up to 3000 times, 10 ms apart, until the process list shows the session in 'User
        // sleep', so the kill falls while the answer is being sent.
        for (int i = 0; i < 3000 && !sleeping; ++i) {
            probe.Open();
            sleeping = probe.Fields(0).AsInteger() == 1;
            probe.Close();
            if (!sleeping)
                QThread::msleep(10);
        }
        ASSERT_TRUE(sleeping);
        killer->ExecuteDirect(u"KILL CONNECTION " + id);
        try {
            ahead.Open();
            // ADD_FAILURE rather than FAIL, so the loop still goes on to the next case.
            ADD_FAILURE() << "no error";
        } catch (const ESQLError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).trimmed().isEmpty());
        }
        EXPECT_FALSE(ahead.Active());
        ahead.Close();
        // The killed session is gone, so the connection is closed and opened again before checking
        // that it answers in step.
        db->conn().Close();
        db->conn().Open();
        expectInStep();
    }
}

} // namespace
