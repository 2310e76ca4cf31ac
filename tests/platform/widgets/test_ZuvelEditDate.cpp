// The date edit: typed text to date with the year offset, and back.

#include "platform/widgets/ZuvelEditDate.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zv;

TEST(ZuvelEditDate, TypedTextGivesTheDateWithTheYearOffset) {
    struct Case {
        const char* typed;
        int base;
        TDateTime expected;
    } const cases[] = {
        {"05032567", 543, EncodeDate(2024, 3, 5)},
        {"29022567", 543, EncodeDate(2024, 2, 29)},
        {"29022566", 543, 0}, // 2023 has no 29 February
        {"05032024", 0, EncodeDate(2024, 3, 5)},
        {"3112", 543, 0}, // no year
        {"", 543, 0},
        {"32012567", 543, 0},
        {"01132567", 543, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TZuvelEditDate edit;
        edit.ZuvelYearBase = c.base;
        edit.setFocus();
        edit.home(false);
        QTest::keyClicks(&edit, QLatin1String(c.typed));
        EXPECT_EQ(edit.GetZuvelDate(), c.expected) << edit.text().toStdString();
    }
}

TEST(ZuvelEditDate, ShownDateRoundTripsAndZeroEmpties) {
    TZuvelEditDate edit;
    edit.SetZuvelDate(EncodeDate(2026, 12, 14) + 0.75);
    EXPECT_EQ(edit.text(), QStringLiteral("14/12/2569"));
    EXPECT_EQ(edit.GetZuvelDate(), EncodeDate(2026, 12, 14));
    edit.ZuvelYearBase = 0;
    edit.SetZuvelDate(EncodeDate(1999, 1, 2));
    EXPECT_EQ(edit.text(), QStringLiteral("02/01/1999"));
    edit.SetZuvelDate(0);
    EXPECT_EQ(edit.GetZuvelDate(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("//"));
}
