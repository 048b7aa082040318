/*
 * Reads a path in 16 KiB steps until its end or a read error, and returns the bytes gathered up to
 * then.
 */
#include "FileContents.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pierwick::host {

std::string fileContents(const std::string& path) {
    std::string bytes;
    // O_NONBLOCK keeps the opening of a FIFO without a writer from waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace pierwick::host
