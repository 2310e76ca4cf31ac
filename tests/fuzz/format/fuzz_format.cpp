// The Format family: any format text with any value gives text without stray characters, or
// the family's conversion error.
#include "FuzzSupport.h"
#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

namespace {

// Text from a format without NUL characters never holds one.
void checkClean(const QString& fmt, const QString& out) {
    if (!fmt.contains(QChar(0)))
        FUZZ_CHECK(!out.contains(QChar(0)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::Input in(data, size);
    const double value = in.take<double>();
    const auto raw = in.take<std::int64_t>();
    const double stamp = in.take<double>();
    const auto integer = in.take<std::int32_t>();
    const QString fmt = in.restText().left(256);

    checkClean(fmt, zv::FormatFloat(fmt, value));
    checkClean(fmt, zv::FormatCurr(fmt, zv::Currency::fromRaw(raw)));
    try {
        checkClean(fmt, zv::FormatDateTime(fmt, stamp));
    } catch (const zv::EConvertError&) {
        FUZZ_CHECK(!zv::IsValidDateTime(stamp));
    }
    try {
        checkClean(fmt,
                   zv::Format(fmt, {zv::TVariant(value), zv::TVariant(static_cast<std::int64_t>(integer)),
                                    zv::TVariant(QStringLiteral("ข้อความ")),
                                    zv::TVariant(zv::Currency::fromRaw(raw))}));
    } catch (const zv::Exception&) {
    }
    return 0;
}
