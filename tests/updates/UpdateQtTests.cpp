// The update check over real HTTP (Qt Network against a server on 127.0.0.1 in this process), and
// the update views and window on Qt's offscreen platform.

#include "Pierwick/updates/AutomaticUpdatesToggle.h"
#include "Pierwick/updates/UpdateServices.h"
#include "support/TestServices.h"
#include "Pierwick/updates/CheckForUpdatesButton.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/updates/UpdateEngine.h"
#include "Pierwick/updates/UpdateText.h"
#include "Pierwick/updates/UpdateWindow.h"
#include "Pierwick/updates/Updater.h"
#include "Platform/Host/QtHttp.h"
#include "TestFeed.h"
#include "support/SimPlatform.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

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
                    socket->write(found != responses.end() ? found->second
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
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(qsizetype(body.size())) +
               "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(body);
    }

private:
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

class UpdateQt : public ::testing::Test {
protected:

    // Runs Qt's events and the virtual loop's posted work until `done` holds (real network I/O).
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            sim.loop.runPending();
        }
        return done();
    }

    QApplication& application = app(); // before any Qt object
    SimPlatform sim;
    FeedServer server;
    TestSigner signer;
};

TEST_F(UpdateQt, HttpOverQtReportsStatusBodyAndFailures) {
    server.responses["/feed"] = FeedServer::ok("hello");
    server.responses["/big"] = FeedServer::ok(std::string(4096, 'x'));
    server.responses["/gone"] = "HTTP/1.1 410 Gone\r\nContent-Length: 4\r\n\r\ngone";
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
    closed.close();

    struct Case {
        std::string url;
        int status;
        std::string body;
        bool failed;
    };
    const Case cases[] = {
        {server.url("/feed"), 200, "hello", false},
        {server.url("/gone"), 410, "gone", false},
        {server.url("/big"), 0, "", true},
        {refused, 0, "", true},
    };
    host::QtHttp http(sim.loop);
    for (const auto& c : cases) {
        std::optional<platform::HttpResponse> got;
        platform::HttpRequest request;
        request.url = c.url;
        request.maxResponseBytes = 1024;
        http.send(request, [&](platform::HttpResponse r) { got = std::move(r); });
        ASSERT_TRUE(waitFor([&] { return got.has_value(); })) << c.url;
        EXPECT_EQ(got->status, c.status) << c.url;
        EXPECT_EQ(got->body, c.body) << c.url;
        EXPECT_EQ(!got->error.empty(), c.failed) << c.url << ": " << got->error;
    }
}

TEST_F(UpdateQt, TheButtonRunsACheckAgainstALocalFeedAndTheWindowShowsItsTextPlainly) {
    const std::string notes = "<b>Bold?</b> No: plain.\nR&D " + std::string(5000, 'n');
    server.responses["/feed"] = FeedServer::ok(
        feed(signedBlock(makeItem("42", "1.2 &<i>" + std::string(40, 'v'), notes), signer)));
    sim.bundle.info_["CFBundleVersion"] = "41";
    sim.bundle.info_["SUFeedURL"] = server.url("/feed");
    sim.bundle.info_["SUPublicEDKey"] = signer.rawPublicKey();
    host::QtHttp http(sim.loop);
    UpdateWindow window;
    test::TestServices services(sim.platform);
    provideUpdateServices(services, UpdateEngine::factory(sim.platform, http, services.appDefaults(), window));
    Updater& updater = Updater::shared();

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
    ASSERT_TRUE(waitFor([&] { return updater.availableVersion().has_value(); }));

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
    provideUpdateServices(services, UpdateEngine::factory(sim.platform, http, services.appDefaults(), window));
    Updater& updater = Updater::shared();
    CheckForUpdatesButton button(updater);
    AutomaticUpdatesToggle toggle(updater);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(toggle.isEnabled());
    updater.checkForUpdates();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
