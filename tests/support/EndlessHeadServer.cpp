#include "EndlessHeadServer.h"

#include "WaitUntil.h"

#include <openssl/ssl.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>

namespace pierwick::test {

namespace {

constexpr short kClosed = POLLERR | POLLHUP | POLLRDHUP;

// One accepted connection, plain or TLS, without blocking: an operation that would block says which
// readiness it waits for.
struct Connection {
    int fd = -1;
    SSL* ssl = nullptr;

    // Bytes moved; 0 when it would block (`want` set); -1 when the connection has failed or closed.
    long transfer(bool write, char* data, std::size_t size, short& want) {
        if (!ssl) {
            const long n = write ? ::send(fd, data, size, MSG_NOSIGNAL) : ::recv(fd, data, size, 0);
            want = write ? POLLOUT : POLLIN;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
            return n > 0 ? n : -1;
        }
        const int n = write ? SSL_write(ssl, data, int(size)) : SSL_read(ssl, data, int(size));
        if (n > 0) return n;
        const int e = SSL_get_error(ssl, n);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return -1;
        want = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        return 0;
    }
};

} // namespace

EndlessHeadServer::EndlessHeadServer(Head head, std::chrono::milliseconds pause, std::optional<Tls> tls) {
    std::signal(SIGPIPE, SIG_IGN); // a TLS write to a closed connection is an error, not the end
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, head, pause, tls] { serve(head, pause, tls); });
}

EndlessHeadServer::~EndlessHeadServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::optional<EndlessHeadServer::Clock::time_point> EndlessHeadServer::closedAt() const {
    const long long at = closedAt_;
    if (at < 0) return std::nullopt;
    return Clock::time_point(Clock::duration(at));
}

std::size_t EndlessHeadServer::socketBuffers() const {
    std::ifstream rmem("/proc/sys/net/ipv4/tcp_rmem");
    std::size_t least = 0, initial = 0, most = 6 * 1024 * 1024;
    rmem >> least >> initial >> most;
    return most + std::size_t(sendBuffer_);
}

::testing::AssertionResult EndlessHeadServer::closedSoonAfter(Clock::time_point failure,
                                                              std::size_t sentThen) const {
    // The client is done: only the server's thread has to notice.
    const bool closed = waitUntil(
        "the server to find its connection closed", [&] { return closedAt().has_value(); }, 5);
    const auto later = closedAt().value_or(Clock::now()) - failure;
    const std::size_t after = sent() - sentThen;
    auto result = closed && later < std::chrono::seconds(1) && after <= socketBuffers()
                      ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure();
    return result << "closed " << (closed ? "" : "(not yet) ")
                  << std::chrono::duration_cast<std::chrono::milliseconds>(later).count()
                  << " ms after the failure; " << after << " bytes sent after it, " << socketBuffers()
                  << " in the sockets' buffers";
}

void EndlessHeadServer::serve(Head head, std::chrono::milliseconds pause, std::optional<Tls> tls) {
    // Waits for `events` in short slices until they come, the connection closes, or 20 s pass.
    enum class Wait { ready, closed, gaveUp };
    auto await = [this](int fd, short events) {
        for (int slice = 0; slice < 100 && !stop_; ++slice) {
            pollfd p{fd, short(events | POLLRDHUP), 0};
            if (::poll(&p, 1, 200) != 1) continue;
            return p.revents & kClosed ? Wait::closed : Wait::ready;
        }
        return Wait::gaveUp;
    };
    if (await(listener_, POLLIN) != Wait::ready) return;
    Connection c;
    c.fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    const int small = 16 * 1024;
    ::setsockopt(c.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    socklen_t size = sizeof sendBuffer_;
    ::getsockopt(c.fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer_, &size);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(nullptr, SSL_CTX_free);
    std::unique_ptr<SSL, decltype(&SSL_free)> session(nullptr, SSL_free);
    if (tls) {
        context.reset(SSL_CTX_new(TLS_server_method()));
        SSL_CTX_use_certificate_file(context.get(), tls->certificateFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(context.get(), tls->keyFile.c_str(), SSL_FILETYPE_PEM);
        session.reset(SSL_new(context.get()));
        SSL_set_fd(session.get(), c.fd);
        SSL_set_accept_state(session.get());
        c.ssl = session.get();
    }
    auto finished = [&](bool closedByClient) {
        if (closedByClient) closedAt_ = Clock::now().time_since_epoch().count();
        ::close(c.fd);
    };
    // Reads the request's head (a body after it is left unread).
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        short want = POLLIN;
        const long n = c.transfer(false, buffer, sizeof buffer, want);
        if (n < 0 || (n == 0 && await(c.fd, want) != Wait::ready)) return finished(false);
        request.append(buffer, std::size_t(std::max(n, 0L)));
    }
    std::string chunk =
        head == Head::lines ? "X-Filler: " + std::string(1012, 'f') + "\r\n" : std::string(1024, 'v');
    std::string next = "HTTP/1.1 200 OK\r\n" + std::string(head == Head::lines ? "" : "X-Endless: ") + chunk;
    while (!stop_) {
        for (std::size_t done = 0; done < next.size();) {
            short want = POLLOUT;
            const long n = c.transfer(true, next.data() + done, next.size() - done, want);
            const Wait w = n == 0 ? await(c.fd, want) : Wait::ready;
            if (n < 0 || w == Wait::closed) return finished(true);
            if (w == Wait::gaveUp) return finished(false);
            done += std::size_t(std::max(n, 0L));
            sent_ += std::size_t(std::max(n, 0L));
        }
        next = chunk;
        // Quiet between KBs, unless the client goes away meanwhile.
        pollfd p{c.fd, POLLRDHUP, 0};
        if (pause.count() > 0 && ::poll(&p, 1, int(pause.count())) == 1 && (p.revents & kClosed))
            return finished(true);
    }
    finished(false);
}

} // namespace pierwick::test
