/*
 * Plain geometry with no state: beside gives the panel's resting place at an icon, clamp pulls a
 * frame onto the screen, and slideStart offsets a frame to where its slide begins.
 */
#include "PreviewPlacement.h"

#include <algorithm>

namespace pierwick::PreviewPlacement {

using platform::BottomLeftRect;
using Orientation = DockObserver::Orientation;

BottomLeftRect beside(const BottomLeftRect& icon, platform::Size size, Orientation orientation) {
    const double w = size.width;
    const double h = size.height;
    const double midX = icon.minX() + icon.width / 2;
    const double midY = icon.minY() + icon.height / 2;
    switch (orientation) {
    case Orientation::left:
        return {icon.maxX() - kIconOverlap, midY - h / 2, w, h};
    case Orientation::right:
        return {icon.minX() - w + kIconOverlap, midY - h / 2, w, h};
    case Orientation::bottom:
        break;
    }
    // A panel 300 wide above an icon from x 100 to 150 starts at 125 - 150 = -25; on a screen that
    // begins at 0, clamp moves it to 4.
    return {midX - w / 2, icon.maxY() - kIconOverlap, w, h};
}

BottomLeftRect clamp(const BottomLeftRect& frame, const BottomLeftRect& screen) {
    const BottomLeftRect s = screen.standardized();
    const double left = s.x + kScreenInset;
    const double bottom = s.y + kScreenInset;
    const double right = s.maxX() - kScreenInset;
    const double top = s.maxY() - kScreenInset;
    BottomLeftRect r = frame;
    // The upper limit is applied last and so wins when both cannot hold: on a screen from 0 to
    // 1000, a frame 1200 wide gets x = 996 - 1200 = -204.
    r.x = std::min(right - r.width, std::max(left, r.x));
    r.y = std::min(top - r.height, std::max(bottom, r.y));
    return r;
}

BottomLeftRect slideStart(const BottomLeftRect& frame, Orientation orientation) {
    BottomLeftRect r = frame;
    switch (orientation) {
    case Orientation::bottom:
        r.y -= kSlideDistance;
        break;
    case Orientation::left:
        r.x -= kSlideDistance;
        break;
    case Orientation::right:
        r.x += kSlideDistance;
        break;
    }
    return r;
}

} // namespace pierwick::PreviewPlacement
