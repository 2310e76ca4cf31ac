// The demo head office backed up and restored into a fresh database through the demo's own
// schema, on SQLite and MariaDB.

#include "BackupFixture.h"
#include "DemoConnect.h"
#include "maintenance/Exports.h"
#include "maintenance/backup/BackupSet.h"
#include "share/ZShData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace zvtest;
using namespace zv;

namespace {

// Each run gets its own temporary environment, and a recorder for the dialog boxes the backup and
// restore would show. The recorded texts are added to the failure messages below.
class DemoRoundTrip : public ::testing::TestWithParam<Dialect> {
protected:
    TempEnv env;
    DialogRecorder boxes;
};

TEST_P(DemoRoundTrip, HeadOfficeComesBackRowForRow) {
    DemoConnect demo(env, GetParam(), {{QStringLiteral("HO"), QStringLiteral("headoffice")}});
    ASSERT_TRUE(demo.ok());
    auto conn = demo.open(QStringLiteral("HO"));
    ASSERT_TRUE(conn->Connected());

    // Sorting fixes the numbering of the UserTable entries, so the command ini and the row lists
    // compare in the same order on both dialects.
    QStringList tables = conn->GetTableNames();
    tables.sort();
    QByteArray ini = "[HO.UserTable]\n";
    QByteArray keys = "[KeyName]\n";
    // Every table is listed in upper case and numbered from 1, so tables "a" and "b" give 1=A and
    // 2=B. Only a table whose primary key has exactly one column gets a KeyName entry.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString t = tables[i].toUpper();
        ini += QByteArray::number(i + 1) + '=' + t.toUtf8() + '\n';
        const QStringList pk = conn->GetKeyFieldNames(tables[i]);
        if (pk.size() == 1)
            keys += t.toUtf8() + '=' + pk.first().toUtf8() + '\n';
    }
    // The two install steps name the scripts that are copied next. A restore needs both to build
    // the schema in the empty destination.
    ini += "[HO.PreventTable]\n1=USERTAB\n" + keys +
           "[HO.INSTALL]\nMaxStep=2\nSTEP001=สร้างตาราง,Create tables,schema.sql\n"
           "STEP002=เอกสาร,Documents,documents.sql\n";
    const QString dialectFolder =
        GetParam() == Dialect::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb");
    // The dialect's schema scripts are copied into cmd/<trade name>/, the folder the command ini's
    // steps are read from.
    for (const QString& script : {QStringLiteral("schema.sql"), QStringLiteral("documents.sql")})
        env.writeFile(QStringLiteral("cmd/%1/%2").arg(tradeName(GetParam()), script),
                      readDemoFile(QStringLiteral("schema/%1/%2").arg(dialectFolder, script)).toUtf8());
    const QString commandIni = env.writeFile(QStringLiteral("cmd/HeadOffice.ini"), ini);

    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    ASSERT_TRUE(ExecZuvelBackup(conn.get(), QStringLiteral("HeadOffice"), QStringLiteral("HO"),
                                tradeName(GetParam()), QStringLiteral("admin"),
                                QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด"),
                                QStringLiteral("Siam Sukjai Retail Co., Ltd."), QStringLiteral("HO"),
                                commandIni, folder, false, false, true))
        << boxes.texts().join(u'\n').toStdString();
    // The information file is read back after the backup, so its DataID and DataStamp can be used
    // below.
    const TBackupInformation info = ReadBackupInformationFile(folder + QStringLiteral("ZuvelWin.Ini"));
    EXPECT_EQ(info.DataStamp.size(), 17) << "the demo has ZUVELSYNC";
    // These rows are taken from the source after the backup, as the reference for the restore.
    const QStringList before = tableRows(*conn, tables);

    TestDatabase dst(GetParam(), QStringLiteral("demodst"), QStringLiteral("DST"));
    ASSERT_TRUE(dst.connected());
    QString message;
    ASSERT_TRUE(ExecZuvelRestore(&dst.conn(), QStringLiteral("HeadOffice"), QStringLiteral("RESTORED"),
                                 tradeName(GetParam()), QStringLiteral("admin"), {}, {}, QStringLiteral("HO"),
                                 commandIni, folder, 0, message))
        << boxes.texts().join(u'\n').toStdString();
    QStringList after = tableRows(dst.conn(), tables);
    // Every occurrence of the set's DataID is blanked from the restored rows before comparing.
    after.replaceInStrings(info.DataID, QString());
    QStringList expected = before;
    // For rows starting with "ZUVELVERSION|", the third value after the name is dropped on both
    // sides, so "ZUVELVERSION|a|b|c|d" becomes "ZUVELVERSION|a|b||d".
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^(ZUVELVERSION\\|[^|]*\\|[^|]*\\|)[^|]*")),
                              QStringLiteral("\\1"));
    after.replaceInStrings(QRegularExpression(QStringLiteral("^(ZUVELVERSION\\|[^|]*\\|[^|]*\\|)[^|]*")),
                           QStringLiteral("\\1"));
    EXPECT_EQ(after, expected);
    // This guards against two lists that are equal only because both are nearly empty.
    EXPECT_GT(after.size(), 50);
}

INSTANTIATE_TEST_SUITE_P(Dialects, DemoRoundTrip, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         BackendNamer());

} // namespace
