/*
 * Implements TRegistry, a registry-style API of keys and string or integer values, over one text
 * file per root key through registry::Store. Each call turns its key argument into a list of names
 * with ResolvePath and works on the file anew: queries go through Store::Read, and changes go
 * through Store::Modify, which reloads the file under its lock and writes only when the change
 * lambda returns true. The open key is remembered only as its list of stored names in m_current,
 * never as a pointer into a tree, so every later call finds it again in whatever tree the file
 * holds then. OpenKey and OpenKeyReadOnly set that state, and CloseKey and SetRootKey clear it;
 * value calls then act on the root.
 */
#include "platform/registry/Registry.h"

#include "platform/core/Folders.h"
#include "platform/registry/RegistryStore.h"

namespace zv {

using registry::Key;
using registry::Store;

namespace {

// The names along the path as they are stored.
QStringList StoredNames(const Store& store, const QStringList& path) {
    // Walks the path through the tree, where names match regardless of case, and collects each
    // key's name as stored. For example, "SOFTWARE\foo" comes back as "Software\Foo" when the keys
    // were created that way.
    QStringList names;
    const Key* key = &store.Root();
    for (const QString& name : path) {
        key = key->Child(name);
        // When a step is missing, the caller's path is returned unchanged rather than a partial
        // list of names.
        if (!key)
            return path;
        names << key->name;
    }
    return names;
}

// Sets a string or integer value of the key at path; the same value already there leaves the
// file untouched.
void writeValue(const QString& file, bool readOnly, const QStringList& path, const QString& name,
                bool isInteger, const QString& text, int integer) {
    // The read-only check comes before Modify, so a key opened for reading never takes the lock or
    // touches the file.
    if (readOnly)
        throw ERegistryException(
            QStringLiteral("Failed to set data for '%1': the key is open for reading").arg(name));
    // Any ERegistryException from inside, whether from locking, writing or the missing-key case
    // below, is raised again with the value's name in front.
    try {
        Store::Modify(file, [&](Store& store) {
            Key* key = store.Find(path);
            if (!key)
                throw ERegistryException(QStringLiteral("the key does not exist"));
            // The same type and the same data make the lambda return false, so Modify writes
            // nothing. Integer 5 over integer 5 is skipped, but the string "5" over integer 5 is
            // written because the types differ; texts compare with case.
            if (const registry::Value* old = key->FindValue(name);
                old && old->isInteger == isInteger &&
                (isInteger ? old->integer == integer : old->text == text))
                return false;
            // SetValue finds an existing value regardless of case and keeps its stored name. All
            // three fields are set, so switching the type also clears the other kind of data.
            registry::Value& v = key->SetValue(name);
            v.isInteger = isInteger;
            v.text = text;
            v.integer = integer;
            return true;
        });
    } catch (const ERegistryException& e) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(name, e.Message()));
    }
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(HKEY root) : m_root(root) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
    // The open key's names belong to the old root's file, so the key is closed before the file
    // changes.
    CloseKey();
    m_root = root;
}

QString TRegistry::FileNameOf(HKEY root) {
    // HKEY_LOCAL_MACHINE maps to the common application data folder; any other root maps to the
    // user's configuration folder.
    const QString base = root == HKEY_LOCAL_MACHINE ? CommonAppDataDir() : UserConfigDir();
    return base + QStringLiteral("/QZV/registry.ini");
}

QString TRegistry::FileName() const {
    return FileNameOf(m_root);
}

// A path with a leading "\" is absolute; any other is appended to the open key. With "Software"
// open, "Foo\\Bar" resolves to [Software, Foo, Bar]. Empty parts are dropped, so "" resolves to
// the open key itself and "\" to the root.
QStringList TRegistry::ResolvePath(const QString& key) const {
    QStringList path;
    if (!key.startsWith(u'\\') && m_open)
        path = m_current;
    path << key.split(u'\\', Qt::SkipEmptyParts);
    return path;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QStringList path = ResolvePath(key);
    const QString file = FileName();
    {
        // The braces end the read tree's lifetime before the locked Modify below. An existing key
        // is opened without taking the lock.
        const auto store = Store::Read(file);
        if (store->Find(path)) {
            // Storing the names as stored makes CurrentPath show the case the keys were created
            // with.
            m_current = StoredNames(*store, path);
            m_open = true;
            m_readOnly = false;
            return true;
        }
    }
    if (!canCreate)
        return false;
    QStringList stored;
    try {
        Store::Modify(file, [&](Store& store) {
            // Existence is checked again under the lock, since another program may have created
            // the key after the read above. Returning !existed then skips rewriting the file.
            const bool existed = store.Find(path) != nullptr;
            store.Make(path);
            stored = StoredNames(store, path);
            return !existed;
        });
    } catch (const ERegistryException&) {
        return false;
    }
    // The open-key state changes only after the key surely exists in the file.
    m_current = stored;
    m_open = true;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
    const QStringList path = ResolvePath(key);
    // This path never creates anything and never takes the lock.
    const auto store = Store::Read(FileName());
    if (!store->Find(path))
        return false;
    m_current = StoredNames(*store, path);
    m_open = true;
    m_readOnly = true;
    return true;
}

// After this, value calls use an empty m_current, which Store::Find resolves to the root.
void TRegistry::CloseKey() {
    m_open = false;
    m_readOnly = false;
    m_current.clear();
}

bool TRegistry::CreateKey(const QString& key) {
    const QStringList path = ResolvePath(key);
    try {
        // This returns true whenever no exception was raised, so an existing key counts as
        // success.
        Store::Modify(FileName(), [&](Store& store) {
            const bool existed = store.Find(path) != nullptr;
            store.Make(path);
            return !existed;
        });
    } catch (const ERegistryException& e) {
        throw ERegistryException(QStringLiteral("Failed to create key %1: %2").arg(key, e.Message()));
    }
    return true;
}

bool TRegistry::KeyExists(const QString& key) const {
    return Store::Read(FileName())->Find(ResolvePath(key)) != nullptr;
}

bool TRegistry::DeleteKey(const QString& key) {
    const QStringList path = ResolvePath(key);
    // An empty path (such as "\", or "" with nothing open) is the root, which cannot be deleted.
    if (path.isEmpty())
        return false;
    bool removed = false;
    try {
        Store::Modify(FileName(), [&](Store& store) {
            // The parent is all names but the last; RemoveChild drops the matching key together
            // with its whole subtree. The lambda's result writes the file only when something was
            // removed.
            Key* parent = store.Find(path.mid(0, path.size() - 1));
            removed = parent && parent->RemoveChild(path.last());
            return removed;
        });
    } catch (const ERegistryException&) {
        return false;
    }
    return removed;
}

QString TRegistry::CurrentPath() const {
    // Names are joined with "\" and carry no leading "\", so the root gives an empty string.
    return m_open ? m_current.join(u'\\') : QString();
}

bool TRegistry::ValueExists(const QString& name) const {
    return GetDataType(name) != TRegDataType::rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString& name) const {
    const auto store = Store::Read(FileName());
    // An empty m_current finds the root; a key deleted since it was opened finds nothing, so every
    // name reads as missing.
    const Key* key = store->Find(m_current);
    const registry::Value* v = key ? key->FindValue(name) : nullptr;
    if (!v)
        return TRegDataType::rdUnknown;
    return v->isInteger ? TRegDataType::rdInteger : TRegDataType::rdString;
}

QString TRegistry::ReadString(const QString& name) const {
    const auto store = Store::Read(FileName());
    const Key* key = store->Find(m_current);
    const registry::Value* v = key ? key->FindValue(name) : nullptr;
    // A missing string yields empty text rather than an exception; ReadInteger raises in the same
    // case.
    if (!v)
        return QString();
    if (v->isInteger)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->text;
}

int TRegistry::ReadInteger(const QString& name) const {
    const auto store = Store::Read(FileName());
    const Key* key = store->Find(m_current);
    const registry::Value* v = key ? key->FindValue(name) : nullptr;
    if (!v)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (!v->isInteger)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->integer;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    // The integer argument goes unused for a string value, and the text is empty for an integer
    // value, so writeValue stores one kind of data.
    writeValue(FileName(), m_readOnly, m_current, name, false, value, 0);
}

void TRegistry::WriteInteger(const QString& name, int value) {
    writeValue(FileName(), m_readOnly, m_current, name, true, QString(), value);
}

bool TRegistry::DeleteValue(const QString& name) {
    // On a read-only key this returns false instead of raising as the write calls do.
    if (m_readOnly)
        return false;
    const QStringList path = m_current;
    bool removed = false;
    try {
        Store::Modify(FileName(), [&](Store& store) {
            Key* key = store.Find(path);
            // The file is rewritten only when a value was actually removed.
            removed = key && key->RemoveValue(name);
            return removed;
        });
    } catch (const ERegistryException&) {
        return false;
    }
    return removed;
}

void TRegistry::GetKeyNames(QStringList& strings) const {
    // Assignment replaces whatever the list held.
    strings = GetKeyNames();
}

void TRegistry::GetValueNames(QStringList& strings) const {
    strings = GetValueNames();
}

QStringList TRegistry::GetKeyNames() const {
    QStringList names;
    const auto store = Store::Read(FileName());
    if (const Key* key = store->Find(m_current))
        for (const auto& child : key->children)
            names << child->name;
    return names;
}

QStringList TRegistry::GetValueNames() const {
    QStringList names;
    const auto store = Store::Read(FileName());
    if (const Key* key = store->Find(m_current))
        for (const registry::Value& v : key->values)
            names << v.name;
    return names;
}

} // namespace zv
