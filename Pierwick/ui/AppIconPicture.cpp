#include "Pierwick/ui/AppIconPicture.h"

#include <QApplication>
#include <QIcon>

namespace pierwick::AppIconPicture {

QPixmap current(const std::string& resourcesPath, int side, qreal devicePixelRatio) {
    // The chosen picture is the application's window icon; none is set while the bundle's own shows.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QIcon(QString::fromStdString(resourcesPath + "/AppIcons/Razo-Default.png"));
    return icon.pixmap(QSize(side, side), devicePixelRatio);
}

} // namespace pierwick::AppIconPicture
