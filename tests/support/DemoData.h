#pragma once
// The demo databases built from demo/schema and demo/data, on SQLite files in a temporary folder
// or on fresh databases of the private MariaDB server, through Qt SQL directly.

#include "ScriptText.h"
#include "TestBackends.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <vector>

namespace zvtest {

// The demo is built on SQLite and MariaDB (Firebird runs its scripts through isql-fb).
using Dialect = Backend;

// One line of demo/data/databases.txt.
struct DemoDatabase {
    QString name;         // headoffice, pos-0001...
    QString dataFile;     // file in demo/data
    QStringList suffixes; // table sets of the station's periods
};

QString demoDir();                        // $ZUVEL_SOURCE_DIR/demo
QString readDemoFile(const QString& rel); // fails the test when the file cannot be read
std::vector<DemoDatabase> demoManifest();
// The table set of one period for a suffix.
QString salesScript(const QString& dialectFolder, const QString& suffix);
// The tables of the database before its periods' table sets: the common ones, and the document
// tables on the head office.
QString schemaScript(const DemoDatabase& d, const QString& dialectFolder);

class DemoDatabases {
public:
    explicit DemoDatabases(Dialect dialect);
    ~DemoDatabases();
    DemoDatabases(const DemoDatabases&) = delete;
    DemoDatabases& operator=(const DemoDatabases&) = delete;

    // Runs schema, table sets and data of every demo database; every failing statement is
    // reported as a test failure. True when all ran.
    bool build();
    // The same for one database of the manifest (once; later calls give the first result).
    bool build(const QString& name);
    // The open connection of a demo database by its manifest name, built when it is not yet.
    QSqlDatabase db(const QString& name);
    const std::vector<DemoDatabase>& manifest() const { return m_manifest; }
    Dialect dialect() const { return m_dialect; }

private:
    bool run(QSqlDatabase& db, const QString& script, const QString& what);
    bool buildDatabase(const DemoDatabase& d, const QString& conn);

    Dialect m_dialect;
    QTemporaryDir m_dir;
    std::vector<DemoDatabase> m_manifest;
    std::map<QString, QString> m_connections; // manifest name → Qt connection name
    std::map<QString, bool> m_results;        // manifest name → build result
    QStringList m_mariaDatabases;             // databases created on the server
};

} // namespace zvtest
