/*
 * Fills the function table once, on the first `get`; later calls return the same pointer, a null
 * one included.
 */
#include "Pierwick/core/LibCrypto.h"

namespace pierwick {

const LibCrypto* LibCrypto::get() {
    static const LibCrypto* loaded =
        platform::loadFunctionTable<LibCrypto>("libcrypto.so.3", [](LibCrypto& lib, const auto& symbol) {
            PIERWICK_LIBCRYPTO_FUNCTIONS(PIERWICK_FUNCTION_TABLE_ENTRY)
        });
    return loaded;
}

} // namespace pierwick
