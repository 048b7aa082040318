#include "WindowFront.h"

#include <QWidget>

namespace pierwick::WindowFront {

void bring(QWidget& window) {
    // A minimised window is unmapped on X11: raising or activating it alone leaves it minimised.
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace pierwick::WindowFront
