/*
 * Converts points and rectangles between the two vertical directions and answers which screen
 * holds a place. The conversions share one pivot, the first screen's height, read afresh on each
 * call.
 */
#include "Pierwick/access/Coordinates.h"

#include <cmath>

namespace pierwick::Coordinates {

using namespace platform;

double firstScreenHeight(Screens& screens) {
    auto list = screens.screens();
    return list.empty() ? 0 : list.front().frame.height;
}

namespace {
template <class To, class From> RectIn<To> flip(const RectIn<From>& r, double h) {
    // The far vertical edge becomes the origin because the axis reverses. With a height of 900, a
    // rectangle at y 100 and 200 high has maxY 300 and lands at 600; flipping again gives 900 -
    // 800 = 100.
    return {r.minX(), h - r.maxY(), std::fabs(r.width), std::fabs(r.height)};
}
} // namespace

BottomLeftRect flipped(const TopLeftRect& r, Screens& screens) {
    return flip<BottomLeftSpace>(r, firstScreenHeight(screens));
}
TopLeftRect flipped(const BottomLeftRect& r, Screens& screens) {
    return flip<TopLeftSpace>(r, firstScreenHeight(screens));
}
BottomLeftPoint flipped(TopLeftPoint p, Screens& screens) {
    return {p.x, firstScreenHeight(screens) - p.y};
}
TopLeftPoint flipped(BottomLeftPoint p, Screens& screens) {
    return {p.x, firstScreenHeight(screens) - p.y};
}

std::optional<Screen> screen(BottomLeftPoint p, Screens& screens) {
    for (const Screen& s : screens.screens()) {
        const auto& f = s.frame;
        // The vertical test is reversed because y grows upwards here: on a screen from 0 to 900, y
        // 900 is inside and y 0 is not. Screens that share an edge therefore don't both claim it.
        if (p.x >= f.minX() && p.x < f.maxX() && p.y > f.minY() && p.y <= f.maxY()) return s;
    }
    return screens.mainScreen();
}

bool isOnSomeScreen(const TopLeftRect& frame, Screens& screens) {
    // Read once, so all screens are flipped about the same height.
    const double h = firstScreenHeight(screens);
    for (const Screen& s : screens.screens())
        if (flip<TopLeftSpace>(s.frame, h).intersects(frame)) return true;
    return false;
}

} // namespace pierwick::Coordinates
