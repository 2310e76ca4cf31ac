#pragma once
// A copy of the database that a restore works on: set up, uninstalled, installed and loaded there,
// it takes the database's place in one step only when all of that succeeded. Until then the
// database itself is not changed, so a failure or a killed process leaves it as it was.
//
// SQLite: a copy of the database file beside it ("<file>.restore"), renamed over the file.
// MariaDB: a database of its own on the same server ("<database>_zvrestore") holding a copy of
// every table (rows, indexes, triggers), moved in by one RENAME TABLE; the tables it replaces are
// moved by the same statement into another database ("<database>_zvold"), or, when they have
// triggers, renamed "ZVOLD$<table>" in their own, and dropped afterwards.
// Other drivers: no copy; the work goes to the database directly.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <memory>

// A MariaDB name in backquotes, a backquote in it doubled.
QString MariaQuotedName(const QString& name);

class TRestoreStage {
public:
    // Removes what an interrupted restore of this database left, then makes the copy. Throws
    // (EDatabaseError, ESQLError) when it cannot; the database is then unchanged.
    explicit TRestoreStage(zv::TSQLConnection& live);
    // Discards the copy unless it was swapped in.
    ~TRestoreStage();
    TRestoreStage(const TRestoreStage&) = delete;
    TRestoreStage& operator=(const TRestoreStage&) = delete;

    // The connection to work on: the copy's, or the database's own when there is no copy.
    zv::TSQLConnection& Conn();
    bool HasCopy() const { return m_kind != Kind::Direct; }
    // The database was changed by Swap (also when a step after the exchange failed).
    bool Swapped() const { return m_swapped; }
    // Puts the copy in the database's place. Throws when that fails; the database is then as it
    // was before the restore.
    void Swap();

private:
    enum class Kind { Direct, SqliteFile, MariaSchema };
    void discard() noexcept;
    void openCopy(const QString& database);

    zv::TSQLConnection& m_live;
    std::unique_ptr<zv::TSQLConnection> m_copy;
    Kind m_kind = Kind::Direct;
    bool m_swapped = false;
    QString m_liveName; // SQLite file or MariaDB database
    QString m_copyName;
    QString m_oldName; // MariaDB: the database the replaced tables are moved into
};

// The name under which a replaced MariaDB table waits to be dropped.
QString RestoreOldTableName(const QString& table);
