// The data-aware value combo box: texts shown for stored values and back.

#include "QtPrint.h"
#include "controls/Zuveldbcbx.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

namespace {

// One record whose KIND is "1", bound to a box that lists A, B and C.
class ValueCombo : public ::testing::Test {
protected:
    void SetUp() override {
        ds.FieldDefs().Add(QStringLiteral("KIND"), zv::ftString, 5);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("1")});
        source.SetDataSet(&ds);
        box.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // SetDefaultValue gives each item its index as text, "0", "1" and "2", so the stored "1"
        // shows as "B".
        box.SetDefaultValue();
        box.SetDataSource(&source);
        box.SetDataField(QStringLiteral("KIND"));
    }
    // Unbinds the box from the source at the end of each test.
    void TearDown() override { box.SetDataSource(nullptr); }

    zv::TClientDataSet ds;
    zv::TDataSource source;
    TZuveldbcbx box;
};

} // namespace

TEST_F(ValueCombo, ShowsTheTextOfTheStoredValueAndStoresTheChosenOne) {
    EXPECT_EQ(box.Values(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(box.currentText(), QStringLiteral("B"));
    box.setCurrentIndex(2);
    // Emitting activated stands in for a user's choice: it puts the record in edit and writes the
    // chosen item's value, "2" for index 2.
    Q_EMIT box.activated(2);
    EXPECT_EQ(ds.State(), zv::dsEdit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("2"));
    ds.Post();

    ds.Edit();
    ds.FieldByName(QStringLiteral("KIND")).SetAsString(QStringLiteral("7"));
    // A stored value missing from the values list clears the selection: index −1, an empty
    // SelectValue and a SelectNumValue of −1.
    EXPECT_EQ(box.currentIndex(), -1) << "a value not listed shows nothing";
    EXPECT_EQ(box.SelectValue(), QString());
    EXPECT_EQ(box.SelectNumValue(), -1);
    // Cancel brings back the posted "2", and the box follows the field back to "C".
    ds.Cancel();
    EXPECT_EQ(box.currentText(), QStringLiteral("C"));
}

TEST_F(ValueCombo, SelectValueFallsBackToTheFirstItem) {
    // An index past the three items falls back to the first item, index 0.
    box.SetSelectNumValue(5);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.SelectNumValue(), 0);
    box.SetSelectValue(QStringLiteral("2"));
    EXPECT_EQ(box.SelectValue(), QStringLiteral("2"));
    EXPECT_EQ(box.currentText(), QStringLiteral("C"));

    // A box given items but no values can match no value, so SetSelectValue leaves nothing
    // selected.
    TZuveldbcbx empty;
    empty.SetItems({QStringLiteral("A")});
    empty.SetSelectValue(QStringLiteral("0"));
    EXPECT_EQ(empty.currentIndex(), -1) << "without values nothing is selected";
    EXPECT_EQ(empty.SelectNumValue(), -1);
}

TEST_F(ValueCombo, ArrowKeysDoNotChangeARecordThatCannotChange) {
    // With the dataset read-only, Down leaves "B" shown, and an emitted activation is turned back
    // to the field's value, which stays "1".
    ds.ReadOnly = true;
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentText(), QStringLiteral("B"));
    Q_EMIT box.activated(0);
    EXPECT_EQ(box.currentText(), QStringLiteral("B")) << "a choice in the list is undone";
    EXPECT_EQ(ds.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("1"));

    ds.ReadOnly = false;
    // Once the dataset is writable, Down moves to the next item and writes its value "2" to the
    // field.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentText(), QStringLiteral("C"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("2"));
}

TEST_F(ValueCombo, OpeningTheListStartsTheEditAndClosingItShowsTheField) {
    box.show();
    // Opening the list puts the record in edit; closing it without an activation shows the field's
    // value again once queued events have run, even though the index was moved to 0.
    box.showPopup();
    EXPECT_EQ(ds.State(), zv::dsEdit);
    box.setCurrentIndex(0);
    box.hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(box.currentText(), QStringLiteral("B")) << "no choice was made";
    ds.Cancel();

    // With AutoEdit off, the list neither starts an edit nor opens.
    source.AutoEdit = false;
    box.showPopup();
    EXPECT_EQ(ds.State(), zv::dsBrowse);
    EXPECT_FALSE(box.view()->isVisible());
}

TEST_F(ValueCombo, ArrowKeysNeedTheRecordInEditWhenTheSourceDoesNotEditByItself) {
    source.AutoEdit = false;
    // With AutoEdit off and the record in browse, none of Down, Up, End or Home moves the box or
    // writes the field.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(&box, key);
        EXPECT_EQ(box.currentText(), QStringLiteral("B")) << "the list stays on the field's value";
        EXPECT_EQ(ds.State(), zv::dsBrowse);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("1"));
    }
    Q_EMIT box.activated(2);
    EXPECT_EQ(box.currentText(), QStringLiteral("B")) << "a choice in the list is undone";
    EXPECT_EQ(ds.State(), zv::dsBrowse);

    // A record already in edit takes the change.
    ds.Edit();
    // In edit, Down moves from "B" to "C" and writes "2"; Cancel restores "1" and with it "B".
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentText(), QStringLiteral("C"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("KIND")).AsString(), QStringLiteral("2"));
    ds.Cancel();
    EXPECT_EQ(box.currentText(), QStringLiteral("B"));
}

TEST(ValueComboSource, ARemovedDataSourceIsLetGo) {
    zv::TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("KIND"), zv::ftString, 5);
    ds.CreateDataSet();
    ds.AppendRecord({QStringLiteral("1")});
    auto box = std::make_unique<TZuveldbcbx>();
    box->SetItems({QStringLiteral("A"), QStringLiteral("B")});
    box->SetDefaultValue();
    auto source = std::make_unique<zv::TDataSource>(&ds);
    box->SetDataSource(source.get());
    box->SetDataField(QStringLiteral("KIND"));
    EXPECT_EQ(box->currentText(), QStringLiteral("B"));

    // Destroying the bound source clears the box's source, its field and its selection; key
    // presses then change nothing.
    source.reset();
    EXPECT_EQ(box->DataSource(), nullptr);
    EXPECT_EQ(box->Field(), nullptr);
    EXPECT_EQ(box->currentIndex(), -1) << "no data without a source";
    QTest::keyClick(box.get(), Qt::Key_Down);
    EXPECT_EQ(box->currentIndex(), -1);
    // The box goes after its source without reaching back into it.
    box.reset();

    // A box bound to another source afterwards follows that one.
    zv::TDataSource other(&ds);
    TZuveldbcbx again;
    again.SetItems({QStringLiteral("A"), QStringLiteral("B")});
    again.SetDefaultValue();
    {
        // This source is destroyed at the end of the block while still bound, before the box is
        // rebound to another.
        zv::TDataSource first(&ds);
        again.SetDataSource(&first);
    }
    again.SetDataSource(&other);
    again.SetDataField(QStringLiteral("KIND"));
    EXPECT_EQ(again.currentText(), QStringLiteral("B"));
    ds.Edit();
    // Writing "0" to the field switches the box to the first item, "A".
    ds.FieldByName(QStringLiteral("KIND")).SetAsString(QStringLiteral("0"));
    EXPECT_EQ(again.currentText(), QStringLiteral("A"));
    ds.Cancel();
    again.SetDataSource(nullptr);
}
