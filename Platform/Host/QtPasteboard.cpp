/*
 * Puts text on Qt's clipboard and reads it back.
 */
#include "QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pierwick::host {

void QtPasteboard::clearContents() {
    QGuiApplication::clipboard()->clear();
}

bool QtPasteboard::setString(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    // setText() reports no outcome, so there is none to pass on.
    return true;
}

std::optional<std::string> QtPasteboard::string() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An empty clipboard, or one holding something other than text, gives nothing.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

} // namespace pierwick::host
