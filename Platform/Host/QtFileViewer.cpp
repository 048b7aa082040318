/*
 * Asks the file manager over D-Bus, without blocking, to select a path, and falls back to open_
 * with the file's address when there is no bus or the call fails or times out.
 */
#include "QtFileViewer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QUrl>

namespace pierwick::host {

std::string QtFileViewer::fileURL(const std::string& path) {
    // The path "/a b#1", for instance, ends as "/a%20b%231".
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

void QtFileViewer::reveal(const std::string& path) {
    const std::string url = fileURL(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return open_(url);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("ShowItems"));
    call << QStringList{QString::fromStdString(url)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kTimeoutMilliseconds));
    // The lambda holds its own copies of open_ and url, so the answer may come after this object
    // is gone. The watcher has no parent and has to delete itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = open_, url](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         if (done->isError()) open(url);
                     });
}

} // namespace pierwick::host
