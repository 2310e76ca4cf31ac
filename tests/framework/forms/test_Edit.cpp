// The base edit form on a demo address row: save, delete, close and the tool-bar layout.

#include "DemoDataModule.h"
#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"
#include "framework/forms/Edit.h"
#include "platform/registry/Registry.h"
#include "share/SQLFunc.h"
#include "share/VerInfo.h"
#include "share/ZDbPost.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include <gtest/gtest.h>

using zvtest::Dialect;

namespace {

// A record form over one ADDRBOOK row.
class TTestEdit : public TfmEdit {
public:
    // query gets the shared connection and provider wraps query. SetDataBaseProvider then ties cds
    // to provider before cds opens the one ADDRBOOK row with the given key. poAllowCommandText
    // lets cds's own CommandText reach the query.
    explicit TTestEdit(int key) {
        setObjectName(QStringLiteral("fmTestEdit"));
        query.SetSQLConnection(&dmZuvel->ZuvelConnection);
        provider.SetDataSet(&query);
        provider.Options = {zv::poAllowCommandText};
        TZuvelDbPost::SetDataBaseProvider(cds, provider);
        cds.CommandText = QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_KEY = %1").arg(key);
        cds.Open();
        CurrentDataSource.SetDataSet(&cds);
    }
    // cds is destroyed before the base form, so the data source is detached first. Otherwise
    // CurrentDataSource would point at a destroyed dataset while the base class is being
    // destroyed.
    ~TTestEdit() override { CurrentDataSource.SetDataSet(nullptr); }

    zv::TSQLQuery query;
    zv::TDataSetProvider provider;
    zv::TClientDataSet cds;
};

class EditForm : public zvtest::HeadOfficeTest {
protected:
    // Queries the database directly rather than the form's dataset, so it shows only what was
    // applied.
    QString remarkOf(int key) {
        return StringData(
            dm->ZuvelConnection,
            QStringLiteral("SELECT ADDB_REMARK AS MYDATA FROM ADDRBOOK WHERE ADDB_KEY = %1").arg(key));
    }
    int rowsOf(int key) {
        return CountData(
            dm->ZuvelConnection,
            QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM ADDRBOOK WHERE ADDB_KEY = %1").arg(key));
    }
};

} // namespace

// Checks button texts and tool tips, and that the calculator button carries dm's calculator action
// yet is disabled. It also checks the pmEdit menu order, with separators written as -.
TEST_P(EditForm, ComponentsCarryTheirTexts) {
    TTestEdit form(103);
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("bbOK"))->text(), QStringLiteral("บันทึก"));
    EXPECT_EQ(form.bbOK->toolTip(), QStringLiteral("ยืนยันตามที่บันทึก"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("bbCancel"))->text(), QStringLiteral("ยกเลิก"));
    EXPECT_EQ(form.bbCancel->toolTip(), QStringLiteral("ยกเลิกรายการที่บันทึก"));
    EXPECT_EQ(form.findChild<QToolButton*>(QStringLiteral("tbRefresh"))->toolTip(),
              QStringLiteral("แสดงข้อมูลปัจจุบัน"));
    EXPECT_EQ(form.tbCalculator->defaultAction(), dm->alCalculator);
    EXPECT_FALSE(form.tbCalculator->isEnabled()) << "the calculator has no handler";
    QStringList items;
    for (QAction* a : form.pmEdit->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(items, (QStringList{"pmCut", "pmCopy", "pmPaste", "pmDelete", "pmSelectAll", "-", "pmToggle",
                                  "-", "pmDeleteRecord", "-", "pmCopyToTemplate", "pmPasteAllFromTemplate",
                                  "pmPasteFieldFromTemplate", "pmViewTemplate"}));
    EXPECT_EQ(form.mnDeleteRecord->text(), QStringLiteral("ลบรายการ"));
    EXPECT_EQ(form.mnPasteAllFromTemplate->text(), QStringLiteral("วางทั้งรายการ"));
    EXPECT_EQ(form.mnCopyToTemplate->text(), QStringLiteral("คัดลอกทั้งรายการ"));
    EXPECT_EQ(form.pmViewTemplate->text(), QStringLiteral("แสดงรายการที่คัดลอก"));
}

// The first OK on an edited record applies it and keeps the form open, with no pending changes and
// the remark in the database. A second OK on the now unchanged record closes the form and its
// dataset. No message box appears at either step.
TEST_P(EditForm, OkClosesAnUnchangedRecordAndSavesAnEditedOne) {
    TTestEdit form(103);
    form.show();
    form.cds.Edit();
    form.cds.FieldByName(QStringLiteral("ADDB_REMARK")).SetAsString(QStringLiteral("โทรก่อนส่ง"));
    QTest::mouseClick(form.bbOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible()) << "applying keeps the form open";
    EXPECT_EQ(form.cds.ChangeCount(), 0);
    EXPECT_EQ(remarkOf(103), QStringLiteral("โทรก่อนส่ง"));
    QTest::mouseClick(form.bbOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.cds.Active()) << "closing closes the dataset";
    EXPECT_EQ(boxes.count(), 0);
}

// Closing with an unposted edit cancels it: the dataset closes and the remark in the database
// stays empty.
TEST_P(EditForm, ClosingCancelsAPendingEdit) {
    TTestEdit form(103);
    form.show();
    form.cds.Edit();
    form.cds.FieldByName(QStringLiteral("ADDB_REMARK")).SetAsString(QStringLiteral("x"));
    form.close();
    EXPECT_FALSE(form.cds.Active());
    EXPECT_EQ(remarkOf(103), QString());
}

// Deleting a record that is still being inserted closes the form without asking. Row 103 stays in
// the database, so only the unsaved insert is dropped.
TEST_P(EditForm, DeletingARecordBeingInsertedAsksNothing) {
    TTestEdit form(103);
    form.show();
    form.sbInsertClick();
    ASSERT_EQ(form.cds.State(), zv::dsInsert);
    form.mnDeleteRecord->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(rowsOf(103), 1);
}

TEST_P(EditForm, DeleteAsksAndDeletesOnYesOnly) {
    TTestEdit form(107);
    form.show();
    // The answer is set before the action runs so the recorder returns it to the confirmation box.
    // With No, the form stays open and the row remains.
    boxes.answer(zv::mrNo);
    form.pmDeleteRecord->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("ยืนยันลบรายการนี้ ?"));
    EXPECT_EQ(boxes.last().buttons, zv::mbYesNo);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(rowsOf(107), 1);

    boxes.answer(zv::mrYes);
    // The click handler, answered Yes, deletes row 107 and closes the form.
    form.pmDeleteRecordClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(rowsOf(107), 0);
}

// With no stored position, the calculator bar sits 1 pixel in from the right edge of ControlBar1
// at y 2, and the refresh bar sits directly to its left. ControlBar1 is 8 pixels taller than the
// menu bar.
TEST_P(EditForm, RefreshBarSitsLeftOfTheCalculatorBarUnlessStoredElsewhere) {
    {
        TTestEdit form(103);
        form.resize(700, 460);
        form.show();
        QApplication::processEvents();
        const int width = form.ControlBar1->width();
        EXPECT_EQ(form.tbarCalculator->pos(), QPoint(width - form.tbarCalculator->width() - 1, 2));
        EXPECT_EQ(form.tbarRefresh->pos(),
                  QPoint(width - form.tbarCalculator->width() - form.tbarRefresh->width() - 1, 2));
        EXPECT_EQ(form.ControlBar1->height(), form.tbarMenu->height() + 8);
        // The first form is closed inside its own block, before any position is written.
        form.close();
    }
    zv::TRegistry reg;
    // The key is created if absent, under MyZuvelRegistry's root and the form's object name
    // fmTestEdit, so the form built next reads the stored Left 250 and Top 3.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + MyZuvelRegistry->RootKey() +
                                QStringLiteral("\\FormPosition\\fmTestEdit\\tbarRefresh"),
                            true));
    reg.WriteInteger(QStringLiteral("Top"), 3);
    reg.WriteInteger(QStringLiteral("Left"), 250);
    reg.CloseKey();
    TTestEdit again(103);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.tbarRefresh->pos(), QPoint(250, 3));
    again.close();
}

// PostChanges and CancelChanges must not let exceptions out. A BeforePost that throws leaves the
// dataset in edit, and cancelling afterwards drops the change, leaving the remark empty.
TEST_P(EditForm, PostAndCancelChangesSwallowErrors) {
    TTestEdit form(103);
    form.cds.BeforePost = [](zv::TClientDataSet&) {
        throw zv::Exception(QStringLiteral("refused"));
    };
    form.cds.Edit();
    form.cds.FieldByName(QStringLiteral("ADDB_REMARK")).SetAsString(QStringLiteral("x"));
    EXPECT_NO_THROW(TfmEdit::PostChanges(form.cds));
    EXPECT_EQ(form.cds.State(), zv::dsEdit);
    form.cds.BeforePost = nullptr;
    EXPECT_NO_THROW(TfmEdit::CancelChanges(form.cds));
    EXPECT_EQ(form.cds.ChangeCount(), 0);
    EXPECT_EQ(form.cds.FieldByName(QStringLiteral("ADDB_REMARK")).AsString(), QString());
}

// Each test runs once per backend, SQLite and MariaDB, named by BackendNamer.
INSTANTIATE_TEST_SUITE_P(Demo, EditForm, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
