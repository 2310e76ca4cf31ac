#include "platform/core/SysUtils.h"
#include "platform/sql/SqlInternal.h"
#include "platform/sql/SqlMaria.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlRecord>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace zv {

namespace {

// The error of a SQLite call as the Qt driver reports it: the library's message, the code.
struct SqliteFailure {
    QString message;
    QString code;
};

SqliteFailure sqliteFailure(sqlite3* db, int code) {
    return {Trim(QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(db)))), QString::number(code)};
}

} // namespace

struct TSQLQuery::Impl {
    // The statement of a driver run through Qt (Firebird, ODBC) with its open result set.
    std::unique_ptr<QSqlQuery> query;
    bool kept = false;         // the SQLite statement stays prepared after Close
    std::uint64_t session = 0; // the connection session it was prepared in
    QList<TFieldTypeInfo> types;
    TDriverKind kind = TDriverKind::Unknown;
    // Field index by upper-case name.
    QHash<QString, int> fieldIndex;
    // The columns of the last result made of SQLite's or MariaDB's: the names the library gave,
    // the fields' names made of them (a repeated one suffixed) and their index. A result of the
    // same column names takes them again.
    QList<QByteArray> columnNames;
    QStringList fieldNames;
    QHash<QString, int> namedIndex;
    // A result with untyped columns is read whole first, so that their types fit every row.
    bool buffered = false;
    std::deque<QList<QVariant>> rows;
    QList<QVariant> current; // the row of a buffered result the fields hold
    // The SQLite storage class (SQLITE_INTEGER...) of each value of the row the fields hold.
    mutable std::vector<std::uint8_t> stored;

    // From the SQL text, worked out when the text changes.
    QStringList parsedSql; // shares the SQL list while it is unchanged
    bool parsedParamCheck = true;
    QString positional;                  // the text with "?" for each parameter
    QStringList bindNames;               // the parameter name at each "?"
    QList<qsizetype> bindAt;             // index in the parameters of each "?"
    QList<sqlimpl::ParamSpan> bindSpans; // where each parameter stands in the text

    // A SQLite statement runs on the library directly, as the Qt driver would run it: prepared
    // (kept like the Qt statement), the first step taken when it runs.
    sqlite3_stmt* stmt = nullptr;
    sqlimpl::MariaResult maria; // the result of a statement run on a MariaDB session
    bool onMaria = false;       // the result set is maria's
    // The fields hold the values of the row before the current one (of maria or of the SQLite
    // statement): a value that row had too is kept as it is.
    bool heldBefore = false;
    // The SQLite texts of the row before, by column (valid where stored says SQLITE_TEXT).
    std::vector<std::string> heldText;
    bool firstPending = false; // the first step is taken and its row not read yet
    bool firstIsRow = false;

    void release() {
        stepFailed = false;
        maria.clear();
        onMaria = false;
        heldBefore = false;
        query.reset();
        if (stmt)
            sqlite3_finalize(stmt);
        stmt = nullptr;
        firstPending = false;
        kept = false;
    }
    // Ends the result set of the SQLite statement, keeping it prepared.
    void resetStmt() {
        if (stmt)
            sqlite3_reset(stmt);
        firstPending = false;
        stepFailed = false;
    }
    // The next row of the SQLite statement; false at the end, and on an error with stepFailed
    // set (its message and code as the Qt driver gives them).
    bool stepStmt() {
        if (firstPending) {
            firstPending = false;
            return firstIsRow;
        }
        if (!stmt)
            return false;
        const int res = sqlite3_step(stmt);
        if (res == SQLITE_ROW)
            return true;
        if (res == SQLITE_DONE) {
            sqlite3_reset(stmt);
            return false;
        }
        const SqliteFailure f = stepFailure(res);
        stepError = f.message;
        stepCode = f.code;
        stepFailed = true;
        return false;
    }
    // The error of a failed step as the Qt driver reports it; the statement is reset.
    SqliteFailure stepFailure(int res) {
        sqlite3* const db = sqlite3_db_handle(stmt);
        if (res == SQLITE_ERROR || res == SQLITE_CONSTRAINT) // the specific error comes with the reset
            return sqliteFailure(db, sqlite3_reset(stmt));
        SqliteFailure f = sqliteFailure(db, res);
        sqlite3_reset(stmt);
        return f;
    }
    bool stepFailed = false;
    QString stepError;
    QString stepCode;
    // A value of the SQLite statement's row, as the Qt driver gives it.
    QVariant stmtValue(int column) const {
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                              sqlite3_column_bytes(stmt, column));
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        default:
            return stmtText(column);
        }
    }
    QString stmtText(int column) const {
        // ASCII text reads the same whichever way: taken as stored, without the library's
        // conversion; other text as the library converts it, as the Qt driver reads it.
        const auto* utf8 = sqlite3_column_text(stmt, column);
        const int size = sqlite3_column_bytes(stmt, column);
        if (isAscii(utf8, size))
            return QString::fromLatin1(reinterpret_cast<const char*>(utf8), size);
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, column)),
                       sqlite3_column_bytes16(stmt, column) / qsizetype(sizeof(QChar)));
    }
    // A field's value of the SQLite statement's row: readValue of stmtValue, with integers and
    // texts of their own field types taken without a QVariant between.
    TVariant stmtFieldValue(int column, const TFieldTypeInfo& type) const {
        const int storedType = sqlite3_column_type(stmt, column);
        stored[std::size_t(column)] = static_cast<std::uint8_t>(storedType);
        switch (storedType) {
        case SQLITE_NULL:
            return TVariant::Null();
        case SQLITE_INTEGER:
            if (IsIntegerFieldType(type.DataType))
                return TVariant(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
            if (IsDecimalFieldType(type.DataType)) {
                const std::int64_t i = sqlite3_column_int64(stmt, column);
                if (i >= -INT64_MAX / Currency::Scale && i <= INT64_MAX / Currency::Scale)
                    return TVariant(Currency::fromInt(i));
                return TVariant(i); // beyond money's range
            }
            break;
        case SQLITE_FLOAT:
            if (IsDecimalFieldType(type.DataType)) {
                if (Currency money; sqlimpl::moneyOfReal(sqlite3_column_double(stmt, column), money))
                    return TVariant(money);
            }
            break;
        case SQLITE_TEXT:
            if (IsStringFieldType(type.DataType)) {
                QString text = stmtText(column);
                return text.isNull() ? TVariant::Null() : TVariant(std::move(text));
            }
            break;
        default:
            break;
        }
        return sqlimpl::readValue(stmtValue(column), type, TDriverKind::Sqlite);
    }
    static bool isAscii(const unsigned char* text, int size) {
        if (!text)
            return false;
        unsigned char any = 0;
        for (int i = 0; i < size; ++i)
            any |= text[i];
        return any < 0x80;
    }
    void clearResult() {
        maria.clear();
        onMaria = false;
        heldBefore = false;
        types.clear();
        fieldIndex.clear();
        buffered = false;
        rows.clear();
        current.clear();
        stored.clear();
    }
};

namespace {

// The key of a field name in the index: SameText compares ASCII letters without case.
QString nameKey(const QString& name) {
    for (const QChar c : name)
        if (c >= u'a' && c <= u'z')
            return UpperCase(name);
    return name;
}

std::unique_ptr<QSqlQuery> newQuery(const QSqlDatabase& db) {
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    q->setNumericalPrecisionPolicy(QSql::HighPrecision);
    return q;
}

} // namespace

TSQLQuery::TSQLQuery(TSQLConnection* connection) : d(std::make_unique<Impl>()) {
    SetSQLConnection(connection);
}

TSQLQuery::~TSQLQuery() {
    detach();
    if (m_connection)
        m_connection->d->queries.erase(this);
}

void TSQLQuery::SetSQLConnection(TSQLConnection* connection) {
    if (connection == m_connection)
        return;
    detach();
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
    // Sharing the list parsed last means the text is unchanged: no join, no compare.
    if (m_paramsParsed && d->parsedParamCheck == ParamCheck && SQL == d->parsedSql)
        return;
    // No surrogate on its own reaches a database (SQLite would join it with the next code unit).
    const QString text = sqlimpl::wholeCharacters(SQLText());
    d->parsedSql = SQL;
    if (m_paramsParsed && d->parsedParamCheck == ParamCheck && text == m_parsedText)
        return;
    QList<TParam> old = std::move(m_params);
    m_params.clear();
    d->bindNames.clear();
    d->bindAt.clear();
    d->bindSpans.clear();
    d->positional.clear();
    if (ParamCheck) {
        // One pass over the text; names match as SameText matches them.
        d->positional = sqlimpl::positionalSql(text, d->bindNames, &d->bindSpans);
        QHash<QString, qsizetype> oldAt; // the first of the earlier parameters with the name
        oldAt.reserve(old.size());
        for (qsizetype i = old.size() - 1; i >= 0; --i)
            oldAt.insert(UpperCase(old[i].Name), i);
        QHash<QString, qsizetype> at; // index in the parameters by name
        at.reserve(d->bindNames.size());
        d->bindAt.reserve(d->bindNames.size());
        for (const QString& name : std::as_const(d->bindNames)) {
            const QString key = UpperCase(name);
            auto it = at.constFind(key);
            if (it == at.cend()) {
                TParam p(name);
                if (auto o = oldAt.constFind(key); o != oldAt.cend()) {
                    p = old[*o];
                    p.Name = name;
                }
                it = at.insert(key, m_params.size());
                m_params.append(std::move(p));
            }
            d->bindAt.append(*it);
        }
    }
    m_parsedText = text;
    d->parsedParamCheck = ParamCheck;
    m_paramsParsed = true;
    // The statement was prepared for another text: dropped now, or as its open result closes.
    d->kept = false;
    if (!m_active)
        d->release();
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
    d->release();
}

void TSQLQuery::Close() {
    if (m_sent)
        dropSent();
    if (d->kept && d->stmt)
        d->resetStmt(); // ends the result set, keeps the statement prepared
    else
        d->release();
    d->clearResult();
    m_fields.clear();
    m_active = false;
    m_eof = true;
    m_bof = true;
    m_recNo = 0;
}

namespace {

// Binds one value as the Qt driver binds it; the library's result.
int bindSqlite(sqlite3_stmt* stmt, int position, const QVariant& value) {
    const int type = value.typeId();
    if (!value.isValid() || value.isNull() ||
        (type == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull()) ||
        (type == QMetaType::QByteArray && static_cast<const QByteArray*>(value.constData())->isNull()))
        return sqlite3_bind_null(stmt, position);
    switch (type) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(stmt, position, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, position, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, position, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, position, value.toLongLong());
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        return sqlite3_bind_text16(stmt, position, text->utf16(), int(text->size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(stmt, position, text.utf16(), int(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
}

// Binds a parameter as bindSqlite binds bindValue's value for it; the kinds statements mostly
// carry go to the library without a QVariant between.
int bindSqliteParam(sqlite3_stmt* stmt, int position, const TParam& param) {
    const TVariant& v = param.Value;
    switch (v.type()) {
    case VarType::Unassigned:
    case VarType::Null:
        return sqlite3_bind_null(stmt, position);
    case VarType::String: {
        // A null text binds as an empty one, never as NULL.
        const QString text = sqlimpl::wholeCharacters(v.toString());
        const void* chars = text.isNull() ? static_cast<const void*>(u"") : text.utf16();
        return sqlite3_bind_text16(stmt, position, chars, int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case VarType::Integer:
        return sqlite3_bind_int64(stmt, position, v.toInt64());
    case VarType::Float:
    case VarType::Currency:
        return sqlite3_bind_double(stmt, position, v.toDouble());
    case VarType::Boolean:
        return sqlite3_bind_int(stmt, position, v.toBool() ? 1 : 0);
    default:
        return bindSqlite(stmt, position, sqlimpl::bindValue(param, TDriverKind::Sqlite));
    }
}

} // namespace

bool TSQLQuery::runSqlite(sqlite3* db, std::uint64_t session, QString& error, QString& code) {
    const auto fail = [&](const SqliteFailure& f) {
        error = f.message;
        code = f.code;
        return false;
    };
    const bool bound = !d->bindAt.isEmpty();
    if (!(bound && d->kept && d->stmt && d->session == session)) {
        d->release();
        d->session = session;
        const QString& sql = bound ? d->positional : m_parsedText;
        const void* tail = nullptr;
        const int res =
            sqlite3_prepare16_v2(db, sql.utf16(), int((sql.size() + 1) * sizeof(QChar)), &d->stmt, &tail);
        if (res != SQLITE_OK)
            return fail(sqliteFailure(db, res));
        if (tail && !QString(reinterpret_cast<const QChar*>(tail)).trimmed().isEmpty())
            return fail(sqliteFailure(db, SQLITE_MISUSE)); // one statement at a time
    }
    if (!d->stmt) { // no statement in the text
        error = QStringLiteral("No query");
        return false;
    }
    d->firstPending = false;
    d->stepFailed = false;
    int res = sqlite3_reset(d->stmt);
    if (res != SQLITE_OK)
        return fail(sqliteFailure(db, res));
    if (sqlite3_bind_parameter_count(d->stmt) != d->bindAt.size()) {
        error = QStringLiteral("Parameter count mismatch");
        return false;
    }
    // Every position is bound on every run, so nothing of the run before stays.
    for (qsizetype i = 0; i < d->bindAt.size(); ++i) {
        const TParam* p = boundParam(i);
        if (!p) {
            d->release();
            throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(d->bindNames[i]));
        }
        res = bindSqliteParam(d->stmt, int(i + 1), *p);
        if (res != SQLITE_OK)
            return fail(sqliteFailure(db, res));
    }
    res = sqlite3_step(d->stmt);
    switch (res) {
    case SQLITE_ROW:
        d->firstPending = true;
        d->firstIsRow = true;
        return true;
    case SQLITE_DONE:
        sqlite3_reset(d->stmt);
        d->firstPending = true;
        d->firstIsRow = false;
        return true;
    default:
        return fail(d->stepFailure(res));
    }
}

const TParam* TSQLQuery::boundParam(qsizetype position) {
    const qsizetype at = d->bindAt[position];
    const QString& name = d->bindNames[position];
    return at < m_params.size() && (m_params[at].Name == name || SameText(m_params[at].Name, name))
               ? &m_params[at]
               : FindParam(name); // the list was changed by hand
}

bool TSQLQuery::runMaria(sqlimpl::MariaSession* session, QString& error, QString& code) {
    d->release();
    QByteArray sql;
    const QString& text = m_parsedText;
    if (d->bindSpans.isEmpty()) {
        sql = text.toUtf8();
    } else {
        // The values go into the text as literals, escaped for the session's rules.
        sql.reserve(text.size() + 16 * d->bindSpans.size());
        qsizetype copied = 0;
        for (qsizetype i = 0; i < d->bindSpans.size(); ++i) {
            const sqlimpl::ParamSpan& span = d->bindSpans[i];
            sql += QStringView(text).mid(copied, span.start - copied).toUtf8();
            copied = span.start + span.length;
            const TParam* p = boundParam(i);
            if (!p)
                throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(d->bindNames[i]));
            if (!sqlimpl::mariaLiteral(sqlimpl::bindValue(*p, TDriverKind::MySql), sql)) {
                error = QStringLiteral("Parameter '%1' holds no finite number").arg(p->Name);
                return false;
            }
        }
        sql += QStringView(text).mid(copied).toUtf8();
    }
    sqlimpl::MariaFailure failure;
    if (!d->maria.run(session, sql, failure)) {
        error = failure.message;
        code = failure.code;
        return false;
    }
    d->onMaria = d->maria.hasResultSet();
    return true;
}

void TSQLQuery::execute(bool wantResult) {
    m_receiving = std::exchange(m_sent, false);
    Close();
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("No connection is assigned to the query"));
    m_connection->Open();
    parseParams();
    const QString& text = m_parsedText;
    const TDriverKind kind = m_connection->d->kind;
    const std::uint64_t session = m_connection->d->session;
    sqlite3* const lite = kind == TDriverKind::Sqlite ? m_connection->d->sqlite : nullptr;
    sqlimpl::MariaSession* const maria = m_connection->d->maria;

    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    QString error;
    QString code;
    if (lite) {
        ok = runSqlite(lite, session, error, code);
    } else if (maria) {
        ok = std::exchange(m_receiving, false) ? receiveMaria(maria, error, code)
                                               : runMaria(maria, error, code);
    } else if (d->bindAt.isEmpty()) {
        d->release();
        d->query = newQuery(m_connection->d->db());
        ok = d->query->exec(text);
    } else {
        // Firebird statements hang on the transaction they were prepared in, ODBC ones on the
        // driver's cursor rules: prepared on each run.
        d->release();
        d->query = newQuery(m_connection->d->db());
        d->session = session;
        ok = d->query->prepare(d->positional);
        if (ok) {
            // Every position is bound on every run, so nothing of the run before stays.
            QSqlQuery& q = *d->query;
            for (qsizetype i = 0; i < d->bindAt.size(); ++i) {
                const TParam* p = boundParam(i);
                if (!p) {
                    d->release();
                    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(d->bindNames[i]));
                }
                q.bindValue(static_cast<int>(i), sqlimpl::bindValue(*p, kind));
            }
            ok = q.exec();
        }
    }
    QSqlQuery* q = d->query.get();
    if (!ok && !lite && !maria) {
        error = sqlimpl::errorText(q->lastError());
        code = q->lastError().nativeErrorCode();
    }
    sqlimpl::reportTrace(m_connection, text, timer.nsecsElapsed(), ok, error);
    if (!ok) {
        d->release(); // prepared afresh next time
        throw ESQLError(error, text, code);
    }
    // SQLite prepares a kept statement again by itself when the schema changes.
    d->kept = lite && !d->bindAt.isEmpty();
    m_rowsAffected = lite    ? sqlite3_changes(lite)
                     : maria ? int(d->maria.rowsAffected())
                             : q->numRowsAffected();
    if (!wantResult) {
        Close();
        return;
    }
    const bool hasResult = lite ? sqlite3_column_count(d->stmt) > 0 : maria ? d->onMaria : q->isSelect();
    if (!hasResult) {
        Close();
        throw ESQLError(QStringLiteral("The statement returned no result set"), text);
    }
    const QSqlRecord record = lite || maria ? QSqlRecord() : q->record();
    const int count = lite ? sqlite3_column_count(d->stmt) : maria ? d->maria.columnCount() : record.count();

    d->kind = kind;
    d->types.reserve(count);
    d->stored.assign(std::size_t(count), SQLITE_NULL);
    m_fields.reserve(count);
    const auto columnName = [&](int i) {
        return lite ? QByteArrayView(sqlite3_column_name(d->stmt, i)) : d->maria.columnNameBytes(i);
    };
    bool sameNames = (lite || maria) && d->columnNames.size() == count;
    for (int i = 0; sameNames && i < count; ++i)
        sameNames = d->columnNames[i] == columnName(i);
    if (sameNames) {
        d->fieldIndex = d->namedIndex;
    } else {
        d->columnNames.clear();
        d->fieldNames.clear();
        d->namedIndex.clear();
        d->fieldIndex.reserve(count);
    }
    QList<int> untyped;
    for (int i = 0; i < count; ++i) {
        QString name;
        TFieldTypeInfo info;
        if (sameNames) {
            name = d->fieldNames[i];
            info =
                lite ? FieldTypeOfDeclaredType(sqlite3_column_decltype(d->stmt, i)) : d->maria.columnType(i);
        } else if (lite) {
            name = QString::fromUtf8(sqlite3_column_name(d->stmt, i)).remove(u'"');
            info = FieldTypeOfDeclaredType(sqlite3_column_decltype(d->stmt, i));
        } else if (maria) {
            name = d->maria.columnName(i);
            info = d->maria.columnType(i);
        } else {
            const QSqlField f = record.field(i);
            name = f.name();
            info = FieldTypeOfDeclaredType(sqlimpl::declaredType(kind, *q, i, f));
        }
        if (info.DataType == ftUnknown)
            untyped.append(i);
        d->types.append(info);
        TSQLField field;
        field.m_index = i;
        // Repeated names get a suffix as the platform gave them: X, X_1, X_2.
        // One look-up per name: the slot is new when the index grew.
        const auto claim = [this, i](const QString& key) {
            const qsizetype before = d->fieldIndex.size();
            int& slot = d->fieldIndex[key];
            if (d->fieldIndex.size() == before)
                return false;
            slot = i;
            return true;
        };
        if (!sameNames && !claim(nameKey(name))) {
            const QString base = name;
            for (int n = 1;; ++n) {
                name = QStringLiteral("%1_%2").arg(base).arg(n);
                if (claim(nameKey(name)))
                    break;
            }
        }
        field.m_def = TSQLFieldDef{name, info.DataType, info.Size, info.Precision, info.Unsigned};
        m_fields.append(field);
    }
    if (!sameNames && (lite || maria)) {
        d->columnNames.reserve(count);
        d->fieldNames.reserve(count);
        for (int i = 0; i < count; ++i) {
            d->columnNames.append(columnName(i).toByteArray());
            d->fieldNames.append(m_fields[i].m_def.Name);
        }
        d->namedIndex = d->fieldIndex;
    }
    m_active = true;
    if (!untyped.isEmpty()) {
        // An untyped column's type must fit every row, not only the first.
        QList<TFieldTypeInfo> byValue(untyped.size());
        while (nextRow()) {
            QList<QVariant> row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(rowValue(i));
            for (qsizetype u = 0; u < untyped.size(); ++u)
                sqlimpl::widenTypeByValue(byValue[u], row[untyped[u]], kind);
            d->rows.push_back(std::move(row));
        }
        throwOnFetchError();
        d->buffered = true;
        for (qsizetype u = 0; u < untyped.size(); ++u) {
            const TFieldTypeInfo info = sqlimpl::finishTypeByValue(byValue[u]);
            const int i = untyped[u];
            d->types[i] = info;
            m_fields[i].m_def.DataType = info.DataType;
            m_fields[i].m_def.Size = info.Size;
            m_fields[i].m_def.Precision = info.Precision;
            m_fields[i].m_def.Unsigned = info.Unsigned;
        }
    }
    fetch();
    m_bof = true;
}

void TSQLQuery::Open() {
    if (m_active)
        return;
    execute(true);
}

int TSQLQuery::ExecSQL() {
    execute(false);
    return m_rowsAffected;
}

bool TSQLQuery::nextRow() {
    if (d->stmt)
        return d->stepStmt();
    if (d->onMaria)
        return d->maria.next();
    return d->query && d->query->next();
}

QVariant TSQLQuery::rowValue(int column) const {
    if (d->stmt)
        return d->stmtValue(column);
    if (d->onMaria)
        return d->maria.value(column);
    return d->query->value(column);
}

void TSQLQuery::fetch() {
    // The row's values, each by its column.
    const auto take = [this](const auto& valueAt) {
        m_eof = false;
        ++m_recNo;
        for (int i = 0; i < m_fields.size(); ++i)
            m_fields[i].m_value = sqlimpl::readValue(valueAt(i), d->types[i], d->kind);
    };
    if (d->buffered) {
        if (d->rows.empty()) {
            m_eof = true;
            return;
        }
        d->current = std::move(d->rows.front());
        d->rows.pop_front();
        take([this](int i) { return d->current[i]; });
        return;
    }
    if (!nextRow()) {
        m_eof = true;
        throwOnFetchError();
        return;
    }
    if (d->stmt) {
        m_eof = false;
        ++m_recNo;
        // Rows of a join repeat their master's values: texts the row before had are not read again.
        const bool held = std::exchange(d->heldBefore, false);
        d->heldText.resize(std::size_t(m_fields.size()));
        for (int i = 0; i < m_fields.size(); ++i) {
            const auto* text = sqlite3_column_type(d->stmt, i) == SQLITE_TEXT
                                   ? reinterpret_cast<const char*>(sqlite3_column_text(d->stmt, i))
                                   : nullptr;
            if (text) {
                const auto size = std::size_t(sqlite3_column_bytes(d->stmt, i));
                std::string& before = d->heldText[std::size_t(i)];
                if (held && d->stored[std::size_t(i)] == SQLITE_TEXT && before.size() == size &&
                    std::memcmp(before.data(), text, size) == 0)
                    continue;
                before.assign(text, size);
            }
            m_fields[i].m_value = d->stmtFieldValue(i, d->types[i]);
        }
        d->heldBefore = true;
        return;
    }
    if (d->onMaria) {
        m_eof = false;
        ++m_recNo;
        // Rows of a join repeat their master's values: those are not read again.
        const bool held = std::exchange(d->heldBefore, false);
        for (int i = 0; i < m_fields.size(); ++i)
            if (!held || !d->maria.sameAsBefore(i))
                m_fields[i].m_value = d->maria.fieldValue(i, d->types[i]);
        d->heldBefore = true;
        return;
    }
    take([this](int i) { return rowValue(i); });
}

void TSQLQuery::throwOnFetchError() {
    QString error;
    QString code;
    if (d->stepFailed) {
        error = d->stepError;
        code = d->stepCode;
    } else if (d->query && d->query->lastError().isValid()) {
        error = sqlimpl::errorText(d->query->lastError());
        code = d->query->lastError().nativeErrorCode();
    } else {
        return;
    }
    // A row that cannot be read fails the read instead of ending the result early.
    const QString text = m_parsedText;
    Close();
    throw ESQLError(error, text, code);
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

void TSQLQuery::throwOutOfBounds(int index) {
    throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const TSQLField* TSQLQuery::FindField(const QString& name) const {
    const auto it = d->fieldIndex.constFind(nameKey(name));
    return it == d->fieldIndex.cend() ? nullptr : &m_fields[*it];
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

const sqlimpl::MariaResult* TSQLQuery::RawResult() const {
    return m_active && d->onMaria && !d->buffered ? &d->maria : nullptr;
}

void TSQLQuery::NextRaw() {
    if (!RawResult()) {
        Next();
        return;
    }
    if (m_eof)
        return;
    m_bof = false;
    d->heldBefore = false;
    for (TSQLField& f : m_fields)
        if (!f.m_value.isUnassigned())
            f.m_value = TVariant();
    if (!d->maria.next()) {
        m_eof = true;
        return;
    }
    ++m_recNo;
}

bool TSQLQuery::SendAhead() {
    Close();
    if (!m_connection || !m_connection->Connected() || !m_connection->d->maria)
        return false;
    parseParams();
    if (!d->bindSpans.isEmpty())
        return false;
    d->release();
    sqlimpl::MariaFailure failure;
    if (!d->maria.send(m_connection->d->maria, m_parsedText.toUtf8(), failure))
        return false;
    m_sent = true;
    m_sentSession = m_connection->d->session;
    m_sentText = m_parsedText;
    return true;
}

bool TSQLQuery::receiveMaria(sqlimpl::MariaSession* session, QString& error, QString& code) {
    if (m_sentSession != m_connection->d->session) // that session is gone with its answer
        return runMaria(session, error, code);
    d->release();
    sqlimpl::MariaFailure failure;
    const bool received = d->maria.receive(session, failure);
    if (m_parsedText != m_sentText) {
        d->maria.clear();
        return runMaria(session, error, code);
    }
    if (!received) {
        error = failure.message;
        code = failure.code;
        return false;
    }
    d->onMaria = d->maria.hasResultSet();
    return true;
}

void TSQLQuery::dropSent() {
    m_sent = false;
    if (m_connection && m_connection->d->maria && m_sentSession == m_connection->d->session) {
        sqlimpl::MariaFailure ignored;
        d->maria.receive(m_connection->d->maria, ignored);
        d->maria.clear();
    }
}

TVariant TSQLQuery::RawValue(int column) const {
    if (column < 0 || column >= m_fields.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(column));
    return sqlimpl::readValue(rowValue(column), d->types[column], d->kind);
}

VarType TSQLQuery::StoredType(int column) const {
    if (m_eof || std::size_t(column) >= d->stored.size())
        return VarType::Null;
    if (d->stmt && !d->buffered) {
        switch (d->stored[std::size_t(column)]) {
        case SQLITE_NULL:
            return VarType::Null;
        case SQLITE_INTEGER:
            return VarType::Integer;
        case SQLITE_FLOAT:
            return VarType::Float;
        case SQLITE_BLOB:
            return VarType::Bytes;
        default:
            return VarType::String;
        }
    }
    if (d->onMaria && !d->buffered) {
        if (!d->maria.rawText(column))
            return VarType::Null;
        return d->maria.kind(column) == sqlimpl::MariaKind::Bytes ? VarType::Bytes : VarType::String;
    }
    return StoredValue(column).type();
}

TVariant TSQLQuery::StoredValue(int column) const {
    if (column < 0 || column >= m_fields.size())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(column));
    if (!m_active || m_eof)
        return TVariant::Null();
    if (d->buffered)
        return column < d->current.size() ? TVariant::fromQVariant(d->current[column]) : TVariant::Null();
    if (d->stmt) {
        switch (d->stored[std::size_t(column)]) {
        case SQLITE_NULL:
            return TVariant::Null();
        case SQLITE_INTEGER:
            return TVariant(static_cast<std::int64_t>(sqlite3_column_int64(d->stmt, column)));
        case SQLITE_FLOAT:
            return TVariant(sqlite3_column_double(d->stmt, column));
        case SQLITE_BLOB:
            return TVariant(d->stmtValue(column).toByteArray());
        default:
            return TVariant(d->stmtText(column));
        }
    }
    if (d->onMaria) {
        const char* text = d->maria.rawText(column);
        if (!text)
            return TVariant::Null();
        const auto size = qsizetype(d->maria.rawLength(column));
        if (d->maria.kind(column) == sqlimpl::MariaKind::Bytes)
            return TVariant(QByteArray(text, size));
        return TVariant(QString::fromUtf8(text, size));
    }
    return d->query ? TVariant::fromQVariant(d->query->value(column)) : TVariant::Null();
}

QByteArrayView TSQLQuery::StoredText(int column) const {
    if (column < 0 || column >= m_fields.size() || !m_active || m_eof || d->buffered)
        return {};
    if (d->stmt) {
        if (d->stored[std::size_t(column)] != SQLITE_TEXT)
            return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(d->stmt, column));
        return QByteArrayView(text, sqlite3_column_bytes(d->stmt, column));
    }
    if (d->onMaria)
        return QByteArrayView(d->maria.rawText(column), qsizetype(d->maria.rawLength(column)));
    return {};
}

QString TSQLQuery::ColumnTable(int column) const {
    if (column < 0 || column >= m_fields.size() || !m_active)
        return {};
    if (d->stmt) {
        const char* table = sqlite3_column_table_name(d->stmt, column);
        return table ? QString::fromUtf8(table) : QString();
    }
    if (d->onMaria)
        return d->maria.columnTable(column);
    return d->query ? d->query->record().field(column).tableName() : QString();
}

sqlimpl::MariaSession* TSQLQuery::mariaSessionOf(TSQLConnection& connection) {
    return connection.d->maria;
}

bool TSQLTextPipe::Supported(const TSQLConnection& connection) {
    return connection.DriverKind() == TDriverKind::MySql;
}

TSQLTextPipe::TSQLTextPipe(TSQLConnection& connection) : m_connection(connection) {
    connection.Open();
    m_session = TSQLQuery::mariaSessionOf(connection);
    if (!m_session)
        throw EDatabaseError(QStringLiteral("Statements cannot be sent ahead on this connection"));
}

TSQLTextPipe::~TSQLTextPipe() {
    if (!m_pending)
        return;
    std::uint64_t affected = 0;
    sqlimpl::MariaFailure failure;
    sqlimpl::mariaReceive(m_session, affected, failure);
    m_pending = false;
}

bool TSQLTextPipe::AppendLiteral(QByteArray& sql, const TVariant& value, TFieldType type) const {
    switch (value.type()) {
    case VarType::Unassigned:
    case VarType::Null:
        sql.append("NULL");
        return true;
    case VarType::String:
        sqlimpl::mariaQuoteText(value.toString(), sql);
        return true;
    case VarType::Integer: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, value.toInt64());
        sql.append(buf, r.ptr - buf);
        return true;
    }
    case VarType::Boolean:
        sql.append(value.toBool() ? '1' : '0');
        return true;
    case VarType::Currency: {
        char buf[Currency::kMaxChars + 2];
        buf[0] = '\'';
        char* to = value.toCurrency().toChars(buf + 1);
        *to++ = '\'';
        sql.append(buf, to - buf);
        return true;
    }
    default: {
        TParam p;
        p.DataType = type;
        p.Value = value;
        return sqlimpl::mariaLiteral(sqlimpl::bindValue(p, TDriverKind::MySql), sql);
    }
    }
}

void TSQLTextPipe::Send(const QByteArray& sql, const QString& shown) {
    Wait();
    m_timer.start();
    sqlimpl::MariaFailure failure;
    if (!sqlimpl::mariaSend(m_session, sql, failure)) {
        sqlimpl::reportTrace(&m_connection, shown, m_timer.nsecsElapsed(), false, failure.message);
        throw ESQLError(failure.message, shown, failure.code);
    }
    m_pending = true;
    m_shown = shown;
}

std::int64_t TSQLTextPipe::Wait() {
    if (!m_pending)
        return 0;
    m_pending = false;
    std::uint64_t affected = 0;
    sqlimpl::MariaFailure failure;
    const bool ok = sqlimpl::mariaReceive(m_session, affected, failure);
    sqlimpl::reportTrace(&m_connection, m_shown, m_timer.nsecsElapsed(), ok,
                         ok ? QString() : failure.message);
    if (!ok)
        throw ESQLError(failure.message, m_shown, failure.code);
    return std::int64_t(affected);
}

} // namespace zv
