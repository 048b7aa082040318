#pragma once
// A session bus that takes every connection and never says a word (a bus whose daemon hangs), on a
// Unix socket or on TCP at 127.0.0.1, in a thread of its own. `address()` names it as
// DBUS_SESSION_BUS_ADDRESS does.

#include "support/LoopbackListener.h"

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pierwick::test {

class SilentBus {
  public:
    enum class Transport { unixSocket, tcp };

    // A Unix socket is made at `socketPath`.
    SilentBus(Transport transport, const std::filesystem::path& socketPath) {
        if (transport == Transport::tcp) {
            int port = 0;
            listener_ = listenOnLoopback(port);
            address_ = "tcp:host=127.0.0.1,port=" + std::to_string(port);
        } else {
            listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un sa{};
            sa.sun_family = AF_UNIX;
            socketPath.string().copy(sa.sun_path, sizeof sa.sun_path - 1);
            ::bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            ::listen(listener_, 16);
            address_ = "unix:path=" + socketPath.string();
        }
        if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { hold(); });
    }
    ~SilentBus() {
        char byte = 0;
        (void)!::write(stop_[1], &byte, 1);
        thread_.join();
        for (int fd : held_)
            ::close(fd);
        for (int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    const std::string& address() const { return address_; }

  private:
    // Takes each connection and keeps it open, unread, until the bus is stopped.
    void hold() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents) return;
            if (const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); c >= 0)
                held_.push_back(c);
        }
    }

    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::string address_;
    std::vector<int> held_;
    std::thread thread_;
};

} // namespace pierwick::test
