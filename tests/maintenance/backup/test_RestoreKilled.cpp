// A restore in place (a login with rights on its own database only) whose process is killed,
// while other programs insert rows into two of its tables: until the next backup puts its work
// back, the tables it left refuse their writes with the message of a restore cut off (but one it
// was killed making again before its guard, which takes them); every row they were told was
// written survives that backup, which leaves the old rows or the set's. And a restore on a copy
// killed while its exchange waits for another session's table.

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "Raised.h"
#include "TestDatabases.h"
#include "WriterProcess.h"
#include "maintenance/restore/RestoreStage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <algorithm>

using namespace zvtest;
using namespace zv;

namespace {

// The writers' rows: GT_POS from 1 on, USERTAB from kFirstUser on, so none meets a row of the set.
constexpr int kFirstUser = 100000;

class RestoreKilled : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        if (HasFatalFailure())
            return;
        // A table of the product that its scripts make and drop, last, but that no set holds.
        change(QStringLiteral("cmd/MYSQL/TABLES.SQL"), [](const QByteArray& text) -> QByteArray {
            return text + "CREATE TABLE GT_POS (ID INTEGER NOT NULL PRIMARY KEY);\n";
        });
        change(QStringLiteral("cmd/MYSQL/DROP.SQL"),
               [](const QByteArray& text) -> QByteArray { return text + "DROP TABLE GT_POS;\n"; });
        own = std::make_unique<TOwnLogin>(*src);
    }
    void TearDown() override {
        own.reset();
        BackupTest::TearDown();
    }

    // Waits until the server has seen the sessions the login had before now go, and the lock the
    // restore held while it worked with them (named after the database) is free.
    void waitKilledSessionGone() {
        own->conn().Close();
        own->conn().Open();
        const QString sessions =
            QStringLiteral(
                "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '%1' AND ID < %2")
                .arg(own->user(), queryRows(own->conn(), QStringLiteral("SELECT CONNECTION_ID()")).value(0));
        const QString locked =
            QStringLiteral("SELECT IS_USED_LOCK(CONCAT('zvrestore:', MD5(DATABASE()))) IS NOT NULL");
        QDeadlineTimer deadline(TWriterProcess::kDeadlineMs);
        int left = src->count(sessions) + src->count(locked);
        for (; left > 0 && !deadline.hasExpired(); left = src->count(sessions) + src->count(locked))
            QThread::msleep(20);
        ASSERT_EQ(left, 0);
    }

    QStringList ids(const QString& sql) { return queryRows(src->conn(), sql); }

    // A restore on a copy of the set killed while its exchange waits for a table another session
    // holds, then the next backup.
    void killWhileTheExchangeWaits(const QString& set);

    QString noteDefinition() {
        const std::vector<QStringList> shown =
            RestoreQueryRows(src->conn(), QStringLiteral("SHOW CREATE TABLE GT_NOTE"));
        return shown.empty() ? QString() : shown.front().value(1);
    }

    std::unique_ptr<TOwnLogin> own;
};

// A table after the kill, until the next backup.
enum class Left {
    Guarded,       // refuses writes with the message of a restore cut off
    GuardedOrGone, // that, or it is not there
    Gone,          // not there
    Open,          // takes writes
};

struct Kill {
    const char* name;
    const char* pattern; // the statement after which the restore's process is killed
    int nth;
    bool damaged; // the set fails to load, so the restore is putting the tables back
    bool done;    // the restore was done: the set's rows stay
    Left pos;     // GT_POS
    Left user;    // USERTAB
};

struct Writer {
    const char* table;
    const char* column;
    int first;
    Left Kill::*left;
};

TEST_P(RestoreKilled, WritesAfterTheKillAreRefusedUntilTheNextBackupAndNoneAcknowledgedIsLost) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QString damaged = copySetRepeatingAKey(set, QStringLiteral("damaged"));
    const Kill kills[] = {
        {"while the copies are made", "^INSERT INTO `[^`]+`\\.`ZVOLD\\$", 2, false, false, Left::Guarded,
         Left::Guarded},
        {"during UNINSTALL", "^DROP TABLE USERTAB", 1, false, false, Left::Guarded, Left::Gone},
        {"during the load", "^INSERT INTO GT_LINE ", 5, false, false, Left::Guarded, Left::Guarded},
        {"while a failed restore puts the tables back", "^INSERT INTO `[^`]+`\\.`USERTAB` \\(", 1, true,
         false, Left::GuardedOrGone, Left::Guarded},
        // Made again, its guard not yet: the next backup keeps what others write there meanwhile.
        {"between making a table again and guarding it", "^CREATE TABLE `USERTAB`", 1, true, false,
         Left::GuardedOrGone, Left::Open},
        {"while the copies of a done restore are dropped", "^DROP TABLE IF EXISTS `[^`]+`\\.`ZVOLD\\$", 2,
         false, true, Left::Open, Left::Open},
    };
    const Writer writers[] = {{"GT_POS", "ID", 1, &Kill::pos},
                              {"USERTAB", "USER_KEY", kFirstUser, &Kill::user}};
    const QStringList writerRows = {
        QStringLiteral("DELETE FROM GT_POS"),
        QStringLiteral("DELETE FROM USERTAB WHERE USER_KEY >= %1").arg(kFirstUser)};
    int n = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.name);
        for (const QString& sql : writerRows)
            src->exec(sql);
        const QStringList before = databaseState(src->conn(), productTables());
        std::vector<std::unique_ptr<TWriterProcess>> running;
        for (const Writer& w : writers) {
            running.push_back(std::make_unique<TWriterProcess>(
                tradeName(Backend::MariaDb), connectionParams(Backend::MariaDb, src->database()),
                QString::fromLatin1(w.table), QString::fromLatin1(w.column), w.first));
            ASSERT_TRUE(running.back()->waitAnswered(w.first + 2));
        }

        QProcess worker;
        worker.start(QStringLiteral(RESTORE_WORKER),
                     {tradeName(Backend::MariaDb), own->params().join(u'|'), commandIni(),
                      kill.damaged ? damaged : set, QString::fromLatin1(kill.pattern),
                      QString::number(kill.nth)});
        ASSERT_TRUE(worker.waitForFinished(TWriterProcess::kDeadlineMs));
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit)
            << "not killed: " << worker.readAllStandardError().toStdString();
        std::vector<int> killed; // the insert each writer was at when the restore was killed
        for (const auto& w : running)
            killed.push_back(w->tried());

        // Once the server has seen the killed session go, its guards say what happened.
        waitKilledSessionGone();
        std::vector<int> gone;
        for (const auto& w : running) {
            gone.push_back(w->tried());
            ASSERT_TRUE(w->waitAnswered(gone.back() + 5));
        }
        std::vector<int> beforeBackup;
        for (const auto& w : running)
            beforeBackup.push_back(w->tried());

        boxes.clear();
        const QString after = env.path(QStringLiteral("after%1/").arg(++n));
        QDir().mkpath(after);
        EXPECT_TRUE(backup(own->conn(), after)) << boxes.texts().join(u'\n').toStdString();
        // Written again once the backup has put the tables back.
        std::vector<int> repaired;
        for (const auto& w : running) {
            repaired.push_back(w->tried());
            ASSERT_TRUE(w->waitAnswered(repaired.back() + 5));
        }
        for (const auto& w : running)
            ASSERT_TRUE(w->stop());

        for (std::size_t i = 0; i < std::size(writers); ++i) {
            const Writer& writer = writers[i];
            const TWriterProcess& w = *running[i];
            SCOPED_TRACE(writer.table);
            const QStringList present =
                ids(QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= %3 ORDER BY %1")
                        .arg(QString::fromLatin1(writer.column), QString::fromLatin1(writer.table))
                        .arg(writer.first));
            // A done restore replaced the tables: rows written while it worked went with them.
            for (const int id : w.acked()) {
                if (!kill.done || id >= killed[i]) {
                    EXPECT_TRUE(present.contains(QString::number(id)))
                        << "acknowledged row " << id << " lost";
                }
            }
            const Left left = kill.*writer.left;
            // The last insert tried may still be on its way when the backup begins.
            for (int id = gone[i] + 1; id < beforeBackup[i]; ++id) {
                const auto refusal = w.refused().find(id);
                const QString reason = refusal == w.refused().end() ? QString() : refusal->second;
                const bool cutOff = reason.contains(RestoreCutOffMessage());
                const bool absent = reason.contains(QStringLiteral("doesn't exist"));
                const bool ok = left == Left::Guarded         ? cutOff
                                : left == Left::GuardedOrGone ? cutOff || absent
                                : left == Left::Gone          ? absent
                                                              : reason.isEmpty();
                EXPECT_TRUE(ok) << id << ": " << reason.toStdString();
            }
            for (const auto& [id, reason] : w.refused()) {
                if (id > repaired[i]) {
                    ADD_FAILURE() << "refused after the backup: " << id << ": " << reason.toStdString();
                } else if (id >= killed[i]) {
                    EXPECT_TRUE(reason.contains(RestoreCutOffMessage()) ||
                                reason.contains(RestoreRunningMessage()) ||
                                reason.contains(QStringLiteral("doesn't exist")))
                        << id << ": " << reason.toStdString();
                }
            }
            const auto afterBackup =
                std::count_if(w.acked().begin(), w.acked().end(), [&](int id) { return id > repaired[i]; });
            EXPECT_GT(afterBackup, 0);
        }

        for (const QString& sql : writerRows)
            src->exec(sql);
        if (kill.done) {
            EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        } else {
            EXPECT_EQ(databaseState(src->conn(), productTables()), before);
        }
        const QStringList left = ids(
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_NAME LIKE 'ZV%$%' UNION ALL SELECT TRIGGER_NAME FROM "
                           "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"));
        EXPECT_TRUE(left.filter(QStringLiteral("ZV")).isEmpty()) << left.join(u' ').toStdString();
    }
}

TEST_P(RestoreKilled, AGuardSaysARestoreIsAtWorkWhileItsSessionLivesAndThatItWasCutOffOnceItIsKilled) {
    const QString set = makeSet();
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), productTables());
    QProcess worker;
    worker.setReadChannel(QProcess::StandardError);
    worker.start(QStringLiteral(RESTORE_WORKER),
                 {tradeName(Backend::MariaDb), own->params().join(u'|'), commandIni(), set,
                  QStringLiteral("^INSERT INTO GT_LINE "), QStringLiteral("5"), QStringLiteral("stop")});
    QByteArray err;
    while (!err.contains("stopped\n") && worker.waitForReadyRead(TWriterProcess::kDeadlineMs))
        err += worker.readAllStandardError();
    ASSERT_TRUE(err.contains("stopped\n")) << err.toStdString();
    const auto insert = [&](int key) {
        return raised(
            [&] { src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'other', 1)").arg(key)); });
    };
    const QString whileAtWork = insert(kFirstUser);
    EXPECT_TRUE(whileAtWork.contains(RestoreRunningMessage())) << whileAtWork.toStdString();

    worker.kill();
    ASSERT_TRUE(worker.waitForFinished(TWriterProcess::kDeadlineMs));
    waitKilledSessionGone();
    const QString afterTheKill = insert(kFirstUser + 1);
    EXPECT_TRUE(afterTheKill.contains(RestoreCutOffMessage())) << afterTheKill.toStdString();

    boxes.clear();
    const QString after = env.path(QStringLiteral("after/"));
    QDir().mkpath(after);
    EXPECT_TRUE(backup(own->conn(), after)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    EXPECT_EQ(insert(kFirstUser + 2), QString());
}

// A restore on a copy (the test's own login) killed while its exchange waits for a table that
// another session (a POS in a long transaction) holds: the database's tables keep their triggers,
// a write after the kill is refused or goes through them, and the next backup loses none.
TEST_P(RestoreKilled, ACopyKilledWhileItsExchangeWaitsForAnotherSessionLeavesNoTriggerMissing) {
    killWhileTheExchangeWaits(makeSet());
}

// The same with a table whose foreign key carries its own name, which the copy's table holds too.
TEST_P(RestoreKilled, ACopyWithNamedForeignKeysKilledWhileItsExchangeWaitsLeavesNoTriggerMissing) {
    change(QStringLiteral("cmd/MYSQL/TABLES.SQL"), [](const QByteArray& text) -> QByteArray {
        return text + "CREATE TABLE GT_NOTE (ID INTEGER NOT NULL PRIMARY KEY, USER_KEY INTEGER,\n"
                      "  CONSTRAINT FK_GT_NOTE_USER FOREIGN KEY (USER_KEY) REFERENCES USERTAB (USER_KEY)\n"
                      ") ENGINE=InnoDB;\n";
    });
    change(QStringLiteral("cmd/MYSQL/DROP.SQL"),
           [](const QByteArray& text) -> QByteArray { return "DROP TABLE GT_NOTE;\n" + text; });
    // The set holds it: its rows are loaded, it is not guarded as a shop's table.
    change(QStringLiteral("cmd/Product.ini"), [](QByteArray text) -> QByteArray {
        return text.replace("5=GT_NOKEY\n", "5=GT_NOKEY\n6=GT_NOTE\n");
    });
    const QString set = makeSet();
    const QString note = noteDefinition();
    ASSERT_TRUE(note.contains(QStringLiteral("CONSTRAINT `FK_GT_NOTE_USER` FOREIGN KEY")))
        << note.toStdString();
    killWhileTheExchangeWaits(set);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(noteDefinition(), note);
    EXPECT_THROW(src->exec(QStringLiteral("INSERT INTO GT_NOTE VALUES (1, %1)").arg(kFirstUser + 9)),
                 std::exception);
}

void RestoreKilled::killWhileTheExchangeWaits(const QString& set) {
    src->exec(QStringLiteral("CREATE TABLE S_LOG (ID INTEGER NOT NULL PRIMARY KEY)"));
    src->exec(QStringLiteral("CREATE TRIGGER S_USER_LOG AFTER INSERT ON USERTAB FOR EACH ROW "
                             "INSERT INTO S_LOG VALUES (NEW.USER_KEY)"));
    const QStringList before = databaseState(src->conn(), productTables());
    const QString triggersSql = QStringLiteral(
        "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
        "AND TRIGGER_NAME NOT LIKE 'ZVGUARD$%' ORDER BY 1");
    const QStringList triggers = ids(triggersSql);
    ASSERT_EQ(triggers, QStringList{QStringLiteral("S_USER_LOG")});

    // The POS holds a table of the exchange other than the one with the trigger.
    std::unique_ptr<TSQLConnection> pos = src->newConnection();
    pos->ExecuteDirect(QStringLiteral("START TRANSACTION"));
    queryRows(*pos, QStringLiteral("SELECT COUNT(*) FROM GT_NOKEY"));
    QProcess worker;
    worker.start(QStringLiteral(RESTORE_WORKER),
                 {tradeName(Backend::MariaDb), connectionParams(Backend::MariaDb, src->database()).join(u'|'),
                  commandIni(), set, QStringLiteral("^NEVER$"), QStringLiteral("1")});
    QString waiting;
    QDeadlineTimer deadline(TWriterProcess::kDeadlineMs);
    while (waiting.isEmpty() && !deadline.hasExpired() && worker.state() != QProcess::NotRunning) {
        waiting = ids(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                                     "AND STATE = 'Waiting for table metadata lock'")
                          .arg(src->database()))
                      .value(0);
        if (waiting.isEmpty())
            worker.waitForFinished(20); // a worker that ended early is seen as such
    }
    ASSERT_FALSE(waiting.isEmpty()) << worker.readAllStandardError().toStdString();
    worker.kill();
    ASSERT_TRUE(worker.waitForFinished(TWriterProcess::kDeadlineMs));
    // The server ends the dead process's session before the POS lets its table go (else the
    // waiting statement would run once it does).
    // (It may have ended it already.)
    const QString notKilled = raised([&] { src->exec(QStringLiteral("KILL ") + waiting); });
    EXPECT_TRUE(notKilled.isEmpty() || notKilled.contains(QStringLiteral("Unknown thread id")))
        << notKilled.toStdString();
    pos->ExecuteDirect(QStringLiteral("COMMIT"));
    const QString gone =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(waiting);
    const QString locked =
        QStringLiteral("SELECT IS_USED_LOCK(CONCAT('zvrestore:', MD5(DATABASE()))) IS NOT NULL");
    QDeadlineTimer sessionEnd(TWriterProcess::kDeadlineMs);
    while (src->count(gone) + src->count(locked) > 0 && !sessionEnd.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(src->count(gone) + src->count(locked), 0);

    EXPECT_EQ(ids(triggersSql), triggers);
    const QString refused = raised([&] {
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the kill', 1)").arg(kFirstUser));
    });
    const bool written = refused.isEmpty();
    if (written) {
        EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM S_LOG WHERE ID = %1").arg(kFirstUser)), 1);
    } else {
        EXPECT_TRUE(refused.contains(RestoreCutOffMessage())) << refused.toStdString();
    }

    boxes.clear();
    const QString after = env.path(QStringLiteral("after/"));
    QDir().mkpath(after);
    EXPECT_TRUE(backup(src->conn(), after)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(ids(triggersSql), triggers);
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(kFirstUser + 1));
    const QString logged = QStringLiteral("SELECT ID FROM S_LOG WHERE ID >= %1 ORDER BY ID").arg(kFirstUser);
    const QString users =
        QStringLiteral("SELECT USER_KEY FROM USERTAB WHERE USER_KEY >= %1 ORDER BY USER_KEY").arg(kFirstUser);
    QStringList expected;
    if (written)
        expected.append(QString::number(kFirstUser));
    expected.append(QString::number(kFirstUser + 1));
    EXPECT_EQ(ids(users), expected);
    EXPECT_EQ(ids(logged), expected);
    src->exec(QStringLiteral("DELETE FROM USERTAB WHERE USER_KEY >= %1").arg(kFirstUser));
    EXPECT_EQ(databaseState(src->conn(), productTables()).join(u'\n').toStdString(),
              before.join(u'\n').toStdString());
    expectNoRestoreOrItsTablesLeft();
}

// A restore on a copy killed at each step of its exchange: the tables take no write that passes
// by their triggers, and the next backup leaves the old rows or the set's, every trigger, and
// every row written after the kill that was acknowledged.
TEST_P(RestoreKilled, ACopyKilledAtAnyStepOfItsExchangeLeavesNoTriggerMissing) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    src->exec(QStringLiteral("CREATE TABLE S_LOG (ID INTEGER NOT NULL PRIMARY KEY)"));
    src->exec(QStringLiteral("CREATE TRIGGER S_USER_LOG AFTER INSERT ON USERTAB FOR EACH ROW "
                             "INSERT INTO S_LOG VALUES (NEW.USER_KEY)"));
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), productTables());
    const QString triggersSql = QStringLiteral(
        "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
        "AND TRIGGER_NAME NOT LIKE 'ZVGUARD$%' ORDER BY 1");
    const QStringList triggers = ids(triggersSql);
    struct Step {
        const char* name;
        const char* pattern;
        int nth;
        bool done; // the set's rows stay
    };
    const Step steps[] = {
        {"while the copy's tables are guarded", "^CREATE TRIGGER `[^`]+`\\.`ZVGUARD\\$S", 2, false},
        {"after the copy's tables are staged", "`ZVRESTORE\\$SWAP`$", 1, false},
        {"after the exchange", "`ZVRESTORE\\$SWAPPED`$", 1, true},
        {"while the replaced tables are dropped", "^DROP TABLE `[^`]+`\\.`ZVOLD\\$X", 1, true},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        src->exec(QStringLiteral("DELETE FROM USERTAB WHERE USER_KEY >= %1").arg(kFirstUser));
        QProcess worker;
        worker.start(QStringLiteral(RESTORE_WORKER),
                     {tradeName(Backend::MariaDb),
                      connectionParams(Backend::MariaDb, src->database()).join(u'|'), commandIni(), set,
                      QString::fromLatin1(step.pattern), QString::number(step.nth)});
        ASSERT_TRUE(worker.waitForFinished(TWriterProcess::kDeadlineMs));
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit)
            << "not killed: " << worker.readAllStandardError().toStdString();
        const QString locked =
            QStringLiteral("SELECT IS_USED_LOCK(CONCAT('zvrestore:', MD5(DATABASE()))) IS NOT NULL");
        QDeadlineTimer sessionEnd(TWriterProcess::kDeadlineMs);
        while (src->count(locked) > 0 && !sessionEnd.hasExpired())
            QThread::msleep(20);
        ASSERT_EQ(src->count(locked), 0);

        // A write now is refused, or goes through the trigger.
        const QString refused = raised([&] {
            src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the kill', 1)").arg(kFirstUser));
        });
        const bool written = refused.isEmpty();
        if (written) {
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM S_LOG WHERE ID = %1").arg(kFirstUser)),
                      1);
        } else {
            EXPECT_TRUE(refused.contains(RestoreCutOffMessage())) << refused.toStdString();
        }

        boxes.clear();
        const QString after = env.path(QStringLiteral("steps%1/").arg(++n));
        QDir().mkpath(after);
        EXPECT_TRUE(backup(src->conn(), after)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(ids(triggersSql), triggers);
        src->exec(
            QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(kFirstUser + 1));
        QStringList expected;
        if (written)
            expected.append(QString::number(kFirstUser));
        expected.append(QString::number(kFirstUser + 1));
        EXPECT_EQ(ids(QStringLiteral("SELECT USER_KEY FROM USERTAB WHERE USER_KEY >= %1 ORDER BY 1")
                          .arg(kFirstUser)),
                  expected);
        EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM S_LOG WHERE ID >= %1 ORDER BY 1").arg(kFirstUser)),
                  expected);
        src->exec(QStringLiteral("DELETE FROM USERTAB WHERE USER_KEY >= %1").arg(kFirstUser));
        src->exec(QStringLiteral("DELETE FROM S_LOG WHERE ID >= %1").arg(kFirstUser));
        if (step.done) {
            EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        } else {
            EXPECT_EQ(databaseState(src->conn(), productTables()), before);
        }
        expectNoRestoreOrItsTablesLeft();
    }
}

// Killed while the server makes a table of its install script (its statement waits for a row that
// another session holds): the table is never there to take a write unguarded, and every write
// acknowledged survives the repair.
TEST_P(RestoreKilled, ATableItsScriptWasMakingWhenItWasKilledTakesNoWriteThatTheRepairLoses) {
    change(QStringLiteral("cmd/MYSQL/TABLES.SQL"), [](QByteArray text) -> QByteArray {
        return text.replace("CREATE TABLE GT_POS (ID INTEGER NOT NULL PRIMARY KEY);",
                            "CREATE TABLE GT_POS (ID INTEGER NOT NULL PRIMARY KEY)\n"
                            "  SELECT ID FROM SHOP_HOLD WHERE ID < 0 LOCK IN SHARE MODE;");
    });
    src->exec(QStringLiteral("CREATE TABLE SHOP_HOLD (ID INTEGER NOT NULL PRIMARY KEY) ENGINE=InnoDB"));
    src->exec(QStringLiteral("INSERT INTO SHOP_HOLD VALUES (1)"));
    const QString set = makeSet();
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), productTables());
    TWriterProcess pos(tradeName(Backend::MariaDb), connectionParams(Backend::MariaDb, src->database()),
                       QStringLiteral("GT_POS"));
    ASSERT_TRUE(pos.waitAnswered(3));

    // The statement that makes GT_POS waits for the row held here.
    const std::unique_ptr<TSQLConnection> holder = src->newConnection();
    holder->StartTransaction();
    holder->ExecuteDirect(QStringLiteral("SELECT * FROM SHOP_HOLD FOR UPDATE"));
    QProcess worker;
    worker.start(QStringLiteral(RESTORE_WORKER),
                 {tradeName(Backend::MariaDb), own->params().join(u'|'), commandIni(), set,
                  QStringLiteral("^no statement$"), QStringLiteral("1")});
    const QString making =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '%1' AND INFO LIKE "
                       "'%CREATE TABLE%SHOP_HOLD%'")
            .arg(own->user());
    QDeadlineTimer deadline(TWriterProcess::kDeadlineMs);
    while (src->count(making) == 0 && !deadline.hasExpired() && worker.state() != QProcess::NotRunning)
        QThread::msleep(20);
    ASSERT_EQ(src->count(making), 1) << worker.readAllStandardError().toStdString();
    worker.kill();
    ASSERT_TRUE(worker.waitForFinished(TWriterProcess::kDeadlineMs));
    const int killed = pos.tried();
    // The server makes the table after the process is gone.
    holder->Rollback();
    waitKilledSessionGone();
    const int gone = pos.tried();
    ASSERT_TRUE(pos.waitAnswered(gone + 5));
    const int beforeBackup = pos.tried();
    // The last insert tried may still be on its way.
    for (int id = gone + 1; id < beforeBackup; ++id) {
        const auto refusal = pos.refused().find(id);
        const QString reason = refusal == pos.refused().end() ? QString() : refusal->second;
        EXPECT_TRUE(reason.contains(RestoreCutOffMessage()) ||
                    reason.contains(QStringLiteral("doesn't exist")))
            << id << ": " << reason.toStdString();
    }

    boxes.clear();
    const QString after = env.path(QStringLiteral("after/"));
    QDir().mkpath(after);
    EXPECT_TRUE(backup(own->conn(), after)) << boxes.texts().join(u'\n').toStdString();
    const int repaired = pos.tried();
    ASSERT_TRUE(pos.waitAnswered(repaired + 5));
    ASSERT_TRUE(pos.stop());
    const QStringList present = ids(QStringLiteral("SELECT ID FROM GT_POS ORDER BY ID"));
    for (const int id : pos.acked())
        EXPECT_TRUE(present.contains(QString::number(id))) << "acknowledged row " << id << " lost";
    for (const auto& [id, reason] : pos.refused()) {
        if (id > repaired) {
            ADD_FAILURE() << "refused after the backup: " << id << ": " << reason.toStdString();
        } else if (id < killed) {
            EXPECT_TRUE(reason.contains(RestoreRunningMessage()) ||
                        reason.contains(QStringLiteral("doesn't exist")))
                << id << ": " << reason.toStdString();
        }
    }
    src->exec(QStringLiteral("DELETE FROM GT_POS"));
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    const QStringList left =
        ids(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_NAME LIKE 'ZV%$%' UNION ALL SELECT TRIGGER_NAME FROM "
                           "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"));
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreKilled, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
