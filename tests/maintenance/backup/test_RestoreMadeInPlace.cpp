// Tables the install script makes, in each form a script writes: a restore in place makes them
// under names of its own, guards them and gives them their names, so they come out as the same
// tables a restore on a copy makes (the keys' names too), with nothing of the restore left.

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "TestDatabases.h"
#include "platform/sql/SqlConnection.h"

#include <QRegularExpression>

using namespace zvtest;
using namespace zv;

namespace {

class RestoreMadeInPlace : public BackupTest {};

TEST_P(RestoreMadeInPlace, TablesMadeInPlaceAreTheTablesMadeOnACopy) {
    change(QStringLiteral("cmd/MYSQL/TABLES.SQL"), [](const QByteArray& text) -> QByteArray {
        return text +
               "CREATE TABLE IF NOT EXISTS GT_A (ID INTEGER NOT NULL PRIMARY KEY, U INTEGER,\n"
               "  FOREIGN KEY (U) REFERENCES USERTAB (USER_KEY));\n"
               "CREATE TABLE `GT_B` LIKE GT_A;\n"
               "CREATE OR REPLACE TABLE GT_B (ID INTEGER NOT NULL, NOTE VARCHAR(10) DEFAULT 'b');\n"
               "CREATE /* the users */ TABLE\n-- kept as they were\nGT_C SELECT USER_KEY FROM USERTAB;\n"
               "CREATE TABLE IF NOT EXISTS GT_C (OTHER INTEGER);\n";
    });
    change(QStringLiteral("cmd/MYSQL/DROP.SQL"), [](const QByteArray& text) -> QByteArray {
        return "DROP TABLE GT_C;\nDROP TABLE GT_B;\nDROP TABLE GT_A;\n" + text;
    });
    const QString set = makeSet();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    const std::string onACopy = definitions();
    for (const char* made : {"GT_A_ibfk_1", "'b'", "`USER_KEY`"})
        ASSERT_NE(onACopy.find(made), std::string::npos) << made << "\n" << onACopy;
    TOwnLogin own(*src);
    boxes.clear();
    // The tables given their names once guarded.
    QStringList named;
    const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
        static const QRegularExpression rename(
            QStringLiteral("^RENAME TABLE `[^`]+`\\.`ZVOLD\\$N\\d+` TO `[^`]+`\\.`([^`]+)`$"));
        if (const QRegularExpressionMatch m = rename.match(e.SQL); e.Succeeded && m.hasMatch())
            named.append(m.captured(1));
    });
    const bool restored = restore(own.conn(), set);
    SetSqlTraceHook(old);
    ASSERT_TRUE(restored) << boxes.texts().join(u'\n').toStdString();
    named.sort();
    EXPECT_EQ(named.join(u' '),
              QStringLiteral("GT_A GT_B GT_B GT_BLOB GT_C GT_LINE GT_NOKEY USERTAB ZUVELVERSION"));
    EXPECT_EQ(definitions(), onACopy);
    EXPECT_TRUE(
        queryRows(src->conn(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'ZV%$%'"))
            .isEmpty());
    expectNoRestoreLeft();
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreMadeInPlace, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace
