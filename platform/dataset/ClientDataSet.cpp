/*
 * Implements an in-memory dataset whose rows live in a shared TRowStore, with m_view holding row
 * pointers in index order and m_cur as the cursor into that view. The state decides which row
 * field reads and writes reach: the row being calculated, the edit buffer, or the cursor row. Open
 * fetches through a provider and CreateDataSet starts empty; both prepare fields and slot numbers
 * first and then finish in openFromStore. Every cursor move goes through doScroll, which hands
 * detail datasets of nested fields the current row's nested stores. Notifications reach registered
 * links unless DisableControls is in effect, in which case they collapse into one pending change.
 */
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/dataset/RowStore_p.h"

#include <algorithm>

namespace zv {

namespace {
// Shared null that readSlot returns by reference when there is no row or slot, so callers always
// get a valid reference.
const TVariant& nullValue() {
    static const TVariant v = TVariant::Null();
    return v;
}

// Restores a member on scope exit.
template <typename T> class Restore {
public:
    // Saves the current value and sets the new one; the destructor puts the saved value back even
    // when an exception leaves the scope.
    Restore(T& ref, T value) : m_ref(ref), m_old(ref) { m_ref = value; }
    ~Restore() { m_ref = m_old; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_ref;
    T m_old;
};

// Three-way comparison used for sorting, searching and FindNearest, switching on a's kind. Equal
// Integer or Currency pairs compare exactly, and mixed numeric kinds fall through to doubles, so
// Integer 2 against Float 2.5 gives -1.
int compareValues(const TVariant& a, const TVariant& b, bool caseInsensitive = false) {
    const bool an = a.isNullOrUnassigned(), bn = b.isNullOrUnassigned();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (a.type()) {
    case VarType::String: {
        const QString sa = a.toString(), sb = b.toString();
        return caseInsensitive ? CompareText(sa, sb) : sa.compare(sb);
    }
    case VarType::Integer: {
        if (b.type() == VarType::Integer) {
            const auto x = a.toInt64(), y = b.toInt64();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // An Integer against another kind leaves the switch and is compared as a double below.
        break;
    }
    case VarType::Currency: {
        if (b.type() == VarType::Currency) {
            const auto x = a.toCurrency(), y = b.toCurrency();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        break;
    }
    case VarType::Boolean:
        // false sorts before true: 0 - 1 gives -1.
        return int(a.toBool()) - int(b.toBool());
    case VarType::Bytes: {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        break;
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Splits a semicolon list, trimming each name and dropping empty ones: "A; ;B;" gives ["A", "B"].
QStringList splitNames(const QString& names) {
    QStringList out;
    for (const QString& n : names.split(u';'))
        if (!Trim(n).isEmpty())
            out << Trim(n);
    return out;
}
} // namespace

// ---- life

TClientDataSet::TClientDataSet(QString name) : Name(std::move(name)) {}

// With the links gone and the disable count above zero, a later notify from this object only sets
// the pending flag and reaches no listener.
TClientDataSet::~TClientDataSet() {
    m_links.clear();
    m_disableCount = 1; // nobody listens any more
}

// Throws EDatabaseError when FindField finds nothing, prefixing the message with the dataset Name
// when it has one.
TField& TClientDataSet::FieldByName(const QString& name) const {
    if (TField* f = m_fields.FindField(name))
        return *f;
    throw EDatabaseError(Name.isEmpty() ? QStringLiteral("Field '%1' not found").arg(name)
                                        : QStringLiteral("%1: Field '%2' not found").arg(Name, name));
}

void TClientDataSet::GetFieldNames(QStringList& list) const {
    list.clear();
    for (const auto& f : m_fields)
        list << f->FieldName();
}

// Fields can only be added while closed, because slots are numbered when the dataset opens
// (prepareFields). Duplicate names are refused.
TField& TClientDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind) {
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (m_fields.FindField(name))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    m_fields.m_items.push_back(std::make_unique<TField>(*this, name, type, size, kind));
    TField& f = *m_fields.m_items.back();
    // The flags are only ever switched on here; RemoveField and clearDefaultFields recompute them
    // through fieldsChanged.
    m_hasComputedFields = m_hasComputedFields || kind == fkCalculated || kind == fkLookup;
    m_hasNestedFields = m_hasNestedFields || type == ftDataSet;
    // A nested dataset field copies the child definitions of the definition with the same name, so
    // its detail dataset can build its own fields when it opens.
    if (type == ftDataSet)
        if (const TFieldDef* def = m_fieldDefs.Find(name); def && def->ChildDefsOrNull())
            f.NestedDataSet()->FieldDefs() = *def->ChildDefsOrNull();
    notify(TDataEvent::LayoutChange);
    return f;
}

// The TField is destroyed together with its unique_ptr, so the caller must not use the reference
// after this call.
void TClientDataSet::RemoveField(TField& field) {
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    auto& items = m_fields.m_items;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == &field; }),
                items.end());
    fieldsChanged();
    notify(TDataEvent::LayoutChange);
}

// ---- record access

TRow* TClientDataSet::currentRow() const {
    // Returns null when the cursor is -1 (empty view) or otherwise outside the view.
    if (m_cur < 0 || m_cur >= static_cast<int>(m_view.size()))
        return nullptr;
    return m_view[m_cur];
}

// Chooses the row that field reads see, in priority order: a row being reconciled, the row in
// calcRow, the edit buffer during edit or insert, and then the cursor row. This is why
// OnCalcFields reads the row it is calculating rather than the current one.
TRow* TClientDataSet::readRow() const {
    if (m_reconcileRow)
        return m_reconcileRow;
    if (m_calcRow)
        return m_calcRow;
    if ((m_state == dsEdit || m_state == dsInsert) && m_editRow)
        return m_editRow.get();
    return currentRow();
}

const TVariant& TClientDataSet::readSlot(const TField& f) const {
    const TRow* row = readRow();
    // With no row or a slot out of range, the read gives null instead of throwing.
    if (!row || f.m_slot < 0 || f.m_slot >= static_cast<int>(row->values.size()))
        return nullValue();
    return row->values[f.m_slot];
}

// In dsCalcFields, writes go to the calc row and any field kind except fkData is allowed. During
// edit or insert, writes go to the edit buffer, but only for data fields that are not ReadOnly.
// Any other state throws.
void TClientDataSet::writeField(TField& f, TVariant&& v) {
    TRow* row = nullptr;
    bool editing = false;
    if (m_state == dsCalcFields && m_calcRow) {
        if (f.FieldKind() == fkData)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
        row = m_calcRow;
    } else if ((m_state == dsEdit || m_state == dsInsert) && m_editRow) {
        if (f.FieldKind() == fkCalculated || f.FieldKind() == fkLookup || f.FieldKind() == fkAggregate ||
            f.ReadOnly)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.FieldName()));
        row = m_editRow.get();
        editing = true;
    } else {
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    // Fields without a slot and nested dataset fields are skipped without error; nested rows live
    // in row.nested, not in values.
    if (f.m_slot < 0 || f.DataType() == ftDataSet)
        return;
    row->values[f.m_slot] = std::move(v);
    // Only writes to the edit buffer mark the record modified, recalculate and notify; writes made
    // from OnCalcFields take the calc branch, so they do not start calcRow again.
    if (editing) {
        m_modified = true;
        if (AutoCalcFields && (OnCalcFields || m_hasComputedFields))
            calcRow(*row);
        notify(TDataEvent::RecordChange, &f);
    }
}

// Sets calculated fields to null and fills lookup fields by calling Lookup on LookupDataSet with
// this row's KeyFields values, then runs OnCalcFields. The guards point readRow and writeField at
// this row and restore the previous row and state afterwards.
void TClientDataSet::calcRow(TRow& row) {
    if (!OnCalcFields && !m_hasComputedFields)
        return;
    Restore<TRow*> rowGuard(m_calcRow, &row);
    // The state is changed directly rather than through setState, so listeners get no StateChange
    // for the calculation.
    Restore<TDataSetState> stateGuard(m_state, dsCalcFields);
    for (const auto& f : m_fields) {
        if (f->FieldKind() == fkCalculated)
            row.values[f->m_slot] = TVariant::Null();
        else if (f->FieldKind() == fkLookup) {
            TVariant v = TVariant::Null();
            // An unset or inactive lookup dataset leaves the lookup field null.
            if (f->LookupDataSet && f->LookupDataSet->Active()) {
                QList<TVariant> keys;
                for (TField* k : fieldList(f->KeyFields))
                    keys << row.values[k->m_slot];
                v = f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField);
            }
            row.values[f->m_slot] = v;
        }
    }
    if (OnCalcFields)
        OnCalcFields(*this);
}

// ---- opening

void TClientDataSet::bindFields() {
    // Slot numbers follow field order, so a field's value sits at values[slot].
    for (int i = 0; i < m_fields.Count(); ++i)
        m_fields[i].m_slot = i;
}

// Removes the fields that were created automatically (not persistent) and keeps persistent ones.
// The moved-from entries are left null in items, and the erase below removes exactly those.
void TClientDataSet::clearDefaultFields() {
    auto& items = m_fields.m_items;
    std::vector<std::unique_ptr<TField>> removed;
    for (auto& f : items)
        if (!f->m_persistent)
            removed.push_back(std::move(f));
    if (removed.empty())
        return;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    // This assignment destroys any spares kept from an earlier close.
    m_spareFields = std::move(removed); // the next default fields are likely the same
    fieldsChanged();
}

// Recomputes both flags from scratch, which AddField cannot do because it only ever sets them.
void TClientDataSet::fieldsChanged() {
    m_hasComputedFields = false;
    m_hasNestedFields = false;
    for (const auto& f : m_fields) {
        if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup)
            m_hasComputedFields = true;
        if (f->DataType() == ftDataSet)
            m_hasNestedFields = true;
    }
}

// Gives a row one new empty TRowStore for each nested dataset field, indexed by slot, and null for
// the other slots; slots must already be numbered.
void TClientDataSet::createNestedStores(TRow& row) {
    // Nested stores are found by slot only where the record has them.
    if (!m_hasNestedFields) {
        row.nested.clear();
        return;
    }
    row.nested.assign(m_fields.Count(), nullptr);
    for (const auto& f : m_fields)
        if (f->DataType() == ftDataSet)
            row.nested[f->m_slot] = std::make_shared<TRowStore>();
}

// Shared last step of Open and CreateDataSet. It puts nested datasets into browse, builds the
// sorted view and places the cursor on the first record (-1 when empty). Events then fire in this
// order: StateChange, DataSetChange, AfterOpen, AfterScroll.
void TClientDataSet::openFromStore() {
    for (auto& f : m_fields.m_items)
        if (f->DataType() == ftDataSet) {
            TClientDataSet* n = f->NestedDataSet();
            n->m_state = dsBrowse;
        }
    m_state = dsBrowse;
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    afterScrollDetails();
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// Builds an empty, writable dataset. When there are no definitions they are taken from the data
// fields, including the child definitions of nested fields; calculated and lookup fields get no
// definition.
void TClientDataSet::CreateDataSet() {
    if (Active())
        Close();
    if (m_fieldDefs.Count() == 0)
        for (const auto& f : m_fields)
            if (f->FieldKind() == fkData) {
                TFieldDef& d = m_fieldDefs.Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
                d.Precision = f->Precision();
                if (f->DataType() == ftDataSet)
                    d.ChildDefs() = f->NestedDataSet()->FieldDefs();
            }
    // At least one definition or field must exist.
    if (m_fieldDefs.Count() == 0 && m_fields.Count() == 0)
        throw EDatabaseError(QStringLiteral("Missing field definitions"));
    if (BeforeOpen)
        BeforeOpen(*this);
    prepareFields();
    // Starts with a fresh empty store; with m_fetchDone set, navigation never asks for more
    // packets.
    m_store = std::make_shared<TRowStore>();
    m_providerReadOnly = false;
    m_fetchDone = true;
    openFromStore();
}

// Creates default fields from the definitions when the dataset has none, and numbers the record
// slots, for this dataset and its nested datasets.
void TClientDataSet::prepareFields() {
    // Default fields are made only when no fields exist at all; if even one persistent field
    // exists, the definitions are not turned into fields.
    if (m_fields.Count() == 0) {
        // A default field of the last ones that is still as made for the same definition serves
        // again. They had distinct names; one made anew is checked against them as usual.
        std::vector<std::unique_ptr<TField>> spare = std::move(m_spareFields);
        m_spareFields.clear();
        std::size_t at = 0;
        bool madeAnew = false;
        for (const TFieldDef& d : m_fieldDefs) {
            if (d.DataType == ftUnknown)
                continue;
            // A spare is considered only at the same position among the usable definitions and
            // only when asMadeFor accepts it for d.
            std::unique_ptr<TField>* kept =
                at < spare.size() && spare[at]->asMadeFor(d) ? &spare[at] : nullptr;
            ++at;
            TField* f = nullptr;
            // Once any field has been made anew, a spare is reused only if no field already has
            // its name; otherwise AddField makes the field, and its duplicate-name check applies.
            if (kept && (!madeAnew || !m_fields.FindField(d.Name))) {
                m_fields.m_items.push_back(std::move(*kept));
                f = m_fields.m_items.back().get();
                notify(TDataEvent::LayoutChange);
            } else {
                f = &AddField(d.Name, d.DataType, d.Size);
                // Marked non-persistent so that Close and a failed Open remove it again through
                // clearDefaultFields.
                f->m_persistent = false;
                madeAnew = true;
            }
            // Properties taken from the definition are applied to reused and new fields alike.
            f->SetPrecision(d.Precision);
            f->Required = d.Required;
            f->ReadOnly = d.ReadOnly;
        }
    }
    // Every field gets a slot, persistent or default, and each nested dataset is prepared
    // recursively with its field's child definitions.
    for (int i = 0; i < m_fields.Count(); ++i) {
        TField& f = m_fields[i];
        f.m_slot = i;
        if (f.DataType() == ftDataSet) {
            TClientDataSet* n = f.NestedDataSet();
            if (const TFieldDef* d = m_fieldDefs.Find(f.FieldName()); d && d->ChildDefsOrNull())
                n->m_fieldDefs = *d->ChildDefsOrNull();
            n->prepareFields();
        }
    }
}

// Does nothing when already active. A nested dataset is opened by its master; a top-level one
// needs a provider, whose fetch is called with the new empty store in place while the state is
// dsOpening.
void TClientDataSet::Open() {
    if (Active())
        return;
    if (m_master)
        throw EDatabaseError(QStringLiteral("A nested dataset opens with its master"));
    if (!m_provider)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(Name));
    if (BeforeOpen)
        BeforeOpen(*this);
    m_store = std::make_shared<TRowStore>();
    m_state = dsOpening;
    try {
        TVariant ownerData;
        if (BeforeGetRecords)
            BeforeGetRecords(*this, ownerData);
        m_provider->fetch(*this, true, PacketRecords);
        if (AfterGetRecords)
            AfterGetRecords(*this, ownerData);
    } catch (...) {
        m_state = dsInactive;
        m_store.reset();
        clearDefaultFields();
        throw;
    }
    openFromStore();
}

// Closes nested detail datasets directly, without their own Before/AfterClose, and then clears the
// master's view and store. The provider is marked closed and default fields are dropped, so the
// next open rebuilds them from the definitions.
void TClientDataSet::Close() {
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    m_editRow.reset();
    for (auto& f : m_fields.m_items)
        if (f->DataType() == ftDataSet) {
            TClientDataSet* n = f->NestedDataSet();
            n->m_editRow.reset();
            n->m_view.clear();
            n->m_store.reset();
            n->m_cur = -1;
            n->m_state = dsInactive;
            n->clearDefaultFields();
            n->notify(TDataEvent::DataSetChange);
        }
    m_view.clear();
    m_store.reset();
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = dsInactive;
    m_providerReadOnly = false;
    m_fetchDone = true;
    if (m_provider)
        m_provider->m_open = false;
    clearDefaultFields();
    notify(TDataEvent::StateChange);
    notify(TDataEvent::DataSetChange);
    if (AfterClose)
        AfterClose(*this);
}

// Reopens from the provider and returns to the same record number, clamped to the new count: at
// record 7 with 5 rows after reopening, it lands on 5. Pending changes must be applied first. With
// controls disabled throughout, listeners get one StateChange and one DataSetChange at the end.
void TClientDataSet::Refresh() {
    checkActive();
    CheckBrowseMode();
    if (ChangeCount() > 0)
        throw EDatabaseError(QStringLiteral("Must apply updates before refreshing data"));
    if (!m_provider)
        return;
    const int rec = RecNo();
    DisableControls();
    try {
        Close();
        Open();
        if (rec > 0)
            SetRecNo(std::min(rec, RecordCount()));
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// ---- notifications

void TClientDataSet::setState(TDataSetState s) {
    // Notifies only when the state actually changes.
    if (m_state == s)
        return;
    m_state = s;
    notify(TDataEvent::StateChange);
}

// While controls are disabled, every event of any kind collapses into the pending flag, and
// EnableControls later sends one StateChange and one DataSetChange with no field.
void TClientDataSet::notify(TDataEvent e, TField* f) {
    if (m_disableCount > 0) {
        m_pendingChange = true; // one change notice when the controls are enabled again
        return;
    }
    if (m_links.empty())
        return;
    // Because the loop runs over a copy, a link added by a listener is first called on the next
    // notify.
    const auto links = m_links; // a listener may remove itself
    for (const auto& [id, link] : links)
        link(e, f);
}

void TClientDataSet::DisableControls() {
    ++m_disableCount;
}

// Calls at zero are ignored; calls nest, so only the one that brings the count back to zero
// delivers the pending notices.
void TClientDataSet::EnableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingChange) {
        m_pendingChange = false;
        notify(TDataEvent::StateChange);
        notify(TDataEvent::DataSetChange);
    }
}

int TClientDataSet::AddDataLink(TDataLink link) {
    // Ids only grow, so an old id never matches a later link.
    const int id = m_nextLinkId++;
    m_links.emplace_back(id, std::move(link));
    return id;
}

// An unknown id removes nothing.
void TClientDataSet::RemoveDataLink(int id) {
    m_links.erase(
        std::remove_if(m_links.begin(), m_links.end(), [id](const auto& p) { return p.first == id; }),
        m_links.end());
}

// ---- views and ordering

std::vector<TField*> TClientDataSet::fieldList(const QString& names) const {
    std::vector<TField*> out;
    for (const QString& n : splitNames(names))
        out.push_back(&FieldByName(n));
    return out;
}

// Compares field by field, case sensitive: the first field that differs decides, and 0 means every
// listed field is equal.
int TClientDataSet::compareRows(const TRow* a, const TRow* b, const std::vector<TField*>& fields) const {
    for (TField* f : fields) {
        const int c = compareValues(a->values[f->m_slot], b->values[f->m_slot]);
        if (c != 0)
            return c;
    }
    return 0;
}

// The stable sort keeps store order among rows with equal keys; with no index, the view stays in
// store order.
void TClientDataSet::sortView() {
    if (m_indexFieldNames.isEmpty())
        return;
    const auto fields = fieldList(m_indexFieldNames);
    std::stable_sort(m_view.begin(), m_view.end(),
                     [&](const TRow* a, const TRow* b) { return compareRows(a, b, fields) < 0; });
}

void TClientDataSet::rebuildView() {
    m_view.clear();
    if (!m_store)
        return;
    m_view.reserve(m_store->rows.size());
    for (const auto& r : m_store->rows)
        m_view.push_back(r.get());
    sortView();
}

// Inserts the row into the sorted view after any rows with equal keys and moves the cursor onto
// it. With keys [1,3,3,5], a new 3 lands at index 3; with no index fields every row compares
// equal, so the row is appended.
void TClientDataSet::placeRow(TRow* row) {
    const auto fields = fieldList(m_indexFieldNames);
    auto it = std::upper_bound(m_view.begin(), m_view.end(), row,
                               [&](const TRow* a, const TRow* b) { return compareRows(a, b, fields) < 0; });
    m_cur = static_cast<int>(it - m_view.begin());
    m_view.insert(it, row);
}

int TClientDataSet::findIndexOf(const TRow* row) const {
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    // Linear search; -1 when the row is not in the view.
    return it == m_view.end() ? -1 : static_cast<int>(it - m_view.begin());
}

void TClientDataSet::SetIndexFieldNames(const QString& names) {
    if (names == m_indexFieldNames)
        return;
    // While open, the names are checked and browse mode is required before anything changes; while
    // closed, only the names are stored.
    if (Active()) {
        fieldList(names); // unknown names are refused before anything changes
        CheckBrowseMode();
    }
    m_indexFieldNames = names;
    if (!Active())
        return;
    TRow* cur = currentRow();
    rebuildView();
    // The cursor follows its record to the record's new position; with no current record it goes
    // to the first one, or to -1 when the view is empty.
    m_cur = cur ? findIndexOf(cur) : (m_view.empty() ? -1 : 0);
    notify(TDataEvent::DataSetChange);
}

// Installs the rows a detail dataset shows. With the same store while open, the view is rebuilt
// and the cursor follows its record, but during edit or insert nothing changes so the pending edit
// is kept. A different store starts at the first record.
void TClientDataSet::setStore(std::shared_ptr<TRowStore> store) {
    if (m_store == store && m_state != dsInactive) {
        // Same records, possibly changed underneath (apply, cancel): keep the position.
        if (m_state == dsEdit || m_state == dsInsert)
            return;
        const TRow* cur = currentRow(); // compared only, may be gone
        rebuildView();
        const int at = findIndexOf(cur);
        // When the record is no longer in the store, the cursor falls back to the first record.
        m_cur = at >= 0 ? at : (m_view.empty() ? -1 : 0);
        m_eof = m_eof || m_view.empty();
        afterScrollDetails();
        notify(TDataEvent::DataSetChange);
        return;
    }
    // An edit in progress goes through CheckBrowseMode first; if the state is still edit or insert
    // after that, the buffer is dropped and the state set to browse without a StateChange.
    if (m_state == dsEdit || m_state == dsInsert)
        CheckBrowseMode();
    m_editRow.reset();
    m_store = std::move(store);
    if (m_state == dsEdit || m_state == dsInsert)
        m_state = dsBrowse;
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    afterScrollDetails();
    notify(TDataEvent::DataSetChange);
}

// For each nested dataset field, hands the detail dataset the store that the row now read holds
// for that slot, or a fresh empty one. Details of an open master move from inactive to browse
// first, and setStore carries the change down into their own details.
void TClientDataSet::afterScrollDetails() {
    if (!m_hasNestedFields)
        return;
    TRow* row = readRow();
    for (auto& f : m_fields.m_items) {
        if (f->DataType() != ftDataSet)
            continue;
        TClientDataSet* n = f->NestedDataSet();
        std::shared_ptr<TRowStore> store;
        if (row && f->m_slot < static_cast<int>(row->nested.size()))
            store = row->nested[f->m_slot];
        if (!store)
            store = std::make_shared<TRowStore>(); // no master record: an empty detail
        if (n->m_state == dsInactive && m_state != dsInactive)
            n->m_state = dsBrowse;
        n->setStore(std::move(store));
    }
}

// Every cursor move goes through here, and browse mode is required first. Details are reloaded
// only when the move reached a different row, but ScrollChange and AfterScroll fire even when the
// cursor stayed where it was.
void TClientDataSet::doScroll(const std::function<void()>& move) {
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(*this);
    TRow* before = currentRow();
    move();
    if (currentRow() != before)
        afterScrollDetails();
    notify(TDataEvent::ScrollChange);
    if (AfterScroll)
        AfterScroll(*this);
}

// ---- cursor

void TClientDataSet::checkActive() const {
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TClientDataSet::First() {
    checkActive();
    doScroll([this] {
        // Unlike Last and Next, First never fetches another packet.
        m_cur = m_view.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_view.empty();
    });
}

void TClientDataSet::Last() {
    checkActive();
    CheckBrowseMode();
    // Fetches packets until GetNextPacket returns zero or less, so Last reaches the final record
    // rather than the last one loaded.
    while (FetchOnDemand && !m_fetchDone && GetNextPacket() > 0) {
    }
    doScroll([this] {
        m_cur = static_cast<int>(m_view.size()) - 1;
        m_eof = true;
        m_bof = m_view.empty();
    });
}

void TClientDataSet::Next() {
    checkActive();
    CheckBrowseMode();
    // Only at the last loaded row, and only once per call, is another packet requested; if it
    // brings nothing, the move below sets eof.
    if (m_cur + 1 >= static_cast<int>(m_view.size()) && FetchOnDemand && !m_fetchDone)
        GetNextPacket();
    doScroll([this] {
        if (m_cur + 1 < static_cast<int>(m_view.size())) {
            ++m_cur;
            m_bof = false;
            m_eof = false;
        } else {
            // At the end the cursor stays put and only eof is set; Prior does the same with bof.
            m_eof = true;
        }
    });
}

void TClientDataSet::Prior() {
    checkActive();
    doScroll([this] {
        if (m_cur > 0) {
            --m_cur;
            m_bof = false;
            m_eof = false;
        } else {
            m_bof = true;
        }
    });
}

// Moves up to distance rows, clamps at either end, and returns how far the cursor actually moved.
// Example: 10 rows at index 7, MoveBy(5) targets 12, clamps to 9, sets eof and returns 2. Forward
// moves first fetch packets until the target is loaded or fetching stops.
int TClientDataSet::MoveBy(int distance) {
    checkActive();
    const int start = m_cur;
    CheckBrowseMode();
    if (distance > 0)
        while (m_cur + distance >= static_cast<int>(m_view.size()) && FetchOnDemand && !m_fetchDone &&
               GetNextPacket() > 0) {
        }
    doScroll([&] {
        const int last = static_cast<int>(m_view.size()) - 1;
        int target = m_cur + distance;
        // Both flags are cleared first, so a move that stays in range ends with neither set;
        // MoveBy(0) clears them as well.
        m_bof = m_eof = false;
        if (target > last) {
            target = last;
            m_eof = true;
        }
        if (target < 0) {
            target = m_view.empty() ? -1 : 0;
            m_bof = true;
        }
        m_cur = target;
    });
    return m_cur - start;
}

int TClientDataSet::RecNo() const {
    // Gives the 1-based position in the current view, and -1 when closed, inserting, or with no
    // record.
    if (!Active() || m_state == dsInsert || m_cur < 0)
        return -1;
    return m_cur + 1;
}

void TClientDataSet::SetRecNo(int recNo) {
    checkActive();
    // Out-of-range numbers are ignored with neither an exception nor a scroll event.
    if (recNo < 1 || recNo > static_cast<int>(m_view.size()))
        return;
    doScroll([&] {
        m_cur = recNo - 1;
        m_bof = m_eof = false;
    });
}

int TClientDataSet::RecordCount() const {
    return Active() ? static_cast<int>(m_view.size()) : 0;
}

TClientDataSet::TBookmark TClientDataSet::GetBookmark() const {
    const TRow* r = currentRow();
    // A bookmark is the row's id, with 0 meaning no record; it is matched by id, not by position,
    // so re-sorting does not invalidate it.
    return r ? r->id : 0;
}

bool TClientDataSet::BookmarkValid(TBookmark bookmark) const {
    // 0 is never valid; any other id is valid only while a row with that id is in the view.
    return bookmark != 0 &&
           std::any_of(m_view.begin(), m_view.end(), [&](const TRow* r) { return r->id == bookmark; });
}

void TClientDataSet::GotoBookmark(TBookmark bookmark) {
    checkActive();
    const auto it =
        std::find_if(m_view.begin(), m_view.end(), [&](const TRow* r) { return r->id == bookmark; });
    // The same search as BookmarkValid, but a miss throws instead of returning false.
    if (bookmark == 0 || it == m_view.end())
        throw EDatabaseError(QStringLiteral("Record not found"));
    const int target = static_cast<int>(it - m_view.begin());
    doScroll([&] {
        m_cur = target;
        m_bof = m_eof = false;
    });
}

// ---- searching

bool TClientDataSet::matches(TRow* row, const std::vector<TField*>& fields, const QList<TVariant>& values,
                             TLocateOptions options) const {
    // Compares fields with search values in pairs, treating missing values as null, and null
    // matches only null. String fields compare as text, optionally upper-cased or as a prefix, so
    // "Smith" matches "sm" with both options. Other kinds convert the search value to the field
    // type first, and a failed conversion counts as no match rather than an error.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TField* f = fields[i];
        const TVariant& fv = row->values[f->m_slot];
        const TVariant sv = i < static_cast<std::size_t>(values.size()) ? values[int(i)] : TVariant::Null();
        if (sv.isNullOrUnassigned() || fv.isNullOrUnassigned()) {
            if (sv.isNullOrUnassigned() != fv.isNullOrUnassigned())
                return false;
            continue;
        }
        if (fv.type() == VarType::String) {
            QString a = fv.toString(), b = sv.toString();
            if (options.contains(loCaseInsensitive)) {
                a = UpperCase(a);
                b = UpperCase(b);
            }
            if (options.contains(loPartialKey) ? !a.startsWith(b) : a != b)
                return false;
            continue;
        }
        TVariant conv;
        try {
            conv = TField::ConvertTo(f->DataType(), sv);
        } catch (const Exception&) {
            return false;
        }
        if (compareValues(fv, conv) != 0)
            return false;
    }
    return true;
}

bool TClientDataSet::Locate(const QString& keyFields, const TVariant& keyValue, TLocateOptions options) {
    return Locate(keyFields, QList<TVariant>{keyValue}, options);
}

bool TClientDataSet::Locate(const QString& keyFields, const QList<TVariant>& keyValues,
                            TLocateOptions options) {
    // Scans the view in its current order and moves to the first match; with no match the cursor
    // stays put and no scroll events fire.
    checkActive();
    CheckBrowseMode();
    const auto fields = fieldList(keyFields);
    for (int i = 0; i < static_cast<int>(m_view.size()); ++i) {
        if (matches(m_view[i], fields, keyValues, options)) {
            doScroll([&] {
                m_cur = i;
                m_bof = m_eof = false;
            });
            return true;
        }
    }
    return false;
}

TVariant TClientDataSet::Lookup(const QString& keyFields, const QList<TVariant>& keyValues,
                                const QString& resultField) {
    // Unlike Locate, it neither moves the cursor nor requires browse mode, and it matches whole
    // values case sensitively. Only the first result field is returned, and no match gives null.
    checkActive();
    const auto fields = fieldList(keyFields);
    const auto results = fieldList(resultField);
    for (TRow* r : m_view)
        if (matches(r, fields, keyValues, {}))
            return results.empty() ? TVariant::Null() : r->values[results.front()->m_slot];
    return TVariant::Null();
}

bool TClientDataSet::FindKey(const QList<TVariant>& keyValues) {
    checkActive();
    CheckBrowseMode();
    // Key fields are the index fields if any, else the fields flagged pfInKey, else the first
    // field.
    std::vector<TField*> fields;
    if (!m_indexFieldNames.isEmpty())
        fields = fieldList(m_indexFieldNames);
    else {
        for (const auto& f : m_fields)
            if (f->ProviderFlags.contains(pfInKey))
                fields.push_back(f.get());
        if (fields.empty() && m_fields.Count() > 0)
            fields.push_back(&m_fields[0]);
    }
    // Only as many fields as there are key values are compared, so one value against index "A;B"
    // matches on A alone.
    if (static_cast<int>(fields.size()) > keyValues.size())
        fields.resize(keyValues.size());
    for (int i = 0; i < static_cast<int>(m_view.size()); ++i)
        if (matches(m_view[i], fields, keyValues, {})) {
            doScroll([&] {
                m_cur = i;
                m_bof = m_eof = false;
            });
            return true;
        }
    return false;
}

void TClientDataSet::FindNearest(const QList<TVariant>& keyValues) {
    checkActive();
    CheckBrowseMode();
    // An active index is required because the scan below relies on the view being sorted by it.
    if (m_indexFieldNames.isEmpty())
        throw EDatabaseError(QStringLiteral("No index currently active"));
    auto fields = fieldList(m_indexFieldNames);
    if (static_cast<int>(fields.size()) > keyValues.size())
        fields.resize(keyValues.size());
    QList<TVariant> keys;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        try {
            // Each value is converted to its field's type; a value that fails to convert is
            // compared as given.
            keys << TField::ConvertTo(fields[i]->DataType(), keyValues[int(i)]);
        } catch (const Exception&) {
            keys << keyValues[int(i)];
        }
    }
    // Lands on the first record whose key is greater than or equal to the search, or on the last
    // record when all keys are smaller: with keys 10, 20, 30, searching 15 gives 20 and searching
    // 40 gives 30; an empty view gives -1.
    int target = static_cast<int>(m_view.size()) - 1;
    for (int i = 0; i < static_cast<int>(m_view.size()); ++i) {
        int c = 0;
        for (std::size_t k = 0; k < fields.size() && c == 0; ++k)
            c = compareValues(m_view[i]->values[fields[k]->m_slot], keys[int(k)]);
        if (c >= 0) {
            target = i;
            break;
        }
    }
    doScroll([&] {
        m_cur = target;
        m_bof = m_eof = false;
    });
}

} // namespace zv
