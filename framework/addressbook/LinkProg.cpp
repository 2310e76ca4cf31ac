#include "framework/addressbook/LinkProg.h"

#include "framework/addressbook/ADDB0200.h"
#include "framework/addressbook/Addb0210.h"
#include "framework/addressbook/Cntt0100.h"
#include "framework/addressbook/addb0100.h"
#include "platform/dialogs/Dialogs.h"

#include <memory>

namespace {

// The record forms of the code lists share their launcher.
template <typename TForm>
bool execCodeList(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    auto form = std::make_unique<TForm>(Owner);
    form->CloseMode = Mode;
    form->OnClose = std::move(OnClose);
    form->LoadFromParams(Params);
    if (!form->ReadyToShow)
        return false;
    if (Mode == 1)
        return zv::ShowModalDialog(*form) == zv::mrOk;
    form.release()->show();
    return true;
}

} // namespace

bool ExecBusinessType(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    return execCodeList<TfmAddb0100>(Owner, Params, Mode, std::move(OnClose));
}

bool ExecContactStatus(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    return execCodeList<TfmCntt0100>(Owner, Params, Mode, std::move(OnClose));
}

bool ExecAddressBook(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    auto form = std::make_unique<TfmAddb0200>(Owner);
    form->CloseMode = Mode;
    form->OnClose = std::move(OnClose);
    form->LoadFromParams(Params);
    if (!form->ReadyToShow)
        return false;
    if (Mode == 1) {
        zv::ShowModalDialog(*form);
        Params = form->GetResultList();
        return true;
    }
    form.release()->show();
    return true;
}

bool ExecFindAddressBook(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    auto form = std::make_unique<TfmAddb0210>(Owner);
    form->CloseMode = Mode;
    form->OnClose = std::move(OnClose);
    if (Mode == 1) {
        form->Params = &Params;
    } else {
        form->OwnParams = Params;
        form->Params = &form->OwnParams;
    }
    form->SetGridOptions(false);
    if (!form->ReadyToShow) {
        zv::MessageDlg(QStringLiteral("พบข้อผิดพลาดก่อนการค้นหาข้อมูล"), zv::mtError, zv::mbOK);
        return false;
    }
    if (Mode == 1) {
        zv::ShowModalDialog(*form);
        return form->Found;
    }
    form.release()->show();
    return true;
}
