/*
 * Gives file and folder services on a POSIX system through Qt: wildcard listing, counting,
 * copying, deleting and pruning of trees, path splitting, mount-based drive types, file size and
 * time, and raw printing. findEntries reads one folder and keeps the names MatchesMask takes.
 * MatchesMask uses a case-free wildcardMatch that also takes names without an extension for a
 * trailing ".*". walkEntries drops dot-named entries, and the tree walks recurse on it with "*.*"
 * in subfolders. Folder arguments are joined to names directly, so they must end with "/".
 * GetDriveTypeE finds the mount of a path, and DriveTypeOfMount maps its file system and device to
 * a DRIVE_* code.
 */
#include "share/ZFiles.h"

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/print/RawPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

// folder is true only for a real directory; a link to one is a file.
struct Entry {
    QString name;
    bool folder = false;
};

// "folder/mask" split at its last "/".
void splitSearch(const QString& search, QString& folder, QString& mask) {
    const qsizetype slash = search.lastIndexOf(u'/');
    folder = slash >= 0 ? search.left(slash + 1) : QString();
    mask = slash >= 0 ? search.mid(slash + 1) : search;
}

// The entries of "folder + mask" as a find-first/find-next search gives them: names without
// case in order; a symbolic link counts as a file, so walks never leave the tree.
std::vector<Entry> findEntries(const QString& search, bool withDotEntries) {
    QString folder, mask;
    splitSearch(search, folder, mask);
    std::vector<Entry> entries;
    // An empty folder part means the current directory. A folder that does not exist gives no
    // entries and no error.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!dir.exists())
        return entries;
    // Hidden and system entries are always read, so GetFileName and walkEntries decide about dot
    // names themselves.
    QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System;
    if (!withDotEntries)
        filters |= QDir::NoDotAndDotDot;
    const QFileInfoList list = dir.entryInfoList(filters, QDir::Name | QDir::IgnoreCase | QDir::DirsFirst);
    for (const QFileInfo& info : list) {
        const QString name = info.fileName();
        if (!zfiles_detail::MatchesMask(name, mask))
            continue;
        entries.push_back({name, info.isDir() && !info.isSymLink()});
    }
    return entries;
}

// Walks skip every entry whose name begins with ".".
std::vector<Entry> walkEntries(const QString& search) {
    std::vector<Entry> entries = findEntries(search, false);
    std::erase_if(entries, [](const Entry& e) { return e.name.startsWith(u'.'); });
    return entries;
}

// MatchesMask takes every name with this mask, with or without a ".".
const QString AllFiles = QStringLiteral("*.*");
constexpr qint64 PrintBlockSize = 16384;

// Matches name from position n against mask from position m. "?" takes any one character, and
// other characters compare after toUpper. A run of "*" is collapsed, and the rest of the mask is
// then tried at every later name position. Example: "*.txt" vs "a.TXT" fails at position 0 and
// matches at position 1.
bool wildcardMatch(const QString& name, qsizetype n, const QString& mask, qsizetype m) {
    while (m < mask.size()) {
        const QChar c = mask.at(m);
        if (c == u'*') {
            while (m < mask.size() && mask.at(m) == u'*')
                ++m;
            if (m == mask.size())
                return true;
            for (qsizetype i = n; i <= name.size(); ++i) {
                if (wildcardMatch(name, i, mask, m))
                    return true;
            }
            return false;
        }
        if (n >= name.size())
            return false;
        if (c != u'?' && c.toUpper() != name.at(n).toUpper())
            return false;
        ++n;
        ++m;
    }
    return n == name.size();
}

QString withSlash(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// The file name part (after the last "/").
qsizetype nameStart(const QString& path) {
    // With no "/", lastIndexOf gives -1, so the name starts at 0.
    return path.lastIndexOf(u'/') + 1;
}

// Position of the extension's "." in the file name part; -1 when there is none.
qsizetype extensionDot(const QString& path) {
    // A "." in a folder part is ignored. Example: "/a.d/b" → -1; "/a/b.tar.gz" → position of the
    // last ".".
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= nameStart(path) ? dot : -1;
}

} // namespace

namespace zfiles_detail {

// An empty mask takes no name. Example: "README" fails "*.*" directly, then matches the mask "*"
// left after the ".*" is cut off.
bool MatchesMask(const QString& name, const QString& mask) {
    if (mask.isEmpty())
        return false;
    if (wildcardMatch(name, 0, mask, 0))
        return true;
    // As on Windows, a trailing ".*" also takes names without an extension ("*.*" takes all).
    if (mask.endsWith(QStringLiteral(".*")) && !name.contains(u'.'))
        return wildcardMatch(name, 0, mask.left(mask.size() - 2), 0);
    return false;
}

// The order of checks decides the code: network file systems first, then optical, RAM-backed, then
// the sysfs removable flag. Everything else is DRIVE_FIXED. Example: "/dev/sr0" gives "sr0" →
// DRIVE_CDROM.
std::int32_t DriveTypeOfMount(const QByteArray& fileSystemType, const QByteArray& device) {
    const QByteArray type = fileSystemType.toLower();
    if (type.startsWith("nfs") || type == "cifs" || type.startsWith("smb"))
        return DRIVE_REMOTE;
    const QByteArray deviceName = device.mid(device.lastIndexOf('/') + 1);
    if (type == "iso9660" || type == "udf" || (device.startsWith("/dev/") && deviceName.startsWith("sr")))
        return DRIVE_CDROM;
    if (type == "tmpfs" || type == "ramfs")
        return DRIVE_RAMDISK;
    if (device.startsWith("/dev/") && !deviceName.isEmpty()) {
        // A partition's removable flag sits with its disk, one folder up.
        QString block = QFileInfo(QStringLiteral("/sys/class/block/") + QString::fromLocal8Bit(deviceName))
                            .canonicalFilePath();
        if (!block.isEmpty()) {
            if (QFileInfo::exists(block + QStringLiteral("/partition")))
                block = QFileInfo(block).path();
            QFile removable(block + QStringLiteral("/removable"));
            if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
                return DRIVE_REMOVABLE;
        }
    }
    return DRIVE_FIXED;
}

} // namespace zfiles_detail

// The list is cleared first. Folders, and "." and "..", are listed only with faDirectory. Other
// names beginning with "." need faHidden.
void GetFileName(const QString& searchMask, std::int32_t attributes, QStringList& list) {
    list.clear();
    for (const Entry& e : findEntries(searchMask, (attributes & faDirectory) != 0)) {
        if (e.folder && !(attributes & faDirectory))
            continue;
        const bool dotEntry = e.name == u"." || e.name == u"..";
        if (!dotEntry && e.name.startsWith(u'.') && !(attributes & faHidden))
            continue;
        list << e.name;
    }
}

// Recursion is depth first: each subfolder's files come before the folder's own. Subfolders are
// found with "*.*", so fileMask applies inside each one, and every entry carries the full folder
// prefix.
void GetFileNames(const QString& folder, QStringList& list, const QString& fileMask, bool withSubDir) {
    if (withSubDir) {
        for (const Entry& e : walkEntries(folder + AllFiles)) {
            if (e.folder)
                GetFileNames(folder + e.name + u'/', list, fileMask, withSubDir);
        }
    }
    for (const Entry& e : walkEntries(folder + fileMask)) {
        if (!e.folder)
            list << folder + e.name;
    }
}

// Files matching mask are counted. A subfolder is entered only when its own name matches mask, and
// all its files are then counted with "*.*".
std::int32_t CountFileName(const QString& folder, const QString& mask, bool withSubDir) {
    std::int32_t count = 0;
    for (const Entry& e : walkEntries(folder + mask)) {
        if (!e.folder)
            ++count;
        else if (withSubDir)
            count += CountFileName(folder + e.name + u'/', AllFiles, true);
    }
    return count;
}

// Example: "/a/b.tar.gz" → "b.tar"; "/a/b" → "b".
QString ExtractFileNameOnly(const QString& path) {
    const QString name = path.mid(nameStart(path));
    const qsizetype dot = extensionDot(name);
    return dot >= 0 ? name.left(dot) : name;
}

// Example: "/a/b.tar.gz" → "/a/b.tar"; "/a.d/b" stays as it is.
QString FileNameWoExt(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot >= 0 ? path.left(dot) : path;
}

// Gives the folder above the file's folder. Example: "/a/b/c.txt" → "/a/b/" → "/a/b", last "/" at
// 2 → "/a/". A path with one level or none gives an empty string.
QString ParentPath(const QString& path) {
    QString folder = path.left(nameStart(path));
    if (folder.endsWith(u'/'))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash >= 0 ? path.left(slash + 1) : QString();
}

void CopyAllFiles(const QString& source, const QString& target) {
    CopyDir(source, target, AllFiles, false);
}

namespace {

// Copies into a temporary file beside the target and renames it over the target only when the
// whole file was copied. The copy keeps the source's permissions and last-write time.
bool copyOver(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    // Without this, QSaveFile may write straight into the target when it cannot create the
    // temporary file; with it, open fails and the target is untouched.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0 || (n > 0 && out.write(block.constData(), n) != n)) {
            // cancelWriting makes the following commit discard the temporary file and return
            // false, so the target stays as it was.
            out.cancelWriting();
            out.commit();
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.commit())
        return false;
    // Permissions and time are set after the rename. A failure in either is ignored and the copy
    // still counts as done.
    QFile::setPermissions(to, in.permissions());
    QFile copied(to);
    if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

} // namespace

// mkpath also creates missing parent folders. A subfolder is entered only when its name matches
// mask and withSubDir is set; inside it every file is copied.
void CopyDir(const QString& source, const QString& target, const QString& mask, bool withSubDir) {
    if (!QFileInfo(target).isDir())
        QDir().mkpath(target);
    for (const Entry& e : walkEntries(source + mask)) {
        if (e.folder) {
            if (withSubDir)
                CopyDir(source + e.name + u'/', target + e.name + u'/', AllFiles, true);
            continue;
        }
        // A failed copy is not reported; the old target then stays as it was.
        copyOver(source + e.name, target + e.name);
    }
}

// A folder that does not exist is a no-op. Files are removed without checking the result.
void DeleteDir(const QString& folder, const QString& mask, bool withSubDir) {
    if (!QFileInfo(folder).isDir())
        return;
    for (const Entry& e : walkEntries(folder + mask)) {
        const QString path = folder + e.name;
        if (e.folder) {
            if (withSubDir)
                DeleteDir(path + u'/', AllFiles, true);
            continue;
        }
        // Clear read-only; a link goes itself and leaves its target alone.
        if (!QFileInfo(path).isSymLink())
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
    // Only with withSubDir is the folder itself removed. rmdir fails when anything is left, such
    // as dot-named entries or names the mask skipped, and its errno is raised as EInOutError.
    if (withSubDir && ::rmdir(QFile::encodeName(folder).constData()) != 0) {
        const int code = errno;
        throw EInOutError(code, zv::Format(QStringLiteral("I/O error %d"), {code}));
    }
}

void DeleteDirContent(const QString& folder) {
    DeleteDir(folder, AllFiles, false);
}

// A missing folder counts as removed. Files not beginning with "." count against removal, and so
// does each subfolder that could not be removed. The result follows from that count alone; rmdir's
// own result is not checked.
bool RemoveEmptyDir(const QString& folder, bool withSubDir) {
    if (!QFileInfo(folder).isDir())
        return true;
    std::int32_t count = CountFileName(folder, AllFiles, false);
    if (withSubDir) {
        for (const Entry& e : walkEntries(folder + AllFiles)) {
            if (e.folder && !RemoveEmptyDir(folder + e.name + u'/', true))
                ++count;
        }
    }
    if (count != 0)
        return false;
    ::rmdir(QFile::encodeName(folder).constData());
    return true;
}

// An absolute name is returned unchanged. A relative name is used from the current folder only
// when it is an existing non-folder; otherwise baseFolder is prefixed as given.
QString ZuvelExpandFileName(const QString& baseFolder, const QString& fileName) {
    if (fileName.startsWith(u'/'))
        return fileName;
    const QString expanded = QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
    const QFileInfo info(expanded);
    if (info.exists() && !info.isDir())
        return expanded;
    return baseFolder + fileName;
}

bool FormatDriveA() {
    // There is no floppy drive and no format dialog here: the answer is always "no format".
    zv::MessageDlg(QStringLiteral("No Format"), zv::mtError, zv::mbOK);
    return false;
}

bool DriveReady(QChar drive) {
    const QChar letter = drive.toUpper();
    // Only a letter A–Z, in either case, gets past the check; anything else raises EConvertError.
    if (letter < u'A' || letter > u'Z')
        throw zv::EConvertError(QStringLiteral("Not a valid drive ID"));
    // Drive letters name no drive here: the disk size query has no drive to ask.
    return false;
}

std::int32_t GetDriveTypeE(const QString& path) {
    // Names starting with "//" or "\\" are taken as network paths without asking the file system.
    if (path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\")))
        return DRIVE_REMOTE;
    // The mount of the path, or of its nearest folder that exists.
    QString probe = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // Climbs folder by folder and stops at "/", so a path that does not exist still reports the
    // drive type of its nearest existing folder.
    while (!QFileInfo::exists(probe) && probe != u"/")
        probe = QFileInfo(probe).path();
    const QStorageInfo storage(probe);
    if (!storage.isValid())
        return DRIVE_NO_ROOT_DIR;
    return zfiles_detail::DriveTypeOfMount(storage.fileSystemType(), storage.device());
}

bool IsLocalHardDisk(const QString& path) {
    return GetDriveTypeE(path) == DRIVE_FIXED;
}

bool IsWriteableDisk(const QString& path) {
    const std::int32_t type = GetDriveTypeE(path);
    // Of the codes GetDriveTypeE returns, only DRIVE_CDROM and DRIVE_NO_ROOT_DIR give false.
    return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_RAMDISK;
}

// A missing name or a folder gives 0. A file that exists but cannot be opened raises EInOutError
// with QFile's error code and text.
std::int64_t ZuvelGetFileSize(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(file.error(), file.errorString());
    return file.size();
}

// A missing file gives the current time, not an error.
zv::TDateTime GetFileDateTime(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return zv::Now();
    return zv::fromQDateTime(info.lastModified());
}

// Example: "/x/{" + 36 characters + "}" has "}" 37 places after "{", right after "/", so "/x/" is
// returned. Any other path comes back ending in "/".
QString TrimGuid(const QString& path) {
    const qsizetype brace = path.indexOf(u'{');
    if (brace >= 1 && path.at(brace - 1) == u'/' && path.indexOf(u'}') == brace + 37)
        return path.left(brace);
    return withSlash(path);
}

// Without a default printer this returns false and never opens the file. The whole file is read
// into memory in PrintBlockSize pieces, and a read error raises EInOutError.
bool PrintFile(const QString& fileName) {
    const QString printer = zv::DefaultPrinterName();
    if (printer.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(file.error(), file.errorString());
    QByteArray data;
    while (!file.atEnd()) {
        const QByteArray block = file.read(PrintBlockSize);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            throw EInOutError(file.error(), file.errorString());
        data += block;
    }
    // The sink cancels a job it cannot complete; that is reported, not taken for success.
    return zv::PrintRawJob(printer, QStringLiteral("MyDocument"), data).ok();
}
