/*
 * Turns dataset variants into plain values with fixed defaults, formats and rounds numbers, splits
 * delimited texts, clears menus and scrambles texts. The routines are independent: GetLeftWordCSV
 * builds on GetLeftWord, and the numeric ones share isNumericKind, which accepts integer, floating
 * and currency variants only.
 */
#include "share/UZuvelMsc.h"

#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZString.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <cmath>

namespace {

// Key of CryptDBA; every scrambled text is written and read with it.
constexpr int CryptKey = 0xA5;

// Booleans, strings and dates count as not numeric, so Var2Integer gives 0 and ShowAsFloat shows
// 0.00 for them.
bool isNumericKind(const zv::TVariant& value) {
    switch (value.type()) {
    case zv::VarType::Integer:
    case zv::VarType::Float:
    case zv::VarType::Currency:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Empty(const zv::TVariant& value) {
    return TZuvelString::Empty(value);
}

// Only a blank text is replaced; a text such as "abc" is returned as it is.
zv::TVariant NullIsZero(const zv::TVariant& value) {
    if (value.isNullOrUnassigned())
        return zv::TVariant(0);
    if (value.type() == zv::VarType::String && zv::Trim(value.toString()).isEmpty())
        return zv::TVariant(0);
    return value;
}

// A conversion that throws zv::Exception, as the text "abc" can, also gives def.
double NullAsDefault(const zv::TVariant& value, double def) {
    if (value.isNullOrUnassigned())
        return def;
    if (value.type() == zv::VarType::String && zv::Trim(value.toString()).isEmpty())
        return def;
    try {
        return value.toDouble();
    } catch (const zv::Exception&) {
        return def;
    }
}

QString Var2String(const zv::TVariant& value) {
    if (value.isNull())
        return {};
    if (value.type() == zv::VarType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return zv::Trim(value.toString());
}

std::int32_t Var2Integer(const zv::TVariant& value) {
    if (!isNumericKind(value))
        return 0;
    try {
        return value.toInt();
    } catch (const zv::Exception&) {
        return 0;
    }
}

// Goes through the value's text, so any kind whose text parses as an amount converts.
zv::Currency Var2Currency(const zv::TVariant& value) {
    if (value.isNull())
        return {};
    zv::Currency amount;
    if (!zv::TryStrToCurr(value.toString(), amount))
        return {};
    return amount;
}

zv::TDateTime Var2Date(const zv::TVariant& value) {
    if (value.isNull())
        return zv::Date();
    return value.toDateTime();
}

// Seconds and milliseconds are dropped: 10:37:45.500 gives 10:37.
zv::TDateTime Var2Time(const zv::TVariant& value) {
    if (value.isNull())
        return 0.0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    zv::DecodeTime(value.toDateTime(), hour, minute, second, msec);
    return zv::EncodeTime(hour, minute, 0, 0);
}

// With a = 7 and b = 2, trunc(3.5) = 3 and 6 < 7, so the result is 4. With a = -7, trunc gives -3
// and -6 is not below -7, so the result is -3.
std::int64_t Round_Up(double a, double b) {
    if (b == 0.0)
        return 0;
    auto n = static_cast<std::int64_t>(std::trunc(a / b));
    if (static_cast<double>(n) * b < a)
        ++n;
    return n;
}

// The width serves as both field width and precision: 42 with width 5 builds "%5.5d" and gives
// "00042".
QString Int2StrWZero(std::int32_t value, std::int32_t width) {
    const QString w = QString::number(width);
    return zv::Format(QStringLiteral("%") + w + QStringLiteral(".") + w + QStringLiteral("d"), {value});
}

QString ShowAsFloat(const zv::TVariant& value) {
    const QString pattern = QStringLiteral("###,###,###,##0.00");
    if (value.type() == zv::VarType::Currency)
        return zv::FormatCurr(pattern, value.toCurrency());
    if (isNumericKind(value))
        return zv::FormatFloat(pattern, value.toDouble());
    return zv::FormatFloat(pattern, 0.0);
}

QString NumToFixStr(double value) {
    return zv::Format(QStringLiteral("%20.8f"), {value});
}

// For "12.345" the dot is at 2 and the size is 6, so the result is 3.
std::int32_t GetDecLen(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? 0 : static_cast<std::int32_t>(text.size() - dot - 1);
}

// For "a, b ,c", n = 2 picks index 1 and gives "b".
QString GetParameters(const QString& text, std::int32_t n) {
    const QStringList items = text.split(u',');
    const qsizetype index = n < 2 ? 0 : n - 1;
    if (index >= items.size())
        return {};
    return zv::Trim(items.at(index));
}

QString GetLeftWord(QString& text, QChar separator) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        const QString word = zv::Trim(text);
        text.clear();
        return word;
    }
    const QString word = zv::Trim(text.left(at));
    text.remove(0, at + 1);
    return word;
}

// For "\"a,b\",c" the opening quote is removed, "a,b" is taken up to the closing quote, the second
// call drops the empty rest before the comma, and text becomes "c".
QString GetLeftWordCSV(QString& text, QChar separator) {
    text = zv::Trim(text);
    if (text.isEmpty())
        return {};
    if (text.startsWith(u'"')) {
        text.remove(0, 1);
        const QString word = GetLeftWord(text, u'"');
        GetLeftWord(text, separator); // the rest of the field is dropped
        return word;
    }
    return GetLeftWord(text, separator);
}

void ThaiAscii(QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() < 32)
            text[i] = u' ';
    }
}

// With first = -2 and last = 5 on three values, positions 0 to 2 are filled.
void AfillDouble(std::span<zv::Currency> values, zv::Currency value, std::int16_t first, std::int16_t last) {
    for (int i = std::max<int>(first, 0); i <= last && i < static_cast<int>(values.size()); ++i)
        values[static_cast<std::size_t>(i)] = value;
}

// Loops over a copy of the action list, because removeAction changes the menu's own list during
// the loop.
void ClearMenuItem(QMenu* menu) {
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
        menu->removeAction(item);
        QMenu* sub = item->menu();
        if (sub)
            ClearMenuItem(sub);
        if (item->parent() == menu)
            delete item;
        if (sub && sub->parent() == menu)
            delete sub; // also frees its own menu action
    }
}

// encodeChar gives a negative code for characters outside code page 874. The XOR stays within one
// byte, so each scrambled code decodes to a character again.
QString CryptDBA(const QString& text) {
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const int code = zv::cp874::encodeChar(result.at(i));
        if (code >= 0)
            result[i] = zv::cp874::decodeByte(static_cast<unsigned char>(code ^ CryptKey));
    }
    return result;
}
