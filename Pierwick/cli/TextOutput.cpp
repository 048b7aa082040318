#include "TextOutput.h"

#include <cerrno>
#include <unistd.h>

namespace pierwick {

bool TextOutput::flush() {
    if (fd_ < 0) return true;
    while (written_ < text_.size()) {
        ssize_t n = ::write(fd_, text_.data() + written_, text_.size() - written_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written_ += static_cast<size_t>(n);
    }
    return true;
}

} // namespace pierwick
