// Backups into a folder: key windows, null and 64-bit keys, packets, missing and skipped tables,
// the information file, the prompts and the refusal of a folder that is not empty.

#include "BackupFixture.h"
#include "maintenance/backup/Backup.h"
#include "maintenance/backup/BackupSet.h"
#include "maintenance/backup/TableIO.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlQuery.h"
#include "share/VerInfo.h"
#include "share/ZShData.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

using namespace zvtest;
using namespace zv;

namespace {

// The suite adds nothing to BackupTest. Each of its tests runs once for every backend given at the
// instantiation at the end, and reads GetParam() where the backends differ.
class Backup : public BackupTest {};

TEST_P(Backup, SetHoldsEveryRowAndItsInformation) {
    install(src->conn());
    fill(src->conn());
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    // When the backup fails, the texts of any boxes it showed go into the failure message, so the
    // report says why.
    ASSERT_TRUE(backup(src->conn(), folder)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.count(), 0) << "no box with NoDiskPrompt";

    // A finished set has Backup.001 and Backup.End but no Backup.Err. The failure tests below
    // check the opposite pair of markers.
    const QStringList files = filesIn(folder);
    EXPECT_TRUE(files.contains(QStringLiteral("Backup.001")));
    EXPECT_TRUE(files.contains(QStringLiteral("Backup.End")));
    EXPECT_FALSE(files.contains(QStringLiteral("Backup.Err")));
    // Lines carry a memo, so windows of 1000 from the smallest key -7 (seven), one per 64-bit
    // key, then the rows without key.
    EXPECT_EQ(files.filter(QStringLiteral("GT_LINE-")).size(), 10) << files.join(u' ').toStdString();
    // A window of 1000 that starts at the smallest key, -7, ends at 992 (-7 + 999). The first
    // packet therefore holds -7 and the 992 positive keys, 993 rows in all.
    EXPECT_EQ(zvmaint::CountPacketRows(folder + QStringLiteral("GT_LINE-0001.cds")), 993)
        << "-7 and 1 to 992";
    // Packets are numbered in four digits from 0001, so the tenth and last one is 0010.
    EXPECT_EQ(zvmaint::CountPacketRows(folder + QStringLiteral("GT_LINE-0010.cds")), 3)
        << "rows without key last";

    // The information file ZuvelWin.Ini sits in the set's folder. It records the names the backup
    // was given and the program's version as the registry reports it.
    const TBackupInformation info = ReadBackupInformationFile(folder + QStringLiteral("ZuvelWin.Ini"));
    EXPECT_EQ(info.DataBaseName, QStringLiteral("GTDB"));
    EXPECT_EQ(info.UserName, QStringLiteral("tester"));
    EXPECT_EQ(info.ThaiCompanyName, QStringLiteral("บริษัท ทดสอบ จำกัด"));
    EXPECT_EQ(info.EnglishCompanyName, QStringLiteral("Test Co."));
    EXPECT_EQ(info.ProgramVersion, MyZuvelRegistry->ReadVersionInfo(QStringLiteral("ProductVersion"), {}));
    // Only the shape of the date is checked, two digits, two digits, then four. Which of the first
    // two fields is the day is not checked.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(info.BackupDate).hasMatch());
    // DataID must be a braced 36-character GUID in upper-case hex.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(info.DataID).hasMatch());
    EXPECT_EQ(info.DataStamp, QString()) << "no ZUVELSYNC table";
    // Each table's count is the number of rows backed up. For GT_LINE that is the sum over its ten
    // packets.
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("GT_LINE")), 6006);
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("GT_BLOB")), 4);
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("GT_NOKEY")), 25);
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("USERTAB")), 2);
    // The backup keeps the folder it used under SaveConfig/BackupDirectory, as the exact string it
    // was given, trailing slash included.
    EXPECT_EQ(MyZuvelRegistry->ReadRegistryString({}, QStringLiteral("SaveConfig"),
                                                  QStringLiteral("BackupDirectory"), {}),
              folder);
}

// One case of the window test: the keys put into the table, whether it gets a blob column, and the
// row count of each packet in the order the packets were written.
struct WindowCase {
    const char* name;
    QList<std::int64_t> keys;
    bool blob;
    QList<int> rowsPerFile;
};

// Worked case: the keys 1, 5000, 5001, 10000, 10001 fall into windows 1–5000, 5001–10000 and 10001
// on. That gives {2, 2, 1}. A window with no rows writes no packet, so the keys 1 and 20000 give
// two packets.
TEST_P(Backup, KeyWindows) {
    // More rows than a window: on MariaDB the windows then go to two sessions, two on their way.
    QList<std::int64_t> manyThenSparse;
    for (std::int64_t k = 1; k <= 1002; ++k)
        manyThenSparse.append(k);
    // With a blob the windows hold 1000 keys. 1–1000 holds 1000 rows, 1001–2000 holds 1001 and
    // 1002, 4500 lands in 4001–5000, and the 64-bit key gets one packet of its own. That gives
    // {1000, 2, 1, 1}.
    manyThenSparse << 4500 << 9000000000000000000LL;
    const WindowCase cases[] = {
        {"one row", {42}, false, {1}},
        {"keys 1 and 20000", {1, 20000}, false, {1, 1}},
        {"window of 5000 from the smallest key", {1, 5000, 5001, 10000, 10001}, false, {2, 2, 1}},
        {"blob windows of 1000", {1, 1000, 1001, 2500}, true, {2, 1, 1}},
        {"keys beyond 32 bits", {3000000000LL, 3000004999LL, 3000005000LL}, false, {2, 1}},
        {"sparse 64-bit keys", {1, 9000000000000000000LL}, false, {1, 1}},
        {"windows on their way, empty ones among them, then sparse keys",
         manyThenSparse,
         true,
         {1000, 2, 1, 1}},
        {"empty table", {}, false, {}},
    };
    int n = 0;
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own table, W1, W2, ..., and its own ini and folder, so the cases
        // leave nothing for one another.
        const QString table = QStringLiteral("W%1").arg(++n);
        src->exec(QStringLiteral("CREATE TABLE %1 (K BIGINT, V VARCHAR(10)%2)")
                      .arg(table, c.blob ? QStringLiteral(", B ") + src->blobType() : QString()));
        src->conn().StartTransaction();
        for (std::int64_t k : c.keys)
            src->exec(QStringLiteral("INSERT INTO %1 (K, V) VALUES (%2, 'v')").arg(table).arg(k));
        src->conn().Commit();
        // The ini names the set W, lists the case's table as its one user table, and makes K the
        // key the windows are cut on.
        const QString ini =
            env.writeFile(QStringLiteral("win/%1.ini").arg(table),
                          QStringLiteral("[W.UserTable]\n1=%1\n[KeyName]\n%1=K\n").arg(table).toUtf8());
        const QString folder = env.path(QStringLiteral("win/%1/").arg(table));
        QDir().mkpath(folder);
        TZuvelBackup b(nullptr, &src->conn());
        ASSERT_TRUE(b.ActualBackup(QStringLiteral("W"), ini, folder, false, false, true));
        QList<int> rows;
        // WrittenFiles lists the packets in the order they were written. That order is compared
        // with rowsPerFile as it stands.
        for (const QString& f : b.WrittenFiles())
            rows.append(static_cast<int>(zvmaint::CountPacketRows(f)));
        EXPECT_EQ(rows, c.rowsPerFile);
        const TBackupInformation info = ReadBackupInformationFile(folder + QStringLiteral("ZuvelWin.Ini"));
        // The recorded count equals the number of keys inserted, so the empty table records 0.
        EXPECT_EQ(info.RecordCounts.at(table), c.keys.size());
    }
}

TEST_P(Backup, LastWindowHoldsTheLastKey) {
    src->exec(QStringLiteral("CREATE TABLE W (K INTEGER, V VARCHAR(10))"));
    src->conn().StartTransaction();
    // Keys 1 to 10001 in windows of 5000 give 1–5000, 5001–10000 and a third window holding only
    // 10001. The upper bound of a window must reach the last key.
    for (int k = 1; k <= 10001; ++k)
        src->exec(QStringLiteral("INSERT INTO W VALUES (%1, 'v')").arg(k));
    src->conn().Commit();
    const QString ini = env.writeFile(QStringLiteral("w.ini"), "[W.UserTable]\n1=W\n[KeyName]\nW=K\n");
    const QString folder = env.path(QStringLiteral("w/"));
    QDir().mkpath(folder);
    TZuvelBackup b(nullptr, &src->conn());
    ASSERT_TRUE(b.ActualBackup(QStringLiteral("W"), ini, folder, false, false, true));
    ASSERT_EQ(b.WrittenFiles().size(), 3);
    // The third packet is loaded as a data set to read the key of its single row.
    TClientDataSet third;
    third.LoadFromFile(folder + QStringLiteral("W-0003.cds"));
    EXPECT_EQ(third.RecordCount(), 1);
    EXPECT_EQ(third.FieldByName(QStringLiteral("K")).AsInteger(), 10001);
}

// On MariaDB the windows of a large table go to a second session too. A login allowed one
// session only still backs the table up, on that session, into the same packets.
TEST_P(Backup, WindowsStayOnOneSessionWhenASecondIsRefused) {
    src->exec(QStringLiteral("CREATE TABLE W (K INTEGER, V VARCHAR(10))"));
    src->conn().StartTransaction();
    for (int k = 1; k <= 10001; ++k)
        src->exec(QStringLiteral("INSERT INTO W VALUES (%1, 'v%2')").arg(k).arg(k % 7));
    src->conn().Commit();
    const QString ini = env.writeFile(QStringLiteral("w.ini"), "[W.UserTable]\n1=W\n[KeyName]\nW=K\n");
    // The lambda backs up into a folder of its own and returns each written packet's bytes in
    // order. Two backups made on different connections can then be compared exactly.
    const auto backUp = [&](TSQLConnection& conn, const QString& name) {
        const QString folder = env.path(name + u'/');
        QDir().mkpath(folder);
        TZuvelBackup b(nullptr, &conn);
        EXPECT_TRUE(b.ActualBackup(QStringLiteral("W"), ini, folder, false, false, true))
            << boxes.texts().join(u'\n').toStdString();
        QList<QByteArray> packets;
        for (const QString& f : b.WrittenFiles()) {
            QFile file(f);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
            packets.append(file.readAll());
        }
        return packets;
    };
    const QList<QByteArray> usual = backUp(src->conn(), QStringLiteral("usual"));
    // 10001 keys give three packets, as in LastWindowHoldsTheLastKey.
    ASSERT_EQ(usual.size(), 3);

    std::unique_ptr<TSQLConnection> single = src->newConnection();
    const QString user = QStringLiteral("zvone_") + src->database();
    // Only MariaDB gets the one-session login. On SQLite the backup simply runs on the new
    // connection and must give the same packets.
    if (GetParam() == Backend::MariaDb) {
        // MAX_USER_CONNECTIONS 1 lets this login hold one session at a time. SELECT on the test's
        // database is the only right granted.
        src->exec(
            QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'one' WITH MAX_USER_CONNECTIONS 1")
                .arg(user));
        src->exec(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'localhost'").arg(src->database(), user));
        QStringList params;
        // The parameters are copied line by line. Only the User_Name and Password lines, matched
        // by name regardless of case, are swapped for the new login, so server and database stay
        // the same.
        for (const QString& line : single->Params) {
            const QString name = line.section(u'=', 0, 0).trimmed();
            params.append(name.compare(QStringLiteral("User_Name"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("User_Name=") + user
                          : name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("Password=one")
                              : line);
        }
        // The new parameters take effect only when the connection is reopened.
        single->Close();
        single->Params = params;
        single->Open();
        // The limit holds: a second session of that login is refused.
        const std::unique_ptr<TSQLConnection> second = zvmaint::ConnectionLike(*single, QStringLiteral("$2"));
        // The refused Open shows that the limit is in force before the backup relies on a single
        // session.
        EXPECT_THROW(second->Open(), std::exception);
    }
    EXPECT_EQ(backUp(*single, QStringLiteral("single")), usual);
    // The single session is closed before its login is dropped.
    single.reset();
    if (GetParam() == Backend::MariaDb)
        src->exec(QStringLiteral("DROP USER '%1'@'localhost'").arg(user));
}

TEST_P(Backup, MissingTableAnsweredNoEndsWithErrorMarker) {
    install(src->conn());
    fill(src->conn(), 10);
    src->exec(QStringLiteral("DROP TABLE USERTAB"));
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    // The missing USERTAB prompt is answered No. The backup then stops with an error box and an
    // error marker instead of copying on.
    boxes.answer(mrNo);
    EXPECT_FALSE(backup(src->conn(), folder));
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("ไม่พบตาราง USERTAB\r\nยังยืนยันทำการสำเนาต่อ ?"));
    EXPECT_EQ(texts[1], QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล\r\nการสำเนายกเลิกเนื่องจากไม่พบแฟ้ม USERTAB"));
    EXPECT_EQ(boxes.last().kind, mtError);
    const QStringList files = filesIn(folder);
    EXPECT_TRUE(files.contains(QStringLiteral("Backup.Err")));
    EXPECT_FALSE(files.contains(QStringLiteral("Backup.End")));
    EXPECT_TRUE(files.filter(QStringLiteral("GT_LINE")).isEmpty()) << "no table after the refusal was copied";
}

TEST_P(Backup, SkippedTablesAndSkippedBlobs) {
    install(src->conn());
    fill(src->conn(), 10);
    src->exec(QStringLiteral("DROP TABLE USERTAB"));
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    // With these three flags the backup succeeds without a box. The dropped USERTAB is recorded
    // with 0 rows, and GT_BLOB gets neither packets nor a count.
    ASSERT_TRUE(backup(src->conn(), folder, true, true, true));
    EXPECT_EQ(boxes.count(), 0);
    const QStringList files = filesIn(folder);
    EXPECT_TRUE(files.filter(QStringLiteral("GT_BLOB")).isEmpty());
    const TBackupInformation info = ReadBackupInformationFile(folder + QStringLiteral("ZuvelWin.Ini"));
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("USERTAB")), 0);
    EXPECT_EQ(info.RecordCounts.count(QStringLiteral("GT_BLOB")), 0u);
}

// Without disk prompt the folder must be empty; a folder that is not is left as it is, and the
// box says what is in it.
TEST_P(Backup, FolderWithFilesIsRefusedAndTheBoxSaysWhy) {
    install(src->conn());
    // 3000 rows give GT_LINE several windows, so the killed worker case can die after the second
    // window's read, midway through the table.
    fill(src->conn(), 3000);
    const QString usual =
        QStringLiteral("การสำเนาข้อมูลโดยไม่ถามหาดิสก์ต้องใช้โฟลเดอร์ว่าง โปรดลบหรือย้ายแฟ้มในโฟลเดอร์นี้ หรือเลือกโฟลเดอร์อื่น");
    struct Case {
        const char* name;
        // The reason line that each case expects in the middle of the box.
        std::function<void(const QString&)> leave; // puts the files into the folder (under env)
        QString why;
    };
    const Case cases[] = {
        {"a file of another program",
         [&](const QString& folder) {
             ASSERT_TRUE(QFile(folder + QStringLiteral("old.txt")).open(QIODevice::WriteOnly));
         },
         QStringLiteral("เพราะโฟลเดอร์นี้มีแฟ้มอยู่แล้ว 1 แฟ้ม")},
        {"a complete set", [&](const QString& folder) { ASSERT_TRUE(backup(src->conn(), folder)); },
         QStringLiteral("เพราะโฟลเดอร์นี้มีชุดสำเนาข้อมูลที่สมบูรณ์อยู่แล้ว")},
        {"a set that failed",
         [&](const QString& folder) {
             for (const char* f : {"Backup.001", "ZuvelWin.Ini", "USERTAB-0001.cds", "Backup.Err"})
                 ASSERT_TRUE(QFile(folder + QLatin1String(f)).open(QIODevice::WriteOnly));
         },
         QStringLiteral("เพราะโฟลเดอร์นี้มีชุดสำเนาข้อมูลที่สำเนาไม่สำเร็จ (มีแฟ้ม Backup.Err)")},
        {"the set of a backup killed while it read the windows",
         [&](const QString& folder) {
             QProcess worker;
             // The worker is started with the statement pattern and the count 2, and must end with
             // CrashExit. It leaves Backup.001 without Backup.End, as a backup cut off partway
             // would.
             worker.start(QStringLiteral(BACKUP_WORKER),
                          {QStringLiteral("backup"), tradeName(GetParam()),
                           connectionParams(GetParam(), src->database()).join(u'|'), commandIni(), folder,
                           QStringLiteral("FROM GT_LINE WHERE \\(LN_KEY >="), QStringLiteral("2")});
             ASSERT_TRUE(worker.waitForFinished(120000));
             ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit)
                 << "not killed: " << worker.readAllStandardError().toStdString();
             ASSERT_TRUE(filesIn(folder).contains(QStringLiteral("Backup.001")));
             ASSERT_FALSE(filesIn(folder).contains(QStringLiteral("Backup.End")));
         },
         QStringLiteral("เพราะโฟลเดอร์นี้มีแฟ้มของการสำเนาข้อมูลครั้งก่อนที่ทำไม่เสร็จ (ไม่มีแฟ้ม Backup.End)")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.path(QStringLiteral("full%1/").arg(++n));
        QDir().mkpath(folder);
        c.leave(folder);
        // An ASSERT inside a leave lambda returns only from the lambda, so the loop checks for a
        // fatal failure itself and stops the test.
        if (HasFatalFailure())
            return;
        // The listing taken before the refused backup shows that the refusal leaves the folder
        // unchanged.
        const QString before = filesIn(folder).join(u' ');
        ASSERT_FALSE(before.isEmpty());
        // Boxes left by a case's own setup, such as the complete set's backup, are cleared so that
        // only the refusal's box is counted.
        boxes.clear();
        EXPECT_FALSE(backup(src->conn(), folder));
        EXPECT_EQ(filesIn(folder).join(u' ').toStdString(), before.toStdString())
            << "the backup changed the folder";
        EXPECT_EQ(boxes.count(), 1);
        // The box has three lines joined by CRLF: the folder, the case's reason, and the common
        // advice.
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("ไม่สามารถสำเนาข้อมูลลง %1 ได้").arg(folder) + "\r\n" + c.why + "\r\n" + usual);
        EXPECT_EQ(boxes.last().kind, mtError);
    }
}

TEST_P(Backup, PromptAsksForDiskOneEvenOnAFixedDiskAndReportsSuccess) {
    install(src->conn());
    const QString folder = env.path(QStringLiteral("set/"));
    env.writeFile(QStringLiteral("set/old.txt"), "x");
    // The first prompt is answered OK. Because old.txt is still there, the disk is asked for
    // again, and Cancel ends the backup with false.
    boxes.answers({mrOk, mrCancel});
    EXPECT_FALSE(backup(src->conn(), folder, false));
    ASSERT_EQ(boxes.count(), 2) << "asked again while the folder holds a file";
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("โปรดใส่ดิสก์ที่ผ่านการฟอร์แมตแล้วลำดับที่ 1\r\nที่ %1 แล้ว กด Enter").arg(folder));
    QFile::remove(folder + QStringLiteral("old.txt"));
    boxes.clear();
    EXPECT_TRUE(backup(src->conn(), folder, false));
    // The two boxes of the successful run are the disk prompt and the closing information box.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"));
    EXPECT_EQ(boxes.last().kind, mtInformation);
}

TEST_P(Backup, UnwritableFolderGivesTheFileCreationError) {
    env.writeFile(QStringLiteral("plainfile"), "x");
    // A folder under a plain file cannot be made, so creating Backup.001 fails. The error code
    // that follows the text depends on the system, so only the start of the text is compared.
    EXPECT_FALSE(backup(src->conn(), env.path(QStringLiteral("plainfile/set/"))));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(
        boxes.last().text.startsWith(QStringLiteral("พบข้อผิดพลาดขณะทำการสร้างแฟ้ม Backup.001\r\nรหัสผิดพลาด ")));
}

TEST_P(Backup, InformationFileThatCannotBeWrittenFailsTheBackup) {
    install(src->conn());
    fill(src->conn(), 10);
    const QString folder = env.path(QStringLiteral("set/"));
    // Because a folder sits where the information file goes, writing ZuvelWin.Ini fails. The set
    // then ends with Backup.Err and without Backup.End, and no .cds packet is in the folder.
    QDir().mkpath(folder + QStringLiteral("ZuvelWin.Ini")); // a folder in the file's place
    EXPECT_FALSE(backup(src->conn(), folder));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(
        QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล\r\nพบข้อผิดพลาดขณะทำการสร้างแฟ้ม ZuvelWin.Ini")))
        << boxes.last().text.toStdString();
    const QStringList files = filesIn(folder);
    EXPECT_TRUE(files.contains(QStringLiteral("Backup.Err")));
    EXPECT_FALSE(files.contains(QStringLiteral("Backup.End")));
    EXPECT_TRUE(files.filter(QStringLiteral(".cds")).isEmpty());
}

// Each test of the suite runs on SQLite and again on MariaDB, and each instance is named by
// BackendNamer.
INSTANTIATE_TEST_SUITE_P(Backends, Backup, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
