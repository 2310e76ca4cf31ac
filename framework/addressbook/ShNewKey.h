#pragma once
// TZuvelShNewKey: the running key of MISCLOOKUP.

#include "platform/sql/SqlConnection.h"

#include <cstdint>

class TZuvelShNewKey {
public:
    // The largest LOOKUP_AUTOKEY on the connection of dmZuvel (0 for an empty table).
    std::int32_t LastAutoKey();
    static std::int32_t LastAutoKeyOn(zv::TSQLConnection& Conn);
};
