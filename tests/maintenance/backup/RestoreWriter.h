#pragma once
// Another program writing while a restore runs (restore_worker insert, a process of its own), and
// a login with every right on the test's database and none on others (its restores work in place).

#include "MariaDbServer.h"
#include "TestBackends.h"
#include "TestDatabases.h"

#include <QProcess>
#include <QStringList>
#include <QUuid>
#include <memory>

namespace zvtest {

class TWriterProcess {
public:
    static constexpr int kDeadlineMs = 90000;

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
    TWriterProcess(const TWriterProcess&) = delete;
    TWriterProcess& operator=(const TWriterProcess&) = delete;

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

// A MariaDB login with rights on one database only, dropped with the object.
class TOwnLogin {
public:
    explicit TOwnLogin(TestDatabase& db) : m_db(db) {
        m_user = QStringLiteral("zvown") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        QString pattern = db.database();
        pattern.replace(u'_', QStringLiteral("\\_"));
        db.exec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'own'").arg(m_user));
        db.exec(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'localhost'").arg(pattern, m_user));
        m_conn = std::make_unique<zv::TSQLConnection>();
        m_conn->ConnectionName = QStringLiteral("OWN");
        m_conn->DriverName = tradeName(Backend::MariaDb);
        m_conn->Params = params();
        m_conn->LoginPrompt = false;
        m_conn->Open();
    }
    ~TOwnLogin() {
        m_conn.reset();
        m_db.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(m_user));
    }
    TOwnLogin(const TOwnLogin&) = delete;
    TOwnLogin& operator=(const TOwnLogin&) = delete;

    zv::TSQLConnection& conn() { return *m_conn; }
    QStringList params() const {
        MariaDbServer server = mariaDbServer();
        server.user = m_user;
        server.password = QStringLiteral("own");
        return mariaDbParams(server, m_db.database());
    }

private:
    TestDatabase& m_db;
    QString m_user;
    std::unique_ptr<zv::TSQLConnection> m_conn;
};

} // namespace zvtest
