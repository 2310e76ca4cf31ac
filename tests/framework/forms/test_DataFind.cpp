// The search data module: its image lists and the actions of its action list.

#include "QtPrint.h"
#include "framework/forms/DataFind.h"

#include <QKeySequence>

#include <gtest/gtest.h>

// Constructing the module must set the global dmZuvelFind to it. The six image lists are found by
// object name.
TEST(SearchDataModule, HoldsItsImageListsAndActions) {
    TdmZuvelFind dm;
    EXPECT_EQ(dmZuvelFind, &dm);
    for (const char* name :
         {"Zuvel32x32", "Zuvel24x24N", "Zuvel24x24H", "Zuvel24x24D", "ZuvelImageList", "ZuvelModule24x24"})
        EXPECT_NE(dm.findChild<TZuvelImageList*>(QString::fromLatin1(name)), nullptr) << name;
    QStringList names;
    // The action list is compared in full and in order, so adding, removing or reordering an
    // action fails this test.
    for (QAction* a : dm.ZuvelActionList->Actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"alEditCopy", "alEditCut", "alEditDelete", "alEditPaste", "alEditSelectAll",
                                  "alEditUndo", "alDataSetDelete", "alDataSetEdit", "alDataSetInsert",
                                  "alCalculator", "alCalendar"}));
    // The streamed note says this Ctrl+A shortcut differs from the main module's.
    EXPECT_EQ(dm.alEditSelectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A)) << "unlike the main module";
    EXPECT_EQ(dm.alEditSelectAll->text(), QStringLiteral("แ&ถบสีทั้งหมด"));
    EXPECT_EQ(ActionCategory(dm.alDataSetInsert), QStringLiteral("Dataset"));
    EXPECT_EQ(ActionImageIndex(dm.alDataSetInsert), 20);
    EXPECT_EQ(dm.alCalendar->text(), QStringLiteral("ปฎิทิน"));
    // The calculator action starts out disabled.
    EXPECT_FALSE(dm.alCalculator->isEnabled());
}
