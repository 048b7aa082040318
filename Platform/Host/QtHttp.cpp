#include "QtHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace pierwick::host {

namespace {

// What Qt may hold of a bounded body that has not been taken yet. Qt stops reading from the
// connection while this is full, so a request takes in at most its limit and one buffer.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// A request under way: the body taken so far and how it ended, if it ended early.
struct Transfer {
    QByteArray body;
    bool tooLarge = false, cut = false, timedOut = false;
    platform::TimerId timer = 0;
};

} // namespace

QtHttp::QtHttp(platform::MainLoop& loop)
    : loop_(loop), life_(std::make_shared<int>(0)), manager_(std::make_unique<QNetworkAccessManager>()) {}

QtHttp::~QtHttp() {
    // Replies still under way are aborted with the manager; their completions never run.
    life_.reset();
    manager_.reset();
}

void QtHttp::send(platform::HttpRequest request, Completion completion) {
    QNetworkRequest qrequest(QUrl(QString::fromStdString(request.url)));
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                  : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager_->sendCustomRequest(qrequest, QByteArray::fromStdString(request.method),
                                                       QByteArray::fromStdString(request.body));

    auto transfer = std::make_shared<Transfer>();
    const qint64 limit = static_cast<qint64>(request.maxResponseBytes);
    if (limit > 0) {
        reply->setReadBufferSize(kReadBufferBytes);
        // Qt's network thread takes the size only once it has started the request, which a request
        // with a body does on a later turn: tell it again after that turn.
        QMetaObject::invokeMethod(reply, [reply] { reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
    }
    // The body is taken as it arrives, and the request ends as soon as more than the limit is there.
    auto take = [reply, transfer, limit, cutAtLimit = request.cutResponseAtLimit] {
        if (transfer->tooLarge || transfer->cut) return;
        if (limit <= 0) {
            transfer->body += reply->readAll();
            return;
        }
        transfer->body += reply->read(limit - transfer->body.size());
        if (reply->bytesAvailable() == 0) return;
        (cutAtLimit ? transfer->cut : transfer->tooLarge) = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // The time-out bounds the whole request (Qt's transfer time-out starts again with every byte).
    QPointer<QNetworkReply> guarded(reply);
    transfer->timer = loop_.after(std::max(request.timeout, 0.001), [guarded, transfer] {
        transfer->timer = 0;
        if (!guarded) return;
        transfer->timedOut = true;
        guarded->abort();
    });
    std::weak_ptr<int> alive = life_;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, alive, reply, transfer, take, completion = std::move(completion)] {
        reply->deleteLater();
        if (alive.expired()) return;
        if (transfer->timer) loop_.cancel(transfer->timer);
        platform::HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!transfer->timedOut) take();
        if (transfer->tooLarge) {
            response.error = "response too large";
        } else if (transfer->timedOut) {
            response.error = "timed out";
        } else if (!status.isValid() || (!transfer->cut && reply->error() != QNetworkReply::NoError &&
                                           reply->error() < QNetworkReply::ContentAccessDenied)) {
            // No answer, or the connection failed part-way (reset): nothing usable came.
            response.error = reply->errorString().toStdString();
        } else {
            response.status = status.toInt();
            response.body = transfer->body.toStdString();
            for (const auto& [name, value] : reply->rawHeaderPairs())
                response.headers.emplace_back(name.toStdString(), value.toStdString());
        }
        loop_.post([alive, completion, response = std::move(response)] {
            if (!alive.expired()) completion(response);
        });
    });
}

} // namespace pierwick::host
