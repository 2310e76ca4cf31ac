#pragma once
// Runs a handler of a form control: an error leaving it is shown as an error box (a silent
// abort is not), as the application object does for the event loop.

#include "platform/core/Exceptions.h"
#include "platform/dialogs/ZuvelApplication.h"

template <typename F> void RunGuarded(F&& handler) {
    try {
        handler();
    } catch (const zv::EAbort&) {
    } catch (...) {
        zv::TZuvelApplication::HandleException();
    }
}
