// The date edit: typed text to date with the year offset, and back.

#include "DialogRecorder.h"
#include "platform/widgets/ZuvelEditDate.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zv;

// Each case gets a new edit, so no text carries over between cases. The digits fill the mask from
// its first position. GetZuvelDate returns 0 for anything that is not a whole, real date. For
// example, "05032567" with base 543 gives year 2567 - 543 = 2024, and "29022566" gives 2023, which
// has no 29 February, so it returns 0.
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
        // home(false) puts the cursor on the first mask position without selecting anything, so
        // keyClicks writes from the start of the mask.
        edit.home(false);
        QTest::keyClicks(&edit, QLatin1String(c.typed));
        EXPECT_EQ(edit.GetZuvelDate(), c.expected) << edit.text().toStdString();
    }
}

// SetZuvelDate drops the time of day, so the 0.75 (18:00) is lost. Under the default base the year
// is shown as 2026 + 543 = 2569.
TEST(ZuvelEditDate, ShownDateRoundTripsAndZeroEmpties) {
    TZuvelEditDate edit;
    edit.SetZuvelDate(EncodeDate(2026, 12, 14) + 0.75);
    EXPECT_EQ(edit.text(), QStringLiteral("14/12/2569"));
    EXPECT_EQ(edit.GetZuvelDate(), EncodeDate(2026, 12, 14));
    // A base change takes effect at the next SetZuvelDate; the text already shown does not change.
    edit.ZuvelYearBase = 0;
    edit.SetZuvelDate(EncodeDate(1999, 1, 2));
    EXPECT_EQ(edit.text(), QStringLiteral("02/01/1999"));
    // Zero means no date, and the text falls back to the bare separators.
    edit.SetZuvelDate(0);
    EXPECT_EQ(edit.GetZuvelDate(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("//"));
}

// Enter on a text that is no date shows one error box: the text as the mask shows it, followed by
// the invalid-date words. The edit swallows returnPressed, reads as 0 and selects its whole text.
// In a half-typed "0503" the unfilled year shows as underscores.
TEST(ZuvelEditDate, ATextThatIsNoDateIsRefusedOnEnterWithTheInvalidDateMessage) {
    struct Case {
        const char* typed;
        const char* shown; // in the message; nullptr: accepted
    } const cases[] = {
        {"31022567", "31/02/2567"}, {"99999999", "99/99/9999"}, {"29022566", "29/02/2566"},
        {"0503", "05/03/____"},     {"05032567", nullptr},      {"29022567", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        zvtest::DialogRecorder boxes;
        TZuvelEditDate edit;
        bool enterPassed = false;
        // What the form around the edit does with Enter: it sees only an accepted date.
        QObject::connect(&edit, &QLineEdit::returnPressed, [&] { enterPassed = true; });
        edit.home(false);
        QTest::keyClicks(&edit, QLatin1String(c.typed));
        QTest::keyClick(&edit, Qt::Key_Return);
        if (!c.shown) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_TRUE(enterPassed);
            EXPECT_TRUE(edit.CheckZuvelDate());
            continue;
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.shown) + QStringLiteral(" วันที่ไม่ถูกต้อง"));
        EXPECT_EQ(boxes.last().kind, mtError);
        EXPECT_FALSE(enterPassed);
        EXPECT_EQ(edit.GetZuvelDate(), 0);
        EXPECT_EQ(edit.selectedText(), edit.displayText()) << "the text is selected for retyping";
        // CheckZuvelDate on a refused text shows the box again, which is why the count is then
        // two.
        EXPECT_FALSE(edit.CheckZuvelDate());
        EXPECT_EQ(boxes.count(), 2);
    }
}

// A real shown and active window is needed, because focus-out only fires when the focus truly
// moves to a sibling.
TEST(ZuvelEditDate, LeavingAnImpossibleDateKeepsTheFocus) {
    zvtest::DialogRecorder boxes;
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* date = new TZuvelEditDate(&form);
    auto* next = new QLineEdit(&form);
    layout->addWidget(date);
    layout->addWidget(next);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    date->setFocus();
    date->home(false);
    QTest::keyClicks(date, QStringLiteral("31022567"));
    // 31 February 2567 is 2024, which has 29 days in February, so Tab is refused and the focus is
    // pulled back.
    QTest::keyClick(date, Qt::Key_Tab);
    // processEvents lets the queued focus handling and the box run before the checks.
    QApplication::processEvents();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("31/02/2567 วันที่ไม่ถูกต้อง"));
    EXPECT_TRUE(date->hasFocus()) << "the focus comes back to the date";

    date->clear();
    date->home(false);
    QTest::keyClicks(date, QStringLiteral("28022567"));
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(date->GetZuvelDate(), EncodeDate(2024, 2, 28));

    // Another window taking the focus is no refusal.
    date->setFocus();
    // Deactivating the window is not a Tab to a sibling, so the date is not checked and no second
    // box appears.
    date->clear();
    date->home(false);
    QTest::keyClicks(date, QStringLiteral("31022567"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_EQ(boxes.count(), 1);
}
