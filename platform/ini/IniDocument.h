#pragma once
// The lines of one ini file with an index of its sections and keys.

#include <QString>
#include <QStringList>
#include <vector>

namespace zv {

class IniDocument {
public:
    IniDocument() = default;

    // Reads the file (its encoding decided as cp874::decodeAuto does); a missing or unreadable file
    // gives an empty document.
    static IniDocument Load(const QString& fileName);
    // Parses the bytes of a file as Load does.
    static IniDocument FromBytes(const QByteArray& bytes);
    // Parses text as the file's content.
    static IniDocument FromText(const QString& text);
    // Writes the document atomically; false with the reason in error.
    bool Save(const QString& fileName, QString& error) const;
    QString ToText() const;

    // Read side: first matching section, first matching key.
    bool Find(const QString& section, const QString& ident, QString& value) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    QStringList NameValues(const QString& section) const;
    QStringList RawLines(const QString& section) const;
    bool HasSection(const QString& section) const;

    // Write side. Names or values that would change the file's structure raise EIniFileException.
    void Set(const QString& section, const QString& ident, const QString& value);
    // True when something was removed.
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& ident);

    // A value as read: trimmed, one pair of enclosing quotes removed.
    static QString CleanValue(const QString& raw);

private:
    struct Entry {
        QString key;
        int line = 0;
    };
    struct Section {
        QString name;
        int header = 0; // line index of the header
        int end = 0;    // one past the section's last line
        std::vector<Entry> entries;
    };

    void Reindex();
    const Section* FindSection(const QString& name) const;
    static const Entry* FindEntry(const Section& s, const QString& key);

    QStringList m_lines;
    std::vector<Section> m_sections;
    bool m_crlf = false;
    bool m_bom = false;
};

} // namespace zv
