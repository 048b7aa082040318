#pragma once
// A hostile HTTP server on 127.0.0.1, in a thread of its own, over a plain socket (or TLS through
// OpenSSL, given a certificate and its key): it answers one request with "HTTP/1.1 200 OK" and then a
// head that never ends, as header lines of 1 KB or as one header value without end, as fast as the
// connection takes it or a little at a time. It counts what the connection accepted from it and
// notes when it found the connection closed by the client.

#include "ServerConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace pierwick::test {

class EndlessHeadServer {
  public:
    enum class Head { lines, oneValue };
    using Tls = TlsFiles;
    using Clock = std::chrono::steady_clock;

    // With `pause`, each KB is followed by that much quiet.
    EndlessHeadServer(Head head, std::chrono::milliseconds pause = {}, std::optional<Tls> tls = std::nullopt);
    ~EndlessHeadServer();
    EndlessHeadServer(const EndlessHeadServer&) = delete;
    EndlessHeadServer& operator=(const EndlessHeadServer&) = delete;

    int port() const { return port_; }
    // Bytes of the head the connection has accepted so far (what the client read, and what the
    // sockets' buffers hold).
    std::size_t sent() const { return sent_; }
    // When the server found the connection closed by the client, if it has.
    std::optional<Clock::time_point> closedAt() const;
    // What the sockets between the two may hold: the client's largest receive buffer and the
    // server's send buffer, as the kernel sizes them.
    std::size_t socketBuffers() const;
    // Once the client failed at `failure`, when the server had sent `sentThen`: the server finds the
    // connection closed within a second of it, having sent no more than the sockets' buffers hold.
    ::testing::AssertionResult closedSoonAfter(Clock::time_point failure, std::size_t sentThen) const;

  private:
    void serve(Head head, std::chrono::milliseconds pause, std::optional<Tls> tls);

    int listener_ = -1;
    int port_ = 0;
    int sendBuffer_ = 0;
    std::atomic<std::size_t> sent_ = 0;
    std::atomic<long long> closedAt_ = -1; // nanoseconds of Clock
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace pierwick::test
