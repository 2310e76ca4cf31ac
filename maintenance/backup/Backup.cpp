/*
 * Backs up the tables named in a command ini into a folder as packet files, plus an info ini, disk
 * markers and an end or error marker. PerformBackup waits for any restore, then either runs
 * ActualBackup straight into the folder or, for a removable drive, builds the set in a temporary
 * folder that copyToDisks spreads over numbered disks. ActualBackup writes the info file, opens a
 * read snapshot so every table comes from one moment, and calls DoBackup per table. DoBackup picks
 * CopyTable (key windows) or CopyTableNoKey (one scan), both writing through writeQuery, which
 * records each file for syncing and spanning.
 */
#include "maintenance/backup/Backup.h"

#include "maintenance/ShowProg.h"
#include "maintenance/ZShCmpny.h"
#include "maintenance/backup/BackupSet.h"
#include "maintenance/backup/TableIO.h"
#include "maintenance/restore/RestoreStage.h"
#include "maintenance/setup/CommandIni.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniDocument.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/SQLFuncRpl.h"
#include "share/UGuid.h"
#include "share/VerInfo.h"
#include "share/ZDate.h"
#include "share/ZDbLog.h"
#include "share/ZFiles.h"
#include "share/ZShData.h"
#include "share/ZStrList.h"
#include "share/ZuvelSys.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <array>
#include <deque>
#include <limits>
#include <utility>

using namespace zv;

namespace {

// The media in use starts as theMedia; SetBackupMedia can swap in another, replacing the drive
// type and free space checks for the whole process.
TBackupMedia theMedia;
TBackupMedia* currentMedia = &theMedia;

const QString kCrLf = QStringLiteral("\r\n");

QString diskQuestion(int diskNo, const QString& folder) {
    return Format(QStringLiteral("โปรดใส่ดิสก์ที่ผ่านการฟอร์แมตแล้วลำดับที่ %d"), {diskNo}) + kCrLf +
           Format(QStringLiteral("ที่ %s แล้ว กด Enter"), {folder});
}

bool folderHasFiles(const QString& folder) {
    return CountFileName(folder, QStringLiteral("*.*"), false) > 0;
}

// Asks for the disk until the folder holds no file; false when the operator cancels.
bool askForEmptyDisk(int diskNo, const QString& folder) {
    TModalResult answer = mrOk;
    do
        answer = MessageDlg(diskQuestion(diskNo, folder), mtInformation, mbOKCancel);
    while (answer == mrOk && folderHasFiles(folder));
    return answer == mrOk;
}

// Why a backup without disk prompt does not go into the folder: what the files in it are.
QString folderNotEmptyText(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const TBackupSetIndex set = IndexBackupFiles(names);
    QString why;
    // The checks run in this order, so a folder holding both an end and an error marker is
    // reported as a complete set.
    if (set.HasEnd)
        why = QStringLiteral("เพราะโฟลเดอร์นี้มีชุดสำเนาข้อมูลที่สมบูรณ์อยู่แล้ว");
    else if (set.HasErr)
        why = QStringLiteral("เพราะโฟลเดอร์นี้มีชุดสำเนาข้อมูลที่สำเนาไม่สำเร็จ (มีแฟ้ม Backup.Err)");
    else if (set.HasInfo || !set.Disks.isEmpty())
        why = QStringLiteral("เพราะโฟลเดอร์นี้มีแฟ้มของการสำเนาข้อมูลครั้งก่อนที่ทำไม่เสร็จ (ไม่มีแฟ้ม Backup.End)");
    else
        why = Format(QStringLiteral("เพราะโฟลเดอร์นี้มีแฟ้มอยู่แล้ว %d แฟ้ม"), {static_cast<int>(names.size())});
    return Format(QStringLiteral("ไม่สามารถสำเนาข้อมูลลง %s ได้"), {folder}) + kCrLf + why + kCrLf +
           QStringLiteral(
               "การสำเนาข้อมูลโดยไม่ถามหาดิสก์ต้องใช้โฟลเดอร์ว่าง โปรดลบหรือย้ายแฟ้มในโฟลเดอร์นี้ หรือเลือกโฟลเดอร์อื่น");
}

// ok is false when the file cannot be opened or read through; the digest is then ignored by the
// caller.
QByteArray fileDigest(const QString& path, bool& ok) {
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    if (!ok)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    ok = hash.addData(&f);
    return hash.result();
}

// Copies a file and reads the copy back; true only when both hold the same bytes.
bool copyVerified(const QString& source, const QString& target) {
    // The old target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    bool okSource = false;
    bool okTarget = false;
    const QByteArray a = fileDigest(source, okSource);
    const QByteArray b = fileDigest(target, okTarget);
    return okSource && okTarget && a == b;
}

// The columns a backup reads of a table: "*", or on MariaDB, where the table has FLOAT columns, every
// column by name with each FLOAT widened to DOUBLE. The server writes a FLOAT's text with six
// digits only; the DOUBLE it widens to is the stored value exactly, and a FLOAT column takes it back
// unchanged.
QString BackupColumns(TSQLConnection& conn, const QString& table) {
    if (conn.DriverKind() != TDriverKind::MySql)
        return QStringLiteral("*");
    TSQLQuery columns(&conn);
    columns.SetSQLText(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :T ORDER BY ORDINAL_POSITION"));
    columns.ParamByName(QStringLiteral("T")).SetAsString(table);
    columns.Open();
    QStringList list;
    bool widened = false;
    for (; !columns.Eof(); columns.Next()) {
        const QString name = MariaQuotedName(columns.Fields(0).AsString());
        if (columns.Fields(1).AsString().compare(QStringLiteral("float"), Qt::CaseInsensitive) == 0) {
            list << name + QStringLiteral(" + 0E0 AS ") + name;
            widened = true;
        } else {
            list << name;
        }
    }
    // Without a FLOAT column the plain * is kept, so other tables are read unchanged.
    return widened ? list.join(QStringLiteral(", ")) : QStringLiteral("*");
}

} // namespace

std::int32_t TBackupMedia::DriveType(const QString& folder) {
    return GetDriveTypeE(folder);
}

std::int64_t TBackupMedia::FreeSpace(const QString& folder) {
    const QStorageInfo info(folder);
    // An invalid path reports 0 free bytes, which makes any non-empty file look too big for the
    // disk.
    return info.isValid() ? info.bytesAvailable() : 0;
}

TBackupMedia* SetBackupMedia(TBackupMedia* media) {
    // The default media is reported as nullptr, so passing the result back restores the default; a
    // null argument also selects the default.
    TBackupMedia* old = currentMedia == &theMedia ? nullptr : currentMedia;
    currentMedia = media ? media : &theMedia;
    return old;
}

TBackupMedia& BackupMedia() {
    return *currentMedia;
}

QString BackupFolderOf(const QString& folder) {
    QString f = QString(folder).replace(u'\\', u'/');
    // Backslashes become slashes and one trailing slash is added, so "D:\bk" gives "D:/bk/"; an
    // empty folder stays empty.
    if (!f.isEmpty() && !f.endsWith(u'/'))
        f += u'/';
    return f;
}

void ShowFileCreationError(const QString& fileName, int code) {
    MessageDlg(Format(QStringLiteral("พบข้อผิดพลาดขณะทำการสร้างแฟ้ม %s"), {QFileInfo(fileName).fileName()}) +
                   kCrLf + Format(QStringLiteral("รหัสผิดพลาด %d"), {code}),
               mtError, mbOK);
}

bool CreateEmptyFile(const QString& path, int& code) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        code = static_cast<int>(f.error());
        return false;
    }
    f.close();
    code = 0;
    // Success also needs a regular file at the path afterwards; in that failing case code stays 0.
    return QFileInfo(path).isFile();
}

TZuvelBackup::TZuvelBackup(QWidget* owner, TSQLConnection* connection)
    : m_owner(owner), m_connection(connection) {}

TZuvelBackup::~TZuvelBackup() = default;

TSQLConnection& TZuvelBackup::reader() const {
    // Reads go to the snapshot's session while one exists, else to the caller's connection.
    return m_snapshot ? m_snapshot->Reader() : *m_connection;
}

void TZuvelBackup::log(const QString& text) const {
    TZuvelDbLog::WriteLogFile(nullptr, ZuvelDataBaseName, ZuvelAliasName, ZuvelUserName, text);
}

bool TZuvelBackup::PerformBackup(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                                 bool SkipMissingTable, bool SkipNoBlob, bool NoDiskPrompt) {
    const QString folder = BackupFolderOf(Folder);
    // A restore at work on this database is waited for; one cut off may still owe its tables
    // their triggers.
    try {
        AwaitRestore(*m_connection);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
    // Only a removable drive takes the spanning route; every other drive type is written directly.
    if (BackupMedia().DriveType(folder) != DRIVE_REMOVABLE)
        return ActualBackup(Prefix, CommandIni, folder, SkipMissingTable, SkipNoBlob, NoDiskPrompt);

    // Spanning: a complete set in a temporary folder first, then file by file onto the disks.
    const QString temp =
        BackupFolderOf(TZuvelWin32::GetZuvelTempFileName(TZuvelWin32::GetWindowsTempPath(), {}));
    if (!QDir().mkpath(temp))
        throw EInOutError(0, Format(QStringLiteral("ไม่สามารถสร้าง Directory %s"), {temp}));
    // The temporary set is built with m_storeDirectory false, so ActualBackup neither syncs it nor
    // stores the folder in the registry. NoDiskPrompt true keeps it from asking for a disk, and
    // the flag returns to true before the copy.
    m_storeDirectory = false;
    const bool built = ActualBackup(Prefix, CommandIni, temp, SkipMissingTable, SkipNoBlob, true);
    m_storeDirectory = true;
    bool result = false;
    if (built)
        result = copyToDisks(temp, folder);
    // The temporary folder is deleted whatever the copy's outcome.
    DeleteDir(temp, QStringLiteral("*.*"), true);
    if (result)
        MyZuvelRegistry->WriteRegistryString({}, QStringLiteral("SaveConfig"),
                                             QStringLiteral("BackupDirectory"), Folder);
    return result;
}

bool TZuvelBackup::copyToDisks(const QString& temp, const QString& folder) {
    std::int32_t diskNo = 1;
    // The first disk's marker is written here, leaving diskNo at 2 before any file is copied.
    if (!PrepareNextDisk(folder, diskNo))
        return false;
    auto failOnDisk = [&](const QString& message) {
        int code = 0;
        CreateEmptyFile(folder + kBackupErrFile, code);
        MessageDlg(QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล") + kCrLf + message, mtError, mbOK);
        log(QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล ") + message);
        return false;
    };
    if (!copyVerified(temp + kBackupInfoFile, folder + kBackupInfoFile))
        return failOnDisk(Format(QStringLiteral("พบข้อผิดพลาดขณะทำการสร้างแฟ้ม %s"), {kBackupInfoFile}));

    m_progress = std::make_unique<TfmShowProgress>(m_owner);
    fmShowProgress = m_progress.get();
    m_progress->PutMaxProgress(static_cast<std::int32_t>(m_writtenFiles.size()));
    m_progress->PutFormCaption(QStringLiteral("สำเนาข้อมูล"));
    m_progress->Show();
    bool result = true;
    // onDisk lists the files on the current disk that still need syncing; it starts with the info
    // file and disk 1's marker.
    QStringList onDisk{folder + kBackupInfoFile, folder + BackupDiskMarker(1)};
    QString syncError;
    for (const QString& file : m_writtenFiles) {
        const QString name = QFileInfo(file).fileName();
        m_progress->PutLabel(Format(QStringLiteral("กำลังสำเนาแฟ้ม %s ......."), {name}));
        const std::int64_t size = QFileInfo(file).size();
        // When the next file does not fit, the current disk is synced, the next one is asked for
        // and marked, and the file must then fit on that empty disk or the backup stops.
        if (size > BackupMedia().FreeSpace(folder)) {
            // The full disk is on the disk before it is taken out.
            if (!syncSet(onDisk, folder, syncError)) {
                result = failOnDisk(syncError);
                break;
            }
            if (!PrepareNextDisk(folder, diskNo)) {
                result = failOnDisk(QStringLiteral("ยกเลิกการสำเนาข้อมูล ข้อมูลสำเนาไม่ครบชุด"));
                break;
            }
            // PrepareNextDisk has already advanced diskNo past the new disk, so diskNo - 1 names
            // the marker just written.
            onDisk = {folder + BackupDiskMarker(diskNo - 1)};
            if (size > BackupMedia().FreeSpace(folder)) {
                result = failOnDisk(Format(QStringLiteral("แฟ้ม %s มีขนาดใหญ่กว่าเนื้อที่ว่างของดิสก์"), {name}));
                break;
            }
        }
        if (!copyVerified(file, folder + name)) {
            result = failOnDisk(Format(QStringLiteral("สำเนาแฟ้ม %s ลงดิสก์ไม่สำเร็จ"), {name}));
            break;
        }
        onDisk.append(folder + name);
        m_progress->NextStep();
    }
    // The last disk is synced before its end marker is created, and the marker is synced on its
    // own; a marker that cannot be synced is removed again.
    if (result && !syncSet(onDisk, folder, syncError))
        result = failOnDisk(syncError);
    if (result) {
        int code = 0;
        if (!CreateEmptyFile(folder + kBackupEndFile, code)) {
            ShowFileCreationError(kBackupEndFile, code);
            result = false;
        } else if (!syncSet({folder + kBackupEndFile}, folder, syncError)) {
            QFile::remove(folder + kBackupEndFile);
            result = failOnDisk(syncError);
        } else {
            MessageDlg(QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"), mtInformation, mbOK);
        }
    }
    m_progress->Hide();
    m_progress.reset();
    return result;
}

bool TZuvelBackup::PrepareNextDisk(const QString& Folder, std::int32_t& DiskNo) {
    for (;;) {
        // Loops until a disk takes its marker or the operator cancels; on success DiskNo moves to
        // the next disk's number.
        if (!askForEmptyDisk(DiskNo, Folder))
            return false;
        int code = 0;
        const QString marker = Folder + BackupDiskMarker(DiskNo);
        if (CreateEmptyFile(marker, code)) {
            ++DiskNo;
            return true;
        }
        // The disk cannot take its marker: ask for a disk again.
        ShowFileCreationError(marker, code);
    }
}

bool TZuvelBackup::ActualBackup(const QString& Prefix, const QString& CommandIni, const QString& Folder,
                                bool SkipMissingTable, bool SkipNoBlob, bool NoDiskPrompt) {
    const QString folder = BackupFolderOf(Folder);
    log(Format(QStringLiteral("ทำการสำเนาข้อมูลลง %s"), {folder}));
    const TCommandIni ini(CommandIni);
    QStringList tables = ini.UserTables(Prefix);
    // Tables listed under SkipNoBlob are dropped from the list before any is read.
    if (SkipNoBlob)
        for (const QString& t : ini.SkipNoBlob(Prefix))
            TZuvelStrList::RemoveFromList(tables, t, Qt::CaseSensitive);

    // Without disk prompts the folder must already be empty; the message says what is in it.
    if (NoDiskPrompt && folderHasFiles(folder)) {
        const QString text = folderNotEmptyText(folder);
        log(text);
        MessageDlg(text, mtError, mbOK);
        return false;
    }
    if (!NoDiskPrompt && !askForEmptyDisk(1, folder))
        return false;

    std::int32_t diskNo = 1;
    int code = 0;
    if (!CreateEmptyFile(folder + BackupDiskMarker(diskNo), code)) {
        ShowFileCreationError(BackupDiskMarker(diskNo), code);
        return false;
    }
    // Disk 1 is marked here; 2 is the number carried into DoBackup.
    diskNo = 2;

    const QString iniName = folder + kBackupInfoFile;
    QString message;
    bool result = true;
    {
        // The info file is built in memory and saved once, after all its keys are set.
        IniDocument info;
        info.Set(kBackupInfoSection, QStringLiteral("DataBaseName"), ZuvelDataBaseName);
        info.Set(kBackupInfoSection, QStringLiteral("ProgramVersion"),
                 MyZuvelRegistry->ReadVersionInfo(QStringLiteral("ProductVersion"), {}));
        info.Set(kBackupInfoSection, QStringLiteral("ThaiCompanyName"), ThaiCompanyName);
        info.Set(kBackupInfoSection, QStringLiteral("EnglishCompanyName"), EngCompanyName);
        info.Set(kBackupInfoSection, QStringLiteral("UserName"), ZuvelUserName);
        info.Set(kBackupInfoSection, QStringLiteral("BackupDate"),
                 ZuvelDate->ShowDate(zv::Date(), static_cast<std::uint16_t>(YearBase)));
        info.Set(kBackupInfoSection, QStringLiteral("BackupTime"),
                 FormatDateTime(FormatSettings().LongTimeFormat, Now()));
        info.Set(kBackupInfoSection, QStringLiteral("DataID"), GetGuid());
        try {
            // The data stamp is written only when ZUVELSYNC exists. An error here fails the
            // backup, but the progress window and table loop still run with result false.
            if (ExistTable(*m_connection, QStringLiteral("ZUVELSYNC")))
                info.Set(kBackupInfoSection, QStringLiteral("DataStamp"), SQLNextRpl(*m_connection));
        } catch (const std::exception& e) {
            result = false;
            message = QString::fromUtf8(e.what());
        }
        QString error;
        // The info file is saved only when nothing failed before.
        if (result && !info.Save(iniName, error)) {
            result = false;
            message =
                Format(QStringLiteral("พบข้อผิดพลาดขณะทำการสร้างแฟ้ม %s"), {kBackupInfoFile}) + kCrLf + error;
        }
    }

    // Each packet file goes on the disk as soon as it is finished, while the next are written.
    m_output = std::make_unique<zvmaint::TSetOutput>(m_storeDirectory);
    m_progress = std::make_unique<TfmShowProgress>(m_owner);
    fmShowProgress = m_progress.get();
    m_progress->PutMaxProgress(static_cast<std::int32_t>(tables.size()));
    m_progress->PutFormCaption(QStringLiteral("สำเนาข้อมูล"));
    m_progress->Show();
    // Every table is read as the database stood at one moment.
    if (result) {
        try {
            // The snapshot is opened only when the info file was written, and it covers the listed
            // tables.
            m_snapshot = std::make_unique<zvmaint::TReadSnapshot>(*m_connection, tables);
        } catch (const std::exception& e) {
            result = false;
            message = QString::fromUtf8(e.what());
        }
    }
    // Every table is visited even after a failure, so the progress bar reaches its end; DoBackup
    // does no work once result is false.
    for (const QString& table : tables) {
        const QString key = ini.KeyName(table);
        // An empty key name sends the table to the scan without windows.
        result = DoBackup(folder, table, key, result, diskNo, message, SkipMissingTable);
    }
    // The snapshot's sessions are released before the set is synced.
    m_snapshot.reset();

    // The set reaches the disk as a whole before its end marker is written, and the marker after
    // it, so a crash never leaves a set that looks complete.
    if (result && m_storeDirectory)
        result = syncSet(QStringList(m_writtenFiles) << iniName << folder + BackupDiskMarker(1), folder,
                         message, m_output.get());
    m_output.reset();
    if (result) {
        if (!CreateEmptyFile(folder + kBackupEndFile, code)) {
            ShowFileCreationError(kBackupEndFile, code);
            result = false;
        } else if (m_storeDirectory && !syncSet({folder + kBackupEndFile}, folder, message)) {
            QFile::remove(folder + kBackupEndFile);
            result = false;
            MessageDlg(QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล") + kCrLf + message, mtError, mbOK);
        } else {
            if (!NoDiskPrompt)
                MessageDlg(QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"), mtInformation, mbOK);
            log(QStringLiteral("สำเนาข้อมูลเรียบร้อยแล้ว"));
            if (m_storeDirectory)
                MyZuvelRegistry->WriteRegistryString({}, QStringLiteral("SaveConfig"),
                                                     QStringLiteral("BackupDirectory"), Folder);
        }
    } else {
        const QString text =
            QStringLiteral("พบข้อผิดพลาดขณะทำการสำเนาข้อมูล") + kCrLf + Format(QStringLiteral("%s"), {message});
        log(text);
        // The error marker flags the set as failed. When even the marker cannot be created, that
        // creation error is shown instead of the backup's message.
        if (!CreateEmptyFile(folder + kBackupErrFile, code))
            ShowFileCreationError(kBackupErrFile, code);
        else
            MessageDlg(text, mtError, mbOK);
    }
    m_progress->Hide();
    m_progress.reset();
    return result;
}

bool TZuvelBackup::DoBackup(const QString& Folder, const QString& Table, const QString& KeyName,
                            bool Continue, std::int32_t& DiskNo, QString& Message, bool SkipMissingTable) {
    (void)DiskNo;
    m_progress->PutLabel(Format(QStringLiteral("กำลังสำเนาแฟ้ม %s ......."), {Table}));
    // Continue false means an earlier table failed; only the progress step happens and false comes
    // back.
    bool result = Continue;
    auto writeCount = [&](std::int64_t count) {
        try {
            // The count goes into the info file under the table's name plus RecordCount, opened
            // anew for each table.
            TIniFile ini(Folder + kBackupInfoFile);
            ini.WriteString(kBackupInfoSection, Table + QStringLiteral("RecordCount"),
                            QString::number(count));
            return true;
        } catch (const std::exception& e) {
            Message = QString::fromUtf8(e.what());
            return false;
        }
    };
    if (Continue) {
        bool exists = false;
        try {
            // A name that is not a plain identifier is treated as a missing table, so it never
            // goes into SQL.
            exists = zvmaint::IsPlainIdentifier(Table) && ExistTable(reader(), Table);
        } catch (const std::exception& e) {
            Message = QString::fromUtf8(e.what());
            result = false;
        }
        if (result && exists) {
            // The counters restart per table, so file numbers begin at 1 for each table and the
            // row count covers this table only.
            m_fileCounter = 0;
            m_tableRows = 0;
            result = KeyName.isEmpty() ? CopyTableNoKey(Table, Folder, Message)
                                       : CopyTable(Table, KeyName, Folder, Message);
            // The count written is the rows the files hold, so a restore can check them.
            if (result)
                result = writeCount(m_tableRows);
        } else if (result) {
            log(Format(QStringLiteral("ไม่พบตาราง %s ระหว่างทำการสำเนาข้อมูล"), {Table}));
            // SkipMissingTable answers yes without a dialog; a skipped table records a row count
            // of 0.
            const bool skip =
                SkipMissingTable || MessageDlg(Format(QStringLiteral("ไม่พบตาราง %s"), {Table}) + kCrLf +
                                                   QStringLiteral("ยังยืนยันทำการสำเนาต่อ ?"),
                                               mtWarning, mbYesNo) == mrYes;
            if (skip) {
                result = writeCount(0);
                log(Format(QStringLiteral("ทำการสำเนาต่อโดยข้ามการสำเนาแฟ้ม %s"), {Table}));
            } else {
                result = false;
                Message = Format(QStringLiteral("การสำเนายกเลิกเนื่องจากไม่พบแฟ้ม %s"), {Table});
                log(Message);
            }
        }
    }
    m_progress->NextStep();
    return result;
}

std::int64_t TZuvelBackup::writeQuery(TSQLQuery& query, const QString& table, const QString& folder,
                                      std::int64_t maxRows) {
    // The file joins m_writtenFiles for the final sync and for the disk copy in copyToDisks.
    const QString file = BackupTableFile(folder, table, m_fileCounter + 1);
    // A maxRows of -1 from CopyTable writes the whole window; CopyTableNoKey passes its packet
    // size and calls again until the query is at its end.
    const std::int64_t rows = m_output->WritePacket(query, zvmaint::PacketFieldsOf(query), file, maxRows);
    ++m_fileCounter;
    m_tableRows += rows;
    m_writtenFiles.append(file);
    return rows;
}

bool TZuvelBackup::syncSet(const QStringList& files, const QString& folder, QString& message,
                           zvmaint::TSetOutput* output) {
    try {
        zvmaint::SyncToDisk(files, folder, output);
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
        return false;
    }
}

bool TZuvelBackup::CopyTable(const QString& Table, const QString& KeyName, const QString& Folder,
                             QString& Message) {
    try {
        if (!zvmaint::IsPlainIdentifier(Table) || !zvmaint::IsPlainIdentifier(KeyName))
            throw EDatabaseError(
                Format(QStringLiteral("Invalid table or key name: %s %s"), {Table, KeyName}));
        TSQLConnection& conn = reader();
        TSQLQuery range(&conn);
        range.SetSQLText(Format(
            QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT, MIN(%s) AS MINKEY, MAX(%s) AS MAXKEY FROM %s"),
            {KeyName, KeyName, Table}));
        range.Open();
        const std::int64_t count = range.FieldByName(QStringLiteral("RECORDCOUNT")).AsLargeInt();
        // MIN and MAX are NULL when every key is NULL; anyKey then skips the windows, and only the
        // NULL-key rows are written.
        const bool anyKey = !range.FieldByName(QStringLiteral("MINKEY")).IsNull();
        const std::int64_t minKey = range.FieldByName(QStringLiteral("MINKEY")).AsLargeInt();
        const std::int64_t maxKey = range.FieldByName(QStringLiteral("MAXKEY")).AsLargeInt();
        range.Close();
        // An empty table writes no file, and its count stays 0.
        if (count == 0)
            return true;

        const QString columns = BackupColumns(conn, Table);
        TSQLQuery nulls(&conn);
        nulls.SetSQLText(
            Format(QStringLiteral("SELECT %s FROM %s WHERE %s IS NULL"), {columns, Table, KeyName}));
        nulls.Open();
        // The window width in key values is 1000 when the rows hold a blob field, else 5000,
        // judged from the NULL-key query's fields.
        const std::int64_t size = zvmaint::HasBlobField(zvmaint::PacketFieldsOf(nulls)) ? 1000 : 5000;
        nulls.Close();

        if (anyKey) {
            // The windows are set up in key order and written in that order. While one is
            // written the next ones are already on their way from the server: on MariaDB two,
            // each on its own session of the backup's moment, so the server reads both at once;
            // elsewhere, or without a second session, one.
            TSQLConnection* const second = m_snapshot && count > size ? m_snapshot->Second() : nullptr;
            TSQLConnection* const sessions[2] = {&conn, second ? second : &conn};
            const std::size_t depth = second ? 2 : 1;
            // Window n is read by query n % 4 on session n % 2: the one written and those on
            // their way never share a query, nor two on their way a session.
            std::array<std::unique_ptr<TSQLQuery>, 4> queries;
            for (std::size_t i = 0; i < queries.size(); ++i)
                queries[i] = std::make_unique<TSQLQuery>(sessions[i % 2]);
            TSQLQuery next(&conn);
            next.SetSQLText(Format(QStringLiteral("SELECT MIN(%s) AS NEXTKEY FROM %s WHERE %s >= :K"),
                                   {KeyName, Table, KeyName}));
            const auto lastFrom = [&](std::int64_t from) {
                // The last window has no upper bound; it is chosen when from + size would overflow
                // or pass maxKey. With size 5000, minKey 1 and maxKey 12000, the windows are
                // [1,5001), [5001,10001), then from 10001 upward.
                return from > std::numeric_limits<std::int64_t>::max() - size || from + size > maxKey;
            };
            const auto windowSql = [&](std::int64_t from) {
                return lastFrom(from)
                           ? Format(QStringLiteral("SELECT %s FROM %s WHERE (%s >= %s)"),
                                    {columns, Table, KeyName, QString::number(from)})
                           : Format(QStringLiteral("SELECT %s FROM %s WHERE (%s >= %s) AND (%s < %s)"),
                                    {columns, Table, KeyName, QString::number(from), KeyName,
                                     QString::number(from + size)});
            };
            std::deque<TSQLQuery*> windows; // set up and not yet written, in key order
            std::size_t made = 0;           // windows set up so far
            std::int64_t k = minKey;        // where the next window to set up starts
            bool ended = false;             // the last window is set up
            const auto setUp = [&](bool ahead) {
                // Queries are reused in turn by set-up count, and Close drops an earlier window's
                // result before the new SQL is set.
                TSQLQuery& q = *queries[made++ % queries.size()];
                q.Close();
                q.SetSQLText(windowSql(k));
                // Only windows queued behind the one being written are sent ahead; the first
                // window and those after a gap are opened directly.
                if (ahead)
                    q.SendAhead();
                windows.push_back(&q);
                ended = lastFrom(k);
                if (!ended)
                    k += size;
            };
            setUp(false);
            while (!windows.empty()) {
                TSQLQuery& window = *windows.front();
                windows.pop_front();
                window.Open();
                const bool empty = window.Eof();
                if (!empty) {
                    // Read-ahead windows are queued only after the current window proved
                    // non-empty, so a run of empty windows sends no extra requests.
                    while (!ended && windows.size() < depth)
                        setUp(true);
                    writeQuery(window, Table, Folder, -1);
                }
                window.Close();
                // The gap search runs only when the queue is empty and more key range remains,
                // that is, right after an empty window.
                if (!windows.empty() || ended)
                    continue;
                // Sparse keys: after an empty window, go straight to the window of the next key.
                next.Close();
                next.ParamByName(QStringLiteral("K")).SetAsInteger(k);
                next.Open();
                const TSQLField& f = next.FieldByName(QStringLiteral("NEXTKEY"));
                // No key at or above k means no rows remain and the windows end.
                if (f.IsNull())
                    break;
                const std::int64_t nextKey = f.AsLargeInt();
                next.Close();
                if (nextKey > k)
                    k += (nextKey - k) / size * size;
                setUp(false);
            }
        }
        // Rows whose key is NULL fall in no window and go into one extra file after the windows.
        nulls.Open();
        if (!nulls.Eof())
            writeQuery(nulls, Table, Folder, -1);
        nulls.Close();
        return true;
    } catch (const std::exception& e) {
        Message = QString::fromUtf8(e.what());
        return false;
    }
}

bool TZuvelBackup::CopyTableNoKey(const QString& Table, const QString& Folder, QString& Message) {
    try {
        if (!zvmaint::IsPlainIdentifier(Table))
            throw EDatabaseError(Format(QStringLiteral("Invalid table name: %s"), {Table}));
        TSQLQuery query(&reader());
        query.SetSQLText(
            Format(QStringLiteral("SELECT %s FROM %s"), {BackupColumns(reader(), Table), Table}));
        query.Open();
        if (query.Eof())
            return true;
        const auto fields = zvmaint::PacketFieldsOf(query);
        // Packets hold 1000 rows with blobs, else 1300000 divided by the record size but at least
        // 10000. A record size of 100 gives 13000 rows, and one of 500 gives 10000.
        const std::int64_t packet =
            zvmaint::HasBlobField(fields)
                ? 1000
                : std::max<std::int64_t>(10000, 1300000 / zvmaint::RecordSizeOf(fields));
        // writeQuery is called until the query is at its end, each call putting up to packet rows
        // into a new file.
        while (!query.Eof())
            writeQuery(query, Table, Folder, packet);
        return true;
    } catch (const std::exception& e) {
        Message = QString::fromUtf8(e.what());
        return false;
    }
}
