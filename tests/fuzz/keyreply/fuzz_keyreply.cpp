// Reply lines of the key server: any bytes must split into a GUID and a result or a failure,
// never crash, and a failure always leaves the connection-failure code.
#include "framework/keys/KeyServI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString guid;
    std::int64_t result = 0;
    const bool ok = ParseKeyServReply(line, guid, result);
    if (!ok && result != kKeyServConnectionFail)
        std::abort();
    if (guid.size() > 38)
        std::abort();
    return 0;
}
