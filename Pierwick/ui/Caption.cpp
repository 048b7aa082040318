#include "Pierwick/ui/Caption.h"

#include "SettingsForm.h"

#include <QApplication>
#include <QPalette>

namespace pierwick {

Caption::Caption(const QString& text, const QColor& color, QWidget* parent) : WrappingLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(captionFont());
    setColor(color);
}

// The body font may be given in points or in pixels: scaledFont keeps whichever it is.
QFont Caption::captionFont() { return scaledFont(QApplication::font(), kScale); }

void Caption::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    QColor dimmed = color;
    dimmed.setAlphaF(color.alphaF() * 0.45);
    p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    setPalette(p);
}

QColor Caption::secondary(const QPalette& palette) {
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.55);
    return c;
}

} // namespace pierwick
