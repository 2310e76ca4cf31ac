// The shop's own tables and triggers beside the product's, on MariaDB, by a login that may make
// databases (the restore works on a copy) and by one with rights on its own database only (it
// works in place). A shop table that the restore takes in (a script's statement that changes no
// row of it, a foreign key, a shop trigger writing it) keeps every row another program was told
// it wrote; one it need not take in (a temporary table of that name, a name differing only in
// case) is not even held. The shop's trigger on a product table is there after the restore as
// before, or the restore fails, saying which, and changes nothing.

#include "OwnLogin.h"
#include "WriterRestoreTest.h"
#include "maintenance/restore/RestoreStage.h"

using namespace zvtest;
using namespace zv;

namespace {

class RestoreShopTables : public WriterRestoreTest {
protected:
    // The shop's triggers as the server has them, each on a line.
    QStringList shopTriggers() {
        return queryRows(
            src->conn(),
            QStringLiteral("SELECT CONCAT_WS('|', TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, "
                           "EVENT_MANIPULATION, ACTION_STATEMENT, SQL_MODE, DEFINER, CHARACTER_SET_CLIENT, "
                           "COLLATION_CONNECTION, DATABASE_COLLATION) FROM information_schema.TRIGGERS "
                           "WHERE TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME LIKE 'S\\_%' "
                           "ORDER BY TRIGGER_NAME"));
    }
};

struct ShopCase {
    const char* name;
    const char* shop;    // the shop's tables and triggers, statements ending with ";\n"
    const char* script;  // added to the product's index script
    const char* drop;    // put before the product's drop script
    const char* table;   // the table the other program writes
    bool held;           // the restore must hold it: inserts may be refused meanwhile
    bool inPlace = true; // tried in place too
};

QStringList statementsOf(const char* text) {
    QStringList all = QString::fromUtf8(text).split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (QString& s : all)
        s = s.trimmed();
    all.removeAll(QString());
    return all;
}

TEST_P(RestoreShopTables, EveryRowAnotherProgramWroteIntoAShopTableSurvivesTheRestore) {
    const ShopCase cases[] = {
        {"a script's statement that changes no row",
         "CREATE TABLE S_CNT (ID INTEGER NOT NULL PRIMARY KEY, T INTEGER);\n",
         "UPDATE S_CNT SET T = T WHERE ID = -1;\n", "", "S_CNT", true},
        {"a foreign key to a product table",
         "CREATE TABLE S_REF (ID INTEGER NOT NULL PRIMARY KEY, USER_KEY INTEGER, "
         "FOREIGN KEY (USER_KEY) REFERENCES USERTAB (USER_KEY));\n",
         // The product drops its tables whatever refers to them.
         "", "SET FOREIGN_KEY_CHECKS = 0;\n", "S_REF", true},
        {"a shop trigger on a product table writing a shop table",
         "CREATE TABLE S_LOG (ID INTEGER NOT NULL PRIMARY KEY);\n"
         "CREATE TRIGGER S_LOG_USER AFTER INSERT ON USERTAB FOR EACH ROW "
         "INSERT INTO S_LOG VALUES (NEW.USER_KEY + 1000000);\n",
         "", "", "S_LOG", true},
        {"a temporary table named like a shop table",
         "CREATE TABLE S_CNT (ID INTEGER NOT NULL PRIMARY KEY, T INTEGER);\n",
         "CREATE TEMPORARY TABLE S_CNT (ID INTEGER);\nINSERT INTO S_CNT VALUES (1);\n"
         "UPDATE S_CNT SET ID = 2;\nDROP TEMPORARY TABLE S_CNT;\n",
         "", "S_CNT", false},
        {"a shop table written once the temporary table of its name is dropped",
         "CREATE TABLE S_CNT (ID INTEGER NOT NULL PRIMARY KEY, T INTEGER);\n",
         "CREATE TEMPORARY TABLE S_CNT (ID INTEGER);\nDROP TEMPORARY TABLE IF EXISTS S_CNT;\n"
         "UPDATE S_CNT SET T = T WHERE ID = -1;\n",
         "", "S_CNT", true},
        {"a foreign key to a table of a database named alike in another case",
         "CREATE DATABASE `{other}`;\n"
         "CREATE TABLE `{other}`.USERTAB (USER_KEY INTEGER NOT NULL PRIMARY KEY);\n"
         "CREATE TABLE S_FAR (ID INTEGER NOT NULL PRIMARY KEY, USER_KEY INTEGER, "
         "FOREIGN KEY (USER_KEY) REFERENCES `{other}`.USERTAB (USER_KEY));\n",
         "", "", "S_FAR", false},
        {"a name differing from a product table's only in case",
         // In place the statement, once the product's table is made, changes nothing.
         "CREATE TABLE gt_nokey (ID INTEGER NOT NULL PRIMARY KEY);\n",
         "CREATE TABLE IF NOT EXISTS GT_NOKEY (ID INTEGER);\n", "", "gt_nokey", false},
    };
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    for (const ShopCase& c : cases) {
        for (const bool inPlace : inPlaceKinds()) {
            if (inPlace && !c.inPlace)
                continue;
            SCOPED_TRACE(std::string(c.name) + (inPlace ? ", in place" : ", on a copy"));
            writeCommandIni();
            change(QStringLiteral("cmd/MYSQL/INDEX.SQL"),
                   [&](const QByteArray& text) -> QByteArray { return text + c.script; });
            change(QStringLiteral("cmd/MYSQL/DROP.SQL"),
                   [&](const QByteArray& text) -> QByteArray { return c.drop + text; });
            // The own login has no rights on the other database.
            const QString other = src->database().toUpper();
            for (QString sql : statementsOf(c.shop))
                (inPlace && !sql.contains(QStringLiteral("{other}")) ? ownLogin().conn() : src->conn())
                    .ExecuteDirect(sql.replace(QStringLiteral("{other}"), other));
            boxes.clear();
            QStringList statements;
            const QString table = QString::fromLatin1(c.table);
            const Written written =
                restoreWhileWriting(inPlace ? &ownLogin() : nullptr, table, set, statements);
            EXPECT_TRUE(written.restored) << boxes.texts().join(u'\n').toStdString();
            EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
            EXPECT_FALSE(written.acked.isEmpty());
            EXPECT_EQ(ids(table, QStringLiteral("WHERE ID < 1000000")).toStdString(),
                      written.acked.toStdString())
                << written.refused.toStdString();
            if (c.held) {
                for (const QString& line : written.refused.split(u'\n', Qt::SkipEmptyParts))
                    EXPECT_TRUE(line.contains(RestoreRunningMessage())) << line.toStdString();
            } else {
                EXPECT_EQ(written.refused.toStdString(), "");
            }
            expectNoRestoreOrItsTablesLeft();
            for (const char* drop : {"DROP TABLE IF EXISTS S_REF", "DROP TABLE IF EXISTS S_CNT",
                                     "DROP TABLE IF EXISTS S_LOG", "DROP TABLE IF EXISTS gt_nokey",
                                     "DROP TRIGGER IF EXISTS S_LOG_USER", "DROP TABLE IF EXISTS S_FAR"})
                src->exec(QString::fromLatin1(drop));
            dropMariaDbDatabase(other);
        }
    }
}

// A shop table whose foreign key carries a name of its own, which the copy's table holds too: the
// restore restores either way, keeps every row another program was told it wrote, and leaves the
// table's definition, its key's name among it, as it was.
TEST_P(RestoreShopTables, AShopTableWithAForeignKeyOfItsOwnNameKeepsEveryRowEitherWay) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    change(QStringLiteral("cmd/MYSQL/DROP.SQL"),
           [](const QByteArray& text) -> QByteArray { return "SET FOREIGN_KEY_CHECKS = 0;\n" + text; });
    const auto definition = [&] {
        const std::vector<QStringList> shown =
            RestoreQueryRows(src->conn(), QStringLiteral("SHOW CREATE TABLE S_REF"));
        return shown.empty() ? QString() : shown.front().value(1);
    };
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        src->exec(
            QStringLiteral("CREATE TABLE S_REF (ID INTEGER NOT NULL PRIMARY KEY, USER_KEY INTEGER, "
                           "CONSTRAINT S_REF_USER FOREIGN KEY (USER_KEY) REFERENCES USERTAB (USER_KEY))"));
        const QString before = definition();
        boxes.clear();
        QStringList statements;
        const Written written =
            restoreWhileWriting(inPlace ? &ownLogin() : nullptr, QStringLiteral("S_REF"), set, statements);
        EXPECT_TRUE(written.restored) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        EXPECT_FALSE(written.acked.isEmpty());
        EXPECT_EQ(ids(QStringLiteral("S_REF")).toStdString(), written.acked.toStdString())
            << written.refused.toStdString();
        for (const QString& line : written.refused.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.contains(RestoreRunningMessage())) << line.toStdString();
        EXPECT_EQ(definition().toStdString(), before.toStdString());
        EXPECT_THROW(src->exec(QStringLiteral("INSERT INTO S_REF VALUES (999999, 999999)")), std::exception);
        expectNoRestoreOrItsTablesLeft();
        src->exec(QStringLiteral("DROP TABLE S_REF"));
    }
}

TEST_P(RestoreShopTables, AShopTableNamedLikeAProductTableInAnotherCaseOutlivesAFailedRestore) {
    const QString set = makeSet();
    // A key the set's lines break: the restore fails while it loads them, and puts the tables back.
    const QString failing = copySetRepeatingAKey(set, QStringLiteral("failing"));
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        src->exec(
            QStringLiteral("CREATE TABLE gt_nokey (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20))"));
        src->exec(QStringLiteral("INSERT INTO gt_nokey VALUES (1, 'shop'), (2, 'ร้าน')"));
        const QStringList before = databaseState(src->conn(), productTables() + QStringList{"gt_nokey"});
        boxes.clear();
        EXPECT_FALSE(restore(inPlace ? ownLogin().conn() : src->conn(), failing));
        EXPECT_EQ(databaseState(src->conn(), productTables() + QStringList{"gt_nokey"}), before);
        EXPECT_TRUE(boxes.texts().join(u'\n').contains(kRestoreUnchanged))
            << boxes.texts().join(u'\n').toStdString();
        expectNoRestoreOrItsTablesLeft();
        src->exec(QStringLiteral("DROP TABLE gt_nokey"));
    }
}

// A trigger on another table than the product's, writing another database (which a restore's
// trigger may not), neither holds up the restore nor changes: one of a database whose name differs only in
// case (the server compares the names of databases in information_schema without case), and one on a shop
// table whose name differs from a product table's only in case.
TEST_P(RestoreShopTables, ATriggerOnATableNamedAlikeInAnotherCaseIsLeftAlone) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    const QString other = src->database().toUpper();
    ASSERT_NE(other, src->database());
    struct Drop {
        QString name;
        ~Drop() { dropMariaDbDatabase(name); }
    } dropOther{other};
    struct Case {
        const char* name;
        QString database; // where the trigger's table is
        const char* table;
    };
    const Case cases[] = {
        {"a database named alike in another case", other, "USERTAB"},
        {"a shop table named like a product table in another case", src->database(), "usertab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QStringLiteral("`%1`.`%2`").arg(c.database, QString::fromLatin1(c.table));
        src->exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(other));
        src->exec(QStringLiteral("CREATE TABLE %1 (USER_KEY INTEGER)").arg(table));
        src->exec(QStringLiteral("INSERT INTO %1 VALUES (1), (2)").arg(table));
        src->exec(QStringLiteral("CREATE TRIGGER `%1`.S_FAR AFTER INSERT ON %2 FOR EACH ROW "
                                 "INSERT INTO `%3`.S_FAR VALUES (NEW.USER_KEY)")
                      .arg(c.database, table, other));
        const auto state = [&] {
            return queryRows(src->conn(),
                             QStringLiteral("SELECT CONCAT_WS('|', TRIGGER_NAME, EVENT_OBJECT_TABLE, "
                                            "ACTION_STATEMENT) FROM information_schema.TRIGGERS WHERE BINARY "
                                            "TRIGGER_SCHEMA = '%1' AND TRIGGER_NAME = 'S_FAR' "
                                            "UNION ALL SELECT USER_KEY FROM %2")
                                 .arg(c.database, table));
        };
        const QStringList before = state();
        ASSERT_EQ(before.size(), 3);
        for (const bool inPlace : inPlaceKinds()) {
            SCOPED_TRACE(inPlace ? "in place" : "on a copy");
            boxes.clear();
            EXPECT_TRUE(restore(inPlace ? ownLogin().conn() : src->conn(), set))
                << boxes.texts().join(u'\n').toStdString();
            EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
            EXPECT_EQ(state(), before);
            expectNoRestoreOrItsTablesLeft();
        }
        src->exec(QStringLiteral("DROP TABLE %1").arg(table));
        dropMariaDbDatabase(other);
    }
}

// A login that may not make triggers, restoring in place into a database without the product's
// tables: the scripts make every table the restore guards, and the refusal comes in the program's
// words before anything changed.
TEST_P(RestoreShopTables, ALoginWithoutTheTriggerRightIsRefusedBeforeAnyChange) {
    const QString set = makeSet();
    for (const QString& table : productTables())
        src->exec(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table));
    src->exec(QStringLiteral("CREATE TABLE S_KEEP (ID INTEGER NOT NULL PRIMARY KEY)"));
    src->exec(QStringLiteral("INSERT INTO S_KEEP VALUES (1), (2)"));
    const QStringList before = databaseState(src->conn(), productTables() + QStringList{"S_KEEP"});
    TOwnLogin login(*src, QStringLiteral("SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, "
                                         "CREATE TEMPORARY TABLES, LOCK TABLES, CREATE VIEW, SHOW VIEW, "
                                         "REFERENCES"));
    boxes.clear();
    EXPECT_FALSE(restore(login.conn(), set));
    EXPECT_EQ(databaseState(src->conn(), productTables() + QStringList{"S_KEEP"}), before);
    const QString shown = boxes.texts().join(u'\n');
    const QString refused = RestoreRightMessage(QStringLiteral("-"), false);
    EXPECT_TRUE(shown.contains(refused.section(QStringLiteral("\r\n"), 0, 0))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(refused.section(QStringLiteral("\r\n"), -1))) << shown.toStdString();
    expectNoRestoreOrItsTablesLeft();
}

TEST_P(RestoreShopTables, TheShopsTriggerOnAProductTableIsThereAfterTheRestoreAsBefore) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        TSQLConnection& conn = inPlace ? ownLogin().conn() : src->conn();
        src->exec(QStringLiteral("CREATE TABLE S_LOG (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20))"));
        // Made under a mode and character set of its own: a Thai literal and a string in double
        // quotes, which the trigger's ANSI_QUOTES-less mode reads as a string.
        conn.ExecuteDirect(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_thai_520_w2"));
        conn.ExecuteDirect(
            QStringLiteral("SET STATEMENT sql_mode = 'NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT' FOR "
                           "CREATE TRIGGER S_USER_LOG AFTER INSERT ON USERTAB FOR EACH ROW "
                           "INSERT INTO S_LOG VALUES (NEW.USER_KEY, 'ผู้ใช้' || \"\\n\")"));
        conn.ExecuteDirect(QStringLiteral("SET NAMES utf8mb4"));
        const QStringList before = shopTriggers();
        ASSERT_EQ(before.size(), 1);
        boxes.clear();
        ASSERT_TRUE(restore(conn, set)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        EXPECT_EQ(shopTriggers(), before);
        // It fires as before.
        src->exec(QStringLiteral("INSERT INTO USERTAB (USER_KEY) VALUES (900)"));
        EXPECT_EQ(queryRows(src->conn(), QStringLiteral("SELECT NOTE FROM S_LOG WHERE ID = 900")),
                  QStringList{QStringLiteral("ผู้ใช้\\n")});
        expectNoRestoreOrItsTablesLeft();
        src->exec(QStringLiteral("DROP TRIGGER IF EXISTS S_USER_LOG"));
        src->exec(QStringLiteral("DROP TABLE S_LOG"));
        src->exec(QStringLiteral("DELETE FROM USERTAB WHERE USER_KEY = 900"));
    }
}

TEST_P(RestoreShopTables, ATriggerTheScriptsDropByNameIsNotMadeAgain) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    change(QStringLiteral("cmd/MYSQL/INDEX.SQL"), [](const QByteArray& text) -> QByteArray {
        return text + "DROP TRIGGER IF EXISTS GT_USER_OLD;\n";
    });
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        TSQLConnection& conn = inPlace ? ownLogin().conn() : src->conn();
        conn.ExecuteDirect(QStringLiteral("CREATE TRIGGER GT_USER_OLD BEFORE INSERT ON USERTAB FOR EACH ROW "
                                          "SET NEW.USER_POSITION = 1"));
        boxes.clear();
        ASSERT_TRUE(restore(conn, set)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                            "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = 'GT_USER_OLD'")),
                  0);
        expectNoRestoreOrItsTablesLeft();
    }
}

TEST_P(RestoreShopTables, AShopTriggerTheRestoredTableCannotTakeFailsTheRestoreNamingItAndChangesNothing) {
    const QString set = makeSet();
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        TSQLConnection& conn = inPlace ? ownLogin().conn() : src->conn();
        // The shop added a column to a product table after the backup, and a trigger that uses it.
        src->exec(QStringLiteral("ALTER TABLE USERTAB ADD COLUMN S_BRANCH INTEGER"));
        conn.ExecuteDirect(
            QStringLiteral("CREATE TRIGGER S_USER_BRANCH BEFORE INSERT ON USERTAB FOR EACH ROW "
                           "SET NEW.S_BRANCH = 7"));
        const QStringList before = databaseState(src->conn(), productTables());
        const QStringList triggers = shopTriggers();
        boxes.clear();
        EXPECT_FALSE(restore(conn, set));
        EXPECT_EQ(databaseState(src->conn(), productTables()), before);
        EXPECT_EQ(shopTriggers(), triggers);
        const QString shown = boxes.texts().join(u'\n');
        EXPECT_TRUE(shown.contains(QStringLiteral("S_USER_BRANCH"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kRestoreUnchanged)) << shown.toStdString();
        expectNoRestoreOrItsTablesLeft();
        src->exec(QStringLiteral("DROP TRIGGER IF EXISTS S_USER_BRANCH"));
        src->exec(QStringLiteral("ALTER TABLE USERTAB DROP COLUMN S_BRANCH"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreShopTables, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
