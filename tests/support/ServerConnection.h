#pragma once
// The one connection a test server on 127.0.0.1 accepts, handled in the server's own thread: plain,
// or TLS through OpenSSL given a certificate and its key; never blocking, it waits in short slices
// for what it needs until the connection closes, the server stops, or 20 s pass.

#include <atomic>
#include <optional>
#include <string>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace pierwick::test {

struct TlsFiles {
    std::string certificateFile, keyFile;
};

class ServerConnection {
  public:
    enum class Wait { ready, closed, gaveUp };

    // Waits for a client on `listener` and accepts it, its send buffer set to `sendBuffer` bytes
    // when given; `stop` ends every wait.
    ServerConnection(int listener, const std::optional<TlsFiles>& tls, const std::atomic<bool>& stop,
                     int sendBuffer = 0);
    // Closes the connection as it stands (over TLS, without close_notify unless it was sent).
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    bool accepted() const { return fd_ >= 0; }
    // The send buffer as the kernel sized it.
    int sendBuffer() const { return sendBuffer_; }
    // Waits for `events` (POLLIN, POLLOUT) on the socket.
    Wait await(short events);
    // Bytes moved; 0 when it would block (`want` set to what it waits for); -1 when the connection
    // has failed or closed.
    long transfer(bool write, char* data, std::size_t size, short& want);
    // Whether the peer closes the connection within `milliseconds`.
    bool closedWithin(int milliseconds);
    // Reads the request's head (a body after it is left unread); false when the connection ended first.
    bool readRequestHead();
    // Sends `bytes` whole; false when the connection ended or the wait gave up first.
    bool sendAll(std::string bytes);
    // Over TLS, sends close_notify: the answer ends here.
    void closeNotify();

  private:
    const std::atomic<bool>& stop_;
    int fd_ = -1;
    int sendBuffer_ = 0;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

} // namespace pierwick::test
