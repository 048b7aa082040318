#include "Pierwick/core/LibZ.h"

#include <dlfcn.h>

namespace pierwick {

const LibZ* LibZ::get() {
    static const LibZ* loaded = []() -> const LibZ* {
        void* handle = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static LibZ lib;
#define PIERWICK_LIBZ_RESOLVE(name)                                                                                    \
    lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, #name));                                           \
    if (!lib.name) return nullptr;
        PIERWICK_LIBZ_FUNCTIONS(PIERWICK_LIBZ_RESOLVE)
#undef PIERWICK_LIBZ_RESOLVE
        return &lib;
    }();
    return loaded;
}

} // namespace pierwick
