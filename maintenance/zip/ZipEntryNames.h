#pragma once
// The entry names of a file list written into an archive: each file under its name without
// folder. Shared by the zip package and its wrapper, which reports what the package refuses.

#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zvzcds {

inline QString FileEntryName(const QString& file) {
    return QFileInfo(file).fileName();
}

// The index of the first file whose entry name an earlier file of the list already takes; -1
// when the names are all different.
inline qsizetype FirstDuplicateEntry(const QStringList& files) {
    QSet<QString> seen;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = FileEntryName(files.at(i));
        if (seen.contains(name))
            return i;
        seen.insert(name);
    }
    return -1;
}

} // namespace zvzcds
