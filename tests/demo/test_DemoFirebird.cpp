// The Firebird schema and the demo data, run through isql-fb on the embedded engine: a database
// file in a temporary folder, no server.

#include "DemoDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct IsqlResult {
    int exitCode = -1;
    QString out;
    QString err;
};

IsqlResult runIsql(const QString& folder, const QString& script) {
    IsqlResult r;
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        ADD_FAILURE() << "isql-fb is missing (firebird3.0-utils)";
        return r;
    }
    const QString file = folder + QStringLiteral("/script.sql");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(script.toUtf8()) < 0) {
        ADD_FAILURE() << "cannot write " << file.toStdString();
        return r;
    }
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The embedded engine's lock files stay inside the test's folder.
    QDir(folder).mkpath(QStringLiteral("lock"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                   QStringLiteral("UTF8"), QStringLiteral("-i"), file});
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "isql-fb did not finish";
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(DemoFirebird, SchemaAndDataLoadIntoEmbeddedDatabases) {
    const auto manifest = zvtest::demoManifest();
    ASSERT_FALSE(manifest.empty());
    const QString schema = zvtest::readDemoFile(QStringLiteral("schema/firebird/schema.sql"));
    ASSERT_FALSE(schema.isEmpty());
    for (const auto& d : manifest) {
        SCOPED_TRACE(d.name.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString script =
            QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE '%1/%2.fdb' DEFAULT CHARACTER SET UTF8;\n")
                .arg(dir.path(), d.name);
        script += schema;
        for (const QString& sfx : d.suffixes)
            script += zvtest::salesScript(QStringLiteral("firebird"), sfx);
        script += zvtest::readDemoFile(QStringLiteral("data/") + d.dataFile);
        script += QStringLiteral("COMMIT;\nSELECT 'CUSTOMERS=' || COUNT(*) FROM ADDRBOOK;\n");
        // Sales whose payments do not add up to the charge (cancelled sales count status 9).
        for (const QString& sfx : d.suffixes)
            script += QStringLiteral("SELECT 'UNPAID%1=' || COUNT(*) FROM H%1 WHERE PSH_CHARGE <> (SELECT "
                                     "SUM(PSP_BAHT) FROM P%1 "
                                     "WHERE PSP_PSH = PSH_KEY);\n")
                          .arg(sfx);
        const IsqlResult r = runIsql(dir.path(), script);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.trimmed().toStdString(), "");
        EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("CUSTOMERS=[1-9]"))))
            << r.out.toStdString();
        for (const QString& sfx : d.suffixes)
            EXPECT_TRUE(r.out.contains(QStringLiteral("UNPAID%1=0").arg(sfx))) << r.out.toStdString();
    }
}

} // namespace
