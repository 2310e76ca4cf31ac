#pragma once
// Opening the lookup-list editor.

#include "platform/dialogs/Dialogs.h"

#include <cstdint>

class QWidget;

// Shows the editor of the lookup type modally; its modal result (mrOk when stored).
zv::TModalResult ExecLookupList(QWidget* Owner, std::int32_t LookupType);
