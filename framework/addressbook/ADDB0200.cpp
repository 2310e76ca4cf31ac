/*
 * Implements the address-book entry form. The constructor wires the generated widgets, wraps the
 * handlers that can fail in RunGuarded, reads the user's rights and fills the three choice lists,
 * then binds every control to AddrData through CurrentDataSource. LoadFromParams sets ResultKey
 * and ResultCompany, and LoadRecord opens the row with that key: it puts the row in edit, or
 * inserts a new one when no row exists and the user may edit. OK runs ValidateEntry, then
 * StampRecord (new key and stamp, then Post), then ApplyUpdates, and any failure puts ResultKey
 * and ResultCompany back. FormClose turns those two into ResultList, which done hands once to
 * OnClose.
 */
#include "framework/addressbook/ADDB0200.h"

#include "controls/Zuveldbcbx.h"
#include "framework/addressbook/Guarded.h"
#include "framework/addressbook/MiscLkup.h"
#include "framework/addressbook/ShProg.h"
#include "framework/data/DataM.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFunc.h"
#include "share/SQLFuncRpl.h"
#include "share/ZDbPost.h"
#include "share/ZShConst.h"
#include "share/ZShData.h"
#include "share/ZString.h"
#include "ui_ADDB0200.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Table name passed to the key generator when a new row's key is drawn.
const QString kAddrBook = QStringLiteral("ADDRBOOK");
// Form numbers used by the rights queries in the constructor: the address book for edit and delete
// rights, and the two lookup forms for the right to add choices.
constexpr std::int32_t kFormAddrBook = 16102;
constexpr std::int32_t kFormBusinessType = 16101;
constexpr std::int32_t kFormContactStatus = 16104;

// Resource strings of this unit.
const char16_t* const rstrNoCompany = u"โปรดระบุชื่อกิจการ";
const char16_t* const rstrDupCompanyBranch = u"ชื่อและสาขากิจการซ้ำ";
const char16_t* const rstrDupCompany = u"ชื่อกิจการซ้ำ";
const char16_t* const rstrNoPhone = u"โปรดระบุหมายเลขโทรศัพท์";
const char16_t* const rstrNoFax = u"โปรดระบุหมายเลขแฟ็กซ์";
const char16_t* const rstrNoEmail = u"โปรดระบุอีเมล์";
const char16_t* const rstrCaption = u"แฟ้มที่อยู่";
const char16_t* const rstrNoKey = u"ไม่สามารถกำหนดรหัสแฟ้มที่อยู่ใหม่ได้";
// Fixed texts of dbcbxConnect. SetConnectItems gives them the values "0" to "3" by position, and
// ValidateEntry requires the phone, fax or email field when the stored value is 1, 2 or 3.
const char16_t* const kConnectItems[] = {u"ไม่ระบุ", u"ทางโทรศัพท์", u"ทางแฟ็กซ์", u"ทางอีเมล์"};

zv::TSQLConnection& connection() {
    return dmZuvel->ZuvelConnection;
}

// Shows a modal error box with only an OK button.
void errorBox(const char16_t* text) {
    zv::MessageDlg(QString::fromUtf16(text), zv::mtError, zv::mbOK);
}

// A typed text inside a quoted literal: its quotes become double-quote characters.
QString literal(const QString& text) {
    // Used for every typed text placed in the duplicate-check SQL of ValidateEntry; the escaping
    // follows the driver kind of the current connection.
    return zv::SqlEscapeLiteral(connection().DriverKind(), TZuvelString::Change1To2Quote(text));
}

} // namespace

TfmAddb0200::TfmAddb0200(QWidget* owner) : TfmEdit(owner, 9), ui(std::make_unique<Ui::TfmAddb0200Parts>()) {
    setObjectName(QStringLiteral("fmAddb0200"));
    setWindowTitle(QString::fromUtf16(rstrCaption));
    resize(560, 600);
    // The designer widgets are built on a temporary parent, and the pointers copied below are the
    // form's only handles to them.
    auto* parts = new QWidget;
    ui->setupUi(parts);
    pnAddr = ui->pnAddr;
    GroupBox1 = ui->GroupBox1;
    btReadIdCard = ui->btReadIdCard;
    dbeCompanyName = ui->dbeCompanyName;
    dbeBranch = ui->dbeBranch;
    dbeTaxId = ui->dbeTaxId;
    dbeRemark = ui->dbeRemark;
    dbeSearch = ui->dbeSearch;
    dbeAddr1 = ui->dbeAddr1;
    dbeAddr2 = ui->dbeAddr2;
    dbeAddr3 = ui->dbeAddr3;
    dbePost = ui->dbePost;
    dbePhone = ui->dbePhone;
    dbeFax = ui->dbeFax;
    dbeWebSite = ui->dbeWebSite;
    dbeEmail = ui->dbeEmail;
    dbcbBusinessType = ui->dbcbBusinessType;
    dbcbContactStatus = ui->dbcbContactStatus;
    dbcbxConnect = ui->dbcbxConnect;
    dbcbProvince = ui->dbcbProvince;
    sbBusinessType = ui->sbBusinessType;
    sbContactStatus = ui->sbContactStatus;
    sbProvince = ui->sbProvince;
    AddContent(pnAddr);
    // btReadIdCard sits with OK and Cancel.
    if (auto* row = qobject_cast<QHBoxLayout*>(bbOK->parentWidget()->layout())) {
        // Moved into OK's own row, just before OK, so the card button sits beside the dialog
        // buttons.
        btReadIdCard->setParent(bbOK->parentWidget());
        row->insertWidget(row->indexOf(bbOK), btReadIdCard);
    }
    // Deleting a QWidget deletes its child widgets, so this comes only after pnAddr is given to
    // AddContent and btReadIdCard is reparented.
    delete parts;
    connect(pnAddr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmEditAsMnEdit->popup(pnAddr->mapToGlobal(pos)); });

    // Handlers that can fail show their error instead of leaving the event loop.
    disconnect(bbOK, &QPushButton::clicked, this, nullptr);
    // The base form's connections from bbOK to this form were removed just above, so a click runs
    // bbOKClick only once, inside RunGuarded.
    connect(bbOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { bbOKClick(); }); });
    // Both delete entries get the same treatment: the base form's slot is dropped, so the guarded
    // handler is the only one that runs.
    for (QAction* a : {pmDeleteRecord, mnDeleteRecord}) {
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this] { RunGuarded([this] { pmDeleteRecordClick(); }); });
    }
    connect(bbCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { bbCancelClick(); }); });
    connect(tbRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { tbRefreshClick(); }); });
    connect(sbBusinessType, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { sbBusinessTypeClick(); }); });
    connect(sbContactStatus, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { sbContactStatusClick(); }); });
    connect(sbProvince, &QToolButton::clicked, this, [this] { RunGuarded([this] { sbProvinceClick(); }); });
    connect(btReadIdCard, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btReadIdCardClick(); }); });
    // Not guarded, because it only changes the title.
    connect(dbeCompanyName, &QLineEdit::editingFinished, this, [this] { dbeCompanyNameExit(); });

    // FormCreate.
    for (QToolButton* b : {sbBusinessType, sbContactStatus, sbProvince}) {
        QPixmap glyph;
        // A button keeps no icon when the image list has no glyph for it.
        if (dmZuvel->ZuvelImageList->GetGlyph(ZuvelImage::AddLookup, glyph))
            b->setIcon(QIcon(glyph));
    }
    btReadIdCard->setEnabled(true);
    KeySource = std::make_unique<TZuvelNewKey>(&connection());
    // MayEdit later decides whether LoadRecord edits or inserts at all. The two lookup buttons
    // depend only on the insert right of their own forms, and sbProvince is not gated.
    MayEdit = MayICanInsertOrWrite(connection(), ZuvelUserPosn, kFormAddrBook);
    const bool mayDelete = MayICanDelete(connection(), ZuvelUserPosn, kFormAddrBook);
    mnDeleteRecord->setEnabled(mayDelete);
    pmDeleteRecord->setEnabled(mayDelete);
    sbBusinessType->setEnabled(MayICanInsert(connection(), ZuvelUserPosn, kFormBusinessType));
    sbContactStatus->setEnabled(MayICanInsert(connection(), ZuvelUserPosn, kFormContactStatus));
    qyAddrBook.SetSQLConnection(&connection());
    AddrBookProvider.SetDataSet(&qyAddrBook);
    AddrBookProvider.Constraints = true;
    // poAllowCommandText lets the CommandText set on AddrData and LookupData replace the provider
    // query's SQL, which is how LoadRecord and reloadChoices choose their rows.
    AddrBookProvider.Options = zv::TProviderOptions{zv::poAllowCommandText};
    LookupQuery.SetSQLConnection(&connection());
    LookupProvider.SetDataSet(&LookupQuery);
    LookupProvider.Options = zv::TProviderOptions{zv::poAllowCommandText};
    // The choice lists are filled before CurrentDataSource gets AddrData, so each box already has
    // its Items and Values when its field is first bound.
    ReloadBusinessTypes();
    ReloadContactStates();
    SetConnectItems();
    LoadProvinces();
    CurrentDataSource.SetDataSet(&AddrData);
    // Pairs each edit with its column. ValidateEntry, StampRecord and btReadIdCardClick write or
    // read the same field names directly.
    const std::pair<TDBEdit*, const char*> edits[] = {
        {dbeCompanyName, "ADDB_COMPANY"}, {dbeBranch, "ADDB_BRANCH"}, {dbeTaxId, "ADDB_TAX_ID"},
        {dbeRemark, "ADDB_REMARK"},       {dbeSearch, "ADDB_SEARCH"}, {dbeAddr1, "ADDB_ADDB_1"},
        {dbeAddr2, "ADDB_ADDB_2"},        {dbeAddr3, "ADDB_ADDB_3"},  {dbePost, "ADDB_POST"},
        {dbePhone, "ADDB_PHONE"},         {dbeFax, "ADDB_FAX"},       {dbeWebSite, "ADDB_WEBSITE"},
        {dbeEmail, "ADDB_EMAIL"}};
    for (const auto& [edit, field] : edits) {
        edit->SetDataField(QString::fromLatin1(field));
        edit->SetDataSource(&CurrentDataSource);
    }
    const std::pair<TZuveldbcbx*, const char*> boxes[] = {
        {dbcbBusinessType, "ADDB_BT"}, {dbcbContactStatus, "ADDB_STA"}, {dbcbxConnect, "ADDB_CONNECT"}};
    for (const auto& [box, field] : boxes) {
        box->SetDataField(QString::fromLatin1(field));
        box->SetDataSource(&CurrentDataSource);
    }
    // The province box stores the province text itself rather than a code, as NewRecordDefaults
    // shows.
    dbcbProvince->SetDataField(QStringLiteral("ADDB_PROVINCE"));
    dbcbProvince->SetDataSource(&CurrentDataSource);
    FirstActivate = true;
}

TfmAddb0200::~TfmAddb0200() {
    // The dataset goes before the data source of the base form.
    CurrentDataSource.SetDataSet(nullptr);
}

// Lists every bound control; LoadRecord walks it to refresh the TDBEdit ones after the dataset
// changes state.
QList<QWidget*> TfmAddb0200::dataControls() const {
    return {dbeCompanyName, dbeBranch,    dbeTaxId,         dbeRemark,         dbeSearch,   dbeAddr1,
            dbeAddr2,       dbeAddr3,     dbePost,          dbePhone,          dbeFax,      dbeWebSite,
            dbeEmail,       dbcbProvince, dbcbBusinessType, dbcbContactStatus, dbcbxConnect};
}

// Example: ["12", "ACME"] loads row 12. ["x"] gives ResultKey -1 and an empty company, so
// LoadRecord finds no row and starts a new entry when the user may edit.
void TfmAddb0200::LoadFromParams(const QStringList& Params) {
    ResultList = Params;
    ResultKey = zv::StrToIntDef(Params.value(0), -1);
    ResultCompany = Params.size() > 1 ? Params.at(1) : QString();
    LoadRecord();
}

void TfmAddb0200::reloadChoices(TZuveldbcbx* box, const QString& sql, const QString& keyField,
                                const QString& nameField) {
    // AddrData's controls are held while the list changes. The catch releases them before
    // rethrowing, so DisableControls and EnableControls always pair.
    AddrData.DisableControls();
    try {
        LookupData.Close();
        TZuvelDbPost::SetDataBaseProvider(LookupData, LookupProvider);
        LookupData.CommandText = sql;
        LookupData.Open();
        QStringList items;
        QStringList values;
        // Items and Values are built side by side in name order. For example, rows (7, "B shop")
        // and (3, "A shop") give Items "A shop", "B shop" and Values "3", "7", so a stored 7
        // selects position 1.
        for (LookupData.First(); !LookupData.Eof(); LookupData.Next()) {
            items << LookupData.FieldByName(nameField).AsString();
            values << LookupData.FieldByName(keyField).AsString();
        }
        LookupData.Close();
        // Values are set first, so the positions already match when the new Items arrive.
        box->SetValues(values);
        box->SetItems(items);
    } catch (...) {
        LookupData.Close();
        AddrData.EnableControls();
        throw;
    }
    AddrData.EnableControls();
}

void TfmAddb0200::ReloadBusinessTypes() {
    reloadChoices(dbcbBusinessType,
                  QStringLiteral("SELECT BT_KEY, BT_NAME FROM BUSINESSTYPE ORDER BY BT_NAME"),
                  QStringLiteral("BT_KEY"), QStringLiteral("BT_NAME"));
}

void TfmAddb0200::ReloadContactStates() {
    reloadChoices(dbcbContactStatus,
                  QStringLiteral("SELECT STA_KEY, STA_NAME FROM CONTACTSTATUS ORDER BY STA_NAME"),
                  QStringLiteral("STA_KEY"), QStringLiteral("STA_NAME"));
}

void TfmAddb0200::SetConnectItems() {
    QStringList items;
    for (const char16_t* item : kConnectItems)
        items << QString::fromUtf16(item);
    dbcbxConnect->SetItems(items);
    // Values become "0" to "3", one per item; DataChange then reselects the position of the bound
    // field's current value.
    dbcbxConnect->SetDefaultValue();
    dbcbxConnect->DataChange();
}

void TfmAddb0200::LoadProvinces() {
    QStringList provinces;
    LoadLookupList(connection(), LookupProvince, provinces);
    dbcbProvince->SetItems(provinces);
}

void TfmAddb0200::LoadRecord() {
    AddrData.Close();
    TZuvelDbPost::SetDataBaseProvider(AddrData, AddrBookProvider);
    // The key is formatted as a number, so it needs no quoting; only a row with exactly that key
    // is loaded.
    AddrData.CommandText =
        zv::Format(QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_KEY = %d"), {ResultKey});
    AddrData.ReadOnly = false;
    AddrData.Open();
    // A positive key that finds no row means the entry is gone: the form reports it, marks itself
    // not ready to show and closes. Keys of 0 and below fall through to a new entry.
    if (ResultKey > 0 && AddrData.IsEmpty()) {
        zv::MessageDlg(rstrEWasDelete.text() + QStringLiteral("\r\n") + rstrCancelCommand.text(), zv::mtError,
                       zv::mbOK);
        ReadyToShow = false;
        CancelChanges(AddrData);
        AddrData.Close();
        close();
        return;
    }
    dmZuvel->SetAddrBookEvents(AddrData);
    // The dataset opens writable and only afterwards takes the user's rights; the two code boxes
    // follow the same flag.
    AddrData.ReadOnly = !MayEdit;
    dbcbBusinessType->SetReadOnly(!MayEdit);
    dbcbContactStatus->SetReadOnly(!MayEdit);
    IsNew = false;
    // Without MayEdit the row stays in browse state, so IsNew stays false even when no row was
    // found.
    if (MayEdit) {
        if (AddrData.IsEmpty()) {
            IsNew = true;
            AddrData.Insert();
            NewRecordDefaults();
        } else {
            AddrData.Edit();
        }
    }
    // Read-only state of the controls follows the dataset's.
    for (QWidget* w : dataControls())
        if (auto* e = qobject_cast<TDBEdit*>(w))
            e->DataChange();
    ShowEditMode(MayEdit, IsNew);
}

// Only an inserted row gets defaults, so calling this on an existing row changes nothing.
void TfmAddb0200::NewRecordDefaults() {
    if (AddrData.State() != zv::dsInsert)
        return;
    // ResultKey here is only what the caller passed; StampRecord replaces it with a drawn key
    // before the row is posted.
    AddrData.FieldByName(QStringLiteral("ADDB_KEY")).SetAsInteger(ResultKey);
    AddrData.FieldByName(QStringLiteral("ADDB_COMPANY")).SetAsString(ResultCompany);
    if (dbcbProvince->count() > 0)
        AddrData.FieldByName(QStringLiteral("ADDB_PROVINCE")).SetAsString(dbcbProvince->itemText(0));
    // A choice field is set to 0 only when "0" is among its box's values. That always holds for
    // dbcbxConnect, whose values are "0" to "3", and holds for the others only when a lookup row
    // with key 0 exists.
    const std::pair<TZuveldbcbx*, const char*> zeros[] = {
        {dbcbBusinessType, "ADDB_BT"}, {dbcbContactStatus, "ADDB_STA"}, {dbcbxConnect, "ADDB_CONNECT"}};
    for (const auto& [box, field] : zeros)
        if (box->Values().contains(QStringLiteral("0")))
            AddrData.FieldByName(QString::fromLatin1(field)).SetAsInteger(0);
}

void TfmAddb0200::FormActivate() {
    TfmEdit::FormActivate();
    // Focus is placed once, on the first activation while the form is visible.
    if (isVisible() && FirstActivate) {
        FirstActivate = false;
        if (MayEdit)
            dbeCompanyName->setFocus();
        else
            bbOK->setFocus();
    }
}

// Checks run in order and stop at the first failure, which shows its message and focuses the
// control to correct; the row itself is not changed.
bool TfmAddb0200::ValidateEntry() {
    auto text = [this](const char* field) {
        return AddrData.FieldByName(QString::fromLatin1(field)).Text();
    };
    const QString company = text("ADDB_COMPANY");
    const QString branch = text("ADDB_BRANCH");
    // The row's own key is left out of the duplicate counts, so resaving an unchanged entry
    // passes.
    const int key = AddrData.FieldByName(QStringLiteral("ADDB_KEY")).AsInteger();
    if (company.isEmpty()) {
        errorBox(rstrNoCompany);
        dbeCompanyName->setFocus();
        return false;
    }
    // With a branch, only the same company and branch on another row counts as a duplicate.
    // Without one, any other row with that company does, whatever its branch. Example: with
    // "A"/"X" stored, a new "A"/"Y" passes, but "A" with no branch fails.
    if (!branch.isEmpty()) {
        if (AnyData(connection(),
                    zv::Format(
                        QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM ADDRBOOK WHERE (ADDB_COMPANY = "
                                       "'%s') AND (ADDB_BRANCH = '%s') AND (ADDB_KEY <> %d)"),
                        {literal(company), literal(branch), key}))) {
            errorBox(rstrDupCompanyBranch);
            dbeBranch->setFocus();
            return false;
        }
    } else if (AnyData(connection(),
                       zv::Format(QStringLiteral(
                                      "SELECT COUNT(*) AS RECORDCOUNT FROM ADDRBOOK WHERE (ADDB_COMPANY = "
                                      "'%s') AND (ADDB_KEY <> %d)"),
                                  {literal(company), key}))) {
        errorBox(rstrDupCompany);
        dbeBranch->setFocus();
        return false;
    }
    const struct {
        int way;
        const char* field;
        const char16_t* message;
        TDBEdit* edit;
    } ways[] = {{1, "ADDB_PHONE", rstrNoPhone, dbePhone},
                {2, "ADDB_FAX", rstrNoFax, dbeFax},
                {3, "ADDB_EMAIL", rstrNoEmail, dbeEmail}};
    // A connection value of 0 requires nothing; 1, 2 or 3 require text in the phone, fax or email
    // field.
    const int way = AddrData.FieldByName(QStringLiteral("ADDB_CONNECT")).AsInteger();
    for (const auto& w : ways)
        if (w.way == way && text(w.field).isEmpty()) {
            errorBox(w.message);
            w.edit->setFocus();
            return false;
        }
    return true;
}

bool TfmAddb0200::StampRecord() {
    AddrData.Edit();
    // Only a row not yet stored draws a key; an edited row keeps its own, and ResultKey follows
    // the drawn one.
    if (AddrData.UpdateStatus() == zv::usInserted) {
        const std::int32_t key = KeySource->NextTableKey(kAddrBook, 1);
        // Without a key generator there is no key: the row is not stored under a made-up one.
        if (key <= 0) {
            errorBox(rstrNoKey);
            return false;
        }
        AddrData.FieldByName(QStringLiteral("ADDB_KEY")).SetAsInteger(key);
        ResultKey = key;
    }
    ResultCompany = AddrData.FieldByName(QStringLiteral("ADDB_COMPANY")).AsString();
    // Every save, new or edited, gets a fresh replication stamp from the data module.
    AddrData.FieldByName(QStringLiteral("ADDB_LASTUPD")).SetAsString(dmZuvel->NextRpl());
    // Post only records the change in AddrData; bbOKClick stores it with ApplyUpdates.
    AddrData.Post();
    return true;
}

void TfmAddb0200::bbOKClick() {
    // Without the edit right, OK only closes, since nothing was put in edit.
    if (!MayEdit) {
        close();
        return;
    }
    if (!ValidateEntry())
        return;
    // The result is saved first so that any failure below leaves ResultKey and ResultCompany as
    // they were, and FormClose never reports a key that was not stored.
    const std::int32_t keyBefore = ResultKey;
    const QString companyBefore = ResultCompany;
    // Taken before StampRecord, because a failed apply is handled differently for a new row than
    // for an edited one.
    const bool inserting = AddrData.UpdateStatus() == zv::usInserted;
    try {
        if (!StampRecord()) {
            ResultKey = keyBefore;
            ResultCompany = companyBefore;
            return;
        }
    } catch (...) {
        ResultKey = keyBefore;
        ResultCompany = companyBefore;
        throw;
    }
    // ApplyUpdates(0) returns the number of failed updates; any failure keeps the form open.
    if (AddrData.ApplyUpdates(0) > 0) {
        if (inserting) {
            // A new entry that could not be stored stays as typed, under no key yet.
            ResultKey = keyBefore;
            ResultCompany = companyBefore;
            AddrData.Edit();
            return;
        }
        // A failed change to an existing row discards the typing and rereads the row from the
        // database.
        tbRefreshClick();
        return;
    }
    // Success ends the dialog with mrOk; done then passes ResultList to OnClose.
    done(zv::mrOk);
}

void TfmAddb0200::bbCancelClick() {
    // Typed changes are dropped before closing, and FormClose returns ResultKey and ResultCompany
    // as they were passed in.
    CancelChanges(AddrData);
    close();
}

void TfmAddb0200::tbRefreshClick() {
    CancelChanges(AddrData);
    LoadRecord();
}

void TfmAddb0200::pmDeleteRecordClick() {
    TfmEdit::pmDeleteRecordClick();
}

void TfmAddb0200::sbBusinessTypeClick() {
    // The lookup form is called with -1 for key and name, overwriting ResultList; FormClose
    // rebuilds it. The list is reloaded whatever the dialog returns.
    ResultList = {QStringLiteral("-1"), QStringLiteral("-1")};
    ExecBusinessType(this, ResultList, 1);
    ReloadBusinessTypes();
}

void TfmAddb0200::sbContactStatusClick() {
    ResultList = {QStringLiteral("-1"), QStringLiteral("-1")};
    ExecContactStatus(this, ResultList, 1);
    ReloadContactStates();
}

void TfmAddb0200::sbProvinceClick() {
    // Provinces reload only when the list dialog ends with mrOk.
    if (ExecLookupList(this, LookupProvince) == zv::mrOk)
        LoadProvinces();
}

void TfmAddb0200::dbeCompanyNameExit() {
    // The title is rebuilt from rstrCaption with the typed company name as its argument.
    setWindowTitle(zv::Format(QString::fromUtf16(rstrCaption), {dbeCompanyName->text()}));
}

void TfmAddb0200::btReadIdCardClick() {
    auto card = std::make_unique<TfmViewIdCardInfo>(this);
    // Nothing changes unless the card dialog ends with mrOk and the record can enter edit mode
    // through CurrentDataSource.
    if (zv::ShowModalDialog(*card) != zv::mrOk)
        return;
    if (!CurrentDataSource.Edit())
        return;
    auto set = [this](const char* field, const QString& value) {
        AddrData.FieldByName(QString::fromLatin1(field)).SetAsString(value);
    };
    set("ADDB_TAX_ID", card->IdNumber());
    set("ADDB_COMPANY", card->ThaiInitial() + card->ThaiName() + u' ' + card->ThaiSurName());
    set("ADDB_ADDB_1", card->AddrNo() + u' ' + card->Tork() + u' ' + card->Road());
    set("ADDB_ADDB_2", card->Tambol());
    set("ADDB_ADDB_3", card->Amphor());
    set("ADDB_PROVINCE", card->GetProvince());
}

void TfmAddb0200::FormClose() {
    TfmEdit::FormClose();
    // ResultList gets the key as text and the company name, for example "25" and "ACME".
    // WA_DeleteOnClose is set only when CloseMode is 2.
    ResultList = {QString::number(ResultKey), ResultCompany};
    setAttribute(Qt::WA_DeleteOnClose, CloseMode == 2);
}

void TfmAddb0200::done(int result) {
    // m_inDone marks a done call already running. A nested call only reaches the base, so OnClose
    // fires once, and only when the form was visible before this close.
    if (m_inDone) {
        TfmEdit::done(result);
        return;
    }
    m_inDone = true;
    const bool wasVisible = isVisible();
    TfmEdit::done(result);
    m_inDone = false;
    if (wasVisible && OnClose)
        OnClose(true, QStringList(ResultList));
}
