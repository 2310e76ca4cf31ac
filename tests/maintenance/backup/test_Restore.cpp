// Restores of a backup set: round trips into an empty database and over the product's own
// tables, and sets refused before anything changes.

#include "BackupFixture.h"
#include "maintenance/backup/BackupSet.h"
#include "platform/ini/IniFile.h"
#include "share/SQLFunc.h"
#include "share/VerInfo.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace zvtest;
using namespace zv;

namespace {

// The fixture is parameterized by backend; lastError searches the boxes the fixture has recorded.
class Restore : public BackupTest {
protected:
    // The last error box: a failure after the database copy was made is followed by the
    // information that the database was left as it was.
    RecordedMessage lastError() const {
        // The search runs from the newest box backward, so a trailing information box is skipped.
        // With no error box, a default-constructed message is returned.
        const std::vector<RecordedMessage> shown = boxes.messages();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->kind == mtError)
                return *it;
        return {};
    }
};

TEST_P(Restore, IntoAnEmptyDatabaseGivesTheSameRows) {
    const QString set = makeSet();
    const QStringList before = tableRows(src->conn(), productTables());
    auto dst = newDatabase(QStringLiteral("bkdst"));
    ASSERT_TRUE(restore(dst->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    const QStringList texts = boxes.texts();
    // Exactly two boxes are shown: the prompt for disk 1 and the confirmation describing the set.
    ASSERT_EQ(texts.size(), 2) << texts.join(u'\n').toStdString();
    // The disk-1 prompt names the set's own folder as the place to look.
    EXPECT_EQ(texts[0], QStringLiteral("โปรดใส่ดิสก์เก็บข้อมูลสำเนาลำดับที่ 1\r\nที่ %1 แล้ว กด Enter").arg(set));
    EXPECT_TRUE(texts[1].startsWith(
        QStringLiteral("ข้อมูลที่จะนำกลับมาใช้งานถูกสำเนาจาก\r\nฐานข้อมูล GTDB\r\nรุ่นข้อมูล รุ่น 2.9\r\n"
                       "ชื่อบริษัท(ไทย) บริษัท ทดสอบ จำกัด\r\n")))
        << texts[1].toStdString();

    const TBackupInformation info = ReadBackupInformationFile(set + QStringLiteral("ZuvelWin.Ini"));
    QStringList after = tableRows(dst->conn(), productTables());
    // The version row carries the backup's identity now; everything else is as it was.
    EXPECT_EQ(dst->value(QStringLiteral("SELECT VER_DATA_ID FROM ZUVELVERSION")).toString(), info.DataID);
    after.replaceInStrings(info.DataID, QString());
    EXPECT_EQ(after, before);
    // GT_LINE's three rows with a NULL key must come back as NULL, not as zero.
    EXPECT_EQ(dst->count(QStringLiteral("SELECT COUNT(*) FROM GT_LINE WHERE LN_KEY IS NULL")), 3);
    // A successful restore records the set's folder under SaveConfig/BackupDirectory.
    EXPECT_EQ(MyZuvelRegistry->ReadRegistryString({}, QStringLiteral("SaveConfig"),
                                                  QStringLiteral("BackupDirectory"), {}),
              set);
}

TEST_P(Restore, OverTheProductsOwnTablesReplacesThem) {
    const QString set = makeSet();
    const QStringList before = tableRows(src->conn(), productTables());
    // These changes made after the backup must be gone once the set is restored over the same
    // tables.
    src->exec(QStringLiteral("DELETE FROM GT_LINE WHERE LN_KEY > 100"));
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (9, 'later', 1)"));
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    QStringList after = tableRows(src->conn(), productTables());
    const TBackupInformation info = ReadBackupInformationFile(set + QStringLiteral("ZuvelWin.Ini"));
    after.replaceInStrings(info.DataID, QString());
    EXPECT_EQ(after, before);
}

// The third argument of restore selects mode 1.
TEST_P(Restore, ModeOneEmptiesTablesAfterInstall) {
    const QString set = makeSet();
    // An install that keeps the tables: the mode's DELETE must empty them before loading.
    writeCommandIni("[GT.KEEP]\nMaxStep=0\n");
    // Empty DROP and TABLES scripts for both trades leave the existing tables and their rows in
    // place. Only mode 1's DELETE can empty them before loading.
    env.writeFile(QStringLiteral("cmd/SQLITE/DROP.SQL"), "");
    env.writeFile(QStringLiteral("cmd/MYSQL/DROP.SQL"), "");
    env.writeFile(QStringLiteral("cmd/SQLITE/TABLES.SQL"), "");
    env.writeFile(QStringLiteral("cmd/MYSQL/TABLES.SQL"), "");
    const QStringList before = tableRows(src->conn(), productTables());
    ASSERT_TRUE(restore(src->conn(), set, 1)) << boxes.texts().join(u'\n').toStdString();
    QStringList after = tableRows(src->conn(), productTables());
    const TBackupInformation info = ReadBackupInformationFile(set + QStringLiteral("ZuvelWin.Ini"));
    after.replaceInStrings(info.DataID, QString());
    EXPECT_EQ(after, before);
}

// Each fault has a name for the trace, a change applied to a copy of the set, and the expected
// start of the refusal's second line.
struct Fault {
    const char* name;
    std::function<void(const QString& folder)> apply;
    const char* problem; // start of the second line of the refusal
};

TEST_P(Restore, IncompleteSetsAreRefusedBeforeAnythingChanges) {
    const QString set = makeSet();
    // This row exists only in the database. It would be lost if a refused restore changed
    // anything.
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (9, 'after the backup', 1)"));
    const QStringList before = tableRows(src->conn(), productTables());
    const Fault faults[] = {
        {"error marker",
         [](const QString& f) { QFile(f + QStringLiteral("Backup.Err")).open(QIODevice::WriteOnly); },
         "ข้อมูลสำเนาชุดนี้สำเนาไม่สำเร็จ"},
        {"missing first file",
         [](const QString& f) { QFile::remove(f + QStringLiteral("GT_NOKEY-0001.cds")); },
         "ไม่พบแฟ้ม GT_NOKEY-0001.cds"},
        {"gap between files", [](const QString& f) { QFile::remove(f + QStringLiteral("GT_LINE-0002.cds")); },
         "ไม่พบแฟ้ม GT_LINE-0002.cds"},
        {"short file",
         [](const QString& f) {
             QFile file(f + QStringLiteral("GT_LINE-0001.cds"));
             // Halving the file cuts a packet short, so reading it fails.
             file.resize(file.size() / 2);
         },
         "อ่านแฟ้ม GT_LINE-0001.cds ไม่ได้"},
        {"rows differ from the count",
         [](const QString& f) {
             // The count is raised to 3 while USERTAB's file holds only 2 rows.
             zv::TIniFile(f + QStringLiteral("ZuvelWin.Ini"))
                 .WriteString(QStringLiteral("BackupInformation"), QStringLiteral("USERTABRecordCount"),
                              QStringLiteral("3"));
         },
         "แฟ้มของตาราง USERTAB มี 2 รายการ"},
        {"count without its files",
         [](const QString& f) { QFile::remove(f + QStringLiteral("USERTAB-0001.cds")); },
         "ไม่พบแฟ้ม USERTAB-0001.cds"},
    };
    int n = 0;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault damages its own copy, bad1/, bad2/ and so on, so faults never add up.
        const QString folder = copySet(set, env.path(QStringLiteral("bad%1/").arg(++n)));
        fault.apply(folder);
        // Clearing the boxes makes the count and lastError see only this restore.
        boxes.clear();
        EXPECT_FALSE(restore(src->conn(), folder));
        ASSERT_GE(boxes.count(), 3);
        const RecordedMessage refusal = lastError();
        EXPECT_EQ(refusal.kind, mtError);
        const QStringList lines = refusal.text.split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("รายละเอียดในแฟ้มข้อมูลสำเนาไม่ครบถ้วน"));
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(fault.problem))) << lines[1].toStdString();
        EXPECT_EQ(tableRows(src->conn(), productTables()), before) << "the database is untouched";
    }
}

TEST_P(Restore, SetWithoutEndMarkerAsksForTheNextDiskUntilCancelled) {
    const QString set = makeSet();
    const QStringList before = tableRows(src->conn(), productTables());
    const QString folder = copySet(set, env.path(QStringLiteral("noend/")));
    QFile::remove(folder + QStringLiteral("Backup.End"));
    // The first two Oks pass the disk-1 prompt and the confirmation. With no end marker, boxes 2
    // to 4 are prompts for disk 2, answered Ok, Ok and then Cancel.
    boxes.answers({mrOk, mrOk, mrOk, mrOk, mrCancel});
    EXPECT_FALSE(restore(src->conn(), folder));
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 5);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("โปรดใส่ดิสก์เก็บข้อมูลสำเนาลำดับที่ 2\r\n")))
            << texts[i].toStdString();
    EXPECT_EQ(tableRows(src->conn(), productTables()), before);
}

TEST_P(Restore, DataIdIsStoredAsItIs) {
    const QString set = makeSet();
    // The id contains a quote and SQL text, and must reach VER_DATA_ID as written.
    const QString id = QStringLiteral("{X'); DROP TABLE USERTAB; --}");
    zv::TIniFile(set + QStringLiteral("ZuvelWin.Ini"))
        .WriteString(QStringLiteral("BackupInformation"), QStringLiteral("DataID"), id);
    auto dst = newDatabase(QStringLiteral("bkid"));
    ASSERT_TRUE(restore(dst->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(dst->value(QStringLiteral("SELECT VER_DATA_ID FROM ZUVELVERSION")).toString(), id);
    // USERTAB keeps the set's two rows, so the id's text ran as no statement.
    EXPECT_EQ(dst->count(QStringLiteral("SELECT COUNT(*) FROM USERTAB")), 2);
}

TEST_P(Restore, FailedDeleteFailsTheRestore) {
    const QString set = makeSet();
    // Empty scripts keep GT_NOKEY and the trigger in place through the install.
    for (const char* trade : {"SQLITE", "MYSQL"}) {
        env.writeFile(QStringLiteral("cmd/%1/DROP.SQL").arg(QString::fromLatin1(trade)), "");
        env.writeFile(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)), "");
    }
    // The trigger aborts every DELETE on GT_NOKEY, so mode 1's emptying step fails before any row
    // is loaded.
    src->exec(
        GetParam() == Backend::Sqlite
            ? QStringLiteral(
                  "CREATE TRIGGER NODEL BEFORE DELETE ON GT_NOKEY BEGIN SELECT RAISE(ABORT, 'kept'); END")
            : QStringLiteral("CREATE TRIGGER NODEL BEFORE DELETE ON GT_NOKEY FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'"));
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (9, 'after the backup', 1)"));
    const QStringList before = tableRows(src->conn(), productTables());
    EXPECT_FALSE(restore(src->conn(), set, 1));
    EXPECT_TRUE(lastError().text.startsWith(QStringLiteral("พบข้อผิดพลาด\r\n")))
        << lastError().text.toStdString();
    EXPECT_EQ(tableRows(src->conn(), productTables()), before) << "nothing was loaded";
}

TEST_P(Restore, FailedReconnectStopsBeforeAnyChange) {
    const QString set = makeSet();
    // The DConnect.ini written next names a database path under this plain file. Opening it fails,
    // so the restore's reconnect fails.
    env.writeFile(QStringLiteral("plainfile"), "x");
    env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"),
                  "[dbConnect]\nGT=SQLITE\n[GT]\nTradeName=SQLITE\nDatabase=" +
                      env.path(QStringLiteral("plainfile/gt.db")).toUtf8() + "\n");
    const QStringList before = tableRows(src->conn(), productTables());
    EXPECT_FALSE(restore(src->conn(), set));
    EXPECT_EQ(boxes.last().kind, mtError);
    // The connection is reset to the test database's own parameters and driver before its rows are
    // read.
    src->conn().Close();
    src->conn().Params = connectionParams(GetParam(), src->database());
    src->conn().DriverName = tradeName(GetParam());
    src->conn().Open();
    EXPECT_EQ(tableRows(src->conn(), productTables()), before);
}

TEST_P(Restore, SetOfAnotherProductIsRefused) {
    const QString set = makeSet();
    auto other = newDatabase(QStringLiteral("bkother"));
    // This database has a GT_LINE of its own but was never made from the set, so the restore is
    // refused and its one row stays.
    other->exec(QStringLiteral("CREATE TABLE GT_LINE (LN_KEY INTEGER, LN_NAME VARCHAR(60))"));
    other->exec(QStringLiteral("INSERT INTO GT_LINE VALUES (1, 'theirs')"));
    EXPECT_FALSE(restore(other->conn(), set));
    EXPECT_EQ(boxes.last().text, QStringLiteral("ข้อมูลที่ต้องการนำกลับเป็นคนละฐานข้อมูลกับข้อมูลสำรอง\r\n"
                                                "ไม่สามารถนำข้อมูลกลับมาใช้งานได้"));
    EXPECT_EQ(other->count(QStringLiteral("SELECT COUNT(*) FROM GT_LINE")), 1);
}

TEST_P(Restore, CancelAndMissingInformation) {
    const QString set = makeSet();
    const QStringList before = tableRows(src->conn(), productTables());
    // Cancelling the first prompt ends the restore after that single box.
    boxes.answer(mrCancel);
    EXPECT_FALSE(restore(src->conn(), set));
    EXPECT_EQ(boxes.count(), 1);

    // Cancelling the confirmation goes back to the question for disk 1.
    boxes.clear();
    // The answers are Ok at the disk prompt, Cancel at the confirmation (which brings back the
    // disk-1 prompt), then Cancel there, giving three boxes.
    boxes.answers({mrOk, mrCancel, mrCancel});
    EXPECT_FALSE(restore(src->conn(), set));
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.texts()[2].startsWith(QStringLiteral("โปรดใส่ดิสก์เก็บข้อมูลสำเนาลำดับที่ 1")));

    const QString noInfo = copySet(set, env.path(QStringLiteral("noinfo/")));
    // Without the information file, the error names the full path it looked for and carries help
    // context 300.
    QFile::remove(noInfo + QStringLiteral("ZuvelWin.Ini"));
    boxes.clear();
    EXPECT_FALSE(restore(src->conn(), noInfo));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("ไม่พบแฟ้มเก็บรายละเอียดข้อมูลสำเนา\r\n%1ZuvelWin.Ini").arg(noInfo));
    EXPECT_EQ(boxes.last().helpCtx, 300);

    const QString noDate = copySet(set, env.path(QStringLiteral("nodate/")));
    // Missing the BackupDate key alone marks the information as incomplete.
    zv::TIniFile(noDate + QStringLiteral("ZuvelWin.Ini"))
        .DeleteKey(QStringLiteral("BackupInformation"), QStringLiteral("BackupDate"));
    boxes.clear();
    EXPECT_FALSE(restore(src->conn(), noDate));
    EXPECT_EQ(boxes.last().text, QStringLiteral("รายละเอียดในแฟ้มข้อมูลสำเนาไม่ครบถ้วน"));
    EXPECT_EQ(tableRows(src->conn(), productTables()), before);
}

TEST_P(Restore, FailingTableIsRolledBackAndFailsTheRestore) {
    const QString set = makeSet();
    // An install whose GT_BLOB refuses the rows: its name column is too narrow on MariaDB's strict
    // mode and constrained on SQLite.
    for (const char* trade : {"SQLITE", "MYSQL"}) {
        const QString file = env.path(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        // Both trades' TABLES.SQL gain the CHECK on BL_NAME, so GT_BLOB's rows are refused on
        // load.
        text.replace("BL_NAME VARCHAR(40)", "BL_NAME VARCHAR(40) CHECK (BL_NAME = 'none')");
        env.writeFile(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)), text);
    }
    auto dst = newDatabase(QStringLiteral("bkfail"));
    // The destination is new and empty, so after the failure it must still have no tables.
    EXPECT_FALSE(restore(dst->conn(), set));
    EXPECT_TRUE(
        lastError().text.startsWith(QStringLiteral("พบข้อผิดพลาดขณะนำสำเนาแฟ้ม GT_BLOB-0001.cds กลับมาใช้งาน")))
        << lastError().text.toStdString();
    // After the error box comes a final information box.
    EXPECT_EQ(boxes.last().kind, mtInformation);
    EXPECT_TRUE(dst->conn().GetTableNames().isEmpty()) << "the empty database stays empty";
}

INSTANTIATE_TEST_SUITE_P(Backends, Restore, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
