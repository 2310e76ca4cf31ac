/*
 * Sets up the shared code-list form for CONTACTSTATUS: the STA column prefix, upper-case codes, no
 * template menu items, form number 16103 for the permission checks, and data-module events hooked
 * after the edit mode is shown.
 */
#include "framework/addressbook/Cntt0100.h"

#include "framework/data/DataM.h"
#include "share/ZShConst.h"
#include "ui_Cntt0100.h"

namespace {

TCodeListKind contactStatus() {
    TCodeListKind k;
    k.Table = QStringLiteral("CONTACTSTATUS");
    k.Prefix = QStringLiteral("STA");
    k.Caption = QStringLiteral("สถานภาพการติดต่อ");
    k.HelpContext = 0;
    k.UpperCaseCode = true;
    k.TemplateItems = false;
    k.FormNumber = 16103;
    k.EventsFirst = false;
    k.CloseQuestion = rstrConfirmDelete.text();
    return k;
}

} // namespace

TfmCntt0100::TfmCntt0100(QWidget* owner)
    : TCodeListForm(owner, contactStatus()), ui(std::make_unique<Ui::TfmCntt0100Parts>()) {
    setObjectName(QStringLiteral("fmCntt0100"));
    auto* parts = new QWidget;
    ui->setupUi(parts);
    // Deleting parts frees every generated widget still parented to it, so pnRecord must be handed
    // to AddContent before that delete.
    AddContent(ui->pnRecord);
    delete parts;
    // FormCreate comes last because it binds and configures the generated edits.
    FormCreate(ui->dbeCode, ui->dbeName);
}

TfmCntt0100::~TfmCntt0100() = default;

void TfmCntt0100::SetDataModuleEvents() {
    dmZuvel->SetContactEvents(RecData);
}
