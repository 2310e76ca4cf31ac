// Restores while another program, a process of its own, inserts rows: into a shop's own table
// that the setup scripts only mention (in a comment, a column, an index's name, a literal), which
// the restore never copies, renames or empties; and into a table the restore replaces, whose
// acknowledged rows a failing restore never loses. Both by a login that may make databases (the
// restore works on a copy) and by one with rights on its own database only (it works in place).

#include "OwnLogin.h"
#include "WriterRestoreTest.h"
#include "platform/sql/SqlQuery.h"

#include <QProcess>
#include <QRegularExpression>

using namespace zvtest;
using namespace zv;

namespace {

class RestoreOtherWriters : public WriterRestoreTest {
protected:
    void SetUp() override {
        WriterRestoreTest::SetUp();
        if (HasFatalFailure())
            return;
        // The product has a table GT_POS; its scripts mention the word STATION everywhere but in
        // a statement that changes a table of that name.
        for (const char* trade : {"SQLITE", "MYSQL"}) {
            const bool sqlite = QByteArray(trade) == "SQLITE";
            const QString dir = QStringLiteral("cmd/%1/").arg(QString::fromLatin1(trade));
            change(dir + QStringLiteral("TABLES.SQL"), [](const QByteArray& text) -> QByteArray {
                return "-- master tables of a POS station\n" + text +
                       "CREATE TABLE GT_POS (ID INTEGER NOT NULL PRIMARY KEY, STATION VARCHAR(20));\n"
                       "INSERT INTO GT_POS VALUES (0, 'STATION');\n";
            });
            change(dir + QStringLiteral("DROP.SQL"),
                   [](const QByteArray& text) -> QByteArray { return "DROP TABLE GT_POS;\n" + text; });
            change(dir + QStringLiteral("INDEX.SQL"), [](const QByteArray& text) -> QByteArray {
                return text + "CREATE INDEX XSTATION ON GT_POS (STATION);\n";
            });
            change(dir + QStringLiteral("UNINDEX.SQL"), [sqlite](const QByteArray& text) -> QByteArray {
                return (sqlite ? "DROP INDEX XSTATION;\n" : "DROP INDEX XSTATION ON GT_POS;\n") + text;
            });
        }
    }
};

struct Outcome {
    const char* name;
    bool fails; // the set breaks a key of the install script
};

TEST_P(RestoreOtherWriters, AShopsOwnTableNamedOnlyInWordsOfTheScriptsIsNeverTouched) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    // A key the set's lines break: the restore fails while it loads them.
    const QString failing = copySetRepeatingAKey(set, QStringLiteral("failing"));
    const Outcome outcomes[] = {{"restore succeeds", false}, {"restore fails", true}};
    for (const bool inPlace : inPlaceKinds()) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "on a copy, ") + outcome.name);
            src->exec(QStringLiteral("DROP TABLE IF EXISTS STATION"));
            src->exec(QStringLiteral("CREATE TABLE STATION (ID INTEGER NOT NULL PRIMARY KEY)"));
            boxes.clear();
            QStringList statements;
            const Written written =
                restoreWhileWriting(inPlace ? &ownLogin() : nullptr, QStringLiteral("STATION"),
                                    outcome.fails ? failing : set, statements);
            EXPECT_EQ(written.restored, !outcome.fails) << boxes.texts().join(u'\n').toStdString();
            if (!outcome.fails) {
                EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
            }
            EXPECT_EQ(ids(QStringLiteral("STATION")).toStdString(), written.acked.toStdString());
            // The restore's own statements name tables with their database: none names this one.
            const QStringList touching = statements.filter(QRegularExpression(
                QStringLiteral("`\\.`STATION`"), QRegularExpression::CaseInsensitiveOption));
            EXPECT_TRUE(touching.isEmpty()) << touching.join(u'\n').toStdString();
        }
    }
}

TEST_P(RestoreOtherWriters, AFailedRestoreKeepsEveryAcknowledgedRowOfItsTables) {
    const QString set = makeSet();
    // The install script gets a unique key that the set's lines break, after the backup.
    for (const char* trade : {"SQLITE", "MYSQL"})
        change(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)),
               [](const QByteArray& text) -> QByteArray {
                   return text + "CREATE UNIQUE INDEX XGT_LINE_DATE ON GT_LINE (LN_DATE);\n";
               });
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        src->exec(QStringLiteral("DELETE FROM GT_POS WHERE ID > 0"));
        const QStringList before = databaseState(src->conn(), productTables());
        boxes.clear();
        QStringList statements;
        const Written written =
            restoreWhileWriting(inPlace ? &ownLogin() : nullptr, QStringLiteral("GT_POS"), set, statements);
        EXPECT_FALSE(written.restored);
        EXPECT_EQ(databaseState(src->conn(), productTables()), before);
        EXPECT_EQ(ids(QStringLiteral("GT_POS"), QStringLiteral("WHERE ID > 0")).toStdString(),
                  written.acked.toStdString())
            << written.refused.toStdString();
        // Nothing was lost, so the closing box may say nothing changed; the one before names the key.
        const QString shown = refusedRestoreText();
        EXPECT_TRUE(shown.contains(QStringLiteral("GT_LINE"))) << shown.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreOtherWriters, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

class RestoreInPlaceWriters : public RestoreOtherWriters {};

TEST_P(RestoreInPlaceWriters, RowsWrittenIntoATableJustMadeComeBackWhenTheRestoreFails) {
    const QString set = makeSet();
    for (const char* trade : {"SQLITE", "MYSQL"})
        change(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)),
               [](const QByteArray& text) -> QByteArray {
                   return text + "CREATE UNIQUE INDEX XGT_LINE_DATE ON GT_LINE (LN_DATE);\n";
               });
    const QStringList before = databaseState(src->conn(), productTables());
    TSQLConnection& conn = ownLogin().conn();
    std::unique_ptr<TSQLConnection> other = src->newConnection();
    // Another program writes into GT_POS the moment the statement of the install script that makes
    // it has run, before the restore's next statement: a write is refused (the table is not there
    // under its name yet, or guarded) or comes back.
    QStringList window;
    bool met = false;
    TSqlTraceHook restores;
    const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
        if (!restores && e.SQL.startsWith(QStringLiteral("DROP INDEX XSTATION"))) {
            // The restore watches its statements by now: this runs before it sees each one.
            restores = SetSqlTraceHook([&](const TSqlTraceEvent& made) {
                if (made.Connection == &conn && made.Succeeded && !met &&
                    made.SQL.startsWith(QStringLiteral("CREATE TABLE")) &&
                    made.SQL.contains(QStringLiteral("STATION VARCHAR(20))"))) {
                    met = true;
                    for (const char* id : {"901", "902"}) {
                        try {
                            other->ExecuteDirect(
                                QStringLiteral("INSERT INTO GT_POS (ID) VALUES (%1)").arg(id));
                            window.append(QString::fromLatin1(id));
                        } catch (const std::exception&) {
                        }
                    }
                }
                restores(made);
            });
        }
    });
    boxes.clear();
    const bool restored = restore(conn, set);
    SetSqlTraceHook(old);
    EXPECT_FALSE(restored);
    EXPECT_TRUE(met);
    EXPECT_EQ(ids(QStringLiteral("GT_POS"), QStringLiteral("WHERE ID > 0")), window.join(u','));
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                        "DATABASE() AND TABLE_NAME LIKE 'ZV%'")),
              0);
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreInPlaceWriters, ::testing::Values(Backend::MariaDb),
                         BackendNamer());

} // namespace
