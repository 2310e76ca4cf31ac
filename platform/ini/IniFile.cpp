#include "platform/ini/IniFile.h"

#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/ini/IniDocument.h"

namespace zv {

namespace {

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
    if (text.startsWith(u'$'))
        hex = text.mid(1);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = text.mid(2);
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
    return std::make_shared<const IniDocument>(LoadFile(FileName()));
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const {
    QString value;
    return LoadFile(FileName()).Find(section, ident, value) ? value : def;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    IniDocument doc = LoadFile(FileName());
    doc.Set(section, ident, value);
    SaveOrThrow(doc, FileName());
}

void TIniFile::EraseSection(const QString& section) {
    IniDocument doc = LoadFile(FileName());
    if (doc.EraseSection(section))
        SaveOrThrow(doc, FileName());
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
    IniDocument doc = LoadFile(FileName());
    if (doc.DeleteKey(section, ident))
        SaveOrThrow(doc, FileName());
}

void TIniFile::UpdateFile() {}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const QString& fileName)
    : TCustomIniFile(fileName), m_doc(std::make_shared<IniDocument>(LoadFile(fileName))) {}

TMemIniFile::~TMemIniFile() = default;

std::shared_ptr<const IniDocument> TMemIniFile::Document() const {
    return m_doc;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const {
    QString value;
    return m_doc->Find(section, ident, value) ? value : def;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    m_doc->Set(section, ident, value);
}

void TMemIniFile::EraseSection(const QString& section) {
    m_doc->EraseSection(section);
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident) {
    m_doc->DeleteKey(section, ident);
}

void TMemIniFile::UpdateFile() {
    SaveOrThrow(*m_doc, FileName());
}

} // namespace zv
