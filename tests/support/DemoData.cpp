/*
 * Reads the demo manifest and scripts from the source tree and builds each listed database once.
 * Each one is either a SQLite file in a temporary folder or a new MariaDB database, with a named
 * Qt connection held for it. build(name) stores its result in m_results and its Qt connection name
 * in m_connections, so db() finds the connection even after a failed build. The destructor closes
 * and removes every connection and drops each MariaDB database it created.
 */
#include "DemoData.h"

#include "SourceFiles.h"
#include "TestDatabases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace zvtest {

QString demoDir() {
    return sourceFile(QStringLiteral("demo"));
}

QString readDemoFile(const QString& rel) {
    const std::optional<QString> text = readTextFile(demoDir() + u'/' + rel);
    if (!text)
        ADD_FAILURE() << "cannot read demo/" << rel.toStdString();
    // After the failure is recorded, a missing file gives an empty string, so callers carry on
    // rather than stop.
    return text.value_or(QString());
}

std::vector<DemoDatabase> demoManifest() {
    std::vector<DemoDatabase> out;
    const QStringList lines = readDemoFile(QStringLiteral("data/databases.txt")).split(u'\n');
    for (const QString& line : lines) {
        // Only lines whose very first character is # are comments; an indented # line is parsed as
        // data.
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() < 2) {
            ADD_FAILURE() << "bad manifest line: " << line.toStdString();
            continue;
        }
        // Fields are separated by spaces: the name, the data file, then any number of table-set
        // suffixes. For example, "pos-0001 pos.sql A B" gives suffixes A and B.
        DemoDatabase d{parts.takeFirst(), parts.takeFirst(), {}};
        d.suffixes = parts;
        out.push_back(d);
    }
    return out;
}

QString salesScript(const QString& dialectFolder, const QString& suffix) {
    return withTableSuffix(readDemoFile(QStringLiteral("schema/%1/sales.sql").arg(dialectFolder)), suffix);
}

QString schemaScript(const DemoDatabase& d, const QString& dialectFolder) {
    QString script = readDemoFile(QStringLiteral("schema/%1/schema.sql").arg(dialectFolder));
    if (d.name == QLatin1String("headoffice"))
        script += readDemoFile(QStringLiteral("schema/%1/documents.sql").arg(dialectFolder));
    return script;
}

DemoDatabases::DemoDatabases(Dialect dialect) : m_dialect(dialect), m_manifest(demoManifest()) {}

DemoDatabases::~DemoDatabases() {
    for (const auto& [name, conn] : m_connections) {
        QSqlDatabase::database(conn, false).close();
        QSqlDatabase::removeDatabase(conn);
    }
    for (const QString& name : m_mariaDatabases)
        dropMariaDbDatabase(name);
}

bool DemoDatabases::run(QSqlDatabase& db, const QString& script, const QString& what) {
    bool ok = true;
    QSqlQuery q(db);
    for (const QString& sql : splitStatements(script)) {
        if (!q.exec(sql)) {
            ADD_FAILURE() << what.toStdString() << ": " << q.lastError().text().toStdString() << "\n"
                          << sql.left(300).toStdString();
            ok = false;
        }
    }
    return ok;
}

bool DemoDatabases::build() {
    if (m_manifest.empty()) {
        ADD_FAILURE() << "no demo databases listed";
        return false;
    }
    bool ok = true;
    for (const DemoDatabase& d : m_manifest)
        ok = build(d.name) && ok;
    return ok;
}

bool DemoDatabases::build(const QString& name) {
    // A repeated call, including one for an unknown name, returns the stored result without
    // building again.
    if (const auto it = m_results.find(name); it != m_results.end())
        return it->second;
    for (const DemoDatabase& d : m_manifest) {
        if (d.name == name) {
            // A UUID suffix keeps Qt connection names unique when several DemoDatabases objects
            // are alive at once.
            const QString conn =
                QStringLiteral("demo-") + d.name + u'-' + QUuid::createUuid().toString(QUuid::Id128);
            m_connections[name] = conn;
            const bool ok = buildDatabase(d, conn);
            m_results[name] = ok;
            return ok;
        }
    }
    ADD_FAILURE() << "no demo database " << name.toStdString();
    m_results[name] = false;
    return false;
}

bool DemoDatabases::buildDatabase(const DemoDatabase& d, const QString& conn) {
    QString folder;
    QSqlDatabase db;
    if (m_dialect == Dialect::Sqlite) {
        folder = QStringLiteral("sqlite");
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(m_dir.path() + u'/' + d.name + QStringLiteral(".db"));
    } else if (m_dialect == Dialect::MariaDb) {
        folder = QStringLiteral("mariadb");
        const MariaDbServer server = mariaDbServer();
        // The new database is recorded before the connection opens, so the destructor drops it
        // even when later steps fail.
        const QString name = createMariaDbDatabase(QStringLiteral("zvdemo"));
        m_mariaDatabases << name;
        db = addMariaDbConnection(conn, server, name);
    } else {
        ADD_FAILURE() << "the demo databases are built on SQLite and MariaDB";
        return false;
    }
    const QString schema = schemaScript(d, folder);
    if (!db.open()) {
        ADD_FAILURE() << d.name.toStdString() << ": " << db.lastError().text().toStdString();
        return false;
    }
    if (m_dialect == Dialect::MariaDb)
        QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
    // An empty schema text counts as failure, but the remaining scripts still run.
    bool ok = !schema.isEmpty();
    // All scripts run in one transaction that is committed at the end. Failing statements are
    // reported but do not stop the others or the commit.
    db.transaction();
    ok = run(db, schema, d.name + QStringLiteral(" schema")) && ok;
    for (const QString& sfx : d.suffixes)
        ok = run(db, salesScript(folder, sfx), d.name + QStringLiteral(" table set ") + sfx) && ok;
    ok = run(db, readDemoFile(QStringLiteral("data/") + d.dataFile), d.name + QStringLiteral(" data")) && ok;
    if (!db.commit()) {
        ADD_FAILURE() << d.name.toStdString() << " commit: " << db.lastError().text().toStdString();
        ok = false;
    }
    return ok;
}

QSqlDatabase DemoDatabases::db(const QString& name) {
    if (!build(name))
        ADD_FAILURE() << "demo database " << name.toStdString() << " was not built";
    const auto it = m_connections.find(name);
    // An unknown name gets a result in m_results but no entry in m_connections, so it yields a
    // default, invalid QSqlDatabase.
    return it == m_connections.end() ? QSqlDatabase() : QSqlDatabase::database(it->second);
}

} // namespace zvtest
