/*
 * Keeps the whole text in full_ and gives QLabel a version cut to the contents' width, made anew
 * when the text, the size or the font changes.
 */
#include "Pierwick/ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace pierwick {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    updateGeometry();
    elide();
}

// Measures full_, not the shown text; otherwise a label once shortened would ask for its short
// width and not grow back.
QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(full_) + m.left() + m.right(), metrics.height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right(),
            metrics.height() + m.top() + m.bottom()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Both size hints depend on the font, so the layout has to ask for them again.
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide() {
    const QString shown = QFontMetrics(font()).elidedText(full_, Qt::ElideRight, contentsRect().width());
    if (shown != text()) QLabel::setText(shown);
}

} // namespace pierwick
