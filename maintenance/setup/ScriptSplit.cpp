#include "maintenance/setup/ScriptSplit.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "share/ZuvelSys.h"

QString TScriptStatement::Text() const {
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

namespace {

enum class Mode { Code, Single, Double, Back };

// Where in one line the comment and the terminator stand, given the quote state at its start.
struct LineScan {
    qsizetype comment = -1;    // "/*" in code
    qsizetype terminator = -1; // the terminator in code
};

LineScan scanLine(const QString& line, const QString& term, Mode& mode, bool findTerminator) {
    LineScan r;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        switch (mode) {
        case Mode::Code:
            if (findTerminator && !term.isEmpty() &&
                line.mid(i, term.size()).compare(term, Qt::CaseInsensitive) == 0) {
                r.terminator = i;
                return r;
            }
            if (c == u'/' && i + 1 < n && line.at(i + 1) == u'*') {
                r.comment = i;
                return r;
            }
            if (c == u'-' && i + 1 < n && line.at(i + 1) == u'-')
                return r; // the rest of the line is a comment
            if (c == u'\'')
                mode = Mode::Single;
            else if (c == u'"')
                mode = Mode::Double;
            else if (c == u'`')
                mode = Mode::Back;
            break;
        case Mode::Single:
            if (c == u'\'')
                mode = Mode::Code;
            break;
        case Mode::Double:
            if (c == u'"')
                mode = Mode::Code;
            break;
        case Mode::Back:
            if (c == u'`')
                mode = Mode::Code;
            break;
        }
    }
    return r;
}

QString translateLine(QString line, const TScriptTranslation& t) {
    for (qsizetype i = 0; i < t.Names.size(); ++i)
        if (!t.Names.at(i).isEmpty())
            line = TZuvelWin32::ChangeString(line, t.Names.at(i),
                                             i < t.Values.size() ? t.Values.at(i) : QString());
    if (line.contains(QStringLiteral(" VALUE "))) {
        QString first = zv::TrimLeft(line);
        const qsizetype blank = first.indexOf(u' ');
        first = blank >= 0 ? first.left(blank + 1) : first;
        if (first.startsWith(u'('))
            first.remove(0, 1);
        line.replace(QStringLiteral("VALUE"), first);
    }
    line.replace(QStringLiteral("//"), QStringLiteral("\r\n"));
    return line;
}

} // namespace

QStringList ScriptLines(const QByteArray& bytes) {
    QString text = zv::cp874::decodeAuto(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList FilterScriptSection(const QStringList& lines, const QString& section) {
    if (section.isEmpty())
        return lines;
    const QString header = u'[' + section.toUpper() + u']';
    QStringList kept;
    bool inBlock = false;
    for (const QString& line : lines) {
        if (line.toUpper() == header) {
            inBlock = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            inBlock = false;
            continue;
        }
        if (inBlock)
            kept.append(line);
    }
    return kept;
}

QString SetTermValue(const QString& line, const QString& current) {
    const qsizetype at = line.indexOf(QStringLiteral("SET TERM "), 0, Qt::CaseInsensitive);
    QString value = zv::Trim(line.mid(at + 9));
    if (!current.isEmpty() && value.size() > current.size() && value.endsWith(current)) {
        const QString rest = zv::Trim(value.left(value.size() - current.size()));
        if (!rest.isEmpty())
            value = rest;
    }
    return value;
}

std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation) {
    std::vector<TScriptStatement> statements;
    QString term = QStringLiteral(";");
    TScriptStatement buffer;
    Mode mode = Mode::Code;
    for (int index = 0; index < lines.size(); ++index) {
        QString line = translation.Active() ? lines.at(index).toUpper() : lines.at(index);
        const bool startsInCode = mode == Mode::Code;
        {
            Mode probe = mode;
            const LineScan s = scanLine(line, {}, probe, false);
            if (s.comment >= 0)
                line = zv::TrimRight(line.left(s.comment));
        }
        if (startsInCode) {
            const QString trimmed = zv::Trim(line);
            if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("//")))
                continue;
            // Only a statement of its own switches the terminator; "SET TERM" inside a statement
            // or a literal is text.
            if (buffer.Lines.isEmpty() &&
                trimmed.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
                const QString value = SetTermValue(trimmed, term);
                if (!value.isEmpty())
                    term = value;
                continue;
            }
            if (translation.Active())
                line = translateLine(line, translation);
        }
        const LineScan s = scanLine(line, term, mode, true);
        if (s.terminator < 0) {
            buffer.Lines.append(line);
            continue;
        }
        const QString before = zv::TrimRight(line.left(s.terminator));
        if (!before.isEmpty())
            buffer.Lines.append(before);
        mode = Mode::Code;
        buffer.EndLine = index;
        if (!buffer.Lines.isEmpty())
            statements.push_back(buffer);
        buffer = {};
    }
    return statements;
}
