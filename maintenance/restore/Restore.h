#pragma once
// The restore: reads a backup set back into the database of the caller's connection. The whole
// set is gathered and its files checked before anything in the database changes; the setup
// commands and the loading then run inside one transaction, or on a copy of the tables they
// replace made the database's only when everything succeeded, or in place with a copy kept to put
// back (see RestoreStage.h), so a restore either completes or leaves the database as it was.

#include "maintenance/backup/BackupSet.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>

class QWidget;
class TfmShowProgress;
class TRestoreStage;
namespace zvmaint {
class TTableInserter;
}

class TZuvelRestore {
public:
    TZuvelRestore(QWidget* owner, zv::TSQLConnection* connection);
    ~TZuvelRestore();
    TZuvelRestore(const TZuvelRestore&) = delete;
    TZuvelRestore& operator=(const TZuvelRestore&) = delete;

    // Mode 1 empties the listed tables after INSTALL, 2 runs UPGRADE after it.
    bool PerformRestore(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                        std::int32_t Mode, QString& Message);
    QString GetBackupVersion(const QString& Folder);
    // Empties the listed tables, last first; false when a DELETE failed.
    bool DeleteData(const QString& Prefix, const QString& CommandIni);
    // Loads every file of the table in one transaction and checks that their rows make the
    // table's count; false (rolled back, error shown) when any file failed or the set is damaged.
    bool CopyBackupFile2Database(QWidget* Owner, const QString& Folder, const QString& Table,
                                 QString& Message);
    // Appends one file's rows; throws on a failure (EBackupSetDamaged for a file that cannot be
    // read to its end). On MariaDB the file's last statement may still be running when it
    // returns: the next file's first statement, or the table's end, waits for it.
    bool ImportFromCdsFile(const QString& FileName, const QString& Table);
    bool NeedDropTable(const QString& Prefix, const QString& CommandIni);
    bool IsSameProduct(const QString& Prefix, const QString& CommandIni);
    bool ExistTableBySQL(const QString& Table, const QString& Field);

private:
    // Asks for the disks after the first until the one with Backup.End, copying each disk into
    // a staging folder; the folder that then holds the whole set, empty when cancelled.
    QString gatherSet(const QString& folder);
    bool runSetup(const QString& Prefix, const QString& CommandIni, const QString& Command, bool ShowErrors);
    // UNINDEX to INDEX and the closing stamp, on the working connection.
    bool rebuild(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                 const QStringList& tables, std::int32_t Mode, const QString& DataID, QString& Message);
    void refuseSet(const QString& problem);
    void log(const QString& text) const;

    QWidget* m_owner;
    zv::TSQLConnection* m_connection;
    zv::TSQLConnection* m_work;       // where the restore writes: the copy of the database
    TRestoreStage* m_stage = nullptr; // while the work runs on it
    std::unique_ptr<TfmShowProgress> m_progress;
    std::map<QString, std::int64_t> m_tableRows;         // rows each table's files must hold
    std::int64_t m_tableDone = 0;                        // rows of the current table loaded so far
    std::unique_ptr<zvmaint::TTableInserter> m_inserter; // kept over the files of one table
    QString m_staging;
};

// The restore's disk question.
QString RestoreDiskQuestion(int diskNo, const QString& folder);
