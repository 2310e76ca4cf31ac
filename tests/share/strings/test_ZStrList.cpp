/*
 * Tests the list helpers reached through ZuvelStrList. They cover a stack kept at the end of a
 * QStringList, removal of one item by text or by data pointer, splitting "name=value" lines,
 * reading the raw lines of one section of an ini file, and joining conditions into one OR group.
 * Each helper edits the list passed by reference, so every test compares that list after the call.
 * The ReadContentInSection fixture writes one ini file into a temporary environment and reads it
 * back section by section.
 */
#include "TempEnv.h"
#include "share/ZStrList.h"

#include <gtest/gtest.h>

namespace {

// PushStack appends and PopStack takes the last item, so items come back in reverse order. Popping
// an empty stack answers an empty QString and leaves the list empty.
TEST(ZStrList, StackPushesAndPopsFromTheEnd) {
    QStringList stack;
    ZuvelStrList->PushStack(stack, QStringLiteral("fmFirst"));
    ZuvelStrList->PushStack(stack, QStringLiteral("fmSecond"));
    EXPECT_EQ(stack, (QStringList{QStringLiteral("fmFirst"), QStringLiteral("fmSecond")}));
    EXPECT_EQ(ZuvelStrList->PopStack(stack), QStringLiteral("fmSecond"));
    EXPECT_EQ(ZuvelStrList->PopStack(stack), QStringLiteral("fmFirst"));
    EXPECT_EQ(ZuvelStrList->PopStack(stack), QString());
    EXPECT_TRUE(stack.isEmpty());
}

// Only the first item equal under the given case rule goes: with CaseInsensitive, "alpha" removes
// "Alpha" and keeps "ALPHA". A miss answers false and leaves the list as it was.
TEST(ZStrList, RemoveFromListTakesTheFirstEqualItem) {
    struct Case {
        const char* name;
        QString text;
        Qt::CaseSensitivity cs;
        bool found;
        QStringList expected;
    };
    const QStringList start{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("ALPHA")};
    const Case cases[] = {
        {"case ignored",
         QStringLiteral("alpha"),
         Qt::CaseInsensitive,
         true,
         {QStringLiteral("beta"), QStringLiteral("ALPHA")}},
        {"case-sensitive list",
         QStringLiteral("ALPHA"),
         Qt::CaseSensitive,
         true,
         {QStringLiteral("Alpha"), QStringLiteral("beta")}},
        {"case-sensitive miss", QStringLiteral("alpha"), Qt::CaseSensitive, false, start},
        {"not there", QStringLiteral("gamma"), Qt::CaseInsensitive, false, start},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy of start, so one removal cannot affect the next case.
        QStringList list = start;
        EXPECT_EQ(ZuvelStrList->RemoveFromList(list, c.text, c.cs), c.found) << c.name;
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

// Items are matched by comparing their constData() with the pointer, so an equal text held in
// other storage is never found.
TEST(ZStrList, RemoveFromListByPointerGoesByIdentityNotContent) {
    QStringList list{QString(2, u'x'), QString(2, u'x'), QString(2, u'y')};
    const QString second = list.at(1); // shares the second item's data
    // Same content as the first two items, but in a buffer of its own.
    const QString lookalike(2, u'x');

    EXPECT_FALSE(ZuvelStrList->RemoveFromListByPointer(list, lookalike.constData()));
    EXPECT_EQ(list.size(), 3);

    // The pointer matches only the second item, so that item goes and the equal first one stays.
    EXPECT_TRUE(ZuvelStrList->RemoveFromListByPointer(list, second.constData()));
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list.at(0).constData(), second.constData()); // the first "xx" stayed
    EXPECT_EQ(list.at(1), QStringLiteral("yy"));
    // After the removal no item in the list holds that data, even though second still keeps it
    // alive, so a second try answers false.
    EXPECT_FALSE(ZuvelStrList->RemoveFromListByPointer(list, second.constData()));
}

// Each item loses everything up to and including its first '=', and the rest is trimmed. So
// "a=b=c" keeps "b=c", "k=" becomes empty, and an item without '=' is only trimmed.
TEST(ZStrList, RemoveNameKeyKeepsTheTrimmedValues) {
    QStringList list{QStringLiteral("Report1= Daily Sales"), QStringLiteral("  no equals  "),
                     QStringLiteral("a=b=c"), QStringLiteral("=x"), QStringLiteral("k=")};
    ZuvelStrList->RemoveNameKey(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Daily Sales"), QStringLiteral("no equals"),
                                 QStringLiteral("b=c"), QStringLiteral("x"), QString()}));
}

// Both targets are cleared first, so their old entries vanish; then item i gives names[i] and
// values[i]. The name keeps its blanks ("B " stays), while the value is trimmed ("two " becomes
// "two"). An item without '=' gives an empty name and the whole item as its value, and "C=x=y"
// splits at the first '='.
TEST(ZStrList, SplitListEmptiesTheTargetsAndSplitsIndexByIndex) {
    QStringList names{QStringLiteral("old")};
    QStringList values{QStringLiteral("old"), QStringLiteral("older")};
    ZuvelStrList->SplitList(
        {QStringLiteral("A= 1"), QStringLiteral("B =two "), QStringLiteral("plain"), QStringLiteral("C=x=y")},
        names, values);
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("A"), QStringLiteral("B "), QString(), QStringLiteral("C")}));
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QStringLiteral("two"), QStringLiteral("plain"),
                                   QStringLiteral("x=y")}));
}

// Fixture ini file with CRLF line ends, blank and comment lines, and headers with blanks inside,
// after and before the brackets. The last section has no header after it.
class ReadContentInSection : public ::testing::Test {
protected:
    zvtest::TempEnv env;
    // Members are initialized in declaration order, so env exists before writeFile is called here;
    // declaring ini above env would break that.
    QString ini = env.writeFile(QStringLiteral("program/Form.ini"), "; head comment\r\n"
                                                                    "[First]\r\n"
                                                                    "a=1\r\n"
                                                                    "\r\n"
                                                                    "; note\r\n"
                                                                    "line without equals\r\n"
                                                                    "[ Middle ]\r\n"
                                                                    "m=2\r\n"
                                                                    "[Second]\r\n"
                                                                    "s=1\r\n"
                                                                    "[Report1] \t\r\n"
                                                                    "r=1\r\n"
                                                                    " [Odd]\r\n"
                                                                    "o=1\r\n"
                                                                    "[Last]\r\n"
                                                                    "z=26\r\n"
                                                                    "ก,\"ข,ค\"\r\n");

    // target is taken by value and returned, so a test can pass starting contents and see what the
    // read appended to them.
    QStringList read(const QString& file, const QString& section, QStringList target = {}) {
        ZuvelStrList->ReadContentInSection(file, section, target);
        return target;
    }
};

// A section is the raw lines, blank and comment lines included, from just after its header up to
// the next header or the end of the file. Section names match without case, and blanks around or
// inside the brackets are ignored, as "[ Middle ]", "[Report1] \t" and " [Odd]" show.
TEST_F(ReadContentInSection, TakesTheRawLinesOfOneSection) {
    struct Case {
        const char* name;
        QString section;
        QStringList expected;
    };
    const Case cases[] = {
        {"first section, up to the next header",
         QStringLiteral("First"),
         {QStringLiteral("a=1"), QString(), QStringLiteral("; note"), QStringLiteral("line without equals")}},
        {"letter case ignored",
         QStringLiteral("FIRST"),
         {QStringLiteral("a=1"), QString(), QStringLiteral("; note"), QStringLiteral("line without equals")}},
        {"last section runs to the end of the file",
         QStringLiteral("Last"),
         {QStringLiteral("z=26"), QStringLiteral("ก,\"ข,ค\"")}},
        {"ends at a header with a blank in front", QStringLiteral("Second"), {QStringLiteral("s=1")}},
        {"header with blanks inside the brackets", QStringLiteral("Middle"), {QStringLiteral("m=2")}},
        {"header with blanks after it", QStringLiteral("Report1"), {QStringLiteral("r=1")}},
        {"header with a blank in front", QStringLiteral("Odd"), {QStringLiteral("o=1")}},
        {"missing section", QStringLiteral("Nowhere"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(ini, c.section), c.expected) << c.name;
}

// Read lines are appended after whatever the target already held.
TEST_F(ReadContentInSection, AppendsToTheTarget) {
    EXPECT_EQ(read(ini, QStringLiteral("Second"), {QStringLiteral("kept")}),
              (QStringList{QStringLiteral("kept"), QStringLiteral("s=1")}));
}

// A file that does not exist leaves the target exactly as it came in.
TEST_F(ReadContentInSection, MissingFileAddsNothing) {
    EXPECT_EQ(
        read(env.path(QStringLiteral("program/None.ini")), QStringLiteral("First"), {QStringLiteral("kept")}),
        QStringList{QStringLiteral("kept")});
}

// Plain LF line ends work too, and a last line without a line break is still taken.
TEST_F(ReadContentInSection, LineFeedFileWithoutFinalLineBreak) {
    const QString lf = env.writeFile(QStringLiteral("program/Lf.ini"), "[A]\nx=1\n[B]\ny=2\nlast");
    EXPECT_EQ(read(lf, QStringLiteral("A")), QStringList{QStringLiteral("x=1")});
    EXPECT_EQ(read(lf, QStringLiteral("B")), (QStringList{QStringLiteral("y=2"), QStringLiteral("last")}));
}

// An empty list stays empty, and a single condition gets the prefix "AND ". With two or more, the
// first gets "AND(", each later one "OR ", and the last also gets the closing ")", so the items
// read as one AND(... OR ...) group.
TEST(ZStrList, AddAndOrBuildsOneOrGroup) {
    struct Case {
        QStringList conditions, expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("A")}, {QStringLiteral("AND A")}},
        {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("AND(A"), QStringLiteral("OR B)")}},
        {{QStringLiteral("X=1"), QStringLiteral("Y=2"), QStringLiteral("Z=3")},
         {QStringLiteral("AND(X=1"), QStringLiteral("OR Y=2"), QStringLiteral("OR Z=3)")}},
    };
    // list is a copy because AddAndOr rewrites its argument in place.
    for (const Case& c : cases) {
        QStringList list = c.conditions;
        ZuvelStrList->AddAndOr(list);
        EXPECT_EQ(list, c.expected);
    }
}

} // namespace
