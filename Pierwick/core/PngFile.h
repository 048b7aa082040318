#pragma once
// Whether a file is a whole PNG picture that decodes: the signature, a header chunk first, every chunk
// complete with a matching checksum and named by four ASCII letters, no critical chunk but the four
// every decoder knows, no second palette chunk and no empty one in a colour picture, picture data in
// one unbroken run of chunks (after a palette of one to 256 whole colours, for a palette picture),
// and the end chunk last; and the picture data inflates to exactly the rows the header describes,
// each with a known filter. A truncated or damaged file, or one whose pixels do not decode, fails.
// The app and the Dock-tile plug-in both check their icon pictures with it before showing one.

#include <cstdint>
#include <string>

namespace pierwick::PngFile {

inline constexpr std::uintmax_t kMaxBytes = 32 * 1024 * 1024;
// Icons only: a wider or higher picture is refused before anything is inflated.
inline constexpr std::uint32_t kMaxSide = 8192;

bool isWhole(const std::string& path);

} // namespace pierwick::PngFile
