/*
 * Loads the function table on the first `get` and keeps that outcome, even a failed one.
 */
#include "Pierwick/core/LibZ.h"

namespace pierwick {

const LibZ* LibZ::get() {
    static const LibZ* loaded =
        platform::loadFunctionTable<LibZ>("libz.so.1", [](LibZ& lib, const auto& symbol) {
            PIERWICK_LIBZ_FUNCTIONS(PIERWICK_FUNCTION_TABLE_ENTRY)
        });
    return loaded;
}

} // namespace pierwick
