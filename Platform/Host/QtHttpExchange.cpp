/*
 * Sends one HTTP request over a socket and gathers its response, driven by the socket's signals
 * and one timer. start() leads to connectTo(), sendRequest() writes once the connection or its TLS
 * handshake is up, and read() and closed() pass what arrives to reader_. advance() turns the
 * reader's state into more waiting, a redirect back through connectTo(), or an end in finish().
 * The callback run by finish() may destroy the exchange, so whoever calls finish() or fail() must
 * return without touching a member.
 */
#include "QtHttpExchange.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <cctype>

namespace pierwick::host {

namespace {

// What Qt holds of a connection's bytes before the exchange takes them: while it is full (the main
// loop is busy) nothing more is read from the connection.
constexpr qint64 kReadBufferBytes = 64 * 1024;

bool sameName(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so a prefix does not match. The unsigned char
    // parameters keep bytes above 127 from reaching tolower() as negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A header line may not break the request's own lines.
bool safeHeaderText(const std::string& text) {
    // The length 3 takes in the NUL, at which a plain C string would end.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool isRedirect(int status) {
    // Other 3xx answers, such as 300 and 304, go to the caller as they are.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

void QtHttpExchange::SocketDeleter::operator()(QAbstractSocket* socket) const {
    // Drops the connection now, without waiting for unsent data; the object itself lives until the
    // event loop deletes it.
    socket->abort();
    socket->deleteLater(); // it may be in the middle of telling us something
}

QtHttpExchange::QtHttpExchange(platform::MainLoop& loop, platform::HttpRequest request, Finished finished)
    : loop_(loop), request_(std::move(request)), finished_(std::move(finished)) {}

// Members are destroyed in reverse order, which would take socket_ before context_: the abort
// could then emit disconnected into closed() on a half-destroyed exchange.
QtHttpExchange::~QtHttpExchange() {
    if (timer_) loop_.cancel(timer_);
    context_.reset(); // before the socket goes, so that its last signals reach no one
}

void QtHttpExchange::start() {
    for (const auto& [name, value] : request_.headers)
        if (name.empty() || !safeHeaderText(name) || !safeHeaderText(value))
            return fail("invalid request header");
    // Set once, before connecting, so that redirects share the same time and an early failure can
    // cancel it. A time-out of zero or less becomes 1 ms. The id is cleared first because this
    // timer has already fired.
    timer_ = loop_.after(std::max(request_.timeout, 0.001), [this] {
        timer_ = 0;
        fail("timed out");
    });
    connectTo(QUrl(QString::fromStdString(request_.url)));
}

void QtHttpExchange::connectTo(const QUrl& url) {
    url_ = url;
    const bool secure = url.scheme() == QLatin1String("https");
    // Redirect targets pass through here too, so a Location with another scheme ends the exchange.
    if (!url.isValid() || (!secure && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        return fail("unsupported address");
    context_ = std::make_unique<QObject>(); // the last connection's signals no longer reach us
    socket_.reset(secure ? new QSslSocket : new QTcpSocket);
    reader_ = std::make_unique<HttpResponseReader>(
        HttpResponseReader::Limits{.headBytes = request_.maxHeaderBytes,
                                   .bodyBytes = request_.maxResponseBytes,
                                   .cutBodyAtLimit = request_.cutResponseAtLimit},
        request_.method == "HEAD");
    QAbstractSocket* socket = socket_.get();
    socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(socket, &QAbstractSocket::readyRead, context_.get(), [this] { read(); });
    QObject::connect(socket, &QAbstractSocket::disconnected, context_.get(), [this] { closed(); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, context_.get(),
                     [this](QAbstractSocket::SocketError e) {
                         // The server closing its end is no failure in itself: it may be what
                         // marks the end of the body. The reader decides in closed().
                         if (e == QAbstractSocket::RemoteHostClosedError) return closed();
                         fail(socket_->errorString().toStdString());
                     });
    const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
    secure_ = secure;
    closeNotified_ = false;
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket);
        // The request waits for the handshake, not just for the connection, so none of it leaves
        // unencrypted. Certificate errors are not ignored here, so Qt ends the handshake and
        // reports them through errorOccurred.
        QObject::connect(tls, &QSslSocket::encrypted, context_.get(), [this] { sendRequest(); });
        // Taken in before the end of the connection is told: Qt reads what came before it first.
        QObject::connect(tls, &QSslSocket::alertReceived, context_.get(),
                         [this](QSsl::AlertLevel, QSsl::AlertType type, const QString&) {
                             closeNotified_ = closeNotified_ || type == QSsl::AlertType::CloseNotify;
                         });
        tls->connectToHostEncrypted(url.host(), port, url.host());
    } else {
        QObject::connect(socket, &QAbstractSocket::connected, context_.get(), [this] { sendRequest(); });
        socket->connectToHost(url.host(), port);
    }
}

// Builds the whole request from url_, which after a redirect is the new address. For host ::1,
// port 8080, path /a and query b=1, the target is "/a?b=1" and the Host line reads "[::1]:8080":
// QUrl gives an IPv6 host without its brackets. The port appears when the address names one.
void QtHttpExchange::sendRequest() {
    QByteArray host = url_.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) host = "[" + host + "]";
    if (url_.port() != -1) host += ":" + QByteArray::number(url_.port());
    QByteArray target = url_.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty()) target = "/";
    if (url_.hasQuery()) target += "?" + url_.query(QUrl::FullyEncoded).toUtf8();

    QByteArray head = QByteArray::fromStdString(request_.method) + " " + target +
                      " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    bool acceptsEncoding = false;
    for (const auto& [name, value] : request_.headers) {
        // These three are written by this method; a caller's copy would contradict or repeat them.
        if (sameName(name, "Host") || sameName(name, "Connection") || sameName(name, "Content-Length"))
            continue;
        acceptsEncoding = acceptsEncoding || sameName(name, "Accept-Encoding");
        head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    }
    if (!acceptsEncoding) head += "Accept-Encoding: gzip, deflate\r\n";
    // An empty POST or PUT still states a length of 0, so the server does not wait for a body.
    if (!request_.body.empty() || request_.method == "POST" || request_.method == "PUT")
        head += "Content-Length: " + QByteArray::number(qsizetype(request_.body.size())) + "\r\n";
    socket_->write(head + "\r\n" + QByteArray::fromStdString(request_.body));
}

bool QtHttpExchange::read() {
    std::array<char, 16 * 1024> buffer;
    while (socket_->bytesAvailable() > 0) {
        const qint64 n = socket_->read(buffer.data(), qint64(buffer.size()));
        if (n <= 0) break;
        // On false, socket_ may be another connection's or this exchange may be gone, so the loop
        // must not look at either again.
        if (!advance(reader_->take(std::string_view(buffer.data(), std::size_t(n))))) return false;
    }
    return true;
}

void QtHttpExchange::closed() {
    // What the connection brought before it ended is read first.
    if (read()) advance(reader_->closed(!secure_ || closeNotified_));
}

bool QtHttpExchange::advance(HttpResponseReader::State state) {
    using State = HttpResponseReader::State;
    // The redirect is judged as soon as the head is known, before the body is taken. Otherwise the
    // empty take() lets the reader go on with what it already holds.
    if (state == State::headRead || state == State::done) {
        if (redirected()) return false;
        if (state == State::headRead) state = reader_->take({});
    }
    if (state == State::failed) {
        fail(reader_->error());
        return false;
    }
    if (state != State::done) return true;
    platform::HttpResponse response;
    response.status = reader_->status();
    response.headers = reader_->headers();
    response.body = std::move(reader_->body());
    finish(std::move(response));
    return false;
}

// A redirect the request follows goes on over a new connection; true when the exchange moved on or
// ended.
bool QtHttpExchange::redirected() {
    const std::string location = reader_->header("Location");
    if (!request_.followRedirects || !isRedirect(reader_->status()) || location.empty()) return false;
    const QUrl target = url_.resolved(QUrl(QString::fromStdString(location)));
    // Moving from http to https is allowed, the reverse is not.
    if (url_.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
        fail("insecure redirect");
        return true;
    }
    // The 20th redirect is still followed; the 21st fails.
    if (++redirects_ > kMaxRedirects) {
        fail("too many redirects");
        return true;
    }
    const int status = reader_->status();
    // The request goes on as a GET without its body. With 307 and 308, method and body are kept
    // and sent again.
    if (status == 303 || ((status == 301 || status == 302) && request_.method == "POST")) {
        request_.method = "GET";
        request_.body.clear();
        std::erase_if(request_.headers, [](const auto& h) { return sameName(h.first, "Content-Type"); });
    }
    connectTo(target);
    return true;
}

void QtHttpExchange::fail(std::string why) {
    platform::HttpResponse response;
    response.error = std::move(why);
    finish(std::move(response));
}

void QtHttpExchange::finish(platform::HttpResponse response) {
    // A second end finds finished_ empty and does nothing, so the outcome is told once.
    if (!finished_) return;
    if (timer_) loop_.cancel(std::exchange(timer_, 0));
    // Closed now, whatever the server still sends.
    context_.reset();
    socket_.reset();
    // Moved to a local because the callback may destroy this exchange, and a function must not be
    // destroyed while it runs.
    auto finished = std::move(finished_);
    finished_ = nullptr;
    finished(*this, std::move(response)); // may destroy this exchange
}

} // namespace pierwick::host
