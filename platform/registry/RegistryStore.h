#pragma once
// The key tree of one registry file and its text form.
//
// File format (UTF-8, one item a line):
//   [Software\Company\Product v1.0]     a key, by its full path ("[]" is the root)
//   [=4=Default]                        a key, by its depth and name: a child of the last key
//                                       read at depth 3 (the depth of "[Software]" is 1)
//   string Name=text                    a string value
//   integer Top=120                     an integer value
// "%", "[", "]", "=", "\" and control characters inside names, and "%" and control characters
// inside texts, are written as "%" and two hex digits. Lines of any other form are ignored.
// Both key forms are read; the root is written "[]", its children by full path and every deeper
// key by depth and name, so each name is written once and the text grows with the tree, not
// with its depth. A depth that no key read before can take is ignored with its values.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zv::registry {

struct Value {
    QString name;
    bool isInteger = false;
    QString text;
    int integer = 0;
};

// Children and values are changed only through the operations below, which keep an index of
// the names of a key with many of them, so a lookup does not scan them all.
struct Key {
    QString name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> children;

    Key* Child(const QString& childName) const;
    Key* AddChild(const QString& childName);
    bool RemoveChild(const QString& childName);
    Value* FindValue(const QString& valueName);
    const Value* FindValue(const QString& valueName) const;
    Value& SetValue(const QString& valueName);
    // Appends a value whose name the key does not hold yet.
    Value& AddValue(Value value);
    bool RemoveValue(const QString& valueName);

private:
    qsizetype childIndex(const QString& childName) const;
    qsizetype valueIndex(const QString& valueName) const;

    // Folded name → position; built once a key holds many names, dropped on removal.
    mutable std::unique_ptr<QHash<QString, qsizetype>> m_children;
    mutable std::unique_ptr<QHash<QString, qsizetype>> m_values;
};

bool SameName(const QString& a, const QString& b);

// The deepest key a file may hold, as in the Windows registry; deeper keys are ignored.
constexpr int MaxKeyDepth = 512;

class Store {
public:
    // Reads the file; a missing or unreadable file gives an empty tree.
    static Store Load(const QString& fileName);
    // The file's tree as Load gives it, parsed once and reused while the file is the same one,
    // unchanged (device, inode, size, modification and change times). The file read stays open
    // while its tree is kept, so a file written later cannot take its inode. Each thread keeps
    // its own trees.
    static std::shared_ptr<const Store> Read(const QString& fileName);
    static Store FromText(const QString& text);
    QString ToText() const;

    Key& Root() { return *m_root; }
    const Key& Root() const { return *m_root; }
    // The key at the path, or nullptr.
    Key* Find(const QStringList& path) const;
    // The key at the path, created with its parents when missing.
    Key& Make(const QStringList& path);

    // Runs change on a fresh read of the file under the file's lock, then writes the file
    // atomically when change returns true. Raises ERegistryException when the lock cannot be
    // taken or the file cannot be written; the file stays as it was.
    static void Modify(const QString& fileName, const std::function<bool(Store&)>& change);

private:
    Store();
    std::unique_ptr<Key> m_root;
};

} // namespace zv::registry
