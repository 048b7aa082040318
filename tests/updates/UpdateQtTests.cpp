// The update check over real HTTP (Qt Network against a server on 127.0.0.1 in this process), and
// the update views and window on Qt's offscreen platform.

#include "Pierwick/core/Services.h"
#include "Pierwick/updates/AutomaticUpdatesToggle.h"
#include "Pierwick/updates/CheckForUpdatesButton.h"
#include "Pierwick/updates/UpdateEngine.h"
#include "Pierwick/updates/UpdateServices.h"
#include "Pierwick/updates/UpdateText.h"
#include "Pierwick/updates/UpdateWindow.h"
#include "Pierwick/updates/Updater.h"
#include "Platform/Host/QtHttp.h"
#include "Platform/Host/QtMainLoop.h"
#include "TestFeed.h"
#include "support/EndlessHeadServer.h"
#include "support/Gzipped.h"
#include "support/LocalCertificate.h"
#include "support/LoopbackListener.h"
#include "support/OneAnswerServer.h"
#include "support/ShortTimeoutHttp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"
#include "support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace pierwick;
using namespace pierwick::test;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "update_qt_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: destroying it among the statics at exit crashes.
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// Answers each request with the response its path names; the connection closes after it.
class FeedServer {
  public:
    std::map<QByteArray, QByteArray> responses; // path -> whole HTTP response

    FeedServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto answer = [this, socket] {
                    QByteArray& request = pending_[socket];
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    const QByteArray path = request.split(' ').value(1);
                    auto found = responses.find(path);
                    socket->write(found != responses.end()
                                      ? found->second
                                      : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
                    socket->disconnectFromHost();
                    pending_.erase(socket);
                };
                QObject::connect(socket, &QTcpSocket::readyRead, socket, answer);
                if (socket->bytesAvailable()) answer(); // what came before the connection
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    static QByteArray ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
               QByteArray::number(qsizetype(body.size())) + "\r\nConnection: close\r\n\r\n" +
               QByteArray::fromStdString(body);
    }

  private:
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

// One answer from a thread of its own on 127.0.0.1, for a client that must stop it: a body sent as
// fast as the connection takes it (chunked, or with a Content-Length) until the client goes away,
// or a byte every `dripEvery` seconds. Counts the body bytes the connection accepted from it: what
// the client read plus what its socket buffers held when it closed; and, the first time the client
// has taken nothing for half a second, what it had accepted until then.
class EndlessServer {
  public:
    enum class Body { chunked, sized, drip };

    EndlessServer(Body body, std::size_t bytes, double dripEvery = 0) {
        listener_ = test::listenOnLoopback(port_);
        thread_ = std::thread([this, body, bytes, dripEvery] { serve(body, bytes, dripEvery); });
    }
    ~EndlessServer() {
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/feed"; }
    // Once the client is done: waits for the server to notice.
    std::size_t accepted() {
        if (thread_.joinable()) thread_.join();
        return accepted_;
    }
    bool sendingBody() const { return sendingBody_; }
    // Once the client stalled, or the whole body went: what the connection had accepted by then.
    std::optional<std::size_t> acceptedBeforeStalling() const {
        if (!stalled_ && !done_) return std::nullopt;
        return std::size_t(acceptedAtStall_);
    }

  private:
    // Waits up to `seconds` for `events` on `fd`; false on time-out, error or hang-up.
    static bool ready(int fd, short events, double seconds) {
        pollfd p{fd, static_cast<short>(events | POLLRDHUP), 0};
        return ::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1 &&
               !(p.revents & (POLLERR | POLLHUP | POLLRDHUP));
    }
    bool sendAll(int fd, const std::string& data, bool body) {
        for (std::size_t done = 0; done < data.size();) {
            if (body && !stalled_ && !ready(fd, POLLOUT, 0.5)) {
                acceptedAtStall_ = accepted_.load();
                stalled_ = true;
            }
            if (!ready(fd, POLLOUT, 10)) return false;
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) return false;
            if (n <= 0) continue;
            done += std::size_t(n);
            if (body) accepted_ += std::size_t(n);
        }
        return true;
    }
    void serve(Body body, std::size_t bytes, double dripEvery) {
        if (!ready(listener_, POLLIN, 10)) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int small = 16 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && ready(fd, POLLIN, 10)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        const bool chunked = body == Body::chunked;
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                        : "Content-Length: " + std::to_string(bytes) + "\r\n\r\n";
        bool open = sendAll(fd, head, false);
        sendingBody_ = true;
        const std::string block(body == Body::drip ? 1 : 64 * 1024, 'x');
        for (std::size_t sent = 0; open && sent < bytes; sent += block.size()) {
            open = sendAll(fd, chunked ? "10000\r\n" + block + "\r\n" : block, true);
            // Paced by a wait that ends early when the client hangs up.
            if (open && body == Body::drip) open = !ready(fd, POLLIN, dripEvery) && !closedByPeer(fd);
        }
        if (!stalled_) acceptedAtStall_ = accepted_.load();
        done_ = true;
        ::close(fd);
    }
    static bool closedByPeer(int fd) {
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<std::size_t> accepted_ = 0, acceptedAtStall_ = 0;
    std::atomic<bool> sendingBody_ = false, stalled_ = false, done_ = false;
    std::thread thread_;
};

class UpdateQt : public ::testing::Test {
  protected:
    // Runs Qt's events and the virtual loop's posted work until `done` holds (real network I/O).
    ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& done) {
        return test::waitUntil(what, done, 10, [this] {
            QCoreApplication::processEvents();
            sim.loop.runPending();
        });
    }

    QApplication& application = app(); // before any Qt object
    SimPlatform sim;
    FeedServer server;
    TestSigner signer;
};

QByteArray gzipAnswer(const std::string& body) {
    const std::string packed = gzipped(body);
    return "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
           QByteArray::number(qsizetype(packed.size())) + "\r\n\r\n" + QByteArray::fromStdString(packed);
}

TEST_F(UpdateQt, HttpOverQtReportsStatusBodyAndFailures) {
    server.responses["/feed"] = FeedServer::ok("hello");
    server.responses["/big"] = FeedServer::ok(std::string(4096, 'x'));
    server.responses["/gone"] = "HTTP/1.1 410 Gone\r\nContent-Length: 4\r\n\r\ngone";
    server.responses["/gzip"] = gzipAnswer("hello, compressed");
    // A few KB that inflate to 4 MB.
    server.responses["/bomb"] = gzipAnswer(std::string(4 << 20, '\0'));
    server.responses["/moved"] = "HTTP/1.1 302 Found\r\nLocation: /feed\r\nContent-Length: 0\r\n\r\n";
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
    closed.close();

    struct Case {
        std::string url;
        int status;
        std::string body;
        std::string error; // "?": any
    };
    const Case cases[] = {
        {server.url("/feed"), 200, "hello", ""},
        {server.url("/gone"), 410, "gone", ""},
        {server.url("/gzip"), 200, "hello, compressed", ""},
        {server.url("/moved"), 200, "hello", ""},
        {server.url("/big"), 0, "", "response too large"},
        {server.url("/bomb"), 0, "", "response too large"},
        {refused, 0, "", "?"},
    };
    host::QtHttp http(sim.loop);
    for (const auto& c : cases) {
        std::optional<platform::HttpResponse> got;
        platform::HttpRequest request;
        request.url = c.url;
        request.maxResponseBytes = 1024;
        http.send(request, [&](platform::HttpResponse r) { got = std::move(r); });
        ASSERT_TRUE(waitUntil("the answer", [&] { return got.has_value(); })) << c.url;
        EXPECT_EQ(got->status, c.status) << c.url;
        EXPECT_EQ(got->body, c.body) << c.url;
        if (c.error == "?") {
            EXPECT_NE(got->error, "") << c.url;
        } else {
            EXPECT_EQ(got->error, c.error) << c.url;
        }
    }
}

// An answer framed by the end of its connection is whole only when the server ended it: over TLS,
// with close_notify before the end; a TLS connection cut without one may have cut the answer short.
// An answer with a length or in chunks is whole by itself, and plain HTTP has nothing but the end.
TEST_F(UpdateQt, HttpOverQtTakesAnAnswerEndedByItsConnectionOnlyWhenTheServerEndedIt) {
    LocalCertificate tls;
    ASSERT_TRUE(tls.ready()) << "openssl could not make a certificate";
    using End = OneAnswerServer::End;
    // More than Qt reads ahead (64 KB), so the end comes while much of the body still waits.
    const std::string body(200000, 'b');
    const std::string byTheEnd = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body,
                      sized = "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + body,
                      chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n30d40\r\n" + body +
                                "\r\n0\r\n\r\n";
    struct Case {
        const char* what;
        const std::string& answer;
        bool secure;
        End end;
        bool whole;
    };
    const Case cases[] = {
        {"TLS, ended by the connection after close_notify", byTheEnd, true, End::closeNotify, true},
        {"TLS, ended by the connection cut without close_notify", byTheEnd, true, End::cut, false},
        {"TLS, a length, cut without close_notify", sized, true, End::cut, true},
        {"TLS, chunks, cut without close_notify", chunked, true, End::cut, true},
        {"plain HTTP, ended by the connection", byTheEnd, false, End::cut, true},
    };
    host::QtHttp http(sim.loop);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 5; ++round) {
            OneAnswerServer server(c.answer, c.secure ? std::optional(tls.files()) : std::nullopt, c.end);
            platform::HttpRequest request;
            request.url =
                (c.secure ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(server.port()) + "/";
            std::optional<platform::HttpResponse> got;
            http.send(request, [&](platform::HttpResponse r) { got = std::move(r); });
            ASSERT_TRUE(waitUntil("the answer", [&] { return got.has_value(); })) << "round " << round;
            EXPECT_EQ(got->error,
                      c.whole
                          ? ""
                          : "the connection ended without TLS close_notify, so the response may be cut short")
                << "round " << round;
            EXPECT_EQ(got->status, c.whole ? 200 : 0) << "round " << round;
            EXPECT_TRUE(got->body == (c.whole ? body : ""))
                << "round " << round << ": " << got->body.size() << " bytes";
        }
    }
}

// An endless or oversized answer ends the request as soon as more than its limit has arrived,
// chunked or not, and a time-out bounds the whole request, not the gap between two bytes.
TEST_F(UpdateQt, HttpOverQtBoundsTheBodyWhileReceivingAndTheWholeRequestInTime) {
    host::QtMainLoop loop; // the time-out runs on real time here
    host::QtHttp http(loop);
    constexpr std::size_t kLimit = 1 << 20, kMegabyte = 1 << 20;
    // With `holdLoop`, the main loop stands still from the moment the body starts until the server
    // has sent it all or the client stops taking it: what the client takes in meanwhile
    // is what would pile up in memory.
    auto fetch = [&](EndlessServer& server, double timeout, bool holdLoop = false) {
        std::optional<platform::HttpResponse> got;
        platform::HttpRequest request;
        request.url = server.url();
        request.maxResponseBytes = kLimit;
        request.timeout = timeout;
        QElapsedTimer clock;
        clock.start();
        http.send(request, [&](platform::HttpResponse r) { got = std::move(r); });
        auto qt = [] { QCoreApplication::processEvents(); };
        if (holdLoop) {
            EXPECT_TRUE(test::waitUntil(
                "the server to start the body", [&] { return server.sendingBody(); }, 10, qt));
            // The loop stands still: only the server's thread goes on.
            EXPECT_TRUE(test::waitUntil(
                "the client to stall or the body to end",
                [&] { return server.acceptedBeforeStalling().has_value(); }, 20));
        }
        EXPECT_TRUE(test::waitUntil(
            "the answer", [&] { return got.has_value(); }, 20, qt));
        return std::make_pair(got.value_or(platform::HttpResponse{0, {}, {}, "no answer"}),
                              clock.elapsed() / 1000.0);
    };
    // What may arrive beyond the limit: the read buffer Qt holds and the sockets' own buffers on
    // loopback (the client's receive buffer grows to a few megabytes while it reads at full speed).
    constexpr std::size_t kSlack = 4 * kMegabyte;
    for (auto body : {EndlessServer::Body::chunked, EndlessServer::Body::sized}) {
        EndlessServer server(body, body == EndlessServer::Body::chunked ? 64 * kMegabyte : 100 * kMegabyte);
        auto [response, seconds] = fetch(server, 30, true);
        SCOPED_TRACE(body == EndlessServer::Body::chunked ? "chunked" : "Content-Length");
        EXPECT_EQ(response.error, "response too large");
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.body.empty());
        const std::size_t accepted = server.accepted();
        RecordProperty(body == EndlessServer::Body::chunked ? "chunkedAcceptedBytes" : "sizedAcceptedBytes",
                       std::to_string(accepted));
        // A chunked body is read up to the limit; a Content-Length beyond it is refused from the
        // head, before any of the body is read.
        if (body == EndlessServer::Body::chunked) {
            EXPECT_GT(accepted, kLimit);
        }
        EXPECT_LE(accepted, kLimit + kSlack);
        // With the loop held, nothing more is read either (the connection is read on that loop).
        const std::size_t whileHeld = server.acceptedBeforeStalling().value_or(accepted);
        RecordProperty(body == EndlessServer::Body::chunked ? "chunkedWhileHeld" : "sizedWhileHeld",
                       std::to_string(whileHeld));
        EXPECT_LE(whileHeld, kLimit + kSlack);
    }
    EndlessServer drip(EndlessServer::Body::drip, 100, 0.3);
    auto [response, seconds] = fetch(drip, 1);
    EXPECT_EQ(response.error, "timed out");
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 2.0);
}

// A head without end fails the check, against the head's own limit or the time-out, and the
// connection is closed at the failure: nothing more is read.
TEST_F(UpdateQt, AnEndlessHeadFailsTheCheckAndClosesTheConnection) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        EndlessHeadServer::Head head;
        std::chrono::milliseconds pause;
        const char* error;
    };
    const Case cases[] = {
        {"header lines", EndlessHeadServer::Head::lines, 0ms, "response headers too large"},
        {"one header value", EndlessHeadServer::Head::oneValue, 0ms, "response headers too large"},
        {"header lines trickling in", EndlessHeadServer::Head::lines, 100ms, "timed out"},
    };
    host::QtMainLoop loop; // the time-out runs on real time here
    host::QtHttp http(loop);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessHeadServer feed(c.head, c.pause);
        ShortTimeoutHttp shortened(http, 1);
        std::size_t sentThen = 0;
        shortened.onAnswer = [&] { sentThen = feed.sent(); };
        sim.bundle.info_["SUFeedURL"] = "http://127.0.0.1:" + std::to_string(feed.port()) + "/feed";
        sim.bundle.info_["SUPublicEDKey"] = signer.rawPublicKey();
        UpdateWindow window;
        test::TestServices services(sim.platform);
        provideUpdateServices(services,
                              UpdateEngine::factory(sim.platform, shortened, services.appDefaults(), window));
        services.get<Updater>().checkForUpdates();
        ASSERT_TRUE(waitUntil("the check to fail", [&] { return shortened.answeredAt.has_value(); }));
        EXPECT_EQ(shortened.error, c.error);
        EXPECT_TRUE(feed.closedSoonAfter(*shortened.answeredAt, sentThen));
        sim.loop.runPending();
        EXPECT_EQ(window.message().toStdString(), "The update server could not be reached.");
    }
}

TEST_F(UpdateQt, TheButtonRunsACheckAgainstALocalFeedAndTheWindowShowsItsTextPlainly) {
    const std::string notes = "<b>Bold?</b> No: plain.\nR&D " + std::string(5000, 'n');
    server.responses["/feed"] =
        FeedServer::ok(feed(signedBlock(makeItem("42", "1.2 &<i>" + std::string(40, 'v'), notes), signer)));
    sim.bundle.info_["CFBundleVersion"] = "41";
    sim.bundle.info_["SUFeedURL"] = server.url("/feed");
    sim.bundle.info_["SUPublicEDKey"] = signer.rawPublicKey();
    host::QtHttp http(sim.loop);
    UpdateWindow window;
    test::TestServices services(sim.platform);
    provideUpdateServices(services,
                          UpdateEngine::factory(sim.platform, http, services.appDefaults(), window));
    Updater& updater = services.get<Updater>();

    CheckForUpdatesButton button(updater);
    QAction* action = CheckForUpdatesButton::makeAction(updater, &button);
    AutomaticUpdatesToggle toggle(updater);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(button.text().toStdString(), CheckForUpdatesButton::kTitle);

    button.click();
    EXPECT_EQ(window.heading(), "Checking for updates\u2026");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(action->isEnabled());
    ASSERT_TRUE(waitUntil("the available version", [&] { return updater.availableVersion().has_value(); }));

    const std::string shown = "1.2 &<i>" + std::string(24, 'v') + "\u2026";
    EXPECT_EQ(*updater.availableVersion(), shown);
    EXPECT_EQ(window.message().toStdString(), "Pierwick " + shown + " is available; you have 1.0.0.");
    EXPECT_TRUE(window.notes().startsWith("<b>Bold?</b> No: plain.\nR&D nnn"));
    EXPECT_EQ(window.notes().size(), int(UpdateText::kMaxNotesCharacters) + 1);
    EXPECT_EQ(UpdateText::escapingMnemonics(*updater.availableVersion()).substr(0, 6), "1.2 &&");

    EXPECT_TRUE(window.press("Later"));
    sim.loop.runPending();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(updater.availableVersion(), std::nullopt);

    toggle.click();
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(toggle.isChecked());
}

TEST_F(UpdateQt, WithoutAKeyTheViewsStayDisabled) {
    test::TestServices services(sim.platform);
    UpdateWindow window;
    host::QtHttp http(sim.loop);
    provideUpdateServices(services,
                          UpdateEngine::factory(sim.platform, http, services.appDefaults(), window));
    Updater& updater = services.get<Updater>();
    CheckForUpdatesButton button(updater);
    AutomaticUpdatesToggle toggle(updater);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(toggle.isEnabled());
    updater.checkForUpdates();
    EXPECT_FALSE(window.isVisible());
}

// Minimised while it waited, the window comes back when it shows its next state, as the app's
// other windows do.
TEST_F(UpdateQt, TheWindowComesBackFromMinimised) {
    UpdateWindow window;
    window.showChecking([] {});
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.showUpToDate("1.0", [] {});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
