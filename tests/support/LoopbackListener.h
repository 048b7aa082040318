#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system chooses, for the tests' own servers.

#include <netinet/in.h>
#include <sys/socket.h>

namespace pierwick::test {

// The listening socket (-1 when none could be made); `port` is set to the port it listens on.
inline int listenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace pierwick::test
