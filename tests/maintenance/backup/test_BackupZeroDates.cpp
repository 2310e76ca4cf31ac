// Dates with a zero year, month or day, which MariaDB keeps when the session's mode allows them
// and SQLite keeps as any text, have no form in the packet's date formats: the backup refuses
// them as it refuses every value the packet cannot hold, naming the table, the column and the
// value, and writes no end marker; the packet writer refuses them whichever way it reads the rows.

#include "BackupFixture.h"
#include "MariaDbServer.h"
#include "maintenance/backup/TableIO.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace zvtest;
using namespace zv;

namespace {

struct ZeroDateCase {
    const char* type;
    const char* good;  // a value the packet holds, in the row before
    const char* value; // the value as the database gives it back
};

const ZeroDateCase kZeroDates[] = {
    {"DATE", "2024-02-29", "0000-00-00"},
    {"DATE", "2024-02-29", "2024-00-00"},
    {"DATE", "2024-02-29", "2024-01-00"},
    {"DATE", "2024-02-29", "0000-01-01"},
    {"DATETIME", "2024-02-29 10:00:00", "0000-00-00 00:00:00"},
    {"DATETIME", "2024-02-29 10:00:00", "2024-01-00 10:00:00"},
    {"DATETIME(3)", "2024-02-29 10:00:00.500", "2024-00-15 10:00:00.500"},
};

class BackupZeroDates : public BackupTest {
protected:
    bool sqlite() const { return GetParam() == Backend::Sqlite; }

    // Table ZD<n> with the good value in row 1 and the zero date in row 2, stored as given: on
    // MariaDB by a session whose mode allows zero dates (the connection layer's sessions keep
    // the server's mode).
    void makeTable(int n, const ZeroDateCase& c) {
        const QString table = QStringLiteral("ZD%1").arg(n);
        const QString create = QStringLiteral("CREATE TABLE %1 (K INTEGER NOT NULL PRIMARY KEY, V %2)")
                                   .arg(table, QLatin1String(c.type));
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (1, '%2'), (2, '%3')")
                                   .arg(table, QLatin1String(c.good), QLatin1String(c.value));
        if (sqlite()) {
            src->exec(create);
            src->exec(insert);
        } else {
            const auto server = mariaDbServerFromEnv();
            ASSERT_TRUE(server) << "the private MariaDB server is not running";
            const QString name = QStringLiteral("zerodates");
            {
                QSqlDatabase raw = addMariaDbConnection(name, *server, src->database());
                ASSERT_TRUE(raw.open()) << raw.lastError().text().toStdString();
                QSqlQuery q(raw);
                for (const QString& sql : {QStringLiteral("SET SESSION sql_mode = ''"), create, insert})
                    ASSERT_TRUE(q.exec(sql))
                        << sql.toStdString() << ": " << q.lastError().text().toStdString();
                raw.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        const QString stored =
            sqlite() ? QStringLiteral("CAST(V AS TEXT)") : QStringLiteral("CAST(V AS CHAR)");
        ASSERT_EQ(queryRows(src->conn(), QStringLiteral("SELECT %1 FROM %2 WHERE K = 2").arg(stored, table)),
                  QStringList{QLatin1String(c.value)})
            << "the database keeps the zero date";
    }

    static void expectNamed(const QString& text, int n, const ZeroDateCase& c) {
        EXPECT_TRUE(text.contains(QStringLiteral("ZD%1").arg(n)) &&
                    text.contains(QStringLiteral("Column V ")) && text.contains(QLatin1String(c.value)))
            << "the message names the table, the column and the value: " << text.toStdString();
    }
};

TEST_P(BackupZeroDates, RefuseTheBackupNamingTableColumnAndValue) {
    int n = 0;
    for (const ZeroDateCase& c : kZeroDates) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        makeTable(++n, c);
        const QByteArray table = "ZD" + QByteArray::number(n);
        env.writeFile(QStringLiteral("cmd/Product.ini"),
                      "[GT.UserTable]\n1=" + table + "\n[KeyName]\n" + table + "=K\n");
        const QString folder = env.path(QStringLiteral("zero/") + QLatin1String(table) + u'/');
        QDir().mkpath(folder);
        boxes.clear();
        EXPECT_FALSE(backup(src->conn(), folder));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Backup.Err")));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Backup.End")));
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*.cds")}).isEmpty())
            << "a packet of the table is left: " << filesIn(folder).join(u' ').toStdString();
        expectNamed(boxes.texts().join(u'\n'), n, c);
    }
}

TEST_P(BackupZeroDates, ThePacketWriterRefusesThemWhicheverWayItReads) {
    int n = 0;
    for (const ZeroDateCase& c : kZeroDates) {
        makeTable(++n, c);
        for (const zvmaint::TRowReading reading :
             {zvmaint::TRowReading::Fast, zvmaint::TRowReading::General}) {
            SCOPED_TRACE(std::string(c.type) + " " + c.value +
                         (reading == zvmaint::TRowReading::Fast ? " fast" : " general"));
            TSQLQuery q(&src->conn());
            q.SetSQLText(QStringLiteral("SELECT K, V FROM ZD%1 ORDER BY K").arg(n));
            q.Open();
            const QString file = env.path(QStringLiteral("zd%1.cds").arg(n));
            QString failure;
            try {
                zvmaint::WriteQueryToPacketFile(q, zvmaint::PacketFieldsOf(q), file, -1, reading);
            } catch (const EDatabaseError& e) {
                failure = e.Message();
            }
            EXPECT_FALSE(failure.isEmpty()) << "the zero date was written";
            expectNamed(failure, n, c);
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BackupZeroDates, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace
