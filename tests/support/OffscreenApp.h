#pragma once
// One QApplication for a widget test program, on Qt's offscreen platform.

#include <QApplication>

namespace pierwick::test {

inline QApplication& offscreenApp() {
    static int argc = 1;
    static char name[] = "pierwick-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace pierwick::test
