// The tables a restore replaces are read from its scripts as the script runner runs them: words
// translated by a step's translation ini, and each statement once for every row of its repeat
// query. A later step that changes such a table finds it where the restore works.

#include "BackupFixture.h"

#include <QFile>

using namespace zvtest;
using namespace zv;

namespace {

struct ScopeCase {
    const char* name;
    const char* step;   // the INDEX command's second step
    const char* script; // its script, STEP2.SQL
    const char* other;  // its translation or repeat ini, OTHER.INI
    QStringList tables; // tables of the database the step changes, outside the set
};

class RestoreScope : public BackupTest {};

TEST_P(RestoreScope, TablesNamedThroughTranslationOrRepeatQueryAreInScope) {
    const QString set = makeSet();
    const ScopeCase cases[] = {
        {"translated word",
         "STEP002=ดัชนี,Index,STEP2.SQL,OTHER.INI",
         "CREATE INDEX XLOCAL ON LOCALTAB (ID);\n",
         "[SQLITE]\nLOCALTAB=GT_LOCAL\n[MYSQL]\nLOCALTAB=GT_LOCAL\n",
         {QStringLiteral("GT_LOCAL")}},
        {"repeat query",
         "STEP002=ดัชนี,Index,STEP2.SQL,,OTHER.INI",
         "CREATE INDEX XS%SUF% ON GT_S%SUF% (ID);\n",
         "[Repeat]\nSQL=SELECT USER_KEY AS SUF FROM USERTAB\nKEY=SUF\n",
         {QStringLiteral("GT_S1"), QStringLiteral("GT_S2")}},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(commandIni());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray ini = f.readAll();
        f.close();
        const QByteArray index = "[GT.INDEX]\nMaxStep=1\n";
        ASSERT_TRUE(ini.contains(index));
        ini.replace(index, QByteArray(QByteArray("[GT.INDEX]\nMaxStep=2\n") + c.step + "\n"));
        env.writeFile(QStringLiteral("cmd/Product.ini"), ini);
        for (const char* trade : {"SQLITE", "MYSQL"})
            env.writeFile(QStringLiteral("cmd/%1/STEP2.SQL").arg(QString::fromLatin1(trade)), c.script);
        env.writeFile(QStringLiteral("cmd/OTHER.INI"), c.other);
        for (const QString& table : c.tables) {
            src->exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
            src->exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY)").arg(table));
            src->exec(QStringLiteral("INSERT INTO %1 VALUES (7)").arg(table));
        }
        boxes.clear();
        ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
        for (const QString& table : c.tables) {
            EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 7").arg(table)), 1)
                << table.toStdString();
            // The step made its index on the table.
            EXPECT_EQ(
                src->count((GetParam() == Backend::Sqlite
                                ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                                 "AND tbl_name = '%1'")
                                : QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' AND "
                                                 "INDEX_NAME LIKE 'X%'"))
                               .arg(table)),
                1)
                << table.toStdString();
        }
        writeCommandIni();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreScope, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
