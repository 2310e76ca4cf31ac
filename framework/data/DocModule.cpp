/*
 * Builds document providers from nested detail definitions and prepares the update packets they
 * receive. A TZuvelDocProvider owns its master query, its provider and a flat list of detail
 * queries, wired level by level through Provider.AddDetail. TZuvelDocModule owns the providers and
 * creates them on dmZuvel's connection. On applying updates, UpdateData marks key columns and
 * clears flags of listed columns across the packet's nested datasets.
 */
#include "framework/data/DocModule.h"

#include "framework/data/DataM.h"
#include "framework/data/ZDBBaht.h"
#include "share/ZDbPost.h"
#include "share/ZdbDate.h"

using namespace zv;

namespace {

// Tables whose lines keep their order in a _SEQ column.
bool hasSequence(const QString& table) {
    // Matched without case; only these five tables get an ORDER BY on their _SEQ column in the
    // default statement.
    static const QStringList kTables{QStringLiteral("TRANPAYJ"), QStringLiteral("TRANPAYD"),
                                     QStringLiteral("TRANSTKJ"), QStringLiteral("TRANSTKD"),
                                     QStringLiteral("ACCOUNTJOURNAL")};
    return kTables.contains(table, Qt::CaseInsensitive);
}

void markKey(TClientDataSet& ds, const QString& key) {
    // Assigns rather than adds flags, so any other flag on the key, pfInWhere included, is
    // dropped; a missing field is ignored.
    if (TField* f = ds.FindField(key))
        f->ProviderFlags = TProviderFlags{pfInUpdate, pfInKey};
}

} // namespace

QString DocDetailKey(const QString& link) {
    const qsizetype bar = link.indexOf(u'_');
    // Example: TRD_TRH gives TRD_KEY. A link without an underscore keeps its whole name, so ABC
    // gives ABC_KEY.
    return (bar < 0 ? link : link.left(bar)) + QStringLiteral("_KEY");
}

QString DocDetailSql(const QString& table, const QString& link, const QString& param) {
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral("\nWHERE ") + link +
                  QStringLiteral("=:") + param;
    if (hasSequence(table))
        sql += QStringLiteral("\nORDER BY ") + DocDetailKey(link).chopped(4) + QStringLiteral("_SEQ");
    return sql;
}

// ---- TZuvelDocProvider

TZuvelDocProvider::TZuvelDocProvider(TSQLConnection* connection, const QString& docName,
                                     const QString& masterKey, const std::vector<TDocDetailDef>& details)
    : DocName(docName), MasterKey(masterKey), Master(connection), Provider(QStringLiteral("pv") + docName) {
    Provider.SetDataSet(&Master);
    Provider.Constraints = true;
    Provider.Options.include(poAllowCommandText);
    Provider.UpdateMode = upWhereKeyOnly;
    Provider.OnUpdateData = [this](TDataSetProvider& sender, TClientDataSet& ds) {
        UpdateData(sender, ds);
    };
    // Details are added only after the provider is set up, because each one is registered with
    // Provider and runs on Master's connection.
    m_top = addDetails(details, &Master, masterKey);
}

TZuvelDocProvider::~TZuvelDocProvider() = default;

std::vector<TZuvelDocProvider::DetailQuery*>
TZuvelDocProvider::addDetails(const std::vector<TDocDetailDef>& defs, TSQLQuery* master,
                              const QString& param) {
    std::vector<DetailQuery*> out;
    for (const TDocDetailDef& def : defs) {
        auto d = std::make_unique<DetailQuery>();
        // An explicit Name is used as is; otherwise, e.g., document Purchase and table APDETAIL
        // give qyPurchaseAPDETAIL.
        d->name = def.Name.isEmpty() ? QStringLiteral("qy") + DocName + def.Table : def.Name;
        d->key = DocDetailKey(def.Link);
        d->query = std::make_unique<TSQLQuery>(Master.SQLConnection());
        d->query->SetSQLText(def.Sql.isEmpty() ? DocDetailSql(def.Table, def.Link, param) : def.Sql);
        // Top-level details are registered without a master query; nested ones name their parent
        // query.
        Provider.AddDetail(d->name, d->query.get(), master == &Master ? nullptr : master);
        // The raw pointer is taken before the move. m_details owns every query in depth-first
        // order, parents before children, while children and m_top only point into it.
        DetailQuery* raw = d.get();
        m_details.push_back(std::move(d));
        // Nested details take this detail's key as their parameter, e.g. TRH_KEY for TRANSTKH.
        raw->children = addDetails(def.Details, raw->query.get(), raw->key);
        out.push_back(raw);
    }
    return out;
}

TSQLQuery* TZuvelDocProvider::Detail(const QString& name) const {
    // Searches every level; if two details share a name, the first added wins.
    for (const auto& d : m_details)
        if (d->name.compare(name, Qt::CaseInsensitive) == 0)
            return d->query.get();
    return nullptr;
}

QStringList TZuvelDocProvider::DetailNames() const {
    QStringList names;
    for (const auto& d : m_details)
        names << d->name;
    return names;
}

void TZuvelDocProvider::UpdateData(TDataSetProvider&, TClientDataSet& DataSet) {
    markKey(DataSet, MasterKey);
    if (MarkDetailKeys)
        markKeys(DataSet, m_top);
    // Clearing runs after marking, so a key column also named in NullFlagFields ends with its
    // flags cleared.
    clearFlags(DataSet);
    for (const QString& name : std::as_const(MasterNullFlagFields))
        TZuvelDbPost::SetNullProviderFlags(DataSet, name);
}

void TZuvelDocProvider::markKeys(TClientDataSet& ds, const std::vector<DetailQuery*>& details) {
    for (const DetailQuery* d : details) {
        const TField* f = ds.FindField(d->name);
        TClientDataSet* nested = f ? f->NestedDataSet() : nullptr;
        // A detail with no matching nested field is skipped together with its children.
        if (!nested)
            continue;
        markKey(*nested, d->key);
        markKeys(*nested, d->children);
    }
}

void TZuvelDocProvider::clearFlags(TClientDataSet& ds) {
    for (const QString& name : std::as_const(NullFlagFields))
        TZuvelDbPost::SetNullProviderFlags(ds, name);
    // Recurses into every nested dataset, including ones not from this provider's detail list.
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (TClientDataSet* nested = ds.Fields()[i].NestedDataSet())
            clearFlags(*nested);
}

void TZuvelDocProvider::SkipDeletes(TDataSetProvider&, TSQLQuery*, TClientDataSet&, TUpdateKind UpdateKind,
                                    bool& Applied) {
    // Other update kinds leave Applied as the caller set it.
    if (UpdateKind == ukDelete)
        Applied = true;
}

// ---- TZuvelDocModule

TZuvelDocModule::TZuvelDocModule(const QString& name, QObject* owner) : QObject(owner) {
    setObjectName(name);
}

TZuvelDocModule::~TZuvelDocModule() = default;

TZuvelDocProvider& TZuvelDocModule::add(const QString& docName, const QString& masterKey,
                                        const std::vector<TDocDetailDef>& details) {
    TSQLConnection* conn = dmZuvel ? &dmZuvel->ZuvelConnection : nullptr;
    m_providers.push_back(std::make_unique<TZuvelDocProvider>(conn, docName, masterKey, details));
    // Providers are held by unique_ptr, so the returned reference stays valid when later adds grow
    // the vector.
    return *m_providers.back();
}

TZuvelDocProvider* TZuvelDocModule::FindProvider(const QString& providerName) const {
    // Matches the provider name, pv + DocName, without case, so PVPURCHASE finds Purchase.
    for (const auto& p : m_providers)
        if (p->Provider.Name.compare(providerName, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

QStringList TZuvelDocModule::ProviderNames() const {
    QStringList names;
    for (const auto& p : m_providers)
        names << p->Provider.Name;
    return names;
}

void SetupDocFields(TClientDataSet& DataSet, const QStringList& Percent, const QStringList& Baht,
                    const QStringList& CountAboveZero, const QStringList& CountZeroOrMore,
                    const QStringList& NullDate) {
    TZuvelDbPost::SetSimpleDataSetProperties(DataSet);
    // Later lists overwrite earlier hooks, so a field in both Percent and Baht ends with the baht
    // check and formats.
    for (const QString& f : Percent)
        SetPercentField(DataSet, f);
    for (const QString& f : Baht)
        SetBahtField(DataSet, f);
    for (const QString& f : CountAboveZero)
        SetPositiveIntField(DataSet, f);
    for (const QString& f : CountZeroOrMore)
        SetNonNegativeIntField(DataSet, f);
    for (const QString& f : NullDate)
        TZuvelDbDate::SetDateNullField(DataSet, f);
}
