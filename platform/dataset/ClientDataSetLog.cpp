// Editing, the change log and the provider side of TClientDataSet.
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/dataset/RowStore_p.h"
#include "platform/dataset/SameValue_p.h"

#include <algorithm>

namespace zv {

namespace {
// Counts the change log of one store: every deleted row, plus each row whose status is not
// usUnmodified, plus the changes inside its nested stores, recursively. For example, 2 deleted
// rows and 1 modified row whose nested store holds 1 inserted row give 4.
int storeChanges(const TRowStore& store) {
    int n = static_cast<int>(store.deleted.size());
    for (const auto& r : store.rows) {
        if (r->status != usUnmodified)
            ++n;
        for (const auto& s : r->nested)
            if (s)
                n += storeChanges(*s);
    }
    return n;
}
} // namespace

// Follows the master chain to the top-level dataset, so master and detail datasets all draw from
// one shared sequence counter.
TClientDataSet& TClientDataSet::root() {
    return m_master ? m_master->root() : *this;
}

// Pre-increment, so the first number handed out is 1; mergeLogged uses seq 0 for a row that is out
// of the change log.
std::uint64_t TClientDataSet::nextSeq() {
    return ++root().m_seq;
}

// A detail can be modified only when it is active, neither it nor its provider is read-only, and
// every master up the chain also allows changes.
bool TClientDataSet::CanModify() const {
    if (!Active() || ReadOnly || m_providerReadOnly)
        return false;
    return m_master ? m_master->CanModify() : true;
}

// Throws when inactive, then posts or cancels any pending edit, so at most one edit buffer exists
// at a time.
void TClientDataSet::checkBrowse() {
    checkActive();
    CheckBrowseMode();
}

void TClientDataSet::CheckBrowseMode() {
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Runs op until it succeeds. With daFail (the default, and the result when no handler is set) the
// same exception is rethrown. With daAbort, Abort() is called. With any other action the loop runs
// op again.
void TClientDataSet::runChecked(const std::function<void()>& op, const TDataSetErrorEvent& handler) {
    for (;;) {
        try {
            op();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (handler)
                handler(*this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

// ---- editing

// Append and Insert: a blank record at the end, or before the current one.
void TClientDataSet::beginInsert(bool append) {
    checkBrowse();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert)
        BeforeInsert(*this);
    // The new record starts with one Null value per field and takes a fresh id from the shared
    // sequence. It lives only in m_editRow until internalPost.
    auto row = std::make_unique<TRow>();
    row->values.assign(m_fields.Count(), TVariant::Null());
    createNestedStores(*row);
    row->status = usInserted;
    row->id = nextSeq();
    m_editRow = std::move(row);
    // Append targets the slot past the end. Insert targets the current position, or 0 when the
    // view is empty (m_cur is -1). With 5 rows and the cursor at 2, append gives 5 and insert
    // gives 2.
    m_editIndex = append ? static_cast<int>(m_view.size()) : std::max(m_cur, 0);
    m_state = dsInsert;
    m_modified = false;
    if (append)
        m_eof = true;
    afterScrollDetails();
    if (OnNewRecord)
        OnNewRecord(*this);
    // Cleared again after OnNewRecord, so defaults set by that handler do not count as a change.
    // CheckBrowseMode will still cancel a new record the user never touched.
    m_modified = false;
    if (AutoCalcFields)
        calcRow(*m_editRow);
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
    if (AfterInsert)
        AfterInsert(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TClientDataSet::Append() {
    beginInsert(true);
}

void TClientDataSet::Insert() {
    beginInsert(false);
}

void TClientDataSet::Edit() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // Editing an empty dataset turns into Append.
    if (m_view.empty()) {
        Append();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeEdit)
        BeforeEdit(*this);
    runChecked(
        [this] {
            TRow* cur = currentRow();
            if (!cur)
                throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
            // The edit buffer is a copy of the current record, so Cancel only has to drop it. The
            // stored row stays untouched until internalPost.
            auto copy =
                std::make_unique<TRow>(TRow{cur->values, {}, cur->nested, cur->status, cur->id, cur->seq});
            m_editRow = std::move(copy);
            m_editIndex = m_cur;
        },
        OnEditError);
    m_state = dsEdit;
    m_modified = false;
    notify(TDataEvent::StateChange);
    if (AfterEdit)
        AfterEdit(*this);
}

void TClientDataSet::internalPost() {
    // Only data fields that are not nested datasets are checked. A null or unassigned value throws
    // before anything is stored, which lets runChecked retry after a handler fills it.
    for (const auto& f : m_fields)
        if (f->FieldKind() == fkData && f->Required && f->DataType() != ftDataSet &&
            m_editRow->values[f->m_slot].isNullOrUnassigned())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    // Calculated values are refreshed before the comparison, so they take part in deciding whether
    // anything changed.
    calcRow(*m_editRow);
    if (m_state == dsEdit) {
        TRow* row = m_view.at(m_editIndex);
        bool changed = false;
        // Stops at the first slot whose value differs. An edit that changes nothing leaves the row
        // and the change log as they were.
        for (std::size_t i = 0; i < row->values.size() && !changed; ++i)
            changed = !sameValue(row->values[i], m_editRow->values[i]);
        if (changed) {
            // Old values and a sequence number are captured only on the first change. A row edited
            // twice keeps its values from before the first edit, and an inserted row stays
            // usInserted.
            if (LogChanges && row->status == usUnmodified) {
                row->old = row->values;
                row->status = usModified;
                row->seq = nextSeq();
            }
            row->values = std::move(m_editRow->values);
        }
        m_editRow.reset();
        // With an index order the changed row is taken out of the view and placeRow puts it back
        // at its sorted position. Otherwise the cursor returns to the edited position.
        if (!m_indexFieldNames.isEmpty() && changed) {
            m_view.erase(m_view.begin() + m_editIndex);
            placeRow(row);
        } else {
            m_cur = m_editIndex;
        }
    } else {
        std::unique_ptr<TRow> row = std::move(m_editRow);
        // With LogChanges off, a new record is stored as unmodified and never reaches the change
        // log.
        if (LogChanges)
            row->seq = nextSeq();
        else
            row->status = usUnmodified;
        TRow* raw = row.get();
        // Natural order: appended rows go last, inserted rows before the record they were inserted at.
        auto& rows = m_store->rows;
        auto pos = rows.end();
        // The store keeps natural order: the new row goes before the row at m_editIndex in the
        // view. When m_editIndex equals the view size (append), it goes at the end.
        if (m_editIndex < static_cast<int>(m_view.size())) {
            const TRow* before = m_view[m_editIndex];
            pos = std::find_if(rows.begin(), rows.end(), [&](const auto& p) { return p.get() == before; });
        }
        rows.insert(pos, std::move(row));
        if (!m_indexFieldNames.isEmpty()) {
            placeRow(raw);
        } else {
            // The clamp keeps the insert position inside the view even if the view got shorter
            // while the record was being edited.
            const int at = std::min(m_editIndex, static_cast<int>(m_view.size()));
            m_view.insert(m_view.begin() + at, raw);
            m_cur = at;
        }
    }
}

void TClientDataSet::Post() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    runChecked([this] { internalPost(); }, OnPostError);
    m_state = dsBrowse;
    m_modified = false;
    m_bof = m_eof = false;
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
    if (AfterPost)
        AfterPost(*this);
}

void TClientDataSet::Cancel() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    // An insert never entered the view, so m_cur is still valid. Only Bof/Eof and the detail
    // datasets need restoring.
    const bool wasInsert = m_state == dsInsert;
    m_editRow.reset();
    m_state = dsBrowse;
    m_modified = false;
    if (wasInsert) {
        m_eof = m_view.empty();
        m_bof = m_view.empty();
        afterScrollDetails();
    }
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
    if (AfterCancel)
        AfterCancel(*this);
    if (wasInsert && AfterScroll)
        AfterScroll(*this);
}

// Takes ownership of the row out of the store. An inserted row that was never applied is simply
// destroyed. Any other row moves to the deleted list, keeping old values captured by an earlier
// edit, or its current values otherwise.
void TClientDataSet::internalDelete() {
    TRow* row = currentRow();
    if (!row)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    auto& rows = m_store->rows;
    auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& p) { return p.get() == row; });
    std::unique_ptr<TRow> owned = std::move(*it);
    rows.erase(it);
    // Computed before the erase, since afterwards the index no longer describes the deleted row.
    const bool wasLast = m_cur == static_cast<int>(m_view.size()) - 1;
    m_view.erase(m_view.begin() + m_cur);
    if (LogChanges && owned->status != usInserted) {
        if (owned->old.empty())
            owned->old = owned->values;
        owned->status = usDeleted;
        owned->seq = nextSeq();
        m_store->deleted.push_back(std::move(owned));
    }
    // Deleting the last row moves the cursor to the new last row. Deleting the only row leaves it
    // at -1.
    if (m_cur >= static_cast<int>(m_view.size()))
        m_cur = static_cast<int>(m_view.size()) - 1;
    m_bof = m_view.empty() || m_cur == 0;
    m_eof = m_view.empty() || wasLast;
}

void TClientDataSet::Delete() {
    checkActive();
    // Deleting an unposted new record just discards it.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // A pending edit is discarded, not posted, before the delete.
    if (m_state == dsEdit) {
        m_editRow.reset();
        m_state = dsBrowse;
        m_modified = false;
    }
    if (BeforeDelete)
        BeforeDelete(*this);
    runChecked([this] { internalDelete(); }, OnDeleteError);
    afterScrollDetails();
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// Value i goes to field i. Extra values are ignored, unassigned values skip their field, and only
// data fields that are not nested datasets are set.
static void setRecordValues(TClientDataSet& ds, const QList<TVariant>& values) {
    for (int i = 0; i < values.size() && i < ds.FieldCount(); ++i)
        if (!values[i].isUnassigned() && ds.Field(i).FieldKind() == fkData &&
            ds.Field(i).DataType() != ftDataSet)
            ds.Field(i).SetValue(values[i]);
}

void TClientDataSet::AppendRecord(const QList<TVariant>& values) {
    Append();
    setRecordValues(*this, values);
    Post();
}

void TClientDataSet::InsertRecord(const QList<TVariant>& values) {
    Insert();
    setRecordValues(*this, values);
    Post();
}

// Clears the deleted list too, so the removed records leave no trace in the change log and nothing
// is sent to the provider for them.
void TClientDataSet::EmptyDataSet() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        m_editRow.reset();
        m_state = dsBrowse;
        m_modified = false;
    }
    m_store->rows.clear();
    m_store->deleted.clear();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    afterScrollDetails();
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
}

// ---- change log

int TClientDataSet::ChangeCount() const {
    return Active() && m_store ? storeChanges(*m_store) : 0;
}

// While reconciling, the status reported is that of the refused record, not the cursor's.
TUpdateStatus TClientDataSet::UpdateStatus() const {
    if (m_state == dsInsert)
        return usInserted;
    const TRow* r = m_reconcileRow ? m_reconcileRow : currentRow();
    return r ? r->status : usUnmodified;
}

namespace {
// The record as last read or applied: out of the change log.
void mergeLogged(TRow& row) {
    row.old.clear();
    row.status = usUnmodified;
    row.seq = 0;
}

// Rows inserted since the last merge have no old values, so they keep their current values.
void revertLogged(TRow& row) {
    if (!row.old.empty())
        row.values = row.old;
    mergeLogged(row);
}

// Drops inserted rows, brings back deleted ones and sorts all rows by id. Every row then has its
// old values restored and its nested stores cancelled, recursively.
void cancelStore(TRowStore& store) {
    auto& rows = store.rows;
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r->status == usInserted; }),
        rows.end());
    for (auto& d : store.deleted)
        rows.push_back(std::move(d));
    store.deleted.clear();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    for (auto& r : rows) {
        revertLogged(*r);
        for (auto& s : r->nested)
            if (s)
                cancelStore(*s);
    }
}

// Keeps current values, forgets deletions and clears every change mark at every nesting level.
void mergeStore(TRowStore& store) {
    store.deleted.clear();
    for (auto& r : store.rows) {
        mergeLogged(*r);
        for (auto& s : r->nested)
            if (s)
                mergeStore(*s);
    }
}
} // namespace

void TClientDataSet::revertRow(TRow& row) {
    revertLogged(row);
}

void TClientDataSet::mergeRow(TRow& row) {
    mergeLogged(row);
}

// A bookmark is compared with row ids here. The cursor returns to the same record if it survived
// the cancel, else to the first record, or -1 when none are left.
void TClientDataSet::CancelUpdates() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    const TBookmark bm = GetBookmark();
    cancelStore(*m_store);
    rebuildView();
    const auto it = std::find_if(m_view.begin(), m_view.end(), [&](const TRow* r) { return r->id == bm; });
    m_cur = it != m_view.end() ? static_cast<int>(it - m_view.begin()) : (m_view.empty() ? -1 : 0);
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    afterScrollDetails();
    notify(TDataEvent::DataSetChange);
}

void TClientDataSet::MergeChangeLog() {
    checkActive();
    CheckBrowseMode();
    mergeStore(*m_store);
    notify(TDataEvent::DataSetChange);
}

// Only a record in the view can be reverted, so deleted records are not reachable here. An
// inserted record is removed and destroyed; a modified one gets its old values back and is
// re-sorted when an index order is set.
bool TClientDataSet::RevertRecord() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    TRow* row = currentRow();
    if (!row || row->status == usUnmodified)
        return false;
    if (row->status == usInserted) {
        auto& rows = m_store->rows;
        rows.erase(std::find_if(rows.begin(), rows.end(), [&](const auto& p) { return p.get() == row; }));
        m_view.erase(m_view.begin() + m_cur);
        if (m_cur >= static_cast<int>(m_view.size()))
            m_cur = static_cast<int>(m_view.size()) - 1;
        afterScrollDetails();
    } else {
        revertRow(*row);
        if (!m_indexFieldNames.isEmpty()) {
            m_view.erase(m_view.begin() + m_cur);
            placeRow(row);
        }
    }
    notify(TDataEvent::DataSetChange);
    return true;
}

// ---- provider

void TClientDataSet::SetProvider(TDataSetProvider* provider) {
    if (Active())
        Close();
    m_provider = provider;
}

// Names are matched with SameText. A missing name appends a new parameter and returns that one.
TParam& TClientDataSet::ParamByName(const QString& name) {
    for (TParam& p : m_params)
        if (SameText(p.Name, name))
            return p;
    m_params.append(TParam(name));
    return m_params.back();
}

// Returns 0 without fetching when inactive, without a provider, or when all records are already
// fetched. The current row pointer is remembered so the cursor stays on the same record after the
// view is rebuilt; if that record is gone, the cursor falls back to the first.
int TClientDataSet::GetNextPacket() {
    if (!Active() || !m_provider || m_fetchDone)
        return 0;
    TVariant ownerData;
    if (BeforeGetRecords)
        BeforeGetRecords(*this, ownerData);
    if (!Active()) // the handler may have closed it
        return 0;
    TRow* cur = currentRow();
    const int added = m_provider->fetch(*this, false, PacketRecords);
    if (AfterGetRecords)
        AfterGetRecords(*this, ownerData);
    rebuildView();
    m_cur = cur ? findIndexOf(cur) : -1;
    if (m_cur < 0 && !m_view.empty())
        m_cur = 0;
    // Detail datasets are refreshed only when the cursor had no record before the fetch and has
    // now landed on a new first record.
    if (!cur)
        afterScrollDetails();
    if (added > 0)
        m_eof = false;
    notify(TDataEvent::DataSetChange);
    return added;
}

// A detail applies through its master, so the whole tree goes to the provider from the top.
// Pending edits are posted first, and an empty change log returns 0 without calling the provider.
int TClientDataSet::ApplyUpdates(int MaxErrors) {
    checkActive();
    CheckBrowseMode();
    if (m_master)
        return m_master->ApplyUpdates(MaxErrors);
    if (!m_provider)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(Name));
    if (ChangeCount() == 0)
        return 0;
    const int errors = m_provider->apply(*this, MaxErrors);
    TRow* cur = currentRow();
    rebuildView();
    m_cur = cur ? findIndexOf(cur) : -1;
    if (m_cur < 0 && !m_view.empty())
        m_cur = 0;
    afterScrollDetails();
    notify(TDataEvent::DataSetChange);
    return errors;
}

// An estimate summed per field type. A string of size 20, an integer and a wide string of size 10
// give 21 + 4 + 22 = 47. A dataset with no fields reports 1.
int TClientDataSet::RecordSize() const {
    int size = 0;
    for (const auto& f : m_fields) {
        switch (f->DataType()) {
        case ftString:
        case ftFixedChar:
        case ftGuid:
            size += f->Size() + 1;
            break;
        case ftWideString:
            size += 2 * f->Size() + 2;
            break;
        case ftSmallint:
        case ftWord:
        case ftBoolean:
            size += 2;
            break;
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime:
            size += 4;
            break;
        case ftBCD:
        case ftFMTBcd:
            size += 34;
            break;
        case ftTimeStamp:
            size += 16;
            break;
        default:
            size += 8;
            break;
        }
    }
    return std::max(size, 1);
}

} // namespace zv
