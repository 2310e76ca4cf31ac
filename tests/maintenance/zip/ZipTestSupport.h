/*
 * Test helpers for the archive code. ProgramFolder points the global ExePath at a folder for one
 * scope and restores the old value when the scope ends. Two libzip helpers read an archive's
 * names, contents and comment, or write an archive with its entries exactly as given.
 */
#pragma once
// The program folder pointed at the build's library folder, where libZvzcds20.so lies, and
// archives read and made with libzip directly.

#include "share/ZShData.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <zip.h>

namespace zvtest {

class ProgramFolder {
public:
    explicit ProgramFolder(const QString& folder = QCoreApplication::applicationDirPath() + u'/')
        : m_old(ExePath) {
        ExePath = folder;
    }
    ~ProgramFolder() { ExePath = m_old; }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    QString m_old;
};

struct ArchiveContent {
    // False when libzip could not open the file; names, data and comment then stay empty.
    bool opened = false;
    QStringList names;
    QList<QByteArray> data;
    QString comment;
};

inline ArchiveContent readArchive(const QString& path) {
    ArchiveContent c;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return c;
    c.opened = true;
    int length = 0;
    if (const char* comment = zip_get_archive_comment(z, &length, ZIP_FL_ENC_GUESS))
        c.comment = QString::fromUtf8(comment, length);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        c.names.append(QString::fromUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), 0)));
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer is sized from the entry's stat and zero-filled, so an entry that cannot be
        // opened still adds a blank item and data[i] stays paired with names[i].
        QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        c.data.append(bytes);
    }
    zip_discard(z);
    return c;
}

// Writes an archive with the given entries as they are, hostile names included; a
// symlinkName entry is marked as a symbolic link.
inline bool writeRawArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries,
                            const QByteArray& symlinkName = {}) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, data] : entries) {
        // With freep 0, libzip neither copies nor frees the bytes; they belong to entries, which
        // is still alive at zip_close, when libzip reads them.
        zip_source_t* s = zip_source_buffer(z, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        const zip_int64_t index = zip_file_add(z, name.constData(), s, ZIP_FL_ENC_RAW);
        if (index < 0)
            return false;
        // The upper 16 bits of the external attributes hold the Unix mode; 0120777 is the
        // symbolic-link file type with every permission bit set.
        if (name == symlinkName)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (0120777u) << 16);
    }
    return zip_close(z) == 0;
}

} // namespace zvtest
