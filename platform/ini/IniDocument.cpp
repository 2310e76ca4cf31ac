/*
 * Holds an ini file as its exact list of lines, plus an index of sections and key lines rebuilt by
 * Reindex. Reads search that index; the first section and first key whose names match, compared
 * with SameText, win. Writes edit m_lines directly and then call Reindex, because inserting or
 * removing a line shifts every later index. Line ending style and the UTF-8 BOM are remembered
 * when parsing, so Save writes them back.
 */
#include "platform/ini/IniDocument.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace zv {

namespace {

bool IsHeader(const QString& trimmed) {
    return trimmed.startsWith(u'[');
}
bool IsComment(const QString& trimmed) {
    return trimmed.startsWith(u';');
}

QString HeaderName(const QString& trimmed) {
    const qsizetype close = trimmed.indexOf(u']');
    // "[ Main ] ; note" gives "Main"; a header without ']' takes everything after '['.
    return Trim(close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1));
}

bool HasLineBreak(const QString& s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

// True when the name (without ASCII case) was seen before; records it otherwise.
bool Contains(QSet<QString>& seen, const QString& name) {
    // The set stores folded names, so "Key" and "KEY" count as one and the first spelling is kept.
    const QString folded = LowerCase(name);
    if (seen.contains(folded))
        return true;
    seen.insert(folded);
    return false;
}

} // namespace

IniDocument IniDocument::Load(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return FromBytes(f.readAll());
}

IniDocument IniDocument::FromBytes(const QByteArray& bytes) {
    // The BOM flag and line style come from the raw bytes. The line style is set from the first LF
    // alone, and it replaces what FromText found: "a\nb\r\n" counts as LF.
    IniDocument doc = FromText(cp874::decodeAuto(bytes));
    doc.m_bom = bytes.startsWith("\xEF\xBB\xBF");
    const qsizetype lf = bytes.indexOf('\n');
    // lf > 0 keeps at(lf - 1) in range when the file starts with LF; a file with no LF counts as
    // LF style.
    doc.m_crlf = lf > 0 && bytes.at(lf - 1) == '\r';
    return doc;
}

IniDocument IniDocument::FromText(const QString& text) {
    IniDocument doc;
    // Lines end at CR LF, LF or a CR alone, as the Windows profile reader ends them, so no value
    // holds a line break.
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Example: "a\r\nb\rc\n" gives lines "a", "b", "c". A final line break adds no empty line, and
    // empty text gives no lines.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        doc.m_lines << text.mid(start, i - start);
        // CR LF is one break, not two, and marks the document as CRLF style.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            doc.m_crlf = true;
            ++i;
        }
        start = i + 1;
    }
    if (start < n)
        doc.m_lines << text.mid(start);
    doc.Reindex();
    return doc;
}

QString IniDocument::ToText() const {
    // Every line, the last included, gets an end of line, so a saved file always ends with one.
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const QString& line : m_lines)
        text += line + eol;
    return text;
}

bool IniDocument::Save(const QString& fileName, QString& error) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file intact.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        error = f.errorString();
        return false;
    }
    // Output is always UTF-8, whatever encoding decodeAuto read.
    QByteArray bytes = ToText().toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    // A short write or a failed commit both report QSaveFile's error string.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        error = f.errorString();
        return false;
    }
    return true;
}

void IniDocument::Reindex() {
    m_sections.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = Trim(m_lines.at(i));
        // A new header closes the previous section at its own line; its end starts at the line
        // count until the next header lowers it.
        if (IsHeader(trimmed)) {
            if (!m_sections.empty())
                m_sections.back().end = i;
            m_sections.push_back({HeaderName(trimmed), i, int(m_lines.size()), {}});
            continue;
        }
        // Lines before the first header, blank lines and ';' comments are not indexed, but lines
        // inside a section still count toward its range for RawLines.
        if (m_sections.empty() || trimmed.isEmpty() || IsComment(trimmed))
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq < 0)
            continue;
        // Only lines with '=' become entries; the key is the trimmed text before the first '='.
        m_sections.back().entries.push_back({Trim(trimmed.left(eq)), i});
    }
    if (!m_sections.empty())
        m_sections.back().end = int(m_lines.size());
}

const IniDocument::Section* IniDocument::FindSection(const QString& name) const {
    const QString wanted = Trim(name);
    for (const Section& s : m_sections)
        if (SameText(s.name, wanted))
            return &s;
    return nullptr;
}

const IniDocument::Entry* IniDocument::FindEntry(const Section& s, const QString& key) {
    const QString wanted = Trim(key);
    for (const Entry& e : s.entries)
        if (SameText(e.key, wanted))
            return &e;
    return nullptr;
}

QString IniDocument::CleanValue(const QString& raw) {
    QString v = Trim(raw);
    // `"abc"` or `'abc'` gives abc; `'abc"` or a lone quote stays as it is.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool IniDocument::Find(const QString& section, const QString& ident, QString& value) const {
    const Section* s = FindSection(section);
    if (!s)
        return false;
    const Entry* e = FindEntry(*s, ident);
    if (!e)
        return false;
    const QString& line = m_lines.at(e->line);
    // The value is whatever follows the first '=' in the stored line, cleaned as CleanValue does.
    value = CleanValue(line.mid(line.indexOf(u'=') + 1));
    return true;
}

QStringList IniDocument::Sections() const {
    QStringList names;
    QSet<QString> seen;
    // Sections repeated under another case are listed once, in the spelling of their first
    // appearance.
    for (const Section& s : m_sections) {
        if (!Contains(seen, s.name))
            names << s.name;
    }
    return names;
}

QStringList IniDocument::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = FindSection(section)) {
        QSet<QString> seen;
        for (const Entry& e : s->entries) {
            if (!Contains(seen, e.key))
                keys << e.key;
        }
    }
    return keys;
}

QStringList IniDocument::NameValues(const QString& section) const {
    QStringList lines;
    if (const Section* s = FindSection(section)) {
        QSet<QString> seen;
        // Only the first occurrence of a repeated key appears, as "key=value" with the value
        // cleaned.
        for (const Entry& e : s->entries) {
            if (Contains(seen, e.key))
                continue;
            const QString& line = m_lines.at(e.line);
            lines << e.key + u'=' + CleanValue(line.mid(line.indexOf(u'=') + 1));
        }
    }
    return lines;
}

QStringList IniDocument::RawLines(const QString& section) const {
    const Section* s = FindSection(section);
    if (!s)
        return {};
    // Everything between the header and the section's end, comments and blank lines included, from
    // the first matching section only.
    return m_lines.mid(s->header + 1, s->end - s->header - 1);
}

bool IniDocument::HasSection(const QString& section) const {
    return FindSection(section) != nullptr;
}

void IniDocument::Set(const QString& section, const QString& ident, const QString& value) {
    const QString sec = Trim(section);
    const QString key = Trim(ident);
    // These checks reject names and values that, once written, would be parsed back as another
    // header, comment, key or line.
    if (HasLineBreak(section) || sec.contains(u']'))
        throw EIniFileException(QStringLiteral("Invalid section name '%1'").arg(section));
    if (HasLineBreak(ident) || key.contains(u'=') || key.isEmpty() || IsHeader(key) || IsComment(key))
        throw EIniFileException(QStringLiteral("Invalid key name '%1'").arg(ident));
    if (HasLineBreak(value))
        throw EIniFileException(QStringLiteral("A value of key '%1' holds a line break").arg(ident));

    if (const Section* s = FindSection(sec)) {
        if (const Entry* e = FindEntry(*s, key)) {
            // The line is rebuilt as key=value in the key's existing spelling, so any spacing
            // around '=' on that line is lost.
            m_lines[e->line] = e->key + u'=' + value;
        } else {
            // A new key goes right after the section's last entry, or right after the header when
            // it has none, so trailing comments stay below.
            const int at = s->entries.empty() ? s->header + 1 : s->entries.back().line + 1;
            m_lines.insert(at, key + u'=' + value);
        }
    } else {
        // A missing section is appended, with its key, at the end of the document.
        m_lines << u'[' + sec + u']' << key + u'=' + value;
    }
    Reindex();
}

bool IniDocument::EraseSection(const QString& section) {
    const QString wanted = Trim(section);
    bool removed = false;
    // Every section with the name is removed, not just the first. Going backwards keeps the line
    // ranges of earlier sections valid while later blocks are cut out.
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        if (!SameText(it->name, wanted))
            continue;
        m_lines.remove(it->header, it->end - it->header);
        removed = true;
    }
    if (removed)
        Reindex();
    return removed;
}

bool IniDocument::DeleteKey(const QString& section, const QString& ident) {
    const Section* s = FindSection(section);
    if (!s)
        return false;
    const QString wanted = Trim(ident);
    bool removed = false;
    // All matching keys in the first matching section are removed; reverse order keeps the
    // remaining indices valid. s stays valid because m_sections is untouched until Reindex.
    for (auto it = s->entries.rbegin(); it != s->entries.rend(); ++it) {
        if (SameText(it->key, wanted)) {
            m_lines.removeAt(it->line);
            removed = true;
        }
    }
    if (removed)
        Reindex();
    return removed;
}

} // namespace zv
