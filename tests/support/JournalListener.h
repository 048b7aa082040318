/*
 * Binds a datagram socket at a path and turns each datagram received into a map of field names to
 * values. Received entries pile up in one list that until() searches before it waits for more, so
 * a message that came during an earlier call is still found. The file at the path belongs to the
 * listener: it is removed before binding and again on destruction.
 */
#pragma once
// A stand-in for the systemd journal's socket: a datagram socket the test binds, whose entries it
// reads back as fields.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace pierwick::test {

class JournalListener {
  public:
    using Entry = std::map<std::string, std::string>;

    explicit JournalListener(const std::string& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the array leaves its zeroed last byte to end the name.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::unlink(path.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            // With -1 here, poll ignores the descriptor, so until() waits out its time and returns
            // no entries.
            fd_ = -1;
        }
    }
    ~JournalListener() {
        if (fd_ >= 0) ::close(fd_);
        ::unlink(path_.c_str());
    }
    bool listening() const { return fd_ >= 0; }

    // Entries received until one has MESSAGE `message`, or `seconds` passed.
    std::vector<Entry> until(const std::string& message, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (auto& e : entries_)
                if (e["MESSAGE"] == message) return entries_;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Whole milliseconds are counted, so less than one left is taken as the deadline.
            if (left.count() <= 0) return entries_;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) != 1) continue;
            char buf[65536];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) entries_.push_back(parse(std::string(buf, static_cast<size_t>(n))));
        }
    }

    // The native protocol: "NAME=value\n", or "NAME\n" + 64-bit little-endian length + value + "\n".
    static Entry parse(const std::string& d) {
        Entry e;
        for (size_t i = 0; i < d.size();) {
            size_t nl = d.find('\n', i), eq = d.find('=', i);
            if (nl == std::string::npos) break;
            // An '=' beyond the newline belongs to a later field or a value, so this line is a
            // bare name.
            if (eq != std::string::npos && eq < nl) {
                e[d.substr(i, eq - i)] = d.substr(eq + 1, nl - eq - 1);
                i = nl + 1;
                continue;
            }
            std::string name = d.substr(i, nl - i);
            std::uint64_t size = 0;
            for (int k = 0; k < 8; ++k)
                size |= std::uint64_t(static_cast<unsigned char>(d[nl + 1 + k])) << (8 * k);
            // For "MESSAGE\n" at 0, nl is 7: the length fills bytes 8 to 15 and the value starts
            // at 16.
            e[name] = d.substr(nl + 9, size);
            i = nl + 9 + size + 1;
        }
        return e;
    }

  private:
    std::string path_;
    int fd_ = -1;
    std::vector<Entry> entries_;
};

} // namespace pierwick::test
