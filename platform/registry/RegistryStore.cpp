#include "platform/registry/RegistryStore.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace zv::registry {

namespace {

constexpr int kLockWaitMs = 10000;

QString Escape(const QString& s, bool isName) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const bool special = c.unicode() < 0x20 || c == u'%' || c.unicode() == 0x7F ||
                             (isName && (c == u'[' || c == u']' || c == u'=' || c == u'\\'));
        if (special)
            out += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString Unescape(const QString& s) {
    if (!s.contains(u'%'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'%' && i + 2 < s.size()) {
            bool ok = false;
            const ushort code = s.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

void Write(const Key& key, const QString& path, QString& out) {
    out += u'[' + path + QStringLiteral("]\n");
    for (const Value& v : key.values) {
        if (v.isInteger)
            out +=
                QStringLiteral("integer ") + Escape(v.name, true) + u'=' + QString::number(v.integer) + u'\n';
        else
            out += QStringLiteral("string ") + Escape(v.name, true) + u'=' + Escape(v.text, false) + u'\n';
    }
    for (const auto& child : key.children) {
        const QString name = Escape(child->name, true);
        Write(*child, path.isEmpty() ? name : path + u'\\' + name, out);
    }
}

QStringList SplitPath(const QString& path) {
    QStringList names;
    for (const QString& part : path.split(u'\\', Qt::SkipEmptyParts))
        names << Unescape(part);
    return names;
}

} // namespace

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Key* Key::Child(const QString& childName) const {
    for (const auto& c : children)
        if (SameName(c->name, childName))
            return c.get();
    return nullptr;
}

Key* Key::AddChild(const QString& childName) {
    if (Key* existing = Child(childName))
        return existing;
    children.push_back(std::make_unique<Key>());
    children.back()->name = childName;
    return children.back().get();
}

bool Key::RemoveChild(const QString& childName) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (SameName((*it)->name, childName)) {
            children.erase(it);
            return true;
        }
    }
    return false;
}

Value* Key::FindValue(const QString& valueName) {
    for (Value& v : values)
        if (SameName(v.name, valueName))
            return &v;
    return nullptr;
}

const Value* Key::FindValue(const QString& valueName) const {
    for (const Value& v : values)
        if (SameName(v.name, valueName))
            return &v;
    return nullptr;
}

Value& Key::SetValue(const QString& valueName) {
    if (Value* v = FindValue(valueName))
        return *v;
    values.push_back(Value{valueName, false, {}, 0});
    return values.back();
}

bool Key::RemoveValue(const QString& valueName) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (SameName(it->name, valueName)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

Store::Store() : m_root(std::make_unique<Key>()) {}

Store Store::Load(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return Store();
    return FromText(QString::fromUtf8(f.readAll()));
}

Store Store::FromText(const QString& text) {
    Store store;
    Key* current = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A key deeper than the registry allows is ignored with its values (the tree is
            // walked recursively).
            const QStringList path = SplitPath(line.mid(1, line.size() - 2).toString());
            current = path.size() <= MaxKeyDepth ? &store.Make(path) : nullptr;
            continue;
        }
        if (!current)
            continue;
        const bool isInteger = line.startsWith(u"integer ");
        if (!isInteger && !line.startsWith(u"string "))
            continue;
        const QStringView rest = line.mid(isInteger ? 8 : 7);
        const qsizetype eq = rest.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = Unescape(rest.left(eq).toString());
        const QString data = rest.mid(eq + 1).toString();
        if (current->FindValue(name))
            continue; // the first of duplicate lines counts
        if (isInteger) {
            bool ok = false;
            const int v = data.toInt(&ok);
            if (!ok)
                continue;
            current->values.push_back(Value{name, true, {}, v});
        } else {
            current->values.push_back(Value{name, false, Unescape(data), 0});
        }
    }
    return store;
}

QString Store::ToText() const {
    QString out;
    Write(*m_root, QString(), out);
    return out;
}

Key* Store::Find(const QStringList& path) const {
    Key* key = m_root.get();
    for (const QString& name : path) {
        key = key->Child(name);
        if (!key)
            return nullptr;
    }
    return key;
}

Key& Store::Make(const QStringList& path) {
    Key* key = m_root.get();
    for (const QString& name : path)
        key = key->AddChild(name);
    return *key;
}

void Store::Modify(const QString& fileName, const std::function<bool(Store&)>& change) {
    const QString dir = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(dir))
        throw ERegistryException(QStringLiteral("Cannot create the registry folder %1").arg(dir));
    const QString lockName = fileName + QStringLiteral(".lock");
    if (QFileInfo(lockName).isDir()) // can never become a lock file
        throw ERegistryException(QStringLiteral("Cannot lock the registry file %1").arg(fileName));
    QLockFile lock(lockName);
    if (!lock.tryLock(kLockWaitMs))
        throw ERegistryException(QStringLiteral("Cannot lock the registry file %1").arg(fileName));
    Store store = Load(fileName);
    if (!change(store))
        return;
    QSaveFile f(fileName);
    const QByteArray bytes = store.ToText().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ERegistryException(
            QStringLiteral("Cannot write the registry file %1: %2").arg(fileName, f.errorString()));
}

} // namespace zv::registry
