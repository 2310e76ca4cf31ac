#include "maintenance/restore/RestoreStage.h"

#include "maintenance/backup/TableIO.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace zv;

namespace {

const QString kOldPrefix = QStringLiteral("ZVOLD$");
const QString kCopySuffix = QStringLiteral("_zvrestore");
const QString kOldSuffix = QStringLiteral("_zvold");
constexpr int kMariaNameMax = 64;

QStringList column(TSQLConnection& conn, const QString& sql, int index = 0) {
    TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    QStringList values;
    for (; !q.Eof(); q.Next())
        values.append(q.Fields(index).AsString());
    return values;
}

QString qualified(const QString& database, const QString& table) {
    return MariaQuotedName(database) + u'.' + MariaQuotedName(table);
}

void removeSqliteFiles(const QString& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QString::fromLatin1(suffix));
}

// Triggers of a MariaDB database as statements that create them again.
QStringList triggerStatements(TSQLConnection& conn, const QString& database) {
    QStringList statements;
    const QStringList names = column(
        conn, QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ") +
                  conn.QuoteLiteral(database) + QStringLiteral(" ORDER BY ACTION_ORDER"));
    for (const QString& name : names)
        statements.append(
            column(conn, QStringLiteral("SHOW CREATE TRIGGER ") + qualified(database, name), 2).value(0));
    return statements;
}

// Tables of a MariaDB database that have triggers.
QStringList tablesWithTriggers(TSQLConnection& conn, const QString& database) {
    return column(conn, QStringLiteral("SELECT DISTINCT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                       "WHERE EVENT_OBJECT_SCHEMA = ") +
                            conn.QuoteLiteral(database));
}

// Foreign keys unchecked on a connection while tables they join are dropped.
class TForeignKeysOff {
public:
    explicit TForeignKeysOff(TSQLConnection& conn) : m_conn(conn) {
        m_conn.ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    }
    ~TForeignKeysOff() {
        try {
            m_conn.ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
        } catch (const std::exception&) {
        }
    }
    TForeignKeysOff(const TForeignKeysOff&) = delete;
    TForeignKeysOff& operator=(const TForeignKeysOff&) = delete;

private:
    TSQLConnection& m_conn;
};

bool containsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString RestoreOldTableName(const QString& table) {
    return kOldPrefix + table;
}

TRestoreStage::TRestoreStage(TSQLConnection& live) : m_live(live) {
    switch (live.DriverKind()) {
    case TDriverKind::Sqlite: {
        m_liveName = column(live, QStringLiteral("PRAGMA database_list"), 2).value(0);
        if (m_liveName.isEmpty())
            return; // a database in memory has no file to stand in for it
        m_kind = Kind::SqliteFile;
        m_copyName = m_liveName + QStringLiteral(".restore");
        removeSqliteFiles(m_copyName);
        try {
            live.ExecuteDirect(QStringLiteral("VACUUM INTO ") + live.QuoteLiteral(m_copyName));
            openCopy(m_copyName);
            // A copy lost in a crash is made again; it reaches the disk before it is swapped in.
            m_copy->ExecuteDirect(QStringLiteral("PRAGMA synchronous=OFF"));
        } catch (...) {
            discard();
            throw;
        }
        break;
    }
    case TDriverKind::MySql: {
        m_liveName = column(live, QStringLiteral("SELECT DATABASE()")).value(0);
        if (m_liveName.isEmpty())
            throw EDatabaseError(QStringLiteral("No database is selected"));
        m_kind = Kind::MariaSchema;
        m_copyName = m_liveName.left(kMariaNameMax - kCopySuffix.size()) + kCopySuffix;
        m_oldName = m_liveName.left(kMariaNameMax - kOldSuffix.size()) + kOldSuffix;
        // Left by an interrupted restore: the copy, and replaced tables not yet dropped.
        live.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(m_copyName));
        {
            const TForeignKeysOff unchecked(live);
            for (const QString& table : live.GetTableNames())
                if (table.startsWith(kOldPrefix, Qt::CaseInsensitive))
                    live.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(m_liveName, table));
            live.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(m_oldName));
        }
        const QStringList charset =
            column(live, QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                        "WHERE SCHEMA_NAME = DATABASE()"));
        const QStringList collation =
            column(live, QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                        "WHERE SCHEMA_NAME = DATABASE()"));
        live.ExecuteDirect(QStringLiteral("CREATE DATABASE ") + MariaQuotedName(m_copyName) +
                           QStringLiteral(" CHARACTER SET ") + live.QuoteLiteral(charset.value(0)) +
                           QStringLiteral(" COLLATE ") + live.QuoteLiteral(collation.value(0)));
        try {
            openCopy(m_copyName);
            m_copy->ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
            const QStringList withTriggers = tablesWithTriggers(live, m_liveName);
            for (const QString& table : live.GetTableNames()) {
                if (containsName(withTriggers, table) && kOldPrefix.size() + table.size() > kMariaNameMax)
                    throw EDatabaseError(QStringLiteral("Table name too long to be replaced: %1").arg(table));
                m_copy->ExecuteDirect(
                    column(live, QStringLiteral("SHOW CREATE TABLE ") + qualified(m_liveName, table), 1)
                        .value(0));
                m_copy->ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(m_copyName, table) +
                                      QStringLiteral(" SELECT * FROM ") + qualified(m_liveName, table));
            }
            for (const QString& statement : triggerStatements(live, m_liveName))
                m_copy->ExecuteDirect(statement);
            m_copy->ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
        } catch (...) {
            discard();
            throw;
        }
        break;
    }
    default:
        break;
    }
}

TRestoreStage::~TRestoreStage() {
    if (!m_swapped)
        discard();
}

void TRestoreStage::openCopy(const QString& database) {
    m_copy = zvmaint::ConnectionLike(m_live, QStringLiteral("$RESTORE"), database);
    m_copy->Open();
}

TSQLConnection& TRestoreStage::Conn() {
    return m_copy ? *m_copy : m_live;
}

void TRestoreStage::Swap() {
    if (m_kind == Kind::SqliteFile) {
        m_copy->Close();
        m_copy.reset();
        zvmaint::SyncToDisk({m_copyName}, QFileInfo(m_copyName).absolutePath());
        m_live.Close();
        // The database was closed cleanly: a journal left beside it is not its own any more.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(m_liveName + QString::fromLatin1(suffix));
        if (std::rename(QFile::encodeName(m_copyName).constData(),
                        QFile::encodeName(m_liveName).constData()) != 0) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            m_live.Open();
            throw EDatabaseError(QStringLiteral("Cannot replace %1: %2").arg(m_liveName, error));
        }
        m_swapped = true;
        try {
            zvmaint::SyncToDisk({}, QFileInfo(m_liveName).absolutePath());
        } catch (const std::exception&) {
            // The new file is in place; only when its name reaches the disk is left to the system.
        }
        m_live.Open();
        return;
    }
    if (m_kind != Kind::MariaSchema) {
        m_swapped = true;
        return;
    }
    // Triggers cannot move between databases: they are taken off the copy and made again after.
    const QStringList triggers = triggerStatements(*m_copy, m_copyName);
    for (const QString& name : column(
             *m_copy,
             QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ") +
                 m_copy->QuoteLiteral(m_copyName)))
        m_copy->ExecuteDirect(QStringLiteral("DROP TRIGGER ") + qualified(m_copyName, name));
    const QStringList liveTables = m_live.GetTableNames();
    const QStringList copyTables = m_copy->GetTableNames();
    // The replaced tables move to a database of their own: a foreign key named in a table's
    // definition is known to the server by database and name, so the replaced table and the one
    // taking its place cannot both hold it in the same database. A table with triggers cannot
    // leave its database; it stays there under another name.
    const QStringList withTriggers = tablesWithTriggers(m_live, m_liveName);
    QStringList renames;
    QStringList keptAside;
    for (const QString& table : liveTables) {
        if (containsName(withTriggers, table)) {
            keptAside.append(RestoreOldTableName(table));
            renames.append(qualified(m_liveName, table) + QStringLiteral(" TO ") +
                           qualified(m_liveName, keptAside.constLast()));
        } else {
            renames.append(qualified(m_liveName, table) + QStringLiteral(" TO ") +
                           qualified(m_oldName, table));
        }
    }
    for (const QString& table : copyTables)
        renames.append(qualified(m_copyName, table) + QStringLiteral(" TO ") + qualified(m_liveName, table));
    m_live.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(m_oldName));
    m_live.ExecuteDirect(QStringLiteral("CREATE DATABASE ") + MariaQuotedName(m_oldName));
    try {
        // One statement: every table is exchanged, or none is.
        if (!renames.isEmpty())
            m_live.ExecuteDirect(QStringLiteral("RENAME TABLE ") + renames.join(QStringLiteral(", ")));
    } catch (...) {
        try {
            m_live.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(m_oldName));
        } catch (const std::exception&) {
        }
        throw;
    }
    m_swapped = true;
    m_copy->Close();
    m_copy.reset();
    // The replaced tables go first: those kept beside the new ones have triggers of the names the
    // new ones take.
    {
        const TForeignKeysOff unchecked(m_live);
        for (const QString& table : keptAside)
            m_live.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(m_liveName, table));
        m_live.ExecuteDirect(QStringLiteral("DROP DATABASE ") + MariaQuotedName(m_oldName));
    }
    QString failed;
    for (const QString& statement : triggers) {
        try {
            m_live.ExecuteDirect(statement);
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
    }
    m_live.ExecuteDirect(QStringLiteral("DROP DATABASE ") + MariaQuotedName(m_copyName));
    if (!failed.isEmpty())
        throw EDatabaseError(failed);
}

void TRestoreStage::discard() noexcept {
    try {
        if (m_copy)
            m_copy->Close();
    } catch (const std::exception&) {
    }
    m_copy.reset();
    if (m_kind == Kind::SqliteFile) {
        removeSqliteFiles(m_copyName);
    } else if (m_kind == Kind::MariaSchema) {
        try {
            m_live.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(m_copyName));
        } catch (const std::exception&) {
        }
    }
}

QString MariaQuotedName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'`', QStringLiteral("``"));
    return u'`' + quoted + u'`';
}
