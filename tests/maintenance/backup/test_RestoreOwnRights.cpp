// A login with every right on its own database and none on others restores in place: the restore
// succeeds, a restore that fails part-way leaves every table, row, index, trigger and view as it
// was, and one whose process is killed is put back by the next backup.

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "TestDatabases.h"
#include "maintenance/backup/BackupSet.h"
#include "maintenance/restore/RestoreStage.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlQuery.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <functional>
#include <thread>

using namespace zvtest;
using namespace zv;

namespace {

class RestoreOwnRights : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        if (HasFatalFailure())
            return;
        own = std::make_unique<TOwnLogin>(*src);
        // The view is the product's own: the scripts drop and make it.
        change(QStringLiteral("cmd/MYSQL/DROP.SQL"),
               [](const QByteArray& text) -> QByteArray { return "DROP VIEW GT_USERS;\n" + text; });
        change(QStringLiteral("cmd/MYSQL/TABLES.SQL"), [](const QByteArray& text) -> QByteArray {
            return text + "CREATE VIEW GT_USERS AS SELECT USER_KEY, USER_NAME FROM USERTAB;\n";
        });
    }
    void TearDown() override {
        own.reset();
        BackupTest::TearDown();
    }

    // The set, then what the restores must not lose: a row added after the backup, a table of
    // another product, a trigger on a table in scope and a view outside it over one.
    QString makeSetAndMore() {
        const QString set = makeSet();
        setRows = tableRows(src->conn(), productTables());
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
        src->exec(QStringLiteral("CREATE TABLE OTHER_T (OT_KEY INTEGER NOT NULL PRIMARY KEY, OT_NAME "
                                 "VARCHAR(20), KEY XOT_NAME (OT_NAME))"));
        src->exec(QStringLiteral("INSERT INTO OTHER_T VALUES (1, 'kept'), (2, 'also kept')"));
        // One trigger is the login's own, one has a definer the login may not name.
        own->conn().ExecuteDirect(
            QStringLiteral("CREATE TRIGGER GT_LINE_STAMP BEFORE UPDATE ON GT_LINE FOR EACH ROW "
                           "SET NEW.LN_NOTE = CONCAT('changed ', NEW.LN_NOTE)"));
        src->exec(
            QStringLiteral("CREATE TRIGGER USERTAB_SEEN AFTER UPDATE ON USERTAB FOR EACH ROW SET @seen = 1"));
        src->exec(
            QStringLiteral("CREATE VIEW OTHER_V AS SELECT U.USER_NAME, O.OT_NAME FROM USERTAB U, OTHER_T O "
                           "WHERE U.USER_KEY = O.OT_KEY"));
        return set;
    }

    // The tables, rows, indexes and triggers, the views and what they show, and the other table.
    QStringList state() {
        QStringList all =
            databaseState(src->conn(), productTables() + QStringList{QStringLiteral("OTHER_T")});
        all += queryRows(src->conn(),
                         QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                                        "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
        all += tableRows(src->conn(), {QStringLiteral("GT_USERS"), QStringLiteral("OTHER_V")});
        return all;
    }

    void expectNothingLeft() {
        const QStringList tables = src->conn().GetTableNames();
        EXPECT_TRUE(tables.filter(QStringLiteral("ZVOLD$")).isEmpty()) << tables.join(u' ').toStdString();
        EXPECT_TRUE(tables.filter(QStringLiteral("ZVRESTORE$")).isEmpty()) << tables.join(u' ').toStdString();
    }

    std::unique_ptr<TOwnLogin> own;
    QStringList setRows; // the product's rows as backed up
};

TEST_P(RestoreOwnRights, RestoresOverTheDatabaseAndLeavesOtherTablesAlone) {
    const QString set = makeSetAndMore();
    const QStringList other = tableRows(src->conn(), {QStringLiteral("OTHER_T"), QStringLiteral("OTHER_V")});
    const std::string otherTable = [&] {
        TSQLQuery q(&src->conn());
        q.SetSQLText(QStringLiteral("SHOW CREATE TABLE OTHER_T"));
        q.Open();
        return q.Fields(1).AsString().toStdString();
    }();
    src->exec(QStringLiteral("UPDATE GT_LINE SET LN_NOTE = 'before' WHERE LN_KEY = 1"));

    // The trigger whose definer the login may not name cannot come back on the table the
    // scripts make again: the restore fails, naming it, and changes nothing.
    const QStringList before = state();
    boxes.clear();
    EXPECT_FALSE(restore(own->conn(), set));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(boxes.texts().join(u'\n').contains(QStringLiteral("USERTAB_SEEN")))
        << boxes.texts().join(u'\n').toStdString();
    expectNothingLeft();
    src->exec(QStringLiteral("DROP TRIGGER USERTAB_SEEN"));

    boxes.clear();
    ASSERT_TRUE(restore(own->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
    // The login's own trigger is back on the table the scripts made again.
    EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                        "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = 'GT_LINE_STAMP'")),
              1);
    EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM GT_USERS")), 2);
    EXPECT_EQ(tableRows(src->conn(), {QStringLiteral("OTHER_T"), QStringLiteral("OTHER_V")}), other);
    TSQLQuery q(&src->conn());
    q.SetSQLText(QStringLiteral("SHOW CREATE TABLE OTHER_T"));
    q.Open();
    EXPECT_EQ(q.Fields(1).AsString().toStdString(), otherTable);
    expectNothingLeft();
}

struct Failure {
    const char* name;
    const char* file;
    std::function<void(std::vector<TPacketField>&, std::vector<TPacketRow>&)> spoil;
    const char* cause;
};

TEST_P(RestoreOwnRights, FailureLeavesEverythingAsItWas) {
    const QString set = makeSetAndMore();
    const Failure failures[] = {
        {"duplicate key", "USERTAB-0001.cds",
         [](auto& fields, auto& rows) {
             const std::size_t key = fieldIndex(fields, "USER_KEY");
             rows.at(1).Values[key] = rows.at(0).Values[key];
         },
         "Duplicate entry '1' for key 'PRIMARY'"},
        {"text too long for its column", "GT_LINE-0002.cds",
         [](auto& fields, auto& rows) {
             rows.at(10).Values[fieldIndex(fields, "LN_NAME")] = TVariant(QString(61, u'ก'));
         },
         "LN_NAME"},
    };
    int n = 0;
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const QString folder = copySet(set, env.path(QStringLiteral("case%1/").arg(++n)));
        rewritePacket(folder + QString::fromLatin1(failure.file), failure.spoil);
        const QStringList before = state();
        boxes.clear();
        EXPECT_FALSE(restore(own->conn(), folder));
        EXPECT_EQ(state(), before);
        const QString shown = refusedRestoreText();
        EXPECT_TRUE(
            shown.startsWith(QStringLiteral("พบข้อผิดพลาดขณะนำสำเนาแฟ้ม ") + QString::fromLatin1(failure.file)))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(failure.cause))) << shown.toStdString();
        expectNothingLeft();
    }
}

TEST_P(RestoreOwnRights, PutBackThatFailsSaysSoAndTheNextBackupFinishesIt) {
    const QString set = makeSetAndMore();
    const QString folder = copySetRepeatingAKey(set, QStringLiteral("damaged"));
    const QStringList before = state();
    // The server loses the connection's answer while the rows of GT_LINE go back.
    const QRegularExpression putBack(QStringLiteral("^INSERT INTO `[^`]+`\\.`GT_LINE` \\("));
    const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& event) {
        if (event.Succeeded && putBack.match(event.SQL).hasMatch())
            throw EDatabaseError(QStringLiteral("Lost connection to server during query"));
    });
    boxes.clear();
    const bool restored = restore(own->conn(), folder);
    SetSqlTraceHook(old);
    EXPECT_FALSE(restored);
    const QStringList shown = boxes.texts();
    EXPECT_FALSE(shown.contains(kRestoreUnchanged)) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.join(u'\n').contains(QStringLiteral("นำข้อมูลเดิมกลับคืนไม่สำเร็จ")))
        << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.join(u'\n').contains(QStringLiteral("Lost connection to server during query")));

    const QString after = env.path(QStringLiteral("after/"));
    QDir().mkpath(after);
    boxes.clear();
    EXPECT_TRUE(backup(own->conn(), after)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(state(), before);
    expectNothingLeft();
}

struct Kill {
    const char* name;
    const char* pattern; // the statement after which the restore's process is killed
    int nth;
    bool damaged;  // the set fails to load, so the restore is putting the tables back
    bool restored; // the restore was done: the set's rows stay
};

TEST_P(RestoreOwnRights, KilledRestoreIsPutBackByTheNextBackup) {
    const QString set = makeSetAndMore();
    const QString damaged = copySetRepeatingAKey(set, QStringLiteral("damaged"));
    const Kill kills[] = {
        {"while the copies are made", "^INSERT INTO `[^`]+`\\.`ZVOLD\\$", 2, false, false},
        {"during UNINSTALL", "^DROP TABLE USERTAB", 1, false, false},
        {"during the load", "^INSERT INTO GT_LINE ", 5, false, false},
        {"while a failed restore puts the tables back", "^INSERT INTO `[^`]+`\\.`GT_LINE` \\(", 1, true,
         false},
        {"while the copies of a done restore are dropped", "^DROP TABLE IF EXISTS `[^`]+`\\.`ZVOLD\\$", 2,
         false, true},
    };
    int n = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.name);
        const QStringList before = state();
        QProcess worker;
        worker.start(QStringLiteral(RESTORE_WORKER),
                     {tradeName(Backend::MariaDb), own->params().join(u'|'), commandIni(),
                      kill.damaged ? damaged : set, QString::fromLatin1(kill.pattern),
                      QString::number(kill.nth)});
        ASSERT_TRUE(worker.waitForFinished(120000));
        const QByteArray err = worker.readAllStandardError();
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit) << "not killed: " << err.toStdString();

        own->conn().Close();
        own->conn().Open();
        // Cut off with its record in the database: the backup has work to do.
        EXPECT_TRUE(own->conn().GetTableNames().contains(QStringLiteral("ZVRESTORE$OWED")));
        boxes.clear();
        const QString after = env.path(QStringLiteral("after%1/").arg(++n));
        QDir().mkpath(after);
        EXPECT_TRUE(backup(own->conn(), after)) << boxes.texts().join(u'\n').toStdString();
        src->conn().Close();
        src->conn().Open();
        if (kill.restored) {
            EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        } else {
            EXPECT_EQ(state(), before);
        }
        expectNothingLeft();
    }
}

// A backup waits for a restore at work, leaving its work alone; once the restore's process is
// killed, it puts back what the restore owes and backs up.
TEST_P(RestoreOwnRights, BackupLeavesARestoreAtWorkAlone) {
    const QString set = makeSetAndMore();
    const QStringList before = state();
    QProcess worker;
    worker.setReadChannel(QProcess::StandardError);
    worker.start(QStringLiteral(RESTORE_WORKER),
                 {tradeName(Backend::MariaDb), own->params().join(u'|'), commandIni(), set,
                  QStringLiteral("^DROP TABLE USERTAB"), QStringLiteral("1"), QStringLiteral("stop")});
    QByteArray err;
    while (!err.contains("stopped\n") && worker.waitForReadyRead(120000))
        err += worker.readAllStandardError();
    ASSERT_TRUE(err.contains("stopped\n")) << err.toStdString();

    // While the backup waits, the restore's work is as it left it; then its process is killed.
    QStringList tables;
    bool waited = false;
    const qint64 pid = worker.processId();
    std::thread killer([&] {
        std::unique_ptr<TSQLConnection> watcher = src->newConnection();
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() &&
               queryRows(*watcher, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                                  "INFO LIKE 'SELECT GET_LOCK(%'"))
                       .value(0)
                       .toInt() == 0)
            QThread::msleep(20);
        waited = !deadline.hasExpired();
        tables = queryRows(*watcher, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                    "TABLE_SCHEMA = DATABASE()"));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    const QString after = env.path(QStringLiteral("after/"));
    QDir().mkpath(after);
    boxes.clear();
    const bool backedUp = backup(own->conn(), after);
    killer.join();
    worker.waitForFinished(120000);
    ASSERT_EQ(worker.state(), QProcess::NotRunning);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(tables.contains(QStringLiteral("ZVRESTORE$OWED"))) << tables.join(u' ').toStdString();
    EXPECT_FALSE(tables.contains(QStringLiteral("USERTAB"))) << tables.join(u' ').toStdString();
    EXPECT_TRUE(backedUp) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(state(), before);
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreOwnRights, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
