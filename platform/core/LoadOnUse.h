#pragma once
// A shared library loaded at the first call of one of its functions, for the forwarding
// definitions that stand in for it: Library<Name>() loads it once, Resolve<F, Name>() looks up
// a function of it once per caller.

#include <QByteArray>
#include <dlfcn.h>

namespace zv::loadonuse {

struct Loaded {
    void* handle = nullptr;
    QByteArray error; // why it could not be loaded: the prefix and the loader's reason
};

// Name is a type with `static constexpr const char* soname` and `errorPrefix`.
template <class Name> const Loaded& Library() {
    static const Loaded library = [] {
        Loaded l;
        l.handle = dlopen(Name::soname, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            const char* why = dlerror();
            l.error = QByteArray(Name::errorPrefix);
            l.error.append(why ? why : Name::soname);
        }
        return l;
    }();
    return library;
}

template <class F, class Name> F* Resolve(const char* function) {
    void* handle = Library<Name>().handle;
    return handle ? reinterpret_cast<F*>(dlsym(handle, function)) : nullptr;
}

} // namespace zv::loadonuse
