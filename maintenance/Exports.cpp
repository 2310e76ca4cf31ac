/*
 * C-linkage entry points that a host program calls to back up or restore a database and to work on
 * Access database files. The backup and restore calls first copy the names they are given into
 * process-wide globals. They then build a TZuvelBackup or TZuvelRestore on the caller's connection
 * for that one call. Each Access call builds a temporary TZuvelAccess. Work runs inside guarded,
 * so an exception becomes an error dialog and a false result instead of crossing the C boundary.
 */
#include "maintenance/Exports.h"

#include "maintenance/ZShCmpny.h"
#include "maintenance/backup/Backup.h"
#include "maintenance/mdb/ZipMdb.h"
#include "maintenance/mdb/ZkAccess.h"
#include "maintenance/restore/Restore.h"
#include "share/ZShData.h"

#include "platform/dialogs/Dialogs.h"

#include <algorithm>

namespace {

// Writes the shared globals that the backup and restore code reads later, in log lines and the
// info file, so it must run before either object is built. Each call overwrites whatever an
// earlier call left.
void setGlobals(const QString& dataBaseName, const QString& aliasName, const QString& tradeName,
                const QString& userName, const QString& thai, const QString& eng) {
    ZuvelDataBaseName = dataBaseName;
    ZuvelAliasName = aliasName;
    ZuvelAliasTradeName = tradeName;
    ZuvelUserName = userName;
    ThaiCompanyName = thai;
    EngCompanyName = eng;
}

// Runs an operation; an exception is shown and gives false, so none leaves an export.
template <typename F> bool guarded(F f) {
    try {
        return f();
    } catch (const std::exception& e) {
        zv::MessageDlg(QString::fromUtf8(e.what()), zv::mtError, zv::mbOK);
        return false;
    }
}

} // namespace

extern "C" {

bool ExecZuvelBackup(zv::TSQLConnection* Conn, const QString& DataBaseName, const QString& AliasName,
                     const QString& AliasTradeName, const QString& UserName, const QString& ThaiName,
                     const QString& EngName, const QString& Prefix, const QString& CommandIni,
                     const QString& Folder, bool SkipMissingTable, bool SkipNoBlob, bool NoDiskPrompt) {
    // A null connection returns false before any global is touched.
    if (!Conn)
        return false;
    setGlobals(DataBaseName, AliasName, AliasTradeName, UserName, ThaiName, EngName);
    return guarded([&] {
        // The backup gets no owner widget, so its progress window has no parent.
        TZuvelBackup backup(nullptr, Conn);
        return backup.PerformBackup(Prefix, CommandIni, Folder, SkipMissingTable, SkipNoBlob, NoDiskPrompt);
    });
}

bool ExecZuvelRestore(zv::TSQLConnection* Conn, const QString& DataBaseName, const QString& AliasName,
                      const QString& AliasTradeName, const QString& UserName, const QString& ThaiName,
                      const QString& EngName, const QString& Prefix, const QString& CommandIni,
                      const QString& Folder, std::int32_t Mode, QString& Message) {
    // As for the backup, a null connection ends the call before the globals change.
    if (!Conn)
        return false;
    setGlobals(DataBaseName, AliasName, AliasTradeName, UserName, ThaiName, EngName);
    return guarded([&] {
        TZuvelRestore restore(nullptr, Conn);
        return restore.PerformRestore(Prefix, CommandIni, Folder, Mode, Message);
    });
}

const char16_t* ExecMDBName(const QString& AliasName) {
    // thread_local keeps the text alive after return, so the pointer stays valid until this thread
    // calls again; each thread has its own copy.
    thread_local QString result;
    result = TZuvelAccess().GetMDBName(AliasName);
    return reinterpret_cast<const char16_t*>(result.utf16());
}

bool ExecCompactMDB(const QString& DatabaseFile) {
    // Each Access call returns what the TZuvelAccess method returns, or false after the exception
    // is shown.
    return guarded([&] { return TZuvelAccess().CompactAccess(DatabaseFile); });
}

bool ExecRepairMDB(const QString& DatabaseFile) {
    return guarded([&] { return TZuvelAccess().RepairAccess(DatabaseFile); });
}

bool ExecCreateMDB(const QString& DatabaseFile) {
    return guarded([&] { return TZuvelAccess().CreateAccess(DatabaseFile); });
}

bool ExecBackupMDBByAliasName(const QString& AliasName) {
    // Forwards the alias unchanged to ExecBackupMDB.
    return ExecBackupMDB(AliasName);
}

bool ExecBackupMDBByMDBName(const QString& CompanyName, const QString& DatabaseFile, char16_t* ZipName) {
    QString zipName;
    if (!BackupMDBByMDBName(CompanyName, DatabaseFile, zipName))
        return false;
    // A null ZipName still gives true when the zip succeeded; only the name is not handed back.
    if (ZipName) {
        // A name of 200 units is cut to 128 and the zero goes at index 128; a name of 20 units is
        // copied whole with the zero at index 20.
        const qsizetype n = std::min<qsizetype>(zipName.size(), 128);
        std::copy_n(reinterpret_cast<const char16_t*>(zipName.utf16()), n, ZipName);
        ZipName[n] = u'\0';
    }
    return true;
}
}
