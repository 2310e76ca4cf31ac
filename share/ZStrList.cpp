#include "share/ZStrList.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

namespace {

TZuvelStrList theZuvelStrList;

// A line the ini reader takes as a section header: its first non-blank character is "[".
bool isSectionHeader(const QString& line) {
    return zv::TrimLeft(line).startsWith(u'[');
}

QStringList fileLines(const QString& fileName) {
    QString content;
    if (!zv::cp874::readTextFile(fileName, content))
        return {};
    QStringList lines = content.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the final line break ends the last line, it does not start a new one
    return lines;
}

} // namespace

TZuvelStrList* ZuvelStrList = &theZuvelStrList;

void TZuvelStrList::PushStack(QStringList& list, const QString& text) {
    list.append(text);
}

QString TZuvelStrList::PopStack(QStringList& list) {
    if (list.isEmpty())
        return {};
    return list.takeLast();
}

bool TZuvelStrList::RemoveFromList(QStringList& list, const QString& text, Qt::CaseSensitivity cs) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const bool equal = cs == Qt::CaseSensitive ? list.at(i) == text : zv::SameText(list.at(i), text);
        if (equal) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

bool TZuvelStrList::RemoveFromListByPointer(QStringList& list, const void* pointer) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (static_cast<const void*>(list.at(i).constData()) == pointer) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

void TZuvelStrList::RemoveNameKey(QStringList& list) {
    for (QString& item : list)
        item = zv::Trim(item.mid(item.indexOf(u'=') + 1));
}

void TZuvelStrList::SplitList(const QStringList& source, QStringList& names, QStringList& values) {
    names.clear();
    values.clear();
    for (const QString& item : source) {
        const qsizetype eq = item.indexOf(u'=');
        names.append(eq < 0 ? QString() : item.left(eq));
        values.append(zv::Trim(item.mid(eq + 1)));
    }
}

void TZuvelStrList::ReadContentInSection(const QString& iniFileName, const QString& section,
                                         QStringList& target) {
    const QStringList sections = zv::TIniFile(iniFileName).ReadSections();
    const bool known = std::any_of(sections.cbegin(), sections.cend(),
                                   [&](const QString& name) { return zv::SameText(name, section); });
    if (!known)
        return;

    const QStringList lines = fileLines(iniFileName);
    const QString header = QStringLiteral("[") + section + QStringLiteral("]");
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (zv::SameText(lines.at(i), header)) {
            start = i;
            break;
        }
    }
    // Without its exact header line the section's lines cannot be told apart from the others'.
    if (start < 0)
        return;
    // The section ends at the next header line (the following section's, or any other), so no line
    // of another section is ever taken.
    for (qsizetype i = start + 1; i < lines.size() && !isSectionHeader(lines.at(i)); ++i)
        target.append(lines.at(i));
}

void TZuvelStrList::AddAndOr(QStringList& list) {
    const qsizetype n = list.size();
    if (n == 1) {
        list[0] = QStringLiteral("AND ") + list.at(0);
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (i == 0)
            list[i] = QStringLiteral("AND(") + list.at(i);
        else if (i == n - 1)
            list[i] = QStringLiteral("OR ") + list.at(i) + QStringLiteral(")");
        else
            list[i] = QStringLiteral("OR ") + list.at(i);
    }
}
