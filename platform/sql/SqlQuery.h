#pragma once
// TSQLQuery: a unidirectional query on a TSQLConnection with bound parameters.

#include "platform/core/Variant.h"
#include "platform/sql/SqlConnection.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct sqlite3;

namespace zv {
namespace sqlimpl {
struct MariaSession;
class MariaResult;
} // namespace sqlimpl

// A parameter of a query: ":NAME" in the SQL text (outside quotes and comments).
class TParam {
public:
    TParam() = default;
    explicit TParam(QString name) : Name(std::move(name)) {}

    QString Name;
    // Decides how a date-time value is bound (ftDate, ftTime, ftDateTime); ftUnknown binds by
    // the value's own kind (a whole day as a date).
    TFieldType DataType = ftUnknown;
    TVariant Value; // unassigned or null binds SQL NULL

    void Clear() { Value = TVariant::Null(); }
    bool IsNull() const { return Value.isNullOrUnassigned(); }
    void SetAsString(const QString& v) { Value = v, DataType = ftString; }
    void SetAsInteger(std::int64_t v) { Value = TVariant(v), DataType = ftInteger; }
    void SetAsFloat(double v) { Value = v, DataType = ftFloat; }
    void SetAsCurrency(Currency v) { Value = v, DataType = ftCurrency; }
    void SetAsBoolean(bool v) { Value = v, DataType = ftBoolean; }
    void SetAsDate(TDateTime v) { Value = TVariant::fromDateTime(v), DataType = ftDate; }
    void SetAsTime(TDateTime v) { Value = TVariant::fromDateTime(v), DataType = ftTime; }
    void SetAsDateTime(TDateTime v) { Value = TVariant::fromDateTime(v), DataType = ftDateTime; }
    void SetAsBlob(const QByteArray& v) { Value = v, DataType = ftBlob; }
};

// A column of the open query, holding the value of the current row.
class TSQLField {
public:
    const QString& FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Precision() const { return m_def.Precision; }
    int Index() const { return m_index; }
    const TSQLFieldDef& Def() const { return m_def; }

    const TVariant& Value() const { return m_value; }
    bool IsNull() const { return m_value.isNullOrUnassigned(); }
    // The platform's conversions (null gives "" / 0 / false); a text that is no number throws
    // EConvertError.
    QString AsString() const { return m_value.toString(); }
    int AsInteger() const { return m_value.toInt(); }
    std::int64_t AsLargeInt() const { return m_value.toInt64(); }
    double AsFloat() const { return m_value.toDouble(); }
    Currency AsCurrency() const { return m_value.toCurrency(); }
    TDateTime AsDateTime() const { return m_value.toDateTime(); }
    bool AsBoolean() const { return m_value.toBool(); }
    QByteArray AsBytes() const { return m_value.toBytes(); }

private:
    friend class TSQLQuery;
    TSQLFieldDef m_def;
    int m_index = 0;
    TVariant m_value;
};

class TSQLQuery {
public:
    explicit TSQLQuery(TSQLConnection* connection = nullptr);
    ~TSQLQuery();
    TSQLQuery(const TSQLQuery&) = delete;
    TSQLQuery& operator=(const TSQLQuery&) = delete;

    TSQLConnection* SQLConnection() const { return m_connection; }
    // Closes the query first when it changes connection.
    void SetSQLConnection(TSQLConnection* connection);

    // The statement, one or more lines; the text run is the lines joined by CR LF.
    QStringList SQL;
    QString SQLText() const;
    void SetSQLText(const QString& text);
    // When on, ":NAME" outside quotes and comments is a parameter; "::" and ":=" never are.
    bool ParamCheck = true;

    // Parameters of the current SQL text in order of appearance (one per distinct name);
    // values of names that stay are kept when the text changes.
    QList<TParam>& Params();
    TParam& ParamByName(const QString& name); // throws EDatabaseError when absent
    TParam* FindParam(const QString& name);
    int ParamCount() { return static_cast<int>(Params().size()); }

    // Opens the result set positioned on its first row. Throws EDatabaseError (ESQLError)
    // with the driver's message; the query then stays closed.
    void Open();
    void Close();
    bool Active() const { return m_active; }
    void SetActive(bool value) { value ? Open() : Close(); }
    // Runs a statement without result set; returns the rows affected.
    // A statement with parameters stays prepared for the next run while its text, ParamCheck
    // and the connection's session stay the same; each run binds every parameter afresh.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_active && m_bof && m_eof; }
    void Next();
    // Back to the first row (runs the statement again unless already there).
    void First();
    int RecNo() const { return m_recNo; }

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    const TSQLField& Fields(int index) const {
        if (index < 0 || index >= m_fields.size())
            throwOutOfBounds(index);
        return m_fields[index];
    }
    const TSQLField* FindField(const QString& name) const; // letter case ignored
    // Throws EDatabaseError "Field 'NAME' not found" when absent.
    const TSQLField& FieldByName(const QString& name) const;
    void GetFieldNames(QStringList& list) const;
    QList<TSQLFieldDef> FieldDefs() const;

    // Rows as the MariaDB client library gives them, for readers that decode the texts themselves.
    // RawResult: the result the open query reads row by row (its current row is the query's),
    // nullptr when the query reads another driver's rows or holds them converted. NextRaw moves on
    // as Next does without converting the row: Fields() hold no value until the query opens again.
    const sqlimpl::MariaResult* RawResult() const;
    void NextRaw();
    // A value of the current row as Fields() would hold it, for rows read with NextRaw.
    TVariant RawValue(int column) const;
    // A value of the current row as the database keeps it, before any conversion to the column's
    // field type: on SQLite the stored integer, real, text or bytes; on MariaDB the row's text
    // (bytes for binary columns); elsewhere the driver's value. Null for NULL.
    TVariant StoredValue(int column) const;
    // StoredValue(column).type(), told without reading the value where the row's reading noted it.
    VarType StoredType(int column) const;
    // The text of a value of the current row as the database keeps it, valid until the query moves
    // on: on SQLite a value kept as text, on MariaDB the row's text of any value. A null view for
    // NULL, other values and other drivers.
    QByteArrayView StoredText(int column) const;
    // The table a column of the result comes from, as the database names it; empty for an
    // expression or where the driver does not tell.
    QString ColumnTable(int column) const;
    // MariaDB: sends the statement (one without parameters) now and leaves its answer to the next
    // Open, so that the server works, and the answer is read, while the caller finishes with
    // another result. Other statements on the connection meanwhile wait until the answer is read.
    // False, with nothing sent, on other drivers, while another answer is still due or when the
    // statement cannot go ahead; Open then runs it as usual.
    bool SendAhead();

private:
    struct Impl;
    friend class TSQLConnection;
    [[noreturn]] static void throwOutOfBounds(int index);
    void detach();                       // the connection goes away or closes
    void fetch();                        // reads the next row into the fields or sets Eof
    bool nextRow();                      // the open result's next row; false at its end
    QVariant rowValue(int column) const; // a value of that row as the driver gives it
    // Throws the driver's error when reading a row failed (the query closed).
    void throwOnFetchError();
    void parseParams();
    void execute(bool wantResult);
    // Runs the statement on a SQLite connection's own handle; false with the error and its code.
    bool runSqlite(::sqlite3* db, std::uint64_t session, QString& error, QString& code);
    // Runs the statement on a MariaDB session, the parameters as literals of the text; false with
    // the error and its code.
    bool runMaria(sqlimpl::MariaSession* session, QString& error, QString& code);
    // The parameter bound at a "?" of the text (nullptr when none has its name).
    const TParam* boundParam(qsizetype position);
    // The answer of the statement SendAhead sent: taken for Open, or read and dropped.
    bool receiveMaria(sqlimpl::MariaSession* session, QString& error, QString& code);
    void dropSent();

    TSQLConnection* m_connection = nullptr;
    std::unique_ptr<Impl> d;
    QList<TParam> m_params;
    QString m_parsedText;
    bool m_paramsParsed = false;
    QList<TSQLField> m_fields;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_recNo = 0;
    int m_rowsAffected = 0;
    bool m_sent = false;      // SendAhead sent the statement, its answer is still due
    bool m_receiving = false; // the Open that takes it is running
    std::uint64_t m_sentSession = 0;
    QString m_sentText;

    // Statement text on a MariaDB session, for TSQLTextPipe.
    friend class TSQLTextPipe;
    static sqlimpl::MariaSession* mariaSessionOf(TSQLConnection& connection);
};

// Statements sent as finished text on a MariaDB connection, each sent before the answer of the
// one before is read: the caller builds the next statement while the server runs the last. Values
// go into the text as the literals TSQLQuery would bind for them, quoted for the session rules:
// a statement that changes them fails at Wait, so the statement built meanwhile is never sent
// under other rules (they are put back first). Between Send and Wait the connection takes no
// other statement.
class TSQLTextPipe {
public:
    // Supported(connection) must hold; the connection is opened when closed.
    explicit TSQLTextPipe(TSQLConnection& connection);
    // Waits for a statement still running; its failure is dropped.
    ~TSQLTextPipe();
    TSQLTextPipe(const TSQLTextPipe&) = delete;
    TSQLTextPipe& operator=(const TSQLTextPipe&) = delete;

    // A MariaDB connection.
    static bool Supported(const TSQLConnection& connection);
    // Appends the literal a parameter of this type holding the value binds; false when the value
    // has none (a number that is not finite).
    bool AppendLiteral(QByteArray& sql, const TVariant& value, TFieldType type) const;
    // Waits for the statement sent before (see Wait), then sends this one; shown is the text
    // its failure carries. The buffer may be reused when this returns.
    void Send(const QByteArray& sql, const QString& shown);
    // Waits for the statement sent last, if any: the rows it changed. Throws ESQLError with the
    // server's message and the statement's shown text when it failed.
    std::int64_t Wait();
    bool Pending() const { return m_pending; }

private:
    TSQLConnection& m_connection;
    sqlimpl::MariaSession* m_session = nullptr;
    bool m_pending = false;
    QString m_shown;
    QElapsedTimer m_timer; // since the statement in flight was sent, for the trace
};

} // namespace zv
