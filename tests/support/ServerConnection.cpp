/*
 * Carries one accepted connection, plain or TLS, over a non-blocking socket. A single transfer
 * step returns the bytes moved, 0 when it has to wait (and for what), or -1 when the connection is
 * over; the read and send loops repeat it, waiting in between. The waits look at the shared stop
 * flag between slices, so a server's thread can be ended while its client is silent.
 */
#include "ServerConnection.h"

#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace pierwick::test {

namespace {

constexpr short kClosed = POLLERR | POLLHUP | POLLRDHUP;

// Waits for `events` on `fd` in slices of 0.2 s: 100 of them at most, none once `stop` is set.
ServerConnection::Wait awaitOn(int fd, short events, const std::atomic<bool>& stop) {
    for (int slice = 0; slice < 100 && !stop; ++slice) {
        pollfd p{fd, short(events | POLLRDHUP), 0};
        // A timeout and a failed poll both use up a slice; with full slices the wait ends after 20
        // s.
        if (::poll(&p, 1, 200) != 1) continue;
        return p.revents & kClosed ? ServerConnection::Wait::closed : ServerConnection::Wait::ready;
    }
    return ServerConnection::Wait::gaveUp;
}

} // namespace

ServerConnection::ServerConnection(int listener, const std::optional<TlsFiles>& tls,
                                   const std::atomic<bool>& stop, int sendBuffer)
    : stop_(stop) {
    std::signal(SIGPIPE, SIG_IGN); // a TLS write to a closed connection is an error, not the end
    if (awaitOn(listener, POLLIN, stop_) != Wait::ready) return;
    // Non-blocking, so that waiting happens in await(), where the stop flag is seen, and not
    // inside a read or write.
    fd_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd_ < 0) return;
    if (sendBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // Read back because the kernel may grant another size: Linux doubles the one asked for.
    socklen_t size = sizeof sendBuffer_;
    ::getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBuffer_, &size);
    if (!tls) return;
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(context_, tls->certificateFile.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context_, tls->keyFile.c_str(), SSL_FILETYPE_PEM);
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    // No handshake happens here: the first SSL_read or SSL_write performs it, under the same waits
    // as the data.
    SSL_set_accept_state(ssl_);
}

ServerConnection::~ServerConnection() {
    if (ssl_) SSL_free(ssl_);
    if (context_) SSL_CTX_free(context_);
    // SSL_set_fd leaves the descriptor's ownership here, so SSL_free does not close it.
    if (fd_ >= 0) ::close(fd_);
}

ServerConnection::Wait ServerConnection::await(short events) {
    return awaitOn(fd_, events, stop_);
}

long ServerConnection::transfer(bool write, char* data, std::size_t size, short& want) {
    if (!ssl_) {
        const long n = write ? ::send(fd_, data, size, MSG_NOSIGNAL) : ::recv(fd_, data, size, 0);
        want = write ? POLLOUT : POLLIN;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // A recv of 0 is the peer's end of stream, returned as -1 because 0 tells the caller to
        // wait.
        return n > 0 ? n : -1;
    }
    const int n = write ? SSL_write(ssl_, data, int(size)) : SSL_read(ssl_, data, int(size));
    if (n > 0) return n;
    const int e = SSL_get_error(ssl_, n);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return -1;
    // The direction can differ from the call's: a read may have to write first, as during the
    // handshake.
    want = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    return 0;
}

bool ServerConnection::closedWithin(int milliseconds) {
    // Only the hang-up is asked for, so unread data does not end the wait early.
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, milliseconds) == 1 && (p.revents & kClosed);
}

bool ServerConnection::readRequestHead() {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        short want = POLLIN;
        // Tried before any wait, as TLS may already hold decrypted bytes that poll on the socket
        // would not show.
        const long n = transfer(false, buffer, sizeof buffer, want);
        if (n < 0 || (n == 0 && await(want) != Wait::ready)) return false;
        request.append(buffer, std::size_t(std::max(n, 0L)));
    }
    return true;
}

bool ServerConnection::sendAll(std::string bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        short want = POLLOUT;
        // After a 0, `done` is unchanged, so the retry passes the same bytes, as SSL_write
        // requires.
        const long n = transfer(true, bytes.data() + done, bytes.size() - done, want);
        if (n < 0 || (n == 0 && await(want) != Wait::ready)) return false;
        done += std::size_t(std::max(n, 0L));
    }
    return true;
}

// SSL_shutdown returns 0 once its alert is sent but unanswered, which ends the loop; a full socket
// buffer gives -1 and another try.
void ServerConnection::closeNotify() {
    if (!ssl_) return;
    // Sent at once: the peer's answer to it is not waited for.
    for (int r; (r = SSL_shutdown(ssl_)) < 0 && SSL_get_error(ssl_, r) == SSL_ERROR_WANT_WRITE &&
                await(POLLOUT) == Wait::ready;) {
    }
}

} // namespace pierwick::test
