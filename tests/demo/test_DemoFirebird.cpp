// The Firebird schema and the demo data, run through isql-fb on the embedded engine: a database
// file in a temporary folder, no server.

#include "DemoData.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class DemoFirebird : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoFirebird, SchemaAndDataLoadIntoAnEmbeddedDatabase) {
    const QString name = QLatin1String(GetParam());
    const auto manifest = zvtest::demoManifest();
    const auto d =
        std::find_if(manifest.begin(), manifest.end(), [&](const auto& m) { return m.name == name; });
    ASSERT_NE(d, manifest.end()) << "not in demo/data/databases.txt";
    const QString schema = zvtest::schemaScript(*d, QStringLiteral("firebird"));
    ASSERT_FALSE(schema.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The table statements commit once, before the rows go in.
    QString script =
        QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE '%1/%2.fdb' DEFAULT CHARACTER SET UTF8;\n"
                       "SET AUTODDL OFF;\n")
            .arg(dir.path(), name);
    script += schema;
    for (const QString& sfx : d->suffixes)
        script += zvtest::salesScript(QStringLiteral("firebird"), sfx);
    script += QStringLiteral("COMMIT;\n");
    script += zvtest::readDemoFile(QStringLiteral("data/") + d->dataFile);
    script += QStringLiteral("COMMIT;\nSELECT 'CUSTOMERS=' || COUNT(*) FROM ADDRBOOK;\n");
    // Sales whose payments do not add up to the charge (a cancelled sale's rows all keep status 9).
    for (const QString& sfx : d->suffixes)
        script +=
            QStringLiteral(
                "SELECT 'UNPAID%1=' || COUNT(*) FROM H%1 WHERE PSH_CHARGE <> (SELECT SUM(PSP_BAHT) FROM P%1 "
                "WHERE PSP_PSH = PSH_KEY);\n")
                .arg(sfx);
    const zvtest::IsqlResult r =
        zvtest::runIsql(dir.path(), script, {QStringLiteral("-ch"), QStringLiteral("UTF8")},
                        dir.path() + QStringLiteral("/lock"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed().toStdString(), "");
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("CUSTOMERS=[1-9]")))) << r.out.toStdString();
    for (const QString& sfx : d->suffixes)
        EXPECT_TRUE(r.out.contains(QStringLiteral("UNPAID%1=0").arg(sfx))) << r.out.toStdString();
}

std::string databaseName(const ::testing::TestParamInfo<const char*>& p) {
    std::string s = p.param;
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
}

INSTANTIATE_TEST_SUITE_P(Databases, DemoFirebird,
                         ::testing::Values("headoffice", "pos-0001", "pos-0002", "branch"), databaseName);

} // namespace
