/*
 * Implements the shared record form of the code lists. FormCreate binds the code and name edits
 * and checks the user's rights; LoadFromParams takes the key and LoadRecord opens that row in
 * insert or edit state. Saving stamps the row with a new key when it is new and a replication
 * value in <Prefix>_LASTUPD, then applies it. done asks the kind's close question while typed or
 * posted changes remain, and reports the result to OnClose. The descendant's constructor must call
 * FormCreate before any record is loaded.
 */
#include "framework/addressbook/CodeListForm.h"

#include "framework/addressbook/Guarded.h"
#include "framework/data/DataM.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFuncRpl.h"
#include "share/ZDbPost.h"
#include "share/ZShConst.h"
#include "share/ZShData.h"

#include <QPushButton>
#include <QToolButton>

namespace {

zv::TSQLConnection& connection() {
    return dmZuvel->ZuvelConnection;
}

} // namespace

TCodeListForm::TCodeListForm(QWidget* owner, TCodeListKind kind)
    : TfmEdit(owner, kind.HelpContext), m_kind(std::move(kind)) {
    setWindowTitle(m_kind.Caption);
    resize(400, 190);
    // Handlers that can fail show their error instead of leaving the event loop.
    disconnect(bbOK, &QPushButton::clicked, this, nullptr);
    connect(bbOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { bbOKClick(); }); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { bbCancelClick(); }); });
    connect(tbRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { tbRefreshClick(); }); });
    for (QAction* a : {pmDeleteRecord, mnDeleteRecord}) {
        // The delete actions get the same treatment: the old connection is dropped and the guarded
        // one takes its place.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this] { RunGuarded([this] { pmDeleteRecordClick(); }); });
    }
}

TCodeListForm::~TCodeListForm() {
    // The edits stay null when FormCreate never ran. Otherwise they are unhooked from
    // CurrentDataSource before it and RecData are destroyed.
    for (TDBEdit* e : {dbeCode, dbeName})
        if (e)
            e->SetDataSource(nullptr);
    CurrentDataSource.SetDataSet(nullptr);
}

void TCodeListForm::FormCreate(TDBEdit* code, TDBEdit* name) {
    dbeCode = code;
    dbeName = name;
    dbeCode->UpperCaseInput = m_kind.UpperCaseCode;
    for (QAction* a : {pmCopyToTemplate, pmPasteAllFromTemplate, pmPasteFieldFromTemplate, pmViewTemplate,
                       mnCopyToTemplate, mnPasteAllFromTemplate, mnPasteFieldFromTemplate, mnViewTemplate})
        if (a)
            a->setVisible(m_kind.TemplateItems);
    // StampRecord takes new keys from KeySource, so no save may happen before FormCreate.
    KeySource = std::make_unique<TZuvelNewKey>(&connection());
    // Rights are read once per form for ZuvelUserPosn and the kind's form number. MayEdit then
    // decides read-only versus insert/edit in every LoadRecord.
    MayEdit = MayICanInsertOrWrite(connection(), ZuvelUserPosn, m_kind.FormNumber);
    const bool mayDelete = MayICanDelete(connection(), ZuvelUserPosn, m_kind.FormNumber);
    mnDeleteRecord->setEnabled(mayDelete);
    pmDeleteRecord->setEnabled(mayDelete);
    RecQuery.SetSQLConnection(&connection());
    RecProvider.SetDataSet(&RecQuery);
    // poAllowCommandText lets the CommandText that LoadRecord sets on RecData reach the query.
    RecProvider.Options = zv::TProviderOptions{zv::poAllowCommandText};
    CurrentDataSource.SetDataSet(&RecData);
    dbeCode->SetDataField(CodeField());
    dbeName->SetDataField(NameField());
    dbeCode->SetDataSource(&CurrentDataSource);
    dbeName->SetDataSource(&CurrentDataSource);
    FirstActivate = true;
}

void TCodeListForm::LoadFromParams(const QStringList& Params) {
    ParamList = Params;
    // Index 1 is the second line. A missing or non-numeric line gives -1, which matches no row and
    // so starts a new record when editing is allowed.
    ResultKey = zv::StrToIntDef(Params.value(1), -1);
    LoadRecord();
}

void TCodeListForm::LoadRecord() {
    RecData.Close();
    TZuvelDbPost::SetDataBaseProvider(RecData, RecProvider);
    RecData.CommandText =
        zv::Format(QStringLiteral("SELECT * FROM %s WHERE %s = %d"), {m_kind.Table, KeyField(), ResultKey});
    RecData.ReadOnly = false;
    RecData.Open();
    // A positive key that finds no row ends the load. With ReadyToShow false, the launchers return
    // false without showing the form.
    if (ResultKey > 0 && RecData.IsEmpty()) {
        zv::MessageDlg(rstrEWasDelete.text() + QStringLiteral("\r\n") + rstrCancelCommand.text(), zv::mtError,
                       zv::mbOK);
        ReadyToShow = false;
        CancelChanges(RecData);
        RecData.Close();
        close();
        return;
    }
    // Without edit rights an empty result stays empty and browsing. No row is inserted.
    RecData.ReadOnly = !MayEdit;
    IsNew = false;
    if (MayEdit) {
        if (RecData.IsEmpty()) {
            IsNew = true;
            RecData.Insert();
            NewRecordDefaults();
        } else {
            RecData.Edit();
        }
    }
    if (m_kind.EventsFirst) {
        SetDataModuleEvents();
        ShowEditMode(MayEdit, IsNew);
    } else {
        ShowEditMode(MayEdit, IsNew);
        SetDataModuleEvents();
    }
    dbeCode->DataChange();
    dbeName->DataChange();
    // The snapshot is taken after the new-row defaults, so the defaults alone never count as
    // unsaved changes.
    m_loaded.clear();
    for (int i = 0; i < RecData.FieldCount(); ++i)
        m_loaded << RecData.Field(i).Value();
}

void TCodeListForm::NewRecordDefaults() {
    // This only runs in insert state. The key field gets ResultKey (normally -1) until StampRecord
    // assigns the real key.
    if (RecData.State() == zv::dsInsert)
        RecData.FieldByName(KeyField()).SetAsInteger(ResultKey);
}

void TCodeListForm::FormActivate() {
    TfmEdit::FormActivate();
    if (isVisible() && FirstActivate) {
        FirstActivate = false;
        if (MayEdit)
            dbeCode->setFocus();
        else
            bbOK->setFocus();
    }
}

void TCodeListForm::StampRecord() {
    RecData.Edit();
    // A key is taken from the key table only when a new row is saved, so a cancelled new row uses
    // none.
    if (RecData.UpdateStatus() == zv::usInserted)
        RecData.FieldByName(KeyField()).SetAsInteger(KeySource->NextTableKey(m_kind.Table, 1));
    RecData.FieldByName(m_kind.Prefix + QStringLiteral("_LASTUPD")).SetAsString(dmZuvel->NextRpl());
    RecData.Post();
}

void TCodeListForm::bbOKClick() {
    if (!MayEdit) {
        // Nothing was saved: the form just closes, without the OK result.
        close();
        return;
    }
    if (!ValidateEntry())
        return;
    // Remembered before the save, so the steps below can tell a new row from an edited one.
    const bool inserted = RecData.UpdateStatus() == zv::usInserted;
    StampRecord();
    // ApplyUpdates(0) returns the number of rows that failed. On any failure the row is reloaded
    // through tbRefreshClick, which discards the edits.
    if (RecData.ApplyUpdates(0) > 0) {
        tbRefreshClick();
        return;
    }
    // After a new row is saved the form stays open on a fresh new row instead of closing.
    if (inserted) {
        ResultKey = -1;
        LoadRecord();
        dbeCode->setFocus();
        return;
    }
    done(zv::mrOk);
}

void TCodeListForm::bbCancelClick() {
    CancelChanges(RecData);
    close();
}

void TCodeListForm::tbRefreshClick() {
    CancelChanges(RecData);
    LoadRecord();
}

void TCodeListForm::pmDeleteRecordClick() {
    TfmEdit::pmDeleteRecordClick();
}

bool TCodeListForm::hasUnsavedChanges() const {
    // Typed values not yet posted count as well as posted ones not yet applied.
    if (!RecData.Active())
        return false;
    // ChangeCount covers rows that were posted but not yet applied.
    if (RecData.ChangeCount() > 0)
        return true;
    if (RecData.State() != zv::dsEdit && RecData.State() != zv::dsInsert)
        return false;
    // Each field is compared with the loaded snapshot. A field beyond the snapshot counts as
    // changed.
    for (int i = 0; i < RecData.FieldCount(); ++i)
        if (i >= m_loaded.size() || !(RecData.Field(i).Value() == m_loaded.at(i)))
            return true;
    return false;
}

void TCodeListForm::FormClose() {
    // Neither the position nor the tool bars are stored for these forms.
    setAttribute(Qt::WA_DeleteOnClose, CloseMode == 2);
}

void TCodeListForm::done(int result) {
    // A nested call made while the base is closing goes straight through, without asking again or
    // calling OnClose twice.
    if (m_inDone) {
        TfmEdit::done(result);
        return;
    }
    const bool wasVisible = isVisible();
    if (wasVisible && hasUnsavedChanges()) {
        // Any answer other than Yes keeps the form open and drops this close.
        if (zv::MessageDlg(m_kind.CloseQuestion, zv::mtConfirmation, zv::mbYesNo) != zv::mrYes)
            return;
        CancelChanges(RecData);
    }
    m_inDone = true;
    TfmEdit::done(result);
    m_inDone = false;
    // A form that was never visible reports nothing. OnClose gets a copy of ParamList.
    if (wasVisible && OnClose)
        OnClose(result == zv::mrOk, QStringList(ParamList));
}
