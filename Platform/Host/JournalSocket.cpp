/*
 * Sends log entries to the journal over a connected Unix datagram socket. The constructor connects
 * once, and `fd_` stays -1 if that fails, which makes every `send` return false. `encode` builds
 * the whole entry first, because it must leave as a single datagram.
 */
#include "JournalSocket.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace pierwick::host {

JournalSocket::JournalSocket(const std::string& path) {
    sockaddr_un address{};
    // A path that fills `sun_path` is refused too, so the zeroed address always keeps a
    // terminating zero.
    if (path.empty() || path.size() >= sizeof address.sun_path) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

JournalSocket::~JournalSocket() {
    if (fd_ >= 0) ::close(fd_);
}

std::string JournalSocket::defaultPath() {
    if (const char* p = std::getenv("PIERWICK_JOURNAL_SOCKET"); p && *p) return p;
    return "/run/systemd/journal/socket";
}

std::string JournalSocket::encode(const Fields& fields) {
    std::string out;
    for (auto& [name, value] : fields) {
        if (value.find('\n') == std::string::npos) {
            out += name + "=" + value + "\n";
            continue;
        }
        out += name + "\n";
        std::uint64_t size = value.size();
        // The lowest byte goes first on any machine: 300 becomes 2C 01 and six zero bytes.
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
        out += value + "\n";
    }
    return out;
}

bool JournalSocket::send(const Fields& fields) const {
    if (fd_ < 0) return false;
    const std::string datagram = encode(fields);
    return ::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(datagram.size());
}

} // namespace pierwick::host
