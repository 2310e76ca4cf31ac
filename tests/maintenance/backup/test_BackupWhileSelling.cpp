// A POS on another process sells on while the database is backed up: a sale every 0.2 s, each
// waiting for the database at most a second (its busy time-out), while the backup takes several
// times that. No sale fails, and the set is still the database at one moment: every sale up to the
// moment whole, none after it. The copy an SQLite backup reads leaves nothing in the temporary
// folder, whether the backup succeeds, fails or is killed.

#include "BackupFixture.h"
#include "maintenance/backup/Backup.h"
#include "maintenance/backup/BackupSet.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <map>

using namespace zvtest;
using namespace zv;

namespace {

constexpr int kBusyMs = 1000; // the POS's busy time-out
constexpr int kPauseMs = 200; // between its sales
constexpr int kBigRows = 100000;
// The backup reads the big table in 20 windows; a pause after each stands for a larger table or a
// slower disk, so that the backup runs several busy time-outs long on any machine.
constexpr unsigned long kWindowPauseMs = 200;

// The POS: backup_worker pos.
class Pos {
public:
    Pos(Backend backend, const QString& database) {
        m_process.start(QStringLiteral(BACKUP_WORKER), {QStringLiteral("pos"), tradeName(backend),
                                                        connectionParams(backend, database).join(u'|'),
                                                        QString::number(kBusyMs), QString::number(kPauseMs)});
        started = m_process.waitForStarted(60000);
    }
    ~Pos() { stop(); }
    Pos(const Pos&) = delete;
    Pos& operator=(const Pos&) = delete;

    // Waits until n more sales are answered.
    bool waitSales(int n) {
        const int until = answered + n;
        while (answered < until)
            if (!takeLine(60000))
                return false;
        return true;
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
        m_process.waitForFinished(60000);
        while (takeLine(0)) {
        }
    }

    bool started = false;
    int answered = 0;
    int longestMs = 0; // the longest sale
    QStringList failures;

private:
    bool takeLine(int ms) {
        while (!m_process.canReadLine())
            if (ms == 0 || !m_process.waitForReadyRead(ms))
                return false;
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        ++answered;
        longestMs = std::max(longestMs, line.section(u' ', 2, 2).toInt());
        if (!line.startsWith(QStringLiteral("done ")))
            failures.append(line);
        return true;
    }

    QProcess m_process;
};

// The sales of the set: each sale's line numbers ("1,2,3"), by sale.
std::map<std::int64_t, QString> salesInSet(const QString& folder) {
    std::map<std::int64_t, QString> sales;
    std::map<std::int64_t, QStringList> lines;
    for (const QString& name : filesIn(folder)) {
        const bool heads = name.startsWith(QStringLiteral("POS_HEAD-"));
        if (!heads && !name.startsWith(QStringLiteral("POS_LINE-")))
            continue;
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        TDataPacketReader reader(file, name);
        const auto& fields = reader.Fields();
        TPacketRow row;
        while (reader.ReadRow(row))
            if (heads)
                sales[row.Values[fieldIndex(fields, "PH_KEY")].toInt64()];
            else
                lines[row.Values[fieldIndex(fields, "PL_HEAD")].toInt64()].append(
                    QString::number(row.Values[fieldIndex(fields, "PL_NO")].toInt64()));
    }
    for (auto& [sale, numbers] : lines) {
        numbers.sort();
        sales[sale] += numbers.join(u',');
    }
    return sales;
}

// What the backups left in the temporary folder.
QStringList backupLeftovers(const QString& temp) {
    QStringList left;
    QDirIterator it(temp, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("zvbackup-")))
            left.append(path);
    }
    return left;
}

class BackupWhileSelling : public BackupTest {
protected:
    bool sqlite() const { return GetParam() == Backend::Sqlite; }

    // The POS tables and the big table, in a fresh database whose owner set the journal mode.
    std::unique_ptr<TestDatabase> shop(const QString& name, const char* journalMode) {
        std::unique_ptr<TestDatabase> db = newDatabase(name);
        EXPECT_TRUE(db->connected());
        if (!db->connected())
            return db;
        if (journalMode)
            db->exec(QStringLiteral("PRAGMA journal_mode=") + QLatin1String(journalMode));
        db->exec(
            QStringLiteral("CREATE TABLE POS_HEAD (PH_KEY INTEGER NOT NULL PRIMARY KEY, PH_LINES INTEGER)"));
        db->exec(QStringLiteral(
            "CREATE TABLE POS_LINE (PL_KEY INTEGER NOT NULL PRIMARY KEY, PL_HEAD INTEGER, PL_NO INTEGER)"));
        db->exec(QStringLiteral("CREATE TABLE BIG_LINE (BL_KEY INTEGER NOT NULL PRIMARY KEY, BL_NAME "
                                "VARCHAR(60), BL_AMT DECIMAL(19,4), BL_DATE DATE)"));
        const QString name60 = sqlite() ? QStringLiteral("'สินค้า ' || K || ' ก๋วยเตี๋ยวต้มยำ'")
                                        : QStringLiteral("CONCAT('สินค้า ', K, ' ก๋วยเตี๋ยวต้มยำ')");
        if (!sqlite())
            db->exec(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(kBigRows));
        const QString date = sqlite() ? QStringLiteral("date('2024-01-01', '+' || (K % 365) || ' days')")
                                      : QStringLiteral("DATE_ADD('2024-01-01', INTERVAL K % 365 DAY)");
        db->exec(
            QStringLiteral("INSERT INTO BIG_LINE WITH RECURSIVE N(K) AS (SELECT 1 UNION ALL SELECT K + 1 "
                           "FROM N WHERE K < %1) SELECT K, %2, K * 1.25, %3 FROM N")
                .arg(kBigRows)
                .arg(name60, date));
        return db;
    }

    // The product: the sale heads first, the big table, the sale lines last.
    QString shopIni() {
        return env.writeFile(QStringLiteral("pos.ini"),
                             "[GT.UserTable]\n1=POS_HEAD\n2=BIG_LINE\n3=POS_LINE\n"
                             "[KeyName]\nPOS_HEAD=PH_KEY\nBIG_LINE=BL_KEY\nPOS_LINE=PL_KEY\n");
    }
};

struct SellingCase {
    const char* name;
    const char* journalMode; // SQLite: the database's journal mode
};

TEST_P(BackupWhileSelling, NoSaleFailsAndTheSetIsOneMoment) {
    const std::vector<SellingCase> cases =
        sqlite() ? std::vector<SellingCase>{{"rollback journal", "delete"}, {"WAL", "wal"}}
                 : std::vector<SellingCase>{{"InnoDB", nullptr}};
    const QString ini = shopIni();
    int n = 0;
    for (const SellingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestDatabase> db = shop(QStringLiteral("pos%1").arg(++n), c.journalMode);
        ASSERT_TRUE(db->connected());
        const std::unique_ptr<TSQLConnection> look = db->newConnection();
        const auto lastSale = [&] {
            TSQLQuery q(look.get());
            q.SetSQLText(QStringLiteral("SELECT COALESCE(MAX(PH_KEY), 0) FROM POS_HEAD"));
            q.Open();
            return q.Fields(0).AsLargeInt();
        };

        Pos pos(GetParam(), db->database());
        ASSERT_TRUE(pos.started);
        ASSERT_TRUE(pos.waitSales(3));
        ASSERT_TRUE(pos.failures.isEmpty()) << pos.failures.join(u'\n').toStdString();

        const QRegularExpression window(QStringLiteral("FROM BIG_LINE WHERE \\(BL_KEY >="));
        std::int64_t atFirstWindow = -1; // the last sale when the first window of the big table was read
        const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& event) {
            if (!window.match(event.SQL).hasMatch())
                return;
            if (atFirstWindow < 0)
                atFirstWindow = lastSale();
            QThread::msleep(kWindowPauseMs);
        });
        const std::int64_t before = lastSale();
        const QString folder = env.path(QStringLiteral("pos%1/").arg(n));
        QDir().mkpath(folder);
        bool backedUp = false;
        {
            TZuvelBackup b(nullptr, &db->conn());
            backedUp = b.ActualBackup(QStringLiteral("GT"), ini, folder, false, false, true);
        }
        SetSqlTraceHook(old);
        const std::int64_t after = lastSale();
        pos.stop();
        ASSERT_TRUE(backedUp) << boxes.texts().join(u'\n').toStdString();
        RecordProperty(std::string("longest_sale_ms_") + c.name, pos.longestMs);

        EXPECT_TRUE(pos.failures.isEmpty()) << "sales failed while the backup ran:\n"
                                            << pos.failures.join(u'\n').toStdString();
        EXPECT_GE(after - before, 3) << "the POS did not sell on while the backup ran";
        EXPECT_GT(after, atFirstWindow) << "the POS sold nothing after the backup's moment";

        // The sales of the set: 1 to some sale, each with its three lines, from no sooner than
        // the backup's start and no later than its first read of the big table.
        const std::map<std::int64_t, QString> sales = salesInSet(folder);
        ASSERT_FALSE(sales.empty());
        const std::int64_t last = sales.rbegin()->first;
        EXPECT_EQ(sales.begin()->first, 1);
        EXPECT_EQ(static_cast<std::int64_t>(sales.size()), last) << "sales are missing from the set";
        int half = 0;
        for (const auto& [sale, lines] : sales)
            half += lines == u"1,2,3" ? 0 : 1;
        EXPECT_EQ(half, 0) << "sales in the set without their head or some of their lines";
        EXPECT_GE(last, before) << "sales made before the backup are missing";
        EXPECT_LE(last, atFirstWindow) << "the set holds sales made after the backup's moment";
        const TBackupInformation info = ReadBackupInformationFile(folder + QStringLiteral("ZuvelWin.Ini"));
        EXPECT_EQ(info.RecordCounts.at(QStringLiteral("BIG_LINE")), kBigRows);
        EXPECT_EQ(info.RecordCounts.at(QStringLiteral("POS_LINE")), 3 * last);

        if (sqlite()) {
            EXPECT_EQ(db->value(QStringLiteral("PRAGMA journal_mode")).toString(),
                      QLatin1String(c.journalMode));
        }
        EXPECT_FALSE(db->conn().InTransaction());
        EXPECT_EQ(backupLeftovers(env.path(QStringLiteral("tmp"))), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BackupWhileSelling, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

// The copy an SQLite backup reads, when it cannot be made, and when the backup is killed.
class BackupCopy : public BackupWhileSelling {};

TEST_P(BackupCopy, ATemporaryFolderThatCannotHoldTheCopyRefusesTheBackup) {
    std::unique_ptr<TestDatabase> db = shop(QStringLiteral("nocopy"), "delete");
    ASSERT_TRUE(db->connected());
    const QString ini = shopIni();
    // A temporary folder that is a file: nothing can be made in it.
    const QString plain = env.writeFile(QStringLiteral("plain"), "a file");
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", plain.toUtf8());
    const QString folder = env.path(QStringLiteral("nocopy/"));
    QDir().mkpath(folder);
    bool backedUp = true;
    {
        TZuvelBackup b(nullptr, &db->conn());
        backedUp = b.ActualBackup(QStringLiteral("GT"), ini, folder, false, false, true);
    }
    qputenv("TMPDIR", temp);
    EXPECT_FALSE(backedUp);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Backup.Err")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Backup.End")));
    const QString shown = boxes.texts().join(u'\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("copy of the database")) && shown.contains(plain))
        << "the message says where the copy could not be made: " << shown.toStdString();
    EXPECT_FALSE(db->conn().InTransaction());
    EXPECT_EQ(db->value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

TEST_P(BackupCopy, AKilledBackupLeavesNoCopy) {
    std::unique_ptr<TestDatabase> db = shop(QStringLiteral("killed"), "delete");
    ASSERT_TRUE(db->connected());
    const QString ini = shopIni();
    const QString folder = env.path(QStringLiteral("killed/"));
    QDir().mkpath(folder);
    QProcess worker;
    worker.start(QStringLiteral(BACKUP_WORKER),
                 {QStringLiteral("backup"), tradeName(GetParam()),
                  connectionParams(GetParam(), db->database()).join(u'|'), ini, folder,
                  QStringLiteral("FROM BIG_LINE WHERE"), QStringLiteral("3")});
    ASSERT_TRUE(worker.waitForFinished(120000));
    ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit) << worker.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Backup.001"))) << "the backup had started";
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Backup.End")));
    EXPECT_EQ(backupLeftovers(env.path(QStringLiteral("tmp"))), QStringList());
    // The database takes writes at once.
    const std::unique_ptr<TSQLConnection> writer = db->newConnection();
    writer->ExecuteDirect(QStringLiteral("INSERT INTO POS_HEAD VALUES (1, 0)"));
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM POS_HEAD")), 1);
}

// A writer that died in the middle of its commit left half of it in the file: the copy is the
// database without it.
TEST_P(BackupCopy, HalfACommitLeftByACrashIsNotInTheSet) {
    std::unique_ptr<TestDatabase> db = shop(QStringLiteral("crashed"), "delete");
    ASSERT_TRUE(db->connected());
    const QString ini = shopIni();
    db->destroyConnection();
    QFile original(db->database());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    QProcess crash;
    crash.start(QStringLiteral(BACKUP_WORKER),
                {QStringLiteral("crash"), db->database(), QStringLiteral("UPDATE BIG_LINE SET BL_AMT = -1")});
    ASSERT_TRUE(crash.waitForFinished(120000));
    ASSERT_EQ(crash.exitStatus(), QProcess::CrashExit) << crash.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(db->database() + QStringLiteral("-journal")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_NE(original.readAll(), before) << "the file holds none of the transaction";
    original.close();

    const std::unique_ptr<TSQLConnection> conn =
        makeConnection(GetParam(), QStringLiteral("CRASHED"), db->database());
    conn->Open();
    const QString folder = env.path(QStringLiteral("crashed/"));
    QDir().mkpath(folder);
    bool backedUp = false;
    {
        TZuvelBackup b(nullptr, conn.get());
        backedUp = b.ActualBackup(QStringLiteral("GT"), ini, folder, false, false, true);
    }
    ASSERT_TRUE(backedUp) << boxes.texts().join(u'\n').toStdString();
    int rows = 0;
    int changed = 0;
    for (const QString& name : filesIn(folder)) {
        if (!name.startsWith(QStringLiteral("BIG_LINE-")))
            continue;
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TDataPacketReader reader(file, name);
        const std::size_t amount = fieldIndex(reader.Fields(), "BL_AMT");
        TPacketRow row;
        while (reader.ReadRow(row)) {
            ++rows;
            changed += row.Values[amount].toDouble() < 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(rows, kBigRows);
    EXPECT_EQ(changed, 0) << "the set holds rows of the transaction that never committed";
}

INSTANTIATE_TEST_SUITE_P(Backends, BackupCopy, ::testing::Values(Backend::Sqlite), BackendNamer());

} // namespace
