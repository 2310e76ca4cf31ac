#include "share/ZString.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using zv::TVariant;

namespace {

struct PadCase {
    const char* name;
    QString (*pad)(const QString&, std::int16_t);
    QString text;
    std::int16_t width;
    QString expected;
};

TEST(ZString, PadFillsOrCutsToWidth) {
    const PadCase cases[] = {
        {"Pad cuts", &TZuvelString::Pad, u"ABCDE"_s, 3, u"ABC"_s},
        {"Pad fills", &TZuvelString::Pad, u"AB"_s, 5, u"AB   "_s},
        {"Pad exact", &TZuvelString::Pad, u"ABC"_s, 3, u"ABC"_s},
        {"Pad zero width", &TZuvelString::Pad, u"AB"_s, 0, QString()},
        {"Pad negative width", &TZuvelString::Pad, u"AB"_s, -2, QString()},
        {"Pad Thai counts characters", &TZuvelString::Pad, u"กขค"_s, 5, u"กขค  "_s},
        {"PadLeft fills", &TZuvelString::PadLeft, u"AB"_s, 4, u"  AB"_s},
        {"PadLeft cuts keeping the front", &TZuvelString::PadLeft, u"ABCDE"_s, 3, u"ABC"_s},
        {"PadZero", &TZuvelString::PadZero, u"42"_s, 5, u"42000"_s},
        {"PadLeftZero", &TZuvelString::PadLeftZero, u"42"_s, 5, u"00042"_s},
        {"PadLeftZero cuts", &TZuvelString::PadLeftZero, u"123456"_s, 5, u"12345"_s},
        {"PadLeftZero of empty", &TZuvelString::PadLeftZero, QString(), 3, u"000"_s},
        {"PadZero negative width", &TZuvelString::PadZero, u"42"_s, -1, QString()},
    };
    for (const PadCase& c : cases)
        EXPECT_EQ(c.pad(c.text, c.width), c.expected) << c.name;
}

TEST(ZString, ReplicateAndSpace) {
    EXPECT_EQ(ZuvelString->Replicate(u'-', 4), u"----"_s);
    EXPECT_EQ(ZuvelString->Replicate(u'ก', 2), u"กก"_s);
    EXPECT_EQ(ZuvelString->Replicate(u'-', 0), QString());
    EXPECT_EQ(ZuvelString->Replicate(u'-', -3), QString());
    EXPECT_EQ(ZuvelString->Space(3), u"   "_s);
    EXPECT_EQ(ZuvelString->Space(-1), QString());
}

struct ChangeCase {
    QString text, oldText, newText, expected;
};

TEST(ZString, ChangeStringReplacesWithoutCaseAndGoesOnAfterTheInsert) {
    const ChangeCase cases[] = {
        {u"banana"_s, u"a"_s, u"aa"_s, u"baanaanaa"_s},
        {u"A<wildcard>B"_s, u"<WILDCARD>"_s, u"%"_s, u"A%B"_s},
        {u"Hello HELLO hello"_s, u"hello"_s, u"x"_s, u"x x x"_s},
        {u"aA"_s, u"a"_s, u"Aa"_s, u"AaAa"_s},
        {u"abc"_s, u"b"_s, QString(), u"ac"_s},
        {u"abc"_s, u"z"_s, u"y"_s, u"abc"_s},
        {u"ราคา ราคา"_s, u"ราคา"_s, u"ยอด"_s, u"ยอด ยอด"_s},
        // An empty search text changes nothing (and must not loop).
        {u"banana"_s, QString(), u"x"_s, u"banana"_s},
        {QString(), QString(), QString(), QString()},
    };
    for (const ChangeCase& c : cases)
        EXPECT_EQ(ZuvelString->ChangeString(c.text, c.oldText, c.newText), c.expected)
            << c.text.toStdString();
}

TEST(ZString, RemoveStringTakesTheFirstOccurrenceOnly) {
    EXPECT_EQ(ZuvelString->RemoveString(u"ab"_s, u"xabyab"_s), u"xyab"_s);
    EXPECT_EQ(ZuvelString->RemoveString(u"AB"_s, u"xabyab"_s), u"xabyab"_s); // case counts
    EXPECT_EQ(ZuvelString->RemoveString(u"zz"_s, u"xab"_s), u"xab"_s);
    EXPECT_EQ(ZuvelString->RemoveString(QString(), u"xab"_s), u"xab"_s);
    EXPECT_EQ(ZuvelString->RemoveComma(u"1,234,567.50"_s), u"1234567.50"_s);
}

TEST(ZString, OneForOneConversionsKeepTheLength) {
    struct Case {
        QString (*convert)(const QString&);
        QString text, expected;
    };
    const Case cases[] = {
        {&TZuvelString::ChangeSlashToCRLF, u"line1//line2"_s, u"line1\r\nline2"_s},
        {&TZuvelString::ChangeSlashToCRLF, u"a///b"_s, u"a\r\n/b"_s},
        {&TZuvelString::ChangeSlashToCRLF, u"a/b"_s, u"a/b"_s},
        {&TZuvelString::ChangeCRLFToSpace, u"a\r\nb\r\nc"_s, u"a  b  c"_s},
        {&TZuvelString::ChangeCRLFToSpace, u"a\r\r\nb\n"_s, u"a\r  b\n"_s},
        {&TZuvelString::Change1To2Quote, u"O'Neil's"_s, u"O\"Neil\"s"_s},
    };
    for (const Case& c : cases) {
        const QString result = c.convert(c.text);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.size(), c.text.size());
    }
}

TEST(ZString, FlagsAndSmallTextRoutines) {
    EXPECT_EQ(ZuvelString->Bool2Str(true), u"Y"_s);
    EXPECT_EQ(ZuvelString->Bool2Str(false), u"N"_s);
    EXPECT_EQ(ZuvelString->Logical(true), u"Y"_s);
    EXPECT_EQ(ZuvelString->Logical(false), u"N"_s);

    EXPECT_EQ(ZuvelString->FirstOccur(u"Hello World"_s), u"Hello"_s);
    EXPECT_EQ(ZuvelString->FirstOccur(u"Hello"_s), u"Hello"_s);
    EXPECT_EQ(ZuvelString->FirstOccur(u" x"_s), QString());

    EXPECT_TRUE(ZuvelString->IsStartWith(u"Hello"_s, u"He"_s));
    EXPECT_FALSE(ZuvelString->IsStartWith(u"Hello"_s, u"he"_s));
    EXPECT_FALSE(ZuvelString->IsStartWith(u"He"_s, u"Hello"_s));

    EXPECT_EQ(ZuvelString->CountDelimeter(u"a,b,,c"_s, u','), 3);
    EXPECT_EQ(ZuvelString->CountDelimeter(u"abc"_s, u','), 0);
}

TEST(ZString, StripNumber) {
    const std::pair<QString, QString> cases[] = {
        {u"12.Apple"_s, u"Apple"_s}, {u"A.12"_s, u"A.12"_s},     {u"NoDot"_s, u"NoDot"_s},
        {u"12.3.4"_s, u"3.4"_s},     {u".Apple"_s, u".Apple"_s}, {u"1x.Apple"_s, u"1x.Apple"_s},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ZuvelString->StripNumber(text), expected) << text.toStdString();
}

TEST(ZString, ZStrPosCountsOverlappingOccurrences) {
    struct Case {
        QString search, text;
        std::int32_t n, expected;
    };
    const Case cases[] = {
        {u","_s, u"a,b,c"_s, 1, 2},  {u","_s, u"a,b,c"_s, 2, 4}, {u","_s, u"a,b,c"_s, 3, 0},
        {u"aa"_s, u"aaaa"_s, 1, 1},  {u"aa"_s, u"aaaa"_s, 2, 2}, {u"aa"_s, u"aaaa"_s, 3, 3},
        {u"aa"_s, u"aaaa"_s, 4, 0},  {u","_s, u"a,b"_s, 0, 0},   {u","_s, u"a,b"_s, -1, 0},
        {QString(), u"a,b"_s, 1, 0}, {u"A"_s, u"a"_s, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuvelString->ZStrPos(c.search, c.text, c.n), c.expected)
            << c.search.toStdString() << " in " << c.text.toStdString() << " n=" << c.n;
}

struct MoveCase {
    const char* name;
    QString source, target;
    std::int32_t width, start;
    QString expected;
};

TEST(ZString, MoveLStrWritesLeftAlignedWithoutGrowingTheTarget) {
    const QString blanks(10, u' ');
    const MoveCase cases[] = {
        {"cut at the target's end", u"HELLO"_s, blanks, 0, 8, u"       HEL"_s},
        {"width cuts the source", u"HELLO"_s, blanks, 3, 1, u"HEL       "_s},
        {"width beyond the source", u"HELLO"_s, blanks, 8, 2, u" HELLO    "_s},
        {"start just past the end", u"HELLO"_s, blanks, 0, 11, blanks},
        {"start far past the end", u"HELLO"_s, blanks, 0, 40, blanks},
        {"Thai characters", u"ราคา"_s, u"----------"_s, 0, 3, u"--ราคา----"_s},
        {"same text at 1", u"ABC"_s, u"ABC"_s, 2, 1, u"ABC"_s},
        {"empty target", u"ABC"_s, QString(), 0, 1, QString()},
    };
    for (const MoveCase& c : cases) {
        QString target = c.target;
        ZuvelString->MoveLStr(c.source, target, c.width, c.start);
        EXPECT_EQ(target, c.expected) << c.name;
    }
}

TEST(ZString, MoveLStrOfATextIntoItself) {
    QString text = u"ABCDEF"_s;
    ZuvelString->MoveLStr(text, text, 3, 4);
    EXPECT_EQ(text, u"ABCABC"_s);
}

TEST(ZString, MoveRStrWritesRightAlignedIntoTheField) {
    const QString blanks(10, u' ');
    const MoveCase cases[] = {
        {"field of five", u"42"_s, blanks, 5, 3, u"     42   "_s},
        {"width zero", u"42"_s, blanks, 0, 3, u"  42      "_s},
        {"source longer than the field keeps its end", u"12345"_s, blanks, 3, 1, u"345       "_s},
        {"field cut at the target's end", u"42"_s, blanks, 5, 9, u"        42"_s},
        {"field cut, long source", u"12345"_s, blanks, 5, 9, u"        45"_s},
        {"start past the end", u"42"_s, blanks, 5, 11, blanks},
    };
    for (const MoveCase& c : cases) {
        QString target = c.target;
        ZuvelString->MoveRStr(c.source, target, c.width, c.start);
        EXPECT_EQ(target, c.expected) << c.name;
        EXPECT_EQ(target.size(), c.target.size()) << c.name;
    }
}

TEST(ZString, EmptyOfVariants) {
    struct Case {
        const char* name;
        TVariant value;
        bool expected;
    };
    const Case cases[] = {
        {"null", TVariant::Null(), true},
        {"unassigned", TVariant(), true},
        {"empty text", TVariant(QString()), true},
        {"three blanks", TVariant(u"   "_s), true},
        {"control characters", TVariant(u"\t\r\n"_s), true},
        {"the text 0", TVariant(u"0"_s), false},
        {"no-break space is not a blank", TVariant(u"\u00A0"_s), false},
        {"text with blanks around", TVariant(u" x "_s), false},
        {"integer 0", TVariant(0), false},
        {"Thai text", TVariant(u"ก"_s), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuvelString->Empty(c.value), c.expected) << c.name;
}

} // namespace
