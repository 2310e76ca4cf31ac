#pragma once
// Operations on string lists: stacks of names, ini sections read as raw lines, name=value lists
// reduced to their values and OR-groups of SQL conditions.
//
// All operations are static; callers go through the global reference: ZuvelStrList->PopStack(list).

#include <QString>
#include <QStringList>

class TZuvelStrList {
public:
    // Appends the text.
    static void PushStack(QStringList& list, const QString& text);
    // The last item, removed from the list; empty text when the list is empty.
    static QString PopStack(QStringList& list);
    // Removes the first item equal to the text (ASCII letter case ignored unless cs is
    // Qt::CaseSensitive); true when one was found.
    static bool RemoveFromList(QStringList& list, const QString& text,
                               Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    // Removes the first item that shares the very string data `pointer` points at (for instance
    // s.constData() of a copy of the item), not merely equal text; true when one was found.
    static bool RemoveFromListByPointer(QStringList& list, const void* pointer);
    // Every item becomes the text after its first "=", trimmed (an item without "=": the item trimmed).
    static void RemoveNameKey(QStringList& list);
    // Empties both targets, then for every item puts the text before its first "=" into names
    // (empty without "=") and the rest, trimmed, into values, index by index.
    static void SplitList(const QStringList& source, QStringList& names, QStringList& values);
    // Appends the raw lines of the section (comments and blank lines included) to target. Nothing
    // is added when the file lacks the section or its header line "[section]" (letter case ignored).
    static void ReadContentInSection(const QString& iniFileName, const QString& section, QStringList& target);
    // Rewrites the conditions into "AND(c1", "OR c2", ..., "OR cn)"; a single one into "AND c1".
    static void AddAndOr(QStringList& list);
};

// The global reference; it points at a process-wide instance that holds no state.
extern TZuvelStrList* ZuvelStrList;
