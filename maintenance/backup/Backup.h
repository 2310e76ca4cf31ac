#pragma once
// The backup: copies the tables a command ini lists into a backup set in a folder, or spread
// over removable disks.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QWidget;
class TfmShowProgress;
namespace zvmaint {
class TSetOutput;
class TReadSnapshot;
} // namespace zvmaint

// How a backup sees its target: the drive type (GetDriveTypeE) and the free space. Tests put
// folders in place of removable disks through a fake.
class TBackupMedia {
public:
    virtual ~TBackupMedia() = default;
    virtual std::int32_t DriveType(const QString& folder);
    virtual std::int64_t FreeSpace(const QString& folder);
};
// The media in use (the mounted file systems unless replaced); SetBackupMedia(nullptr) puts
// them back. Returns the one replaced.
TBackupMedia* SetBackupMedia(TBackupMedia* media);
TBackupMedia& BackupMedia();

// The file-creation error: "พบข้อผิดพลาดขณะทำการสร้างแฟ้ม %s" / "รหัสผิดพลาด %d".
void ShowFileCreationError(const QString& fileName, int code);
// Creates an empty file; false (and code set) when it cannot be created.
bool CreateEmptyFile(const QString& path, int& code);

class TZuvelBackup {
public:
    TZuvelBackup(QWidget* owner, zv::TSQLConnection* connection);
    ~TZuvelBackup();
    TZuvelBackup(const TZuvelBackup&) = delete;
    TZuvelBackup& operator=(const TZuvelBackup&) = delete;

    bool PerformBackup(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                       bool SkipMissingTable, bool SkipNoBlob, bool NoDiskPrompt);
    bool ActualBackup(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                      bool SkipMissingTable, bool SkipNoBlob, bool NoDiskPrompt);
    bool DoBackup(const QString& Folder, const QString& Table, const QString& KeyName, bool Continue,
                  std::int32_t& DiskNo, QString& Message, bool SkipMissingTable);
    // Key windows of 5000 key values (1000 with BLOB fields) on a 64-bit key, then the rows
    // whose key is null in one more file.
    bool CopyTable(const QString& Table, const QString& KeyName, const QString& Folder, QString& Message);
    // Packets of about 1.3 MB of records (at least 10000 rows; 1000 with BLOB fields).
    bool CopyTableNoKey(const QString& Table, const QString& Folder, QString& Message);
    // Asks for the next disk until an empty one is in and its marker is written; false when
    // the operator cancels.
    bool PrepareNextDisk(const QString& Folder, std::int32_t& DiskNo);

    const QStringList& WrittenFiles() const { return m_writtenFiles; }

private:
    bool copyToDisks(const QString& tempFolder, const QString& Folder);
    std::int64_t writeQuery(zv::TSQLQuery& query, const QString& table, const QString& folder,
                            std::int64_t maxRows);
    void log(const QString& text) const;
    // The session the tables are read on: that of the backup's read of one moment while it runs.
    zv::TSQLConnection& reader() const;
    // Puts the files and their folder on the disk (those output has synced already are not
    // synced again); false with the reason in message.
    static bool syncSet(const QStringList& files, const QString& folder, QString& message,
                        zvmaint::TSetOutput* output = nullptr);

    QWidget* m_owner;
    zv::TSQLConnection* m_connection;
    QStringList m_writtenFiles;
    int m_fileCounter = 0;
    std::int64_t m_tableRows = 0;
    bool m_storeDirectory = true;
    std::unique_ptr<TfmShowProgress> m_progress;
    // Writes the packet files of the set being made.
    std::unique_ptr<zvmaint::TSetOutput> m_output;
    // The sessions the tables are read on, all at one moment.
    std::unique_ptr<zvmaint::TReadSnapshot> m_snapshot;
};

// Normalises a folder argument: "\" becomes "/", a trailing "/" is added.
QString BackupFolderOf(const QString& folder);
