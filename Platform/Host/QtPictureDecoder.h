#pragma once
// Pictures decoded by Qt's image readers. The size is read from the header first; a picture over
// the limits, or bytes that no reader takes, give nothing, and no pixel is decoded.

#include "Platform/PictureDecoder.h"

namespace pierwick::host {

class QtPictureDecoder final : public platform::PictureDecoder {
  public:
    std::optional<platform::Picture> decode(const std::vector<std::uint8_t>& bytes, int maxWidth,
                                            int maxHeight) override;
};

} // namespace pierwick::host
