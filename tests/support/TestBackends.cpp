/*
 * Builds a fresh database per test for the three backends, with the helpers around it. A Backend
 * maps to a driver name and connection parameters, and makeConnection assembles an unopened
 * connection from them. TestDatabase first creates the storage (an SQLite path, a MariaDB
 * database, or a Firebird file made by isql-fb) and then opens its own connection, which the query
 * helpers use. DatabaseTest creates a TestDatabase in SetUp and drops it in TearDown. All Firebird
 * work shares one process-wide lock folder, named in FIREBIRD_LOCK before isql-fb or the engine
 * touches a file.
 */
#include "TestBackends.h"

#include "TestDatabases.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zvtest {

namespace {
// The temporary folder as the process started, before any test points TMPDIR elsewhere.
const QString startTempPath = QDir::tempPath();
} // namespace

QString tradeName(Backend backend) {
    switch (backend) {
    case Backend::Sqlite:
        return QStringLiteral("SQLITE");
    case Backend::MariaDb:
        return QStringLiteral("MYSQL");
    case Backend::Firebird:
        return QStringLiteral("FIREBIRD");
    }
    return {};
}

const char* backendName(Backend backend) {
    switch (backend) {
    case Backend::Sqlite:
        return "SQLite";
    case Backend::MariaDb:
        return "MariaDB";
    case Backend::Firebird:
        return "Firebird";
    }
    return "";
}

QStringList connectionParams(Backend backend, const QString& database) {
    switch (backend) {
    case Backend::Sqlite:
        return {QStringLiteral("Database=") + database};
    case Backend::MariaDb:
        return mariaDbParams(mariaDbServer(), database);
    case Backend::Firebird:
        // Firebird files are opened as SYSDBA, with an empty Password= entry passed as is.
        return {QStringLiteral("Database=") + database, QStringLiteral("User_Name=SYSDBA"),
                QStringLiteral("Password=")};
    }
    return {};
}

std::unique_ptr<zv::TSQLConnection> makeConnection(Backend backend, const QString& connectionName,
                                                   const QString& database) {
    auto conn = std::make_unique<zv::TSQLConnection>();
    conn->ConnectionName = connectionName;
    conn->DriverName = tradeName(backend);
    conn->Params = connectionParams(backend, database);
    return conn;
}

// m_conn starts as an unopened connection, so conn() always has an object even when creation
// fails, while connected() stays false.
TestDatabase::TestDatabase(Backend backend, const QString& name, const QString& connectionName)
    : m_backend(backend), m_connectionName(connectionName), m_conn(std::make_unique<zv::TSQLConnection>()) {
    // m_database stays empty here, so the destructor drops nothing.
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    try {
        switch (backend) {
        case Backend::Sqlite:
            m_database = m_dir.filePath(name + QStringLiteral(".db"));
            break;
        case Backend::MariaDb:
            m_database = createMariaDbDatabase(QStringLiteral("zv") + name);
            break;
        case Backend::Firebird:
            // When isql-fb fails, createFirebirdFile has already recorded the failure and
            // m_database stays empty, so no open is attempted.
            if (const QString file = m_dir.filePath(name + QStringLiteral(".fdb")); createFirebirdFile(file))
                m_database = file;
            break;
        }
        // newConnection throws if Open fails; the catch below records it, and m_conn keeps its
        // unopened connection.
        if (!m_database.isEmpty())
            m_conn = newConnection();
    } catch (const std::exception& e) {
        // This also catches the runtime_error that mariaDbServer throws when the server variables
        // are missing.
        ADD_FAILURE() << "cannot open the " << tradeName(backend).toStdString() << " database: " << e.what();
    }
}

TestDatabase::~TestDatabase() {
    // Closing first means no connection from this object remains on the MariaDB database when it
    // is dropped.
    m_conn.reset();
    if (m_backend == Backend::MariaDb && !m_database.isEmpty())
        dropMariaDbDatabase(m_database);
}

std::unique_ptr<zv::TSQLConnection> TestDatabase::newConnection() const {
    auto conn = makeConnection(m_backend, m_connectionName, m_database);
    conn->Open();
    return conn;
}

zv::TVariant TestDatabase::value(const QString& sql) {
    zv::TSQLQuery q(m_conn.get());
    q.SetSQLText(sql);
    q.Open();
    return q.Eof() ? zv::TVariant::Null() : q.Fields(0).Value();
}

// Example: a row (1, NULL, 'a') with nullText "-" becomes "1|-|a"; with the default nullText the
// null cell is empty, giving "1||a".
QStringList queryRows(zv::TSQLConnection& conn, const QString& sql, const QString& nullText) {
    zv::TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.FieldCount(); ++i)
            cells << (q.Fields(i).IsNull() ? nullText : q.Fields(i).AsString());
        out << cells.join(u'|');
    }
    return out;
}

zv::TVariant TestDatabase::scalar(const QString& sql) {
    zv::TSQLQuery q(m_conn.get());
    q.SetSQLText(sql);
    q.Open();
    // A query that gives no row is recorded as a failure that quotes the SQL.
    EXPECT_FALSE(q.Eof()) << sql.toStdString();
    return q.Fields(0).Value();
}

QString TestDatabase::blobType() const {
    switch (m_backend) {
    case Backend::Sqlite:
        return QStringLiteral("BLOB");
    case Backend::MariaDb:
        return QStringLiteral("LONGBLOB");
    case Backend::Firebird:
        return QStringLiteral("BLOB SUB_TYPE BINARY");
    }
    return {};
}

QString TestDatabase::textType() const {
    switch (m_backend) {
    case Backend::Sqlite:
        return QStringLiteral("TEXT");
    case Backend::MariaDb:
        return QStringLiteral("LONGTEXT");
    case Backend::Firebird:
        return QStringLiteral("BLOB SUB_TYPE TEXT");
    }
    return {};
}

void DatabaseTest::SetUp() {
    db = std::make_unique<TestDatabase>(GetParam(), QStringLiteral("test"), QStringLiteral("MAIN"));
    // A fatal assertion, so the test body does not run without a working connection. env is a
    // member, so the environment is already redirected when db is made.
    ASSERT_TRUE(db->connected());
}

// An empty UTF8 database made by isql-fb on the embedded engine.
bool TestDatabase::createFirebirdFile(const QString& path) {
    // Called for its side effect: it puts FIREBIRD_LOCK into the process environment, which
    // runIsql's child inherits and the engine of this process also reads.
    firebirdLockFolder();
    const IsqlResult r =
        runIsql(m_dir.path(),
                QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n").arg(path));
    // Both checks are needed: a zero exit code alone does not prove the file exists at that path.
    if (r.exitCode != 0 || !QFileInfo(path).isFile()) {
        ADD_FAILURE() << "isql-fb could not create " << path.toStdString() << ": " << r.err.toStdString();
        return false;
    }
    return true;
}

IsqlResult runIsql(const QString& folder, const QString& script, const QStringList& options,
                   const QString& lockFolder) {
    IsqlResult r;
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        ADD_FAILURE() << "isql-fb is missing (firebird3.0-utils)";
        return r;
    }
    const QString file = folder + QStringLiteral("/script.sql");
    QFile f(file);
    const QByteArray text = script.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        ADD_FAILURE() << "cannot write " << file.toStdString();
        return r;
    }
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!lockFolder.isEmpty()) {
        QDir().mkpath(lockFolder);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    }
    // Removed so that the user and password come only from the script or the options.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    // -bail makes isql-fb stop at the first failing statement, so an error shows in the exit code
    // instead of being skipped past.
    p.start(isql, QStringList{QStringLiteral("-q"), QStringLiteral("-bail")} + options +
                      QStringList{QStringLiteral("-i"), file});
    // 120000 ms is two minutes; on timeout the process is killed and reaped, and r keeps exitCode
    // -1.
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << "isql-fb did not finish";
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash gives -1 whatever exit code the process reported.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString firebirdLockFolder() {
    // The lambda runs once per process; later calls return the same folder even if FIREBIRD_LOCK
    // changes afterwards.
    static const QString folder = [] {
        const QString given = qEnvironmentVariable("FIREBIRD_LOCK");
        if (!given.isEmpty())
            return given;
        // Based on startTempPath, captured before any TempEnv redirects TMPDIR, so the lock folder
        // is not deleted with a test's TempEnv; the static QTemporaryDir lives until the process
        // exits.
        static QTemporaryDir lockDir(startTempPath + QStringLiteral("/zvfblock-XXXXXX"));
        qputenv("FIREBIRD_LOCK", lockDir.path().toUtf8());
        return lockDir.path();
    }();
    return folder;
}

} // namespace zvtest
