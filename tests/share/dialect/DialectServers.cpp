/*
 * Opens a fresh, empty test database for one dialect and keeps it for the lifetime of a
 * ServerDatabase object. The constructor picks connection parameters by trade name: an SQLite file
 * in the object's temporary folder, a newly created database on the MariaDB test server, or a
 * Firebird file that isql-fb creates first. Each failure is reported through gtest and returns
 * early, so the connection stays absent or closed. The destructor closes the connection before
 * dropping any MariaDB database.
 */
#include "DialectServers.h"

#include "TestDatabases.h"
#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace dialecttest {

namespace {
// The temporary folder as the process started, before any test points TMPDIR elsewhere.
const QString startTempPath = QDir::tempPath();
} // namespace

QString firebirdLockFolder() {
    // The lambda runs once per process; the static QTemporaryDir lives until exit, so the lock
    // folder outlives every database made here.
    static const QString folder = [] {
        const QString given = qEnvironmentVariable("FIREBIRD_LOCK");
        if (!given.isEmpty())
            return given;
        // Built from startTempPath rather than the current temp path, so a test that has moved
        // TMPDIR does not change where the lock folder goes.
        static QTemporaryDir lockDir(startTempPath + QStringLiteral("/zvfblock-XXXXXX"));
        // Exporting the path lets isql-fb, which is started with the system environment, use the
        // same lock folder.
        qputenv("FIREBIRD_LOCK", lockDir.path().toUtf8());
        return lockDir.path();
    }();
    return folder;
}

ServerDatabase::ServerDatabase(const QString& tradeName) {
    // The database files and the isql script live in m_dir, so nothing can be set up without it.
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    m_conn = std::make_unique<zv::TSQLConnection>();
    m_conn->ConnectionName = QStringLiteral("dialect-") + tradeName;
    m_conn->DriverName = tradeName;
    if (tradeName == u"SQLITE") {
        m_conn->Params << QStringLiteral("Database=") + m_dir.filePath(QStringLiteral("dialect.db"));
    } else if (tradeName == u"MYSQL") {
        try {
            const zvtest::MariaDbServer server = zvtest::mariaDbServer();
            m_mariaDatabase = zvtest::createMariaDbDatabase(QStringLiteral("zvdialect"));
            m_conn->Params << QStringLiteral("HostName=") + server.socket
                           << QStringLiteral("Database=") + m_mariaDatabase
                           << QStringLiteral("User_Name=") + server.user
                           << QStringLiteral("Password=") + server.password;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return;
        }
    } else if (tradeName == u"FIREBIRD") {
        const QString file = m_dir.filePath(QStringLiteral("dialect.fdb"));
        if (!createFirebirdFile(file))
            return;
        m_conn->Params << QStringLiteral("Database=") + file << QStringLiteral("User_Name=SYSDBA")
                       << QStringLiteral("Password=");
    } else {
        ADD_FAILURE() << "no test database for " << tradeName.toStdString();
        return;
    }
    try {
        // If Open throws, m_conn stays set but unconnected, so connected() reports false.
        m_conn->Open();
    } catch (const zv::Exception& e) {
        ADD_FAILURE() << "cannot open the " << tradeName.toStdString() << " database: " << e.what();
    }
}

// The connection is closed first, so the MariaDB database is dropped only after nothing is using
// it.
ServerDatabase::~ServerDatabase() {
    if (m_conn)
        m_conn->Close();
    m_conn.reset();
    if (!m_mariaDatabase.isEmpty())
        zvtest::dropMariaDbDatabase(m_mariaDatabase);
}

// An empty UTF8 database made by isql-fb on the embedded engine (no server).
bool ServerDatabase::createFirebirdFile(const QString& path) {
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        ADD_FAILURE() << "isql-fb is missing (firebird3.0-utils)";
        return false;
    }
    // Called only for its side effect: FIREBIRD_LOCK must be set before the environment is copied
    // for the child process.
    firebirdLockFolder();
    const QString script = m_dir.filePath(QStringLiteral("create.sql"));
    QFile f(script);
    const QByteArray text =
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n").arg(path).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        ADD_FAILURE() << "cannot write " << script.toStdString();
        return false;
    }
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Credentials from the caller's environment are removed, so only the user named in the script
    // applies.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), script});
    // Waits up to 120000 ms (two minutes); on timeout the process is killed and reaped before the
    // failure is reported.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "isql-fb did not finish";
        return false;
    }
    // Success needs a normal exit, exit code zero and the database file actually present on disk.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo(path).isFile()) {
        ADD_FAILURE() << "isql-fb could not create " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

} // namespace dialecttest
