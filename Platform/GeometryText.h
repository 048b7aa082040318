#pragma once
// Points and rectangles as text, for diagnostic traces: "(x, y)" and "(x, y, width×height)", whole
// numbers without a fraction.

#include "Geometry.h"

#include <cstdio>
#include <string>

namespace pierwick::platform {

inline std::string numberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

template <class Space> std::string text(const PointIn<Space>& p) {
    return "(" + numberText(p.x) + ", " + numberText(p.y) + ")";
}

template <class Space> std::string text(const RectIn<Space>& r) {
    return "(" + numberText(r.x) + ", " + numberText(r.y) + ", " + numberText(r.width) + "×" +
           numberText(r.height) + ")";
}

} // namespace pierwick::platform
