/*
 * Sends only the text added since the last successful flush, or nothing without a descriptor.
 */
#include "TextOutput.h"

#include "Platform/Descriptors.h"

namespace pierwick {

bool TextOutput::flush() {
    if (fd_ < 0) return true;
    if (!platform::writeAll(fd_, std::string_view(text_).substr(written_))) return false;
    written_ = text_.size();
    return true;
}

} // namespace pierwick
