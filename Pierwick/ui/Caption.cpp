#include "Pierwick/ui/Caption.h"

#include "ScaledFont.h"
#include "SecondaryTextColor.h"

#include <QApplication>

namespace pierwick {

Caption::Caption(const QString& text, QWidget* parent) : WrappingLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(captionFont());
    setSecondary();
}

Caption::Caption(const QString& text, const QColor& color, QWidget* parent) : Caption(text, parent) {
    setColor(color);
}

// The body font may be given in points or in pixels: scaledFont keeps whichever it is.
QFont Caption::captionFont() {
    return scaledFont(QApplication::font(), kScale);
}

void Caption::setColor(const QColor& color) {
    delete secondary_;
    secondary_ = nullptr;
    SecondaryTextColor::paint(*this, color);
}

void Caption::setSecondary() {
    if (!secondary_) secondary_ = new SecondaryTextColor(*this);
}

QColor Caption::secondary(const QPalette& palette) {
    return SecondaryTextColor::of(palette);
}

} // namespace pierwick
