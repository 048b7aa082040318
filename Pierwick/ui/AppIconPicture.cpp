#include "Pierwick/ui/AppIconPicture.h"

#include <QApplication>
#include <QIcon>

namespace pierwick::AppIconPicture {

QPixmap current(const std::string& bundleIcon, int side, qreal devicePixelRatio) {
    // The app's window icon is the one in force; a process that has set none shows the bundle's own.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QIcon(QString::fromStdString(bundleIcon));
    return icon.pixmap(QSize(side, side), devicePixelRatio);
}

} // namespace pierwick::AppIconPicture
