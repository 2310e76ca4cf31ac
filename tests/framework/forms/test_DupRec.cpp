// The record-template actions: copy, view, paste one field, paste all.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "controls/ZuvelGrd.h"
#include "framework/data/DataM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include <gtest/gtest.h>

namespace {

using zv::TVariant;

// Builds an open in-memory dataset. String fields are 40 wide and other fields get size 0. If row
// is not empty it is appended as one record; with an empty row the dataset is open but holds no
// records.
std::unique_ptr<zv::TClientDataSet> dataSet(const QList<std::pair<QString, zv::TFieldType>>& fields,
                                            const QList<TVariant>& row) {
    auto ds = std::make_unique<zv::TClientDataSet>();
    for (const auto& [name, type] : fields)
        ds->FieldDefs().Add(name, type, type == zv::ftString ? 40 : 0);
    ds->CreateDataSet();
    if (!row.isEmpty())
        ds->AppendRecord(row);
    return ds;
}

class DupRec : public ::testing::Test {
protected:
    // The template is read through free functions and survives the dataset it came from. It is
    // cleared before and after each test so that one test's copy cannot reach another.
    void SetUp() override { DupRecClearTemplate(); }
    void TearDown() override { DupRecClearTemplate(); }

    // Copies the dataset's current record through the copy action.
    void copy(zv::TClientDataSet& ds) {
        zv::TDataSource source(&ds);
        dm.alDupRecCopy->SetDataSource(&source);
        // Update refreshes the enabled state from the data source. Because this helper returns
        // void, a failed ASSERT leaves only the helper, and the calling test keeps running.
        dm.alDupRecCopy->Update();
        ASSERT_TRUE(dm.alDupRecCopy->isEnabled());
        dm.alDupRecCopy->trigger();
        // source is a local, so the action is detached from it before it goes out of scope.
        // Otherwise the action would keep a pointer to a destroyed data source.
        dm.alDupRecCopy->SetDataSource(nullptr);
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    // dm is declared last, so it is built after env and boxes exist and destroyed before them.
    // boxes records each message dialog shown and supplies the answers the tests set.
    TdmZuvel dm;
};

} // namespace

// ValueText gives an empty string for null and empty variants and True or False for booleans. It
// trims outer spaces from strings but keeps inner ones, and gives plain digits for integers.
TEST_F(DupRec, ValueTextOfNullBooleanAndText) {
    EXPECT_EQ(TDupRecAction::ValueText(TVariant::Null()), QString());
    EXPECT_EQ(TDupRecAction::ValueText(TVariant()), QString());
    EXPECT_EQ(TDupRecAction::ValueText(TVariant(true)), QStringLiteral("True"));
    EXPECT_EQ(TDupRecAction::ValueText(TVariant(false)), QStringLiteral("False"));
    EXPECT_EQ(TDupRecAction::ValueText(TVariant(QStringLiteral("  x y  "))), QStringLiteral("x y"));
    EXPECT_EQ(TDupRecAction::ValueText(TVariant(42)), QStringLiteral("42"));
}

TEST_F(DupRec, ViewIsDisabledWithoutACopyAndListsTheCopiedFields) {
    dm.alDupRecView->Update();
    EXPECT_FALSE(dm.alDupRecView->isEnabled());
    EXPECT_FALSE(dm.alDupRecView->Execute());
    EXPECT_EQ(boxes.count(), 0);

    auto ds = dataSet({{QStringLiteral("A"), zv::ftString}, {QStringLiteral("B"), zv::ftInteger}},
                      {QStringLiteral("one"), 2});
    copy(*ds);
    dm.alDupRecView->Update();
    ASSERT_TRUE(dm.alDupRecView->isEnabled());
    dm.alDupRecView->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, zv::mtInformation);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("รายการที่คัดลอกไว้ (Content in clipboard) :\r\n\r\n1.A  =  one\r\n2.B  =  2"));
}

// A closed dataset disables copying. The template keeps names and values rather than the dataset,
// so A = first remains after the source is destroyed. A second copy replaces the whole template,
// and a null value stays null.
TEST_F(DupRec, CopyNeedsAnOpenDatasetAndTheTemplateOutlivesIt) {
    auto closed = dataSet({{QStringLiteral("A"), zv::ftString}}, {});
    closed->Close();
    zv::TDataSource source(closed.get());
    dm.alDupRecCopy->SetDataSource(&source);
    dm.alDupRecCopy->Update();
    EXPECT_FALSE(dm.alDupRecCopy->isEnabled());
    dm.alDupRecCopy->SetDataSource(nullptr);

    auto first = dataSet({{QStringLiteral("A"), zv::ftString}}, {QStringLiteral("first")});
    copy(*first);
    first.reset(); // the form it came from is gone
    EXPECT_EQ(DupRecTemplateNames(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(DupRecTemplateValues().at(0), TVariant(QStringLiteral("first")));

    auto second = dataSet({{QStringLiteral("X"), zv::ftString}, {QStringLiteral("Y"), zv::ftString}},
                          {QStringLiteral("x"), TVariant::Null()});
    copy(*second);
    EXPECT_EQ(DupRecTemplateNames(), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    EXPECT_TRUE(DupRecTemplateValues().at(1).isNull());
}

// The template holds only A, so pasting into B starts no edit: the target stays in browse state
// and b is unchanged.
TEST_F(DupRec, PasteOfAFieldNotInTheTemplateChangesNothing) {
    auto source = dataSet({{QStringLiteral("A"), zv::ftString}}, {QStringLiteral("a")});
    copy(*source);
    auto target = dataSet({{QStringLiteral("B"), zv::ftString}}, {QStringLiteral("b")});
    TDupRecPaste::PasteField(*target, QStringLiteral("B"));
    EXPECT_EQ(target->State(), zv::dsBrowse);
    EXPECT_EQ(target->FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("b"));
}

// Pasting into a string field of the same name puts the dataset into edit and stores the text
// True, the same text ValueText gives for true.
TEST_F(DupRec, PasteOfABooleanArrivesAsText) {
    auto source = dataSet({{QStringLiteral("FLAG"), zv::ftBoolean}}, {true});
    copy(*source);
    auto target = dataSet({{QStringLiteral("FLAG"), zv::ftString}}, {QStringLiteral("x")});
    TDupRecPaste::PasteField(*target, QStringLiteral("FLAG"));
    EXPECT_EQ(target->State(), zv::dsEdit);
    EXPECT_EQ(target->FieldByName(QStringLiteral("FLAG")).AsString(), QStringLiteral("True"));
}

// The paste action takes its field from the focused control. A plain line edit supplies none, so
// the action is disabled. The grid with column 1 selected supplies B, so only B takes the copied
// b1 and A keeps a2.
TEST_F(DupRec, PasteActionTakesTheFieldOfTheFocusedGridColumn) {
    auto source = dataSet({{QStringLiteral("A"), zv::ftString}, {QStringLiteral("B"), zv::ftString}},
                          {QStringLiteral("a1"), QStringLiteral("b1")});
    copy(*source);
    auto target = dataSet({{QStringLiteral("A"), zv::ftString}, {QStringLiteral("B"), zv::ftString}},
                          {QStringLiteral("a2"), QStringLiteral("b2")});
    zv::TDataSource targetSource(target.get());
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* grid = new TZuvelDBGrid(&form);
    layout->addWidget(edit);
    layout->addWidget(grid);
    grid->SetDataSource(&targetSource);
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus can only move between widgets of an active window, so the test waits for activation
    // before setting focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    edit->setFocus();
    // Processing events delivers the focus change before Update reads which control has focus.
    QApplication::processEvents();
    dm.alDupRecPaste->Update();
    EXPECT_FALSE(dm.alDupRecPaste->isEnabled()) << "a plain edit gives no field";

    grid->setFocus();
    grid->SetSelectedIndex(1);
    QApplication::processEvents();
    dm.alDupRecPaste->Update();
    ASSERT_TRUE(dm.alDupRecPaste->isEnabled());
    dm.alDupRecPaste->trigger();
    EXPECT_EQ(target->FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("b1"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("a2"));

    // Posting ends the edit. With the dataset read-only, the action must be disabled even though
    // the grid still has focus and a field.
    target->Post();
    target->ReadOnly = true;
    dm.alDupRecPaste->Update();
    EXPECT_FALSE(dm.alDupRecPaste->isEnabled()) << "read-only dataset";
    target->ReadOnly = false;
    grid->SetDataSource(nullptr);
}

// The template A, B, C is pasted into B, A, C, D. Only C has both the same position and the same
// name, so only C becomes 3. A and B sit at swapped positions and keep a0 and b0, and D, which is
// not in the template, keeps d0. The target still ends in edit state.
TEST_F(DupRec, PasteAllAssignsOnlyWherePositionAndNameAgree) {
    auto source = dataSet({{QStringLiteral("A"), zv::ftString},
                           {QStringLiteral("B"), zv::ftString},
                           {QStringLiteral("C"), zv::ftInteger}},
                          {QStringLiteral("a"), QStringLiteral("b"), 3});
    copy(*source);
    auto target = dataSet({{QStringLiteral("B"), zv::ftString},
                           {QStringLiteral("A"), zv::ftString},
                           {QStringLiteral("C"), zv::ftInteger},
                           {QStringLiteral("D"), zv::ftString}},
                          {QStringLiteral("b0"), QStringLiteral("a0"), 0, QStringLiteral("d0")});
    zv::TDataSource targetSource(target.get());
    dm.alDupRecPasteAll->SetDataSource(&targetSource);
    dm.alDupRecPasteAll->Update();
    ASSERT_TRUE(dm.alDupRecPasteAll->isEnabled());
    dm.alDupRecPasteAll->trigger();
    dm.alDupRecPasteAll->SetDataSource(nullptr);
    EXPECT_EQ(target->State(), zv::dsEdit);
    EXPECT_EQ(target->FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("b0"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("a0"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("C")).AsInteger(), 3) << "the value as stored";
    EXPECT_EQ(target->FieldByName(QStringLiteral("D")).AsString(), QStringLiteral("d0"));
}

// Source and target have the same columns, yet only ADDB_COMPANY takes the copied value. ADDB_KEY
// keeps 202 and ADDB_LASTUPD keeps its own value, while ADDB_CODE and ADDB_NOTE are passed over
// once flagged below.
TEST_F(DupRec, PasteAllLeavesKeyStampAndReadOnlyColumnsAlone) {
    const QList<std::pair<QString, zv::TFieldType>> fields = {{QStringLiteral("ADDB_KEY"), zv::ftInteger},
                                                              {QStringLiteral("ADDB_COMPANY"), zv::ftString},
                                                              {QStringLiteral("ADDB_CODE"), zv::ftString},
                                                              {QStringLiteral("ADDB_NOTE"), zv::ftString},
                                                              {QStringLiteral("ADDB_LASTUPD"), zv::ftString}};
    auto source = dataSet(fields, {101, QStringLiteral("ACME"), QStringLiteral("C1"), QStringLiteral("n1"),
                                   QStringLiteral("00000000000000023")});
    copy(*source);
    auto target = dataSet(fields, {202, QStringLiteral("old"), QStringLiteral("C2"), QStringLiteral("n2"),
                                   QStringLiteral("00000000000000099")});
    // The flags are set on the target only, so the target's fields decide what is skipped.
    target->FieldByName(QStringLiteral("ADDB_CODE")).ProviderFlags.include(zv::pfInKey);
    target->FieldByName(QStringLiteral("ADDB_NOTE")).ReadOnly = true;
    zv::TDataSource targetSource(target.get());
    dm.alDupRecPasteAll->SetDataSource(&targetSource);
    dm.alDupRecPasteAll->Update();
    dm.alDupRecPasteAll->trigger();
    dm.alDupRecPasteAll->SetDataSource(nullptr);
    EXPECT_EQ(target->FieldByName(QStringLiteral("ADDB_COMPANY")).AsString(), QStringLiteral("ACME"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("ADDB_KEY")).AsInteger(), 202);
    EXPECT_EQ(target->FieldByName(QStringLiteral("ADDB_CODE")).AsString(), QStringLiteral("C2"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("ADDB_NOTE")).AsString(), QStringLiteral("n2"));
    EXPECT_EQ(target->FieldByName(QStringLiteral("ADDB_LASTUPD")).AsString(),
              QStringLiteral("00000000000000099"));
}
