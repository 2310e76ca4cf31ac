// The key functions of the program itself: each one passes the call on to the key library's
// function of the same name.

#include "framework/keys/ZvGkIntf.h"

#include <dlfcn.h>

namespace {

// dlsym with RTLD_NEXT looks for the name in the objects loaded after this one, skipping this
// program's own export, so the call reaches the key library rather than recursing. The memcpy
// turns the data pointer into a function pointer; the static_assert guarantees they are the same
// size.
template <class F> F next(const char* name) {
    static_assert(sizeof(F) == sizeof(void*));
    void* symbol = dlsym(RTLD_NEXT, name);
    F f = nullptr;
    __builtin_memcpy(&f, &symbol, sizeof f);
    return f;
}

// The pointer is a function-local static, so each export looks its symbol up once, at its first
// call. When the library lacks the symbol, the call returns the fallback value instead.
#define ZV_FORWARD(name, fallback, ...)                                                                      \
    static const auto f = next<decltype(&name)>(#name);                                                      \
    return f ? f(__VA_ARGS__) : fallback

} // namespace

extern "C" {

// Functions that return nothing cannot use the macro's fallback, so the lookup is written out and
// a missing symbol makes the call do nothing.
__attribute__((visibility("default"))) void CreateGenKey(bool useServer, const char16_t* appKey,
                                                         const char16_t* section,
                                                         zv::TSQLConnection* connection) {
    static const auto f = next<decltype(&CreateGenKey)>("CreateGenKey");
    if (f)
        f(useServer, appKey, section, connection);
}

__attribute__((visibility("default"))) void FreeGenKey() {
    static const auto f = next<decltype(&FreeGenKey)>("FreeGenKey");
    if (f)
        f();
}

__attribute__((visibility("default"))) std::int32_t Lastkey(const char16_t* table) {
    // Gives 0 when the library has no Lastkey.
    ZV_FORWARD(Lastkey, 0, table);
}

__attribute__((visibility("default"))) std::int32_t NextKey(const char16_t* table, std::int32_t count) {
    ZV_FORWARD(NextKey, 0, table, count);
}

__attribute__((visibility("default"))) std::int32_t SetKey(const char16_t* table, std::int32_t key) {
    ZV_FORWARD(SetKey, 0, table, key);
}

__attribute__((visibility("default"))) std::int32_t RefreshKey(const char16_t* table) {
    ZV_FORWARD(RefreshKey, 0, table);
}

__attribute__((visibility("default"))) bool UseGenKeyServer() {
    // Without the library function, the key server counts as not in use.
    ZV_FORWARD(UseGenKeyServer, false);
}

__attribute__((visibility("default"))) bool LockRec(const char16_t* table, const char16_t* recId) {
    // Locking reports failure when the library has no LockRec.
    ZV_FORWARD(LockRec, false, table, recId);
}

__attribute__((visibility("default"))) bool UnLockRec(const char16_t* table, const char16_t* recId) {
    ZV_FORWARD(UnLockRec, false, table, recId);
}

__attribute__((visibility("default"))) bool UnLockTable(const char16_t* table) {
    ZV_FORWARD(UnLockTable, false, table);
}

__attribute__((visibility("default"))) bool UnLockDataBase() {
    ZV_FORWARD(UnLockDataBase, false);
}

} // extern "C"
