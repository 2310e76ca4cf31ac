// Restores while another program, a process of its own, inserts rows: into a shop's own table
// that the setup scripts only mention (in a comment, a column, an index's name, a literal), which
// the restore never copies, renames or empties; and into a table the restore replaces, whose
// acknowledged rows a failing restore never loses. Both by a login that may make databases (the
// restore works on a copy) and by one with rights on its own database only (it works in place).

#include "BackupFixture.h"
#include "MariaDbServer.h"
#include "TestDatabases.h"
#include "platform/sql/SqlQuery.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>

using namespace zvtest;
using namespace zv;

namespace {

constexpr int kDeadlineMs = 90000;

// restore_worker insert: another program inserting numbered rows into a table.
class TWriterProcess {
public:
    TWriterProcess(const QString& trade, const QStringList& params, const QString& table) {
        m_process.start(QStringLiteral(RESTORE_WORKER),
                        {QStringLiteral("insert"), trade, params.join(u'|'), table});
    }
    ~TWriterProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kDeadlineMs);
        }
    }

    // The number of the last insert it started.
    int tried() const { return m_tried; }
    // Waits until an insert after the n-th was answered (refused or acknowledged).
    bool waitAnswered(int n) {
        return waitFor([&] { return m_answered > n; });
    }
    // Waits until an insert after the n-th was started.
    bool waitTried(int n) {
        return waitFor([&] { return m_tried > n; });
    }
    // Ends it and gives the rows it was told were committed.
    QStringList stop() {
        m_process.closeWriteChannel();
        waitFor([&] { return m_ended; });
        m_process.waitForFinished(kDeadlineMs);
        return m_acked;
    }
    const QStringList& refusals() const { return m_refusals; }

private:
    template <typename Done> bool waitFor(Done done) {
        read();
        while (!done()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(kDeadlineMs))
                return false;
            read();
        }
        return true;
    }
    void read() {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const QStringList words = line.split(u' ');
            if (words.value(0) == QStringLiteral("try")) {
                m_tried = words.value(1).toInt();
            } else if (words.value(0) == QStringLiteral("acked")) {
                m_answered = words.value(1).toInt();
                m_acked.append(words.value(1));
            } else if (words.value(0) == QStringLiteral("refused")) {
                m_answered = words.value(1).toInt();
                m_refusals.append(line);
            } else if (line == QStringLiteral("end")) {
                m_ended = true;
            }
        }
    }

    QProcess m_process;
    int m_tried = 0;
    int m_answered = 0;
    bool m_ended = false;
    QStringList m_acked;
    QStringList m_refusals;
};

class RestoreOtherWriters : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        if (HasFatalFailure())
            return;
        // The product has a table GT_POS; its scripts mention the word STATION everywhere but in
        // a statement that changes a table of that name.
        for (const char* trade : {"SQLITE", "MYSQL"}) {
            const bool sqlite = QByteArray(trade) == "SQLITE";
            const QString dir = QStringLiteral("cmd/%1/").arg(QString::fromLatin1(trade));
            change(dir + QStringLiteral("TABLES.SQL"), [](const QByteArray& text) -> QByteArray {
                return "-- master tables of a POS station\n" + text +
                       "CREATE TABLE GT_POS (ID INTEGER NOT NULL PRIMARY KEY, STATION VARCHAR(20));\n"
                       "INSERT INTO GT_POS VALUES (0, 'STATION');\n";
            });
            change(dir + QStringLiteral("DROP.SQL"),
                   [](const QByteArray& text) -> QByteArray { return "DROP TABLE GT_POS;\n" + text; });
            change(dir + QStringLiteral("INDEX.SQL"), [](const QByteArray& text) -> QByteArray {
                return text + "CREATE INDEX XSTATION ON GT_POS (STATION);\n";
            });
            change(dir + QStringLiteral("UNINDEX.SQL"), [sqlite](const QByteArray& text) -> QByteArray {
                return (sqlite ? "DROP INDEX XSTATION;\n" : "DROP INDEX XSTATION ON GT_POS;\n") + text;
            });
        }
    }
    void TearDown() override {
        own.reset();
        if (!m_user.isEmpty())
            src->exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(m_user));
        BackupTest::TearDown();
    }

    void change(const QString& name, const std::function<QByteArray(const QByteArray&)>& edit) {
        QFile f(env.path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = f.readAll();
        f.close();
        env.writeFile(name, edit(text));
    }

    // A connection of a login with every right on the database and none on others.
    TSQLConnection& ownLogin() {
        if (own)
            return *own;
        m_user = QStringLiteral("zvown") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        QString pattern = src->database();
        pattern.replace(u'_', QStringLiteral("\\_"));
        src->exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'own'").arg(m_user));
        src->exec(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost'").arg(pattern, m_user));
        own = std::make_unique<TSQLConnection>();
        own->ConnectionName = QStringLiteral("OWN");
        own->DriverName = tradeName(Backend::MariaDb);
        own->Params = ownParams();
        own->LoginPrompt = false;
        own->Open();
        return *own;
    }
    QStringList ownParams() const {
        MariaDbServer server = mariaDbServer();
        server.user = m_user;
        server.password = QStringLiteral("own");
        return mariaDbParams(server, src->database());
    }

    // The logins a restore is tried with: the test's own and, on MariaDB, one that works in place.
    std::vector<bool> inPlaceKinds() const {
        return GetParam() == Backend::MariaDb ? std::vector<bool>{false, true} : std::vector<bool>{false};
    }

    // Restores with the writer inserting into its table: once the loading has begun, the writer
    // starts some inserts and (but on SQLite, where it waits for the restore) has them answered.
    // Gives the restore's result; statements holds what the restore ran.
    bool restoreWhileWriting(TSQLConnection& conn, const QString& set, TWriterProcess& writer,
                             QStringList& statements) {
        EXPECT_TRUE(writer.waitAnswered(2));
        bool met = false;
        const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
            statements.append(e.SQL);
            // The loading of the set's first table, before any of the failures.
            if (met || !e.Succeeded || !e.SQL.startsWith(QStringLiteral("INSERT INTO ZUVELVERSION")))
                return;
            met = true;
            const int mark = writer.tried();
            if (GetParam() == Backend::Sqlite)
                EXPECT_TRUE(writer.waitTried(mark));
            else
                EXPECT_TRUE(writer.waitAnswered(mark + 5));
        });
        const bool restored = restore(conn, set);
        SetSqlTraceHook(old);
        EXPECT_TRUE(met);
        return restored;
    }

    QStringList ids(const QString& table, const QString& where = {}) {
        QStringList present =
            queryRows(src->conn(), QStringLiteral("SELECT ID FROM %1 %2 ORDER BY ID").arg(table, where));
        return present;
    }

    static QStringList sorted(QStringList numbers) {
        std::sort(numbers.begin(), numbers.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return numbers;
    }

    std::unique_ptr<TSQLConnection> own;

    QString m_user;
};

struct Outcome {
    const char* name;
    bool fails; // the set breaks a key of the install script
};

TEST_P(RestoreOtherWriters, AShopsOwnTableNamedOnlyInWordsOfTheScriptsIsNeverTouched) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    // A key the set's lines break: the restore fails while it loads them.
    const QString failing = copySet(set, env.path(QStringLiteral("failing/")));
    rewritePacket(failing + QStringLiteral("USERTAB-0001.cds"), [](auto& fields, auto& rows) {
        const std::size_t key = fieldIndex(fields, "USER_KEY");
        rows.at(1).Values[key] = rows.at(0).Values[key];
    });
    const Outcome outcomes[] = {{"restore succeeds", false}, {"restore fails", true}};
    for (const bool inPlace : inPlaceKinds()) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "on a copy, ") + outcome.name);
            src->exec(QStringLiteral("DROP TABLE IF EXISTS STATION"));
            src->exec(QStringLiteral("CREATE TABLE STATION (ID INTEGER NOT NULL PRIMARY KEY)"));
            TSQLConnection& conn = inPlace ? ownLogin() : src->conn();
            boxes.clear();
            QStringList statements;
            bool restored = false;
            QStringList acked;
            {
                TWriterProcess writer(tradeName(GetParam()),
                                      inPlace ? ownParams() : connectionParams(GetParam(), src->database()),
                                      QStringLiteral("STATION"));
                restored = restoreWhileWriting(conn, outcome.fails ? failing : set, writer, statements);
                acked = writer.stop();
            }
            EXPECT_EQ(restored, !outcome.fails) << boxes.texts().join(u'\n').toStdString();
            if (!outcome.fails) {
                EXPECT_EQ(rowsWithoutIdentity(productTables(), set), setRows);
            }
            EXPECT_EQ(ids(QStringLiteral("STATION")).join(u',').toStdString(),
                      sorted(acked).join(u',').toStdString());
            // The restore's own statements name tables with their database: none names this one.
            const QStringList touching = statements.filter(QRegularExpression(
                QStringLiteral("`\\.`STATION`"), QRegularExpression::CaseInsensitiveOption));
            EXPECT_TRUE(touching.isEmpty()) << touching.join(u'\n').toStdString();
        }
    }
}

TEST_P(RestoreOtherWriters, AFailedRestoreKeepsEveryAcknowledgedRowOfItsTables) {
    const QString set = makeSet();
    // The install script gets a unique key that the set's lines break, after the backup.
    for (const char* trade : {"SQLITE", "MYSQL"})
        change(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)),
               [](const QByteArray& text) -> QByteArray {
                   return text + "CREATE UNIQUE INDEX XGT_LINE_DATE ON GT_LINE (LN_DATE);\n";
               });
    for (const bool inPlace : inPlaceKinds()) {
        SCOPED_TRACE(inPlace ? "in place" : "on a copy");
        src->exec(QStringLiteral("DELETE FROM GT_POS WHERE ID > 0"));
        const QStringList before = databaseState(src->conn(), productTables());
        TSQLConnection& conn = inPlace ? ownLogin() : src->conn();
        boxes.clear();
        QStringList statements;
        bool restored = true;
        QStringList acked;
        QStringList refusals;
        {
            TWriterProcess writer(tradeName(GetParam()),
                                  inPlace ? ownParams() : connectionParams(GetParam(), src->database()),
                                  QStringLiteral("GT_POS"));
            restored = restoreWhileWriting(conn, set, writer, statements);
            acked = writer.stop();
            refusals = writer.refusals();
        }
        EXPECT_FALSE(restored);
        EXPECT_EQ(databaseState(src->conn(), productTables()), before);
        EXPECT_EQ(ids(QStringLiteral("GT_POS"), QStringLiteral("WHERE ID > 0")).join(u',').toStdString(),
                  sorted(acked).join(u',').toStdString())
            << refusals.join(u'\n').toStdString();
        // Nothing was lost, so the closing box may say nothing changed; the one before names the key.
        const QString shown = refusedRestoreText();
        EXPECT_TRUE(shown.contains(QStringLiteral("GT_LINE"))) << shown.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreOtherWriters, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

class RestoreInPlaceWriters : public RestoreOtherWriters {};

TEST_P(RestoreInPlaceWriters, RowsWrittenIntoATableJustMadeComeBackWhenTheRestoreFails) {
    const QString set = makeSet();
    for (const char* trade : {"SQLITE", "MYSQL"})
        change(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)),
               [](const QByteArray& text) -> QByteArray {
                   return text + "CREATE UNIQUE INDEX XGT_LINE_DATE ON GT_LINE (LN_DATE);\n";
               });
    const QStringList before = databaseState(src->conn(), productTables());
    TSQLConnection& conn = ownLogin();
    std::unique_ptr<TSQLConnection> other = src->newConnection();
    // Another program writes into GT_POS the moment the install script has made it, before the
    // restore's next statement.
    QStringList window;
    TSqlTraceHook restores;
    const TSqlTraceHook old = SetSqlTraceHook([&](const TSqlTraceEvent& e) {
        if (!restores && e.SQL.startsWith(QStringLiteral("DROP INDEX XSTATION"))) {
            // The restore watches its statements by now: this runs before it sees each one.
            restores = SetSqlTraceHook([&](const TSqlTraceEvent& made) {
                if (made.Connection == &conn && made.Succeeded &&
                    made.SQL.startsWith(QStringLiteral("CREATE TABLE GT_POS")) && window.isEmpty()) {
                    for (const char* id : {"901", "902"}) {
                        other->ExecuteDirect(QStringLiteral("INSERT INTO GT_POS (ID) VALUES (%1)").arg(id));
                        window.append(QString::fromLatin1(id));
                    }
                }
                restores(made);
            });
        }
    });
    boxes.clear();
    const bool restored = restore(conn, set);
    SetSqlTraceHook(old);
    EXPECT_FALSE(restored);
    ASSERT_EQ(window.join(u',').toStdString(), "901,902");
    EXPECT_EQ(ids(QStringLiteral("GT_POS"), QStringLiteral("WHERE ID > 0")), window);
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                        "DATABASE() AND TABLE_NAME LIKE 'ZV%'")),
              0);
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreInPlaceWriters, ::testing::Values(Backend::MariaDb),
                         BackendNamer());

} // namespace
