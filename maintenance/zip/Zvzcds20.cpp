/*
 * Implements the zip package's extern "C" entries on libzip. Each entry catches every exception
 * and returns false. Archives are built in a temporary file beside the target and renamed over it
 * only when complete. Reading lists and checks every entry name first, refusing Unix symlink
 * entries and unsafe paths, before anything is extracted. Unzip walks the target folders with
 * openat and O_NOFOLLOW, then writes each file under a random temporary name and renames it into
 * place, so no link is followed. Table saving dumps each table into packet files in a temporary
 * folder. Restoring loads the chosen entries inside one transaction, which commits only after all
 * of them loaded.
 */
#include "maintenance/zip/Zvzcds20.h"

#include "maintenance/backup/TableIO.h"
#include "maintenance/zip/ZipEntryNames.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace zvzcds {

// Refuses empty names, absolute names, backslashes, NUL, a drive-like second character such as
// "C:x", and any ".." part. So "a/../b" is refused, while "a/./b" is allowed.
bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name.at(1) == u':')
        return false;
    for (const QString& part : name.split(u'/'))
        if (part == QStringLiteral(".."))
            return false;
    return true;
}

} // namespace zvzcds

namespace {

using zvzcds::IsSafeEntryName;

// zip_discard drops the archive without writing it. The success path closes the archive itself and
// releases the holder.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z)
            zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// A temporary name beside the target, so the rename stays on one file system.
QString tempBeside(const QString& target) {
    // XXXXXX is replaced by a unique string. Turning off auto-remove keeps the file after t is
    // destroyed. An empty name means the file could not be created.
    QTemporaryFile t(target + QStringLiteral(".XXXXXX.tmp"));
    if (!t.open())
        return {};
    t.setAutoRemove(false);
    t.close();
    return t.fileName();
}

// Writes the archive: entries (name, file on disk), comment; then renames over the target.
bool writeArchive(const QList<std::pair<QString, QString>>& entries, const QString& archive,
                  const QString& comment) {
    const QString temp = tempBeside(archive);
    if (temp.isEmpty())
        return false;
    // Removes the temporary file on every early return; the path is cleared only after the rename
    // succeeds.
    struct Cleanup {
        QString path;
        ~Cleanup() {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } cleanup{temp};
    int error = 0;
    // ZIP_TRUNCATE is needed because tempBeside already created the file, empty.
    zip_t* z = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    ZipPtr holder(z);
    for (const auto& [name, file] : entries) {
        if (!IsSafeEntryName(name))
            return false;
        // libzip reads the file's data when the archive is closed, so the file must still exist at
        // zip_close.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
        if (!src)
            return false;
        // A name given twice fails here: no entry replaces another.
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // On failure the caller still owns the source and must free it; on success the archive
            // owns it.
            zip_source_free(src);
            return false;
        }
    }
    if (!comment.isEmpty()) {
        const QByteArray c = comment.toUtf8();
        // The zip format stores the comment length in 16 bits, so more than 65535 bytes fails.
        if (c.size() > 65535 ||
            zip_set_archive_comment(z, c.constData(), static_cast<zip_uint16_t>(c.size())) < 0)
            return false;
    }
    // If zip_close fails, the handle stays with holder, which discards it.
    if (zip_close(z) < 0)
        return false;
    (void)holder.release();
    // On one file system, rename replaces an existing archive in a single step, so the target is
    // either the old file or the complete new one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archive).constData()) != 0)
        return false;
    cleanup.path.clear();
    return true;
}

// Opens an archive and lists its entries; false when it cannot be read or any name is refused.
bool listEntries(zip_t* z, QStringList& names) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            return false;
        const QString name = QString::fromUtf8(raw);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // The Unix mode sits in the upper 16 bits of the external attributes.
        if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
            return false;
        if (!IsSafeEntryName(name))
            return false;
        names.append(name);
    }
    return true;
}

// Copies one entry into a file, written completely or not at all.
bool extractEntry(zip_t* z, zip_uint64_t index, const QString& target) {
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f)
        return false;
    // QSaveFile replaces the target only on commit, so a failed read leaves the target as it was.
    QSaveFile out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    char buffer[65536];
    while (ok) {
        const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
        if (got < 0)
            ok = false;
        else if (got == 0)
            break;
        else
            ok = out.write(buffer, got) == got;
    }
    zip_fclose(f);
    return ok && out.commit();
}

ZipPtr openArchive(const QString& archive) {
    int error = 0;
    return ZipPtr(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
}

// A descriptor closed when it goes out of scope.
class Fd {
public:
    // Move-assignment swaps descriptors. In "held = openFolder(...)", the new folder is opened
    // while the old one is still open, and the old one is closed when the temporary goes away.
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The folders and the last name of an entry below the target folder; "." and empty parts are
// dropped. A file entry without a name is refused (empty parts).
struct EntryPath {
    QList<QByteArray> folders;
    QByteArray name; // empty for a folder entry
};

// "a//b/./c.txt" gives folders a and b with name c.txt. "dir/" gives folder dir with no name. "."
// alone has no parts and no trailing slash, so it is refused.
bool splitEntry(const QString& entry, EntryPath& path) {
    QList<QByteArray> parts;
    for (const QString& part : entry.split(u'/', Qt::SkipEmptyParts))
        if (part != QStringLiteral("."))
            parts.append(QFile::encodeName(part));
    if (entry.endsWith(u'/')) {
        path.folders = parts;
        return true;
    }
    if (parts.isEmpty())
        return false;
    path.name = parts.takeLast();
    path.folders = parts;
    return true;
}

// Opens a folder below parent without following a link; with create, a missing folder is made.
// Fails on a link, a file, or a missing folder without create.
Fd openFolder(int parent, const QByteArray& name, bool create) {
    // An existing name is accepted here. O_DIRECTORY then refuses a file, and O_NOFOLLOW refuses a
    // link.
    if (create && ::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST)
        return Fd();
    return Fd(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// What stands under a name in a folder: 0 nothing, else the st_mode; -1 on an error.
long long standing(int folder, const QByteArray& name) {
    // AT_SYMLINK_NOFOLLOW makes a link report itself rather than its target.
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return st.st_mode;
    return errno == ENOENT ? 0 : -1;
}

// True when the entry can be written below root without passing through or replacing a link
// or a non-folder; nothing is changed.
bool entryFits(int root, const EntryPath& path) {
    Fd held;
    int folder = root;
    for (const QByteArray& part : path.folders) {
        const long long mode = standing(folder, part);
        // A missing folder will be created by extractBelow, so nothing below it can be a link yet.
        if (mode == 0)
            return true; // made later, below a folder that is ours
        if (mode < 0 || !S_ISDIR(mode))
            return false;
        held = openFolder(folder, part, false);
        if (!held.valid())
            return false;
        folder = held.get();
    }
    if (path.name.isEmpty())
        return true;
    const long long mode = standing(folder, path.name);
    // The final name must be absent or an ordinary file.
    return mode == 0 || (mode > 0 && S_ISREG(mode));
}

// Writes one entry below root: folders opened one by one without following links, the file
// written under a temporary name in its folder and renamed over the entry's name, which must
// not be a link. Nothing outside root is ever opened for writing.
bool extractBelow(zip_t* z, zip_uint64_t index, int root, const EntryPath& path) {
    Fd held;
    int folder = root;
    for (const QByteArray& part : path.folders) {
        held = openFolder(folder, part, true);
        if (!held.valid())
            return false;
        folder = held.get();
    }
    if (path.name.isEmpty())
        return true;
    const long long mode = standing(folder, path.name);
    if (mode < 0 || (mode > 0 && !S_ISREG(mode)))
        return false;
    QByteArray temp;
    Fd out;
    // A random hex name opened with O_EXCL. Only a name clash retries, up to 100 times; any other
    // error fails at once.
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temp = ".zvunzip-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        out = Fd(
            ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid() && errno != EEXIST)
            return false;
    }
    if (!out.valid())
        return false;
    zip_file_t* f = zip_fopen_index(z, index, 0);
    bool ok = f != nullptr;
    char buffer[65536];
    while (ok) {
        const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            // Loops over partial writes and retries after EINTR; a write of zero bytes counts as
            // failure.
            for (zip_int64_t done = 0; ok && done < got;) {
                const ssize_t n = ::write(out.get(), buffer + done, static_cast<size_t>(got - done));
                if (n < 0 && errno == EINTR)
                    continue;
                ok = n > 0;
                done += n > 0 ? n : 0;
            }
        }
    }
    if (f)
        zip_fclose(f);
    // The data is flushed to disk before the name appears, and the descriptor is closed before the
    // rename.
    ok = ok && ::fsync(out.get()) == 0;
    out = Fd();
    // A link put there meanwhile is replaced by the file, never written through.
    ok = ok && ::renameat(folder, temp.constData(), folder, path.name.constData()) == 0;
    // On any failure the temporary file is removed and the existing target is left untouched.
    if (!ok)
        ::unlinkat(folder, temp.constData(), 0);
    return ok;
}

} // namespace

extern "C" {

bool ExecZipFileListWComment(const QStringList* Files, const QString* ArchiveName, const QString* Comment) {
    try {
        // Duplicate entry names are refused here too, since zip_file_add would fail on them
        // anyway.
        if (!Files || !ArchiveName || ArchiveName->isEmpty() || zvzcds::FirstDuplicateEntry(*Files) >= 0)
            return false;
        QList<std::pair<QString, QString>> entries;
        for (const QString& file : *Files) {
            if (!QFileInfo(file).isFile())
                return false;
            entries.append({zvzcds::FileEntryName(file), file});
        }
        return writeArchive(entries, *ArchiveName, Comment ? *Comment : QString());
    } catch (...) {
        return false;
    }
}

bool ExecUnZip(const QString* ArchiveName, const QString* TargetFolder) {
    try {
        if (!ArchiveName || !TargetFolder || TargetFolder->isEmpty())
            return false;
        ZipPtr z = openArchive(*ArchiveName);
        QStringList names;
        if (!z || !listEntries(z.get(), names))
            return false;
        // The target folder and its parents are created as needed. The root itself is opened
        // without O_NOFOLLOW.
        if (!QDir().mkpath(*TargetFolder))
            return false;
        const Fd root(
            ::open(QFile::encodeName(*TargetFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid())
            return false;
        // Every entry is checked before any file is written, so an archive refused by the checks
        // leaves the target unchanged.
        QList<EntryPath> paths;
        for (const QString& name : names) {
            EntryPath path;
            if (!splitEntry(name, path) || !entryFits(root.get(), path))
                return false;
            paths.append(path);
        }
        // Index i matches the archive index, because listEntries appends names in index order from
        // 0.
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (!extractBelow(z.get(), static_cast<zip_uint64_t>(i), root.get(), paths.at(i)))
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

bool ExecSaveToCdsZip(zv::TSQLConnection* Conn, const QStringList* Tables, const QStringList* EntryNames,
                      const QString* ArchiveName, bool SkipMissing) {
    try {
        if (!Conn || !Tables || !ArchiveName || ArchiveName->isEmpty())
            return false;
        QTemporaryDir work;
        if (!work.isValid())
            return false;
        QList<std::pair<QString, QString>> entries;
        const QStringList existing = Conn->GetTableNames();
        // i indexes both Tables and EntryNames, and names the packet file in the work folder, for
        // example "0.cds".
        for (qsizetype i = 0; i < Tables->size(); ++i) {
            const QString table = Tables->at(i).trimmed();
            // The plain-identifier check guards the name joined into the SELECT below.
            if (!zvmaint::IsPlainIdentifier(table))
                return false;
            bool found = false;
            for (const QString& e : existing)
                found = found || e.compare(table, Qt::CaseInsensitive) == 0;
            // Existing table names are compared without regard to case.
            if (!found) {
                if (SkipMissing)
                    continue;
                return false;
            }
            // A missing or blank entry name defaults to the upper-cased table name plus ".cds", so
            // "stock" becomes "STOCK.cds".
            QString entry = EntryNames && i < EntryNames->size() ? EntryNames->at(i).trimmed() : QString();
            if (entry.isEmpty())
                entry = table.toUpper() + QStringLiteral(".cds");
            if (!IsSafeEntryName(entry))
                return false;
            const QString file = work.filePath(QString::number(i) + QStringLiteral(".cds"));
            zv::TSQLQuery q(Conn);
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + table);
            q.Open();
            zvmaint::WriteQueryToPacketFile(q, zvmaint::PacketFieldsOf(q), file);
            entries.append({entry, file});
        }
        // The packet files in work still exist here, as zip_close needs them to.
        return writeArchive(entries, *ArchiveName, {});
    } catch (...) {
        return false;
    }
}

bool ExecRestoreFromCdsZip(zv::TSQLConnection* Conn, const QStringList* Tables, const QString* ArchiveName) {
    if (!Conn || !ArchiveName)
        return false;
    try {
        ZipPtr z = openArchive(*ArchiveName);
        QStringList names;
        if (!z || !listEntries(z.get(), names))
            return false;
        QList<std::pair<QString, qsizetype>> jobs; // table, entry index
        if (Tables && !Tables->isEmpty()) {
            for (const QString& t : *Tables) {
                const QString table = t.trimmed();
                // Matches the top-level entry "<table>.cds" without regard to case. Escaping keeps
                // the table name literal, and the anchors reject entries inside folders.
                const qsizetype at = names.indexOf(
                    QRegularExpression(u'^' + QRegularExpression::escape(table) + QStringLiteral("\\.cds$"),
                                       QRegularExpression::CaseInsensitiveOption));
                if (!zvmaint::IsPlainIdentifier(table) || at < 0)
                    return false;
                jobs.append({table, at});
            }
        } else {
            // With no tables given, every .cds entry is restored into the table named by its base
            // name, so "STOCK.cds" goes into STOCK. A .cds entry inside a folder fails the whole
            // restore.
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QFileInfo info(names.at(i));
                if (info.suffix().compare(QStringLiteral("cds"), Qt::CaseInsensitive) != 0)
                    continue;
                if (!zvmaint::IsPlainIdentifier(info.completeBaseName()) || names.at(i).contains(u'/'))
                    return false;
                jobs.append({info.completeBaseName(), i});
            }
        }
        QTemporaryDir work;
        if (!work.isValid())
            return false;
        // Commit is reached only when every job has loaded. Any throw goes to the catch and
        // returns false without committing.
        zv::TSqlTransaction transaction(*Conn, zv::TTransactionJoin::Refuse);
        for (const auto& [table, index] : jobs) {
            // One temporary file is reused for every entry; extractEntry replaces it each time.
            const QString file = work.filePath(QStringLiteral("entry.cds"));
            if (!extractEntry(z.get(), static_cast<zip_uint64_t>(index), file))
                throw std::runtime_error("entry cannot be read");
            zvmaint::LoadPacketFileIntoTable(*Conn, table, file);
        }
        transaction.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

} // extern "C"
