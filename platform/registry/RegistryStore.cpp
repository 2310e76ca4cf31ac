/*
 * Holds the tree of keys and values of one registry file, converts it to and from a line-based
 * text form, and serializes changes between programs. Read parses a file into a shared, immutable
 * Store and keeps up to four such trees per thread, reusing one while stat shows the file
 * unchanged. Modify takes a QLockFile, loads the file afresh with Load, applies the caller's
 * change and writes through QSaveFile. Key and value names match regardless of case; once a key
 * holds 16 or more names, a hash of folded names is built on first lookup, extended on append and
 * dropped on removal. FromText skips malformed lines, and Write emits a form that FromText reads
 * back.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/registry/Registry.h"

#include "platform/core/FileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zv::registry {

namespace {

// Modify waits up to ten seconds for another holder to release the lock before raising.
constexpr int kLockWaitMs = 10000;

// Files whose trees a thread keeps: the user's and the machine's, and a few more.
constexpr std::size_t kKeptFiles = 4;

// Pairs a cached tree with the open descriptor and the stat it was read with. Moves hand the
// descriptor over, so each descriptor is closed by exactly one object.
class KeptFile {
public:
    KeptFile(QString name, int fd, const struct stat& st, std::shared_ptr<const Store> store)
        : m_name(std::move(name)), m_fd(fd), m_stat(st), m_store(std::move(store)) {}
    KeptFile(KeptFile&& other) noexcept
        : m_name(std::move(other.m_name)), m_fd(std::exchange(other.m_fd, -1)), m_stat(other.m_stat),
          m_store(std::move(other.m_store)) {}
    // Swapping hands this object's old descriptor to the moved-from object, whose destructor then
    // closes it.
    KeptFile& operator=(KeptFile&& other) noexcept {
        std::swap(m_name, other.m_name);
        std::swap(m_fd, other.m_fd);
        std::swap(m_stat, other.m_stat);
        std::swap(m_store, other.m_store);
        return *this;
    }
    ~KeptFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    const QString& name() const { return m_name; }
    const struct stat& status() const { return m_stat; }
    const std::shared_ptr<const Store>& store() const { return m_store; }

private:
    QString m_name;
    int m_fd;
    struct stat m_stat;
    std::shared_ptr<const Store> m_store;
};

// Each special character becomes "%" plus its code as two uppercase hex digits: "=" becomes "%3D",
// a newline "%0A", "%" itself "%25". Every escaped character is below 0x80, so two digits always
// suffice. Names also escape "[", "]", "=" and "\", which would otherwise read as header brackets,
// the name/data separator or path separators.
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

// Text without "%" is returned as it is.
QString Unescape(const QString& s) {
    if (!s.contains(u'%'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The bound guarantees both hex digits exist. A "%" without two valid hex digits after it
        // is copied literally, so "50%" stays "50%" and "a%3Db" becomes "a=b".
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

// Keys are written depth first without recursion: the root as "[]", its children by full
// path, deeper keys by depth and name.
void Write(const Key& root, QString& out) {
    // One frame per key on the current branch, recording which of its children is written next.
    struct Frame {
        const Key* key;
        int depth;
        std::size_t next; // the next child to write
    };
    // An explicit stack keeps deep trees from exhausting the call stack.
    std::vector<Frame> stack{{&root, 0, 0}};
    // For example, the root is written "[]", its child "Software" as "[Software]", and a
    // grandchild "Company" as "[=2=Company]". A depth-1 name is read back as a one-name full path,
    // which is safe because its "\" characters are escaped.
    const auto writeKey = [&out](const Key& key, int depth) {
        if (depth == 0)
            out += QStringLiteral("[]\n");
        else if (depth == 1)
            out += u'[' + Escape(key.name, true) + QStringLiteral("]\n");
        else
            out += QStringLiteral("[=") + QString::number(depth) + u'=' + Escape(key.name, true) +
                   QStringLiteral("]\n");
        // A key's values are written right after its header, before any child's header, so
        // FromText assigns them to this key.
        for (const Value& v : key.values) {
            if (v.isInteger)
                out += QStringLiteral("integer ") + Escape(v.name, true) + u'=' + QString::number(v.integer) +
                       u'\n';
            else
                out +=
                    QStringLiteral("string ") + Escape(v.name, true) + u'=' + Escape(v.text, false) + u'\n';
        }
    };
    writeKey(root, 0);
    while (!stack.empty()) {
        Frame& top = stack.back();
        // When a key's children are exhausted, its frame is popped and the parent resumes.
        if (top.next == top.key->children.size()) {
            stack.pop_back();
            continue;
        }
        // top is a reference into stack and is not used after push_back, which may reallocate.
        const Key& child = *top.key->children[top.next++];
        const int depth = top.depth + 1;
        writeKey(child, depth);
        stack.push_back({&child, depth, 0});
    }
}

// The path is split on the raw "\" before unescaping, so an escaped "%5C" stays inside its name.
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

namespace {

// Below this many names a key is searched from the start.
constexpr std::size_t kIndexFrom = 16;

// The position of the first name matching, through the index once there are many names; the
// index keeps the first of names that fold alike, as the scan would find it.
template <typename Items, typename NameOf>
qsizetype lookup(const Items& items, NameOf nameOf, std::unique_ptr<QHash<QString, qsizetype>>& index,
                 const QString& name) {
    // With fewer than 16 items, a linear scan is used and no index is built.
    if (items.size() < kIndexFrom) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (SameName(nameOf(items[i]), name))
                return static_cast<qsizetype>(i);
        return -1;
    }
    // The index is built on the first lookup after the key grows past the threshold, keeping the
    // lowest position for each folded name.
    if (!index) {
        index = std::make_unique<QHash<QString, qsizetype>>();
        index->reserve(static_cast<qsizetype>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const QString folded = nameOf(items[i]).toCaseFolded();
            if (!index->contains(folded))
                index->insert(folded, static_cast<qsizetype>(i));
        }
    }
    return index->value(name.toCaseFolded(), -1);
}

// Only the last item is recorded. With no index yet, nothing is done; the index is built fully at
// the next lookup. An existing entry is kept so that the first match still wins.
template <typename Items, typename NameOf>
void noteAdded(const Items& items, NameOf nameOf, const std::unique_ptr<QHash<QString, qsizetype>>& index) {
    if (!index)
        return;
    const QString folded = nameOf(items.back()).toCaseFolded();
    if (!index->contains(folded))
        index->insert(folded, static_cast<qsizetype>(items.size() - 1));
}

const QString& keyName(const std::unique_ptr<Key>& k) {
    return k->name;
}

const QString& valueName(const Value& v) {
    return v.name;
}

} // namespace

qsizetype Key::childIndex(const QString& childName) const {
    return lookup(children, keyName, m_children, childName);
}

qsizetype Key::valueIndex(const QString& valueName_) const {
    return lookup(values, valueName, m_values, valueName_);
}

Key* Key::Child(const QString& childName) const {
    const qsizetype i = childIndex(childName);
    return i < 0 ? nullptr : children[static_cast<std::size_t>(i)].get();
}

// An existing child matching regardless of case is returned with its stored name, so
// AddChild("SOFTWARE") returns "Software" when that exists.
Key* Key::AddChild(const QString& childName) {
    if (Key* existing = Child(childName))
        return existing;
    children.push_back(std::make_unique<Key>());
    children.back()->name = childName;
    noteAdded(children, keyName, m_children);
    return children.back().get();
}

bool Key::RemoveChild(const QString& childName) {
    const qsizetype i = childIndex(childName);
    if (i < 0)
        return false;
    // Erasing shifts every later position, so the index is dropped and rebuilt at the next lookup.
    children.erase(children.begin() + i);
    m_children.reset();
    return true;
}

Value* Key::FindValue(const QString& valueName_) {
    const qsizetype i = valueIndex(valueName_);
    return i < 0 ? nullptr : &values[static_cast<std::size_t>(i)];
}

const Value* Key::FindValue(const QString& valueName_) const {
    const qsizetype i = valueIndex(valueName_);
    return i < 0 ? nullptr : &values[static_cast<std::size_t>(i)];
}

Value& Key::SetValue(const QString& valueName_) {
    if (Value* v = FindValue(valueName_))
        return *v;
    // A new value starts as an empty string; the caller then sets its type and data.
    return AddValue(Value{valueName_, false, {}, 0});
}

Value& Key::AddValue(Value value) {
    values.push_back(std::move(value));
    noteAdded(values, valueName, m_values);
    return values.back();
}

bool Key::RemoveValue(const QString& valueName_) {
    const qsizetype i = valueIndex(valueName_);
    if (i < 0)
        return false;
    values.erase(values.begin() + i);
    m_values.reset();
    return true;
}

Store::Store() : m_root(std::make_unique<Key>()) {}

Store Store::Load(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return Store();
    return FromText(QString::fromUtf8(f.readAll()));
}

std::shared_ptr<const Store> Store::Read(const QString& fileName) {
    // The kept trees are per thread and capped at kKeptFiles, in least- to most-recently-used
    // order.
    thread_local std::vector<KeptFile> kept; // the most recently used last
    // This empty tree is returned for files that cannot be read and is never entered in kept.
    thread_local const std::shared_ptr<const Store> empty(new Store());
    const auto at =
        std::find_if(kept.begin(), kept.end(), [&](const KeptFile& k) { return k.name() == fileName; });
    const QByteArray path = QFile::encodeName(fileName);
    struct stat now {};
    // The cached tree is reused only when stat succeeds and SameFile matches the stored status.
    // The hit is rotated to the end as the most recently used.
    if (!path.isEmpty() && ::stat(path.constData(), &now) == 0 && at != kept.end() &&
        SameFile(at->status(), now)) {
        std::rotate(at, at + 1, kept.end());
        return kept.back().store();
    }
    // A stale entry is erased, which closes its descriptor, before the file is read again.
    if (at != kept.end())
        kept.erase(at);
    // The file is opened first and then stat'ed through fstat on the same descriptor, so the kept
    // status describes the bytes actually read.
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return empty;
    struct stat st {};
    QByteArray bytes;
    // A directory or other non-regular file, or a failed read, gives the shared empty tree.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !ReadOpenFile(fd, bytes, st.st_size, std::numeric_limits<qint64>::max())) {
        ::close(fd);
        return empty;
    }
    auto store = std::make_shared<const Store>(FromText(QString::fromUtf8(bytes)));
    // With four trees kept, the least recently used at the front is evicted.
    if (kept.size() >= kKeptFiles)
        kept.erase(kept.begin());
    kept.emplace_back(fileName, fd, st, store);
    return store;
}

Store Store::FromText(const QString& text) {
    Store store;
    // current is the key that receives value lines. It is null before any header and after an
    // ignored header, so their values are dropped.
    Key* current = nullptr;
    // The keys from the root to the last key read, by depth.
    std::vector<Key*> chain{store.m_root.get()};
    // CRLF line ends are accepted by chopping the trailing "\r".
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            const QStringView inside = line.mid(1, line.size() - 2);
            current = nullptr;
            if (inside.startsWith(u'=')) {
                // "=depth=name": a child of the last key read one level up.
                const qsizetype eq = inside.indexOf(u'=', 1);
                bool ok = false;
                // The depth has one to three digits between the first two "=", so eq is at most 4.
                // "=4=Default" gives eq 2 and depth 4, while "=1000=x" gives depth 0 and is
                // ignored.
                const int depth = eq > 1 && eq <= 4 ? inside.mid(1, eq - 1).toInt(&ok) : 0;
                if (!ok || depth < 1) {
                    // After a malformed depth header, only depth 1 can follow until another key
                    // re-extends the chain.
                    chain.resize(1);
                    continue;
                }
                const QString name = Unescape(inside.mid(eq + 1).toString());
                // Slot k of chain holds the last key read at depth k, so a depth can be at most
                // chain.size(). With [root, Software], depths 1 and 2 are accepted. An ignored key
                // is cut from the chain so its own descendants are ignored too, while siblings at
                // its depth still find their parent.
                if (depth > MaxKeyDepth || static_cast<std::size_t>(depth) > chain.size() || name.isEmpty()) {
                    chain.resize(std::min(chain.size(), static_cast<std::size_t>(depth)));
                    continue;
                }
                // The parent is chain[depth-1]. With [root, Software, Company], "[=2=Other]"
                // resizes to [root, Software] and pushes Other under Software.
                chain.resize(static_cast<std::size_t>(depth));
                // AddChild merges repeated headers regardless of case into one key, whose values
                // then accumulate.
                chain.push_back(chain.back()->AddChild(name));
                current = chain.back();
                continue;
            }
            // A full path. A key deeper than the registry allows is ignored with its values.
            const QStringList path = SplitPath(inside.toString());
            chain.resize(1);
            if (path.size() > MaxKeyDepth)
                continue;
            for (const QString& name : path)
                chain.push_back(chain.back()->AddChild(name));
            current = chain.back();
            continue;
        }
        if (!current)
            continue;
        const bool isInteger = line.startsWith(u"integer ");
        if (!isInteger && !line.startsWith(u"string "))
            continue;
        // The offsets 8 and 7 are the lengths of "integer " and "string ".
        const QStringView rest = line.mid(isInteger ? 8 : 7);
        // Names have "=" escaped, so the first raw "=" is the separator; string data may contain
        // raw "=".
        const qsizetype eq = rest.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = Unescape(rest.left(eq).toString());
        const QString data = rest.mid(eq + 1).toString();
        if (current->FindValue(name))
            continue; // the first of duplicate lines counts
        if (isInteger) {
            bool ok = false;
            // Data that toInt rejects, including numbers outside int range, drops the line.
            const int v = data.toInt(&ok);
            if (!ok)
                continue;
            current->AddValue(Value{name, true, {}, v});
        } else {
            // Only string data is unescaped; integer data is plain digits.
            current->AddValue(Value{name, false, Unescape(data), 0});
        }
    }
    return store;
}

QString Store::ToText() const {
    QString out;
    Write(*m_root, out);
    return out;
}

// An empty path returns the root.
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
    // AddChild reuses existing keys, so only the missing tail of the path is created.
    for (const QString& name : path)
        key = key->AddChild(name);
    return *key;
}

void Store::Modify(const QString& fileName, const std::function<bool(Store&)>& change) {
    const QString dir = QFileInfo(fileName).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        throw ERegistryException(QStringLiteral("Cannot create the registry folder %1").arg(dir));
    const QString lockName = fileName + QStringLiteral(".lock");
    if (QFileInfo(lockName).isDir()) // can never become a lock file
        throw ERegistryException(QStringLiteral("Cannot lock the registry file %1").arg(fileName));
    QLockFile lock(lockName);
    if (!lock.tryLock(kLockWaitMs))
        throw ERegistryException(QStringLiteral("Cannot lock the registry file %1").arg(fileName));
    // Load, not Read, gives a fresh tree the change may alter, independent of any tree kept by
    // Read.
    Store store = Load(fileName);
    // A false result writes nothing; the lock is released when lock goes out of scope.
    if (!change(store))
        return;
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the old
    // file in place.
    QSaveFile f(fileName);
    const QByteArray bytes = store.ToText().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ERegistryException(
            QStringLiteral("Cannot write the registry file %1: %2").arg(fileName, f.errorString()));
}

} // namespace zv::registry
