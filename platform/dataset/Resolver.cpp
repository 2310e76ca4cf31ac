// The apply side of TDataSetProvider: the change log written back with bound statements by key,
// then each refused record reconciled.
#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/dataset/RowStore_p.h"
#include "platform/dataset/SameValue_p.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlTransaction.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <unordered_set>

namespace zv {

namespace {
bool plainIdentifier(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_') || name[0].unicode() > 127)
        return false;
    for (QChar c : name)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_' || c == u'$'))
            return false;
    return true;
}

TFieldType bindType(TFieldType t) {
    return t == ftTimeStamp ? ftDateTime : t;
}
} // namespace

// One dataset level of the apply: the root dataset or a nested one.
struct TLevel {
    TClientDataSet* ds = nullptr;
    TSQLQuery* source = nullptr;
    QString table;
    std::vector<TField*> keys;
    bool keysFromPrimary = false; // the keys are the table's primary key
    int batchDeletes = -1;        // deletes by key may share a statement: -1 not yet known
    int depth = 0;                // below the top level
    std::vector<std::pair<int, std::unique_ptr<TLevel>>> children; // nested field slot, level
};

struct TOutcome {
    TOutcome() = default;
    TOutcome(TLevel* l, TRowStore* s, TRow* r, TUpdateKind k, bool withMaster = false)
        : level(l), store(s), row(r), kind(k), dropWithMaster(withMaster) {}
    TLevel* level = nullptr;
    TRowStore* store = nullptr;
    TRow* row = nullptr;
    TUpdateKind kind = ukModify;
    bool ok = true;
    bool dropWithMaster = false; // a nested record deleted with its master
    std::unique_ptr<EReconcileError> error;
};

struct TApplyContext {
    TApplyContext(TDataSetProvider& p, TClientDataSet& c, TSQLConnection& cn, int max)
        : provider(p), cds(c), conn(cn), maxErrors(max) {}

    TDataSetProvider& provider;
    TClientDataSet& cds;
    TSQLConnection& conn;
    int maxErrors;
    int errors = 0;
    bool stop = false;
    bool forceRollback = false;
    // In small blocks: memory the process has freed serves them, where one large block would
    // take fresh pages from the system on each apply that needs more than the last.
    std::deque<TOutcome> outcomes;
    std::vector<TField*> recordColumns; // the columns writeRecord writes, reused record by record
    std::map<QString, std::unique_ptr<TSQLQuery>> statements;

    QString quote(const QString& name) const {
        if (plainIdentifier(name))
            return name;
        if (conn.DriverKind() == TDriverKind::MySql)
            return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
        return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }

    std::unique_ptr<TLevel> buildLevel(TClientDataSet& ds, TSQLQuery* source, const QString& table,
                                       int depth = 0) {
        auto level = std::make_unique<TLevel>();
        level->depth = depth;
        if (changedAt.size() <= static_cast<std::size_t>(depth))
            changedAt.resize(static_cast<std::size_t>(depth) + 1);
        level->ds = &ds;
        level->source = source;
        level->table = table;
        for (const auto& f : ds.Fields()) {
            if (f->DataType() != ftDataSet)
                continue;
            TSQLQuery* detail = nullptr;
            for (const auto& d : provider.m_details)
                if (SameText(d.name, f->FieldName()))
                    detail = d.query;
            const QString childTable =
                detail ? TDataSetProvider::TableNameOf(detail->SQLText()) : f->FieldName();
            level->children.emplace_back(f->m_slot,
                                         buildLevel(*f->NestedDataSet(), detail, childTable, depth + 1));
        }
        return level;
    }

    // Key columns: the flags the update-data hook set, else the table's primary key, else the
    // <prefix>_KEY column.
    void findKeys(TLevel& level) {
        TClientDataSet& ds = *level.ds;
        for (const auto& f : ds.Fields())
            if (f->ProviderFlags.contains(pfInKey) && f->FieldKind() == fkData && f->DataType() != ftDataSet)
                level.keys.push_back(f.get());
        if (level.keys.empty() && !level.table.isEmpty()) {
            QStringList pk;
            try {
                pk = conn.GetKeyFieldNames(level.table);
            } catch (const EDatabaseError&) {
                pk.clear();
            }
            for (const QString& name : pk)
                if (TField* f = ds.FindField(name); f && f->FieldKind() == fkData)
                    level.keys.push_back(f);
            if (level.keys.size() != static_cast<std::size_t>(pk.size()))
                level.keys.clear(); // a key the dataset does not carry cannot find rows
            level.keysFromPrimary = !level.keys.empty();
        }
        if (level.keys.empty() && ds.FieldCount() > 0) {
            const QString first = ds.Field(0).FieldName();
            const int us = first.indexOf(u'_');
            if (us > 0)
                if (TField* f = ds.FindField(first.left(us) + QStringLiteral("_KEY"));
                    f && f->FieldKind() == fkData)
                    level.keys.push_back(f);
        }
        for (auto& [slot, child] : level.children)
            findKeys(*child);
    }

    // The statement for the text, prepared once per apply.
    TSQLQuery& statement(const QString& sql) {
        auto& q = statements[sql];
        if (!q) {
            q = std::make_unique<TSQLQuery>(&conn);
            q->SetSQLText(sql);
        }
        return *q;
    }

    // Sets a statement's parameters in their order, straight from the records' values.
    struct TBinder {
        explicit TBinder(TSQLQuery& query) {
            QList<TParam>& params = query.Params();
            next = params.data();
            end = next + params.size();
        }
        TParam* next;
        TParam* end;
        void add(const TVariant& value, TFieldType type) {
            if (next < end) {
                next->Value = value;
                next->DataType = bindType(type);
                ++next;
            }
        }
    };

    void clearStatements() {
        shapedStatements.clear();
        statements.clear();
    }

    // A statement whose text follows from the level, the kind of statement, its columns and
    // which key values are null: the text is made on the first record of that shape.
    struct TShaped {
        QString sql;
        TSQLQuery* query = nullptr;
    };
    std::unordered_map<std::string, TShaped> shapedStatements; // cleared with the statements
    std::string shapeKey;

    // what: the update kind, 'C' the compare, 'B' a multi-row insert of count rows, 'D' a delete
    // of count keys; row: the record whose null keys go into the WHERE, if any.
    template <typename MakeSql>
    const TShaped& shaped(const TLevel& level, char what, const std::vector<TField*>& cols, const TRow* row,
                          std::size_t count, MakeSql makeSql) {
        std::string& key = shapeKey;
        key.clear();
        const TLevel* lp = &level;
        key.append(reinterpret_cast<const char*>(&lp), sizeof lp);
        key += what;
        for (const TField* f : cols)
            key.append(reinterpret_cast<const char*>(&f->m_slot), sizeof f->m_slot);
        key += '|';
        key.append(reinterpret_cast<const char*>(&count), sizeof count);
        if (row && what != static_cast<char>(ukInsert)) {
            const std::vector<TVariant>& old = row->original();
            for (const TField* f : level.keys)
                key += old[f->m_slot].isNullOrUnassigned() ? 'N' : 'V';
        }
        auto it = shapedStatements.find(key);
        if (it == shapedStatements.end()) {
            TShaped st;
            st.sql = makeSql();
            st.query = &statement(st.sql);
            it = shapedStatements.emplace(key, std::move(st)).first;
        }
        return it->second;
    }

    // The old key values the WHERE of addWhere binds.
    static void addKeyValues(TBinder& binder, const TLevel& level, const TRow& row) {
        const std::vector<TVariant>& old = row.original();
        for (TField* f : level.keys)
            if (const TVariant& v = old[f->m_slot]; !v.isNullOrUnassigned())
                binder.add(v, f->DataType());
    }

    // " WHERE" over the key columns with their old values, the parameters numbered from at.
    void addWhere(QString& sql, std::size_t at, const TLevel& level, const TRow& row) const {
        const std::vector<TVariant>& old = row.original();
        sql += QStringLiteral(" WHERE ");
        bool first = true;
        for (TField* f : level.keys) {
            if (!first)
                sql += QStringLiteral(" AND ");
            first = false;
            if (old[f->m_slot].isNullOrUnassigned())
                sql += quote(f->FieldName()) + QStringLiteral(" IS NULL");
            else
                sql += quote(f->FieldName()) + QStringLiteral(" = :P") + QString::number(at++);
        }
    }

    // The columns the update mode compares beyond the key.
    std::vector<TField*> comparedFields(const TLevel& level, const TRow& row) const {
        std::vector<TField*> compared;
        const TUpdateMode mode = provider.UpdateMode;
        if (mode == upWhereKeyOnly)
            return compared;
        const std::vector<TVariant>& old = row.original();
        for (const auto& f : level.ds->Fields()) {
            if (f->FieldKind() != fkData || f->DataType() == ftDataSet || f->IsBlob() ||
                !f->ProviderFlags.contains(pfInWhere) ||
                std::find(level.keys.begin(), level.keys.end(), f.get()) != level.keys.end())
                continue;
            if (mode == upWhereChanged &&
                (row.status != usModified || sameValue(old[f->m_slot], row.values[f->m_slot])))
                continue;
            compared.push_back(f.get());
        }
        return compared;
    }

    // The compared columns are read back by key (locking the row where the database can) and
    // compared as the dataset holds them: a value stored in another form than it reads (a
    // NUMERIC the database computed, a date-time column holding a date) still matches, which a
    // comparison inside the statement cannot promise on every database.
    void checkUnchanged(const TLevel& level, const TRow& row) {
        const std::vector<TField*> compared = comparedFields(level, row);
        if (compared.empty())
            return;
        const TShaped& st = shaped(level, 'C', compared, &row, 0, [&] {
            QString sql = QStringLiteral("SELECT ");
            for (std::size_t i = 0; i < compared.size(); ++i)
                sql += (i ? QStringLiteral(", ") : QString()) + quote(compared[i]->FieldName());
            sql += QStringLiteral(" FROM ") + quote(level.table);
            addWhere(sql, 0, level, row);
            if (conn.DriverKind() == TDriverKind::MySql)
                sql += QStringLiteral(" FOR UPDATE");
            else if (conn.DriverKind() == TDriverKind::Firebird)
                sql += QStringLiteral(" WITH LOCK");
            return sql;
        });
        const QString& sql = st.sql;
        TBinder binder(*st.query);
        addKeyValues(binder, level, row);
        TSQLQuery* q = st.query;
        bool same = false;
        try {
            q->Close();
            q->Open();
            const std::vector<TVariant>& old = row.original();
            same = !q->Eof();
            for (std::size_t i = 0; same && i < compared.size(); ++i) {
                const TVariant& v = q->Fields(static_cast<int>(i)).Value();
                const TVariant now =
                    v.isNullOrUnassigned() ? TVariant::Null() : TField::ConvertTo(compared[i]->DataType(), v);
                same = sameValue(old[compared[i]->m_slot], now);
            }
            q->Close();
        } catch (const ESQLError& e) {
            q->Close();
            throw EReconcileError(e.Message(), sql, e.NativeCode().toInt());
        } catch (const EDatabaseError& e) {
            q->Close();
            throw EReconcileError(e.Message(), sql);
        }
        if (!same)
            throw EReconcileError(QStringLiteral("Record not found or changed by another user"), sql);
    }

    // Writes one record; throws EReconcileError when the database refuses it.
    void writeRecord(TLevel& level, TRow& row, TUpdateKind kind) {
        const TProviderOptions& o = provider.Options;
        if ((kind == ukInsert && o.contains(poDisableInserts)) ||
            (kind == ukModify && o.contains(poDisableEdits)) ||
            (kind == ukDelete && o.contains(poDisableDeletes)))
            throw EReconcileError(QStringLiteral("The provider does not allow this kind of change"));
        if (provider.BeforeUpdateRecord) {
            bool applied = false;
            TRow* saved = level.ds->m_reconcileRow;
            level.ds->m_reconcileRow = &row;
            try {
                provider.BeforeUpdateRecord(provider, level.source, *level.ds, kind, applied);
            } catch (...) {
                level.ds->m_reconcileRow = saved;
                throw;
            }
            level.ds->m_reconcileRow = saved;
            if (applied)
                return;
        }
        if (level.table.isEmpty())
            throw EReconcileError(QStringLiteral("Unable to resolve records: the table name is unknown"));
        // The columns written and the null keys give the statement; its text is made once per
        // apply and shape.
        std::vector<TField*>& cols = recordColumns;
        cols.clear();
        if (kind == ukInsert) {
            insertColumns(level, row, cols);
            if (cols.empty())
                throw EReconcileError(QStringLiteral("The record has no value to insert"));
        } else {
            if (level.keys.empty())
                throw EReconcileError(QStringLiteral("Unable to find record. No key specified"));
            if (kind == ukModify) {
                for (const auto& f : level.ds->Fields())
                    if (isInsertColumn(*f) && !sameValue(row.old[f->m_slot], row.values[f->m_slot]))
                        cols.push_back(f.get());
                if (cols.empty())
                    return; // only fields that are not written changed
            }
        }
        const TShaped& st = shaped(level, static_cast<char>(kind), cols, &row, 0, [&] {
            const QString table = quote(level.table);
            QString sql;
            if (kind == ukInsert) {
                QString names, params;
                for (std::size_t i = 0; i < cols.size(); ++i) {
                    if (i) {
                        names += QStringLiteral(", ");
                        params += QStringLiteral(", ");
                    }
                    names += quote(cols[i]->FieldName());
                    params += QStringLiteral(":P") + QString::number(i);
                }
                return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names, params);
            }
            std::size_t at = 0;
            if (kind == ukModify) {
                QString set;
                for (; at < cols.size(); ++at) {
                    if (at)
                        set += QStringLiteral(", ");
                    set += quote(cols[at]->FieldName()) + QStringLiteral(" = :P") + QString::number(at);
                }
                sql = QStringLiteral("UPDATE %1 SET %2").arg(table, set);
            } else {
                sql = QStringLiteral("DELETE FROM %1").arg(table);
            }
            addWhere(sql, at, level, row);
            return sql;
        });
        const QString& sql = st.sql;
        if (kind != ukInsert)
            checkUnchanged(level, row);
        int affected = 0;
        try {
            TBinder binder(*st.query);
            for (TField* f : cols)
                binder.add(row.values[f->m_slot], f->DataType());
            if (kind != ukInsert)
                addKeyValues(binder, level, row);
            affected = st.query->ExecSQL();
        } catch (const ESQLError& e) {
            throw EReconcileError(e.Message(), sql, e.NativeCode().toInt());
        } catch (const EDatabaseError& e) {
            throw EReconcileError(e.Message(), sql);
        }
        if (kind != ukInsert && affected == 0)
            throw EReconcileError(QStringLiteral("Record not found or changed by another user"), sql);
        if (kind != ukInsert && affected > 1) {
            forceRollback = true; // more rows changed than the one meant: nothing of this apply may stay
            throw EReconcileError(QStringLiteral("Update affected more than one record"), sql);
        }
    }

    void applyRecord(TLevel& level, TRowStore& store, TRow& row, TUpdateKind kind, bool withMaster = false) {
        if (stop)
            return;
        TOutcome out(&level, &store, &row, kind, withMaster);
        try {
            writeRecord(level, row, kind);
        } catch (const EReconcileError& e) {
            auto err = std::make_unique<EReconcileError>(e);
            TResolverResponse response = rrSkip;
            if (provider.OnUpdateError) {
                TRow* saved = level.ds->m_reconcileRow;
                level.ds->m_reconcileRow = &row;
                provider.OnUpdateError(provider, *level.ds, *err, kind, response);
                level.ds->m_reconcileRow = saved;
            }
            if (response != rrIgnore) {
                out.ok = false;
                out.error = std::move(err);
                ++errors;
                if (response == rrAbort || forceRollback)
                    stop = true, forceRollback = true;
                if (maxErrors >= 0 && errors > maxErrors)
                    stop = true;
            }
        }
        outcomes.push_back(std::move(out));
    }

    // Consecutive inserts of one level with the same columns go out as multi-row statements,
    // also across the nested stores of several masters; a statement the database refuses is run
    // again record by record (it changed nothing), so each failing record is still reported on
    // its own.
    static constexpr std::size_t kMaxBatchParams = 300;
    struct TBatch {
        TLevel* level = nullptr;
        std::vector<TField*> cols;
        std::vector<std::pair<TRowStore*, TRow*>> rows;
    };
    TBatch batch;

    static bool isInsertColumn(const TField& f) {
        return f.FieldKind() == fkData && f.DataType() != ftDataSet && f.ProviderFlags.contains(pfInUpdate);
    }

    static void insertColumns(const TLevel& level, const TRow& row, std::vector<TField*>& cols) {
        for (const auto& f : level.ds->Fields())
            if (isInsertColumn(*f) && !row.values[f->m_slot].isNullOrUnassigned())
                cols.push_back(f.get());
    }

    // The record writes exactly the batch's columns.
    bool sameInsertColumns(const TLevel& level, const TRow& row) const {
        std::size_t at = 0;
        for (const auto& f : level.ds->Fields()) {
            if (!isInsertColumn(*f) || row.values[f->m_slot].isNullOrUnassigned())
                continue;
            if (at >= batch.cols.size() || batch.cols[at] != f.get())
                return false;
            ++at;
        }
        return at == batch.cols.size();
    }

    void queueInsert(TLevel& level, TRowStore& store, TRow& row) {
        if (stop)
            return;
        if (provider.BeforeUpdateRecord || provider.Options.contains(poDisableInserts) ||
            level.table.isEmpty()) {
            flushBatch();
            applyRecord(level, store, row, ukInsert);
            return;
        }
        if (batch.level == &level && !batch.rows.empty() && sameInsertColumns(level, row)) {
            if (batch.rows.size() >= std::max<std::size_t>(1, kMaxBatchParams / batch.cols.size()))
                flushBatch(); // the columns stay for the next statement
            batch.rows.emplace_back(&store, &row);
            return;
        }
        std::vector<TField*> cols;
        insertColumns(level, row, cols);
        flushBatch();
        if (cols.empty()) {
            applyRecord(level, store, row, ukInsert);
            return;
        }
        batch.level = &level;
        batch.cols = std::move(cols);
        batch.rows.emplace_back(&store, &row);
    }

    void flushBatch() {
        if (batch.rows.empty())
            return;
        std::vector<std::pair<TRowStore*, TRow*>> rows = std::move(batch.rows);
        batch.rows.clear();
        TLevel& level = *batch.level;
        if (rows.size() > 1 && !stop) {
            const TShaped& st = shaped(level, 'B', batch.cols, nullptr, rows.size(), [&] {
                QString cols;
                for (TField* f : batch.cols) {
                    if (!cols.isEmpty())
                        cols += QStringLiteral(", ");
                    cols += quote(f->FieldName());
                }
                QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quote(level.table), cols);
                std::size_t at = 0;
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    sql += r ? QStringLiteral(", (") : QStringLiteral("(");
                    for (std::size_t c = 0; c < batch.cols.size(); ++c) {
                        if (c)
                            sql += QStringLiteral(", ");
                        sql += QStringLiteral(":P") + QString::number(at++);
                    }
                    sql += u')';
                }
                return sql;
            });
            bool written = false;
            try {
                TBinder binder(*st.query);
                for (const auto& [store, r] : rows)
                    for (TField* f : batch.cols)
                        binder.add(r->values[f->m_slot], f->DataType());
                st.query->ExecSQL();
                written = true;
            } catch (const EDatabaseError&) {
                written = false; // one record is refused: find it below
            }
            if (written) {
                for (const auto& [store, r] : rows) {
                    outcomes.emplace_back(&level, store, r, ukInsert);
                }
                return;
            }
        }
        for (const auto& [store, r] : rows)
            applyRecord(level, *store, *r, ukInsert);
    }

    // Every record below a deleted master is deleted first.
    void deleteNested(TLevel& level, TRow& master) {
        for (auto& [slot, child] : level.children) {
            if (slot >= static_cast<int>(master.nested.size()) || !master.nested[slot])
                continue;
            TRowStore& store = *master.nested[slot];
            for (auto& r : store.rows)
                if (r->status != usInserted) {
                    deleteNested(*child, *r);
                    applyRecord(*child, store, *r, ukDelete, true);
                }
            for (auto& r : store.deleted) {
                deleteNested(*child, *r);
                applyRecord(*child, store, *r, ukDelete, true);
            }
        }
    }

    // Deletes whose key is the table's whole-number primary key are gathered, with the updates
    // between them, and sent as one DELETE ... IN (...) per table and chunk, nested records
    // before their masters, under a savepoint. When a statement fails or a delete does not
    // remove exactly one row per key, the savepoint is rolled back and the same changes are
    // written record by record in their order, so each failing record is reported as before.
    static constexpr std::size_t kMaxDeleteKeys = 100;
    static constexpr std::size_t kMaxGathered = 1000;
    struct TStep {
        TLevel* level;
        TRowStore* store;
        TRow* row;
        TUpdateKind kind;
    };
    struct TGathered {
        std::vector<TStep> steps;
        std::unordered_set<std::int64_t> deletedKeys; // of the walked level's deletes
        std::size_t deletes = 0;                      // records removed, nested ones included
    };
    TGathered gathered;

    bool levelDeletesByKeyList(TLevel& level) {
        if (level.batchDeletes < 0) {
            const TDriverKind kind = conn.DriverKind();
            bool ok = (kind == TDriverKind::Sqlite || kind == TDriverKind::MySql) && !level.table.isEmpty() &&
                      level.keys.size() == 1 && IsIntegerFieldType(level.keys[0]->DataType()) &&
                      !provider.BeforeUpdateRecord && !provider.Options.contains(poDisableDeletes);
            if (ok && !level.keysFromPrimary) {
                // A key from flags shares a statement only when it is the primary key.
                QStringList pk;
                try {
                    pk = conn.GetKeyFieldNames(level.table);
                } catch (const EDatabaseError&) {
                    pk.clear();
                }
                ok = pk.size() == 1 && SameText(pk[0], level.keys[0]->FieldName());
            }
            level.batchDeletes = ok ? 1 : 0;
        }
        return level.batchDeletes == 1;
    }

    static std::int64_t keyOf(const TLevel& level, const TRow& row) {
        return row.original()[level.keys[0]->m_slot].toInt64();
    }

    // The record and everything below it can be deleted by key lists; counts the records.
    bool deleteByKeyList(TLevel& level, const TRow& row, std::size_t& count) {
        if (!levelDeletesByKeyList(level) ||
            row.original()[level.keys[0]->m_slot].type() != VarType::Integer ||
            !comparedFields(level, row).empty())
            return false;
        ++count;
        for (auto& [slot, child] : level.children) {
            if (slot >= static_cast<int>(row.nested.size()) || !row.nested[slot])
                continue;
            const TRowStore& store = *row.nested[slot];
            for (const auto& r : store.rows)
                if (r->status != usInserted && !deleteByKeyList(*child, *r, count))
                    return false;
            for (const auto& r : store.deleted)
                if (!deleteByKeyList(*child, *r, count))
                    return false;
        }
        return true;
    }

    // An update may wait among gathered deletes when it keeps its key and meets none of them.
    bool updateMayWait(const TLevel& level, const TRow& row) const {
        const TVariant& key = row.original()[level.keys[0]->m_slot];
        return key.type() == VarType::Integer && sameValue(key, row.values[level.keys[0]->m_slot]) &&
               !gathered.deletedKeys.contains(key.toInt64());
    }

    void gatherDelete(TLevel& level, TRowStore& store, TRow& row, std::size_t count) {
        if (gathered.steps.empty())
            flushBatch(); // inserts queued before go first
        gathered.steps.push_back({&level, &store, &row, ukDelete});
        gathered.deletedKeys.insert(keyOf(level, row));
        gathered.deletes += count;
        if (gathered.deletes >= kMaxGathered)
            closeGathered();
    }

    using TKeyLists = std::vector<std::pair<TLevel*, std::vector<std::int64_t>>>; // in first-seen order

    // The outcomes of the deletes of a record and everything below it, in the order the record
    // by record path writes them; the keys per level.
    void collectDeletes(TLevel& level, TRowStore& store, TRow& row, bool withMaster, TKeyLists& keys,
                        std::deque<TOutcome>& done) {
        for (auto& [slot, child] : level.children) {
            if (slot >= static_cast<int>(row.nested.size()) || !row.nested[slot])
                continue;
            TRowStore& nested = *row.nested[slot];
            for (auto& r : nested.rows)
                if (r->status != usInserted)
                    collectDeletes(*child, nested, *r, true, keys, done);
            for (auto& r : nested.deleted)
                collectDeletes(*child, nested, *r, true, keys, done);
        }
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == &level; });
        if (it == keys.end())
            it = keys.emplace(keys.end(), &level, std::vector<std::int64_t>());
        it->second.push_back(keyOf(level, row));
        done.emplace_back(&level, &store, &row, ukDelete, withMaster);
    }

    void deleteKeys(const TLevel& level, const std::vector<std::int64_t>& keys) {
        const TFieldType type = level.keys[0]->DataType();
        for (std::size_t at = 0; at < keys.size(); at += kMaxDeleteKeys) {
            const std::size_t n = std::min(kMaxDeleteKeys, keys.size() - at);
            const TShaped& st = shaped(level, 'D', level.keys, nullptr, n, [&] {
                QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (")
                                  .arg(quote(level.table), quote(level.keys[0]->FieldName()));
                for (std::size_t i = 0; i < n; ++i)
                    sql += (i ? QStringLiteral(", :P") : QStringLiteral(":P")) + QString::number(i);
                sql += u')';
                return sql;
            });
            TBinder binder(*st.query);
            for (std::size_t i = 0; i < n; ++i)
                binder.add(TVariant(keys[at + i]), type);
            if (static_cast<std::size_t>(st.query->ExecSQL()) != n)
                throw EReconcileError(QStringLiteral("Record not found or changed by another user"), st.sql);
        }
    }

    void replay(const std::vector<TStep>& steps) {
        for (const TStep& s : steps) {
            if (stop)
                break;
            if (s.kind == ukDelete)
                deleteNested(*s.level, *s.row);
            applyRecord(*s.level, *s.store, *s.row, s.kind);
        }
    }

    void closeGathered() {
        if (gathered.steps.empty())
            return;
        const std::vector<TStep> steps = std::move(gathered.steps);
        const std::size_t deletes = gathered.deletes;
        gathered = TGathered();
        if (stop)
            return;
        if (deletes < 2) {
            replay(steps); // nothing to share a statement
            return;
        }
        // The outcomes go straight to the list; they are taken back when the records are
        // written again one by one.
        std::deque<TOutcome>& done = outcomes;
        const std::size_t mark = outcomes.size();
        TKeyLists keys;
        bool written = true;
        {
            std::optional<TSqlTransaction> savepoint;
            try {
                savepoint.emplace(conn, TTransactionJoin::Savepoint);
                for (const TStep& s : steps) {
                    if (s.kind == ukDelete) {
                        collectDeletes(*s.level, *s.store, *s.row, false, keys, done);
                        continue;
                    }
                    writeRecord(*s.level, *s.row, s.kind);
                    done.emplace_back(s.level, s.store, s.row, s.kind);
                }
                // Nested records before their masters.
                std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
                    return a.first->depth > b.first->depth;
                });
                for (const auto& [level, list] : keys)
                    deleteKeys(*level, list);
            } catch (const EDatabaseError&) {
                written = false;
            }
            if (written)
                savepoint->Commit();
            else if (savepoint)
                savepoint->Rollback();
        }
        if (!written) {
            outcomes.erase(outcomes.begin() + static_cast<std::ptrdiff_t>(mark), outcomes.end());
            forceRollback = false; // set by a refused update that is written again below
            replay(steps);
        }
    }

    // The changed records of the store being walked, one list per nesting depth (sized as the
    // levels are built), kept for the next store of that depth.
    std::vector<std::vector<TRow*>> changedAt;

    void applyStore(TLevel& level, TRowStore& store) {
        std::vector<TRow*>& changed = changedAt[level.depth];
        changed.clear();
        for (auto& r : store.rows)
            if (r->status != usUnmodified)
                changed.push_back(r.get());
        for (auto& r : store.deleted)
            changed.push_back(r.get());
        const auto bySeq = [](const TRow* a, const TRow* b) {
            return a->seq < b->seq;
        };
        if (!std::is_sorted(changed.begin(), changed.end(), bySeq))
            std::stable_sort(changed.begin(), changed.end(), bySeq);
        for (TRow* r : changed) {
            if (stop)
                break;
            if (r->status == usInserted) {
                closeGathered();
                queueInsert(level, store, *r);
                continue;
            }
            if (r->status == usDeleted) {
                if (std::size_t count = 0; deleteByKeyList(level, *r, count)) {
                    gatherDelete(level, store, *r, count);
                    continue;
                }
            } else if (!gathered.steps.empty() && updateMayWait(level, *r)) {
                gathered.steps.push_back({&level, &store, r, ukModify});
                continue;
            }
            closeGathered();
            flushBatch();
            if (r->status == usDeleted) {
                deleteNested(level, *r);
                applyRecord(level, store, *r, ukDelete);
            } else {
                applyRecord(level, store, *r, ukModify);
            }
        }
        closeGathered();
        for (auto& r : store.rows)
            for (auto& [slot, child] : level.children)
                if (slot < static_cast<int>(r->nested.size()) && r->nested[slot] && !stop)
                    applyStore(*child, *r->nested[slot]);
    }

    // The database's current values of a record, by its key; empty when unknown.
    std::vector<TVariant> currentValues(TLevel& level, const TRow& row) {
        if (level.keys.empty() || level.table.isEmpty())
            return {};
        const std::vector<TVariant>& old = row.original();
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(quote(level.table));
        TSQLQuery q(&conn);
        for (std::size_t i = 0; i < level.keys.size(); ++i) {
            if (i)
                sql += QStringLiteral(" AND ");
            sql += quote(level.keys[i]->FieldName()) + QStringLiteral(" = :K") + QString::number(i);
        }
        q.SetSQLText(sql);
        for (std::size_t i = 0; i < level.keys.size(); ++i) {
            q.Params()[int(i)].Value = old[level.keys[i]->m_slot];
            q.Params()[int(i)].DataType = bindType(level.keys[i]->DataType());
        }
        try {
            q.Open();
        } catch (const EDatabaseError&) {
            return {};
        }
        if (q.Eof())
            return {};
        std::vector<TVariant> cur(level.ds->FieldCount());
        for (const auto& f : level.ds->Fields())
            if (const TSQLField* c = q.FindField(f->FieldName()); c && f->DataType() != ftDataSet) {
                try {
                    cur[f->m_slot] = TField::ConvertTo(f->DataType(), c->Value());
                } catch (const Exception&) {
                    cur[f->m_slot] = c->Value();
                }
            }
        return cur;
    }

    // Removed records stay allocated until the apply ends: later outcomes may point into them.
    std::vector<std::unique_ptr<TRow>> graveyard;

    void removeRow(TRowStore& store, TRow* row) {
        for (auto* v : {&store.rows, &store.deleted}) {
            auto it = std::find_if(v->begin(), v->end(), [row](const auto& p) { return p.get() == row; });
            if (it != v->end()) {
                graveyard.push_back(std::move(*it));
                v->erase(it);
            }
        }
    }

    // removeRow for many records of one store, in one pass over it; gone is sorted by record.
    void removeRows(TRowStore& store, std::span<const std::pair<TRowStore*, TRow*>> gone) {
        const auto isGone = [&](TRow* row) {
            return std::binary_search(gone.begin(), gone.end(), std::pair<TRowStore*, TRow*>(&store, row));
        };
        for (auto* v : {&store.rows, &store.deleted}) {
            auto keep = v->begin();
            for (auto it = v->begin(); it != v->end(); ++it) {
                if (isGone(it->get()))
                    graveyard.push_back(std::move(*it));
                else {
                    if (keep != it)
                        *keep = std::move(*it);
                    ++keep;
                }
            }
            v->erase(keep, v->end());
        }
    }

    // Moves a deleted record back among the live ones; false when it is not among the deleted.
    static bool undelete(TRowStore& store, TRow& row) {
        auto& del = store.deleted;
        auto it = std::find_if(del.begin(), del.end(), [&](const auto& p) { return p.get() == &row; });
        if (it == del.end())
            return false;
        store.rows.push_back(std::move(*it));
        del.erase(it);
        return true;
    }

    void reconcile(TOutcome& out, bool& aborted) {
        TLevel& level = *out.level;
        TClientDataSet& ds = *level.ds;
        TRow& row = *out.row;
        TReconcileAction action = raSkip;
        std::vector<TVariant> cur;
        if (!aborted && ds.root().OnReconcileError) {
            if (out.kind != ukInsert)
                cur = currentValues(level, row);
            else
                cur = currentValues(level, row); // a key conflict shows the row in the way
            TRow* savedRow = ds.m_reconcileRow;
            const std::vector<TVariant>* savedCur = ds.m_curValues;
            ds.m_reconcileRow = &row;
            ds.m_curValues = cur.empty() ? nullptr : &cur;
            try {
                ds.root().OnReconcileError(ds, *out.error, out.kind, action);
            } catch (...) {
                ds.m_reconcileRow = savedRow;
                ds.m_curValues = savedCur;
                throw;
            }
            ds.m_reconcileRow = savedRow;
            ds.m_curValues = savedCur;
        }
        if (aborted)
            return;
        switch (action) {
        case raSkip:
        case raCorrect:
            break;
        case raAbort:
            aborted = true;
            break;
        case raCancel:
            if (row.status == usInserted)
                removeRow(*out.store, &row);
            else if (row.status == usDeleted) {
                if (undelete(*out.store, row)) {
                    ds.revertRow(row);
                    std::stable_sort(out.store->rows.begin(), out.store->rows.end(),
                                     [](const auto& a, const auto& b) { return a->id < b->id; });
                }
            } else
                ds.revertRow(row);
            break;
        case raRefresh:
            if (cur.empty()) {
                removeRow(*out.store, &row);
            } else {
                if (row.status == usDeleted)
                    undelete(*out.store, row);
                for (const auto& f : ds.Fields())
                    if (f->FieldKind() == fkData && f->DataType() != ftDataSet)
                        row.values[f->m_slot] = cur[f->m_slot];
                ds.mergeRow(row);
            }
            break;
        case raMerge:
            if (row.status == usDeleted) {
                removeRow(*out.store, &row);
                break;
            }
            if (!cur.empty())
                for (const auto& f : ds.Fields()) {
                    if (f->FieldKind() != fkData || f->DataType() == ftDataSet)
                        continue;
                    const bool changedHere =
                        row.status == usInserted ||
                        (!row.old.empty() && !sameValue(row.old[f->m_slot], row.values[f->m_slot]));
                    if (!changedHere)
                        row.values[f->m_slot] = cur[f->m_slot];
                }
            ds.mergeRow(row);
            break;
        }
    }

    int run() {
        if (provider.Options.contains(poReadOnly))
            throw EDatabaseError(
                QStringLiteral("%1: cannot update, the provider is read only").arg(provider.Name));
        if (provider.OnUpdateData)
            provider.OnUpdateData(provider, cds);
        QString table = provider.UpdateTableName;
        if (table.isEmpty())
            table = TDataSetProvider::TableNameOf(cds.CommandText.isEmpty() ? provider.m_query->SQLText()
                                                                            : cds.CommandText);
        auto root = buildLevel(cds, provider.m_query, table);
        findKeys(*root);

        bool rolledBack = false;
        {
            // Inside the caller's transaction the apply works under a savepoint of its own.
            TSqlTransaction transaction(conn, TTransactionJoin::Savepoint);
            // The prepared statements go before the transaction ends, on every path.
            struct ClearStatements {
                TApplyContext& ctx;
                ~ClearStatements() { ctx.clearStatements(); }
            } clearGuard{*this};
            applyStore(*root, *cds.m_store);
            flushBatch();
            clearStatements();
            if (forceRollback || (maxErrors >= 0 && errors > maxErrors)) {
                rolledBack = true;
                transaction.Rollback();
            } else {
                transaction.Commit();
            }
        }

        // Failed records to the reconcile handler; written ones leave the log unless rolled back.
        bool aborted = false;
        {
            cds.DisableControls();
            try {
                for (auto& out : outcomes)
                    if (!out.ok)
                        reconcile(out, aborted);
            } catch (...) {
                cds.EnableControls();
                throw;
            }
            cds.EnableControls();
        }
        if (!rolledBack) {
            std::vector<std::pair<TRowStore*, TRow*>> removed;
            for (auto& out : outcomes) {
                if (!out.ok)
                    continue;
                if (out.kind != ukDelete)
                    cds.mergeRow(*out.row);
                else
                    removed.emplace_back(out.store, out.row);
            }
            std::sort(removed.begin(), removed.end()); // by store, then record
            for (auto at = removed.begin(); at != removed.end();) {
                auto end =
                    std::find_if(at, removed.end(), [&](const auto& r) { return r.first != at->first; });
                removeRows(*at->first, std::span(at, end));
                at = end;
            }
        }
        return errors;
    }
};

int TDataSetProvider::apply(TClientDataSet& cds, int maxErrors) {
    if (!m_query || !m_query->SQLConnection())
        throw EDatabaseError(QStringLiteral("%1: the provider has no query on a connection").arg(Name));
    TApplyContext ctx(*this, cds, *m_query->SQLConnection(), maxErrors);
    return ctx.run();
}

} // namespace zv
