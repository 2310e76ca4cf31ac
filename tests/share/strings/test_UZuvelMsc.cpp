#include "share/UZuvelMsc.h"

#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"

#include <QMenu>
#include <QPointer>
#include <array>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using zv::Currency;
using zv::TVariant;

namespace {

TEST(UZuvelMsc, EmptyAgreesWithTheStringUnit) {
    EXPECT_TRUE(Empty(TVariant::Null()));
    EXPECT_TRUE(Empty(TVariant()));
    EXPECT_TRUE(Empty(TVariant(u"   "_s)));
    EXPECT_FALSE(Empty(TVariant(u"0"_s)));
    EXPECT_FALSE(Empty(TVariant(u"\u00A0"_s)));
}

TEST(UZuvelMsc, NullIsZero) {
    struct Case {
        const char* name;
        TVariant value, expected;
    };
    const Case cases[] = {
        {"unassigned", TVariant(), TVariant(0)},
        {"null", TVariant::Null(), TVariant(0)},
        {"blank text", TVariant(u"  "_s), TVariant(0)},
        {"text kept", TVariant(u" 12 "_s), TVariant(u" 12 "_s)},
        {"number kept", TVariant(2.5), TVariant(2.5)},
    };
    for (const Case& c : cases) {
        const TVariant result = NullIsZero(c.value);
        EXPECT_EQ(result.type(), c.expected.type()) << c.name;
        EXPECT_TRUE(result == c.expected) << c.name;
    }
}

TEST(UZuvelMsc, NullAsDefault) {
    struct Case {
        const char* name;
        TVariant value;
        double expected;
    };
    const Case cases[] = {
        {"unassigned", TVariant(), 5.0},
        {"null", TVariant::Null(), 5.0},
        {"blank text", TVariant(u" "_s), 5.0},
        {"not a number", TVariant(u"x"_s), 5.0},
        {"number text", TVariant(u"2.25"_s), 2.25},
        {"integer", TVariant(7), 7.0},
        {"currency", TVariant(Currency::fromRaw(12345)), 1.2345},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NullAsDefault(c.value, 5.0), c.expected) << c.name;
}

TEST(UZuvelMsc, VariantConversions) {
    EXPECT_EQ(Var2String(TVariant::Null()), QString());
    EXPECT_EQ(Var2String(TVariant(true)), u"True"_s);
    EXPECT_EQ(Var2String(TVariant(false)), u"False"_s);
    EXPECT_EQ(Var2String(TVariant(u"  ชื่อ  "_s)), u"ชื่อ"_s);
    EXPECT_EQ(Var2String(TVariant(42)), u"42"_s);

    EXPECT_EQ(Var2Integer(TVariant(42)), 42);
    EXPECT_EQ(Var2Integer(TVariant(3.0)), 3);
    EXPECT_EQ(Var2Integer(TVariant(Currency::fromInt(9))), 9);
    EXPECT_EQ(Var2Integer(TVariant(u"42"_s)), 0); // a text is not a number kind
    EXPECT_EQ(Var2Integer(TVariant(true)), 0);
    EXPECT_EQ(Var2Integer(TVariant::Null()), 0);

    EXPECT_EQ(Var2Currency(TVariant(u"1234.5"_s)), Currency::fromRaw(12345000));
    EXPECT_EQ(Var2Currency(TVariant(2)), Currency::fromInt(2));
    EXPECT_EQ(Var2Currency(TVariant(u"abc"_s)), Currency());
    EXPECT_EQ(Var2Currency(TVariant::Null()), Currency());
}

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

TEST(UZuvelMsc, NumberTexts) {
    EXPECT_EQ(Int2StrWZero(7, 3), u"007"_s);
    EXPECT_EQ(Int2StrWZero(1234, 3), u"1234"_s);
    EXPECT_EQ(Int2StrWZero(0, 2), u"00"_s);

    EXPECT_EQ(ShowAsFloat(TVariant(1234567.891)), u"1,234,567.89"_s);
    EXPECT_EQ(ShowAsFloat(TVariant(Currency::fromRaw(-12345))), u"-1.23"_s);
    EXPECT_EQ(ShowAsFloat(TVariant(5)), u"5.00"_s);
    EXPECT_EQ(ShowAsFloat(TVariant::Null()), u"0.00"_s);
    EXPECT_EQ(ShowAsFloat(TVariant(u"123"_s)), u"0.00"_s);

    EXPECT_EQ(NumToFixStr(3.5), u"          3.50000000"_s);
    EXPECT_EQ(NumToFixStr(3.5).size(), 20);

    EXPECT_EQ(GetDecLen(u"12.345"_s), 3);
    EXPECT_EQ(GetDecLen(u"12"_s), 0);
    EXPECT_EQ(GetDecLen(u"1.2.3"_s), 3);
    EXPECT_EQ(GetDecLen(u"12."_s), 0);
}

TEST(UZuvelMsc, GetParameters) {
    struct Case {
        QString text;
        std::int32_t n;
        QString expected;
    };
    const Case cases[] = {
        {u"a,b,c"_s, 2, u"b"_s},   {u"a,b,c"_s, 4, QString()}, {u"a,b,c"_s, 3, u"c"_s},
        {u" a , b "_s, 2, u"b"_s}, {u"a,b"_s, 1, u"a"_s},      {u"a,b"_s, 0, u"a"_s},
        {u"a,b"_s, -5, u"a"_s},    {QString(), 2, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetParameters(c.text, c.n), c.expected) << c.text.toStdString() << " n=" << c.n;
}

struct WordCase {
    const char* name;
    QString text;
    QString word, rest;
};

TEST(UZuvelMsc, GetLeftWordCutsTheFirstField) {
    const WordCase cases[] = {
        {"field and rest", u" ab , cd,e"_s, u"ab"_s, u" cd,e"_s},
        {"no separator", u"  whole  "_s, u"whole"_s, QString()},
        {"empty field", u",x"_s, QString(), u"x"_s},
        {"empty text", QString(), QString(), QString()},
    };
    for (const WordCase& c : cases) {
        QString text = c.text;
        EXPECT_EQ(GetLeftWord(text, u','), c.word) << c.name;
        EXPECT_EQ(text, c.rest) << c.name;
    }
}

TEST(UZuvelMsc, GetLeftWordCSVHonoursQuotedFields) {
    const WordCase cases[] = {
        {"quoted field with a comma", u"\"a,b\",c"_s, u"a,b"_s, u"c"_s},
        {"rest of a quoted field dropped", u"\" x \"junk,next"_s, u"x"_s, u"next"_s},
        {"doubled quote ends the field", u"\"a\"\"b\",c"_s, u"a"_s, u"c"_s},
        {"unterminated quote", u"\"abc"_s, u"abc"_s, QString()},
        {"plain field", u" p ,q"_s, u"p"_s, u"q"_s},
        {"blank text", u"   "_s, QString(), QString()},
        {"Thai", u"\"ก,ข\",ค"_s, u"ก,ข"_s, u"ค"_s},
    };
    for (const WordCase& c : cases) {
        QString text = c.text;
        EXPECT_EQ(GetLeftWordCSV(text, u','), c.word) << c.name;
        EXPECT_EQ(text, c.rest) << c.name;
    }
}

TEST(UZuvelMsc, ThaiAsciiBlanksControlCharacters) {
    QString text = u"a\tb\r\nกข\x1f "_s;
    ThaiAscii(text);
    EXPECT_EQ(text, u"a b  กข  "_s);
}

TEST(UZuvelMsc, AfillDoubleFillsTheRangeOnly) {
    std::array<Currency, 5> values{};
    const Currency v = Currency::fromRaw(15000);
    AfillDouble(values, v, 1, 3);
    EXPECT_EQ(values, (std::array<Currency, 5>{Currency(), v, v, v, Currency()}));

    std::array<Currency, 3> small{};
    AfillDouble(small, v, 1, 9); // positions past the array are not written
    EXPECT_EQ(small, (std::array<Currency, 3>{Currency(), v, v}));
}

TEST(UZuvelMsc, ClearMenuItemFreesOwnedSubItems) {
    QMenu menu;
    QAction shared(u"shared"_s);
    QPointer<QAction> plain = menu.addAction(u"plain"_s);
    QPointer<QMenu> sub = menu.addMenu(u"sub"_s);
    QPointer<QAction> deep = sub->addAction(u"deep"_s);
    menu.addAction(&shared);

    ClearMenuItem(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(deep.isNull());
    EXPECT_EQ(shared.text(), u"shared"_s); // owned elsewhere: taken off, not freed
}

TEST(UZuvelMsc, CryptDBARestoresOnTheSecondPass) {
    const QString texts[] = {u"Administrator"_s, u"ผู้ดูแลระบบ 123"_s, u"€…–—"_s, QString(u'\uF7DB'), u"日本"_s};
    for (const QString& text : texts) {
        const QString once = CryptDBA(text);
        EXPECT_EQ(once.size(), text.size());
        EXPECT_EQ(CryptDBA(once), text);
    }
    EXPECT_NE(CryptDBA(u"Administrator"_s), u"Administrator"_s);
    // Scrambled characters stay within the code page, so they can be stored as code-page text.
    const QString scrambled = CryptDBA(u"ผู้ดูแลระบบ Admin"_s);
    for (QChar c : scrambled)
        EXPECT_GE(zv::cp874::encodeChar(c), 0) << int(c.unicode());
    EXPECT_EQ(CryptDBA(u"日本"_s), u"日本"_s); // outside the code page: unchanged
}

} // namespace
