// The registry file reader: any content gives a key tree, and the tree written out reads back
// as the same text.
#include "FuzzSupport.h"
#include "platform/registry/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zv::registry::Store store = zv::registry::Store::FromText(text);
    const QString written = store.ToText();
    const zv::registry::Store again = zv::registry::Store::FromText(written);
    FUZZ_CHECK(again.ToText() == written);
    return 0;
}
