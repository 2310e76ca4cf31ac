/*
 * Reads and writes ini files by section and key, with typed helpers in TCustomIniFile built on
 * each subclass's ReadString, WriteString and Document. TIniFile reads through a process-wide,
 * mutex-guarded cache of parsed documents keyed by path. Each of its writes reloads the file from
 * disk, edits it and saves it at once. TMemIniFile keeps one snapshot, copies it on the first
 * change and writes it only in UpdateFile. File names that don't exist are retried in other letter
 * case through FindFileNoCase.
 */
#include "platform/ini/IniFile.h"

#include "platform/core/FileRead.h"
#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/ini/IniDocument.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <ctime>
#include <limits>
#include <sys/stat.h>

namespace zv {

namespace {

struct CachedFile {
    struct stat stamp {};
    // An entry whose stamp was not settled is never returned straight from the cache; its file is
    // read again and compared.
    bool settled = false; // the stamp's times were settled when the file was read
    // The bytes the parse came from, so a re-read with the same content can keep the same
    // document.
    QByteArray bytes;
    std::shared_ptr<const IniDocument> doc;
};

QMutex& cacheMutex() {
    static QMutex m;
    return m;
}

QHash<QString, CachedFile>& cache() {
    static QHash<QString, CachedFile> files;
    return files;
}

const std::shared_ptr<const IniDocument>& emptyDocument() {
    // One shared empty document for missing or unreadable files; it is const, so sharing it is
    // harmless.
    static const auto empty = std::make_shared<const IniDocument>();
    return empty;
}

// The parsed content of the file as it is now. The parse is kept per file and used again
// while the file's stamp (device, inode, size, modification and change times) is unchanged
// and settled; a younger file is read and compared byte for byte.
std::shared_ptr<const IniDocument> SharedDocument(const QString& fileName) {
    if (fileName.isEmpty())
        return emptyDocument();
    QString path = fileName;
    QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A failed stat retries the name in other letter case. An unchanged result means no such file,
    // and the answer is the empty document.
    if (::stat(native.constData(), &st) != 0) {
        path = FindFileNoCase(fileName);
        native = QFile::encodeName(path);
        if (path == fileName || ::stat(native.constData(), &st) != 0)
            return emptyDocument();
    }
    // Non-regular files are parsed afresh on each call and never cached.
    if (!S_ISREG(st.st_mode)) // no stamp tells versions of other kinds apart
        return std::make_shared<const IniDocument>(IniDocument::Load(path));

    // The entry is copied under the lock and the lock released, so the file is read without
    // holding the mutex.
    CachedFile known;
    {
        QMutexLocker lock(&cacheMutex());
        const auto it = cache().constFind(path);
        if (it != cache().cend()) {
            if (it->settled && SameFile(it->stamp, st))
                return it->doc;
            known = *it;
        }
    }
    timespec readAt{};
    // The time is taken before reading and is what SettledStamp weighs the file's times against.
    clock_gettime(CLOCK_REALTIME, &readAt);
    QByteArray bytes;
    struct stat atOpen {
    }, atEnd{};
    // A failed read gives the empty document and leaves the cache as it was.
    if (!ReadRegularFile(native, bytes, std::numeric_limits<qint64>::max(), &atOpen, &atEnd))
        return emptyDocument();
    std::shared_ptr<const IniDocument> doc =
        known.doc && known.bytes == bytes
            ? known.doc
            : std::make_shared<const IniDocument>(IniDocument::FromBytes(bytes));
    // A file whose stamp changed during the read is returned but not cached, since the bytes may
    // mix two versions.
    if (SameFile(atOpen, atEnd)) { // not written meanwhile
        const bool settled = SettledStamp(atEnd, readAt);
        QMutexLocker lock(&cacheMutex());
        // The cache holds at most 64 paths: adding a 65th empties it first.
        if (cache().size() >= 64 && !cache().contains(path))
            cache().clear();
        cache().insert(path, CachedFile{atEnd, settled, std::move(bytes), doc});
    }
    return doc;
}

// The file itself, else a file of that name in other letter case.
QString ActualName(const QString& fileName) {
    return FindFileNoCase(fileName);
}

IniDocument LoadFile(const QString& fileName) {
    return IniDocument::Load(ActualName(fileName));
}

void SaveOrThrow(const IniDocument& doc, const QString& fileName) {
    const QString target = ActualName(fileName);
    QString error;
    // The exception names the path actually written and QSaveFile's reason.
    if (!doc.Save(target, error))
        throw EIniFileException(QStringLiteral("Unable to write to %1: %2").arg(target, error));
}

} // namespace

// ---- TCustomIniFile ----

TCustomIniFile::TCustomIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int def) const {
    const QString text = Trim(ReadString(section, ident, QString()));
    QString hex;
    // "$1F" and "0x1F" both give 31. The hex digits are read unsigned, so "$FFFFFFFF" gives -1,
    // and bad hex digits give def.
    if (text.startsWith(u'$'))
        hex = text.mid(1);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = text.mid(2);
    // A bare "$" or "0x" leaves hex empty and falls through to the decimal parse of the whole
    // text.
    if (!hex.isEmpty()) {
        bool ok = false;
        const uint v = hex.toUInt(&ok, 16);
        return ok ? static_cast<int>(v) : def;
    }
    return StrToIntDef(text, def);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) const {
    // The result of ReadInteger, with def passed as 1 or 0; any non-zero number reads as true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::ReadSections(QStringList& strings) const {
    strings = Document()->Sections();
}

QStringList TCustomIniFile::ReadSections() const {
    return Document()->Sections();
}

void TCustomIniFile::ReadSection(const QString& section, QStringList& strings) const {
    strings = Document()->Keys(section);
}

QStringList TCustomIniFile::ReadSection(const QString& section) const {
    return Document()->Keys(section);
}

void TCustomIniFile::ReadSectionValues(const QString& section, QStringList& strings) const {
    strings = Document()->NameValues(section);
}

QStringList TCustomIniFile::ReadSectionValues(const QString& section) const {
    return Document()->NameValues(section);
}

void TCustomIniFile::ReadSectionLines(const QString& section, QStringList& strings) const {
    // Appends to strings instead of replacing them, unlike the other ReadSection methods.
    strings << Document()->RawLines(section);
}

bool TCustomIniFile::SectionExists(const QString& section) const {
    return Document()->HasSection(section);
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) const {
    QString value;
    return Document()->Find(section, ident, value);
}

// ---- TIniFile ----

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName) {}

TIniFile::~TIniFile() = default;

std::shared_ptr<const IniDocument> TIniFile::Document() const {
    // Each call checks the file's stamp, so reads see changes made on disk by others.
    return SharedDocument(FileName());
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const {
    QString value;
    return SharedDocument(FileName())->Find(section, ident, value) ? value : def;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    // Reads the file straight from disk, not from the cache. If Set throws, nothing is saved.
    IniDocument doc = LoadFile(FileName());
    doc.Set(section, ident, value);
    SaveOrThrow(doc, FileName());
}

void TIniFile::EraseSection(const QString& section) {
    IniDocument doc = LoadFile(FileName());
    // Saves only when a section was actually removed.
    if (doc.EraseSection(section))
        SaveOrThrow(doc, FileName());
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
    IniDocument doc = LoadFile(FileName());
    if (doc.DeleteKey(section, ident))
        SaveOrThrow(doc, FileName());
}

// Nothing to do: every TIniFile change is already saved.
void TIniFile::UpdateFile() {}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const QString& fileName)
    : TCustomIniFile(fileName), m_doc(SharedDocument(fileName)) {}

TMemIniFile::~TMemIniFile() = default;

IniDocument& TMemIniFile::Writable() {
    // Copy-on-write: the first change copies the shared document, so the cache and other holders
    // never see this object's edits.
    if (!m_owned) {
        m_doc = std::make_shared<IniDocument>(*m_doc);
        m_owned = true;
    }
    // Created above as a document of its own, not const.
    return const_cast<IniDocument&>(*m_doc);
}

std::shared_ptr<const IniDocument> TMemIniFile::Document() const {
    return m_doc;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const {
    QString value;
    // Reads the snapshot only; changes to the file on disk after construction are not seen.
    return m_doc->Find(section, ident, value) ? value : def;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    Writable().Set(section, ident, value);
}

void TMemIniFile::EraseSection(const QString& section) {
    Writable().EraseSection(section);
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident) {
    Writable().DeleteKey(section, ident);
}

void TMemIniFile::UpdateFile() {
    // Writes the snapshot even when nothing was changed.
    SaveOrThrow(*m_doc, FileName());
}

} // namespace zv
