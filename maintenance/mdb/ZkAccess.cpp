/*
 * Handles Access database housekeeping: it finds a file through the ODBC registry entries, zips
 * it, and compacts, repairs or creates it through an engine made by a process-wide factory.
 * Backup, CompactAccess and RepairAccess first compare the free space in the file's folder with
 * the file's size. The engine operations try class names from newest to oldest and show engine
 * exceptions in an error box instead of throwing them.
 */
#include "maintenance/mdb/ZkAccess.h"

#include "maintenance/backup/Backup.h"
#include "maintenance/zip/LinkZip.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"
#include "share/ZFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

using namespace zv;

namespace {

// This is a function-local static, so the factory exists before its first use; it stays empty
// until SetDbEngineFactory installs one.
TDbEngineFactory& engineFactory() {
    static TDbEngineFactory f;
    return f;
}

// The trailing slash is kept: "/data/a.mdb" gives "/data/", and a name without '/' gives an empty
// string.
QString folderOf(const QString& file) {
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash >= 0 ? file.left(slash + 1) : QString();
}

} // namespace

TDbEngineFactory SetDbEngineFactory(TDbEngineFactory factory) {
    TDbEngineFactory old = std::move(engineFactory());
    engineFactory() = std::move(factory);
    return old;
}

QString TZuvelAccess::ReadShareRegistryString(HKEY Root, const QString& Key, const QString& SubKey,
                                              const QString& ValueName, const QString& Default) {
    QString result;
    try {
        TRegistry reg(Root);
        // The key is opened as \Key\SubKey. A missing key, an empty value and an exception all end
        // as Default.
        if (reg.OpenKeyReadOnly(u'\\' + Key + u'\\' + SubKey))
            result = reg.ReadString(ValueName);
    } catch (const std::exception&) {
        result.clear();
    }
    return result.isEmpty() ? Default : result;
}

QString TZuvelAccess::GetMDBName(const QString& Alias) {
    // An alias naming another key is no alias.
    if (Alias.isEmpty() || Alias.contains(u'\\'))
        return {};
    const QString key = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI");
    QString name = ReadShareRegistryString(HKEY_LOCAL_MACHINE, key, Alias, QStringLiteral("DBQ"), {});
    if (name.isEmpty())
        name = ReadShareRegistryString(HKEY_CURRENT_USER, key, Alias, QStringLiteral("DBQ"), {});
    return name;
}

std::int64_t TZuvelAccess::GetFileSize(const QString& FileName) {
    QFile f(FileName);
    // Opening the file read-only is the readability test. The QFile error code becomes both the
    // exception's code and its message.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(static_cast<int>(f.error()),
                          Format(QStringLiteral("I/O error %d"), {static_cast<int>(f.error())}));
    return f.size();
}

bool TZuvelAccess::enoughSpace(const QString& file, const QString& message) {
    // GetFileSize throws when the file cannot be opened, so an unreadable file leaves this method
    // as EInOutError rather than false.
    if (BackupMedia().FreeSpace(folderOf(file)) < GetFileSize(file)) {
        MessageDlg(Format(message, {file}), mtError, mbOK);
        return false;
    }
    return true;
}

bool TZuvelAccess::Backup(const QString& DatabaseFile, QString& ZipName, const QString& Comment) {
    // The archive goes into a folder named after the file without its extension, so "/data/a.mdb"
    // gives "/data/a/<timestamp>.Zip". Two backups in the same second get the same name.
    const QString folder = FileNameWoExt(DatabaseFile);
    ZipName = Format(QStringLiteral("%s/%s.Zip"),
                     {folder, FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Now())});
    if (!enoughSpace(DatabaseFile, QStringLiteral("เนื้อที่ไม่เพียงพอที่จะสำเนาแฟ้ม %s")))
        return false;
    if (!QDir().mkpath(folder)) {
        MessageDlg(Format(QStringLiteral("ไม่สามารถสร้าง Directory %s"), {folder}), mtError, mbOK);
        return false;
    }
    // The archive is written beside and renamed over an older one only when complete.
    ExecZipFileListWComment(QStringList{DatabaseFile}, ZipName, Comment);
    // Success is judged only by the archive existing afterwards; the zip call's own outcome is not
    // checked.
    return QFileInfo(ZipName).isFile();
}

bool TZuvelAccess::SetupDbEngine(const QString& ClassName, std::unique_ptr<TDbEngine>& Engine) {
    // Engine is cleared first, so a missing factory, or one that returns nullptr, leaves it empty
    // and the result false.
    Engine.reset();
    if (engineFactory())
        Engine = engineFactory()(ClassName);
    return Engine != nullptr;
}

bool TZuvelAccess::OpenDbEngine(std::unique_ptr<TDbEngine>& Engine, QString& ClassName) {
    // The names are tried in this order. The first class the factory can make wins, and its name
    // is returned so RepairAccess can test it.
    for (const char* name : {"DAO.DBEngine.36", "DAO.DBEngine.35", "DAO.DBEngine"})
        if (SetupDbEngine(QString::fromLatin1(name), Engine)) {
            ClassName = QString::fromLatin1(name);
            return true;
        }
    return false;
}

bool TZuvelAccess::CompactAccess(const QString& DatabaseFile) {
    if (!enoughSpace(DatabaseFile, QStringLiteral("เนื้อที่ไม่เพียงพอที่จะกระชับแฟ้ม %s")))
        return false;
    std::unique_ptr<TDbEngine> engine;
    QString className;
    if (!OpenDbEngine(engine, className))
        return false;
    // A name of our own beside the database, so the final rename stays on one file system.
    QString temp;
    {
        // The block ends before compacting, so only the reserved name is left. If open fails, temp
        // stays empty and the try below reports it.
        QTemporaryFile t(folderOf(DatabaseFile) + QStringLiteral("0000001XXXXXX.mdb"));
        if (t.open())
            temp = t.fileName(); // removed when t goes: the engine makes the file itself
    }
    bool result = false;
    try {
        if (temp.isEmpty())
            throw EInOutError(0, Format(QStringLiteral("ไม่สามารถสร้างแฟ้ม %s"), {folderOf(DatabaseFile)}));
        engine->CompactDatabase(DatabaseFile, temp);
        if (!QFileInfo(temp).isFile())
            throw EInOutError(0, Format(QStringLiteral("ไม่พบแฟ้ม %s"), {temp}));
        // One rename puts the compacted file in the database's place; on failure, errno becomes
        // the exception's code and message.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(DatabaseFile).constData()) !=
            0)
            throw EInOutError(errno, Format(QStringLiteral("I/O error %d"), {errno}));
        result = true;
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("พบข้อผิดพลาดขณะกระชับฐานข้อมูล") + QStringLiteral("\r\n") +
                       TZuvelApplication::ExceptionMessage(e),
                   mtError, mbOK);
    }
    // The engine is released before any leftover temporary file is removed, whether or not the
    // compact worked. After a successful rename, temp no longer exists.
    engine.reset();
    if (!temp.isEmpty() && QFileInfo::exists(temp))
        QFile::remove(temp);
    return result;
}

bool TZuvelAccess::RepairAccess(const QString& DatabaseFile) {
    if (!enoughSpace(DatabaseFile, QStringLiteral("เนื้อที่ไม่เพียงพอที่จะตรวจซ่อมแฟ้ม %s")))
        return false;
    std::unique_ptr<TDbEngine> engine;
    QString className;
    if (!OpenDbEngine(engine, className))
        return false;
    try {
        // With the 3.6 engine the repair call is skipped, and the method still returns true.
        if (className != QStringLiteral("DAO.DBEngine.36"))
            engine->RepairDatabase(DatabaseFile);
        return true;
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("พบข้อผิดพลาดขณะซ่อมฐานข้อมูล") + QStringLiteral("\r\n") +
                       TZuvelApplication::ExceptionMessage(e),
                   mtError, mbOK);
        return false;
    }
}

bool TZuvelAccess::CreateAccess(const QString& DatabaseFile) {
    std::unique_ptr<TDbEngine> engine;
    QString className;
    if (!OpenDbEngine(engine, className))
        return false;
    try {
        // The locale string and the option value 32 are passed through unchanged. Success also
        // requires the file to exist afterwards.
        engine->CreateDatabase(DatabaseFile, QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0"), 32);
        return QFileInfo(DatabaseFile).isFile();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("พบข้อผิดพลาดขณะสร้างฐานข้อมูล") + QStringLiteral("\r\n") +
                       TZuvelApplication::ExceptionMessage(e),
                   mtError, mbOK);
        return false;
    }
}
