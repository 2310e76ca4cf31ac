/*
 * Runs the business-type code list form. businessType describes the BUSINESSTYPE table to the
 * shared TCodeListForm, and the constructor moves the designed record panel into it. The
 * data-module events log deletions, and ValidateEntry checks the code and name before a post.
 */
#include "framework/addressbook/addb0100.h"

#include "framework/data/DataM.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFunc.h"
#include "share/ZShConst.h"
#include "share/ZString.h"
#include "ui_addb0100.h"

namespace {

TCodeListKind businessType() {
    TCodeListKind k;
    k.Table = QStringLiteral("BUSINESSTYPE");
    k.Prefix = QStringLiteral("BT");
    k.Caption = QStringLiteral("ประเภทธุรกิจ");
    k.HelpContext = 9;
    k.UpperCaseCode = false;
    k.TemplateItems = true;
    k.FormNumber = 16101;
    k.EventsFirst = true;
    k.CloseQuestion = rstrConfirmCancel.text();
    return k;
}

} // namespace

TfmAddb0100::TfmAddb0100(QWidget* owner)
    : TCodeListForm(owner, businessType()), ui(std::make_unique<Ui::TfmAddb0100Parts>()) {
    setObjectName(QStringLiteral("fmAddb0100"));
    // The designed parts are built on a temporary widget; AddContent must take pnRecord before
    // parts is deleted, because deleting a widget deletes the children it still holds.
    auto* parts = new QWidget;
    ui->setupUi(parts);
    AddContent(ui->pnRecord);
    delete parts;
    // FormCreate runs last, after the code and name edits are in the form.
    FormCreate(ui->dbeCode, ui->dbeName);
}

TfmAddb0100::~TfmAddb0100() = default;

void TfmAddb0100::SetDataModuleEvents() {
    dmZuvel->SetBusinessTypeEvents(RecData);
}

bool TfmAddb0100::ValidateEntry() {
    auto fail = [](const char16_t* message, TDBEdit* edit) {
        zv::MessageDlg(QString::fromUtf16(message), zv::mtError, zv::mbOK);
        edit->setFocus();
        return false;
    };
    const zv::TField& code = RecData.FieldByName(CodeField());
    const zv::TField& name = RecData.FieldByName(NameField());
    // The checks run in order; the first failure shows its message, focuses the matching edit and
    // refuses the entry.
    if (TZuvelString::Empty(code.Value()))
        return fail(u"โปรดระบุรหัสประเภทธุรกิจ", dbeCode);
    if (TZuvelString::Empty(name.Value()))
        return fail(u"โปรดระบุชื่อประเภทธุรกิจ", dbeName);
    const int key = RecData.FieldByName(KeyField()).AsInteger();
    // Counts rows with the same value but a different BT_KEY, so a row being edited never clashes
    // with itself: row 5 keeping code A is accepted when no other row has A.
    auto used = [&](const QString& field, const QString& value) {
        return AnyData(
            dmZuvel->ZuvelConnection,
            zv::Format(QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM BUSINESSTYPE WHERE (%s = "
                                      "'%s') AND (BT_KEY <> %d)"),
                       {field, zv::SqlEscapeLiteral(dmZuvel->ZuvelConnection.DriverKind(), value), key}));
    };
    if (used(CodeField(), code.AsString()))
        return fail(u"รหัสประเภทธุรกิจซ้ำ", dbeCode);
    if (used(NameField(), name.AsString()))
        return fail(u"ชื่อประเภทธุรกิจซ้ำ", dbeName);
    return true;
}
