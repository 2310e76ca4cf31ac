/*
 * Resolves the program's standard folders from environment variables with Linux defaults, with
 * trailing slashes stripped. It keeps one temporary folder per process. It also finds paths whose
 * letter case differs from the disk by walking them one component at a time.
 */
#include "platform/core/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <mutex>

namespace zv {

namespace {

QString withoutTrailingSlash(QString path) {
    // A bare "/" keeps its slash, while "/opt//" becomes "/opt".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString envOr(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    // An empty variable counts as unset.
    return withoutTrailingSlash(v.isEmpty() ? fallback : v);
}

QString executableDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the folder comes from the /proc/self/exe link.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// The entry of dir whose name equals name without case, first in sorted order; empty if none.
QString matchEntry(const QString& dir, const QString& name) {
    QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // Sorting makes the choice stable when several names differ only in case; QString compares by
    // UTF-16 code units, so "DATA" sorts before "data".
    std::sort(entries.begin(), entries.end());
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

} // namespace

QString ProgramDir() {
    return envOr("ZUVEL_PROGRAM_DIR", executableDir());
}

QString CommonAppDataDir() {
    return envOr("ZUVEL_COMMON_APPDATA", QStringLiteral("/var/lib"));
}

QString ProgramFilesDir() {
    return envOr("ZUVEL_PROGRAM_FILES", QStringLiteral("/opt"));
}

QString UserAppDataDir() {
    return envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString UserConfigDir() {
    return envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

QString TempDir() {
    return withoutTrailingSlash(QDir::tempPath());
}

QString ProcessTempDir() {
    // These statics are shared by all threads and guarded by the mutex. Replacing the
    // QTemporaryDir destroys the old one, which by default removes its folder.
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> dir;
    static QString base;
    std::lock_guard lock(mutex);
    const QString temp = TempDir();
    // A new folder when the temporary folder moved (tests point TMPDIR elsewhere) or vanished.
    if (!dir || base != temp || !QFileInfo::exists(dir->path())) {
        dir = std::make_unique<QTemporaryDir>(
            temp + QStringLiteral("/zuvel-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
        base = temp;
        if (!dir->isValid()) {
            // On failure the temporary folder itself is returned, and the next call tries to
            // create the folder again.
            dir.reset();
            return temp;
        }
    }
    return dir->path();
}

QString FindFileNoCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        QString name = part;
        // Components that exist as written, and "." or "..", are kept unchanged; a component with
        // no case-insensitive match ends the search and returns the original path.
        if (part != u"." && part != u".." && !QFileInfo::exists(base + u'/' + part)) {
            name = matchEntry(base, part);
            if (name.isEmpty())
                return path;
        }
        // Example: "/Data/File.TXT" stored on disk as "/data/file.txt" builds "/" then "/data"
        // then "/data/file.txt". Empty components from doubled or trailing slashes are dropped.
        if (current.isEmpty())
            current = name;
        else if (current.endsWith(u'/'))
            current += name;
        else
            current += u'/' + name;
    }
    return current;
}

} // namespace zv
