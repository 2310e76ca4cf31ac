// The fetch side of TDataSetProvider: query rows into client-dataset records.
#include "platform/dataset/DataSetProvider.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/RowStore_p.h"

namespace zv {

TDataSetProvider::TDataSetProvider(QString name) : Name(std::move(name)) {}

TDataSetProvider::~TDataSetProvider() = default;

// Details are kept in the order added; defsOf and readNested walk them in that order, which is the
// order of the nested fields.
void TDataSetProvider::AddDetail(const QString& name, TSQLQuery* detail, TSQLQuery* master) {
    m_details.push_back(Detail{name, detail, master});
}

// Examples: "SELECT a FROM \"My Tab\" t" gives My Tab; "select x from dbo.orders" gives
// dbo.orders; "-- from x\nSELECT 'from' FROM t" gives t, since the comment and the quoted word are
// skipped.
QString TDataSetProvider::TableNameOf(const QString& sql) {
    // First word FROM outside quotes and comments, then the (possibly quoted) table name.
    const int n = static_cast<int>(sql.size());
    int i = 0;
    auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$';
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            const int end = sql.indexOf(c, i + 1);
            // An unclosed quote skips to the end of the text, so no table is found and the result
            // is empty.
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (isWord(c)) {
            int j = i;
            while (j < n && isWord(sql[j]))
                ++j;
            // Only a whole word counts, so FROM_X or FROMAGE is no match; case is ignored.
            if (j - i == 4 && SameText(sql.mid(i, 4), QStringLiteral("FROM"))) {
                int k = j;
                while (k < n && sql[k].isSpace())
                    ++k;
                if (k >= n)
                    return {};
                const QChar q = sql[k];
                // Brackets close with ], double quotes and backticks with themselves; the name is
                // returned without them, and an unclosed one gives empty.
                if (q == u'"' || q == u'`' || q == u'[') {
                    const QChar close = q == u'[' ? u']' : q;
                    const int end = sql.indexOf(close, k + 1);
                    return end < 0 ? QString() : sql.mid(k + 1, end - k - 1);
                }
                int e = k;
                // Dots are taken as part of the name so that schema.table stays whole; a subquery
                // such as "FROM (SELECT" stops at once and gives empty.
                while (e < n && (isWord(sql[e]) || sql[e] == u'.'))
                    ++e;
                return sql.mid(k, e - k);
            }
            i = j;
            continue;
        }
        ++i;
    }
    return {};
}

void TDataSetProvider::prepareQuery(TClientDataSet& cds) {
    if (!m_query)
        throw EDatabaseError(QStringLiteral("%1: Missing data provider or data packet").arg(cds.Name));
    // The statement is replaced only when the provider allows command text and the text differs
    // from what the query already holds.
    if (!cds.CommandText.isEmpty()) {
        if (!Options.contains(poAllowCommandText))
            throw EDatabaseError(QStringLiteral("%1: the provider does not accept command text").arg(Name));
        if (m_query->SQLText() != cds.CommandText)
            m_query->SetSQLText(cds.CommandText);
    }
    // Parameters are matched by name; dataset parameters the query does not have are dropped.
    for (const TParam& p : cds.Params())
        if (TParam* qp = m_query->FindParam(p.Name)) {
            qp->Value = p.Value;
            qp->DataType = p.DataType;
        }
}

void TDataSetProvider::bindDetailParams(TSQLQuery& detail, TClientDataSet& masterDs, const TRow* row) {
    for (TParam& p : detail.Params()) {
        const TField* f = masterDs.FindField(p.Name);
        // A master field not found, or no row, binds null; values come from the given row's slot,
        // not from the master's cursor.
        if (!f || !row)
            p.Value = TVariant::Null();
        else {
            p.Value = row->values[f->m_slot];
            p.DataType = f->DataType();
        }
    }
}

void TDataSetProvider::defsOf(TSQLQuery& q, TFieldDefs& defs, TSQLQuery* masterQuery) {
    defs.Clear();
    for (const TSQLFieldDef& c : q.FieldDefs()) {
        TFieldDef& d = defs.AddFieldDef();
        d.Name = c.Name;
        d.DataType = c.DataType;
        d.Size = c.Size;
        d.Precision = c.Precision;
    }
    for (const Detail& det : m_details) {
        // Only details whose master (the provider's query when none was given) is masterQuery
        // belong at this level; deeper ones are reached by the recursion with the detail as
        // master.
        if ((det.master ? det.master : m_query) != masterQuery || !det.query)
            continue;
        TFieldDef& d = defs.AddFieldDef();
        d.Name = det.name;
        d.DataType = ftDataSet;
        // Structure of the detail: its statement with null parameters.
        for (TParam& p : det.query->Params())
            p.Value = TVariant::Null();
        det.query->Close();
        det.query->Open();
        // The nested defs of this detail are built while it is open, and may recurse further.
        defsOf(*det.query, d.ChildDefs(), det.query);
        det.query->Close();
    }
}

void TDataSetProvider::fetchDefs(TClientDataSet& cds) {
    prepareQuery(cds);
    m_query->Close();
    m_query->Open();
    defsOf(*m_query, cds.m_fieldDefs, m_query);
    m_query->Close();
    // With m_open false, a following fetch without reset returns 0 and marks the fetch done.
    m_open = false;
}

namespace {
// Query column of each field of a dataset (-1 when the query has none, or for nested fields).
std::vector<int> columnMap(const TClientDataSet& ds, const TSQLQuery& q) {
    std::vector<int> map(ds.FieldCount(), -1);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Field(i);
        if ((f.FieldKind() == fkData || f.FieldKind() == fkInternalCalc) && f.DataType() != ftDataSet) {
            // Fields made from the query stand in its order; the names are unique in the query.
            if (i < q.FieldCount() && q.Fields(i).FieldName() == f.FieldName())
                map[i] = i;
            else if (const TSQLField* c = q.FindField(f.FieldName()))
                map[i] = c->Index();
        }
    }
    return map;
}

std::unique_ptr<TRow> rowOf(const TClientDataSet& ds, const TSQLQuery& q, const std::vector<int>& map) {
    auto row = std::make_unique<TRow>();
    row->values.assign(ds.FieldCount(), TVariant::Null());
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (map[i] >= 0) {
            const TVariant& v = q.Fields(map[i]).Value();
            // Null and unassigned become Null, other values are converted to the field's type;
            // fields without a query column stay Null.
            row->values[i] =
                v.isNullOrUnassigned() ? TVariant::Null() : TField::ConvertTo(ds.Field(i).DataType(), v);
        }
    return row;
}
} // namespace

void TDataSetProvider::readNested(TClientDataSet& cds, TRow& row, TSQLQuery* masterQuery) {
    for (const Detail& det : m_details) {
        if ((det.master ? det.master : m_query) != masterQuery || !det.query)
            continue;
        TField* f = cds.FindField(det.name);
        if (!f || f->DataType() != ftDataSet)
            continue;
        TClientDataSet& n = *f->NestedDataSet();
        // A fresh store for each master row, so each row's nested dataset holds only its own
        // detail rows.
        auto store = std::make_shared<TRowStore>();
        bindDetailParams(*det.query, cds, &row);
        det.query->Close();
        det.query->Open();
        const auto map = columnMap(n, *det.query);
        while (!det.query->Eof()) {
            auto child = rowOf(n, *det.query, map);
            n.createNestedStores(*child);
            // Child ids are taken from the master dataset's sequence, not from the nested one.
            child->id = cds.nextSeq();
            det.query->Next();
            store->rows.push_back(std::move(child));
        }
        det.query->Close();
        // All rows are read and the detail closed before recursing; each child's own nested stores
        // are filled before its calculated fields are computed.
        for (auto& child : store->rows) {
            readNested(n, *child, det.query);
            n.calcRow(*child);
        }
        row.nested[f->m_slot] = std::move(store);
    }
}

int TDataSetProvider::fetch(TClientDataSet& cds, bool reset, int maxRecords) {
    // Reset reopens the query and rebuilds defs and fields; without it reading continues where the
    // open query stands. maxRecords below 0 reads all rows. With 25 rows and maxRecords 10, three
    // calls return 10, 10 and 5, and the last closes the query and marks the fetch done.
    if (reset) {
        prepareQuery(cds);
        m_query->Close();
        m_query->Open();
        m_open = true;
        cds.m_fieldDefs.Clear();
        defsOf(*m_query, cds.m_fieldDefs, m_query);
        cds.prepareFields();
        cds.m_providerReadOnly = Options.contains(poReadOnly);
        cds.m_fetchDone = false;
    }
    if (!m_open || !m_query->Active()) {
        cds.m_fetchDone = true;
        return 0;
    }
    const auto map = columnMap(cds, *m_query);
    int count = 0;
    while (!m_query->Eof() && (maxRecords < 0 || count < maxRecords)) {
        auto row = rowOf(cds, *m_query, map);
        cds.createNestedStores(*row);
        row->id = cds.nextSeq();
        m_query->Next();
        cds.m_store->rows.push_back(std::move(row));
        ++count;
    }
    // Details run after the packet so that drivers streaming the master are not disturbed.
    if (!m_details.empty()) {
        auto& rows = cds.m_store->rows;
        // rows.size() - count is the first row added by this call, so rows of earlier packets are
        // not read again.
        for (std::size_t i = rows.size() - count; i < rows.size(); ++i)
            readNested(cds, *rows[i], m_query);
    }
    // Calculated fields are computed last, once nested stores are filled.
    for (std::size_t i = cds.m_store->rows.size() - count; i < cds.m_store->rows.size(); ++i)
        cds.calcRow(*cds.m_store->rows[i]);
    if (m_query->Eof()) {
        m_query->Close();
        m_open = false;
        cds.m_fetchDone = true;
    }
    return count;
}

void TFieldDefs::Update() {
    // Defs are filled from the provider only while the owner is closed and has a provider;
    // otherwise this does nothing.
    if (!m_owner || m_owner->Active() || !m_owner->m_provider)
        return;
    m_owner->m_provider->fetchDefs(*m_owner);
}

} // namespace zv
