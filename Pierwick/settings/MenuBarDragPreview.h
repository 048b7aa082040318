#pragma once
// The picture under the pointer while a row of the Menu Bar page is dragged: the item's icon (when it
// has one) and its name on a rounded panel edged in the accent colour.

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace pierwick::MenuBarDragPreview {

QPixmap render(const QString& name, const QPixmap& icon, const QFont& font, const QPalette& palette,
               qreal devicePixelRatio);

} // namespace pierwick::MenuBarDragPreview
