/*
 * Serves a single connection on a background thread and lets the test's thread watch it through
 * atomics. The constructor opens the listener and starts serve(), which reads one request, then
 * sends until the client closes or stop_ is set. Along the way serve() adds to sent_ and, on
 * finding the close, stores its time in closedAt_; closedSoonAfter() waits for that time and
 * weighs both against the moment of failure.
 */
#include "EndlessHeadServer.h"

#include "LoopbackListener.h"
#include "WaitUntil.h"

#include <poll.h>
#include <unistd.h>

#include <fstream>

namespace pierwick::test {

// The listener is opened before the thread starts, so port() is valid once construction ends and
// serve() finds a listening socket.
EndlessHeadServer::EndlessHeadServer(Head head, std::chrono::milliseconds pause, std::optional<Tls> tls) {
    listener_ = test::listenOnLoopback(port_);
    thread_ = std::thread([this, head, pause, tls] { serve(head, pause, tls); });
}

EndlessHeadServer::~EndlessHeadServer() {
    stop_ = true;
    // Joined before the listener is closed, because serve() uses that descriptor; without stop_
    // set first, the sending loop could keep this waiting.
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
    // The third number is the one wanted; 6 MiB stands in when the file cannot be opened.
    std::size_t least = 0, initial = 0, most = 6 * 1024 * 1024;
    rmem >> least >> initial >> most;
    return most + std::size_t(sendBuffer_);
}

::testing::AssertionResult EndlessHeadServer::closedSoonAfter(Clock::time_point failure,
                                                              std::size_t sentThen) const {
    // The client is done: only the server's thread has to notice.
    const bool closed = waitUntil(
        "the server to find its connection closed", [&] { return closedAt().has_value(); }, 5);
    // With no close seen, the time so far is reported instead.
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
    ServerConnection c(listener_, tls, stop_, 16 * 1024);
    if (!c.accepted()) return;
    sendBuffer_ = c.sendBuffer();
    auto closedByClient = [&] { closedAt_ = Clock::now().time_since_epoch().count(); };
    if (!c.readRequestHead()) return;
    // Ten bytes of name, 1012 of filler and two of line end make 1024, the same size as the other
    // form.
    std::string chunk =
        head == Head::lines ? "X-Filler: " + std::string(1012, 'f') + "\r\n" : std::string(1024, 'v');
    std::string next = "HTTP/1.1 200 OK\r\n" + std::string(head == Head::lines ? "" : "X-Endless: ") + chunk;
    while (!stop_) {
        for (std::size_t done = 0; done < next.size();) {
            short want = POLLOUT;
            const long n = c.transfer(true, next.data() + done, next.size() - done, want);
            const auto w = n == 0 ? c.await(want) : ServerConnection::Wait::ready;
            if (n < 0 || w == ServerConnection::Wait::closed) return closedByClient();
            if (w == ServerConnection::Wait::gaveUp) return;
            // A partial send resumes where it stopped: 600 of 1041 bytes taken leaves 441 for the
            // next turn.
            done += std::size_t(std::max(n, 0L));
            sent_ += std::size_t(std::max(n, 0L));
        }
        // The status line goes out once; no chunk holds an empty line, so the head cannot end.
        next = chunk;
        // Quiet between KBs, unless the client goes away meanwhile.
        if (pause.count() > 0 && c.closedWithin(int(pause.count()))) return closedByClient();
    }
}

} // namespace pierwick::test
