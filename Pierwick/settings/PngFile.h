#pragma once
// Whether a file is a whole PNG picture: the signature, a header chunk first, every chunk complete
// with a matching checksum, picture data, and the end chunk last. A truncated or damaged file fails.

#include <cstdint>
#include <string>

namespace pierwick::PngFile {

inline constexpr std::uintmax_t kMaxBytes = 32 * 1024 * 1024;

bool isWhole(const std::string& path);

} // namespace pierwick::PngFile
