#pragma once
// What tests of the built executables share: the bundle's paths and reading a file whole.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pierwick::test {

inline const std::filesystem::path kBundle = PIERWICK_BUNDLE_DIR;
inline const std::filesystem::path kExecutable = kBundle / "Contents/MacOS/Pierwick";

// The file's bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace pierwick::test
