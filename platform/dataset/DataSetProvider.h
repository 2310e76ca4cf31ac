#pragma once
// TDataSetProvider: feeds a client dataset from a TSQLQuery and writes its change log back
// with bound INSERT/UPDATE/DELETE statements by key.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetTypes.h"
#include "platform/sql/SqlQuery.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zv {

enum TResolverResponse : int { rrSkip, rrAbort, rrMerge, rrApply, rrIgnore };

class TDataSetProvider;

// Called before the change log is applied; may set ProviderFlags on the fields of DataSet and of
// its nested datasets (pfInKey marks the key columns used in WHERE clauses).
using TProviderDataEvent = std::function<void(TDataSetProvider& Sender, TClientDataSet& DataSet)>;
// Called for each changed record before its statement; Applied = true skips the statement and
// counts the record as written. DeltaDS stands on the record (its fields' OldValue/NewValue).
using TBeforeUpdateRecordEvent =
    std::function<void(TDataSetProvider& Sender, TSQLQuery* SourceDS, TClientDataSet& DeltaDS,
                       TUpdateKind UpdateKind, bool& Applied)>;
// Called when a statement fails: rrSkip (default) counts the error and passes it to the
// reconcile handler, rrAbort stops the apply (rolled back), rrIgnore drops the change as written.
using TResolverErrorEvent =
    std::function<void(TDataSetProvider& Sender, TClientDataSet& DataSet, EUpdateError& E,
                       TUpdateKind UpdateKind, TResolverResponse& Response)>;

class TDataSetProvider {
public:
    explicit TDataSetProvider(QString name = {});
    ~TDataSetProvider();
    TDataSetProvider(const TDataSetProvider&) = delete;
    TDataSetProvider& operator=(const TDataSetProvider&) = delete;

    QString Name;

    TSQLQuery* DataSet() const { return m_query; }
    void SetDataSet(TSQLQuery* query) { m_query = query; }

    TProviderOptions Options;
    TUpdateMode UpdateMode = upWhereAll;
    bool ResolveToDataSet = false; // statements are always generated; kept for the Parts' set-up
    bool Constraints = true;
    // Table the statements write; empty: the first table after FROM in the query.
    QString UpdateTableName;

    // A detail query whose rows become the nested dataset Name of every row of Master (nullptr:
    // the provider's query). Its ":PARAM"s take the master row's fields of the same names.
    void AddDetail(const QString& name, TSQLQuery* detail, TSQLQuery* master = nullptr);

    TProviderDataEvent OnUpdateData;
    TBeforeUpdateRecordEvent BeforeUpdateRecord;
    TResolverErrorEvent OnUpdateError;

    // The table a statement writes (explicit, else the first table after FROM), for tests and
    // messages.
    static QString TableNameOf(const QString& sql);

private:
    friend class TClientDataSet;
    friend class TFieldDefs;
    friend struct TApplyContext;
    struct Detail {
        QString name;
        TSQLQuery* query = nullptr;
        TSQLQuery* master = nullptr;
    };

    // Fetch side (DataSetProvider.cpp).
    void fetchDefs(TClientDataSet& cds);
    int fetch(TClientDataSet& cds, bool reset, int maxRecords);
    void prepareQuery(TClientDataSet& cds);
    void defsOf(TSQLQuery& q, TFieldDefs& defs, TSQLQuery* masterQuery);
    void readNested(TClientDataSet& cds, TRow& row, TSQLQuery* masterQuery);
    void bindDetailParams(TSQLQuery& detail, TClientDataSet& masterDs, const TRow* row);
    // Apply side (Resolver.cpp).
    int apply(TClientDataSet& cds, int maxErrors);

    TSQLQuery* m_query = nullptr;
    std::vector<Detail> m_details;
    bool m_open = false; // the query stays open between packets
};

} // namespace zv
