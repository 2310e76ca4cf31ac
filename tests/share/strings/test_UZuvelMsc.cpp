/*
 * Tests the general helpers in UZuvelMsc. The TVariant helpers are checked for how they treat
 * null, unassigned and blank-text values, and for which value kinds each converter accepts.
 * Rounding, number formatting and field splitting are checked with small tables. The remaining
 * tests cover in-place text and array edits, menu clearing and the CryptDBA scramble, which undoes
 * itself when applied twice. The date test installs a FixedClock and clears it again before going
 * on.
 */
#include "share/UZuvelMsc.h"

#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"

#include <QMenu>
#include <QPointer>
#include <array>
#include <gtest/gtest.h>

using zv::Currency;
using zv::TVariant;

namespace {

// Only ordinary blanks count as empty: "0" is content, and so is a lone non-breaking space.
TEST(UZuvelMsc, EmptyAgreesWithTheStringUnit) {
    EXPECT_TRUE(Empty(TVariant::Null()));
    EXPECT_TRUE(Empty(TVariant()));
    EXPECT_TRUE(Empty(TVariant(QStringLiteral("   "))));
    EXPECT_FALSE(Empty(TVariant(QStringLiteral("0"))));
    EXPECT_FALSE(Empty(TVariant(QStringLiteral("\u00A0"))));
}

// NullIsZero turns unassigned, null and blank text into integer 0. It returns every other value as
// it was, keeping its type, so " 12 " stays untrimmed text.
TEST(UZuvelMsc, NullIsZero) {
    struct Case {
        const char* name;
        TVariant value, expected;
    };
    const Case cases[] = {
        {"unassigned", TVariant(), TVariant(0)},
        {"null", TVariant::Null(), TVariant(0)},
        {"blank text", TVariant(QStringLiteral("  ")), TVariant(0)},
        {"text kept", TVariant(QStringLiteral(" 12 ")), TVariant(QStringLiteral(" 12 "))},
        {"number kept", TVariant(2.5), TVariant(2.5)},
    };
    for (const Case& c : cases) {
        const TVariant result = NullIsZero(c.value);
        // The type is compared as well, so a double or text zero would not pass for the integer 0.
        EXPECT_EQ(result.type(), c.expected.type()) << c.name;
        EXPECT_TRUE(result == c.expected) << c.name;
    }
}

// Null, blank and non-numeric text give the default. Currency raw 12345 gives 1.2345, so a
// currency unit is 10000 raw steps.
TEST(UZuvelMsc, NullAsDefault) {
    struct Case {
        const char* name;
        TVariant value;
        double expected;
    };
    const Case cases[] = {
        {"unassigned", TVariant(), 5.0},
        {"null", TVariant::Null(), 5.0},
        {"blank text", TVariant(QStringLiteral(" ")), 5.0},
        {"not a number", TVariant(QStringLiteral("x")), 5.0},
        {"number text", TVariant(QStringLiteral("2.25")), 2.25},
        {"integer", TVariant(7), 7.0},
        {"currency", TVariant(Currency::fromRaw(12345)), 1.2345},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NullAsDefault(c.value, 5.0), c.expected) << c.name;
}

// Var2Integer accepts only numeric kinds, so the text "42" and a boolean give 0. Var2Currency
// parses text, so "1234.5" becomes raw 1234.5 × 10000 = 12345000. Text that does not parse, and
// null, give a zero currency.
TEST(UZuvelMsc, VariantConversions) {
    EXPECT_EQ(Var2String(TVariant::Null()), QString());
    EXPECT_EQ(Var2String(TVariant(true)), QStringLiteral("True"));
    EXPECT_EQ(Var2String(TVariant(false)), QStringLiteral("False"));
    EXPECT_EQ(Var2String(TVariant(QStringLiteral("  ชื่อ  "))), QStringLiteral("ชื่อ"));
    EXPECT_EQ(Var2String(TVariant(42)), QStringLiteral("42"));

    EXPECT_EQ(Var2Integer(TVariant(42)), 42);
    EXPECT_EQ(Var2Integer(TVariant(3.0)), 3);
    EXPECT_EQ(Var2Integer(TVariant(Currency::fromInt(9))), 9);
    EXPECT_EQ(Var2Integer(TVariant(QStringLiteral("42"))), 0); // a text is not a number kind
    EXPECT_EQ(Var2Integer(TVariant(true)), 0);
    EXPECT_EQ(Var2Integer(TVariant::Null()), 0);

    EXPECT_EQ(Var2Currency(TVariant(QStringLiteral("1234.5"))), Currency::fromRaw(12345000));
    EXPECT_EQ(Var2Currency(TVariant(2)), Currency::fromInt(2));
    EXPECT_EQ(Var2Currency(TVariant(QStringLiteral("abc"))), Currency());
    EXPECT_EQ(Var2Currency(TVariant::Null()), Currency());
}

// Var2Date of null is today's date from the clock with no time part, while a date-time passes
// through with its time. Var2Time drops the date and the seconds, so 14:35:50 becomes 14:35:00,
// and it gives 0 for null.
TEST(UZuvelMsc, DatesAndTimes) {
    const zv::TDateTime at = zv::EncodeDate(2024, 2, 29) + zv::EncodeTime(14, 35, 50, 0);
    zv::setClock(std::make_shared<zv::FixedClock>(at));
    EXPECT_DOUBLE_EQ(Var2Date(TVariant::Null()), zv::EncodeDate(2024, 2, 29));
    zv::setClock(nullptr);

    const zv::TDateTime other = zv::EncodeDate(2001, 7, 3) + zv::EncodeTime(14, 35, 50, 0);
    EXPECT_DOUBLE_EQ(Var2Date(TVariant::fromDateTime(other)), other);
    EXPECT_DOUBLE_EQ(Var2Time(TVariant::fromDateTime(other)), zv::EncodeTime(14, 35, 0, 0));
    EXPECT_DOUBLE_EQ(Var2Time(TVariant::fromDateTime(at)), zv::EncodeTime(14, 35, 0, 0));
    EXPECT_DOUBLE_EQ(Var2Time(TVariant::Null()), 0.0);
}

// Round_Up is the ceiling of a / b, so 10 / 3 = 3.33 gives 4 and −10 / 3 = −3.33 gives −3. A zero
// divisor gives 0 instead of failing.
TEST(UZuvelMsc, RoundUp) {
    struct Case {
        double a, b;
        std::int64_t expected;
    };
    const Case cases[] = {
        {10, 3, 4}, {9, 3, 3}, {0, 3, 0}, {5, 0, 0}, {0.3, 0.1, 3}, {0.7, 0.1, 7}, {-10, 3, -3}, {1, 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round_Up(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// Several padding and formatting rules are checked. Int2StrWZero pads to the width but never cuts
// a longer number. ShowAsFloat rounds to two decimals with thousands separators, so raw −12345 =
// −1.2345 shows as −1.23, and text shows as 0.00, like null. NumToFixStr right-aligns eight
// decimals in 20 characters. GetDecLen counts everything after the first dot, so "1.2.3" gives 3.
TEST(UZuvelMsc, NumberTexts) {
    EXPECT_EQ(Int2StrWZero(7, 3), QStringLiteral("007"));
    EXPECT_EQ(Int2StrWZero(1234, 3), QStringLiteral("1234"));
    EXPECT_EQ(Int2StrWZero(0, 2), QStringLiteral("00"));

    EXPECT_EQ(ShowAsFloat(TVariant(1234567.891)), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(ShowAsFloat(TVariant(Currency::fromRaw(-12345))), QStringLiteral("-1.23"));
    EXPECT_EQ(ShowAsFloat(TVariant(5)), QStringLiteral("5.00"));
    EXPECT_EQ(ShowAsFloat(TVariant::Null()), QStringLiteral("0.00"));
    EXPECT_EQ(ShowAsFloat(TVariant(QStringLiteral("123"))), QStringLiteral("0.00"));

    EXPECT_EQ(NumToFixStr(3.5), QStringLiteral("          3.50000000"));
    EXPECT_EQ(NumToFixStr(3.5).size(), 20);

    EXPECT_EQ(GetDecLen(QStringLiteral("12.345")), 3);
    EXPECT_EQ(GetDecLen(QStringLiteral("12")), 0);
    EXPECT_EQ(GetDecLen(QStringLiteral("1.2.3")), 3);
    EXPECT_EQ(GetDecLen(QStringLiteral("12.")), 0);
}

// Fields are counted from 1 and trimmed. Any n of 1 or less gives the first field, and an n past
// the last field gives empty text.
TEST(UZuvelMsc, GetParameters) {
    struct Case {
        QString text;
        std::int32_t n;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("a,b,c"), 2, QStringLiteral("b")},
        {QStringLiteral("a,b,c"), 4, QString()},
        {QStringLiteral("a,b,c"), 3, QStringLiteral("c")},
        {QStringLiteral(" a , b "), 2, QStringLiteral("b")},
        {QStringLiteral("a,b"), 1, QStringLiteral("a")},
        {QStringLiteral("a,b"), 0, QStringLiteral("a")},
        {QStringLiteral("a,b"), -5, QStringLiteral("a")},
        {QString(), 2, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetParameters(c.text, c.n), c.expected) << c.text.toStdString() << " n=" << c.n;
}

// One splitting case: the input, the field expected back and what should remain in the string
// after the call.
struct WordCase {
    const char* name;
    QString text;
    QString word, rest;
};

// The string is edited in place: the first field and its separator are removed. The returned field
// is trimmed, but the rest is not, so " cd,e" keeps its space. Without a separator, the whole
// trimmed text comes back and the string is emptied.
TEST(UZuvelMsc, GetLeftWordCutsTheFirstField) {
    const WordCase cases[] = {
        {"field and rest", QStringLiteral(" ab , cd,e"), QStringLiteral("ab"), QStringLiteral(" cd,e")},
        {"no separator", QStringLiteral("  whole  "), QStringLiteral("whole"), QString()},
        {"empty field", QStringLiteral(",x"), QString(), QStringLiteral("x")},
        {"empty text", QString(), QString(), QString()},
    };
    for (const WordCase& c : cases) {
        QString text = c.text;
        EXPECT_EQ(GetLeftWord(text, u','), c.word) << c.name;
        EXPECT_EQ(text, c.rest) << c.name;
    }
}

// A quoted field may hold the separator. Anything after the closing quote up to the next separator
// is discarded. A doubled quote does not escape a quote: it ends the field, and what follows is
// dropped. A missing closing quote takes the rest of the text.
TEST(UZuvelMsc, GetLeftWordCSVHonoursQuotedFields) {
    const WordCase cases[] = {
        {"quoted field with a comma", QStringLiteral("\"a,b\",c"), QStringLiteral("a,b"),
         QStringLiteral("c")},
        {"rest of a quoted field dropped", QStringLiteral("\" x \"junk,next"), QStringLiteral("x"),
         QStringLiteral("next")},
        {"doubled quote ends the field", QStringLiteral("\"a\"\"b\",c"), QStringLiteral("a"),
         QStringLiteral("c")},
        {"unterminated quote", QStringLiteral("\"abc"), QStringLiteral("abc"), QString()},
        {"plain field", QStringLiteral(" p ,q"), QStringLiteral("p"), QStringLiteral("q")},
        {"blank text", QStringLiteral("   "), QString(), QString()},
        {"Thai", QStringLiteral("\"ก,ข\",ค"), QStringLiteral("ก,ข"), QStringLiteral("ค")},
    };
    for (const WordCase& c : cases) {
        QString text = c.text;
        EXPECT_EQ(GetLeftWordCSV(text, u','), c.word) << c.name;
        EXPECT_EQ(text, c.rest) << c.name;
    }
}

// Each control character, including tab, CR, LF and 0x1F, becomes one space in place, so "\r\n"
// turns into two spaces while the Thai letters stay.
TEST(UZuvelMsc, ThaiAsciiBlanksControlCharacters) {
    QString text = QStringLiteral("a\tb\r\nกข\x1f ");
    ThaiAscii(text);
    EXPECT_EQ(text, QStringLiteral("a b  กข  "));
}

// Zero-based positions from the first index to the last, both included, are set, and writing stops
// at the end of the array.
TEST(UZuvelMsc, AfillDoubleFillsTheRangeOnly) {
    std::array<Currency, 5> values{};
    const Currency v = Currency::fromRaw(15000);
    AfillDouble(values, v, 1, 3);
    EXPECT_EQ(values, (std::array<Currency, 5>{Currency(), v, v, v, Currency()}));

    std::array<Currency, 3> small{};
    AfillDouble(small, v, 1, 9); // positions past the array are not written
    EXPECT_EQ(small, (std::array<Currency, 3>{Currency(), v, v}));
}

// Every action leaves the menu. Actions the menu owns are deleted, including the submenu and its
// own actions, as the nulled QPointers show.
TEST(UZuvelMsc, ClearMenuItemFreesOwnedSubItems) {
    QMenu menu;
    QAction shared(QStringLiteral("shared"));
    QPointer<QAction> plain = menu.addAction(QStringLiteral("plain"));
    QPointer<QMenu> sub = menu.addMenu(QStringLiteral("sub"));
    QPointer<QAction> deep = sub->addAction(QStringLiteral("deep"));
    menu.addAction(&shared);

    ClearMenuItem(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(deep.isNull());
    EXPECT_EQ(shared.text(), QStringLiteral("shared")); // owned elsewhere: taken off, not freed
}

// CryptDBA keeps the length and undoes itself when applied twice, and it must actually change
// ordinary text.
TEST(UZuvelMsc, CryptDBARestoresOnTheSecondPass) {
    const QString texts[] = {QStringLiteral("Administrator"), QStringLiteral("ผู้ดูแลระบบ 123"),
                             QStringLiteral("€…–—"), QString(u'\uF7DB'), QStringLiteral("日本")};
    for (const QString& text : texts) {
        const QString once = CryptDBA(text);
        EXPECT_EQ(once.size(), text.size());
        EXPECT_EQ(CryptDBA(once), text);
    }
    EXPECT_NE(CryptDBA(QStringLiteral("Administrator")), QStringLiteral("Administrator"));
    // Scrambled characters stay within the code page, so they can be stored as code-page text.
    const QString scrambled = CryptDBA(QStringLiteral("ผู้ดูแลระบบ Admin"));
    for (QChar c : scrambled)
        EXPECT_GE(zv::cp874::encodeChar(c), 0) << int(c.unicode());
    EXPECT_EQ(CryptDBA(QStringLiteral("日本")), QStringLiteral("日本")); // outside the code page: unchanged
}

} // namespace
