// A statement sent ahead on a MariaDB session: its Open takes the answer; a query that is closed,
// given another text or freed first leaves the session in step for the next statement.

#include "TestBackends.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zvtest;
using namespace zv;

namespace {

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

TEST_F(SqlSendAhead, AnswersNotTakenAreReadAndDropped) {
    struct Case {
        const char* what;
        void (*after)(std::unique_ptr<TSQLQuery>& q);
    };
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
        q.reset();
        expectInStep();
    }
}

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

} // namespace
