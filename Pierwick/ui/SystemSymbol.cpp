#include "Pierwick/ui/SystemSymbol.h"

#include "Pierwick/core/Services.h"

#include <QFileInfo>
#include <QPainter>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace pierwick {

QString SystemSymbol::folder() {
    if (!Services::exists()) return {};
    return QString::fromStdString(Services::current().platform().bundle.resourcesPath()) + QStringLiteral("/Symbols");
}

static QString pathOf(const QString& name) {
    // Names are the symbols' own ("arrow.down.circle"): never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return {};
    return SystemSymbol::folder() + QLatin1Char('/') + name + QStringLiteral(".svg");
}

bool SystemSymbol::exists(const QString& name) {
    QString path = pathOf(name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

QPixmap SystemSymbol::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(devicePixelRatio);
    QString path = pathOf(name);
    if (path.isEmpty()) return pm;
    // Read through Qt's SVG image plug-in, drawn at the size asked for.
    QImageReader reader(path, "svg");
    reader.setScaledSize(QSize(pixels, pixels));
    QImage shape = reader.read();
    if (shape.isNull()) return pm;
    QPainter painter(&pm);
    painter.drawImage(QRectF(0, 0, size, size), shape);
    // The drawing gives the shape; the colour comes from here.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
    return pm;
}

QIcon SystemSymbol::icon(const QString& name, const QPalette& palette, int size) {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        icon.addPixmap(pixmap(name, size, palette.color(QPalette::Active, QPalette::WindowText), dpr), QIcon::Normal);
        icon.addPixmap(pixmap(name, size, palette.color(QPalette::Disabled, QPalette::WindowText), dpr),
                       QIcon::Disabled);
        icon.addPixmap(pixmap(name, size, palette.color(QPalette::Active, QPalette::HighlightedText), dpr),
                       QIcon::Selected);
    }
    return icon;
}

} // namespace pierwick
