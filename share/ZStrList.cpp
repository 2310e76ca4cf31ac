/*
 * Static helpers that work on the QStringList a caller passes in: they treat it as a stack, remove
 * an item by its text or by its string data, split name=value items, read an ini section's raw
 * lines and prefix SQL conditions with AND/OR. No state is kept between calls. The file-local
 * instance gives the global pointer ZuvelStrList an object to point at.
 */
#include "share/ZStrList.h"

#include "platform/core/SysUtils.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

namespace {

TZuvelStrList theZuvelStrList;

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
        // Any cs other than Qt::CaseSensitive takes the zv::SameText path.
        const bool equal = cs == Qt::CaseSensitive ? list.at(i) == text : zv::SameText(list.at(i), text);
        if (equal) {
            // Only the first match goes; later duplicates stay in the list.
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

bool TZuvelStrList::RemoveFromListByPointer(QStringList& list, const void* pointer) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Only the address of each item's character data is compared, so equal text held in
        // separate storage never matches.
        if (static_cast<const void*>(list.at(i).constData()) == pointer) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

void TZuvelStrList::RemoveNameKey(QStringList& list) {
    // Without "=", indexOf gives -1 and mid(0) keeps the whole item, so "A = 5 " becomes "5" and
    // "XY " becomes "XY".
    for (QString& item : list)
        item = zv::Trim(item.mid(item.indexOf(u'=') + 1));
}

void TZuvelStrList::SplitList(const QStringList& source, QStringList& names, QStringList& values) {
    names.clear();
    values.clear();
    for (const QString& item : source) {
        const qsizetype eq = item.indexOf(u'=');
        // With eq at -1 the name is empty and the whole trimmed item goes to values, so names and
        // values stay index-aligned with source.
        names.append(eq < 0 ? QString() : item.left(eq));
        values.append(zv::Trim(item.mid(eq + 1)));
    }
}

void TZuvelStrList::ReadContentInSection(const QString& iniFileName, const QString& section,
                                         QStringList& target) {
    // The section is found as the ini reader finds it (blanks around the header and the name
    // allowed, first match wins) and ends at the next header line.
    zv::TIniFile(iniFileName).ReadSectionLines(section, target);
}

void TZuvelStrList::AddAndOr(QStringList& list) {
    const qsizetype n = list.size();
    if (n == 1) {
        list[0] = QStringLiteral("AND ") + list.at(0);
        return;
    }
    // An empty list passes through unchanged. Two conditions a, b give "AND(a", "OR b)". Three
    // give "AND(a", "OR b", "OR c)".
    for (qsizetype i = 0; i < n; ++i) {
        if (i == 0)
            list[i] = QStringLiteral("AND(") + list.at(i);
        else if (i == n - 1)
            list[i] = QStringLiteral("OR ") + list.at(i) + QStringLiteral(")");
        else
            list[i] = QStringLiteral("OR ") + list.at(i);
    }
}
