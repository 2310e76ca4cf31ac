/*
 * Converts between Qt SQL values and the program's own types and rewrites SQL for drivers. Column
 * types come from SQLite's declared column type or from the field's meta type. typeOfValue,
 * widenTypeByValue and finishTypeByValue fold values into one type: each value's type is merged
 * into a running one, and an unresolved type settles on string. readValue turns a fetched QVariant
 * into a TVariant for a column type, and bindValue does the reverse for a parameter, with SQLite
 * keeping dates as text and money as REAL. positionalSql and parameterNames rewrite or list
 * ":NAME" parameters, and reportTrace passes each executed statement to the hook set by
 * SetSqlTraceHook and to the monitor.
 */
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlInternal.h"
#include "platform/sql/SqlMonitor.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <sqlite3.h>

namespace zv {

namespace {

// Function-local statics are built on first use, so the hook and its mutex exist before any caller
// needs them, whatever the order of static initialisation.
QMutex& hookMutex() {
    static QMutex m;
    return m;
}

TSqlTraceHook& hookSlot() {
    static TSqlTraceHook hook;
    return hook;
}

// Text of a known length becomes VARCHAR(n), otherwise TEXT. A real with a precision becomes
// DECIMAL, with length 18 when none is given: length 10 and precision 2 give DECIMAL(10,2), and
// length 0 with precision 2 gives DECIMAL(18,2). Unmapped types give an empty text.
QString genericDeclaredType(const QSqlField& f) {
    switch (f.metaType().id()) {
    case QMetaType::QString:
        return f.length() > 0 ? QStringLiteral("VARCHAR(%1)").arg(f.length()) : QStringLiteral("TEXT");
    case QMetaType::Int:
    case QMetaType::UInt:
        return QStringLiteral("INTEGER");
    case QMetaType::Short:
    case QMetaType::UShort:
        return QStringLiteral("SMALLINT");
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("BIGINT");
    case QMetaType::Double:
    case QMetaType::Float:
        if (f.precision() > 0)
            return QStringLiteral("DECIMAL(%1,%2)").arg(f.length() > 0 ? f.length() : 18).arg(f.precision());
        return QStringLiteral("DOUBLE");
    case QMetaType::Bool:
        return QStringLiteral("BOOLEAN");
    case QMetaType::QDate:
        return QStringLiteral("DATE");
    case QMetaType::QTime:
        return QStringLiteral("TIME");
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP");
    case QMetaType::QByteArray:
        return QStringLiteral("BLOB");
    default:
        return {};
    }
}

// Text of a date, time or both as SQLite keeps them ('YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS', 'HH:MM:SS').
bool parseStoredDateTime(const QString& text, TDateTime& out) {
    const QString s = Trim(text);
    // A '-' at index 4 marks text that opens with a date; anything else is tried as a time.
    if (s.size() >= 10 && s.at(4) == u'-') {
        if (s.size() == 10) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid())
                return false;
            out = fromQDate(d);
            return true;
        }
        QString iso = s;
        // The blank between date and time is replaced by 'T' for the ISO parser; whatever
        // character stands there is overwritten.
        iso[10] = u'T';
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid())
            return false;
        out = fromQDateTime(dt);
        return true;
    }
    // Text shorter than ten characters, or without a '-' at index 4, lands here and fails unless
    // it is a valid time.
    const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid())
        return false;
    out = fromQTime(t);
    return true;
}

// The text SQLite keeps for a date, a time or both: "yyyy-MM-dd", "HH:mm:ss", "yyyy-MM-dd HH:mm:ss",
// written directly (a format pattern is parsed on every call).
QString storedDateTimeText(TDateTime dt, bool withDate, bool withTime) {
    const QDate date = toQDate(dt);
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Years outside 1 to 9999 do not fit four fixed digits, so they fall back to QDate's own
    // formatting.
    if (withDate && (y < 1 || y > 9999)) {
        if (!withTime)
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
               toQTime(dt).toString(QStringLiteral("HH:mm:ss"));
    }
    // Nineteen units hold the longest form: date, blank and time.
    char16_t buf[19];
    char16_t* p = buf;
    // Writes v as a fixed number of digits, filling from the right, so put(7, 2) gives "07".
    const auto put = [&p](int v, int digits) {
        for (int i = digits - 1; i >= 0; --i, v /= 10)
            p[i] = char16_t(u'0' + v % 10);
        p += digits;
    };
    if (withDate) {
        put(y, 4);
        *p++ = u'-';
        put(m, 2);
        *p++ = u'-';
        put(d, 2);
    }
    if (withTime) {
        const QTime t = toQTime(dt);
        if (withDate)
            *p++ = u' ';
        put(t.hour(), 2);
        *p++ = u':';
        put(t.minute(), 2);
        *p++ = u':';
        put(t.second(), 2);
    }
    // The length is how far p advanced; with neither part requested the text is empty.
    return QString(reinterpret_cast<const QChar*>(buf), p - buf);
}

bool isWholeDay(TDateTime dt) {
    // True when the value has no fractional part, e.g. 3.0 but not 3.5; bindValue uses it to bind
    // such a value as a date alone.
    return dt == static_cast<double>(static_cast<std::int64_t>(dt));
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Whether code may start a quote, a comment or a parameter at the character.
bool opensInCode(char16_t c) {
    // Only these characters can change the mode in forEachParameter, so runs of other characters
    // are skipped without going through the switch.
    switch (c) {
    case u'\'':
    case u'"':
    case u'`':
    case u'-':
    case u'/':
    case u':':
        return true;
    default:
        return false;
    }
}

// Walks the SQL text, handing each ":NAME" in code to the callback (start, length, name).
template <typename F> void forEachParameter(const QString& sql, F&& found) {
    // Tracks the same quote and comment modes as SqlFindStatementEnd, so a ":x" inside a string or
    // comment is not a parameter.
    enum Mode { Code, Single, Double, Back, Line, Block } mode = Code;
    const qsizetype n = sql.size();
    const auto* const units = reinterpret_cast<const char16_t*>(sql.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        if (mode == Code) { // the run of plain code up to what may open something
            while (i < n && !opensInCode(units[i]))
                ++i;
            if (i == n)
                break;
        }
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        switch (mode) {
        case Code:
            if (c == u'\'')
                mode = Single;
            else if (c == u'"')
                mode = Double;
            else if (c == u'`')
                mode = Back;
            else if (c == u'-' && next == u'-')
                mode = Line, ++i;
            else if (c == u'/' && next == u'*')
                mode = Block, ++i;
            else if (c == u':') {
                // "::" is skipped as a whole, so in "a::int" neither colon starts a parameter.
                if (next == u':') { // a cast, not a parameter
                    ++i;
                    break;
                }
                // A lone ':', or one followed by a blank or symbol, is plain code.
                if (!isNameChar(next))
                    break;
                qsizetype j = i + 1;
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
                // Example: in "id = :key_1 AND" the callback gets the index of ':', length 6 and
                // the name "key_1".
                found(i, j - i, sql.mid(i + 1, j - i - 1));
                // The loop's increment then moves on to the first character after the name.
                i = j - 1;
            }
            break;
        case Single:
            if (c == u'\'')
                mode = Code;
            break;
        case Double:
            if (c == u'"')
                mode = Code;
            break;
        case Back:
            if (c == u'`')
                mode = Code;
            break;
        case Line:
            if (c == u'\n' || c == u'\r')
                mode = Code;
            break;
        case Block:
            if (c == u'*' && next == u'/')
                mode = Code, ++i;
            break;
        }
    }
}

} // namespace

TSqlTraceHook SetSqlTraceHook(TSqlTraceHook hook) {
    QMutexLocker lock(&hookMutex());
    // The old hook is moved out under the lock and returned, so a caller can put it back later.
    TSqlTraceHook old = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return old;
}

namespace sqlimpl {

// The increment is atomic, so concurrent callers get distinct values; the first is 1.
std::uint64_t nextSession() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// Prefers the database's message, then the driver's, then the combined text, taking the first that
// is not blank after trimming.
QString errorText(const QSqlError& error) {
    QString text = Trim(error.databaseText());
    if (text.isEmpty())
        text = Trim(error.driverText());
    if (text.isEmpty())
        text = Trim(error.text());
    return text;
}

void reportTrace(const TSQLConnection* connection, const QString& sql, std::int64_t elapsedNs, bool ok,
                 const QString& error) {
    // The hook is copied under the lock and called outside it, so a hook may call SetSqlTraceHook
    // without deadlock, and a slow hook does not hold others back from swapping it.
    TSqlTraceHook hook;
    {
        QMutexLocker lock(&hookMutex());
        hook = hookSlot();
    }
    // Without a connection the event carries an empty connection name.
    const TSqlTraceEvent event{
        connection ? connection->ConnectionName : QString(), sql, elapsedNs, ok, error, connection};
    if (hook)
        hook(event);
    TSQLMonitor::Report(event);
}

// The driver handle is a QVariant whose type name is checked before the cast, so a driver other
// than SQLite gives nullptr.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// For SQLite the type comes from the statement's column declaration, which is empty for an
// expression column; other drivers map the field's meta type through genericDeclaredType.
QString declaredType(TDriverKind kind, const QSqlQuery& query, int column, const QSqlField& field) {
    switch (kind) {
    case TDriverKind::Sqlite: {
        const QSqlResult* result = query.result();
        if (!result)
            return {};
        const QVariant handle = result->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
            return {};
        sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
        if (!stmt)
            return {};
        const char* decl = sqlite3_column_decltype(stmt, column);
        return decl ? QString::fromUtf8(decl) : QString();
    }
    default:
        return genericDeclaredType(field);
    }
}

TFieldTypeInfo typeOfValue(const QVariant& value, TDriverKind kind) {
    // A null gives a default type info, as it carries no evidence about the column.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return {ftLargeint, 0, 0};
    case QMetaType::Double:
    case QMetaType::Float:
        return {ftFloat, 0, 0};
    case QMetaType::QByteArray:
        return {ftBlob, 0, 0};
    case QMetaType::Bool:
        return {ftBoolean, 0, 0};
    case QMetaType::QDate:
        return {ftDate, 0, 0};
    case QMetaType::QTime:
        return {ftTime, 0, 0};
    case QMetaType::QDateTime:
        return {ftDateTime, 0, 0};
    case QMetaType::QString:
        // SQLite has no date type and keeps dates as text, so text in its date, date-time or time
        // layout is taken for that type; on other drivers text stays a string.
        if (kind == TDriverKind::Sqlite) {
            static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            static const QRegularExpression dateTime(
                QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
            static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
            const QString s = value.toString();
            if (date.match(s).hasMatch())
                return {ftDate, 0, 0};
            if (dateTime.match(s).hasMatch())
                return {ftDateTime, 0, 0};
            if (time.match(s).hasMatch())
                return {ftTime, 0, 0};
        }
        return {ftString, 0, 0};
    default:
        return {ftString, 0, 0};
    }
}

// Examples of merging: integer then real gives float, date then date-time gives date-time, integer
// then date gives string, and bytes after anything give blob.
void widenTypeByValue(TFieldTypeInfo& type, const QVariant& value, TDriverKind kind) {
    // Nulls fit every type; a bytes column stays so whatever comes, a text one unless bytes come.
    if (type.DataType == ftBlob || !value.isValid() || value.isNull() ||
        (type.DataType == ftString && value.metaType().id() != QMetaType::QByteArray))
        return;
    const TFieldTypeInfo v = typeOfValue(value, kind);
    const TFieldType a = type.DataType;
    const TFieldType b = v.DataType;
    // An unset type takes the value's type; a matching one is replaced by it.
    if (a == ftUnknown || a == b) {
        type = v;
        return;
    }
    const auto isNumber = [](TFieldType t) {
        return t == ftLargeint || t == ftFloat;
    };
    const auto isDay = [](TFieldType t) {
        return t == ftDate || t == ftDateTime;
    };
    if (b == ftBlob)
        type = {ftBlob, 0, 0};
    else if (isNumber(a) && isNumber(b))
        type = {ftFloat, 0, 0};
    else if (isDay(a) && isDay(b))
        type = {ftDateTime, 0, 0};
    else
        type = {ftString, 0, 0};
}

// A column that saw only nulls ends as string.
TFieldTypeInfo finishTypeByValue(const TFieldTypeInfo& type) {
    return type.DataType == ftUnknown ? TFieldTypeInfo{ftString, 0, 0} : type;
}

// The column type picks the conversion; when a value does not fit it, the value is passed on
// unconverted rather than lost.
TVariant readValue(const QVariant& v, const TFieldTypeInfo& type, TDriverKind kind) {
    if (!v.isValid() || v.isNull())
        return TVariant::Null();
    const int id = v.metaType().id();
    const TFieldType t = type.DataType;
    if (IsStringFieldType(t))
        return TVariant(v.toString());
    if (IsIntegerFieldType(t)) {
        bool ok = false;
        const qlonglong i = v.toLongLong(&ok);
        if (ok)
            return TVariant(static_cast<std::int64_t>(i));
        return TVariant::fromQVariant(v);
    }
    if (t == ftBoolean) {
        if (id == QMetaType::QString) {
            const QString s = Trim(v.toString());
            bool ok = false;
            const qlonglong i = s.toLongLong(&ok);
            if (ok)
                return TVariant(i != 0);
            // Numeric text is true unless zero, so "-2" is true and "0" false; other text is true
            // only for "TRUE" or "Y" in any case.
            return TVariant(SameText(s, QStringLiteral("TRUE")) || SameText(s, QStringLiteral("Y")));
        }
        return TVariant(v.toLongLong() != 0 || v.toBool());
    }
    if (t == ftFloat) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? TVariant(d) : TVariant::fromQVariant(v);
    }
    if (IsDecimalFieldType(t)) {
        // Whole numbers become money only when scaling them cannot overflow 64 bits; larger ones
        // keep their integer value.
        if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::ULongLong ||
            id == QMetaType::UInt) {
            // Whole numbers beyond money's range stay whole numbers (their digits beyond 64 bits).
            if (id == QMetaType::ULongLong && v.toULongLong() > std::uint64_t(INT64_MAX))
                return TVariant(v.toString());
            const std::int64_t i = v.toLongLong();
            if (i < -INT64_MAX / Currency::Scale || i > INT64_MAX / Currency::Scale)
                return TVariant(i);
            return TVariant(Currency::fromInt(i));
        }
        // A SQLite REAL lying next to a four-decimal value is taken as that value directly;
        // otherwise it goes through its text below.
        if (id == QMetaType::Double && kind == TDriverKind::Sqlite) {
            if (Currency c; moneyOfReal(v.toDouble(), c))
                return TVariant(c);
        }
        // Exact from the decimal text (MariaDB high precision); a SQLite REAL goes through its
        // shortest text, so rounding to four decimals does not see binary noise.
        QString text;
        if (id == QMetaType::Double || id == QMetaType::Float)
            text = QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        else
            text = v.toString();
        // Money is parsed for SQLite and for a declared size of four or less; other cases become a
        // double, or stay text when the text is no number.
        if (type.Size <= 4 || kind == TDriverKind::Sqlite) {
            Currency c;
            if (Currency::tryParse(text, c))
                return TVariant(c);
            bool ok = false;
            const double d = text.toDouble(&ok);
            // When the money parser refuses the text, SQLite still gets money from its double
            // value if that lies inside money's range.
            if (ok && kind == TDriverKind::Sqlite && std::abs(d) < double(INT64_MAX / Currency::Scale))
                return TVariant(Currency::fromDouble(d));
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? TVariant(d) : TVariant(text);
    }
    if (IsDateTimeFieldType(t)) {
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            const QString s = v.toString();
            // Blank text in a date column reads as null rather than as an unparsable string.
            if (Trim(s).isEmpty())
                return TVariant::Null();
            TDateTime dt = 0;
            if (parseStoredDateTime(s, dt))
                return TVariant::fromDateTime(dt);
            // Text that does not parse as a stored date is returned as it is.
            return TVariant(s);
        }
        // Invalid dates and date-times from the driver read as null.
        if (id == QMetaType::QDate && !v.toDate().isValid())
            return TVariant::Null();
        if (id == QMetaType::QDateTime && !v.toDateTime().isValid())
            return TVariant::Null();
        return TVariant::fromQVariant(v);
    }
    if (IsBlobFieldType(t) || t == ftBytes || t == ftVarBytes)
        return TVariant(v.toByteArray());
    return TVariant::fromQVariant(v);
}

bool moneyOfReal(double value, Currency& out) {
    // A REAL within binary noise of four decimals is that value: rounding its shortest text gives
    // the same, as the noise is far below half a unit.
    const double scaled = value * Currency::Scale;
    // The negated test also refuses NaN and infinities; the bound keeps the product well inside 64
    // bits and where doubles still resolve small fractions.
    if (!(std::abs(scaled) < 1e15))
        return false;
    const double whole = std::nearbyint(scaled);
    // Only products within a thousandth of a whole unit are accepted, so a value with digits past
    // the fourth decimal is refused.
    if (!(std::abs(scaled - whole) < 1e-3))
        return false;
    out = Currency::fromRaw(static_cast<std::int64_t>(whole));
    return true;
}

// Accepts only an optional '-', one to fourteen digits and optionally a '.' with one to four
// digits, filling all of size; a '+', an exponent or a blank fails. Example: "12.5" collects 125
// and is padded to 125000, i.e. 12.5000.
bool moneyOfPlainText(const char* text, std::size_t size, Currency& out) {
    const char* p = text;
    const char* const end = text + size;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9';
    };
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Fourteen whole digits and four decimals stay inside 64 bits; counting stops at the first
    // digit too many.
    std::int64_t raw = 0;
    int digits = 0;
    for (; p < end && digit(*p) && digits < 14; ++p, ++digits)
        raw = raw * 10 + (*p - '0');
    if (digits < 1)
        return false;
    int places = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && digit(*p) && places < 4; ++p, ++places)
            raw = raw * 10 + (*p - '0');
        if (places < 1)
            return false;
    }
    // A fifteenth whole digit or a fifth decimal stops the loops early and fails here.
    if (p != end)
        return false;
    for (; places < 4; ++places)
        raw *= 10;
    out = Currency::fromRaw(negative ? -raw : raw);
    return true;
}

// Maps a parameter to what the driver binds; unassigned and null bind as an invalid QVariant.
QVariant bindValue(const TParam& param, TDriverKind kind) {
    const TVariant& v = param.Value;
    switch (v.type()) {
    case VarType::Unassigned:
    case VarType::Null:
        return QVariant();
    case VarType::String: {
        // A null QString binds NULL; an empty text stays an empty text.
        const QString s = v.toString();
        return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(wholeCharacters(s));
    }
    case VarType::Integer:
        return QVariant(static_cast<qlonglong>(v.toInt64()));
    case VarType::Float:
        return v.toDouble();
    case VarType::Currency:
        // SQLite keeps money as REAL and binds a double; other drivers get the exact decimal text.
        if (kind == TDriverKind::Sqlite)
            return v.toDouble();
        return v.toCurrency().toString();
    case VarType::Boolean:
        // Booleans bind as the integers 1 or 0.
        return QVariant(v.toBool() ? 1 : 0);
    case VarType::Bytes:
        return v.toBytes();
    case VarType::DateTime: {
        const TDateTime dt = v.toDateTime();
        if (IsStringFieldType(param.DataType))
            return v.toString();
        TFieldType t = param.DataType;
        if (!IsDateTimeFieldType(t))
            t = isWholeDay(dt) ? ftDate : ftDateTime;
        // For SQLite a date writes the date alone, a time the time alone, and a date-time both.
        if (kind == TDriverKind::Sqlite)
            return storedDateTimeText(dt, t != ftTime, t != ftDate);
        if (t == ftDate)
            return toQDate(dt);
        if (t == ftTime)
            return toQTime(dt);
        return toQDateTime(dt);
    }
    }
    return QVariant();
}

namespace {

// Whether any code unit is a surrogate, tested a block at a time without a branch per unit (the
// compiler makes vector code of it).
bool anySurrogate(const char16_t* units, qsizetype n) {
    // The mask keeps the top five bits, which equal 0xD800 exactly for 0xD800 to 0xDFFF, so one
    // test covers high and low surrogates.
    constexpr qsizetype kBlock = 32;
    const auto surrogates = [units](qsizetype from, qsizetype to) {
        unsigned any = 0;
        for (qsizetype i = from; i < to; ++i)
            any |= (units[i] & 0xF800u) == 0xD800u;
        return any != 0;
    };
    qsizetype at = 0;
    for (; at + kBlock <= n; at += kBlock)
        if (surrogates(at, at + kBlock))
            return true;
    // The units after the last full block are tested on their own.
    return surrogates(at, n);
}

} // namespace

// Replaces each lone surrogate with U+FFFD and keeps valid pairs; text without any surrogate is
// returned without a copy.
QString wholeCharacters(const QString& text) {
    const auto* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    if (!anySurrogate(units, n))
        return text;
    QString out;
    char16_t* to = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        // A high surrogate followed by a low one is a pair; a low one first, or a high one at the
        // end, is lone.
        if (c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i; // a pair
            continue;
        }
        if (!to) {
            out = text;
            to = reinterpret_cast<char16_t*>(out.data()); // detached: the copy is changed
        }
        // The copy has the same length, so index i addresses the same unit in it.
        to[i] = 0xFFFD;
    }
    return to ? out : text;
}

// Replaces each ":NAME" in code with "?", appending the names in order with repeats and, when
// asked, each parameter's start and length in the original text. Example: "a = :x OR b = :x" gives
// "a = ? OR b = ?" and names x, x.
QString positionalSql(const QString& sql, QStringList& names, QList<ParamSpan>* spans) {
    QString out;
    qsizetype copied = 0;
    forEachParameter(sql, [&](qsizetype start, qsizetype length, const QString& name) {
        // copied stays 0 until the first parameter, since every parameter is at least two
        // characters long.
        if (copied == 0)
            out.reserve(sql.size());
        out += QStringView(sql).mid(copied, start - copied);
        out += u'?';
        copied = start + length;
        names.append(name);
        if (spans)
            spans->append({start, length});
    });
    if (copied == 0)
        return sql; // no parameter: the text itself
    out += QStringView(sql).mid(copied);
    return out;
}

// Unlike positionalSql, each name is listed once, at its first place; names differing only in case
// count as one and keep the first spelling.
QStringList parameterNames(const QString& sql) {
    QStringList names;
    forEachParameter(sql, [&](qsizetype, qsizetype, const QString& name) {
        for (const QString& n : names)
            if (SameText(n, name))
                return;
        names.append(name);
    });
    return names;
}

} // namespace sqlimpl
} // namespace zv
