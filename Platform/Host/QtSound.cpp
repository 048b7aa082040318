/*
 * Rings the desktop's bell through QApplication's static call, keeping no state.
 */
#include "QtSound.h"

#include <QApplication>

namespace pierwick::host {

void QtSound::beep() {
    QApplication::beep();
}

} // namespace pierwick::host
