#pragma once
// TVariant: the platform's variant, keeping unassigned, null and the empty string apart.

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace zv {

enum class VarType { Unassigned, Null, String, Integer, Float, Currency, Boolean, DateTime, Bytes };

class TVariant {
public:
    TVariant() = default; // unassigned
    static TVariant Null();
    TVariant(const QString& s);
    TVariant(const char* utf8);
    TVariant(const char16_t* s);
    TVariant(int i);
    TVariant(std::int64_t i);
    // Other integer types (qlonglong, qsizetype, unsigned...) are Integer too.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> &&
             !std::is_same_v<T, std::int64_t> && !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> &&
             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>)
        TVariant(T i)
        : TVariant(static_cast<std::int64_t>(i)) {}
    TVariant(double d);
    TVariant(Currency c);
    TVariant(bool b);
    TVariant(const QByteArray& bytes);
    static TVariant fromDateTime(TDateTime dt);

    VarType type() const { return m_type; }
    bool isUnassigned() const { return m_type == VarType::Unassigned; }
    bool isNull() const { return m_type == VarType::Null; }
    // Null or unassigned.
    bool isNullOrUnassigned() const { return m_type == VarType::Unassigned || m_type == VarType::Null; }

    // Conversions as the platform made them. Null and unassigned give "" / 0 / false;
    // a text that does not convert to a number throws EConvertError. Floats and money become
    // integers rounded half to even; true is -1 as a number and "True" as text.
    QString toString() const;
    std::int64_t toInt64() const;
    int toInt() const;
    double toDouble() const;
    Currency toCurrency() const;
    bool toBool() const;
    TDateTime toDateTime() const;
    QByteArray toBytes() const;

    // Equality by kind and value; numbers of different kinds compare by value.
    bool operator==(const TVariant& o) const;

    // Boundary with Qt: invalid QVariant ↔ unassigned, null QVariant ↔ null,
    // QDate/QDateTime/QTime ↔ DateTime (out as QDateTime); Currency goes out as a double.
    QVariant toQVariant() const;
    static TVariant fromQVariant(const QVariant& v);

private:
    VarType m_type = VarType::Unassigned;
    std::variant<std::monostate, QString, std::int64_t, double, Currency, bool, QByteArray> m_v;
};

} // namespace zv
