// The statement monitor sees the statements of its own connection while it is active.

#include "TestBackends.h"
#include "platform/sql/SqlMonitor.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;

// Two SQLite databases are open. Only statements on a's connection that run while the monitor is
// active land in TraceList, in the order they ran.
TEST(SqlMonitor, CollectsItsConnectionsStatementsWhileActive) {
    zvtest::TestDatabase a(Backend::Sqlite, QStringLiteral("a"), QStringLiteral("A"));
    zvtest::TestDatabase b(Backend::Sqlite, QStringLiteral("b"), QStringLiteral("B"));
    ASSERT_TRUE(a.connected());
    ASSERT_TRUE(b.connected());
    TSQLMonitor monitor;
    monitor.SetSQLConnection(&a.conn());
    a.exec(QStringLiteral("CREATE TABLE T (K INTEGER)")); // not active yet
    monitor.SetActive(true);
    a.exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    b.exec(QStringLiteral("CREATE TABLE U (K INTEGER)")); // another connection
    TSQLQuery q(&a.conn());
    q.SetSQLText(QStringLiteral("SELECT K FROM T"));
    q.Open();
    // The failing statement is traced as its text, followed by a line starting with "-- error: ",
    // which brings the list to four lines.
    EXPECT_THROW(a.exec(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), std::exception);
    const QStringList lines = monitor.TraceList();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(lines.at(1), QStringLiteral("SELECT K FROM T"));
    EXPECT_EQ(lines.at(2), QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("-- error: ")));
    // ClearTraceList empties the list. After SetActive(false), further statements on the same
    // connection are not collected.
    monitor.ClearTraceList();
    EXPECT_TRUE(monitor.TraceList().isEmpty());
    monitor.SetActive(false);
    a.exec(QStringLiteral("INSERT INTO T VALUES (2)"));
    EXPECT_TRUE(monitor.TraceList().isEmpty());
}
