#pragma once
// The registry of the original platform, kept in text files:
//   HKEY_CURRENT_USER  → $XDG_CONFIG_HOME/QZV/registry.ini (default ~/.config)
//   HKEY_LOCAL_MACHINE → <common application data>/QZV/registry.ini
// Key and value names match without regard to letter case and keep the case they were created
// with; value names may hold any character ("\" and "/" included). Values are strings or
// integers. Each operation reads the file afresh; each change is made under a lock file on a
// fresh read of the file and written atomically, so programs writing different values lose
// nothing and a failed write leaves the file as it was.
//
// Key paths use "\" between names. A path beginning with "\" starts at the root key; any other
// path is relative to the open key (to the root when none is open).

#include "platform/core/Exceptions.h"

#include <QString>
#include <QStringList>

namespace zv {

// A registry operation that failed: a value of another type, a missing integer, a key that is
// not open for writing, a file that cannot be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

enum class HKEY { CurrentUser, LocalMachine };
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::LocalMachine;

enum class TRegDataType { rdUnknown, rdString, rdInteger };

class TRegistry {
public:
    TRegistry(); // root HKEY_CURRENT_USER, no key open
    explicit TRegistry(HKEY root);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return m_root; }
    void SetRootKey(HKEY root); // closes the open key
    // The file that holds the root key's tree.
    QString FileName() const;
    static QString FileNameOf(HKEY root);

    // Opens the key; a missing key is created when canCreate, else the result is false.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading only.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // Creates the key (true also when it exists); raises ERegistryException when it cannot.
    bool CreateKey(const QString& key);
    bool KeyExists(const QString& key) const;
    // Deletes the key with everything below it; false when it does not exist.
    bool DeleteKey(const QString& key);
    // Path of the open key below the root, names as stored, without a leading "\"; empty when
    // none is open.
    QString CurrentPath() const;

    // Values of the open key (the root when none is open).
    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const; // rdUnknown when missing
    // Empty text when missing; raises when the value is an integer.
    QString ReadString(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    // Raises when missing or not an integer.
    int ReadInteger(const QString& name) const;
    void WriteInteger(const QString& name, int value);
    bool DeleteValue(const QString& name);
    // Names in stored order and case; the list is emptied first.
    void GetKeyNames(QStringList& strings) const;
    void GetValueNames(QStringList& strings) const;
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

private:
    QStringList ResolvePath(const QString& key) const;

    HKEY m_root = HKEY_CURRENT_USER;
    bool m_open = false;
    bool m_readOnly = false;
    QStringList m_current; // names of the open key's path below the root
};

} // namespace zv
