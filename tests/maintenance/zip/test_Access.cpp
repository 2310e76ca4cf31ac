// Access housekeeping: without an engine every operation takes the no-engine path; a test engine
// covers compaction, repair and creation and the file handling around them; the file of an
// alias and its zip backup.

#include "DialogRecorder.h"
#include "TempEnv.h"
#include "ZipTestSupport.h"
#include "maintenance/ZShCmpny.h"
#include "maintenance/backup/Backup.h"
#include "maintenance/mdb/ZipMdb.h"
#include "maintenance/mdb/ZkAccess.h"
#include "platform/registry/Registry.h"
#include "share/VerInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zvtest;
using namespace zv;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the test engine was asked to do.
struct EngineLog {
    QStringList calls;
    QString offered; // the only class name that gives an engine
    // When set, compaction writes a partial target and then throws.
    bool failCompact = false;
    bool compactWrites = true;
};

class TestEngine : public TDbEngine {
public:
    TestEngine(EngineLog& log, QString className) : m_log(log), m_class(std::move(className)) {}
    void CompactDatabase(const QString& source, const QString& target) override {
        // Each call is logged as class, verb and file name without its folder, for example
        // "DAO.DBEngine.35 compact shop.mdb".
        m_log.calls.append(QStringLiteral("%1 compact %2").arg(m_class, QFileInfo(source).fileName()));
        if (m_log.failCompact) {
            QFile t(target);
            t.open(QIODevice::WriteOnly);
            t.write("half");
            throw Exception(QStringLiteral("disk error"));
        }
        if (m_log.compactWrites) {
            QFile t(target);
            t.open(QIODevice::WriteOnly);
            // The target gets "compacted " followed by the first four bytes of the source, so an
            // original that was replaced can be recognised by this prefix.
            t.write("compacted " + readAll(source).left(4));
        }
    }
    void RepairDatabase(const QString& file) override {
        m_log.calls.append(QStringLiteral("%1 repair %2").arg(m_class, QFileInfo(file).fileName()));
    }
    void CreateDatabase(const QString& file, const QString& locale, std::int32_t options) override {
        m_log.calls.append(QStringLiteral("%1 create %2 %3 %4")
                               .arg(m_class, QFileInfo(file).fileName(), locale)
                               .arg(options));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
    }

private:
    EngineLog& m_log;
    QString m_class;
};

class Access : public ::testing::Test {
protected:
    // Each test starts from data/shop.mdb holding "ORIGINAL DATA", and the checks compare against
    // those bytes.
    void SetUp() override { mdb = env.writeFile(QStringLiteral("data/shop.mdb"), "ORIGINAL DATA"); }
    // Clearing the factory keeps one test's offered engine from reaching the next test.
    void TearDown() override { SetDbEngineFactory({}); }
    void offer(const QString& className) {
        log.offered = className;
        // The factory returns nullptr for every class name except the offered one, so an engine
        // appears only when the code asks for exactly that name.
        SetDbEngineFactory([this](const QString& name) -> std::unique_ptr<TDbEngine> {
            if (name != log.offered)
                return nullptr;
            return std::make_unique<TestEngine>(log, name);
        });
    }
    QStringList dataFiles() { return QDir(env.path(QStringLiteral("data"))).entryList(QDir::Files); }

    TempEnv env;
    DialogRecorder boxes;
    ProgramFolder program;
    EngineLog log;
    QString mdb;
};

TEST_F(Access, WithoutAnEngineNothingIsDone) {
    // Each operation reports failure without showing a message and leaves the file and the folder
    // as they were.
    EXPECT_FALSE(TZuvelAccess().CompactAccess(mdb));
    EXPECT_FALSE(TZuvelAccess().RepairAccess(mdb));
    EXPECT_FALSE(TZuvelAccess().CreateAccess(env.path(QStringLiteral("data/new.mdb"))));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(readAll(mdb), QByteArray("ORIGINAL DATA"));
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("shop.mdb")});
}

TEST_F(Access, EngineClassesAreTriedInOrder) {
    const struct {
        const char* offered;
        QStringList calls;
    } cases[] = {
        {"DAO.DBEngine.36", {QStringLiteral("DAO.DBEngine.36 compact shop.mdb")}},
        {"DAO.DBEngine.35",
         {QStringLiteral("DAO.DBEngine.35 compact shop.mdb"),
          QStringLiteral("DAO.DBEngine.35 repair shop.mdb")}},
        {"DAO.DBEngine",
         {QStringLiteral("DAO.DBEngine compact shop.mdb"), QStringLiteral("DAO.DBEngine repair shop.mdb")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        // Only the calls are cleared between cases; the file keeps the content compacted in the
        // previous round.
        log.calls.clear();
        offer(QString::fromLatin1(c.offered));
        EXPECT_TRUE(TZuvelAccess().CompactAccess(mdb));
        EXPECT_TRUE(TZuvelAccess().RepairAccess(mdb))
            << "with DAO.DBEngine.36 repair succeeds without a call";
        // With DAO.DBEngine.36 only the compaction reaches the engine, while the other two names
        // also get a repair call.
        EXPECT_EQ(log.calls, c.calls);
    }
    // After three compactions the folder holds only shop.mdb, and its content is the engine's
    // output rather than the original bytes.
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("shop.mdb")}) << "no temporary file is left";
    EXPECT_TRUE(readAll(mdb).startsWith("compacted "));
}

TEST_F(Access, FailedCompactionKeepsTheOriginal) {
    offer(QStringLiteral("DAO.DBEngine.35"));
    // The engine writes "half" to the target and then throws; the original must keep its bytes and
    // no half-written target may stay behind.
    log.failCompact = true;
    EXPECT_FALSE(TZuvelAccess().CompactAccess(mdb));
    // The message is the fixed error heading, a CRLF and then the exception's text.
    EXPECT_EQ(boxes.last().text, QStringLiteral("พบข้อผิดพลาดขณะกระชับฐานข้อมูล\r\ndisk error"));
    EXPECT_EQ(readAll(mdb), QByteArray("ORIGINAL DATA"));
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("shop.mdb")});

    log.failCompact = false;
    // A compaction that throws nothing but writes no target still counts as a failure and shows
    // exactly one message.
    log.compactWrites = false;
    boxes.clear();
    EXPECT_FALSE(TZuvelAccess().CompactAccess(mdb)) << "an engine that wrote nothing did not compact";
    EXPECT_EQ(readAll(mdb), QByteArray("ORIGINAL DATA"));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(Access, CreateAsksForTheGeneralSortOrderAndJet3Format) {
    offer(QStringLiteral("DAO.DBEngine.36"));
    EXPECT_TRUE(TZuvelAccess().CreateAccess(env.path(QStringLiteral("data/new.mdb"))));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral(
                             "DAO.DBEngine.36 create new.mdb ;LANGID=0x0409;CP=1252;COUNTRY=0 32")});
}

TEST_F(Access, NotEnoughSpace) {
    // A media stub that reports only 5 bytes free, fewer than the 13-byte file that each of the
    // three operations would have to copy.
    struct NoSpace : TBackupMedia {
        std::int64_t FreeSpace(const QString&) override { return 5; }
    } noSpace;
    // SetBackupMedia returns the previous media, which must be put back before noSpace leaves
    // scope; only EXPECTs follow, so the restore always runs.
    TBackupMedia* old = SetBackupMedia(&noSpace);
    offer(QStringLiteral("DAO.DBEngine.35"));
    EXPECT_FALSE(TZuvelAccess().CompactAccess(mdb));
    EXPECT_EQ(boxes.last().text, QStringLiteral("เนื้อที่ไม่เพียงพอที่จะกระชับแฟ้ม %1").arg(mdb));
    EXPECT_FALSE(TZuvelAccess().RepairAccess(mdb));
    EXPECT_EQ(boxes.last().text, QStringLiteral("เนื้อที่ไม่เพียงพอที่จะตรวจซ่อมแฟ้ม %1").arg(mdb));
    QString zip;
    EXPECT_FALSE(TZuvelAccess().Backup(mdb, zip, {}));
    EXPECT_EQ(boxes.last().text, QStringLiteral("เนื้อที่ไม่เพียงพอที่จะสำเนาแฟ้ม %1").arg(mdb));
    // The space check stops every operation before any engine call is made.
    EXPECT_TRUE(log.calls.isEmpty());
    SetBackupMedia(old);
}

TEST_F(Access, FileOfAnAliasFromEitherRegistryHive) {
    // With no registry entry the alias has no file, and backing it up fails without asking
    // anything.
    EXPECT_EQ(TZuvelAccess().GetMDBName(QStringLiteral("SHOP")), QString());
    EXPECT_FALSE(ExecBackupMDB(QStringLiteral("SHOP")));
    EXPECT_EQ(boxes.count(), 0) << "no file: nothing is asked";
    {
        // Each TRegistry is scoped so that it is destroyed before GetMDBName reads the key.
        TRegistry user(HKEY_CURRENT_USER);
        ASSERT_TRUE(user.OpenKey(QStringLiteral("\\SOFTWARE\\ODBC\\ODBC.INI\\SHOP"), true));
        user.WriteString(QStringLiteral("DBQ"), QStringLiteral("/user/shop.mdb"));
    }
    EXPECT_EQ(TZuvelAccess().GetMDBName(QStringLiteral("SHOP")), QStringLiteral("/user/shop.mdb"));
    {
        TRegistry machine(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(QStringLiteral("\\SOFTWARE\\ODBC\\ODBC.INI\\SHOP"), true));
        machine.WriteString(QStringLiteral("DBQ"), mdb);
    }
    // When DBQ is set in both hives, the local-machine value wins over the current-user one.
    EXPECT_EQ(TZuvelAccess().GetMDBName(QStringLiteral("SHOP")), mdb);
    // An alias containing a relative path part yields no file, even though SHOP itself resolves.
    EXPECT_EQ(TZuvelAccess().GetMDBName(QStringLiteral("..\\SHOP")), QString());

    boxes.answer(mrNo);
    EXPECT_FALSE(ExecBackupMDB(QStringLiteral("SHOP")));
    EXPECT_EQ(boxes.last().text, QStringLiteral("ขั้นตอนที่ท่านกำลังจะกระทำ\r\nกระทบต่อข้อมูลของท่านมาก\r\n"
                                                "ต้องการให้โปรแกรมช่วยสำเนาข้อมูลก่อน ?"));
    boxes.answer(mrYes);
    ThaiCompanyName = QStringLiteral("บริษัท ก");
    EXPECT_TRUE(ExecBackupMDB(QStringLiteral("SHOP")));
    const QString info = boxes.last().text;
    // The confirmation names the new archive, a 14-digit name ending in .Zip under data/shop; the
    // path is captured so the archive can be read back.
    const QRegularExpression shape(
        QStringLiteral("^โปรแกรมได้ช่วยท่านสำเนาข้อมูลเรียบร้อย\r\nแฟ้มข้อมูลสำเนา  : (.*/data/shop/\\d{14}\\.Zip)$"));
    const auto m = shape.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    const ArchiveContent c = readArchive(m.captured(1));
    EXPECT_EQ(c.names, QStringList{QStringLiteral("shop.mdb")});
    EXPECT_EQ(c.data.value(0), QByteArray("ORIGINAL DATA"));
    // The archive comment joins the company name with the product version read through the
    // registry object.
    EXPECT_EQ(c.comment, QStringLiteral("สำเนาข้อมูลบริษัท บริษัท ก รุ่น %1")
                             .arg(MyZuvelRegistry->ReadVersionInfo(QStringLiteral("ProductVersion"), {})));
}

} // namespace
