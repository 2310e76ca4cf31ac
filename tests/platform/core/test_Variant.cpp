/*
 * Tests TVariant, a tagged value with Unassigned, Null, String, Integer, Float, Currency, Boolean,
 * Bytes and DateTime kinds. The tests cover how the constructors pick a kind, how each conversion
 * succeeds or throws, how == compares across kinds, and how values cross to and from QVariant with
 * those kinds preserved.
 */
#include "QtPrint.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

#include <QByteArray>
#include <QVariant>
#include <gtest/gtest.h>

using namespace zv;

namespace {

// Default construction, Null() and an empty string give three distinct kinds that never compare
// equal. Both Unassigned and Null convert without throwing to empty text, zero, false or empty
// bytes.
TEST(Variant, KeepsUnassignedNullAndEmptyStringApart) {
    const TVariant unassigned;
    const TVariant null = TVariant::Null();
    const TVariant empty(QString{});
    EXPECT_EQ(unassigned.type(), VarType::Unassigned);
    EXPECT_EQ(null.type(), VarType::Null);
    EXPECT_EQ(empty.type(), VarType::String);
    EXPECT_TRUE(unassigned.isUnassigned());
    EXPECT_FALSE(unassigned.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.isNullOrUnassigned());
    EXPECT_FALSE(empty.isNullOrUnassigned());
    EXPECT_FALSE(unassigned == null);
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(null == TVariant::Null());
    EXPECT_TRUE(unassigned == TVariant());
    for (const TVariant& v : {unassigned, null}) {
        EXPECT_EQ(v.toString(), QString());
        EXPECT_EQ(v.toInt(), 0);
        EXPECT_EQ(v.toDouble(), 0);
        EXPECT_EQ(v.toCurrency().raw(), 0);
        EXPECT_FALSE(v.toBool());
        EXPECT_TRUE(v.toBytes().isEmpty());
    }
}

// A char16_t literal becomes a String like a narrow one, and an int64 stays an Integer. A DateTime
// needs fromDateTime, because a plain double is a Float.
TEST(Variant, ConstructorsPickTheKind) {
    EXPECT_EQ(TVariant("a").type(), VarType::String);
    EXPECT_EQ(TVariant(u"ก").type(), VarType::String);
    EXPECT_EQ(TVariant(u"ก").toString(), QStringLiteral("ก"));
    EXPECT_EQ(TVariant(1).type(), VarType::Integer);
    EXPECT_EQ(TVariant(std::int64_t(1) << 40).type(), VarType::Integer);
    EXPECT_EQ(TVariant(1.0).type(), VarType::Float);
    EXPECT_EQ(TVariant(Currency::fromInt(1)).type(), VarType::Currency);
    EXPECT_EQ(TVariant(true).type(), VarType::Boolean);
    EXPECT_EQ(TVariant(QByteArray("x")).type(), VarType::Bytes);
    EXPECT_EQ(TVariant::fromDateTime(36526).type(), VarType::DateTime);
}

struct ToIntCase {
    TVariant value;
    std::int64_t expected;
};

// Text, doubles and Currency all round the same way. Currency raw 25000 is 2.5 and gives 2, and
// raw -35001 is -3.5001 and gives -4. true converts to -1.
TEST(Variant, ToIntConvertsAsThePlatform) {
    const ToIntCase cases[] = {
        {TVariant("12"), 12},
        {TVariant(" 12 "), 12},
        {TVariant("-7"), -7},
        {TVariant("12.5"), 12}, // half to even
        {TVariant("13.5"), 14},
        {TVariant(2.5), 2},
        {TVariant(3.5), 4},
        {TVariant(-2.5), -2},
        {TVariant(Currency::fromRaw(25000)), 2},
        {TVariant(Currency::fromRaw(35000)), 4},
        {TVariant(Currency::fromRaw(-35001)), -4},
        {TVariant(true), -1},
        {TVariant(false), 0},
        {TVariant(std::int64_t(1) << 40), std::int64_t(1) << 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toInt64(), c.expected) << c.value.toString().toStdString();
}

// Non-numeric text, empty text included, throws from every numeric, boolean and date conversion.
// toInt also throws for an Integer too wide for 32 bits. The expected message names Int64 even for
// a toInt call.
TEST(Variant, TextThatIsNoNumberThrows) {
    const TVariant abc("abc");
    EXPECT_THROW(abc.toInt(), EConvertError);
    EXPECT_THROW(abc.toInt64(), EConvertError);
    EXPECT_THROW(abc.toDouble(), EConvertError);
    EXPECT_THROW(abc.toCurrency(), EConvertError);
    EXPECT_THROW(abc.toBool(), EConvertError);
    EXPECT_THROW(abc.toDateTime(), EConvertError);
    EXPECT_THROW(TVariant("").toInt(), EConvertError);
    EXPECT_THROW(TVariant(std::int64_t(1) << 40).toInt(), EConvertError);
    try {
        abc.toInt();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Could not convert variant of type (String) into type (Int64)"));
    }
}

struct ToStringCase {
    TVariant value;
    const char* text;
};

// Floats print up to 15 significant digits, and booleans print as True or False. A DateTime with
// no fraction prints only the date, and with a fraction it adds the time.
TEST(Variant, ToString) {
    const ToStringCase cases[] = {
        {TVariant(42), "42"},
        {TVariant(-1.5), "-1.5"},
        {TVariant(0.1), "0.1"},
        {TVariant(1.0 / 3), "0.333333333333333"},
        {TVariant(Currency::fromRaw(125000)), "12.5"},
        {TVariant(true), "True"},
        {TVariant(false), "False"},
        {TVariant::fromDateTime(36526), "01/01/2000"},
        {TVariant::fromDateTime(36526.5), "01/01/2000 12:00:00"},
        {TVariant(QByteArray("abc")), "abc"},
        {TVariant(QStringLiteral("ภาษี")), "ภาษี"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toString(), QString::fromUtf8(c.text));
}

// toCurrency rounds to four decimals. toBool takes true or false words in any case, and numeric
// text such as "2" counts as true. Date text is parsed with the short date format, and a Float
// keeps its number as a DateTime.
TEST(Variant, OtherConversions) {
    EXPECT_EQ(TVariant("1.23456").toCurrency().raw(), 12346);
    EXPECT_EQ(TVariant(12).toCurrency().raw(), 120000);
    EXPECT_EQ(TVariant(1.5).toCurrency().raw(), 15000);
    EXPECT_DOUBLE_EQ(TVariant("2.25").toDouble(), 2.25);
    EXPECT_DOUBLE_EQ(TVariant(Currency::fromRaw(12345)).toDouble(), 1.2345);
    EXPECT_TRUE(TVariant("true").toBool());
    EXPECT_FALSE(TVariant("False").toBool());
    EXPECT_TRUE(TVariant("2").toBool());
    EXPECT_FALSE(TVariant(0.0).toBool());
    EXPECT_EQ(TVariant("05/03/2024").toDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(TVariant(36526.5).toDateTime(), 36526.5);
    EXPECT_EQ(TVariant("abc").toBytes(), QByteArray("abc"));
    EXPECT_EQ(TVariant(QByteArray("\x01\x02", 2)).toBytes(), QByteArray("\x01\x02", 2));
}

// Integer, Float and Currency compare by numeric value. A String, Boolean or DateTime never equals
// a number, even with the same value.
TEST(Variant, EqualityByKindAndValue) {
    EXPECT_TRUE(TVariant(2) == TVariant(2.0));
    EXPECT_TRUE(TVariant(2) == TVariant(Currency::fromInt(2)));
    EXPECT_TRUE(TVariant(1.5) == TVariant(Currency::fromRaw(15000)));
    EXPECT_FALSE(TVariant(2) == TVariant(Currency::fromRaw(20001)));
    EXPECT_FALSE(TVariant(2) == TVariant("2"));
    EXPECT_FALSE(TVariant(1) == TVariant(true));
    EXPECT_TRUE(TVariant("a") == TVariant(QStringLiteral("a")));
    EXPECT_FALSE(TVariant("a") == TVariant("A"));
    EXPECT_FALSE(TVariant::fromDateTime(2) == TVariant(2.0));
}

// Unassigned maps to an invalid QVariant, Null to a valid but null one, and an empty string to a
// valid non-null one. Coming back, a null QVariant of any type becomes Null, and an unsigned value
// becomes Integer. A QDate or QDateTime becomes DateTime and prints with or without a time part.
TEST(Variant, QVariantBoundary) {
    EXPECT_FALSE(TVariant().toQVariant().isValid());
    const QVariant null = TVariant::Null().toQVariant();
    EXPECT_TRUE(null.isValid());
    EXPECT_TRUE(null.isNull());
    const QVariant empty = TVariant(QString()).toQVariant();
    EXPECT_TRUE(empty.isValid());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_EQ(TVariant(std::int64_t(1) << 40).toQVariant().toLongLong(), std::int64_t(1) << 40);
    EXPECT_EQ(TVariant::fromDateTime(36526.5).toQVariant().toDateTime(),
              QDateTime(QDate(2000, 1, 1), QTime(12, 0)));

    const struct {
        QVariant q;
        VarType type;
        QString text;
    } cases[] = {
        {QVariant(), VarType::Unassigned, QString()},
        {QVariant(QMetaType::fromType<int>()), VarType::Null, QString()},
        {QVariant(QMetaType::fromType<QString>()), VarType::Null, QString()},
        {QVariant(QString()), VarType::String, QString()},
        {QVariant(QStringLiteral("x")), VarType::String, QStringLiteral("x")},
        {QVariant(qlonglong(-5)), VarType::Integer, QStringLiteral("-5")},
        {QVariant(7u), VarType::Integer, QStringLiteral("7")},
        {QVariant(2.5), VarType::Float, QStringLiteral("2.5")},
        {QVariant(true), VarType::Boolean, QStringLiteral("True")},
        {QVariant(QDate(2024, 3, 5)), VarType::DateTime, QStringLiteral("05/03/2024")},
        {QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 0))), VarType::DateTime,
         QStringLiteral("05/03/2024 08:00:00")},
        {QVariant(QByteArray("ab")), VarType::Bytes, QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        const TVariant v = TVariant::fromQVariant(c.q);
        EXPECT_EQ(v.type(), c.type) << c.q.typeName();
        EXPECT_EQ(v.toString(), c.text) << c.q.typeName();
    }
}

} // namespace

namespace {

// Wider, unsigned and shorter integer types are all stored as Integer. The unsigned 4000000000u
// keeps its value instead of wrapping negative.
TEST(Variant, OtherIntegerTypesAreIntegers) {
    const qlonglong big = 1LL << 50;
    const qsizetype size = 12;
    const unsigned u = 4000000000u;
    const TVariant values[] = {TVariant(big), TVariant(size), TVariant(u), TVariant(short(-3))};
    const std::int64_t expected[] = {1LL << 50, 12, 4000000000LL, -3};
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(values[i].type(), VarType::Integer) << i;
        EXPECT_EQ(values[i].toInt64(), expected[i]) << i;
    }
}

} // namespace
