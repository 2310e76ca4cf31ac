#pragma once
// The text of a PDF as pdftotext -raw gives it, with Thai put back as typed: tone marks drawn
// as private-use glyphs (U+F700..U+F71A) mapped back, NIKHAHIT (+ tone) + SARA AA joined into
// (tone) + SARA AM, then NFC.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zvtest {

inline QString normalizeThaiPdfText(QString s) {
    // Private-use glyph variants of the Thai marks (Microsoft/Apple layout of TLWG fonts).
    static const std::pair<char16_t, char16_t> pua[] = {
        {0xF700, 0x0E10}, {0xF701, 0x0E34}, {0xF702, 0x0E35}, {0xF703, 0x0E36}, {0xF704, 0x0E37},
        {0xF705, 0x0E48}, {0xF706, 0x0E49}, {0xF707, 0x0E4A}, {0xF708, 0x0E4B}, {0xF709, 0x0E4C},
        {0xF70A, 0x0E48}, {0xF70B, 0x0E49}, {0xF70C, 0x0E4A}, {0xF70D, 0x0E4B}, {0xF70E, 0x0E4C},
        {0xF70F, 0x0E0D}, {0xF710, 0x0E31}, {0xF711, 0x0E4D}, {0xF712, 0x0E47}, {0xF713, 0x0E48},
        {0xF714, 0x0E49}, {0xF715, 0x0E4A}, {0xF716, 0x0E4B}, {0xF717, 0x0E4C}, {0xF718, 0x0E38},
        {0xF719, 0x0E39}, {0xF71A, 0x0E3A},
    };
    for (const auto& [from, to] : pua)
        s.replace(QChar(from), QChar(to));
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QChar(0x0E4D)) {
            // NIKHAHIT, optional tone mark, SARA AA → tone mark, SARA AM
            const bool tone =
                i + 1 < s.size() && s.at(i + 1).unicode() >= 0x0E48 && s.at(i + 1).unicode() <= 0x0E4B;
            const qsizetype aa = i + (tone ? 2 : 1);
            if (aa < s.size() && s.at(aa) == QChar(0x0E32)) {
                if (tone)
                    out += s.at(i + 1);
                out += QChar(0x0E33);
                i = aa;
                continue;
            }
        }
        out += c;
    }
    return out.normalized(QString::NormalizationForm_C);
}

// pdftotext -raw of the file, normalised; a null string when pdftotext could not run.
inline QString pdfText(const QString& pdfFile) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return normalizeThaiPdfText(QString::fromUtf8(p.readAllStandardOutput()));
}

// Position of each text in order, each searched after the previous one; the first missing text
// is returned in missing (empty when all were found in that order).
inline bool containsInOrder(const QString& text, const QStringList& parts, QString* missing = nullptr) {
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            if (missing)
                *missing = part;
            return false;
        }
        from = at + part.size();
    }
    return true;
}

} // namespace zvtest
