/*
 * Implements TVariant, a tagged value whose m_type decides which alternative of m_v is read.
 * DateTime lives in the double alternative, so only the tag separates a date from a float. Each
 * conversion switches on the tag, parses strings through the SysUtils routines, and throws
 * EConvertError naming both types when a value will not convert. Unassigned and Null become zero,
 * empty or false, and booleans become −1 and 0. Equality compares different numeric kinds by
 * value, and the QVariant bridge maps tags to and from Qt meta types.
 */
#include "platform/core/Variant.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <cmath>
#include <limits>

namespace zv {

namespace {

// These names appear in conversion error texts: Integer is reported as Int64 and DateTime as Date.
QString typeName(VarType t) {
    switch (t) {
    case VarType::Unassigned:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::String:
        return QStringLiteral("String");
    case VarType::Integer:
        return QStringLiteral("Int64");
    case VarType::Float:
        return QStringLiteral("Double");
    case VarType::Currency:
        return QStringLiteral("Currency");
    case VarType::Boolean:
        return QStringLiteral("Boolean");
    case VarType::DateTime:
        return QStringLiteral("Date");
    case VarType::Bytes:
        return QStringLiteral("Array Byte");
    }
    return {};
}

[[noreturn]] void castError(VarType from, const QString& to) {
    throw EConvertError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(typeName(from), to));
}

// Round half to even, as the platform rounded a float into an integer.
std::int64_t roundToInt64(double d, VarType from) {
    // Under the default round-to-nearest mode, ties go to even: 2.5 gives 2 and 3.5 gives 4. The
    // bounds keep the cast defined, with 2^63 exactly representable as a double, and the isfinite
    // test rejects NaN and infinities.
    const double r = std::nearbyint(d);
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        castError(from, QStringLiteral("Int64"));
    return static_cast<std::int64_t>(r);
}

// Integer division truncates toward zero, so q is the integer part and r takes the sign of raw.
// Comparing |r|·2 with Scale (S) then rounds half to even. For example, raw 2.5·S gives q 2, a tie
// with q even, so 2, and raw −3.5·S gives q −3, a tie with q odd, so −4.
std::int64_t currencyToInt64(Currency c) {
    std::int64_t q = c.raw() / Currency::Scale;
    std::int64_t r = c.raw() % Currency::Scale;
    if (r < 0)
        r = -r;
    if (r * 2 > Currency::Scale || (r * 2 == Currency::Scale && q % 2 != 0))
        q += c.raw() < 0 ? -1 : 1;
    return q;
}

bool isNumeric(VarType t) {
    return t == VarType::Integer || t == VarType::Float || t == VarType::Currency;
}

} // namespace

TVariant TVariant::Null() {
    TVariant v;
    v.m_type = VarType::Null;
    return v;
}

TVariant::TVariant(const QString& s) : m_type(VarType::String), m_v(s) {}
TVariant::TVariant(const char* utf8) : m_type(VarType::String), m_v(QString::fromUtf8(utf8)) {}
TVariant::TVariant(const char16_t* s) : m_type(VarType::String), m_v(QString::fromUtf16(s)) {}
TVariant::TVariant(int i) : m_type(VarType::Integer), m_v(static_cast<std::int64_t>(i)) {}
TVariant::TVariant(std::int64_t i) : m_type(VarType::Integer), m_v(i) {}
TVariant::TVariant(double d) : m_type(VarType::Float), m_v(d) {}
TVariant::TVariant(Currency c) : m_type(VarType::Currency), m_v(c) {}
TVariant::TVariant(bool b) : m_type(VarType::Boolean), m_v(b) {}
TVariant::TVariant(const QByteArray& bytes) : m_type(VarType::Bytes), m_v(bytes) {}

// Built through the double constructor and then retagged, which is why Float and DateTime are both
// read with std::get<double>.
TVariant TVariant::fromDateTime(TDateTime dt) {
    TVariant v(dt);
    v.m_type = VarType::DateTime;
    return v;
}

// Unassigned and Null give an empty string, and Bytes are decoded as UTF-8.
QString TVariant::toString() const {
    switch (m_type) {
    case VarType::Unassigned:
    case VarType::Null:
        return {};
    case VarType::String:
        return std::get<QString>(m_v);
    case VarType::Integer:
        return IntToStr(std::get<std::int64_t>(m_v));
    case VarType::Float:
        return FloatToStr(std::get<double>(m_v));
    case VarType::Currency:
        return CurrToStr(std::get<Currency>(m_v));
    case VarType::Boolean:
        return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::DateTime:
        return DateTimeToStr(std::get<double>(m_v));
    case VarType::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(m_v));
    }
    return {};
}

// A string is tried first as an integer, hex prefixes included, then as a float rounded half to
// even, so "2.5" gives 2 and "1e3" gives 1000. castError never returns, so the String case does
// not fall into the Integer case.
std::int64_t TVariant::toInt64() const {
    switch (m_type) {
    case VarType::Unassigned:
    case VarType::Null:
        return 0;
    case VarType::String: {
        const QString& s = std::get<QString>(m_v);
        std::int64_t i = 0;
        if (TryStrToInt64(s, i))
            return i;
        double d = 0;
        if (TryStrToFloat(s, d))
            return roundToInt64(d, m_type);
        castError(m_type, QStringLiteral("Int64"));
    }
    case VarType::Integer:
        return std::get<std::int64_t>(m_v);
    case VarType::Float:
    case VarType::DateTime:
        return roundToInt64(std::get<double>(m_v), m_type);
    case VarType::Currency:
        return currencyToInt64(std::get<Currency>(m_v));
    case VarType::Boolean:
        return std::get<bool>(m_v) ? -1 : 0;
    case VarType::Bytes:
        castError(m_type, QStringLiteral("Int64"));
    }
    return 0;
}

// Values outside the int range throw with "Integer" as the target, after any error from toInt64
// itself.
int TVariant::toInt() const {
    const std::int64_t i = toInt64();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        castError(m_type, QStringLiteral("Integer"));
    return static_cast<int>(i);
}

double TVariant::toDouble() const {
    switch (m_type) {
    case VarType::Unassigned:
    case VarType::Null:
        return 0;
    case VarType::String: {
        double d = 0;
        if (!TryStrToFloat(std::get<QString>(m_v), d))
            castError(m_type, QStringLiteral("Double"));
        return d;
    }
    case VarType::Integer:
        // An Integer above 2^53 in magnitude becomes the nearest double.
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case VarType::Float:
    case VarType::DateTime:
        return std::get<double>(m_v);
    case VarType::Currency:
        return std::get<Currency>(m_v).toDouble();
    case VarType::Boolean:
        return std::get<bool>(m_v) ? -1 : 0;
    case VarType::Bytes:
        castError(m_type, QStringLiteral("Double"));
    }
    return 0;
}

Currency TVariant::toCurrency() const {
    switch (m_type) {
    case VarType::Unassigned:
    case VarType::Null:
        return {};
    case VarType::String: {
        Currency c;
        if (!TryStrToCurr(std::get<QString>(m_v), c))
            castError(m_type, QStringLiteral("Currency"));
        return c;
    }
    case VarType::Integer: {
        const std::int64_t i = std::get<std::int64_t>(m_v);
        // The limits are divided by Scale so that i·Scale cannot overflow before
        // Currency::fromInt.
        if (i > std::numeric_limits<std::int64_t>::max() / Currency::Scale ||
            i < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
            castError(m_type, QStringLiteral("Currency"));
        return Currency::fromInt(i);
    }
    case VarType::Float:
    case VarType::DateTime:
        // An error from fromDouble is thrown again with the variant's own type names, and
        // castError not returning keeps control out of the Currency case.
        try {
            return Currency::fromDouble(std::get<double>(m_v));
        } catch (const EConvertError&) {
            castError(m_type, QStringLiteral("Currency"));
        }
    case VarType::Currency:
        return std::get<Currency>(m_v);
    case VarType::Boolean:
        return Currency::fromInt(std::get<bool>(m_v) ? -1 : 0);
    case VarType::Bytes:
        castError(m_type, QStringLiteral("Currency"));
    }
    return {};
}

// After trimming, "True" and "False" match in any ASCII case, and any other number counts as true
// when nonzero. For example, "0.0" gives false and "yes" throws.
bool TVariant::toBool() const {
    switch (m_type) {
    case VarType::Unassigned:
    case VarType::Null:
        return false;
    case VarType::String: {
        const QString s = Trim(std::get<QString>(m_v));
        if (SameText(s, QStringLiteral("True")))
            return true;
        if (SameText(s, QStringLiteral("False")))
            return false;
        double d = 0;
        if (TryStrToFloat(s, d))
            return d != 0;
        castError(m_type, QStringLiteral("Boolean"));
    }
    case VarType::Integer:
        return std::get<std::int64_t>(m_v) != 0;
    case VarType::Float:
    case VarType::DateTime:
        return std::get<double>(m_v) != 0;
    case VarType::Currency:
        return std::get<Currency>(m_v).raw() != 0;
    case VarType::Boolean:
        return std::get<bool>(m_v);
    case VarType::Bytes:
        castError(m_type, QStringLiteral("Boolean"));
    }
    return false;
}

TDateTime TVariant::toDateTime() const {
    switch (m_type) {
    case VarType::String: {
        TDateTime dt = 0;
        if (!TryStrToDateTime(std::get<QString>(m_v), dt))
            castError(m_type, QStringLiteral("Date"));
        return dt;
    }
    case VarType::Float:
    case VarType::DateTime:
        return std::get<double>(m_v);
    case VarType::Bytes:
        castError(m_type, QStringLiteral("Date"));
    default:
        return toDouble();
    }
}

// Types other than Bytes give their toString text encoded as UTF-8.
QByteArray TVariant::toBytes() const {
    switch (m_type) {
    case VarType::Unassigned:
    case VarType::Null:
        return {};
    case VarType::Bytes:
        return std::get<QByteArray>(m_v);
    default:
        return toString().toUtf8();
    }
}

bool TVariant::operator==(const TVariant& o) const {
    // Float against any other numeric kind compares as doubles.
    if (isNumeric(m_type) && isNumeric(o.m_type) && m_type != o.m_type) {
        if (m_type == VarType::Float || o.m_type == VarType::Float)
            return toDouble() == o.toDouble();
        // Integer against Currency, exactly.
        const auto scaled = [](const TVariant& v) -> __int128 {
            // The integer is scaled by Currency::Scale in 128 bits, so the comparison neither
            // overflows nor rounds.
            return v.m_type == VarType::Currency ? __int128(std::get<Currency>(v.m_v).raw())
                                                 : __int128(std::get<std::int64_t>(v.m_v)) * Currency::Scale;
        };
        return scaled(*this) == scaled(o);
    }
    // Different non-numeric tags are never equal, so a DateTime and a Float holding the same
    // number compare unequal.
    if (m_type != o.m_type)
        return false;
    return m_v == o.m_v;
}

QVariant TVariant::toQVariant() const {
    switch (m_type) {
    case VarType::Unassigned:
        return {};
    case VarType::Null:
        // Null becomes a valid QVariant of QString type holding no string, unlike Unassigned,
        // which becomes an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    case VarType::String:
        return std::get<QString>(m_v);
    case VarType::Integer:
        return QVariant::fromValue(static_cast<qlonglong>(std::get<std::int64_t>(m_v)));
    case VarType::Float:
        return std::get<double>(m_v);
    case VarType::Currency:
        // Currency leaves as a double, so its exact integer form does not carry over.
        return std::get<Currency>(m_v).toDouble();
    case VarType::Boolean:
        return std::get<bool>(m_v);
    case VarType::DateTime:
        return toQDateTime(std::get<double>(m_v));
    case VarType::Bytes:
        return std::get<QByteArray>(m_v);
    }
    return {};
}

TVariant TVariant::fromQVariant(const QVariant& v) {
    // Invalid and null are checked before the type, so a null QVariant of any type becomes Null.
    if (!v.isValid())
        return {};
    if (v.isNull())
        return Null();
    switch (v.typeId()) {
    case QMetaType::QString:
        return TVariant(v.toString());
    case QMetaType::QChar:
        return TVariant(QString(v.toChar()));
    case QMetaType::Bool:
        return TVariant(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TVariant(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Unsigned values above the int64 maximum become Float rather than wrapping to negative
        // numbers.
        if (u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
            return TVariant(static_cast<double>(u));
        return TVariant(static_cast<std::int64_t>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return TVariant(v.toDouble());
    case QMetaType::QDate:
        return fromDateTime(fromQDate(v.toDate()));
    case QMetaType::QTime:
        return fromDateTime(fromQTime(v.toTime()));
    case QMetaType::QDateTime:
        return fromDateTime(fromQDateTime(v.toDateTime()));
    case QMetaType::QByteArray:
        return TVariant(v.toByteArray());
    // Any other type is kept as QVariant's string conversion of it, which may be empty.
    default:
        return TVariant(v.toString());
    }
}

} // namespace zv
