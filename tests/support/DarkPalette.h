#pragma once
// A dark palette made from a light one, as a desktop's switch to dark mode hands the app: dark
// backgrounds, light text, the rest (the accent among it) as it was.

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <utility>

namespace pierwick::test {

inline QPalette darkPalette(QPalette palette) {
    const QColor text(0xEC, 0xEC, 0xEC);
    for (auto [role, colour] : {std::pair{QPalette::Window, QColor(0x32, 0x32, 0x32)},
                                {QPalette::WindowText, text},
                                {QPalette::Base, QColor(0x1E, 0x1E, 0x1E)},
                                {QPalette::Text, text},
                                {QPalette::Button, QColor(0x3C, 0x3C, 0x3C)},
                                {QPalette::ButtonText, text}})
        palette.setColor(role, colour);
    return palette;
}

// The application's palette as it is now, given back when this goes out of scope.
struct AppPaletteRestore {
    QPalette palette = QApplication::palette();
    ~AppPaletteRestore() { QApplication::setPalette(palette); }
};

} // namespace pierwick::test
