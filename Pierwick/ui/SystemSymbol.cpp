/*
 * Finds a symbol's SVG file in the bundle, draws it as a square image and colours it. pixmap()
 * does both steps at once, while the icon() overloads only gather colours for a SymbolIconEngine,
 * which calls shape() and tinted() itself when a picture is needed. Nothing is cached here, so
 * each pixmap() call with a usable name reads and draws the file again.
 */
#include "Pierwick/ui/SystemSymbol.h"

#include "Pierwick/core/Services.h"
#include "Pierwick/ui/SymbolIconEngine.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace pierwick {

QString SystemSymbol::folder() {
    if (!Services::exists()) return {};
    return QString::fromStdString(Services::current().platform().bundle.resourcesPath()) +
           QStringLiteral("/Symbols");
}

// An empty result means the name is refused; exists() and shape() test for it before they look for
// a file.
static QString pathOf(const QString& name) {
    // Names are the symbols' own ("arrow.down.circle"): never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return {};
    return SystemSymbol::folder() + QLatin1Char('/') + name + QStringLiteral(".svg");
}

bool SystemSymbol::exists(const QString& name) {
    QString path = pathOf(name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

QImage SystemSymbol::shape(const QString& name, int pixels) {
    QString path = pathOf(name);
    if (path.isEmpty()) return {};
    // Drawn straight from the file at the size asked for (no image plug-in to find or probe).
    QSvgRenderer renderer(path);
    // A missing or unreadable file ends here as a null image, which tinted() accepts.
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QPixmap SystemSymbol::tinted(const QImage& shape, int size, const QColor& color, qreal devicePixelRatio) {
    // Rounded up so that no part of a pixel is cut off: 15 points at ratio 1.5 is 22.5, which
    // makes 23 pixels.
    int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(devicePixelRatio);
    // This picture is transparent but not null, so the caller still gets one of the size asked
    // for.
    if (shape.isNull()) return pm;
    QPainter painter(&pm);
    painter.drawImage(QRectF(0, 0, size, size), shape);
    // The drawing gives the shape; the colour comes from here.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn scales the fill by the alpha already drawn, so the file's own colours vanish while
    // its soft edges stay.
    painter.fillRect(QRectF(0, 0, size, size), color);
    return pm;
}

QPixmap SystemSymbol::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return tinted(shape(name, static_cast<int>(std::ceil(size * devicePixelRatio))), size, color,
                  devicePixelRatio);
}

QIcon SystemSymbol::icon(const QString& name, const QPalette& palette) {
    // The colours are copied out of the palette now; an icon has to be made again to follow a
    // later palette. QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(
        name, {{QIcon::Normal, palette.color(QPalette::Active, QPalette::WindowText)},
               {QIcon::Disabled, palette.color(QPalette::Disabled, QPalette::WindowText)},
               {QIcon::Selected, palette.color(QPalette::Active, QPalette::HighlightedText)}}));
}

QIcon SystemSymbol::icon(const QString& name, const QColor& color, const QColor& checked) {
    SymbolIconEngine::Colors colors{{QIcon::Normal, color}};
    // Without a valid checked colour no On entry is added, and the engine falls back to the Off
    // one.
    if (checked.isValid()) colors.push_back({QIcon::Normal, checked, QIcon::On});
    return QIcon(new SymbolIconEngine(name, std::move(colors)));
}

} // namespace pierwick
