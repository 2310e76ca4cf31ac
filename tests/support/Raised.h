#pragma once
// The message of the platform error an action raises, for comparing with the expected text.

#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>

namespace zvtest {

// Empty when the action raises none; "(empty message)" when the error carries no text.
inline QString raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const zv::Exception& e) {
        return e.Message().isEmpty() ? QStringLiteral("(empty message)") : e.Message();
    }
    return {};
}

} // namespace zvtest
