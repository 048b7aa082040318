#include "QtHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace pierwick::host {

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
    qrequest.setTransferTimeout(static_cast<int>(std::ceil(std::max(request.timeout, 0.001) * 1000)));
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                  : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager_->sendCustomRequest(qrequest, QByteArray::fromStdString(request.method),
                                                       QByteArray::fromStdString(request.body));

    // The body is taken as it arrives, so no more than the limit is ever held.
    struct Body {
        QByteArray bytes;
        bool tooLarge = false, cut = false;
    };
    auto body = std::make_shared<Body>();
    const qint64 limit = static_cast<qint64>(request.maxResponseBytes);
    const bool cutAtLimit = request.cutResponseAtLimit;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, limit, cutAtLimit] {
        if (body->tooLarge || body->cut) return;
        if (limit <= 0) {
            body->bytes += reply->readAll();
            return;
        }
        body->bytes += reply->read(limit - body->bytes.size());
        if (reply->bytesAvailable() == 0) return;
        (cutAtLimit ? body->cut : body->tooLarge) = true;
        reply->abort();
    });
    std::weak_ptr<int> alive = life_;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, alive, reply, body, completion = std::move(completion)] {
        reply->deleteLater();
        if (alive.expired()) return;
        platform::HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (body->tooLarge) {
            response.error = "response too large";
        } else if (!status.isValid() || (!body->cut && reply->error() != QNetworkReply::NoError &&
                                           reply->error() < QNetworkReply::ContentAccessDenied)) {
            // No answer, or the connection failed part-way (time-out, reset): nothing usable came.
            response.error = reply->errorString().toStdString();
        } else {
            response.status = status.toInt();
            if (!body->cut) body->bytes += reply->readAll();
            response.body = body->bytes.toStdString();
            for (const auto& [name, value] : reply->rawHeaderPairs())
                response.headers.emplace_back(name.toStdString(), value.toStdString());
        }
        loop_.post([alive, completion, response = std::move(response)] {
            if (!alive.expired()) completion(response);
        });
    });
}

} // namespace pierwick::host
