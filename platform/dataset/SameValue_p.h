#pragma once
// Value comparison of the dataset layer's change tracking (private to the dataset layer).

#include "platform/core/Variant.h"

namespace zv {

// Equal values of the same type; null and unassigned match only each other.
inline bool sameValue(const TVariant& a, const TVariant& b) {
    if (a.isNullOrUnassigned() || b.isNullOrUnassigned())
        return a.isNullOrUnassigned() == b.isNullOrUnassigned();
    return a.type() == b.type() && a == b;
}

} // namespace zv
