// A backup is the database at one moment. Another program moves keys from one end of a table to
// the other, adds and removes rows and stamps each transaction's number into a second table while
// the backup reads the table's key windows; the set must hold both tables exactly as they stood
// at the backup's start: every row there throughout once, the other program's rows of then, and
// its stamp of then.

#include "BackupFixture.h"
#include "KeyMover.h"
#include "maintenance/backup/Backup.h"
#include "maintenance/backup/BackupSet.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <map>

using namespace zvtest;
using namespace zv;

namespace {

// The writing program: one transaction of KeyMover for each go().
class Writer {
public:
    Writer(Backend backend, const QString& database) {
        m_process.start(QStringLiteral(BACKUP_WORKER), {QStringLiteral("write"), tradeName(backend),
                                                        connectionParams(backend, database).join(u'|')});
        started = m_process.waitForStarted(60000);
    }
    ~Writer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
        m_process.waitForFinished(60000);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void go() {
        m_process.write("go\n");
        m_process.waitForBytesWritten(60000);
        ++asked;
    }
    // Waits until the last transaction asked for is committed or waits for the database.
    bool waitAnswered() {
        while (done < asked && !busyNow && failures.isEmpty())
            if (!takeLine(60000))
                return false;
        return failures.isEmpty();
    }
    // Waits until every transaction asked for is committed.
    bool waitAllDone() {
        while (done < asked && failures.isEmpty())
            if (!takeLine(120000))
                return false;
        return failures.isEmpty();
    }
    // Takes the answers there are without waiting.
    void poll() {
        while (m_process.canReadLine() || m_process.waitForReadyRead(0))
            if (!takeLine(0))
                break;
    }

    bool started = false;
    int asked = 0;
    int done = 0;
    bool busySeen = false; // a transaction had to wait for the database
    bool busyNow = false;  // the last one is waiting
    QStringList failures;

private:
    bool takeLine(int ms) {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(ms))
                return false;
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line == u"busy") {
            busySeen = busyNow = true;
        } else if (line.startsWith(QStringLiteral("done "))) {
            ++done;
            busyNow = false;
        } else {
            failures.append(line);
        }
        return true;
    }

    QProcess m_process;
};

// The rows of SNAP_ROW in the set ("id|key|ver", sorted) and the stamp of SNAP_GEN.
struct SetContent {
    QStringList rows;
    std::int64_t generation = -1;
};

SetContent readSet(const QString& folder) {
    SetContent content;
    for (const QString& name : filesIn(folder)) {
        const bool rows = name.startsWith(QStringLiteral("SNAP_ROW-"));
        if (!rows && !name.startsWith(QStringLiteral("SNAP_GEN-")))
            continue;
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        TDataPacketReader reader(file, name);
        const auto& fields = reader.Fields();
        TPacketRow row;
        while (reader.ReadRow(row)) {
            if (rows)
                content.rows.append(KeyMover::rowText(row.Values[fieldIndex(fields, "SR_ID")].toInt64(),
                                                      row.Values[fieldIndex(fields, "SR_KEY")].toInt64(),
                                                      row.Values[fieldIndex(fields, "SR_VER")].toInt64()));
            else
                content.generation = row.Values[fieldIndex(fields, "SG_GEN")].toInt64();
        }
    }
    content.rows.sort();
    return content;
}

// A connection on the database under another login.
std::unique_ptr<TSQLConnection> loginAs(TestDatabase& db, const QString& user, const QString& password) {
    std::unique_ptr<TSQLConnection> conn =
        makeConnection(db.backend(), QStringLiteral("SNAP"), db.database());
    for (QString& line : conn->Params) {
        const QString name = line.section(u'=', 0, 0).trimmed();
        if (name.compare(QStringLiteral("User_Name"), Qt::CaseInsensitive) == 0)
            line = QStringLiteral("User_Name=") + user;
        else if (name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0)
            line = QStringLiteral("Password=") + password;
    }
    conn->Open();
    return conn;
}

class BackupSnapshot : public BackupTest {};

struct SnapshotCase {
    const char* name;
    const char* journalMode; // SQLite: the database's journal mode, as its owner set it
    const char* grant;       // MariaDB: the backup's login has only these rights on the database
    int windowSessions;      // MariaDB: the sessions the windows are read on
};

TEST_P(BackupSnapshot, TheSetIsTheTablesAtTheBackupsStart) {
    const bool sqlite = GetParam() == Backend::Sqlite;
    const std::vector<SnapshotCase> cases =
        sqlite ? std::vector<SnapshotCase>{{"rollback journal", "delete", nullptr, 1},
                                           {"WAL", "wal", nullptr, 1}}
               : std::vector<SnapshotCase>{{"the test login", nullptr, nullptr, 2},
                                           {"a login with every right on its database", nullptr, "ALL", 2},
                                           {"a login that may only read", nullptr, "SELECT", 1}};
    const QString ini =
        env.writeFile(QStringLiteral("snap.ini"),
                      "[S.UserTable]\n1=SNAP_GEN\n2=SNAP_ROW\n[KeyName]\nSNAP_GEN=SG_KEY\nSNAP_ROW=SR_KEY\n");
    constexpr int kBefore = 3; // the writer's transactions before the backup
    int n = 0;
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestDatabase> db = newDatabase(QStringLiteral("snap%1").arg(++n));
        ASSERT_TRUE(db->connected());
        if (c.journalMode)
            db->exec(QStringLiteral("PRAGMA journal_mode=") + QLatin1String(c.journalMode));
        db->conn().StartTransaction();
        for (const QString& sql : KeyMover::createStatements())
            db->exec(sql);
        db->conn().Commit();

        std::unique_ptr<TSQLConnection> login;
        const QString user = QStringLiteral("zvsnap_") + db->database();
        struct DropUser {
            TestDatabase* db = nullptr;
            QString user;
            ~DropUser() {
                if (db)
                    db->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(user));
            }
        } dropUser;
        if (c.grant) {
            db->exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'snap'").arg(user));
            dropUser.user = user;
            dropUser.db = db.get();
            db->exec(QStringLiteral("GRANT %1 ON `%2`.* TO '%3'@'localhost'")
                         .arg(QLatin1String(c.grant), db->database(), user));
            login = loginAs(*db, user, QStringLiteral("snap"));
        }
        TSQLConnection& conn = login ? *login : db->conn();

        Writer writer(GetParam(), db->database());
        ASSERT_TRUE(writer.started);
        for (int i = 0; i < kBefore; ++i)
            writer.go();
        ASSERT_TRUE(writer.waitAllDone()) << writer.failures.join(u'\n').toStdString();

        // The writer commits a transaction when the backup has read about a third of the windows
        // and another at two thirds, each waited for unless the one before still waits.
        const QRegularExpression window(QStringLiteral("FROM SNAP_ROW WHERE \\(SR_KEY >= (-?\\d+)\\)"));
        const std::int64_t at[] = {KeyMover::kTopKey * 3 / 10, KeyMover::kTopKey * 6 / 10};
        std::size_t fired = 0;
        QSet<const TSQLConnection*> sessions;
        const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& event) {
            const QRegularExpressionMatch m = window.match(event.SQL);
            if (!m.hasMatch())
                return;
            sessions.insert(event.Connection);
            if (fired < std::size(at) && m.captured(1).toLongLong() >= at[fired]) {
                ++fired;
                writer.poll();
                const bool waiting = writer.done < writer.asked;
                writer.go();
                if (!waiting)
                    writer.waitAnswered();
            }
        });
        const QString folder = env.path(QStringLiteral("snap%1/").arg(n));
        QDir().mkpath(folder);
        bool backedUp = false;
        {
            TZuvelBackup b(nullptr, &conn);
            backedUp = b.ActualBackup(QStringLiteral("S"), ini, folder, false, false, true);
        }
        SetSqlTraceHook(old);
        ASSERT_TRUE(backedUp) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(fired, std::size(at)) << "the writer was not asked while the windows were read";
        ASSERT_TRUE(writer.waitAllDone()) << "the writer's transactions failed or never ended: "
                                          << writer.failures.join(u'\n').toStdString();
        // The writer's commits, made while the windows are read, wait for nothing: in WAL mode
        // readers never hold writers up, and with a rollback journal the windows are read from
        // the copy of the database taken before.
        if (sqlite) {
            EXPECT_FALSE(writer.busySeen);
        }

        const SetContent set = readSet(folder);
        KeyMover state;
        while (state.generation() < set.generation)
            state.next();
        std::map<std::int64_t, int> seen;
        for (const QString& row : set.rows)
            ++seen[row.section(u'|', 0, 0).toLongLong()];
        int missing = 0;
        int twice = 0;
        for (std::int64_t id = 1; id <= KeyMover::kRows; ++id) {
            const auto it = seen.find(id);
            missing += it == seen.end() ? 1 : 0;
            twice += it != seen.end() && it->second > 1 ? 1 : 0;
        }
        EXPECT_EQ(missing, 0) << "rows there throughout are missing from the set";
        EXPECT_EQ(twice, 0) << "rows are in the set more than once";
        EXPECT_EQ(set.generation, kBefore) << "the set is not the tables at the backup's start";
        const QStringList expected = state.rows();
        EXPECT_EQ(set.rows.size(), expected.size());
        EXPECT_TRUE(set.rows == expected)
            << "the rows are not the table after transaction " << set.generation << " of the writer";
        const TBackupInformation info = ReadBackupInformationFile(folder + QStringLiteral("ZuvelWin.Ini"));
        EXPECT_EQ(info.RecordCounts.at(QStringLiteral("SNAP_ROW")), expected.size());

        // What the backup leaves: the connection out of any transaction, at its usual isolation,
        // and the database's journal mode as its owner set it.
        EXPECT_FALSE(conn.InTransaction());
        if (sqlite) {
            EXPECT_EQ(db->value(QStringLiteral("PRAGMA journal_mode")).toString(),
                      QLatin1String(c.journalMode));
        } else {
            EXPECT_EQ(sessions.size(), static_cast<qsizetype>(c.windowSessions));
            TSQLQuery q(&conn);
            q.SetSQLText(QStringLiteral("SELECT @@tx_isolation, @@in_transaction"));
            q.Open();
            EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("READ-COMMITTED"));
            EXPECT_EQ(q.Fields(1).AsInteger(), 0);
        }
        login.reset();
    }
}

// A backup on a connection inside its caller's transaction neither commits nor ends it.
TEST_P(BackupSnapshot, TheCallersTransactionStaysOpenAndUncommitted) {
    TSQLConnection& conn = src->conn();
    src->exec(QStringLiteral("CREATE TABLE T (K INTEGER, V VARCHAR(10))"));
    src->exec(QStringLiteral("INSERT INTO T VALUES (1, 'a'), (2, 'b')"));
    const QString ini = env.writeFile(QStringLiteral("t.ini"), "[T.UserTable]\n1=T\n[KeyName]\nT=K\n");
    const QString folder = env.path(QStringLiteral("t/"));
    QDir().mkpath(folder);
    conn.StartTransaction();
    src->exec(QStringLiteral("INSERT INTO T VALUES (3, 'open')"));
    {
        TZuvelBackup b(nullptr, &conn);
        EXPECT_TRUE(b.ActualBackup(QStringLiteral("T"), ini, folder, false, false, true))
            << boxes.texts().join(u'\n').toStdString();
    }
    EXPECT_TRUE(conn.InTransaction());
    conn.Rollback();
    EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM T")), 2)
        << "the backup committed its caller's work";
}

INSTANTIATE_TEST_SUITE_P(Backends, BackupSnapshot, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
