#include "Pierwick/ui/Caption.h"

#include "SettingsForm.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

namespace pierwick {

Caption::Caption(const QString& text, QWidget* parent) : WrappingLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(captionFont());
    setSecondary();
    watchHolder();
}

Caption::Caption(const QString& text, const QColor& color, QWidget* parent) : Caption(text, parent) {
    setColor(color);
}

// The body font may be given in points or in pixels: scaledFont keeps whichever it is.
QFont Caption::captionFont() { return scaledFont(QApplication::font(), kScale); }

void Caption::setColor(const QColor& color) {
    secondary_ = false;
    paintIn(color);
}

void Caption::setSecondary() {
    secondary_ = true;
    paintIn(surroundingSecondary());
}

void Caption::changeEvent(QEvent* event) {
    WrappingLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange) watchHolder();
    // A new palette around it (a light/dark switch, an accent tint) or a new holder. Setting the same
    // colour again changes nothing and tells nothing.
    if (secondary_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
        paintIn(surroundingSecondary());
}

bool Caption::eventFilter(QObject* watched, QEvent* event) {
    if (secondary_ && watched == holder_ && event->type() == QEvent::PaletteChange) paintIn(surroundingSecondary());
    return WrappingLabel::eventFilter(watched, event);
}

void Caption::watchHolder() {
    if (holder_ == parentWidget()) return;
    if (holder_) holder_->removeEventFilter(this);
    holder_ = parentWidget();
    if (holder_) holder_->installEventFilter(this);
}

void Caption::paintIn(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    QColor dimmed = color;
    dimmed.setAlphaF(color.alphaF() * 0.45);
    p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    setPalette(p);
}

QColor Caption::surroundingSecondary() const {
    return secondary(parentWidget() ? parentWidget()->palette() : QApplication::palette(this));
}

QColor Caption::secondary(const QPalette& palette) {
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.55);
    return c;
}

} // namespace pierwick
