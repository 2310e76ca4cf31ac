// Record copying, key stamping and duplication of TZuvelDbPost.

#include "share/ZDbPost.h"

#include "platform/core/SysUtils.h"

#include <algorithm>

using namespace zv;

namespace {

// Null and unassigned count as one "no value": two empty values match, an empty and a filled one
// never do, and only two filled values go to the variant's own comparison.
bool sameValue(const TVariant& a, const TVariant& b) {
    if (a.isNullOrUnassigned() || b.isNullOrUnassigned())
        return a.isNullOrUnassigned() && b.isNullOrUnassigned();
    return a == b;
}

// True when the field at this position holds a nested dataset; the copy and compare methods skip
// such positions on either side.
bool isNestedDef(TClientDataSet& ds, int index) {
    return ds.Field(index).DataType() == ftDataSet;
}

// Field access with a bounds check. An index outside 0..FieldCount()-1 raises EDatabaseError
// naming the index, so a short dataset fails with a database error at the first missing position.
TField& fieldAt(TClientDataSet& ds, int index) {
    if (index < 0 || index >= ds.FieldCount())
        throw EDatabaseError(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    return ds.Field(index);
}

// Clears the dataset's index for the life of the object (so edits do not reorder a walk) and
// keeps controls quiet.
class TNaturalOrder {
public:
    // The index names are saved before controls are disabled. If clearing the index throws,
    // controls are enabled again before rethrowing, because the destructor does not run for a
    // constructor that failed.
    explicit TNaturalOrder(TClientDataSet& ds) : m_ds(ds), m_index(ds.IndexFieldNames()) {
        m_ds.DisableControls();
        try {
            m_ds.SetIndexFieldNames(QString());
        } catch (...) {
            m_ds.EnableControls();
            throw;
        }
    }
    // Restores the saved index, then always enables controls. A std::exception from the restore is
    // swallowed, so a destructor that runs while a walk's error is unwinding does not replace that
    // error.
    ~TNaturalOrder() {
        try {
            m_ds.SetIndexFieldNames(m_index);
        } catch (const std::exception&) {
            // the walk's own error is the one to report
        }
        m_ds.EnableControls();
    }
    TNaturalOrder(const TNaturalOrder&) = delete;
    TNaturalOrder& operator=(const TNaturalOrder&) = delete;

private:
    TClientDataSet& m_ds;
    QString m_index;
};

// Query, provider and the two client datasets of one duplication.
struct TDupSession {
    // The provider reads through the connection's query. poAllowCommandText lets each client
    // dataset send its own SQL as CommandText.
    explicit TDupSession(TSQLConnection& conn) : query(&conn) {
        provider.SetDataSet(&query);
        provider.Options.include(poAllowCommandText);
    }
    // Binding through SetDataBaseProvider closes the dataset first, so one session can open both
    // its datasets in turn against the same provider.
    void open(TClientDataSet& cds, const QString& sql) {
        TZuvelDbPost::SetDataBaseProvider(cds, provider);
        cds.CommandText = sql;
        cds.Open();
    }
    // Source rows and an empty target of the table's structure.
    void open(const QString& sourceSql, const QString& table, const QString& keyField) {
        open(source, sourceSql);
        open(target, Format(QStringLiteral("SELECT * FROM %s WHERE %s = -1"), {table, keyField}));
        // Refused rows on apply are reported with the Thai text and keep the dataset's default
        // action.
        target.OnReconcileError = &TZuvelDbPost::ClientDataSetReconcileError;
    }
    // True when every row was written; a failed apply writes none (one transaction, the
    // caller's when it has one open).
    bool apply() { return target.ApplyUpdates(0) == 0; }

    TSQLQuery query;
    TDataSetProvider provider;
    TClientDataSet source{QStringLiteral("cdsSource")};
    TClientDataSet target{QStringLiteral("cdsTarget")};
};

// Puts the next key back unless the duplication succeeded.
class TKeyGuard {
public:
    // The key's value at construction is what the destructor puts back unless keep(true) was
    // called, so every early return or exception restores it.
    explicit TKeyGuard(std::int32_t& key) : m_key(key), m_saved(key) {}
    ~TKeyGuard() {
        if (!m_kept)
            m_key = m_saved;
    }
    TKeyGuard(const TKeyGuard&) = delete;
    TKeyGuard& operator=(const TKeyGuard&) = delete;
    // Returns its argument so a call can end with return guard.keep(...).
    bool keep(bool ok) {
        m_kept = ok;
        return ok;
    }

private:
    std::int32_t& m_key;
    std::int32_t m_saved;
    bool m_kept = false;
};

// Copies the single row whose key equals oldKey. A missing row returns false and nextKey stays as
// it was. Otherwise the copy gets nextKey + 1, each name field gets the Thai prefix before the
// source's text, and the stamp is set. Example: nextKey 41 → copy keyed 42, and nextKey stays 42
// only if the apply succeeds.
bool duplicateOne(TSQLConnection& connection, const QString& table, const QString& keyField,
                  const QStringList& nameFields, std::int32_t oldKey, std::int32_t& nextKey,
                  const QString& stampField, const QString& stampValue) {
    TKeyGuard guard(nextKey);
    TDupSession s(connection);
    s.open(Format(QStringLiteral("SELECT * FROM %s WHERE %s = %d"), {table, keyField, oldKey}), table,
           keyField);
    if (s.source.IsEmpty())
        return false;
    // Appends the target row and copies by position. Target and source come from the same table,
    // so the positions line up.
    TZuvelDbPost::DupRec(s.source, s.target);
    ++nextKey;
    s.target.FieldByName(keyField).SetAsInteger(nextKey);
    for (const QString& name : nameFields)
        s.target.FieldByName(name).SetAsString(
            Format(QStringLiteral("สำเนา %s"), {s.source.FieldByName(name).AsString()}));
    s.target.FieldByName(stampField).SetAsString(stampValue);
    s.target.Post();
    return guard.keep(s.apply());
}

} // namespace

// Copies only as many positions as the shorter dataset has. Example: A with 5 fields and B with 3
// copies positions 0 to 2. B must already be in edit or insert state.
void TZuvelDbPost::EditDupRec(TClientDataSet& A, TClientDataSet& B) {
    const int count = std::min(A.FieldCount(), B.FieldCount());
    for (int i = 0; i < count; ++i)
        if (!isNestedDef(A, i) && !isNestedDef(B, i))
            B.Field(i).SetValue(A.Field(i).Value());
}

void TZuvelDbPost::DupRec(TClientDataSet& A, TClientDataSet& B) {
    B.Append();
    EditDupRec(A, B);
}

// Matching goes by B's names at the common positions, so both datasets may order the fields
// differently. A name that B has but A lacks raises A's lookup error.
void TZuvelDbPost::EditDupRecByFieldName(TClientDataSet& A, TClientDataSet& B) {
    const int count = std::min(A.FieldCount(), B.FieldCount());
    for (int i = 0; i < count; ++i) {
        if (isNestedDef(A, i) || isNestedDef(B, i))
            continue;
        const QString& name = B.Field(i).FieldName();
        B.FieldByName(name).SetValue(A.FieldByName(name).Value());
    }
}

void TZuvelDbPost::DupRecByFieldName(TClientDataSet& A, TClientDataSet& B) {
    B.Append();
    EditDupRecByFieldName(A, B);
}

// The block copy is used only when the copy starts at A's first field and all of A fits in B from
// firstB. Example: A with 3 fields, B with 5, firstB 2 → 3 <= 5 - 2, block copy.
void TZuvelDbPost::DupRec(TClientDataSet& A, TClientDataSet& B, int firstA, int firstB) {
    const int count = A.FieldCount();
    if (firstA == 0 && firstB >= 0 && count <= B.FieldCount() - firstB) {
        TField::CopyValues(A, firstA, B, firstB, count);
        return;
    }
    // Some position is out of range: the fields before it are copied, then its error.
    for (int i = 0; i < count; ++i)
        fieldAt(B, firstB + i).SetValue(fieldAt(A, firstA + i).Value());
}

// Compares A's fields by position. B needs at least A's field count, or fieldAt raises, and B's
// extra fields are not looked at. Nested fields of A are skipped.
bool TZuvelDbPost::IsSameRecord(TClientDataSet& A, TClientDataSet& B) {
    for (int i = 0; i < A.FieldCount(); ++i) {
        if (isNestedDef(A, i))
            continue;
        if (!sameValue(A.Field(i).Value(), fieldAt(B, i).Value()))
            return false;
    }
    return true;
}

// A pending edit or insert is cancelled, not posted. Then records are deleted from the first one
// until the dataset is empty.
void TZuvelDbPost::Zap(TClientDataSet& dataSet) {
    if (dataSet.State() == dsEdit || dataSet.State() == dsInsert)
        dataSet.Cancel();
    dataSet.First();
    while (!dataSet.IsEmpty())
        dataSet.Delete();
}

// Each row is put through Edit and Post with no change. With the index cleared, no post can move a
// row and make Next skip or repeat it.
void TZuvelDbPost::RefreshInternalCalc(TClientDataSet& cds) {
    TNaturalOrder order(cds);
    cds.First();
    while (!cds.Eof()) {
        cds.Edit();
        cds.Post();
        cds.Next();
    }
}

// A pending edit is posted first so UpdateStatus reports the change just made. An inactive dataset
// needs nothing.
bool TZuvelDbPost::NeedLastUpd(TClientDataSet& cds) {
    if (!cds.Active())
        return false;
    if (cds.State() == dsEdit || cds.State() == dsInsert)
        cds.Post();
    const TUpdateStatus status = cds.UpdateStatus();
    return status == usInserted || status == usModified;
}

// The pending edit is posted before the index is cleared. Example: nextKey 10 and two inserted
// rows → keys 11 and 12, nextKey ends at 12, and modified rows get only the stamp.
void TZuvelDbPost::SetSingleFile(TClientDataSet& cds, const QString& keyField, std::int32_t& nextKey,
                                 const QString& stampField, const QString& stampValue) {
    if (cds.State() == dsEdit || cds.State() == dsInsert)
        cds.Post();
    TNaturalOrder order(cds);
    cds.First();
    while (!cds.Eof()) {
        if (NeedLastUpd(cds)) {
            cds.Edit();
            if (cds.UpdateStatus() == usInserted) {
                ++nextKey;
                cds.FieldByName(keyField).SetAsInteger(nextKey);
            }
            cds.FieldByName(stampField).SetAsString(stampValue);
            cds.Post();
        }
        cds.Next();
    }
}

// Acts on the current row only. Inserted rows get a new key and the master key; modified rows keep
// theirs and get only the stamp.
void TZuvelDbPost::SetSingleLinkToMaster(TClientDataSet& cds, const QString& keyField, std::int32_t& nextKey,
                                         const QString& masterField, std::int32_t masterKey,
                                         const QString& stampField, const QString& stampValue) {
    if (!NeedLastUpd(cds))
        return;
    cds.Edit();
    if (cds.UpdateStatus() == usInserted) {
        ++nextKey;
        cds.FieldByName(keyField).SetAsInteger(nextKey);
        cds.FieldByName(masterField).SetAsInteger(masterKey);
    }
    cds.FieldByName(stampField).SetAsString(stampValue);
    cds.Post();
}

void TZuvelDbPost::SetMultiLinkToMaster(TClientDataSet& cds, const QString& keyField, std::int32_t& nextKey,
                                        const QString& masterField, std::int32_t masterKey,
                                        const QString& stampField, const QString& stampValue) {
    // Returns without walking when DetailHasChange reports nothing, so unchanged details keep
    // their order and position.
    if (!DetailHasChange(cds))
        return;
    TNaturalOrder order(cds);
    cds.First();
    while (!cds.Eof()) {
        SetSingleLinkToMaster(cds, keyField, nextKey, masterField, masterKey, stampField, stampValue);
        cds.Next();
    }
}

bool TZuvelDbPost::DuplicateSingle(TSQLConnection& connection, const QString& table, const QString& keyField,
                                   const QString& nameField1, const QString& nameField2, std::int32_t oldKey,
                                   std::int32_t& nextKey, const QString& stampField,
                                   const QString& stampValue) {
    return duplicateOne(connection, table, keyField, {nameField1, nameField2}, oldKey, nextKey, stampField,
                        stampValue);
}

bool TZuvelDbPost::DuplicateNoName(TSQLConnection& connection, const QString& table, const QString& keyField,
                                   std::int32_t oldKey, std::int32_t& nextKey, const QString& stampField,
                                   const QString& stampValue) {
    return duplicateOne(connection, table, keyField, {}, oldKey, nextKey, stampField, stampValue);
}

// Copies every row of the old master under keys nextKey + 1, + 2... and moves each copy to
// newMasterKey. The guard undoes every key step if the apply fails.
bool TZuvelDbPost::DuplicateSlave(TSQLConnection& connection, const QString& table,
                                  const QString& masterField, std::int32_t oldMasterKey,
                                  std::int32_t newMasterKey, const QString& keyField, std::int32_t& nextKey,
                                  const QString& stampField, const QString& stampValue) {
    TKeyGuard guard(nextKey);
    TDupSession s(connection);
    s.open(Format(QStringLiteral("SELECT * FROM %s WHERE %s = %d"), {table, masterField, oldMasterKey}),
           table, keyField);
    s.source.First();
    while (!s.source.Eof()) {
        DupRec(s.source, s.target);
        ++nextKey;
        s.target.FieldByName(keyField).SetAsInteger(nextKey);
        s.target.FieldByName(masterField).SetAsInteger(newMasterKey);
        s.target.FieldByName(stampField).SetAsString(stampValue);
        s.target.Post();
        s.source.Next();
    }
    return guard.keep(s.apply());
}
