// Retyping between the English and the Thai Kedmanee keyboard layouts.

#include "QtPrint.h"
#include "framework/forms/ThaiEng.h"

#include <gtest/gtest.h>

TEST(ThaiEnglish, RetypesTheWorkedExamplesBothWays) {
    const struct {
        const char16_t* from;
        const char16_t* to;
    } cases[] = {
        {u"l;ylfu", u"สวัสดี"},
        {u"สวัสดี", u"l;ylfu"},
        {u"Qw", u"0ไ"},
        {u"0ไ", u"Qw"},
        {u"สวัสดี ครับ", u"l;ylfu 8iy["},    // blanks stay where they are
        {u"กa", u"d "},                   // a Latin letter in a Thai text
        {u"ก๑", u"d "},                   // a Thai digit
        {u"ก฿", u"d "},                   // the baht sign
        {u"@#$%*()_+Q", u"1234567890"},   // keys of the Thai digits give Arabic digits
        {u"ก1234567890", u"d@#$%*()_+Q"}, // and back
        {u"&`~", u"   "},                 // keys without a Thai character
        {u"a\tb", u"ฟ ิ"},                 // control characters give a blank
        {u"?M", u"ฦ?"},
        {u"ก?(),./\"-+", u"dMZX}\"2W3!"}, // characters a Thai key gives go back
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThaiEnglish->Retype(QString::fromUtf16(c.from)), QString::fromUtf16(c.to))
            << QString::fromUtf16(c.from).toStdString();
}

TEST(ThaiEnglish, EveryThaiCharacterOfAKeyGoesBackToThatKey) {
    const auto& t = TThaiEnglish::Table();
    int thaiKeys = 0;
    for (int c = 33; c < 127; ++c) {
        const QChar thai = t[c];
        if (thai.unicode() <= 127)
            continue;
        ++thaiKeys;
        const QString once = ThaiEnglish->Retype(QString(QChar(c)));
        EXPECT_EQ(ThaiEnglish->Retype(once), QString(QChar(c))) << char(c);
    }
    // 94 printable keys: 10 give Arabic digits, 3 give a blank, 9 give other ASCII characters.
    EXPECT_EQ(thaiKeys, 72);
    EXPECT_EQ(t[0], QChar(0));
    EXPECT_EQ(t[127], QChar(u' '));
}

TEST(ThaiEnglish, IsThaiLooksForACodeAbove127) {
    EXPECT_FALSE(ThaiEnglish->IsThai(QStringLiteral("abc")));
    EXPECT_TRUE(ThaiEnglish->IsThai(QStringLiteral("abก")));
    EXPECT_TRUE(ThaiEnglish->IsThai(QStringLiteral("กab")));
    EXPECT_TRUE(ThaiEnglish->IsThai(QString(QChar(0xA0))));
    EXPECT_FALSE(ThaiEnglish->IsThai(QString()));
}
