#pragma once
// The colour a symbol picture is inked in: its most opaque pixel, made opaque; clear when it has no ink
// (nothing a quarter opaque). A symbol drawn in the secondary colour, a little over half opaque, has
// no pixel fully covered at a small size; its colour comes back to a rounding step.

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <cstdlib>

namespace pierwick::test {

inline QColor inkOf(const QPixmap& pm) {
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best)) best = image.pixel(x, y);
    return qAlpha(best) < 64 ? QColor(Qt::transparent)
                             : QColor::fromRgb(qRed(best), qGreen(best), qBlue(best));
}

// Whether a picture's ink is `colour`, to the rounding of a translucent drawing.
inline bool inkedIn(const QPixmap& pm, const QColor& colour) {
    const QColor ink = inkOf(pm);
    return ink.alpha() == 255 && std::abs(ink.red() - colour.red()) <= 2 &&
           std::abs(ink.green() - colour.green()) <= 2 && std::abs(ink.blue() - colour.blue()) <= 2;
}

} // namespace pierwick::test
