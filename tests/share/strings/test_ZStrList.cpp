#include "TempEnv.h"
#include "share/ZStrList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ZStrList, StackPushesAndPopsFromTheEnd) {
    QStringList stack;
    ZuvelStrList->PushStack(stack, u"fmFirst"_s);
    ZuvelStrList->PushStack(stack, u"fmSecond"_s);
    EXPECT_EQ(stack, (QStringList{u"fmFirst"_s, u"fmSecond"_s}));
    EXPECT_EQ(ZuvelStrList->PopStack(stack), u"fmSecond"_s);
    EXPECT_EQ(ZuvelStrList->PopStack(stack), u"fmFirst"_s);
    EXPECT_EQ(ZuvelStrList->PopStack(stack), QString());
    EXPECT_TRUE(stack.isEmpty());
}

TEST(ZStrList, RemoveFromListTakesTheFirstEqualItem) {
    struct Case {
        const char* name;
        QString text;
        Qt::CaseSensitivity cs;
        bool found;
        QStringList expected;
    };
    const QStringList start{u"Alpha"_s, u"beta"_s, u"ALPHA"_s};
    const Case cases[] = {
        {"case ignored", u"alpha"_s, Qt::CaseInsensitive, true, {u"beta"_s, u"ALPHA"_s}},
        {"case-sensitive list", u"ALPHA"_s, Qt::CaseSensitive, true, {u"Alpha"_s, u"beta"_s}},
        {"case-sensitive miss", u"alpha"_s, Qt::CaseSensitive, false, start},
        {"not there", u"gamma"_s, Qt::CaseInsensitive, false, start},
    };
    for (const Case& c : cases) {
        QStringList list = start;
        EXPECT_EQ(ZuvelStrList->RemoveFromList(list, c.text, c.cs), c.found) << c.name;
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(ZStrList, RemoveFromListByPointerGoesByIdentityNotContent) {
    QStringList list{QString(2, u'x'), QString(2, u'x'), QString(2, u'y')};
    const QString second = list.at(1); // shares the second item's data
    const QString lookalike(2, u'x');

    EXPECT_FALSE(ZuvelStrList->RemoveFromListByPointer(list, lookalike.constData()));
    EXPECT_EQ(list.size(), 3);

    EXPECT_TRUE(ZuvelStrList->RemoveFromListByPointer(list, second.constData()));
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list.at(0).constData(), second.constData()); // the first "xx" stayed
    EXPECT_EQ(list.at(1), u"yy"_s);
    EXPECT_FALSE(ZuvelStrList->RemoveFromListByPointer(list, second.constData()));
}

TEST(ZStrList, RemoveNameKeyKeepsTheTrimmedValues) {
    QStringList list{u"Report1= Daily Sales"_s, u"  no equals  "_s, u"a=b=c"_s, u"=x"_s, u"k="_s};
    ZuvelStrList->RemoveNameKey(list);
    EXPECT_EQ(list, (QStringList{u"Daily Sales"_s, u"no equals"_s, u"b=c"_s, u"x"_s, QString()}));
}

TEST(ZStrList, SplitListEmptiesTheTargetsAndSplitsIndexByIndex) {
    QStringList names{u"old"_s};
    QStringList values{u"old"_s, u"older"_s};
    ZuvelStrList->SplitList({u"A= 1"_s, u"B =two "_s, u"plain"_s, u"C=x=y"_s}, names, values);
    EXPECT_EQ(names, (QStringList{u"A"_s, u"B "_s, QString(), u"C"_s}));
    EXPECT_EQ(values, (QStringList{u"1"_s, u"two"_s, u"plain"_s, u"x=y"_s}));
}

class ReadContentInSection : public ::testing::Test {
protected:
    zvtest::TempEnv env;
    QString ini = env.writeFile(u"program/Form.ini"_s, "; head comment\r\n"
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

    QStringList read(const QString& file, const QString& section, QStringList target = {}) {
        ZuvelStrList->ReadContentInSection(file, section, target);
        return target;
    }
};

TEST_F(ReadContentInSection, TakesTheRawLinesOfOneSection) {
    struct Case {
        const char* name;
        QString section;
        QStringList expected;
    };
    const Case cases[] = {
        {"first section, up to the next header",
         u"First"_s,
         {u"a=1"_s, QString(), u"; note"_s, u"line without equals"_s}},
        {"letter case ignored", u"FIRST"_s, {u"a=1"_s, QString(), u"; note"_s, u"line without equals"_s}},
        {"last section runs to the end of the file", u"Last"_s, {u"z=26"_s, u"ก,\"ข,ค\""_s}},
        {"ends at a header with a blank in front", u"Second"_s, {u"s=1"_s}},
        {"header with blanks inside the brackets", u"Middle"_s, {u"m=2"_s}},
        {"header with blanks after it", u"Report1"_s, {u"r=1"_s}},
        {"header with a blank in front", u"Odd"_s, {u"o=1"_s}},
        {"missing section", u"Nowhere"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(ini, c.section), c.expected) << c.name;
}

TEST_F(ReadContentInSection, AppendsToTheTarget) {
    EXPECT_EQ(read(ini, u"Second"_s, {u"kept"_s}), (QStringList{u"kept"_s, u"s=1"_s}));
}

TEST_F(ReadContentInSection, MissingFileAddsNothing) {
    EXPECT_EQ(read(env.path(u"program/None.ini"_s), u"First"_s, {u"kept"_s}), QStringList{u"kept"_s});
}

TEST_F(ReadContentInSection, LineFeedFileWithoutFinalLineBreak) {
    const QString lf = env.writeFile(u"program/Lf.ini"_s, "[A]\nx=1\n[B]\ny=2\nlast");
    EXPECT_EQ(read(lf, u"A"_s), QStringList{u"x=1"_s});
    EXPECT_EQ(read(lf, u"B"_s), (QStringList{u"y=2"_s, u"last"_s}));
}

TEST(ZStrList, AddAndOrBuildsOneOrGroup) {
    struct Case {
        QStringList conditions, expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{u"A"_s}, {u"AND A"_s}},
        {{u"A"_s, u"B"_s}, {u"AND(A"_s, u"OR B)"_s}},
        {{u"X=1"_s, u"Y=2"_s, u"Z=3"_s}, {u"AND(X=1"_s, u"OR Y=2"_s, u"OR Z=3)"_s}},
    };
    for (const Case& c : cases) {
        QStringList list = c.conditions;
        ZuvelStrList->AddAndOr(list);
        EXPECT_EQ(list, c.expected);
    }
}

} // namespace
