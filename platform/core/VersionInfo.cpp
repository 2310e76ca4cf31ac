/*
 * Looks up the running program's exported version block once and copies its C string fields into a
 * cached VersionInfo. Shared libraries call ProgramVersionInfo to read the executable's details.
 */
#include "platform/core/VersionInfo.h"

#include <dlfcn.h>

namespace zv {

namespace {

QString field(const char* s) {
    // A null field pointer becomes an empty QString, so a block may leave fields unset.
    return s ? QString::fromUtf8(s) : QString();
}

VersionInfo load() {
    VersionInfo info;
    // RTLD_DEFAULT searches the global symbol scope, so code in a shared library finds the block
    // defined in the executable; when it is absent, found stays false.
    const auto* block = static_cast<const ZuvelVersionBlock*>(dlsym(RTLD_DEFAULT, "zuvel_version_block"));
    if (!block)
        return info;
    info.found = true;
    info.CompanyName = field(block->CompanyName);
    info.FileDescription = field(block->FileDescription);
    info.FileVersion = field(block->FileVersion);
    info.InternalName = field(block->InternalName);
    info.LegalCopyright = field(block->LegalCopyright);
    info.OriginalFilename = field(block->OriginalFilename);
    info.ProductName = field(block->ProductName);
    info.ProductVersion = field(block->ProductVersion);
    info.Comments = field(block->Comments);
    return info;
}

} // namespace

const VersionInfo& ProgramVersionInfo() {
    // A function-local static, so the lookup runs only on the first call.
    static const VersionInfo info = load();
    return info;
}

} // namespace zv
