// TClientDataSet to and from XML data packets.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/RowStore_p.h"

#include "platform/core/FileRead.h"
#include "platform/core/Folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

// A data packet read whole.
struct TParsedPacket {
    std::vector<TPacketField> fields;
    TPacketProps props;
    std::vector<TPacketRow> rows;
};

struct TPacketIO {
    // Stored fields of a dataset: data and internal-calculation fields, nested ones included.
    static std::vector<TField*> storedFields(const TClientDataSet& ds) {
        std::vector<TField*> out;
        // The result is shorter than FieldCount() when some fields are of other kinds. Its order
        // follows Fields(), and that order fixes the packet's field list and the position of each
        // value in every packet row.
        out.reserve(static_cast<std::size_t>(ds.FieldCount()));
        for (const auto& f : ds.Fields())
            if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)
                out.push_back(f.get());
        return out;
    }

    // Describes the stored fields for the packet header in storedFields order; an ftDataSet field
    // carries its nested dataset's fields as Children, built by the same recursion, so the header
    // nests as deep as the datasets do.
    static std::vector<TPacketField> packetFields(const TClientDataSet& ds) {
        const auto stored = storedFields(ds);
        std::vector<TPacketField> out;
        out.reserve(stored.size());
        for (TField* f : stored) {
            TPacketField p;
            p.Name = f->FieldName();
            p.DataType = f->DataType();
            p.Size = f->Size();
            p.Precision = f->Precision();
            p.Required = f->Required;
            p.ReadOnly = f->ReadOnly;
            if (f->DataType() == ftDataSet)
                p.Children = packetFields(*f->NestedDataSet());
            out.push_back(std::move(p));
        }
        return out;
    }

    // Makes one packet row from a value vector indexed by slot (current, old or original values).
    // Values and Nested get one entry per stored field, so index i lines up with packetFields; a
    // nested field puts an empty variant in Values, and its rows go into Nested[i] only when
    // withNested is set and the row has a nested store at that slot.
    static TPacketRow packetRow(const TClientDataSet& ds, const std::vector<TField*>& fields, const TRow& row,
                                const std::vector<TVariant>& values, int state, bool withNested) {
        TPacketRow p;
        p.RowState = state;
        p.Values.reserve(fields.size());
        p.Nested.resize(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            TField* f = fields[i];
            p.Values.push_back(f->DataType() == ftDataSet ? TVariant() : values[f->m_slot]);
            if (withNested && f->DataType() == ftDataSet && f->m_slot < static_cast<int>(row.nested.size()) &&
                row.nested[f->m_slot])
                p.Nested[i] = storeRows(*f->NestedDataSet(), *row.nested[f->m_slot]);
        }
        (void)ds;
        return p;
    }

    static void appendRows(const TClientDataSet& ds, const TRow& row, std::vector<TPacketRow>& out,
                           const std::vector<TField*>& fields) {
        // Packet row states by status: a modified row becomes two rows, its old values with state
        // 1 and then its current values with state 8; inserted rows give state 4, deleted rows
        // give their original values with state 2, and any other status gives state 0.
        switch (row.status) {
        case usModified:
            // The old half carries no nested rows, so they appear once per modified row, with its
            // state-8 half.
            out.push_back(packetRow(ds, fields, row, row.old, 1, false));
            out.push_back(packetRow(ds, fields, row, row.values, 8, true));
            break;
        case usInserted:
            out.push_back(packetRow(ds, fields, row, row.values, 4, true));
            break;
        case usDeleted:
            out.push_back(packetRow(ds, fields, row, row.original(), 2, true));
            break;
        default:
            out.push_back(packetRow(ds, fields, row, row.values, 0, true));
            break;
        }
    }

    // Live rows first and deleted ones after, the same order save uses; reached from packetRow for
    // nested stores, so it recurses once per nesting level.
    static std::vector<TPacketRow> storeRows(const TClientDataSet& ds, const TRowStore& store) {
        const auto fields = storedFields(ds);
        std::vector<TPacketRow> out;
        for (const auto& r : store.rows)
            appendRows(ds, *r, out, fields);
        for (const auto& r : store.deleted)
            appendRows(ds, *r, out, fields);
        return out;
    }

    // asRead (when given) receives what a reader of the packet gets back; it is reset when that
    // cannot be told without reading.
    static void save(TClientDataSet& ds, QIODevice& device,
                     std::shared_ptr<TParsedPacket>* asRead = nullptr) {
        ds.checkActive();
        ds.CheckBrowseMode();
        TPacketProps props;
        props.ReadOnly = ds.m_providerReadOnly;
        // Kept so that each written row can be turned into what a reader gets back, through
        // PacketFieldsAsRead and PacketRowAsRead.
        const std::vector<TPacketField> written = packetFields(ds);
        TDataPacketWriter w(device, written, props);
        if (asRead) {
            *asRead = std::make_shared<TParsedPacket>();
            (*asRead)->props = props;
            // When the fields have no read-back form, asRead becomes null and stays so; flush
            // tests *asRead and then skips the conversion for every later row.
            if (!PacketFieldsAsRead(written, (*asRead)->fields))
                asRead->reset();
        }
        const auto fields = storedFields(ds);
        std::vector<TPacketRow> rows;
        // rows holds the one or two packet rows appendRows made for a single dataset row. Each is
        // written and, while asRead still holds a packet, converted to its read-back form; one row
        // that fails conversion drops the whole kept packet. Clearing keeps rows at most two long.
        auto flush = [&] {
            for (const TPacketRow& r : rows) {
                w.WriteRow(r);
                if (asRead && *asRead) {
                    TPacketRow back;
                    if (PacketRowAsRead(written, (*asRead)->fields, r, back))
                        (*asRead)->rows.push_back(std::move(back));
                    else
                        asRead->reset();
                }
            }
            rows.clear();
        };
        // Without nested fields and with nothing to keep, a row of unchanged state goes to the
        // writer value by value.
        const bool direct = !asRead && std::none_of(fields.begin(), fields.end(), [](const TField* f) {
            return f->DataType() == ftDataSet;
        });
        for (const auto& r : ds.m_store->rows) {
            if (direct && r->status == usUnmodified) {
                w.BeginRow();
                for (std::size_t i = 0; i < fields.size(); ++i)
                    w.WriteValue(static_cast<int>(i), r->values[fields[i]->m_slot]);
                w.EndRow();
                continue;
            }
            appendRows(ds, *r, rows, fields);
            flush();
        }
        for (const auto& r : ds.m_store->deleted) {
            appendRows(ds, *r, rows, fields);
            flush();
        }
        // Called once, after the deleted rows, whichever path each row took.
        w.Finish();
    }

    // Packet field i → dataset slot (-1: the dataset has no such stored field).
    static std::vector<int> slotMap(const TClientDataSet& ds, const std::vector<TPacketField>& fields) {
        // Example: packet fields A, B and dataset fields A, C, B: A matches at position 0;
        // position 1 holds C, so B is found by name. A match counts only for a field of kind
        // fkData or fkInternalCalc that is nested exactly when the packet field is; otherwise the
        // entry stays -1 and rowOf drops that value.
        std::vector<int> map(fields.size(), -1);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Fields made from this packet stand at its positions; others are searched by name.
            TField* f = i < static_cast<std::size_t>(ds.FieldCount()) &&
                                TField::SameName(ds.Fields()[static_cast<int>(i)].FieldName(), fields[i].Name)
                            ? &ds.Fields()[static_cast<int>(i)]
                            : ds.FindField(fields[i].Name);
            if (f && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) &&
                (f->DataType() == ftDataSet) == (fields[i].DataType == ftDataSet))
                map[i] = f->m_slot;
        }
        return map;
    }

    // Every slot starts Null, nested stores exist before any value so row->nested[slot] is there
    // for nested fields, and the row takes its id from nextSeq. Null or unassigned packet values
    // leave the slot Null; others are kept as they are when keptAsIs allows, or else converted to
    // the field's type. p.Nested needs an entry for every packet field.
    static std::unique_ptr<TRow> rowOf(TClientDataSet& ds, const std::vector<TPacketField>& fields,
                                       const std::vector<int>& map, const TPacketRow& p) {
        auto row = std::make_unique<TRow>();
        row->values.assign(ds.FieldCount(), TVariant::Null());
        ds.createNestedStores(*row);
        row->id = ds.nextSeq();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int slot = map[i];
            if (slot < 0)
                continue;
            if (fields[i].DataType == ftDataSet) {
                TClientDataSet& n = *ds.Field(slot).NestedDataSet();
                // Nested rows go into this row's own nested store, with the nested dataset's
                // fields and a slot map of their own, so fillStore and rowOf recurse level by
                // level.
                fillStore(n, fields[i].Children, p.Nested[i], *row->nested[slot]);
            } else if (!p.Values[i].isNullOrUnassigned()) {
                TField& f = ds.Field(slot);
                if (TField::keptAsIs(f.DataType(), p.Values[i].type()))
                    row->values[slot] = p.Values[i];
                else
                    row->values[slot] = TField::ConvertTo(f.DataType(), p.Values[i]);
            }
        }
        return row;
    }

    // A state-1 row waits in pendingOld; the next state-8 row takes its values as old and becomes
    // usModified. A state-8 row with nothing pending, and any state other than 1, 2, 4 and 8,
    // keeps the status the new row was made with. A pending row that no state-8 row follows is
    // replaced by the next state-1 row, or left when reading ends.
    static void addRow(TClientDataSet& ds, TRowStore& store, std::unique_ptr<TRow> row, int state,
                       std::unique_ptr<TRow>& pendingOld) {
        if (state == 1) { // original values; the current ones follow
            pendingOld = std::move(row);
            return;
        }
        if (state == 8 && pendingOld) {
            row->old = std::move(pendingOld->values);
            row->status = usModified;
            pendingOld.reset();
        } else if (state == 4) {
            row->status = usInserted;
        } else if (state == 2) {
            // A deleted row's old values equal its current ones, as save wrote a deleted row's
            // original values.
            row->old = row->values;
            row->status = usDeleted;
        }
        // Only changed rows draw a seq number, taken after their id, so these numbers follow the
        // packet order of the changes.
        if (row->status != usUnmodified)
            row->seq = ds.nextSeq();
        // Every row, deleted ones included, is calculated before it goes into the store.
        ds.calcRow(*row);
        if (row->status == usDeleted)
            store.deleted.push_back(std::move(row));
        else
            store.rows.push_back(std::move(row));
    }

    // Each nested list gets a pending-old slot of its own, so a state-1/state-8 pair is matched
    // only among rows of the same list.
    static void fillStore(TClientDataSet& ds, const std::vector<TPacketField>& fields,
                          const std::vector<TPacketRow>& rows, TRowStore& store) {
        const auto map = slotMap(ds, fields);
        std::unique_ptr<TRow> pendingOld;
        for (const TPacketRow& p : rows)
            addRow(ds, store, rowOf(ds, fields, map, p), p.RowState, pendingOld);
    }

    // The definitions are those the packet's fields give (nested ones are never taken as same).
    static bool sameDefs(const std::vector<TPacketField>& fields, const TFieldDefs& defs) {
        // Example: the defs have one field more than the packet, or any field on either side is
        // nested: false, and open rebuilds the defs from the packet.
        if (static_cast<std::size_t>(defs.Count()) != fields.size())
            return false;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const TPacketField& f = fields[i];
            const TFieldDef& d = defs[static_cast<int>(i)];
            if (f.DataType == ftDataSet || d.ChildDefsOrNull() || d.DataType != f.DataType ||
                d.Size != f.Size || d.Precision != f.Precision || d.Required != f.Required ||
                d.ReadOnly != f.ReadOnly || !TField::SameName(d.Name, f.Name))
                return false;
        }
        return true;
    }

    // Opens the dataset on the packet's fields; Rows(next) gives each row (false at the end).
    template <class Rows>
    static void open(TClientDataSet& ds, const std::vector<TPacketField>& fields, const TPacketProps& props,
                     Rows&& rows) {
        if (!sameDefs(fields, ds.m_fieldDefs))
            PacketFieldsToDefs(fields, ds.m_fieldDefs);
        // BeforeOpen runs outside the try, so an exception from it passes on without the reset in
        // the catch below.
        if (ds.BeforeOpen)
            ds.BeforeOpen(ds);
        try {
            // Fields are prepared before slotMap, which reads Fields() and each field's m_slot.
            ds.prepareFields();
            ds.m_store = std::make_shared<TRowStore>();
            const auto map = slotMap(ds, fields);
            std::unique_ptr<TRow> pendingOld;
            const TPacketRow* p = nullptr;
            // rows() returns a pointer good until its next call; addRow uses each row before the
            // next one is asked for.
            while ((p = rows()) != nullptr)
                addRow(ds, *ds.m_store, rowOf(ds, fields, map, *p), p->RowState, pendingOld);
        } catch (...) {
            // An exception while preparing or reading drops the half-filled store and the default
            // fields, then passes on; openFromStore is not reached, and the provider and fetch
            // flags keep their earlier values.
            ds.m_store.reset();
            ds.clearDefaultFields();
            throw;
        }
        ds.m_providerReadOnly = props.ReadOnly;
        ds.m_fetchDone = true;
        ds.openFromStore();
    }

    static void load(TClientDataSet& ds, QIODevice& device, const QString& source) {
        // Rows are streamed from the reader one by one into a single reused TPacketRow, so the
        // packet is never held whole.
        ds.Close();
        TDataPacketReader reader(device, source);
        TPacketRow row;
        open(ds, reader.Fields(), reader.Props(), [&]() { return reader.ReadRow(row) ? &row : nullptr; });
    }

    // Serves a parsed packet's rows by index without changing it, so one cached packet can open
    // any number of datasets.
    static void load(TClientDataSet& ds, const TParsedPacket& packet) {
        ds.Close();
        std::size_t next = 0;
        open(ds, packet.fields, packet.props,
             [&]() { return next < packet.rows.size() ? &packet.rows[next++] : nullptr; });
    }
};

namespace {

// Small packet files as last read: reading one again whose bytes are the same takes the parsed
// packet instead of parsing it again (the print structure of every sale, for one).
class TPacketFileCache {
public:
    // Larger files are neither kept here nor read whole by LoadFromFile; saveFile keeps only
    // packets up to this size.
    static constexpr qint64 kMaxBytes = 256 * 1024;
    static constexpr std::size_t kEntries = 8;

    // A hit needs the same absolute path and identical bytes, so a file changed since it was
    // stored misses.
    std::shared_ptr<const TParsedPacket> find(const QString& path, const QByteArray& bytes) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.path == path && e.bytes == bytes)
                return e.packet;
        return nullptr;
    }

    void forget(const QString& path) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_entries, [&](const Entry& e) { return e.path == path; });
    }

    // Any entry for the path goes first; when full, the front entry is evicted. find never
    // reorders entries, so eviction follows the order of storing, not of use.
    void store(const QString& path, const QByteArray& bytes, std::shared_ptr<const TParsedPacket> packet) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_entries, [&](const Entry& e) { return e.path == path; });
        if (m_entries.size() >= kEntries)
            m_entries.erase(m_entries.begin());
        m_entries.push_back({path, bytes, std::move(packet)});
    }

private:
    struct Entry {
        QString path;
        QByteArray bytes;
        std::shared_ptr<const TParsedPacket> packet;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Datasets of more values than this are written as a stream and not kept.
constexpr qint64 kKeptValues = 20000;

// Made on first use and shared by every thread, which each member's mutex allows for.
TPacketFileCache& packetFileCache() {
    static TPacketFileCache cache;
    return cache;
}

} // namespace

void TClientDataSet::SaveToStream(QIODevice& device) const {
    // No read-back packet is asked for, so rows of a dataset without nested fields may take the
    // direct path.
    TPacketIO::save(const_cast<TClientDataSet&>(*this), device);
}

void TClientDataSet::LoadFromStream(QIODevice& device) {
    TPacketIO::load(*this, device, Name);
}

namespace {

// A file in the temporary folder is a working file: nobody needs it after a power cut.
bool inTempFolder(const QString& fileName) {
    // Absolute paths are compared as text, without resolving links. Example: with the temp folder
    // /tmp, /tmp/a.xml and /tmp/x/a.xml count, while /tmpx/a.xml does not, since the prefix must
    // end in a slash.
    const QString dir = QFileInfo(fileName).absolutePath();
    const QString temp = QDir(TempDir()).absolutePath();
    return dir == temp || dir.startsWith(temp + u'/');
}

// Written beside the target and renamed over it, so a reader sees the old file or the whole new
// one; not flushed to the disk.
class TWorkingFile {
public:
    explicit TWorkingFile(const QString& fileName)
        : m_name(fileName), m_target(QFile::encodeName(QFileInfo(fileName).absoluteFilePath())) {}
    // A temporary file that commit has not renamed, such as after a failed write, is removed here
    // after closing.
    ~TWorkingFile() {
        if (m_file.isOpen())
            m_file.close();
        if (!m_fresh.isEmpty())
            ::unlink(m_fresh.constData());
    }
    TWorkingFile(const TWorkingFile&) = delete;
    TWorkingFile& operator=(const TWorkingFile&) = delete;

    QIODevice& open() {
        QByteArray fresh = m_target + ".XXXXXX";
        // mkostemp fills the six X's with a unique suffix and creates the file beside the target,
        // so the later rename stays within one file system; O_CLOEXEC keeps the descriptor from
        // child processes.
        const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
        if (fd < 0)
            throw EDatabaseError(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(m_name, QString::fromLocal8Bit(std::strerror(errno))));
        m_fresh = fresh;
        // AutoCloseHandle gives m_file ownership of the descriptor; when open fails it is closed
        // here instead.
        if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw EDatabaseError(
                QStringLiteral("Cannot create file \"%1\". %2").arg(m_name, m_file.errorString()));
        }
        return m_file;
    }
    void commit() {
        if (!m_file.flush())
            throw EDatabaseError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(m_name, m_file.errorString()));
        m_file.close();
        // Renaming over an existing file makes some file systems (ext4) write it out at once: an
        // old file steps aside first, so a reader sees the old file, none, or the whole new one.
        const QByteArray aside = m_fresh + ".old";
        struct stat st;
        // lstat does not follow links: only a regular file is moved aside, while a missing target
        // or a link is replaced directly by the rename below.
        const bool moved = ::lstat(m_target.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                           std::rename(m_target.constData(), aside.constData()) == 0;
        if (std::rename(m_fresh.constData(), m_target.constData()) != 0) {
            // errno is saved before the rename that puts the old file back can change it.
            const int error = errno;
            if (moved)
                std::rename(aside.constData(), m_target.constData());
            throw EDatabaseError(QStringLiteral("Cannot write file \"%1\". %2")
                                     .arg(m_name, QString::fromLocal8Bit(std::strerror(error))));
        }
        m_fresh.clear(); // it is the target now
        // The set-aside old file is removed only once the new one stands at the target.
        if (moved)
            ::unlink(aside.constData());
    }

private:
    QString m_name;
    QByteArray m_target;
    QByteArray m_fresh; // the file being written, until it is renamed
    QFile m_file;
};

// Any other file: on the disk when written.
class TDurableFile {
public:
    // QSaveFile puts its content at fileName only on commit; destroyed without one, it discards
    // what was written and the old file stays.
    explicit TDurableFile(const QString& fileName) : m_name(fileName), m_file(fileName) {}
    QIODevice& open() {
        if (!m_file.open(QIODevice::WriteOnly))
            throw EDatabaseError(
                QStringLiteral("Cannot create file \"%1\". %2").arg(m_name, m_file.errorString()));
        return m_file;
    }
    void commit() {
        if (!m_file.commit())
            throw EDatabaseError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(m_name, m_file.errorString()));
    }

private:
    QString m_name;
    QSaveFile m_file;
};

// Example: 1000 records of 25 fields make 25000 values, more than kKeptValues, so the packet
// streams straight to the file; 100 records of 10 fields make 1000 and are built in memory. A
// dataset with no fields counts one value per record.
template <class File> void saveFile(const TClientDataSet& ds, const QString& fileName) {
    File file(fileName);
    QIODevice& device = file.open();
    // A small packet is made in memory and kept as it will read back.
    if (static_cast<qint64>(ds.RecordCount()) * std::max(ds.FieldCount(), 1) > kKeptValues) {
        ds.SaveToStream(device);
        file.commit();
        // Any entry for this path no longer matches the file, so it is dropped.
        packetFileCache().forget(QFileInfo(fileName).absoluteFilePath());
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::shared_ptr<TParsedPacket> asRead;
    TPacketIO::save(const_cast<TClientDataSet&>(ds), buffer, &asRead);
    if (device.write(bytes) != bytes.size())
        throw EDatabaseError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, device.errorString()));
    file.commit();
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // Kept only when the read-back packet survived every row and the bytes fit kMaxBytes, the size
    // LoadFromFile looks up; otherwise the stale entry is dropped.
    if (asRead && bytes.size() <= TPacketFileCache::kMaxBytes)
        packetFileCache().store(path, bytes, std::move(asRead));
    else
        packetFileCache().forget(path);
}

} // namespace

void TClientDataSet::SaveToFile(const QString& fileName) const {
    if (inTempFolder(fileName))
        saveFile<TWorkingFile>(*this, fileName);
    else
        saveFile<TDurableFile>(*this, fileName);
}

void TClientDataSet::LoadFromFile(const QString& fileName) {
    // Read into a buffer the thread keeps; a packet parsed anew keeps a copy of its own.
    thread_local QByteArray buffer;
    QByteArray whole;
    // Points at the thread's buffer when ReadRegularFile succeeds, and at whole after the QFile
    // fallback.
    const QByteArray* bytes = &buffer;
    // A small regular file is read straight; anything else QFile reads and reports.
    if (!ReadRegularFile(QFile::encodeName(fileName), buffer, TPacketFileCache::kMaxBytes)) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EDatabaseError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
        if (file.size() > TPacketFileCache::kMaxBytes) { // read as a stream, never held whole
            TPacketIO::load(*this, file, fileName);
            return;
        }
        whole = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EDatabaseError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        bytes = &whole;
    }
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // A hit means the same path with identical bytes, so the parsed packet opens the dataset with
    // no parsing.
    std::shared_ptr<const TParsedPacket> packet = packetFileCache().find(path, *bytes);
    if (!packet) {
        const QByteArray kept(bytes->constData(), bytes->size()); // before any event can read a file
        Close();
        QByteArray copy = kept;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        TDataPacketReader reader(device, fileName);
        auto parsed = std::make_shared<TParsedPacket>();
        parsed->fields = reader.Fields();
        parsed->props = reader.Props();
        TPacketRow row;
        while (reader.ReadRow(row))
            parsed->rows.push_back(std::move(row));
        packetFileCache().store(path, kept, parsed);
        packet = std::move(parsed);
    }
    // load closes the dataset again and opens it on the packet, new or cached.
    TPacketIO::load(*this, *packet);
}

QByteArray TClientDataSet::Data() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return bytes;
}

// QBuffer needs a modifiable QByteArray, hence the copy of the const packet.
void TClientDataSet::SetData(const QByteArray& packet) {
    QByteArray copy = packet;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TPacketIO::load(*this, buffer, Name);
}

} // namespace zv
