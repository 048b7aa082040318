/*
 * Paints a round button in layers, from shadow through disc and rim to symbol, all at the opacity
 * last set. The widget is fixed at 22 points, the 16-point disc plus 3 on each side. Its owner
 * fades it through setOpacity, which repaints only on a change.
 */
#include "TileButton.h"

#include "Pierwick/ui/SystemSymbol.h"

#include <QPainter>

namespace pierwick {

const QColor& TileButton::closeColor() {
    static const QColor color = QColor::fromRgbF(1.0f, 0.373f, 0.341f);
    return color;
}

const QColor& TileButton::minimizeColor() {
    static const QColor color = QColor::fromRgbF(0.996f, 0.737f, 0.18f);
    return color;
}

TileButton::TileButton(const QString& symbol, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), color_(color) {
    setFixedSize(kExtent, kExtent);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(symbol);
}

void TileButton::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void TileButton::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF circle(kShadowMargin, kShadowMargin, kDiameter, kDiameter);
    // Shadow: black at 0.25, 1.5 points soft, half a point down.
    for (int i = 3; i >= 1; --i) {
        // The discs grow by 1.5, 1 and 0.5 points, so they overlap near the circle and thin out
        // beyond it. The lowest edge falls 2 points below, inside the 3-point margin.
        const double spread = 0.5 * i;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f / 3));
        p.drawEllipse(circle.translated(0, 0.5).adjusted(-spread, -spread, spread, spread));
    }
    p.setBrush(color_);
    p.drawEllipse(circle);
    // The rim lies inside the circle.
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.18f), 0.5));
    p.setBrush(Qt::NoBrush);
    // Half the pen's width, 0.25, keeps the stroke's outer edge on the circle's.
    p.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    const QPixmap glyph =
        SystemSymbol::pixmap(symbol_, kSymbolSize, QColor::fromRgbF(0, 0, 0, 0.55f), devicePixelRatioF());
    const QPointF at = circle.center() - QPointF(kSymbolSize / 2.0, kSymbolSize / 2.0);
    p.drawPixmap(at, glyph);
}

} // namespace pierwick
