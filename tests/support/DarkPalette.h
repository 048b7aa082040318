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

// Switches the application to the dark form of its palette, and back to the palette it had when the
// switch goes out of scope.
class DarkSwitch {
  public:
    DarkSwitch() { QApplication::setPalette(darkPalette(light)); }
    ~DarkSwitch() { QApplication::setPalette(light); }
    DarkSwitch(const DarkSwitch&) = delete;
    DarkSwitch& operator=(const DarkSwitch&) = delete;

    const QPalette light = QApplication::palette();
};

} // namespace pierwick::test
