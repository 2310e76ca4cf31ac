// Post errors, reconcile messages, change tests and the post-error dialog (offscreen).
#include "DialogRecorder.h"
#include "PostErrorForm.h"
#include "share/PostError.h"
#include "share/ZDbPost.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace zv;

namespace {

// Post and reconcile messages join their lines with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// ADDB_KEY, ADDB_NAME (required), ADDB_TAXID, ADDB_PIC: one row 5, "Somchai", "123", bytes.
class AddrFixture : public ::testing::Test {
protected:
    // Four fields and one row; MergeChangeLog makes that row original data rather than a pending
    // insert, so change tests start at no changes.
    void SetUp() override {
        cds.Name = QStringLiteral("cdsAddr");
        cds.FieldDefs().Add(QStringLiteral("ADDB_KEY"), ftInteger);
        cds.FieldDefs().Add(QStringLiteral("ADDB_NAME"), ftString, 40);
        cds.FieldDefs().Add(QStringLiteral("ADDB_TAXID"), ftString, 13);
        cds.FieldDefs().Add(QStringLiteral("ADDB_PIC"), ftBlob);
        cds.CreateDataSet();
        cds.AppendRecord({5, QStringLiteral("Somchai"), QStringLiteral("123"), QByteArray("\x01\x02", 2)});
        cds.MergeChangeLog();
    }
    TField& f(const char* name) { return cds.FieldByName(QString::fromLatin1(name)); }

    // Captures message dialogs instead of showing them, so tests read their text, kind, buttons
    // and count.
    zvtest::DialogRecorder messages;
    TClientDataSet cds;
};

// ---- qyPostError

struct PostErrorCase {
    const char* name;
    bool nameRequired;
    bool taxRequired;
    TVariant nameValue;
    TVariant taxValue;
    // The expected third message line: the names of required fields left empty, or the record key
    // when none are.
    QString lastLine;
};

// qyPostError always throws an EDatabaseError of three lines: a fixed heading, the original
// message, then the required fields that are null, empty or whitespace-only, joined by commas.
// When no required field is missing, the third line is the key field as (ADDB_KEY=5). No message
// dialog is shown.
TEST_F(AddrFixture, PostErrorNamesTheMissingRequiredFields) {
    const PostErrorCase cases[] = {
        {"required name blank", true, false, QStringLiteral("   "), QStringLiteral("1"),
         QStringLiteral("ADDB_NAME")},
        {"required name null", true, false, TVariant::Null(), QStringLiteral("1"),
         QStringLiteral("ADDB_NAME")},
        {"two required fields", true, true, QString(), QStringLiteral(" "),
         QStringLiteral("ADDB_NAME,ADDB_TAXID")},
        {"required but filled", true, false, QStringLiteral("x"), QString(), QStringLiteral("(ADDB_KEY=5)")},
        {"nothing required", false, false, TVariant::Null(), TVariant::Null(),
         QStringLiteral("(ADDB_KEY=5)")},
    };
    for (const PostErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        f("ADDB_NAME").Required = c.nameRequired;
        f("ADDB_TAXID").Required = c.taxRequired;
        cds.Edit();
        f("ADDB_NAME").SetValue(c.nameValue);
        f("ADDB_TAXID").SetValue(c.taxValue);
        EDatabaseError original(QStringLiteral("Key violation."));
        TDataAction action = daRetry;
        try {
            TZuvelDbPost::qyPostError(cds, original, action);
            ADD_FAILURE() << "no error raised";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("พบข้อผิดพลาดขณะทำการ Post") + kCrLf +
                                       QStringLiteral("Key violation.") + kCrLf + c.lastLine);
        }
        // Cancel restores the row so the next case starts from the original values.
        cds.Cancel();
    }
    EXPECT_EQ(messages.count(), 0);
}

// After SetSimpleDataSetProperties, a failed Post raises the same three-line text, and the dataset
// stays in dsEdit so the record can be corrected.
TEST_F(AddrFixture, FailedPostRaisesTheThaiText) {
    TZuvelDbPost::SetSimpleDataSetProperties(cds);
    f("ADDB_NAME").Required = true;
    cds.Edit();
    f("ADDB_NAME").Clear();
    try {
        cds.Post();
        ADD_FAILURE() << "post succeeded";
    } catch (const EDatabaseError& e) {
        const QStringList lines = e.Message().split(kCrLf);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("พบข้อผิดพลาดขณะทำการ Post"));
        EXPECT_EQ(lines[2], QStringLiteral("ADDB_NAME"));
    }
    EXPECT_EQ(cds.State(), dsEdit);
}

// ---- ClientDataSetReconcileError

TEST_F(AddrFixture, ReconcileMessagesByUpdateKind) {
    struct Case {
        TUpdateKind kind;
        QString text;
    };
    // One error message with only an OK button per call, worded by update kind; the insert text
    // also names the dataset. The action passed in comes back unchanged.
    const Case cases[] = {
        {ukModify, QStringLiteral("ไม่สามารถแก้ไขข้อมูลได้(ADDB_KEY)\r\nRecord changed\r\n"
                                  "โปรดทำการ Refresh ข้อมูลก่อนแก้ไขใหม่    ")},
        {ukInsert, QStringLiteral("ไม่สามารถเพิ่มข้อมูลได้(ADDB_KEY)\r\ncdsAddr\r\nRecord changed\r\n"
                                  "ผู้อื่นทำการจองข้อมูลไว้\r\nโปรดรอสักครู่แล้วกดบันทึกอีกครั้ง")},
        {ukDelete, QStringLiteral("ไม่สามารถลบข้อมูล(ADDB_KEY)\r\nRecord changed")},
    };
    for (const Case& c : cases) {
        EReconcileError error(QStringLiteral("Record changed"));
        TReconcileAction action = raMerge;
        TZuvelDbPost::ClientDataSetReconcileError(cds, error, c.kind, action);
        EXPECT_EQ(action, raMerge);
        const zvtest::RecordedMessage m = messages.last();
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.kind, mtError);
        EXPECT_EQ(m.buttons, TMsgDlgButtons(mbOK));
    }
    EXPECT_EQ(messages.count(), 3);
}

// ---- change tests

TEST_F(AddrFixture, CountChangeFieldAndChangeTests) {
    // CountChangeField counts the changed fields of the current record: two after one edit, every
    // field for an appended record, and none once the dataset is closed.
    EXPECT_EQ(TZuvelDbPost::CountChangeField(cds), 0);
    EXPECT_FALSE(TZuvelDbPost::MasterHasChange(cds));
    EXPECT_FALSE(TZuvelDbPost::DetailHasChange(cds));
    EXPECT_FALSE(TZuvelDbPost::SingleHasChange(cds));

    cds.Edit();
    f("ADDB_NAME").SetAsString(QStringLiteral("Somsak"));
    f("ADDB_PIC").SetAsBytes(QByteArray("\x03", 1));
    cds.Post();
    EXPECT_EQ(TZuvelDbPost::CountChangeField(cds), 2);
    EXPECT_TRUE(TZuvelDbPost::MasterHasChange(cds));
    EXPECT_TRUE(TZuvelDbPost::DetailHasChange(cds));
    EXPECT_TRUE(TZuvelDbPost::SingleHasChange(cds));

    cds.AppendRecord({6, QStringLiteral("New")});
    EXPECT_EQ(TZuvelDbPost::CountChangeField(cds), cds.FieldCount());

    // Deleting the appended row and then the original leaves no rows, but the pending delete still
    // counts as a detail change.
    cds.Delete();
    cds.First();
    cds.Delete();
    EXPECT_EQ(cds.RecordCount(), 0);
    EXPECT_TRUE(TZuvelDbPost::DetailHasChange(cds));

    cds.Close();
    EXPECT_EQ(TZuvelDbPost::CountChangeField(cds), 0);
    EXPECT_FALSE(TZuvelDbPost::DetailHasChange(cds));
    EXPECT_FALSE(TZuvelDbPost::SingleHasChange(cds));
}

// ShowChangeInfo shows an information message with the change count and, for an edited record,
// each changed field with its type name. An inserted record gets a single line instead. A closed
// dataset shows nothing, so the count stays at 3.
TEST_F(AddrFixture, ShowChangeInfoListsTheRecordsChanges) {
    TZuvelDbPost::ShowChangeInfo(cds);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("** DataSet.ChangeCount = 0\r\n** All Field Unmodified **"));
    EXPECT_EQ(messages.last().kind, mtInformation);

    cds.Edit();
    f("ADDB_TAXID").SetAsString(QStringLiteral("999"));
    f("ADDB_PIC").Clear();
    cds.Post();
    TZuvelDbPost::ShowChangeInfo(cds);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("** DataSet.ChangeCount = 1\r\n** Following Field Change **\r\n"
                             "ADDB_TAXID(String)\r\nADDB_PIC(Blob)\r\n-- End --"));

    cds.AppendRecord({7, QStringLiteral("x")});
    TZuvelDbPost::ShowChangeInfo(cds);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("** DataSet.ChangeCount = 2\r\n** All Field May Change By Insert **"));
    EXPECT_EQ(messages.count(), 3);

    cds.Close();
    TZuvelDbPost::ShowChangeInfo(cds);
    EXPECT_EQ(messages.count(), 3);
}

// ---- the dialog's model

TEST(PostErrorModel, ValueTexts) {
    struct Case {
        TFieldType type;
        TVariant value;
        QString text;
    };
    // An unassigned TVariant shows <Unchanged> for any type, and Null shows empty text.
    // Binary-like types show (Binary) even when null (ftGraphic), memo text is shown as is, and
    // ADT and array fields show their tag.
    const Case cases[] = {
        {ftString, TVariant(), QStringLiteral("<Unchanged>")},
        {ftBlob, TVariant(), QStringLiteral("<Unchanged>")},
        {ftString, TVariant::Null(), QString()},
        {ftString, QStringLiteral("abc"), QStringLiteral("abc")},
        {ftInteger, TVariant(42), QStringLiteral("42")},
        {ftBytes, QByteArray("x"), QStringLiteral("(Binary)")},
        {ftBlob, QByteArray("x"), QStringLiteral("(Binary)")},
        {ftGraphic, TVariant::Null(), QStringLiteral("(Binary)")},
        {ftFmtMemo, QStringLiteral("m"), QStringLiteral("(Binary)")},
        {ftTypedBinary, QByteArray("x"), QStringLiteral("(Binary)")},
        {ftMemo, QStringLiteral("memo"), QStringLiteral("memo")},
        {ftADT, QStringLiteral("a"), QStringLiteral("(ADT)")},
        {ftArray, QStringLiteral("a"), QStringLiteral("(Array)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPostErrorModel::ValueText(c.type, c.value), c.text) << int(c.type);
}

// The model of an edited record starts at Fail (index 0) with a modified column but no conflict
// column. Under Fail and Abort the modified cells read <Unchanged>; under Retry (index 2) they
// hold the current values and become editable. The original-value column carries the edited name.
TEST_F(AddrFixture, PostErrorModelRowsFollowTheAction) {
    cds.Edit();
    f("ADDB_NAME").SetAsString(QStringLiteral("Somsak"));
    TPostErrorModel model(cds, QStringLiteral("Key violation."), daRetry);
    EXPECT_EQ(model.Caption(), QStringLiteral("Update Error - cdsAddr"));
    EXPECT_EQ(model.UpdateTypeText(), QStringLiteral("Modified"));
    EXPECT_EQ(model.ActionNames(),
              (QStringList{QStringLiteral("Fail"), QStringLiteral("Abort"), QStringLiteral("Retry")}));
    EXPECT_EQ(model.ActionIndex(), 0);
    EXPECT_FALSE(model.HasConflictColumn());
    EXPECT_TRUE(model.HasModifiedColumn());
    EXPECT_EQ(model.ColumnTitles(),
              (QStringList{QStringLiteral("Field Name"), QStringLiteral("Modified Value"),
                           QStringLiteral("Original Value")}));
    struct Case {
        int action;
        QList<QStringList> rows;
    };
    const QString u = QStringLiteral("<Unchanged>");
    const Case cases[] = {
        {0,
         {{QStringLiteral("ADDB_KEY"), u, QStringLiteral("5")},
          {QStringLiteral("ADDB_NAME"), u, QStringLiteral("Somsak")},
          {QStringLiteral("ADDB_TAXID"), u, QStringLiteral("123")},
          {QStringLiteral("ADDB_PIC"), u, QStringLiteral("(Binary)")}}},
        {1,
         {{QStringLiteral("ADDB_KEY"), u, QStringLiteral("5")},
          {QStringLiteral("ADDB_NAME"), u, QStringLiteral("Somsak")},
          {QStringLiteral("ADDB_TAXID"), u, QStringLiteral("123")},
          {QStringLiteral("ADDB_PIC"), u, QStringLiteral("(Binary)")}}},
        {2,
         {{QStringLiteral("ADDB_KEY"), QStringLiteral("5"), QStringLiteral("5")},
          {QStringLiteral("ADDB_NAME"), QStringLiteral("Somsak"), QStringLiteral("Somsak")},
          {QStringLiteral("ADDB_TAXID"), QStringLiteral("123"), QStringLiteral("123")},
          {QStringLiteral("ADDB_PIC"), QStringLiteral("(Binary)"), QStringLiteral("(Binary)")}}},
    };
    for (const Case& c : cases) {
        model.SetActionIndex(c.action);
        EXPECT_EQ(model.Rows(), c.rows) << c.action;
        EXPECT_EQ(model.CanEdit(), c.action == 2);
    }
    // Edits are kept only under retry.
    model.SetActionIndex(0);
    // SetEditValue is ignored unless the action is Retry.
    model.SetEditValue(1, QStringLiteral("ignored"));
    EXPECT_FALSE(model.Entries()[1].Edited);
    model.SetActionIndex(2);
    model.SetEditValue(1, QStringLiteral("Somporn"));
    EXPECT_EQ(model.Rows()[1][1], QStringLiteral("Somporn"));
    // The conflict filter with no conflicting value leaves the placeholder row.
    model.SetConflictsOnly(true);
    EXPECT_EQ(model.Rows(), (QList<QStringList>{{QStringLiteral("<No Records>")}}));
    EXPECT_EQ(model.EntryOfRow(0), -1);
    model.SetConflictsOnly(false);
    model.SetChangedOnly(true);
    EXPECT_EQ(model.Rows().size(), 4);
    cds.Cancel();
}

// ---- the dialog through the dialog hook

struct DialogCase {
    const char* name;
    // Object name of the radio button clicked in the form.
    const char* action; // radio button chosen
    const char* edit;   // new text for ADDB_NAME, or nullptr
    TModalResult answer;
    // The TDataAction DoHandlePostError must return.
    TDataAction expected;
    QString nameAfter;
};

// DoHandlePostError shows the post-error form through the dialog hook. The callback checks the
// initial state: Fail selected, the conflict filter disabled, and the modified cell read-only.
// Clicking Retry fills the modified cell with the current value and makes it editable; the
// original column never is. OK returns the chosen action, writing a Retry edit back to the field.
// Cancel returns daAbort and drops that edit.
TEST_F(AddrFixture, DoHandlePostErrorAnswers) {
    const DialogCase cases[] = {
        {"ok on fail", "rbFail", nullptr, mrOk, daFail, QStringLiteral("Somsak")},
        {"ok on abort", "rbAbort", nullptr, mrOk, daAbort, QStringLiteral("Somsak")},
        {"retry without edit", "rbRetry", nullptr, mrOk, daRetry, QStringLiteral("Somsak")},
        {"retry with edit", "rbRetry", "Somporn", mrOk, daRetry, QStringLiteral("Somporn")},
        {"cancel after retry and edit", "rbRetry", "Somporn", mrCancel, daAbort, QStringLiteral("Somsak")},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        cds.Edit();
        f("ADDB_NAME").SetAsString(QStringLiteral("Somsak"));
        zvtest::DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest& request) {
            // Returns null after recording a failure when another dialog arrives; an empty answer
            // then ends the request.
            auto* form = shownPostErrorForm(request, QStringLiteral("cdsAddr"), QStringLiteral("Modified"));
            if (!form)
                return DialogAnswer{};
            EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("meErrorMsg"))->toPlainText(),
                      QStringLiteral("Key violation."));
            EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("rgAction"))->title(),
                      QStringLiteral("Reconcile Action"));
            auto* conflicts = form->findChild<QCheckBox*>(QStringLiteral("cbConflictsOnly"));
            EXPECT_FALSE(conflicts->isEnabled());
            EXPECT_FALSE(conflicts->isChecked());
            EXPECT_TRUE(form->findChild<QCheckBox*>(QStringLiteral("cbChangedOnly"))->isEnabled());
            EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("bbOK"))->isDefault());
            EXPECT_TRUE(form->findChild<QRadioButton*>(QStringLiteral("rbFail"))->isChecked());
            auto* grid = form->findChild<QTableWidget*>(QStringLiteral("sgUpdateData"));
            EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Modified Value"));
            EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("<Unchanged>"));
            EXPECT_FALSE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);

            form->findChild<QRadioButton*>(QString::fromLatin1(c.action))->click();
            const bool retry = QString::fromLatin1(c.action) == QStringLiteral("rbRetry");
            EXPECT_EQ(bool(grid->item(1, 1)->flags() & Qt::ItemIsEditable), retry);
            EXPECT_FALSE(grid->item(1, 2)->flags() & Qt::ItemIsEditable);
            if (retry) {
                EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("Somsak"));
            }
            if (c.edit)
                grid->item(1, 1)->setText(QString::fromUtf8(c.edit));
            form->hide();
            DialogAnswer answer;
            answer.result = c.answer;
            return answer;
        });
        EDatabaseError error(QStringLiteral("Key violation."));
        EXPECT_EQ(DoHandlePostError(cds, error, daFail), c.expected);
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(f("ADDB_NAME").AsString(), c.nameAfter);
        // Cancel undoes the case's edit before the next dialog case.
        cds.Cancel();
    }
}

TEST_F(AddrFixture, HandlePostErrorRetriesWithTheCorrectedValue) {
    // With HandlePostError as the OnPostError handler, a Post that fails on the blank required
    // name opens the dialog instead of raising.
    cds.OnPostError = &TZuvelDbPost::HandlePostError;
    f("ADDB_NAME").Required = true;
    cds.Edit();
    f("ADDB_NAME").Clear();
    zvtest::DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest& request) {
        auto* form = qobject_cast<TPostErrorForm*>(request.dialog);
        form->show();
        form->findChild<QRadioButton*>(QStringLiteral("rbRetry"))->click();
        form->findChild<QTableWidget*>(QStringLiteral("sgUpdateData"))
            ->item(1, 1)
            ->setText(QStringLiteral("Fixed"));
        form->hide();
        DialogAnswer answer;
        answer.result = mrOk;
        return answer;
    });
    // The handler's Retry with the value Fixed written into the grid puts that value into the
    // field, and the retried post then completes.
    cds.Post();
    EXPECT_EQ(cds.State(), dsBrowse);
    EXPECT_EQ(f("ADDB_NAME").AsString(), QStringLiteral("Fixed"));
    EXPECT_EQ(dialogs.count(), 1);

    // Cancelling the dialog aborts the post silently.
    cds.Edit();
    f("ADDB_NAME").Clear();
    EXPECT_THROW(cds.Post(), EAbort);
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(dialogs.count(), 2);
    cds.Cancel();
}

} // namespace
