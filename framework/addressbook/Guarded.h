#pragma once
// Runs a handler of a form control: an error leaving it is handled as the application object
// handles it for the event loop (shown as an error box; a silent abort shows nothing).

#include "platform/dialogs/ZuvelApplication.h"

template <typename F> void RunGuarded(F&& handler) {
    try {
        handler();
    } catch (...) {
        zv::TZuvelApplication::HandleException();
    }
}
