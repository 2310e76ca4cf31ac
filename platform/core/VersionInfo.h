#pragma once
// Version block compiled into each program and read by the shared libraries.

#include <QString>

extern "C" {
// Each executable defines one (ZUVEL_VERSION_BLOCK below); fields are UTF-8, may be empty.
struct ZuvelVersionBlock {
    const char* CompanyName;
    const char* FileDescription;
    const char* FileVersion;
    const char* InternalName;
    const char* LegalCopyright;
    const char* OriginalFilename;
    const char* ProductName;
    const char* ProductVersion;
    const char* Comments;
};
}

#define ZUVEL_VERSION_BLOCK(company, description, fileVersion, internalName, copyright, originalName,        \
                            product, productVersion, comments)                                               \
    extern "C" __attribute__((visibility("default"))) const ZuvelVersionBlock zuvel_version_block = {        \
        company,      description, fileVersion,    internalName, copyright,                                  \
        originalName, product,     productVersion, comments};

namespace zv {

struct VersionInfo {
    bool found = false; // the running program defines a version block
    QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, OriginalFilename,
        ProductName, ProductVersion, Comments;
};

// The running program's block (looked up once with dlsym), or found = false.
const VersionInfo& ProgramVersionInfo();

} // namespace zv
