// The registry file reader: any content gives a key tree, the tree written out reads back as the
// same text, and the written text grows with the input, not with the depth of its keys.
#include "FuzzSupport.h"
#include "platform/registry/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zv::registry::Store store = zv::registry::Store::FromText(text);
    const QString written = store.ToText();
    const zv::registry::Store again = zv::registry::Store::FromText(written);
    FUZZ_CHECK(again.ToText() == written);
    // A key line of two characters ("a\\") at most becomes "[=512=a]\n"; escapes triple a character.
    FUZZ_CHECK(written.size() <= 8 * text.size() + 8);
    return 0;
}
