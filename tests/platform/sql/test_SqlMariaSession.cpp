// MariaDB sessions owe the server their rules until their first statement, which carries them:
// whatever that first statement is, it and every later one run under the rules, and literals with
// quotes and backslashes (written into the text or bound as parameters) keep their exact value.
#include "TestBackends.h"
#include "platform/sql/SqlQuery.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::TestDatabase;

namespace {

// Texts a quote or a backslash would end or change if the rules were not in force.
const QString kTricky[] = {
    QStringLiteral("it's"),  QStringLiteral("a\\"),
    QStringLiteral("\\'"),   QStringLiteral("\\''; DROP TABLE T; --"),
    QStringLiteral("\\\\n"), QStringLiteral("ภาษาไทย 'ก' \\ ข"),
};

// Opens sql on c and returns the first field of the first row as text; it reads server variables
// and stored values alike.
QString text(TSQLConnection& c, const QString& sql) {
    TSQLQuery q(&c);
    q.SetSQLText(sql);
    q.Open();
    return q.Fields(0).AsString();
}

// Reads each rule back from the server: the mode only has to contain the two flags, while the
// isolation, collation and character sets must match exactly.
void expectRules(TSQLConnection& c) {
    const QString mode = text(c, QStringLiteral("SELECT @@sql_mode"));
    EXPECT_TRUE(mode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"))) << mode.toStdString();
    EXPECT_TRUE(mode.contains(QStringLiteral("STRICT_TRANS_TABLES"))) << mode.toStdString();
    EXPECT_EQ(text(c, QStringLiteral("SELECT @@tx_isolation")), QStringLiteral("READ-COMMITTED"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT @@collation_connection")), QStringLiteral("utf8mb4_unicode_ci"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT @@character_set_client")), QStringLiteral("utf8mb4"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT @@character_set_results")), QStringLiteral("utf8mb4"));
}

} // namespace

// Each case runs as the first statement of a new connection, and the rules are checked after it.
// The session is then closed and opened again, and a backslash literal is read as its first
// statement.
TEST(MariaDbSessionRules, HoldFromTheFirstStatementWhateverItIs) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("rules"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    db.exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(60))"));

    struct Case {
        const char* name;
        // Runs as the session's first statement; checks what it gave.
        std::function<void(TSQLConnection&)> first;
    };
    // The cases differ only in what kind of statement comes first: a read of the rules, a
    // backslash literal, a direct write, a bound query, a transaction start, or a failure.
    const Case cases[] = {
        {"reading the rules themselves",
         [](TSQLConnection& c) {
             expectRules(c);
         }},
        {"a literal ending in a backslash",
         [](TSQLConnection& c) {
             EXPECT_EQ(text(c, QStringLiteral("SELECT 'a\\'")), QStringLiteral("a\\"));
         }},
        {"a write with quoted literals",
         [](TSQLConnection& c) {
             QStringList rows;
             for (int i = 0; i < int(std::size(kTricky)); ++i)
                 rows << QStringLiteral("(%1, %2)").arg(i).arg(c.QuoteLiteral(kTricky[i]));
             EXPECT_EQ(c.ExecuteDirect(QStringLiteral("INSERT INTO T (K, V) VALUES ") + rows.join(u',')),
                       int(std::size(kTricky)));
         }},
        {"a query with bound values",
         [](TSQLConnection& c) {
             TSQLQuery q(&c);
             q.SetSQLText(QStringLiteral("SELECT :A, :B, :C"));
             q.ParamByName(QStringLiteral("A")).SetAsString(kTricky[0]);
             q.ParamByName(QStringLiteral("B")).SetAsString(kTricky[2]);
             q.ParamByName(QStringLiteral("C")).SetAsString(kTricky[5]);
             q.Open();
             EXPECT_EQ(q.Fields(0).AsString(), kTricky[0]);
             EXPECT_EQ(q.Fields(1).AsString(), kTricky[2]);
             EXPECT_EQ(q.Fields(2).AsString(), kTricky[5]);
         }},
        {"a transaction",
         [](TSQLConnection& c) {
             c.StartTransaction();
             // Isolation is read inside the transaction, after StartTransaction was the session's
             // first act.
             EXPECT_EQ(text(c, QStringLiteral("SELECT @@tx_isolation")), QStringLiteral("READ-COMMITTED"));
             c.Rollback();
         }},
        {"a statement that fails",
         [](TSQLConnection& c) {
             // The failure is expected here; expectRules afterwards must still find every rule in
             // force.
             EXPECT_THROW(c.ExecuteDirect(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), EDatabaseError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = db.newConnection();
        c.first(*session);
        expectRules(*session);
        session->Close();
        // Open again, the next session owes its rules again.
        session->Open();
        // The SQL is SELECT 'b\', so the reopened session's first statement must already keep the
        // backslash.
        EXPECT_EQ(text(*session, QStringLiteral("SELECT 'b\\'")), QStringLiteral("b\\"));
    }

    // What the write stored, read on a session of its own: every text exactly as given.
    const auto reader = db.newConnection();
    // Each stored text is checked twice: once as the column read by key, and once as a bound value
    // that must match exactly one row.
    for (int i = 0; i < int(std::size(kTricky)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(*reader, QStringLiteral("SELECT V FROM T WHERE K = %1").arg(i)), kTricky[i]);
        TSQLQuery q(reader.get());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM T WHERE V = :V"));
        q.ParamByName(QStringLiteral("V")).SetAsString(kTricky[i]);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    }
}

TEST(MariaDbSessionRules, ASessionOpenedAndClosedWithoutStatementsLeavesNothingOwed) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("idle"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    TSQLConnection& c = db.conn();
    // Three idle close and open cycles; the rules must hold for the first statement after them all
    // the same.
    for (int i = 0; i < 3; ++i) {
        c.Close();
        c.Open();
    }
    expectRules(c);
}

TEST(MariaDbSessionRules, BoundValuesKeepTheirValueAfterAStatementTriesToDropTheRules) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("dropped"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    db.exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(60))"));
    const auto session = db.newConnection();
    // A script may not take NO_BACKSLASH_ESCAPES away: refused, and the rules are back.
    EXPECT_THROW(session->ExecuteDirect(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES'")),
                 ESQLError);
    // The texts are bound on the very session that tried the SET; six rows must arrive.
    for (int i = 0; i < int(std::size(kTricky)); ++i) {
        SCOPED_TRACE(i);
        TSQLQuery q(session.get());
        q.SetSQLText(QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)"));
        q.ParamByName(QStringLiteral("K")).SetAsInteger(i);
        q.ParamByName(QStringLiteral("V")).SetAsString(kTricky[i]);
        q.ExecSQL();
    }
    TSQLQuery count(session.get());
    count.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM T"));
    count.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), int(std::size(kTricky)));
    // A new connection reads the rows back, so the check does not run on the session that tried to
    // drop the rules.
    const auto reader = db.newConnection();
    for (int i = 0; i < int(std::size(kTricky)); ++i)
        EXPECT_EQ(text(*reader, QStringLiteral("SELECT V FROM T WHERE K = %1").arg(i)), kTricky[i]) << i;
}
