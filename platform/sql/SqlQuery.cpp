#include "core/SysUtils.h"
#include "sql/SqlInternal.h"

#include <QElapsedTimer>
#include <QSqlRecord>

namespace zv {

struct TSQLQuery::Impl {
    std::unique_ptr<QSqlQuery> query;
    QList<TFieldTypeInfo> types;
    QList<bool> typedByValue; // untyped columns take their type from the first row
    TDriverKind kind = TDriverKind::Unknown;
};

TSQLQuery::TSQLQuery(TSQLConnection* connection) : d(std::make_unique<Impl>()) {
    SetSQLConnection(connection);
}

TSQLQuery::~TSQLQuery() {
    Close();
    if (m_connection)
        m_connection->d->queries.erase(this);
}

void TSQLQuery::SetSQLConnection(TSQLConnection* connection) {
    if (connection == m_connection)
        return;
    Close();
    if (m_connection)
        m_connection->d->queries.erase(this);
    m_connection = connection;
    if (m_connection)
        m_connection->d->queries.insert(this);
}

QString TSQLQuery::SQLText() const {
    return SQL.join(QStringLiteral("\r\n"));
}

void TSQLQuery::SetSQLText(const QString& text) {
    SQL.clear();
    SQL.append(text);
}

void TSQLQuery::parseParams() {
    const QString text = SQLText();
    if (m_paramsParsed && text == m_parsedText)
        return;
    QList<TParam> old = std::move(m_params);
    m_params.clear();
    if (ParamCheck) {
        for (const QString& name : sqlimpl::parameterNames(text)) {
            TParam p(name);
            for (const TParam& o : old)
                if (SameText(o.Name, name)) {
                    p = o;
                    p.Name = name;
                    break;
                }
            m_params.append(p);
        }
    }
    m_parsedText = text;
    m_paramsParsed = true;
}

QList<TParam>& TSQLQuery::Params() {
    parseParams();
    return m_params;
}

TParam* TSQLQuery::FindParam(const QString& name) {
    for (TParam& p : Params())
        if (SameText(p.Name, name))
            return &p;
    return nullptr;
}

TParam& TSQLQuery::ParamByName(const QString& name) {
    if (TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TSQLQuery::detach() {
    Close();
}

void TSQLQuery::Close() {
    d->query.reset();
    d->types.clear();
    d->typedByValue.clear();
    m_fields.clear();
    m_active = false;
    m_eof = true;
    m_bof = true;
    m_recNo = 0;
}

void TSQLQuery::execute(bool wantResult) {
    Close();
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("No connection is assigned to the query"));
    m_connection->Open();
    parseParams();
    const QString text = SQLText();
    const TDriverKind kind = m_connection->d->kind;
    auto q = std::make_unique<QSqlQuery>(m_connection->d->db());
    // MariaDB keeps the whole result on the client so other statements can run meanwhile;
    // the other drivers stream it.
    q->setForwardOnly(kind != TDriverKind::MySql);
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);

    QStringList names;
    const QString positional = ParamCheck ? sqlimpl::positionalSql(text, names) : text;
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    if (names.isEmpty()) {
        ok = q->exec(text);
    } else {
        ok = q->prepare(positional);
        if (ok) {
            for (const QString& name : names)
                q->addBindValue(sqlimpl::bindValue(*FindParam(name), kind));
            ok = q->exec();
        }
    }
    const QString error = ok ? QString() : sqlimpl::errorText(q->lastError());
    sqlimpl::reportTrace(m_connection->ConnectionName, text, timer.nsecsElapsed(), ok, error);
    if (!ok)
        throw ESQLError(error, text, q->lastError().nativeErrorCode());
    m_rowsAffected = q->numRowsAffected();
    if (!wantResult)
        return;
    if (!q->isSelect())
        throw ESQLError(QStringLiteral("The statement returned no result set"), text);

    const QSqlRecord record = q->record();
    d->kind = kind;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        TFieldTypeInfo info = FieldTypeOfDeclaredType(sqlimpl::declaredType(kind, *q, i, f));
        d->typedByValue.append(info.DataType == ftUnknown);
        d->types.append(info);
        TSQLField field;
        field.m_index = i;
        QString name = f.name();
        // Repeated names get a suffix as the platform gave them: X, X_1, X_2.
        const QString base = name;
        for (int n = 1; FindField(name); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        field.m_def = TSQLFieldDef{name, info.DataType, info.Size, info.Precision};
        m_fields.append(field);
    }
    d->query = std::move(q);
    m_active = true;
    fetch();
    m_bof = true;
    for (int i = 0; i < d->typedByValue.size(); ++i) {
        if (!d->typedByValue[i])
            continue;
        const QVariant v = m_eof ? QVariant() : d->query->value(i);
        const TFieldTypeInfo info = sqlimpl::typeOfValue(v, kind);
        d->types[i] = info;
        m_fields[i].m_def.DataType = info.DataType;
        m_fields[i].m_def.Size = info.Size;
        m_fields[i].m_def.Precision = info.Precision;
        if (!m_eof)
            m_fields[i].m_value = sqlimpl::readValue(v, info, kind);
    }
}

void TSQLQuery::Open() {
    if (m_active)
        return;
    execute(true);
}

int TSQLQuery::ExecSQL() {
    execute(false);
    d->query.reset();
    return m_rowsAffected;
}

void TSQLQuery::fetch() {
    if (!d->query || !d->query->next()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    ++m_recNo;
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i].m_value = sqlimpl::readValue(d->query->value(i), d->types[i], d->kind);
}

void TSQLQuery::Next() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_eof)
        return;
    m_bof = false;
    fetch();
}

void TSQLQuery::First() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_recNo <= 1) {
        m_bof = true;
        return;
    }
    execute(true);
}

const TSQLField& TSQLQuery::Fields(int index) const {
    if (index < 0 || index >= m_fields.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[index];
}

const TSQLField* TSQLQuery::FindField(const QString& name) const {
    for (const TSQLField& f : m_fields)
        if (SameText(f.FieldName(), name))
            return &f;
    return nullptr;
}

const TSQLField& TSQLQuery::FieldByName(const QString& name) const {
    if (const TSQLField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

void TSQLQuery::GetFieldNames(QStringList& list) const {
    list.clear();
    for (const TSQLField& f : m_fields)
        list.append(f.FieldName());
}

QList<TSQLFieldDef> TSQLQuery::FieldDefs() const {
    QList<TSQLFieldDef> defs;
    for (const TSQLField& f : m_fields)
        defs.append(f.Def());
    return defs;
}

} // namespace zv
