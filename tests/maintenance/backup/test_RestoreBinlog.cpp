// A restore by a login with rights on its own database only, on a server that keeps a binary log
// (a private server of its own, started here): without SUPER, log_bin_trust_function_creators=1
// or the right to make the databases of the copy, it is refused before anything changes, with a
// message that says what it needs and that nothing changed; with any one of them it restores.

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "PrivateMariaDb.h"
#include "TestDatabases.h"
#include "maintenance/restore/RestoreStage.h"
#include "platform/sql/SqlConnection.h"

#include <QRegularExpression>
#include <QUuid>
#include <memory>

using namespace zvtest;
using namespace zv;

namespace {

PrivateMariaDb* binlogServer = nullptr;

class RestoreBinlog : public BackupTest {
public:
    static void SetUpTestSuite() {
        binlogServer = new PrivateMariaDb;
        binlogServer->start({QStringLiteral("--log-bin")});
    }
    static void TearDownTestSuite() {
        binlogServer->stop();
        delete binlogServer;
        binlogServer = nullptr;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(binlogServer->started) << binlogServer->output.toStdString();
        // The fixture's databases go to this server.
        m_mainSocket = qgetenv("ZUVEL_TEST_MYSQL_SOCKET");
        qputenv("ZUVEL_TEST_MYSQL_SOCKET", binlogServer->server().socket.toUtf8());
        BackupTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(src->count(QStringLiteral("SELECT @@GLOBAL.log_bin")), 1);
        m_user = QStringLiteral("zvown") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        src->exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'own'").arg(m_user));
        src->exec(
            QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO %2").arg(pattern(src->database()), login()));
        own = ownLoginConnection(QStringLiteral("OWN"), m_user, src->database());
    }
    void TearDown() override {
        own.reset();
        if (!m_user.isEmpty()) {
            src->exec(QStringLiteral("SET GLOBAL log_bin_trust_function_creators = 0"));
            src->exec(QStringLiteral("DROP USER IF EXISTS %1").arg(login()));
        }
        BackupTest::TearDown();
        qputenv("ZUVEL_TEST_MYSQL_SOCKET", m_mainSocket);
    }

    QString login() const { return QStringLiteral("'%1'@'localhost'").arg(m_user); }
    // A database name as a GRANT matches it, its underscores taken as they are.
    static QString pattern(QString database) { return database.replace(u'_', QStringLiteral("\\_")); }

    // The login's own database as the restore finds it: tables, rows, indexes, triggers, and
    // nothing of a restore beside it.
    QStringList state() {
        QStringList all = databaseState(src->conn(), productTables());
        all += queryRows(src->conn(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                     "TABLE_SCHEMA = DATABASE() ORDER BY BINARY TABLE_NAME"));
        all +=
            queryRows(src->conn(), QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE "
                                                  "SCHEMA_NAME LIKE '%\\_zvrestore' OR SCHEMA_NAME LIKE "
                                                  "'%\\_zvold' ORDER BY SCHEMA_NAME"));
        return all;
    }

    // Restores with the login, giving the statements it ran that changed something.
    bool restoreOwn(const QString& set, QStringList& changes,
                    const std::function<void(const QString&)>& seen = {}) {
        static const QRegularExpression changing(
            QStringLiteral("^\\s*(CREATE|DROP|INSERT|UPDATE|DELETE|ALTER|RENAME|TRUNCATE|REPLACE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
            if (e.Connection != own.get())
                return;
            if (!e.Succeeded)
                return;
            if (seen)
                seen(e.SQL);
            if (changing.match(e.SQL).hasMatch())
                changes.append(e.SQL);
        });
        const bool restored = restore(*own, set);
        SetSqlTraceHook(old);
        return restored;
    }

    // Statements joined by "; ", %1 the login and %2 its database as a GRANT matches it.
    QStringList statements(const char* text) const {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("%1"), login())
            .replace(QStringLiteral("%2"), pattern(src->database()))
            .split(QStringLiteral("; "));
    }

    std::unique_ptr<TSQLConnection> own;

private:
    QString m_user;
    QByteArray m_mainSocket;
};

TEST_P(RestoreBinlog, WithoutTheRightsForTriggersItIsRefusedBeforeAnyChangeSayingWhatItNeeds) {
    const QString set = makeSet();
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = state();
    boxes.clear();
    QStringList changes;
    EXPECT_FALSE(restoreOwn(set, changes));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(changes.isEmpty()) << changes.join(u'\n').toStdString();
    const QStringList shown = boxes.texts();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), RestoreTriggerRightMessage(src->database())) << shown.join(u'\n').toStdString();
    for (const char* needed : {"SUPER", "log_bin_trust_function_creators=1", "ไม่มีการเปลี่ยนแปลง"})
        EXPECT_TRUE(shown.back().contains(QString::fromUtf8(needed))) << needed;
    EXPECT_TRUE(shown.back().contains(src->database() + QStringLiteral("_zvrestore")));
}

TEST_P(RestoreBinlog, TheServersRefusalOfTheGuardsLeavesTheDatabaseAsItWasAndSaysWhatItNeeds) {
    const QString set = makeSet();
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = state();
    // The server stops trusting the makers of triggers after the restore looked.
    src->exec(QStringLiteral("SET GLOBAL log_bin_trust_function_creators = 1"));
    bool looked = false;
    boxes.clear();
    QStringList changes;
    EXPECT_FALSE(restoreOwn(set, changes, [&](const QString& sql) {
        if (!looked && sql.contains(QStringLiteral("@@GLOBAL.log_bin_trust_function_creators"))) {
            looked = true;
            src->exec(QStringLiteral("SET GLOBAL log_bin_trust_function_creators = 0"));
        }
    }));
    EXPECT_TRUE(looked);
    EXPECT_EQ(state(), before);
    const QString shown = boxes.texts().join(u'\n');
    EXPECT_TRUE(shown.contains(RestoreTriggerRightMessage(src->database()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1419")) || shown.contains(QStringLiteral("SUPER privilege")))
        << shown.toStdString();
}

// A login that may make the databases of the copy, with the shop's own trigger on a table in scope:
// the trigger must be made again, which binary logging refuses it. Refused before any change when
// the restore sees it, and in the program's words with the server's when the server changed its
// setting after the restore looked.
TEST_P(RestoreBinlog, OnACopyATriggerInScopeThatTheLoginMayNotMakeIsRefusedInItsOwnWords) {
    const QString set = makeSet();
    src->exec(
        QStringLiteral("CREATE TRIGGER SHOP_SEEN BEFORE INSERT ON GT_LINE FOR EACH ROW SET @shop_seen = 1"));
    // Not in scope: a shop table named like a product table in another case, and its trigger.
    src->exec(QStringLiteral("CREATE TABLE gt_nokey (ID INTEGER)"));
    src->exec(QStringLiteral(
        "CREATE TRIGGER SHOP_NOKEY BEFORE INSERT ON gt_nokey FOR EACH ROW SET @shop_seen = 2"));
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    for (const QString& sql :
         statements("GRANT ALL PRIVILEGES ON `%2\\_zvrestore`.* TO %1; GRANT ALL PRIVILEGES "
                    "ON `%2\\_zvold`.* TO %1"))
        src->exec(sql);
    own->Close();
    own->Open();
    const QStringList before = state();
    for (const bool afterTheLook : {false, true}) {
        SCOPED_TRACE(afterTheLook ? "the server's refusal" : "seen before");
        if (afterTheLook)
            src->exec(QStringLiteral("SET GLOBAL log_bin_trust_function_creators = 1"));
        bool looked = false;
        boxes.clear();
        QStringList changes;
        EXPECT_FALSE(restoreOwn(set, changes, [&](const QString& sql) {
            if (afterTheLook && !looked &&
                sql.contains(QStringLiteral("@@GLOBAL.log_bin_trust_function_creators"))) {
                looked = true;
                src->exec(QStringLiteral("SET GLOBAL log_bin_trust_function_creators = 0"));
            }
        }));
        EXPECT_EQ(state(), before);
        const QStringList shown = boxes.texts();
        ASSERT_FALSE(shown.isEmpty());
        if (afterTheLook) {
            EXPECT_TRUE(looked);
            EXPECT_TRUE(
                shown.back().startsWith(RestoreRightMessage({}, false).section(QStringLiteral("\r\n"), 0, 0)))
                << shown.back().toStdString();
            EXPECT_TRUE(shown.back().contains(QStringLiteral("SUPER"))) << shown.back().toStdString();
            EXPECT_TRUE(shown.back().endsWith(QStringLiteral("ไม่มีการเปลี่ยนแปลง")))
                << shown.back().toStdString();
        } else {
            // Nothing made: at most a work database that is not there is dropped.
            EXPECT_TRUE(
                changes.filter(QRegularExpression(QStringLiteral("^(?!DROP DATABASE IF EXISTS )"))).isEmpty())
                << changes.join(u'\n').toStdString();
            EXPECT_EQ(shown.back(), RestoreTriggersInScopeMessage({QStringLiteral("GT_LINE")}))
                << shown.join(u'\n').toStdString();
        }
    }
    for (const QString& sql : statements("REVOKE ALL PRIVILEGES ON `%2\\_zvrestore`.* FROM %1; REVOKE ALL "
                                         "PRIVILEGES ON `%2\\_zvold`.* FROM %1"))
        src->exec(sql);
}

struct Remedy {
    const char* name;
    const char* give; // statements, as statements() reads them
    const char* takeBack;
};

TEST_P(RestoreBinlog, WithAnyOfTheRightsItNamesItRestores) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    const Remedy remedies[] = {
        {"SUPER", "GRANT SUPER ON *.* TO %1", "REVOKE SUPER ON *.* FROM %1"},
        {"log_bin_trust_function_creators=1", "SET GLOBAL log_bin_trust_function_creators = 1",
         "SET GLOBAL log_bin_trust_function_creators = 0"},
        {"the databases of the copy",
         "GRANT ALL PRIVILEGES ON `%2\\_zvrestore`.* TO %1; GRANT ALL PRIVILEGES ON `%2\\_zvold`.* TO %1",
         "REVOKE ALL PRIVILEGES ON `%2\\_zvrestore`.* FROM %1; REVOKE ALL PRIVILEGES ON `%2\\_zvold`.* FROM "
         "%1"},
    };
    for (const Remedy& remedy : remedies) {
        SCOPED_TRACE(remedy.name);
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
        for (const QString& sql : statements(remedy.give))
            src->exec(sql);
        own->Close();
        own->Open();
        boxes.clear();
        QStringList changes;
        EXPECT_TRUE(restoreOwn(set, changes)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
        const QStringList left = queryRows(
            src->conn(), QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE "
                                        "SCHEMA_NAME LIKE '%\\_zvrestore' OR SCHEMA_NAME LIKE '%\\_zvold' "
                                        "UNION ALL SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'ZV%$%' UNION ALL "
                                        "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS"));
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        for (const QString& sql : statements(remedy.takeBack))
            src->exec(sql);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreBinlog, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
