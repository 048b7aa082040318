#include "SymbolButton.h"

#include "SecondaryTextColor.h"
#include "SystemSymbol.h"

#include <QPainter>

namespace pierwick {

SymbolButton::SymbolButton(const QString& symbol, int size, platform::MainLoop& loop, QWidget* parent)
    : QToolButton(parent), symbol_(symbol),
      replace_(loop, [this](double progress) { showReplacing(progress); }) {
    setAutoRaise(true);
    setIconSize(QSize(size, size));
    setProperty("symbol", symbol_);
    // Drawn in the palette's text colour, here and again after every change of the palette.
    new SecondaryTextColor(*this, [this](const QPalette&) { showReplacing(progress_); });
}

void SymbolButton::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    // A replacement under way hands over from whichever symbol is the more visible.
    leaving_ = progress_ < 0.5 ? leaving_ : symbol_;
    symbol_ = symbol;
    setProperty("symbol", symbol_);
    replace_.start(Motion::Timing::easeOut(kReplaceSeconds));
}

void SymbolButton::showReplacing(double progress) {
    progress_ = progress;
    if (progress >= 1) {
        setIcon(SystemSymbol::icon(symbol_, palette()));
        return;
    }
    // Both symbols in one picture, each scaled about the middle at its own opacity.
    const int side = iconSize().width();
    const qreal ratio = devicePixelRatioF();
    const QColor color = palette().color(QPalette::Active, QPalette::WindowText);
    QPixmap frame(QSize(side, side) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    auto draw = [&](const QString& name, double opacity, double scale) {
        if (opacity <= 0) return;
        const double extent = side * scale;
        const QRectF target((side - extent) / 2, (side - extent) / 2, extent, extent);
        p.setOpacity(opacity);
        const QPixmap symbol = SystemSymbol::pixmap(name, side, color, ratio);
        p.drawPixmap(target, symbol, QRectF(symbol.rect()));
    };
    draw(leaving_, 1 - progress, 1 - (1 - kReplaceScale) * progress);
    draw(symbol_, progress, kReplaceScale + (1 - kReplaceScale) * progress);
    p.end();
    setIcon(QIcon(frame));
}

} // namespace pierwick
