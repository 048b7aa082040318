#include "Pierwick/core/LibCrypto.h"

#include <dlfcn.h>

namespace pierwick {

const LibCrypto* LibCrypto::get() {
    static const LibCrypto* loaded = []() -> const LibCrypto* {
        void* handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static LibCrypto lib;
#define PIERWICK_LIBCRYPTO_RESOLVE(name)                                                                               \
    lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, #name));                                          \
    if (!lib.name) return nullptr;
        PIERWICK_LIBCRYPTO_FUNCTIONS(PIERWICK_LIBCRYPTO_RESOLVE)
#undef PIERWICK_LIBCRYPTO_RESOLVE
        return &lib;
    }();
    return loaded;
}

} // namespace pierwick
