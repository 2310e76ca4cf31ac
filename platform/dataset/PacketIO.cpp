// TClientDataSet to and from XML data packets.
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/RowStore_p.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace zv {

struct TPacketIO {
    // Stored fields of a dataset: data and internal-calculation fields, nested ones included.
    static std::vector<TField*> storedFields(const TClientDataSet& ds) {
        std::vector<TField*> out;
        for (const auto& f : ds.Fields())
            if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)
                out.push_back(f.get());
        return out;
    }

    static std::vector<TPacketField> packetFields(const TClientDataSet& ds) {
        std::vector<TPacketField> out;
        for (TField* f : storedFields(ds)) {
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
        switch (row.status) {
        case usModified:
            out.push_back(packetRow(ds, fields, row, row.old, 1, false));
            out.push_back(packetRow(ds, fields, row, row.values, 8, true));
            break;
        case usInserted:
            out.push_back(packetRow(ds, fields, row, row.values, 4, true));
            break;
        case usDeleted:
            out.push_back(packetRow(ds, fields, row, row.old.empty() ? row.values : row.old, 2, true));
            break;
        default:
            out.push_back(packetRow(ds, fields, row, row.values, 0, true));
            break;
        }
    }

    static std::vector<TPacketRow> storeRows(const TClientDataSet& ds, const TRowStore& store) {
        const auto fields = storedFields(ds);
        std::vector<TPacketRow> out;
        for (const auto& r : store.rows)
            appendRows(ds, *r, out, fields);
        for (const auto& r : store.deleted)
            appendRows(ds, *r, out, fields);
        return out;
    }

    static void save(TClientDataSet& ds, QIODevice& device) {
        ds.checkActive();
        ds.CheckBrowseMode();
        TPacketProps props;
        props.ReadOnly = ds.m_providerReadOnly;
        TDataPacketWriter w(device, packetFields(ds), props);
        const auto fields = storedFields(ds);
        std::vector<TPacketRow> rows;
        auto flush = [&] {
            for (const TPacketRow& r : rows)
                w.WriteRow(r);
            rows.clear();
        };
        for (const auto& r : ds.m_store->rows) {
            appendRows(ds, *r, rows, fields);
            flush();
        }
        for (const auto& r : ds.m_store->deleted) {
            appendRows(ds, *r, rows, fields);
            flush();
        }
        w.Finish();
    }

    // Packet field i → dataset slot (-1: the dataset has no such stored field).
    static std::vector<int> slotMap(const TClientDataSet& ds, const std::vector<TPacketField>& fields) {
        std::vector<int> map(fields.size(), -1);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (TField* f = ds.FindField(fields[i].Name);
                f && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) &&
                (f->DataType() == ftDataSet) == (fields[i].DataType == ftDataSet))
                map[i] = f->m_slot;
        return map;
    }

    static std::unique_ptr<TRow> rowOf(TClientDataSet& ds, const std::vector<TPacketField>& fields,
                                       const std::vector<int>& map, TPacketRow& p) {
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
                fillStore(n, fields[i].Children, p.Nested[i], *row->nested[slot]);
            } else if (!p.Values[i].isNullOrUnassigned()) {
                row->values[slot] = TField::ConvertTo(ds.Field(slot).DataType(), p.Values[i]);
            }
        }
        return row;
    }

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
            row->old = row->values;
            row->status = usDeleted;
        }
        if (row->status != usUnmodified)
            row->seq = ds.nextSeq();
        ds.calcRow(*row);
        if (row->status == usDeleted)
            store.deleted.push_back(std::move(row));
        else
            store.rows.push_back(std::move(row));
    }

    static void fillStore(TClientDataSet& ds, const std::vector<TPacketField>& fields,
                          std::vector<TPacketRow>& rows, TRowStore& store) {
        const auto map = slotMap(ds, fields);
        std::unique_ptr<TRow> pendingOld;
        for (TPacketRow& p : rows)
            addRow(ds, store, rowOf(ds, fields, map, p), p.RowState, pendingOld);
    }

    static void load(TClientDataSet& ds, QIODevice& device, const QString& source) {
        ds.Close();
        TDataPacketReader reader(device, source);
        PacketFieldsToDefs(reader.Fields(), ds.m_fieldDefs);
        if (ds.BeforeOpen)
            ds.BeforeOpen(ds);
        try {
            ds.prepareFields();
            ds.m_store = std::make_shared<TRowStore>();
            const auto map = slotMap(ds, reader.Fields());
            std::unique_ptr<TRow> pendingOld;
            TPacketRow p;
            while (reader.ReadRow(p))
                addRow(ds, *ds.m_store, rowOf(ds, reader.Fields(), map, p), p.RowState, pendingOld);
        } catch (...) {
            ds.m_store.reset();
            ds.clearDefaultFields();
            throw;
        }
        ds.m_providerReadOnly = reader.Props().ReadOnly;
        ds.m_fetchDone = true;
        ds.openFromStore();
    }
};

void TClientDataSet::SaveToStream(QIODevice& device) const {
    TPacketIO::save(const_cast<TClientDataSet&>(*this), device);
}

void TClientDataSet::LoadFromStream(QIODevice& device) {
    TPacketIO::load(*this, device, Name);
}

void TClientDataSet::SaveToFile(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EDatabaseError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    SaveToStream(file);
    if (!file.commit())
        throw EDatabaseError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void TClientDataSet::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    TPacketIO::load(*this, file, fileName);
}

QByteArray TClientDataSet::Data() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return bytes;
}

void TClientDataSet::SetData(const QByteArray& packet) {
    QByteArray copy = packet;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TPacketIO::load(*this, buffer, Name);
}

} // namespace zv
