// Restores by logins that lack a right the restore needs: a login that may make the copy's database
// but not the replaced tables' works in place and restores; one that may not make triggers is
// refused in the program's words, saying that nothing changed, with the database as it was.

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "TestDatabases.h"
#include "maintenance/restore/RestoreStage.h"
#include "platform/sql/SqlConnection.h"

#include <QUuid>
#include <memory>

using namespace zvtest;
using namespace zv;

namespace {

class RestoreRights : public BackupTest {
protected:
    void TearDown() override {
        login.reset();
        if (!m_user.isEmpty())
            src->exec(QStringLiteral("DROP USER IF EXISTS %1").arg(user()));
        BackupTest::TearDown();
    }

    QString user() const { return QStringLiteral("'%1'@'localhost'").arg(m_user); }
    // A database name as a GRANT matches it, its underscores taken as they are.
    QString pattern() const { return QString(src->database()).replace(u'_', QStringLiteral("\\_")); }

    // A login of its own with the rights given ("%1" the login, "%2" its database's pattern),
    // connected to the test's database.
    void makeLogin(const QStringList& grants) {
        m_user = QStringLiteral("zvr") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        src->exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'own'").arg(user()));
        for (const QString& grant : grants)
            src->exec(QString(grant)
                          .replace(QStringLiteral("%1"), user())
                          .replace(QStringLiteral("%2"), pattern()));
        login = ownLoginConnection(QStringLiteral("RIGHTS"), m_user, src->database());
    }

    // Nothing of a restore is left: no work database, no table or trigger of its own.
    QStringList leftOver() {
        return queryRows(
            src->conn(),
            QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                           "'%1\\_zv%' UNION ALL SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'ZV%$%' UNION ALL SELECT "
                           "TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                           "DATABASE()")
                .arg(pattern()));
    }

    std::unique_ptr<TSQLConnection> login;

private:
    QString m_user;
};

TEST_P(RestoreRights, ALoginThatMayMakeOnlyTheCopysDatabaseRestoresInPlace) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    makeLogin({QStringLiteral("GRANT ALL PRIVILEGES ON `%2`.* TO %1"),
               QStringLiteral("GRANT ALL PRIVILEGES ON `%2\\_zvrestore`.* TO %1")});
    bool inPlace = false;
    const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
        inPlace = inPlace || (e.Succeeded &&
                              e.SQL.contains(QStringLiteral("`%1`.`ZVRESTORE$OWED`").arg(src->database())));
    });
    const bool restored = restore(*login, set);
    SetSqlTraceHook(old);
    EXPECT_TRUE(restored) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
}

TEST_P(RestoreRights, ALoginThatMayNotMakeTriggersIsRefusedInTheProgramsWordsAndNothingChanges) {
    const QString set = makeSet();
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), productTables());
    makeLogin(
        {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, CREATE VIEW, "
                        "SHOW VIEW, LOCK TABLES ON `%2`.* TO %1")});
    boxes.clear();
    EXPECT_FALSE(restore(*login, set));
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(u' ').toStdString();
    const QStringList shown = boxes.texts();
    ASSERT_FALSE(shown.isEmpty());
    const QString refusal = RestoreRightMessage(QStringLiteral("?"), false);
    EXPECT_TRUE(shown.back().startsWith(refusal.section(QStringLiteral("\r\n"), 0, 0)))
        << shown.back().toStdString();
    EXPECT_TRUE(shown.back().endsWith(refusal.section(QStringLiteral("\r\n"), -1)))
        << shown.back().toStdString();
    EXPECT_TRUE(shown.back().contains(QStringLiteral("TRIGGER"))) << shown.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreRights, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
