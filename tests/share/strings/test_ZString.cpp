/*
 * Tests the text routines of TZuvelString, used both as static members taken by address and
 * through ZuvelString. They cover padding and cutting to a width, repeating a character, replacing
 * and removing text, and same-length character conversions. Also covered are Y/N flags, stripping
 * a leading number, finding the n-th occurrence, and writing one text into a field of another. The
 * last test decides whether a variant counts as empty. Most tests are case tables run in one loop,
 * with the case name or input streamed into the failure message. Widths and positions count
 * QString characters, so each Thai character counts as one.
 */
#include "share/ZString.h"

#include <gtest/gtest.h>

using zv::TVariant;

namespace {

// A pad routine is stored as a plain function pointer, which works because the routines are static
// members of TZuvelString.
struct PadCase {
    const char* name;
    QString (*pad)(const QString&, std::int16_t);
    QString text;
    std::int16_t width;
    QString expected;
};

// Pad and PadZero fill on the right, PadLeft and PadLeftZero on the left. An over-long text is cut
// keeping its front even by the left fillers, so "123456" at width 5 gives "12345", not "23456". A
// zero or negative width gives an empty text.
TEST(ZString, PadFillsOrCutsToWidth) {
    const PadCase cases[] = {
        {"Pad cuts", &TZuvelString::Pad, QStringLiteral("ABCDE"), 3, QStringLiteral("ABC")},
        {"Pad fills", &TZuvelString::Pad, QStringLiteral("AB"), 5, QStringLiteral("AB   ")},
        {"Pad exact", &TZuvelString::Pad, QStringLiteral("ABC"), 3, QStringLiteral("ABC")},
        {"Pad zero width", &TZuvelString::Pad, QStringLiteral("AB"), 0, QString()},
        {"Pad negative width", &TZuvelString::Pad, QStringLiteral("AB"), -2, QString()},
        {"Pad Thai counts characters", &TZuvelString::Pad, QStringLiteral("กขค"), 5, QStringLiteral("กขค  ")},
        {"PadLeft fills", &TZuvelString::PadLeft, QStringLiteral("AB"), 4, QStringLiteral("  AB")},
        {"PadLeft cuts keeping the front", &TZuvelString::PadLeft, QStringLiteral("ABCDE"), 3,
         QStringLiteral("ABC")},
        {"PadZero", &TZuvelString::PadZero, QStringLiteral("42"), 5, QStringLiteral("42000")},
        {"PadLeftZero", &TZuvelString::PadLeftZero, QStringLiteral("42"), 5, QStringLiteral("00042")},
        {"PadLeftZero cuts", &TZuvelString::PadLeftZero, QStringLiteral("123456"), 5,
         QStringLiteral("12345")},
        {"PadLeftZero of empty", &TZuvelString::PadLeftZero, QString(), 3, QStringLiteral("000")},
        {"PadZero negative width", &TZuvelString::PadZero, QStringLiteral("42"), -1, QString()},
    };
    for (const PadCase& c : cases)
        EXPECT_EQ(c.pad(c.text, c.width), c.expected) << c.name;
}

// A count of zero or below gives an empty text instead of failing, and Space is the same repeat
// done with blanks.
TEST(ZString, ReplicateAndSpace) {
    EXPECT_EQ(ZuvelString->Replicate(u'-', 4), QStringLiteral("----"));
    EXPECT_EQ(ZuvelString->Replicate(u'ก', 2), QStringLiteral("กก"));
    EXPECT_EQ(ZuvelString->Replicate(u'-', 0), QString());
    EXPECT_EQ(ZuvelString->Replicate(u'-', -3), QString());
    EXPECT_EQ(ZuvelString->Space(3), QStringLiteral("   "));
    EXPECT_EQ(ZuvelString->Space(-1), QString());
}

struct ChangeCase {
    QString text, oldText, newText, expected;
};

// The search ignores letter case and resumes after the inserted text, so a replacement containing
// the searched text is not searched again. "banana" with "a" to "aa" gives "baanaanaa" instead of
// looping, and "aA" with "a" to "Aa" gives "AaAa".
TEST(ZString, ChangeStringReplacesWithoutCaseAndGoesOnAfterTheInsert) {
    const ChangeCase cases[] = {
        {QStringLiteral("banana"), QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("baanaanaa")},
        {QStringLiteral("A<wildcard>B"), QStringLiteral("<WILDCARD>"), QStringLiteral("%"),
         QStringLiteral("A%B")},
        {QStringLiteral("Hello HELLO hello"), QStringLiteral("hello"), QStringLiteral("x"),
         QStringLiteral("x x x")},
        {QStringLiteral("aA"), QStringLiteral("a"), QStringLiteral("Aa"), QStringLiteral("AaAa")},
        {QStringLiteral("abc"), QStringLiteral("b"), QString(), QStringLiteral("ac")},
        {QStringLiteral("abc"), QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("abc")},
        {QStringLiteral("ราคา ราคา"), QStringLiteral("ราคา"), QStringLiteral("ยอด"),
         QStringLiteral("ยอด ยอด")},
        // An empty search text changes nothing (and must not loop).
        {QStringLiteral("banana"), QString(), QStringLiteral("x"), QStringLiteral("banana")},
        {QString(), QString(), QString(), QString()},
    };
    // The input is streamed as std::string so a failing case names the text it came from.
    for (const ChangeCase& c : cases)
        EXPECT_EQ(ZuvelString->ChangeString(c.text, c.oldText, c.newText), c.expected)
            << c.text.toStdString();
}

// The text to remove comes first and the text searched second. Only the first match goes, letter
// case must agree, and an empty or absent search text leaves the text unchanged.
TEST(ZString, RemoveStringTakesTheFirstOccurrenceOnly) {
    EXPECT_EQ(ZuvelString->RemoveString(QStringLiteral("ab"), QStringLiteral("xabyab")),
              QStringLiteral("xyab"));
    EXPECT_EQ(ZuvelString->RemoveString(QStringLiteral("AB"), QStringLiteral("xabyab")),
              QStringLiteral("xabyab")); // case counts
    EXPECT_EQ(ZuvelString->RemoveString(QStringLiteral("zz"), QStringLiteral("xab")), QStringLiteral("xab"));
    EXPECT_EQ(ZuvelString->RemoveString(QString(), QStringLiteral("xab")), QStringLiteral("xab"));
    // Unlike RemoveString, RemoveComma drops every comma, not only the first.
    EXPECT_EQ(ZuvelString->RemoveComma(QStringLiteral("1,234,567.50")), QStringLiteral("1234567.50"));
}

// Each conversion swaps characters one for one, so every result keeps the input's length, and the
// loop checks that for each case.
TEST(ZString, OneForOneConversionsKeepTheLength) {
    struct Case {
        QString (*convert)(const QString&);
        QString text, expected;
    };
    // Slashes are taken in pairs from the left, so "a///b" keeps its third slash. Only a complete
    // CR LF pair becomes two blanks, while a lone CR or LF stays. Each single quote becomes one
    // double quote.
    const Case cases[] = {
        {&TZuvelString::ChangeSlashToCRLF, QStringLiteral("line1//line2"), QStringLiteral("line1\r\nline2")},
        {&TZuvelString::ChangeSlashToCRLF, QStringLiteral("a///b"), QStringLiteral("a\r\n/b")},
        {&TZuvelString::ChangeSlashToCRLF, QStringLiteral("a/b"), QStringLiteral("a/b")},
        {&TZuvelString::ChangeCRLFToSpace, QStringLiteral("a\r\nb\r\nc"), QStringLiteral("a  b  c")},
        {&TZuvelString::ChangeCRLFToSpace, QStringLiteral("a\r\r\nb\n"), QStringLiteral("a\r  b\n")},
        {&TZuvelString::Change1To2Quote, QStringLiteral("O'Neil's"), QStringLiteral("O\"Neil\"s")},
    };
    for (const Case& c : cases) {
        const QString result = c.convert(c.text);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.size(), c.text.size());
    }
}

TEST(ZString, FlagsAndSmallTextRoutines) {
    EXPECT_EQ(ZuvelString->Bool2Str(true), QStringLiteral("Y"));
    EXPECT_EQ(ZuvelString->Bool2Str(false), QStringLiteral("N"));
    EXPECT_EQ(ZuvelString->Logical(true), QStringLiteral("Y"));
    EXPECT_EQ(ZuvelString->Logical(false), QStringLiteral("N"));

    // FirstOccur answers the text before the first blank, the whole text when there is none, and
    // an empty text when the blank comes first.
    EXPECT_EQ(ZuvelString->FirstOccur(QStringLiteral("Hello World")), QStringLiteral("Hello"));
    EXPECT_EQ(ZuvelString->FirstOccur(QStringLiteral("Hello")), QStringLiteral("Hello"));
    EXPECT_EQ(ZuvelString->FirstOccur(QStringLiteral(" x")), QString());

    // IsStartWith is case-sensitive and answers false when the prefix is longer than the text.
    EXPECT_TRUE(ZuvelString->IsStartWith(QStringLiteral("Hello"), QStringLiteral("He")));
    EXPECT_FALSE(ZuvelString->IsStartWith(QStringLiteral("Hello"), QStringLiteral("he")));
    EXPECT_FALSE(ZuvelString->IsStartWith(QStringLiteral("He"), QStringLiteral("Hello")));

    // Every delimiter counts, including neighbours with an empty field between them, so "a,b,,c"
    // gives 3.
    EXPECT_EQ(ZuvelString->CountDelimeter(QStringLiteral("a,b,,c"), u','), 3);
    EXPECT_EQ(ZuvelString->CountDelimeter(QStringLiteral("abc"), u','), 0);
}

// A leading number and its dot are removed only when everything before the first dot is digits,
// and at least one. So "12.3.4" gives "3.4", while ".Apple" and "1x.Apple" stay whole.
TEST(ZString, StripNumber) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("12.Apple"), QStringLiteral("Apple")},
        {QStringLiteral("A.12"), QStringLiteral("A.12")},
        {QStringLiteral("NoDot"), QStringLiteral("NoDot")},
        {QStringLiteral("12.3.4"), QStringLiteral("3.4")},
        {QStringLiteral(".Apple"), QStringLiteral(".Apple")},
        {QStringLiteral("1x.Apple"), QStringLiteral("1x.Apple")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ZuvelString->StripNumber(text), expected) << text.toStdString();
}

// The answer is the 1-based position of the n-th occurrence, counting overlapping matches, and
// case must agree. The commas in "a,b,c" sit at 2 and 4, and "aa" in "aaaa" at 1, 2 and 3. A
// missing occurrence, n of zero or below, or an empty search text gives 0.
TEST(ZString, ZStrPosCountsOverlappingOccurrences) {
    struct Case {
        QString search, text;
        std::int32_t n, expected;
    };
    const Case cases[] = {
        {QStringLiteral(","), QStringLiteral("a,b,c"), 1, 2},
        {QStringLiteral(","), QStringLiteral("a,b,c"), 2, 4},
        {QStringLiteral(","), QStringLiteral("a,b,c"), 3, 0},
        {QStringLiteral("aa"), QStringLiteral("aaaa"), 1, 1},
        {QStringLiteral("aa"), QStringLiteral("aaaa"), 2, 2},
        {QStringLiteral("aa"), QStringLiteral("aaaa"), 3, 3},
        {QStringLiteral("aa"), QStringLiteral("aaaa"), 4, 0},
        {QStringLiteral(","), QStringLiteral("a,b"), 0, 0},
        {QStringLiteral(","), QStringLiteral("a,b"), -1, 0},
        {QString(), QStringLiteral("a,b"), 1, 0},
        {QStringLiteral("A"), QStringLiteral("a"), 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuvelString->ZStrPos(c.search, c.text, c.n), c.expected)
            << c.search.toStdString() << " in " << c.text.toStdString() << " n=" << c.n;
}

// Case layout shared by MoveLStr and MoveRStr, where start is a 1-based position in target.
struct MoveCase {
    const char* name;
    QString source, target;
    std::int32_t width, start;
    QString expected;
};

// MoveLStr overwrites target from position start and never changes its length. Width 0 writes the
// whole source, and a width limits it. At start 8 a 10-character target has room for 3, so "HELLO"
// lands as "HEL" in positions 8..10. A start past the end, or an empty target, changes nothing.
TEST(ZString, MoveLStrWritesLeftAlignedWithoutGrowingTheTarget) {
    const QString blanks(10, u' ');
    const MoveCase cases[] = {
        {"cut at the target's end", QStringLiteral("HELLO"), blanks, 0, 8, QStringLiteral("       HEL")},
        {"width cuts the source", QStringLiteral("HELLO"), blanks, 3, 1, QStringLiteral("HEL       ")},
        {"width beyond the source", QStringLiteral("HELLO"), blanks, 8, 2, QStringLiteral(" HELLO    ")},
        {"start just past the end", QStringLiteral("HELLO"), blanks, 0, 11, blanks},
        {"start far past the end", QStringLiteral("HELLO"), blanks, 0, 40, blanks},
        {"Thai characters", QStringLiteral("ราคา"), QStringLiteral("----------"), 0, 3,
         QStringLiteral("--ราคา----")},
        {"same text at 1", QStringLiteral("ABC"), QStringLiteral("ABC"), 2, 1, QStringLiteral("ABC")},
        {"empty target", QStringLiteral("ABC"), QString(), 0, 1, QString()},
    };
    for (const MoveCase& c : cases) {
        QString target = c.target;
        ZuvelString->MoveLStr(c.source, target, c.width, c.start);
        EXPECT_EQ(target, c.expected) << c.name;
    }
}

// Passing the same object as source and target works: its first three characters land on positions
// 4..6.
TEST(ZString, MoveLStrOfATextIntoItself) {
    QString text = QStringLiteral("ABCDEF");
    ZuvelString->MoveLStr(text, text, 3, 4);
    EXPECT_EQ(text, QStringLiteral("ABCABC"));
}

// MoveRStr right-aligns the source in the field of width characters beginning at start, and width
// 0 means the source's own length. "42" in a field of five from position 3 lands at 6..7. A source
// longer than the field keeps its end. A field running past the target is cut there, so width 5 at
// 9 leaves positions 9..10.
TEST(ZString, MoveRStrWritesRightAlignedIntoTheField) {
    const QString blanks(10, u' ');
    const MoveCase cases[] = {
        {"field of five", QStringLiteral("42"), blanks, 5, 3, QStringLiteral("     42   ")},
        {"width zero", QStringLiteral("42"), blanks, 0, 3, QStringLiteral("  42      ")},
        {"source longer than the field keeps its end", QStringLiteral("12345"), blanks, 3, 1,
         QStringLiteral("345       ")},
        {"field cut at the target's end", QStringLiteral("42"), blanks, 5, 9, QStringLiteral("        42")},
        {"field cut, long source", QStringLiteral("12345"), blanks, 5, 9, QStringLiteral("        45")},
        {"start past the end", QStringLiteral("42"), blanks, 5, 11, blanks},
    };
    for (const MoveCase& c : cases) {
        QString target = c.target;
        ZuvelString->MoveRStr(c.source, target, c.width, c.start);
        EXPECT_EQ(target, c.expected) << c.name;
        // The target's length must never change, whatever the field or source size.
        EXPECT_EQ(target.size(), c.target.size()) << c.name;
    }
}

// Empty is true for null and unassigned variants and for a text made only of blanks and control
// characters such as tab, CR and LF. A no-break space, the text "0", a text with content between
// blanks, and the integer 0 are not empty.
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
        {"three blanks", TVariant(QStringLiteral("   ")), true},
        {"control characters", TVariant(QStringLiteral("\t\r\n")), true},
        {"the text 0", TVariant(QStringLiteral("0")), false},
        {"no-break space is not a blank", TVariant(QStringLiteral("\u00A0")), false},
        {"text with blanks around", TVariant(QStringLiteral(" x ")), false},
        {"integer 0", TVariant(0), false},
        {"Thai text", TVariant(QStringLiteral("ก")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuvelString->Empty(c.value), c.expected) << c.name;
}

} // namespace
