// A restore on MariaDB of tables whose foreign keys carry their own names: the restored tables
// have the same definitions and rows; a restore killed after the tables were exchanged, before
// every key has its own name back, leaves the restored rows, and the next backup puts back their
// triggers and names and clears what it left; an exchange that fails leaves the database as it was.

#include "BackupFixture.h"
#include "maintenance/backup/BackupSet.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QProcess>

using namespace zvtest;
using namespace zv;

namespace {

const QStringList kTables{QStringLiteral("ZUVELVERSION"), QStringLiteral("USERTAB"),
                          QStringLiteral("FK_PARENT"), QStringLiteral("FK_CHILD"), QStringLiteral("FK_NOTE")};

// A parent; a child with two named foreign keys to it; a table with a trigger and a named foreign
// key.
const char* const kTablesSql =
    "CREATE TABLE ZUVELVERSION (VER_KEY INTEGER NOT NULL PRIMARY KEY, VER_GUID VARCHAR(38),\n"
    "  VER_DATA_ID VARCHAR(38), VER_DESC VARCHAR(60));\n"
    "CREATE TABLE USERTAB (USER_KEY INTEGER NOT NULL PRIMARY KEY, USER_NAME VARCHAR(60),\n"
    "  USER_POSITION INTEGER);\n"
    "CREATE TABLE FK_PARENT (P_KEY INTEGER NOT NULL PRIMARY KEY, P_CODE VARCHAR(10) NOT NULL,\n"
    "  P_NAME VARCHAR(60), UNIQUE KEY UPARENT_CODE (P_CODE)) ENGINE=InnoDB;\n"
    "CREATE TABLE FK_CHILD (C_KEY INTEGER NOT NULL PRIMARY KEY, C_PARENT INTEGER, C_CODE VARCHAR(10),\n"
    "  C_QTY INTEGER,\n"
    "  CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (C_PARENT) REFERENCES FK_PARENT (P_KEY),\n"
    "  CONSTRAINT `FK_CHILD code` FOREIGN KEY (C_CODE) REFERENCES FK_PARENT (P_CODE) ON UPDATE CASCADE\n"
    ") ENGINE=InnoDB;\n"
    "CREATE TABLE FK_NOTE (N_KEY INTEGER NOT NULL PRIMARY KEY, N_PARENT INTEGER, N_TEXT VARCHAR(60),\n"
    "  CONSTRAINT FK_NOTE_PARENT FOREIGN KEY (N_PARENT) REFERENCES FK_PARENT (P_KEY)) ENGINE=InnoDB;\n"
    "CREATE TRIGGER TNOTE BEFORE INSERT ON FK_NOTE FOR EACH ROW SET NEW.N_TEXT = TRIM(NEW.N_TEXT);\n";

class RestoreForeignKeys : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        writeMariaProduct(kTables,
                          {QStringLiteral("VER_KEY"), QStringLiteral("USER_KEY"), QStringLiteral("P_KEY"),
                           QStringLiteral("C_KEY"), QStringLiteral("N_KEY")},
                          kTablesSql);
    }

    // The product with rows in every table, backed up into set/.
    QString makeForeignKeySet() {
        install(src->conn());
        src->exec(
            QStringLiteral("INSERT INTO ZUVELVERSION VALUES (1, '{8E1D2C1A-0000-4000-8000-000000000002}', "
                           "'', 'รุ่น 2.9')"));
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (1, 'ผู้ดูแล ''ระบบ''', 0)"));
        QStringList rows;
        for (int k = 1; k <= 150; ++k)
            rows.append(QStringLiteral("(%1, 'P%1', 'ร้าน %1')").arg(k));
        src->exec(QStringLiteral("INSERT INTO FK_PARENT VALUES ") + rows.join(u','));
        rows.clear();
        for (int k = 1; k <= 600; ++k)
            rows.append(
                QStringLiteral("(%1, %2, %3, %4)")
                    .arg(k)
                    .arg(k % 9 == 0 ? QStringLiteral("NULL") : QString::number(1 + k % 150))
                    .arg(k % 7 == 0 ? QStringLiteral("NULL") : QStringLiteral("'P%1'").arg(1 + k % 150))
                    .arg(k % 5 - 2));
        src->exec(QStringLiteral("INSERT INTO FK_CHILD VALUES ") + rows.join(u','));
        rows.clear();
        for (int k = 1; k <= 40; ++k)
            rows.append(QStringLiteral("(%1, %2, '  บันทึก %1  ')").arg(k).arg(1 + k % 150));
        src->exec(QStringLiteral("INSERT INTO FK_NOTE VALUES ") + rows.join(u','));
        return backUpToSet();
    }

    int schemas(const QString& suffix) {
        return src->count(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '") +
            src->database() + suffix + u'\'');
    }

    // The named foreign keys still hold in the restored tables.
    void expectForeignKeysEnforced() {
        EXPECT_THROW(src->exec(QStringLiteral("INSERT INTO FK_CHILD VALUES (9001, 9999, NULL, 0)")),
                     std::exception);
        EXPECT_THROW(src->exec(QStringLiteral("INSERT INTO FK_CHILD VALUES (9002, NULL, 'nowhere', 0)")),
                     std::exception);
        src->exec(QStringLiteral("UPDATE FK_PARENT SET P_CODE = 'P2x' WHERE P_KEY = 2"));
        EXPECT_GT(src->count(QStringLiteral("SELECT COUNT(*) FROM FK_CHILD WHERE C_CODE = 'P2x'")), 0);
    }
};

TEST_P(RestoreForeignKeys, NamedForeignKeysComeBackWithTheSameDefinitionsAndRows) {
    const QString set = makeForeignKeySet();
    const std::string tablesBefore = definitions();
    ASSERT_NE(tablesBefore.find("CONSTRAINT `FK_CHILD_PARENT` FOREIGN KEY"), std::string::npos)
        << tablesBefore;
    ASSERT_NE(tablesBefore.find("TRIGGER TNOTE FK_NOTE BEFORE INSERT"), std::string::npos) << tablesBefore;
    const QStringList rowsBefore = tableRows(src->conn(), kTables);
    src->exec(QStringLiteral("DELETE FROM FK_NOTE WHERE N_KEY > 10"));
    src->exec(QStringLiteral("DELETE FROM FK_CHILD WHERE C_KEY > 10"));
    src->exec(QStringLiteral("INSERT INTO FK_PARENT VALUES (500, 'P500', 'after the backup')"));

    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(definitions(), tablesBefore);
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsBefore);
    expectNoRestoreLeft();
    expectForeignKeysEnforced();

    // And again over the restored tables.
    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(definitions(), tablesBefore);
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsBefore);
    expectNoRestoreLeft();
}

// Killed after the exchange, with the keys still under the names they were staged under, or with
// some given theirs back: the restored rows stay, the keys hold, and the next backup gives every
// key its own name and clears what the restore left.
TEST_P(RestoreForeignKeys, KilledAfterTheExchangeLeavesTheRestoredDatabase) {
    const QString set = makeForeignKeySet();
    const std::string tablesBefore = definitions();
    const QStringList rowsOfSet = tableRows(src->conn(), kTables);
    struct Step {
        const char* name;
        const char* pattern;
        int staged; // keys left under a name of the restore's
    };
    const Step steps[] = {
        {"after the exchange", "`ZVRESTORE\\$SWAPPED`$", 3},
        {"after a key got its name back", "^ALTER TABLE .* DROP FOREIGN KEY `ZVFK\\$", 2},
    };
    const QString staged =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS "
                       "WHERE CONSTRAINT_SCHEMA = DATABASE() AND CONSTRAINT_NAME LIKE 'ZVFK$%'");
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        src->exec(QStringLiteral("DELETE FROM FK_CHILD WHERE C_KEY > 300"));
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));

        QProcess worker;
        worker.start(QStringLiteral(RESTORE_WORKER),
                     {tradeName(GetParam()), connectionParams(GetParam(), src->database()).join(u'|'),
                      commandIni(), set, QString::fromLatin1(step.pattern), QStringLiteral("1")});
        ASSERT_TRUE(worker.waitForFinished(120000));
        const QByteArray err = worker.readAllStandardError();
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit) << "not killed: " << err.toStdString();

        src->conn().Close();
        src->conn().Open();
        EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsOfSet);
        EXPECT_EQ(src->count(staged), step.staged);
        expectForeignKeysEnforced();
        src->exec(QStringLiteral("UPDATE FK_PARENT SET P_CODE = 'P2' WHERE P_KEY = 2"));

        // The next call of the library on the database puts the triggers and names back and
        // clears the rest.
        boxes.clear();
        const QString after = env.path(QStringLiteral("after%1/").arg(++n));
        QDir().mkpath(after);
        ASSERT_TRUE(backup(src->conn(), after)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(definitions(), tablesBefore);
        EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsOfSet);
        EXPECT_EQ(src->count(staged), 0);
        expectNoRestoreLeft();
    }

    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(definitions(), tablesBefore);
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsOfSet);
    expectNoRestoreLeft();
    expectForeignKeysEnforced();
}

TEST_P(RestoreForeignKeys, FailedExchangeLeavesTheDatabaseAsItWas) {
    const QString set = makeForeignKeySet();
    const QStringList rowsOfSet = tableRows(src->conn(), kTables);
    const std::string tablesBefore = definitions();
    src->exec(QStringLiteral("DELETE FROM FK_CHILD WHERE C_KEY > 300"));
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), kTables);
    const std::unique_ptr<TSQLConnection> other = src->newConnection();
    {
        // Once the copy's tables are staged, another session takes a name the exchange needs.
        bool taken = false;
        const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
            if (!taken && e.Succeeded && e.SQL.endsWith(QStringLiteral("`ZVRESTORE$SWAP`"))) {
                taken = true;
                other->ExecuteDirect(QStringLiteral("CREATE TABLE `ZVOLD$X1` (X INTEGER)"));
            }
        });
        EXPECT_FALSE(restore(src->conn(), set));
        SetSqlTraceHook(old);
        EXPECT_TRUE(taken);
    }
    other->ExecuteDirect(QStringLiteral("DROP TABLE `ZVOLD$X1`"));
    EXPECT_EQ(databaseState(src->conn(), kTables), before);
    EXPECT_EQ(definitions(), tablesBefore);
    const QString failure = refusedRestoreText();
    EXPECT_TRUE(failure.contains(QStringLiteral("already exists"))) << failure.toStdString();
    expectNoRestoreLeft();

    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(definitions(), tablesBefore);
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsOfSet);
    expectNoRestoreLeft();
}

// A key's name that a table the restore leaves holds (a shop's own, joined to none of the restored
// tables): the key could not get its name back, so the restore is refused before any change,
// naming both tables.
TEST_P(RestoreForeignKeys, AKeyNameATableThatStaysHoldsIsRefusedBeforeAnyChange) {
    const QString set = makeForeignKeySet();
    src->exec(QStringLiteral("ALTER TABLE FK_NOTE DROP FOREIGN KEY FK_NOTE_PARENT"));
    src->exec(QStringLiteral("CREATE TABLE S_PARENT (ID INTEGER NOT NULL PRIMARY KEY)"));
    src->exec(QStringLiteral("CREATE TABLE S_HOLD (ID INTEGER NOT NULL PRIMARY KEY, P INTEGER, "
                             "CONSTRAINT FK_NOTE_PARENT FOREIGN KEY (P) REFERENCES S_PARENT (ID))"));
    src->exec(QStringLiteral("DELETE FROM FK_CHILD WHERE C_KEY > 300"));
    const QStringList before = databaseState(src->conn(), kTables);
    const std::string tablesBefore = definitions();

    EXPECT_FALSE(restore(src->conn(), set));
    const QString failure = refusedRestoreText();
    EXPECT_TRUE(failure.contains(QStringLiteral("FK_NOTE_PARENT")) &&
                failure.contains(QStringLiteral("S_HOLD")) && failure.contains(QStringLiteral("FK_NOTE")))
        << failure.toStdString();
    EXPECT_EQ(databaseState(src->conn(), kTables), before);
    EXPECT_EQ(definitions(), tablesBefore);
    expectNoRestoreLeft();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreForeignKeys, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
