#pragma once
// What tests of the built executables share: the bundle's paths, and reading files (FileReading.h).

#include "support/FileReading.h"

#include <filesystem>
#include <string>

namespace pierwick::test {

inline const std::filesystem::path kBundle = PIERWICK_BUNDLE_DIR;
inline const std::filesystem::path kExecutable = kBundle / "Contents/MacOS/Pierwick";

// A shell command for a private mount namespace that puts `ownTmp` on /tmp and keeps the built
// bundle reachable at its own path when it lies under /tmp (a build in a temporary clone): the
// folder holding it is opened first and mounted back, through its descriptor, into the new /tmp.
inline std::string mountOwnTmp(const std::filesystem::path& ownTmp) {
    const std::string bind = "mount --bind '" + ownTmp.string() + "' /tmp";
    const std::string bundle = kBundle.lexically_normal().string();
    if (bundle.rfind("/tmp/", 0) != 0) return bind;
    const std::string top = bundle.substr(0, bundle.find('/', 5));
    // Not canonicalized: the descriptor's link names the folder now hidden under the new /tmp.
    return "exec 9<'" + top + "' && " + bind + " && mkdir -p '" + top +
           "' && mount --no-canonicalize --bind /proc/self/fd/9 '" + top + "' && exec 9<&-";
}

} // namespace pierwick::test
