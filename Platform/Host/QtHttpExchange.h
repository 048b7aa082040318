#pragma once
// One HTTP request and its response over a socket of Qt Network, on the main thread, following the
// request's redirects over new connections. What arrives is read as it arrives, through a read buffer
// of 64 KB, by an HttpResponseReader, so the head and the body each stay within their limits; the
// time-out bounds the whole exchange. Over TLS, a response framed by the end of its connection counts
// only when the server's close_notify came before that end. Whenever the exchange ends (answered,
// refused, failed or timed out) its connection is closed at once: nothing more is read.

#include "Platform/Host/HttpResponseReader.h"
#include "Platform/Http.h"
#include "Platform/MainLoop.h"

#include <QUrl>

#include <functional>
#include <memory>

class QAbstractSocket;
class QObject;

namespace pierwick::host {

class QtHttpExchange {
  public:
    // Runs once, with the outcome; it may destroy the exchange.
    using Finished = std::function<void(QtHttpExchange&, platform::HttpResponse)>;

    static constexpr int kMaxRedirects = 20;

    QtHttpExchange(platform::MainLoop& loop, platform::HttpRequest request, Finished finished);
    // Closes the connection; `finished` does not run.
    ~QtHttpExchange();
    QtHttpExchange(const QtHttpExchange&) = delete;
    QtHttpExchange& operator=(const QtHttpExchange&) = delete;

    void start();

  private:
    struct SocketDeleter {
        void operator()(QAbstractSocket* socket) const;
    };

    void connectTo(const QUrl& url);
    void sendRequest();
    // Takes what the connection holds; false once the exchange has ended or moved on.
    bool read();
    void closed();
    // Handles the reader's state after it took bytes; false once the exchange has ended or moved
    // on to another connection.
    bool advance(HttpResponseReader::State state);
    bool redirected();
    void fail(std::string why);
    void finish(platform::HttpResponse response);

    platform::MainLoop& loop_;
    platform::HttpRequest request_;
    Finished finished_;
    QUrl url_;
    int redirects_ = 0;
    platform::TimerId timer_ = 0;
    // The receiver of the socket's signals: gone with the exchange, so no signal reaches it after.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QAbstractSocket, SocketDeleter> socket_;
    std::unique_ptr<HttpResponseReader> reader_;
    // Over TLS, whether the server's close_notify has come: only then is an answer framed by the
    // connection's end known to be whole.
    bool secure_ = false, closeNotified_ = false;
};

} // namespace pierwick::host
