#pragma once
// Pictures from encoded bytes (PNG, JPEG, …), as downloaded or handed over by another application.

#include "Picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pierwick::platform {

class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;
    // The picture, or nothing when the bytes form none or its size (read from the header, before
    // any pixel is decoded) is wider or higher than the limits.
    virtual std::optional<Picture> decode(const std::vector<std::uint8_t>& bytes, int maxWidth,
                                          int maxHeight) = 0;
};

} // namespace pierwick::platform
