// The data-aware grid: check fields, cell colours, Enter-driven entry with in-grid editors, and
// the select-all action.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "controls/ZGrdact.h"
#include "controls/ZuvelGrd.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A dataset of three rows NAME, PAID, QTY, shown in a grid on a shown form.
class GridTest : public ::testing::Test {
protected:
    // Builds three records whose PAID values are "Y", "N" and empty, so the click test meets each
    // branch of the toggle; the cursor goes back to the first record before the grid is bound.
    void SetUp() override {
        ds.FieldDefs().Add(QStringLiteral("NAME"), zv::ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("PAID"), zv::ftString, 1);
        ds.FieldDefs().Add(QStringLiteral("QTY"), zv::ftInteger);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("a"), QStringLiteral("Y"), 1});
        ds.AppendRecord({QStringLiteral("b"), QStringLiteral("N"), 2});
        ds.AppendRecord({QStringLiteral("c"), QString(), 3});
        ds.First();
        source.SetDataSet(&ds);
        auto* layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        grid = new TZuvelDBGrid(&form);
        layout->addWidget(edit);
        layout->addWidget(grid);
        grid->SetDataSource(&source);
        // PAID, the dataset's second column, becomes a check column; ACTIVE is in the list but is
        // not a field of this dataset.
        grid->ZuvelCheckFieldList = QStringLiteral("ACTIVE;PAID");
        form.resize(400, 300);
        form.show();
        // The tests click, type and move focus, which needs the form to be the active window; the
        // assertion ends the test early if the window never becomes active.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Unbinds the grid from the source at the end of each test.
    void TearDown() override { grid->SetDataSource(nullptr); }

    // Declared before the form, so the dataset and source are destroyed after the form and the
    // grid it owns, since members go in reverse order of declaration.
    zv::TClientDataSet ds;
    zv::TDataSource source;
    QWidget form;
    QLineEdit* edit = nullptr;
    TZuvelDBGrid* grid = nullptr;
};

} // namespace

// IsCheckField looks for the name inside the list text, ignoring case, rather than matching whole
// entries: "AID" passes because it is part of "PAID", while "UNPAID" and "PAY" are not substrings
// of "ACTIVE;PAID".
TEST(ZuvelGrid, CheckFieldListIsATextContainmentTest) {
    TZuvelDBGrid grid;
    grid.ZuvelCheckFieldList = QStringLiteral("ACTIVE;PAID");
    const struct {
        const char* name;
        bool check;
    } cases[] = {{"PAID", true}, {"paid", true},    {"ACTIVE", true},
                 {"AID", true},  {"UNPAID", false}, {"PAY", false}};
    for (const auto& c : cases)
        EXPECT_EQ(grid.IsCheckField(QString::fromLatin1(c.name)), c.check) << c.name;
}

// Either state flag gives blue with white text, whatever the row or read-only setting; with no
// flag set, odd record 1 is light cyan, even record 2 is white, and read-only record 3 takes its
// own pale colour, all with black text.
TEST(ZuvelGrid, CellColoursFollowStateRowAndReadOnly) {
    const struct {
        TGridDrawState state;
        int recNo;
        bool readOnly;
        QColor background;
        QColor text;
    } cases[] = {
        {{true, false}, 1, false, QColor(0, 0, 255), Qt::white},
        {{false, true}, 2, true, QColor(0, 0, 255), Qt::white},
        {{}, 1, false, QColor(0xCE, 0xFF, 0xFF), Qt::black},
        {{}, 2, false, Qt::white, Qt::black},
        {{}, 3, true, QColor(0xFF, 0xF2, 0xE1), Qt::black},
    };
    for (const auto& c : cases) {
        const TGridCellColors colors = ZuvelCellColors(c.state, c.recNo, c.readOnly);
        EXPECT_EQ(colors.Background, c.background) << c.recNo;
        EXPECT_EQ(colors.Text, c.text) << c.recNo;
    }
    // The check box is a 16×16 square centred in the cell: for a 40×20 cell, x = (40 − 16) / 2 =
    // 12 and y = (20 − 16) / 2 = 2.
    EXPECT_EQ(ZuvelCheckBoxRect(QRect(0, 0, 40, 20)), QRect(12, 2, 16, 16));
    EXPECT_EQ(ZuvelCheckState(QStringLiteral("Y")), Qt::Checked);
    EXPECT_EQ(ZuvelCheckState(QStringLiteral("N")), Qt::Unchecked);
    // The test is case-sensitive: only "Y" and "N" give the two plain states, and lower-case "y"
    // comes out partially checked.
    EXPECT_EQ(ZuvelCheckState(QStringLiteral("y")), Qt::PartiallyChecked);
}

TEST_F(GridTest, ClickOnACheckFieldTogglesYNAndAnythingElseToN) {
    const int column = grid->DataModel()->ColumnOf(QStringLiteral("PAID"));
    ASSERT_EQ(column, 1);
    // Clicking the centre of a PAID cell also moves the dataset to that row, so RecNo is row + 1;
    // "Y" becomes "N", "N" becomes "Y", and the empty third value becomes "N".
    const char* expected[] = {"N", "Y", "N"};
    for (int row = 0; row < 3; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(ds.RecNo(), row + 1);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("PAID")).AsString(), QString::fromLatin1(expected[row]))
            << row;
        EXPECT_EQ(grid->SelectedIndex(), 0) << "the selection moves one column left";
        // Posts each toggled value before the next click moves to another record.
        ds.Post();
    }
    // The check column opens no in-grid editor, while an ordinary column does.
    EXPECT_FALSE(grid->CanEditShow(column));
    EXPECT_TRUE(grid->CanEditShow(0));
}

// Calls CheckFieldClick directly on the first record, whose PAID is "Y"; neither a read-only grid
// nor a read-only dataset changes it, and the dataset stays in browse, so no edit was begun.
TEST_F(GridTest, ClickDoesNotToggleOnAReadOnlyGridOrDataset) {
    const int column = 1;
    grid->ReadOnly = true;
    grid->CheckFieldClick(column);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PAID")).AsString(), QStringLiteral("Y"));
    grid->ReadOnly = false;
    ds.ReadOnly = true;
    grid->CheckFieldClick(column);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("PAID")).AsString(), QStringLiteral("Y"));
    EXPECT_EQ(ds.State(), zv::dsBrowse);
}

TEST_F(GridTest, EnterInTheLastColumnOfAnAppendedRowPostsAndAppends) {
    int presses = 0;
    // The hook counts key presses and checks that the key is Return; the direct HandleEnter call
    // below leaves the count at 0.
    grid->OnZuvelKeyPress = [&](TZuvelDBGrid&, int& key) {
        ++presses;
        EXPECT_EQ(key, int(Qt::Key_Return));
    };
    grid->setFocus();
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("d"));
    // Column 0 of three is not the last, so Enter here only moves the selection on and leaves the
    // appended row in insert.
    grid->SetSelectedIndex(0);
    grid->HandleEnter();
    EXPECT_EQ(ds.State(), zv::dsInsert) << "an earlier column only moves on";
    EXPECT_EQ(presses, 0);
    // Column 2 is the last: a real Return key passes through the press hook, posts the row, giving
    // 4 records, and opens another appended row.
    grid->SetSelectedIndex(2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.State(), zv::dsInsert) << "a new empty row is open";
    // Drops the empty row opened by the post-and-append.
    ds.Cancel();

    // With the end column set to 1, Enter at column 1 counts as the last column, so the second
    // appended row is posted and the count reaches 5.
    grid->ZuvelEndColumn = 1;
    ds.Append();
    grid->SetSelectedIndex(1);
    grid->HandleEnter();
    EXPECT_EQ(ds.RecordCount(), 5) << "at the end column the row is posted";
    ds.Cancel();
}

// An edited record, unlike an appended one, is only posted on Enter: the record count stays 3 and
// the new NAME is kept.
TEST_F(GridTest, EnterInAnEditedRowOnlyPosts) {
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("z"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(ds.State(), zv::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("z"));
}

// The dataset is put in edit before the editor opens, and the editor is found as the focused
// widget after grid->edit.
TEST_F(GridTest, EnterInAnInGridEditorCommitsTheEditFirst) {
    grid->setFocus();
    const QModelIndex cell = grid->model()->index(1, 0);
    grid->setCurrentIndex(cell);
    ds.Edit();
    grid->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Replaces the cell's text instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(ds.State(), zv::dsBrowse) << "Enter posted the record";
    // Row 1 of the grid is record 2, so the check reads that record.
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("typed"))
        << "the edit reached the record before the post";
}

// Starting from record 2, SelectAll walks the whole dataset, marks records 1 to 3 and leaves the
// cursor on the last one; on a closed dataset it selects nothing.
TEST_F(GridTest, SelectAllMarksEveryRecord) {
    ds.SetRecNo(2);
    grid->SelectAll();
    EXPECT_EQ(grid->SelectedRows(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(ds.RecNo(), 3) << "the walk ends on the last record";
    ds.Close();
    grid->SelectAll();
    EXPECT_TRUE(grid->SelectedRows().isEmpty()) << "a closed dataset has nothing to select";
}

TEST_F(GridTest, SelectAllActionFollowsTheFocusedGridAndItsDataset) {
    TZuvelDbgridSelectAll action;
    edit->setFocus();
    // processEvents lets the focus change arrive before Update looks for a focused grid.
    QApplication::processEvents();
    action.Update();
    EXPECT_FALSE(action.isEnabled()) << "no grid in focus";
    // Triggering the disabled action leaves the grid's selection empty.
    action.trigger();
    EXPECT_TRUE(grid->SelectedRows().isEmpty());

    grid->setFocus();
    QApplication::processEvents();
    action.Update();
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(grid->SelectedRows().size(), 3);

    // A read-only or closed dataset disables the action even while the grid has focus.
    ds.ReadOnly = true;
    action.Update();
    EXPECT_FALSE(action.isEnabled()) << "read-only dataset";
    ds.ReadOnly = false;
    ds.Close();
    action.Update();
    EXPECT_FALSE(action.isEnabled()) << "closed dataset";
}

// An action bound to a source other than the focused grid's selects nothing in that grid when
// triggered.
TEST_F(GridTest, SelectAllActionOnAnotherDataSourceLeavesTheGridAlone) {
    zv::TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("X"), zv::ftInteger);
    other.CreateDataSet();
    zv::TDataSource otherSource(&other);
    TZuvelDbgridSelectAll action;
    action.SetDataSource(&otherSource);
    grid->setFocus();
    QApplication::processEvents();
    action.trigger();
    EXPECT_TRUE(grid->SelectedRows().isEmpty());
}

TEST_F(GridTest, OwnDrawingEventSeesEveryShownCell) {
    QList<std::pair<int, QString>> cells;
    grid->OnZuvelDrawColumnCell = [&](TZuvelDBGrid&, const QRect&, int column, zv::TField* field,
                                      const TGridDrawState&) {
        cells.append({column, field ? field->FieldName() : QString()});
    };
    // grab() paints the whole widget, so the hook runs once for every visible cell: three rows by
    // three columns give 9 calls.
    grid->grab();
    EXPECT_EQ(cells.size(), 9) << "three rows of three columns";
    EXPECT_TRUE(cells.contains(std::make_pair(1, QStringLiteral("PAID"))));
    // Clears the hook, which captures the local list by reference and would otherwise outlive it.
    grid->OnZuvelDrawColumnCell = nullptr;
}
