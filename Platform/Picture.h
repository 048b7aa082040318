#pragma once
// A picture as plain pixels: width × height, four bytes per pixel (red, green, blue, alpha), rows top first.

#include <cstdint>
#include <vector>

namespace pierwick::platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

} // namespace pierwick::platform
