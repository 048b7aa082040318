#pragma once
// System symbols by name: the app's own monochrome drawings in the bundle's Resources/Symbols,
// tinted with the colour asked for. A name without a drawing gives an empty picture.

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace pierwick {

class SystemSymbol {
public:
    // Resources/Symbols of the running bundle.
    static QString folder();
    static bool exists(const QString& name);
    // The drawing at `size` × `size` points, filled with `color`.
    static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // In the palette's text colour, greyed when disabled, and in its highlighted text colour when selected.
    static QIcon icon(const QString& name, const QPalette& palette, int size = 32);
};

} // namespace pierwick
