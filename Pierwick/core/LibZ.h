#pragma once
// zlib, loaded on first use: only the icon pictures' check inflates anything, so the command line,
// which never looks at a picture, does not map it. Callers take the functions from the loaded table.

#include <zlib.h>

#include "Platform/FunctionTable.h"

namespace pierwick {

#define PIERWICK_LIBZ_FUNCTIONS(X) X(inflateInit_) X(inflate) X(inflateEnd) X(crc32)

struct LibZ {
    PIERWICK_LIBZ_FUNCTIONS(PIERWICK_FUNCTION_TABLE_MEMBER)

    // The library, loaded on the first call; null when it or one of its functions is missing.
    static const LibZ* get();
};

} // namespace pierwick
