/*
 * Splits SQL scripts into statements, replaces table-set suffix marks and reads UTF-8 text files.
 */
#include "ScriptText.h"

#include <QFile>

namespace zvtest {

QStringList splitStatements(const QString& script) {
    QStringList out;
    QString current;
    bool inQuote = false;
    for (const QString& line : script.split(u'\n')) {
        if (!inQuote && line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        for (const QChar c : line) {
            // Each apostrophe flips the quote state, so a doubled '' inside a literal flips twice
            // and stays quoted, and a ';' within quotes is kept.
            if (c == u'\'')
                inQuote = !inQuote;
            if (c == u';' && !inQuote) {
                if (!current.trimmed().isEmpty())
                    out << current.trimmed();
                current.clear();
            } else {
                current += c;
            }
        }
        // The newline is put back after each line, so statements keep their line breaks and quoted
        // text spanning lines stays intact.
        current += u'\n';
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString withTableSuffix(QString salesScript, const QString& suffix) {
    return salesScript.replace(QStringLiteral("{SFX}"), suffix);
}

std::optional<QString> readTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

} // namespace zvtest
