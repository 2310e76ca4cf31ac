// Compiled into each program (not into a library): the program exports the key functions under
// their C names, as outside packages expect of it, and hands every call to the key library.

#include "framework/keys/ZvGkIntf.h"

#include <dlfcn.h>

namespace {

// The key library's own definition of the function (the next one after the program's).
template <typename F> F libraryFunction(const char* name) {
    static_assert(std::is_pointer_v<F>);
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void CreateGenKey(bool useServer, const char16_t* appKey, const char16_t* section,
                  zv::TSQLConnection* connection) {
    static const auto f = libraryFunction<decltype(&CreateGenKey)>("CreateGenKey");
    f(useServer, appKey, section, connection);
}

void FreeGenKey() {
    static const auto f = libraryFunction<decltype(&FreeGenKey)>("FreeGenKey");
    f();
}

std::int32_t Lastkey(const char16_t* table) {
    static const auto f = libraryFunction<decltype(&Lastkey)>("Lastkey");
    return f(table);
}

std::int32_t NextKey(const char16_t* table, std::int32_t count) {
    static const auto f = libraryFunction<decltype(&NextKey)>("NextKey");
    return f(table, count);
}

std::int32_t SetKey(const char16_t* table, std::int32_t key) {
    static const auto f = libraryFunction<decltype(&SetKey)>("SetKey");
    return f(table, key);
}

std::int32_t RefreshKey(const char16_t* table) {
    static const auto f = libraryFunction<decltype(&RefreshKey)>("RefreshKey");
    return f(table);
}

bool UseGenKeyServer() {
    static const auto f = libraryFunction<decltype(&UseGenKeyServer)>("UseGenKeyServer");
    return f();
}

bool LockRec(const char16_t* table, const char16_t* recId) {
    static const auto f = libraryFunction<decltype(&LockRec)>("LockRec");
    return f(table, recId);
}

bool UnLockRec(const char16_t* table, const char16_t* recId) {
    static const auto f = libraryFunction<decltype(&UnLockRec)>("UnLockRec");
    return f(table, recId);
}

bool UnLockTable(const char16_t* table) {
    static const auto f = libraryFunction<decltype(&UnLockTable)>("UnLockTable");
    return f(table);
}

bool UnLockDataBase() {
    static const auto f = libraryFunction<decltype(&UnLockDataBase)>("UnLockDataBase");
    return f();
}

} // extern "C"
