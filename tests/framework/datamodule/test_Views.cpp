// List and tree views: start values, the link to a tree view, and the hour and amount texts.

#include "framework/data/ZLView.h"
#include "framework/data/ZTView.h"

#include "QtPrint.h"

#include <gtest/gtest.h>
#include <memory>

TEST(ZuvelListView, StartsReadOnlyInReportStyleWithAscendingOrder) {
    TZuvelListView view;
    // The order type starts as "ASC", with no order key and empty key lists.
    EXPECT_EQ(view.OrderType.toStdString(), "ASC");
    EXPECT_TRUE(view.Orderkey.isEmpty());
    EXPECT_TRUE(view.KeyList.isEmpty());
    EXPECT_TRUE(view.OrderKeyList.isEmpty());
    EXPECT_EQ(view.TreeView(), nullptr);
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    // No expand marks are drawn at top-level rows.
    EXPECT_FALSE(view.rootIsDecorated());
}

TEST(ZuvelTreeView, StartsReadOnlyWithoutKeys) {
    TZuvelTreeView tree;
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(tree.UpdateEnable);
    EXPECT_TRUE(tree.KeyList.isEmpty());
}

TEST(ZuvelListView, FreeingTheLinkedTreeViewClearsTheLink) {
    TZuvelListView view;
    auto first = std::make_unique<TZuvelTreeView>();
    auto second = std::make_unique<TZuvelTreeView>();
    view.SetTreeView(first.get());
    EXPECT_EQ(view.TreeView(), first.get());
    view.SetTreeView(second.get());
    // first was replaced by second, so freeing first leaves the link as it is.
    first.reset(); // no longer linked: nothing changes
    EXPECT_EQ(view.TreeView(), second.get());
    second.reset();
    // Freeing the linked tree view resets the link to null.
    EXPECT_EQ(view.TreeView(), nullptr);
}

TEST(ZuvelListView, FormatsHoursAndAmounts) {
    struct Case {
        double value;
        const char* hours;
        const char* amount;
    };
    // The hours text is the value with four decimals, followed by three spaces and "[h:mm]" only
    // when minutes remain. For example, 2.25 gives 15 minutes and 1.5 gives 30, while 2.0 and
    // 0.001 (0.06 of a minute) show none. The amount is right-aligned to 12 characters with two
    // decimals and thousands separators.
    const Case cases[] = {
        {2.25, "2.2500   [2:15]", "        2.25"},
        {2.0, "2.0000", "        2.00"},
        {1.5, "1.5000   [1:30]", "        1.50"},
        {0.001, "0.0010", "        0.00"},
        {12.75, "12.7500   [12:45]", "       12.75"},
        {1234567.5, "1234567.5000   [1234567:30]", "1,234,567.50"},
    };
    TZuvelListView view;
    for (const Case& c : cases) {
        EXPECT_EQ(view.FormatHours(c.value).toStdString(), c.hours) << c.value;
        EXPECT_EQ(view.FormatAmount(c.value).toStdString(), c.amount) << c.value;
    }
}
