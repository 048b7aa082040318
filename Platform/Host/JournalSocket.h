#pragma once
// The systemd journal's native datagram socket: one datagram per entry, each field "NAME=value\n",
// or, for a value with a line break, the name, a newline, the value's length as 64-bit little-endian,
// the value and a newline.

#include <string>
#include <utility>
#include <vector>

namespace pierwick::host {

class JournalSocket {
  public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // Connects to `path`; the socket is unreachable when that fails.
    explicit JournalSocket(const std::string& path);
    ~JournalSocket();
    JournalSocket(const JournalSocket&) = delete;
    JournalSocket& operator=(const JournalSocket&) = delete;

    // $PIERWICK_JOURNAL_SOCKET, else the system journal's socket.
    static std::string defaultPath();
    // One datagram in the native format.
    static std::string encode(const Fields& fields);

    bool reachable() const { return fd_ >= 0; }
    // Sends one entry; false when the journal did not take it.
    bool send(const Fields& fields) const;

  private:
    int fd_ = -1;
};

} // namespace pierwick::host
