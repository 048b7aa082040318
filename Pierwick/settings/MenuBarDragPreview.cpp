/*
 * Draws the picture of a dragged menu bar item: a rounded, slightly see-through panel with an
 * optional icon and the name. The panel is sized from the measured text, then painted in logical
 * units on a pixmap scaled for the screen.
 */
#include "MenuBarDragPreview.h"

#include "Pierwick/ui/SettingsForm.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace pierwick::MenuBarDragPreview {

QPixmap render(const QString& name, const QPixmap& icon, const QFont& font, const QPalette& palette,
               qreal devicePixelRatio) {
    constexpr int kIcon = 20, kGap = 8, kPadX = 12, kPadY = 8;
    QFont callout = scaledFont(font, 12.0 / 13.0);
    callout.setWeight(QFont::Medium);
    const QFontMetrics metrics(callout);
    const int textWidth = metrics.horizontalAdvance(name);
    // A name 60 wide with an icon needs 20 + 8 + 60 = 88, so the panel is 112 wide; without an
    // icon it is 84.
    const int contentWidth = (icon.isNull() ? 0 : kIcon + kGap) + textWidth;
    const QSize size(contentWidth + 2 * kPadX, std::max(kIcon, metrics.height()) + 2 * kPadY);

    // At a ratio of 2, a panel of 112 by 36 gets 224 by 72 pixels, while the painting below keeps
    // using 112 by 36.
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, and the corners outside the panel must stay clear.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 10, 10);
    QColor material = palette.color(QPalette::Window);
    material.setAlphaF(0.92);
    p.fillPath(panel, material);
    QColor edge = palette.color(QPalette::Highlight);
    edge.setAlphaF(0.5);
    p.setPen(QPen(edge, 1));
    p.drawPath(panel);

    int x = kPadX;
    if (!icon.isNull()) {
        p.drawPixmap(QRect(x, (size.height() - kIcon) / 2, kIcon, kIcon), icon);
        x += kIcon + kGap;
    }
    p.setFont(callout);
    p.setPen(palette.color(QPalette::WindowText));
    p.drawText(QRect(x, 0, textWidth + 1, size.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    return picture;
}

} // namespace pierwick::MenuBarDragPreview
