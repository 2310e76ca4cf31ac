// Readers of numbers and dates typed or read from files: any text gives a value or a refusal,
// and a value read is one the writers give back.
#include "FuzzSupport.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZDate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::Input in(data, size);
    const auto offset = in.take<std::uint16_t>();
    const QString text = in.restText().left(120);

    std::int64_t i = 0;
    if (zv::TryStrToInt64(text, i))
        FUZZ_CHECK(zv::StrToInt64(zv::IntToStr(i)) == i);
    int small = 0;
    zv::TryStrToInt(text, small);
    double d = 0;
    zv::TryStrToFloat(text, d);
    zv::Currency c;
    if (zv::TryStrToCurr(text, c))
        FUZZ_CHECK(zv::StrToCurr(zv::CurrToStr(c)) == c);
    zv::Currency parsed;
    zv::Currency::tryParse(text, parsed);

    zv::TDateTime dt = 0;
    if (zv::TryStrToDate(text, dt))
        FUZZ_CHECK(zv::IsValidDateTime(dt));
    if (zv::TryStrToDateTime(text, dt))
        FUZZ_CHECK(zv::IsValidDateTime(dt));
    try {
        FUZZ_CHECK(zv::IsValidDateTime(zv::StrToTime(text)));
    } catch (const zv::Exception&) {
    }

    // The Buddhist-era readers, with any era offset.
    if (ZuvelDate->StrToZuvelDate(text, offset, dt))
        FUZZ_CHECK(zv::IsValidDateTime(dt));
    if (ZuvelDate->ForceStrToZuvelDate(text, dt))
        FUZZ_CHECK(zv::IsValidDateTime(dt));
    ZuvelDate->IsDate(text, offset);
    try {
        ZuvelDate->ZuvelStrToTime(text);
    } catch (const zv::Exception&) {
    }
    return 0;
}
