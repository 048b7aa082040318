// The feedback request over this OS's real HTTPS client (the app's network module, loaded on the
// first request) against local TLS servers: a redirect is an answer (nothing goes to a second host)
// and a huge answer is read only up to its bound. A module that can't be loaded fails each request.

#include "Pierwick/feedback/FeedbackRequest.h"
#include "Platform/Host/LoadedHttp.h"
#include "Platform/Host/QtMainLoop.h"
#include "Platform/Host/UnsupportedAppAttest.h"
#include "Platform/Sim/MemoryDefaults.h"
#include "Platform/Sim/SimBundle.h"
#include "Platform/Sim/SimProcesses.h"
#include "support/EndlessHeadServer.h"
#include "support/LocalCertificate.h"
#include "support/ShortTimeoutHttp.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace pierwick;

namespace {

using test::LocalCertificate;

void runQt() {
    QCoreApplication::processEvents();
}

// One HTTPS host on localhost: every request, once read whole, gets `answer`.
class LocalHost {
  public:
    LocalHost(const LocalCertificate& tls, QByteArray answer) : answer_(std::move(answer)) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(tls.certificate);
        config.setPrivateKey(tls.key);
        server_.setSslConfiguration(config);
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = static_cast<QSslSocket*>(server_.nextPendingConnection()))
                serve(socket);
        });
    }
    std::string host() const { return "localhost:" + std::to_string(server_.serverPort()); }
    int requests = 0;
    // How much of the answer the client took before it closed.
    qint64 answerWritten = 0;

  private:
    void serve(QSslSocket* socket) {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            const qsizetype lengthAt = received->toLower().indexOf("content-length:");
            const qsizetype length =
                lengthAt < 0 ? 0 : received->mid(lengthAt + 15).split('\r').first().trimmed().toLongLong();
            if (received->size() < headerEnd + 4 + length) return;
            received->clear();
            ++requests;
            socket->write(answer_);
        });
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket,
                         [this](qint64 bytes) { answerWritten += bytes; });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer server_;
    QByteArray answer_;
};

QByteArray answer(const char* status, const QByteArray& headers, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray(status) + "\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct FeedbackServer : ::testing::Test {
    static QCoreApplication& app() {
        static int argc = 1;
        static char name[] = "pierwick-feedback-server-tests";
        static char* argv[] = {name, nullptr};
        static auto* instance = new QCoreApplication(argc, argv);
        return *instance;
    }

    FeedbackServer() {
        app();
        bundle.info_["CFBundleDisplayName"] = "Pierwick";
        bundle.info_["CFBundleShortVersionString"] = "1.4";
        bundle.info_["SupportSecret"] = "s3cret";
    }

    // Sends one piece of feedback to `host` (through `over`, else the app's HTTP); what the user is
    // shown, or "ok".
    std::string send(const std::string& host, platform::Http* over = nullptr) {
        bundle.info_["SupportHost"] = host;
        std::optional<std::string> outcome;
        const FeedbackService::Context through{.bundle = bundle,
                                               .processes = processes,
                                               .loop = loop,
                                               .http = over ? *over : http,
                                               .appAttest = client};
        FeedbackService::send(through, FeedbackService::Category::bug, "It broke", "me@example.com",
                              [&](std::optional<FeedbackService::FeedbackError> error) {
                                  outcome = error ? error->description(host) : "ok";
                              });
        // Real sockets: wait on Qt's loop for the answer.
        EXPECT_TRUE(test::waitUntil(
            "the server's answer", [&] { return outcome.has_value(); }, 20, runQt));
        return outcome.value_or("<no outcome>");
    }

    LocalCertificate tls;
    sim::SimBundle bundle;
    sim::SimProcesses processes;
    host::QtMainLoop loop;
    host::LoadedHttp http{PIERWICK_HTTP_MODULE, loop};
    host::UnsupportedAppAttest attest;
    sim::MemoryDefaults store;
    UserDefaults defaults{store};
    AppAttestClient client{{.service = attest, .defaults = defaults, .loop = loop}};
    FeedbackService::Context context{
        .bundle = bundle, .processes = processes, .loop = loop, .http = http, .appAttest = client};
};

TEST_F(FeedbackServer, ARedirectIsAnErrorAndNothingGoesToTheSecondHost) {
    ASSERT_TRUE(tls.ready()) << "openssl could not make a certificate";
    LocalHost second(tls, answer("200 OK", {}, {}));
    LocalHost first(
        tls,
        answer("307 Temporary Redirect",
               "Location: https://" + QByteArray::fromStdString(second.host()) + "/api/support\r\n", {}));
    EXPECT_EQ(send(first.host()), "The server didn't accept it (307).");
    EXPECT_EQ(first.requests, 1);
    EXPECT_EQ(second.requests, 0);
    // The same host answering 200 is a success: the client itself works.
    EXPECT_EQ(send(second.host()), "ok");
    EXPECT_EQ(second.requests, 1);
}

TEST_F(FeedbackServer, AHugeAnswerIsReadOnlyUpToItsBoundAndItsMessageIsShownBounded) {
    ASSERT_TRUE(tls.ready()) << "openssl could not make a certificate";
    // Ten megabytes of a JSON message: the client stops reading at 64 KB, so no message can be parsed.
    const QByteArray huge = "{\"message\":\"" + QByteArray(10 * 1024 * 1024, 'A') + "\"}";
    LocalHost flood(tls, answer("500 Internal Server Error", "Content-Type: application/json\r\n", huge));
    EXPECT_EQ(send(flood.host()), "The server didn't accept it (500).");
    QCoreApplication::processEvents();
    EXPECT_LT(flood.answerWritten, huge.size());

    // A long message within the bound is shown as one line, cut short.
    const QByteArray longMessage = "{\"message\":\"" + QByteArray(20000, 'B') + "\\nend\"}";
    LocalHost talkative(
        tls, answer("500 Internal Server Error", "Content-Type: application/json\r\n", longMessage));
    const std::string shown = send(talkative.host());
    EXPECT_EQ(shown.substr(0, 10), "BBBBBBBBBB");
    EXPECT_EQ(shown, std::string(FeedbackService::kMaxMessageCharacters, 'B') + "\u2026");
}

// A head without end fails the send, against the head's own limit or the time-out (shortened
// here), and the connection is closed at the failure: nothing more is read.
TEST_F(FeedbackServer, AnEndlessHeadFailsTheSendAndClosesTheConnection) {
    ASSERT_TRUE(tls.ready()) << "openssl could not make a certificate";
    using namespace std::chrono_literals;
    using Head = test::EndlessHeadServer::Head;
    struct Case {
        const char* name;
        Head head;
        std::chrono::milliseconds pause;
        const char* error;
    };
    const Case cases[] = {
        {"header lines", Head::lines, 0ms, "response headers too large"},
        {"one header value", Head::oneValue, 0ms, "response headers too large"},
        {"header lines trickling in", Head::lines, 100ms, "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::EndlessHeadServer support(c.head, c.pause, tls.files());
        test::ShortTimeoutHttp shortened(http, 1);
        std::size_t sentThen = 0;
        shortened.onAnswer = [&] { sentThen = support.sent(); };
        const std::string host = "localhost:" + std::to_string(support.port());
        EXPECT_EQ(send(host, &shortened), "Couldn't reach " + host + ": " + c.error);
        ASSERT_TRUE(shortened.answeredAt);
        EXPECT_TRUE(support.closedSoonAfter(*shortened.answeredAt, sentThen));
    }
}

TEST(LoadedHttp, WithoutItsNetworkModuleEveryRequestFailsSayingWhy) {
    FeedbackServer::app();
    host::QtMainLoop loop;
    host::LoadedHttp missing{"/nonexistent/libPierwickHttp.so", loop};
    std::vector<std::string> errors;
    for (int i = 0; i < 2; ++i)
        missing.send({}, [&](platform::HttpResponse r) {
            errors.push_back(std::to_string(r.status) + " " + r.error);
        });
    EXPECT_TRUE(errors.empty()); // answered on the loop, never inside send
    ASSERT_TRUE(test::waitUntil(
        "both failures", [&] { return errors.size() == 2; }, 5, runQt));
    for (auto& e : errors)
        EXPECT_EQ(e.rfind("0 the network module /nonexistent/libPierwickHttp.so could not be loaded", 0), 0u)
            << e;
}

} // namespace
