// Scoped units of work: started or joined, committed on request, rolled back at scope exit.
#include "QtPrint.h"
#include "TestBackends.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlTransaction.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// Each run gets a fresh table TT with only an integer key, so rows() counts exactly what the
// transactions in the test kept.
class SqlTransactionTest : public DatabaseTest {
protected:
    // The base SetUp is asserted first, so a failed connection ends the test before the CREATE
    // TABLE runs against nothing.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DatabaseTest::SetUp());
        exec(QStringLiteral("CREATE TABLE TT (K INTEGER NOT NULL PRIMARY KEY)"));
    }
    void insert(int k) { exec(QStringLiteral("INSERT INTO TT VALUES (%1)").arg(k)); }
    int rows() { return db->count(QStringLiteral("SELECT COUNT(*) FROM TT")); }
};

TEST_P(SqlTransactionTest, StartedCommitsOnRequestAndRollsBackAtScopeExit) {
    // The counter starts at 41 and the first started transaction reports ID 42. After two started
    // transactions it reads 43, so each start takes the next number, whether that transaction
    // later commits or rolls back.
    std::int32_t counter = 41;
    {
        // Refuse with no transaction open starts a new one and owns it.
        TSqlTransaction t(conn(), TTransactionJoin::Refuse, &counter);
        EXPECT_TRUE(t.Started());
        EXPECT_EQ(conn().TransactionID(), 42u);
        insert(1);
        t.Commit();
    }
    EXPECT_FALSE(conn().InTransaction());
    {
        // There is no Commit here, so leaving the scope rolls back insert(2), and rows() stays 1.
        TSqlTransaction t(conn(), TTransactionJoin::Refuse, &counter);
        insert(2);
    }
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(counter, 43);
    // An exception that unwinds the scope rolls back too. This transaction gets no counter, which
    // the later checks do not depend on.
    try {
        TSqlTransaction t(conn(), TTransactionJoin::Refuse);
        insert(3);
        throw EDatabaseError(QStringLiteral("stop"));
    } catch (const EDatabaseError&) {
    }
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(rows(), 1);
}

TEST_P(SqlTransactionTest, RefusingMeetsAnOpenTransactionWithAnError) {
    conn().StartTransaction();
    std::int32_t counter = 0;
    // Refuse raises from the constructor when a transaction is already open. The counter is passed
    // to show that no start is attempted.
    EXPECT_THROW(TSqlTransaction(conn(), TTransactionJoin::Refuse, &counter), EDatabaseError);
    EXPECT_TRUE(conn().InTransaction()); // the open one is not touched
    conn().Rollback();
}

TEST_P(SqlTransactionTest, SharingLeavesCommitAndRollbackToTheOwner) {
    std::int32_t counter = 0;
    conn().StartTransaction();
    insert(1);
    {
        // Share joins the owner's transaction without starting one, and its Commit leaves that
        // transaction open.
        TSqlTransaction t(conn(), TTransactionJoin::Share, &counter);
        EXPECT_FALSE(t.Started());
        insert(2);
        t.Commit();
        EXPECT_TRUE(conn().InTransaction());
    }
    {
        TSqlTransaction t(conn(), TTransactionJoin::Share, &counter);
        insert(3);
    } // no rollback of the owner's work
    EXPECT_TRUE(conn().InTransaction());
    EXPECT_EQ(rows(), 3);
    // Sharing never starts a transaction, so the counter stays 0, and the owner's Rollback then
    // removes all three rows.
    EXPECT_EQ(counter, 0);
    conn().Rollback();
    EXPECT_EQ(rows(), 0);
}

TEST_P(SqlTransactionTest, ASavepointUndoesOnlyItsOwnWork) {
    conn().StartTransaction();
    insert(1);
    {
        // Each Savepoint scope marks a point inside the open transaction. The inner one ends
        // without Commit, so only row 3 is undone.
        TSqlTransaction outer(conn(), TTransactionJoin::Savepoint);
        insert(2);
        {
            TSqlTransaction inner(conn(), TTransactionJoin::Savepoint);
            insert(3);
        } // back to before 3
        EXPECT_EQ(rows(), 2);
        // Committing a savepoint keeps row 2 but leaves the owner's transaction open.
        outer.Commit();
    }
    {
        TSqlTransaction t(conn(), TTransactionJoin::Savepoint);
        insert(4);
        // An explicit Rollback undoes row 4 at once, leaving rows 1 and 2.
        t.Rollback();
        EXPECT_EQ(rows(), 2);
    }
    EXPECT_TRUE(conn().InTransaction());
    conn().Commit();
    EXPECT_EQ(rows(), 2);
}

// Every test above runs once on each of SQLite, MariaDB and Firebird.
INSTANTIATE_TEST_SUITE_P(Db, SqlTransactionTest,
                         ::testing::Values(Backend::Sqlite, Backend::MariaDb, Backend::Firebird),
                         zvtest::BackendNamer());

} // namespace
