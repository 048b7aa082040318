#pragma once
// Points, sizes and rectangles in double-precision points. Two global coordinate spaces exist and
// are kept apart by type: top-left (windows, events, Accessibility, the window server, captures) and
// bottom-left (screens, panels, the pointer location). Convert between them only with Coordinates.

#include <algorithm>
#include <cmath>

namespace pierwick::platform {

// Origin at the top-left corner of the first screen, y growing downwards.
struct TopLeftSpace {};
// Origin at the bottom-left corner of the first screen, y growing upwards.
struct BottomLeftSpace {};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

template <class Space> struct PointIn {
    double x = 0;
    double y = 0;
    bool operator==(const PointIn&) const = default;
};

template <class Space> struct RectIn {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static RectIn make(PointIn<Space> origin, Size size) {
        return {origin.x, origin.y, size.width, size.height};
    }
    PointIn<Space> origin() const { return {x, y}; }
    Size size() const { return {width, height}; }

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    // Non-negative width and height, same area.
    RectIn standardized() const { return {minX(), minY(), std::fabs(width), std::fabs(height)}; }
    bool isEmpty() const { return width == 0 || height == 0 || std::isnan(width) || std::isnan(height); }
    // True when the two share some area (touching edges do not count; empty rectangles never intersect).
    bool intersects(const RectIn& o) const {
        if (isEmpty() || o.isEmpty()) return false;
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }

    bool operator==(const RectIn&) const = default;
};

using TopLeftPoint = PointIn<TopLeftSpace>;
using TopLeftRect = RectIn<TopLeftSpace>;
using BottomLeftPoint = PointIn<BottomLeftSpace>;
using BottomLeftRect = RectIn<BottomLeftSpace>;

} // namespace pierwick::platform
