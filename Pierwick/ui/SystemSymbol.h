#pragma once
// System symbols by name: the app's own monochrome drawings in the bundle's Resources/Symbols,
// tinted with the colour asked for. A name without a drawing gives an empty picture.

#include <QColor>
#include <QIcon>
#include <QImage>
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
    // In the palette's text colour, greyed when disabled, and in its highlighted text colour when
    // selected; drawn when shown, at the size shown.
    static QIcon icon(const QString& name, const QPalette& palette);
    // In `color`, and in `checked` when checked (a button's On state) if that is given; drawn when
    // shown, at the size shown.
    static QIcon icon(const QString& name, const QColor& color, const QColor& checked = QColor());

    // The drawing alone, `pixels` square (null without one), and a picture of it in `color`.
    static QImage shape(const QString& name, int pixels);
    static QPixmap tinted(const QImage& shape, int size, const QColor& color, qreal devicePixelRatio);
};

} // namespace pierwick
