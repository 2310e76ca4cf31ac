/*
 * Opens the lookup-list editor for one type modally; the form is destroyed when the dialog
 * returns.
 */
#include "framework/addressbook/ShProg.h"

#include "framework/addressbook/EdLookup.h"

#include <memory>

zv::TModalResult ExecLookupList(QWidget* Owner, std::int32_t LookupType) {
    auto form = std::make_unique<TfmEditLookupList>(Owner);
    form->LoadList(LookupType);
    return zv::ShowModalDialog(*form);
}
