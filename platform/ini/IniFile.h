#pragma once
// Ini files as the original platform read and wrote them.
//
// Section and key names match without regard to ASCII letter case; the first matching section
// and the first matching key win. Values are trimmed and lose one pair of enclosing quotes
// (" or ') on reading; there are no escapes. A missing file reads as empty. Files are read as
// UTF-8 when valid, else as code page 874, and written as UTF-8 (CRLF line ends when the file
// had them, else LF), atomically. Writing keeps the other sections, keys, comments and blank
// lines in place: a new key goes at the end of its section, a new section at the end of the file.
// A write that fails raises EIniFileException with the reason; nothing is claimed written.
// When the file is absent under its exact name, a file whose name differs only in letter case is
// read and written instead.

#include "platform/core/Exceptions.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace zv {

// A failed write of an ini file, or a name or value that cannot be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class IniDocument;

// The operations both ini classes share.
class TCustomIniFile {
public:
    explicit TCustomIniFile(QString fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return m_fileName; }

    // The value, or def when the section or key is missing.
    virtual QString ReadString(const QString& section, const QString& ident, const QString& def) const = 0;
    // Replaces the first matching key's value, else adds the key (and the section when missing).
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;

    // Decimal (or hexadecimal with "$" or "0x"); def when missing or not a number.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // ReadInteger(def ? 1 : 0) != 0; written as 1 or 0.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    void WriteBool(const QString& section, const QString& ident, bool value);

    // Section names in file order (each once). The list is emptied first.
    void ReadSections(QStringList& strings) const;
    QStringList ReadSections() const;
    // Key names of the section in file order (each once). The list is emptied first.
    void ReadSection(const QString& section, QStringList& strings) const;
    QStringList ReadSection(const QString& section) const;
    // "name=value" lines of the section (values as ReadString gives them). The list is emptied first.
    void ReadSectionValues(const QString& section, QStringList& strings) const;
    QStringList ReadSectionValues(const QString& section) const;
    // The raw lines between the section's header and the next header, as stored (comments and
    // blank lines included). Appended to the list.
    void ReadSectionLines(const QString& section, QStringList& strings) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;

    // Removes the section (every section of that name) with its lines.
    virtual void EraseSection(const QString& section) = 0;
    // Removes the key (every line of that key in the first matching section).
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    // Writes pending changes to the file.
    virtual void UpdateFile() = 0;

protected:
    // A snapshot of the file's content for the read operations.
    virtual std::shared_ptr<const IniDocument> Document() const = 0;

private:
    QString m_fileName;
};

// Reads the file's current content at every call and writes every change at once, so changes
// made by another program are seen at the next call. Reading shares one parse per file among all
// objects and threads while the file stays unchanged (same device, inode, size and times; a file
// changed in the last seconds is compared by content, as its times may not have moved).
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& def) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override; // nothing is pending: every write went to the file

protected:
    std::shared_ptr<const IniDocument> Document() const override;
};

// Reads the file once at creation and keeps changes in memory until UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& def) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;

protected:
    std::shared_ptr<const IniDocument> Document() const override;

private:
    IniDocument& Writable(); // a copy of its own before the first change

    std::shared_ptr<const IniDocument> m_doc; // shared with the ini layer until changed
    bool m_owned = false;
};

} // namespace zv
