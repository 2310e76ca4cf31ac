/*
 * Opens the address-book record and search forms according to the launch mode. Record forms go
 * through execRecordForm: the form gets the mode and OnClose, loads its key from the list, and is
 * freed unshown when loading failed. Mode 1 runs the form modally, and the unique_ptr frees it
 * afterwards. Any other mode shows the form modeless and gives up ownership.
 */
#include "framework/addressbook/LinkProg.h"

#include "framework/addressbook/ADDB0200.h"
#include "framework/addressbook/Addb0210.h"
#include "framework/addressbook/Cntt0100.h"
#include "framework/addressbook/addb0100.h"
#include "platform/dialogs/Dialogs.h"

#include <memory>

namespace {

// The record forms share their launcher; modal runs the form modally and gives the result.
template <typename TForm, typename Modal>
bool execRecordForm(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose,
                    Modal modal) {
    auto form = std::make_unique<TForm>(Owner);
    form->CloseMode = Mode;
    form->OnClose = std::move(OnClose);
    form->LoadFromParams(Params);
    // Returning here frees the form without ever showing it.
    if (!form->ReadyToShow)
        return false;
    if (Mode == 1)
        return modal(*form);
    // From here on only the form itself can free the object.
    form.release()->show();
    return true;
}

bool modalOk(QDialog& form) {
    return zv::ShowModalDialog(form) == zv::mrOk;
}

} // namespace

bool ExecBusinessType(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    return execRecordForm<TfmAddb0100>(Owner, Params, Mode, std::move(OnClose), modalOk);
}

bool ExecContactStatus(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    return execRecordForm<TfmCntt0100>(Owner, Params, Mode, std::move(OnClose), modalOk);
}

bool ExecAddressBook(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    // The address form reports true once it was shown, whatever its result. The caller's list is
    // replaced by the form's result lines.
    return execRecordForm<TfmAddb0200>(Owner, Params, Mode, std::move(OnClose), [&Params](TfmAddb0200& form) {
        zv::ShowModalDialog(form);
        Params = form.GetResultList();
        return true;
    });
}

bool ExecFindAddressBook(QWidget* Owner, QStringList& Params, std::uint8_t Mode, TLaunchResult OnClose) {
    auto form = std::make_unique<TfmAddb0210>(Owner);
    form->CloseMode = Mode;
    form->OnClose = std::move(OnClose);
    // A modal search works directly on the caller's list. A modeless search gets its own copy,
    // because the caller's list may be gone before the form closes.
    if (Mode == 1) {
        form->Params = &Params;
    } else {
        form->OwnParams = Params;
        form->Params = &form->OwnParams;
    }
    // ReadyToShow is read only after SetGridOptions has run.
    form->SetGridOptions(false);
    if (!form->ReadyToShow) {
        zv::MessageDlg(QStringLiteral("พบข้อผิดพลาดก่อนการค้นหาข้อมูล"), zv::mtError, zv::mbOK);
        return false;
    }
    if (Mode == 1) {
        zv::ShowModalDialog(*form);
        // Found tells whether the user confirmed a row.
        return form->Found;
    }
    form.release()->show();
    return true;
}
