/*
 * Event filters on the label and on its current parent lead to follow(), which reads the parent's
 * palette and passes it to the repaint callback. The constructor runs follow() once, so the first
 * colour is set before it returns.
 */
#include "Pierwick/ui/SecondaryTextColor.h"

#include <QApplication>
#include <QEvent>

namespace pierwick {

SecondaryTextColor::SecondaryTextColor(QWidget& label)
    : SecondaryTextColor(label, [&label](const QPalette& holder) { paint(label, of(holder)); }) {}

SecondaryTextColor::SecondaryTextColor(QWidget& widget, std::function<void(const QPalette& holder)> repaint)
    : QObject(&widget), label_(widget), repaint_(std::move(repaint)) {
    label_.installEventFilter(this);
    follow();
}

SecondaryTextColor::~SecondaryTextColor() {
    label_.removeEventFilter(this);
    if (holder_) holder_->removeEventFilter(this);
}

QColor SecondaryTextColor::of(const QPalette& palette) {
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.55);
    return c;
}

void SecondaryTextColor::paint(QWidget& label, const QColor& color) {
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, color);
    QColor dimmed = color;
    dimmed.setAlphaF(color.alphaF() * 0.45);
    // Comes after the call without a group, which writes the disabled group too. The secondary
    // alpha of 0.55 drops to about 0.25 here.
    p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    // The same colours again change nothing and tell nothing, so following ends here.
    label.setPalette(p);
}

bool SecondaryTextColor::eventFilter(QObject* watched, QEvent* event) {
    const bool label = watched == &label_;
    if ((label && event->type() == QEvent::ParentChange) || event->type() == QEvent::PaletteChange) follow();
    return QObject::eventFilter(watched, event);
}

// The label's own palette has its own text colour: the holder's is the one to follow.
void SecondaryTextColor::follow() {
    QWidget* holder = label_.parentWidget();
    // The filter moves along with the label, so a former parent's palette changes no longer reach
    // it.
    if (holder_ != holder) {
        if (holder_) holder_->removeEventFilter(this);
        holder_ = holder;
        if (holder_) holder_->installEventFilter(this);
    }
    // A label without a parent takes the application's palette for its class.
    repaint_(holder ? holder->palette() : QApplication::palette(&label_));
}

} // namespace pierwick
