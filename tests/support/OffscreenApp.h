#pragma once
// One QApplication for a widget test program, on Qt's offscreen platform, and finding its widgets.

#include <QApplication>
#include <QWidget>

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

// The first widget of type T below `root` whose text is `text`, or null.
template <class T> T* childWithText(QWidget& root, const QString& text) {
    for (auto* w : root.findChildren<T*>())
        if (w->text() == text) return w;
    return nullptr;
}

} // namespace pierwick::test
