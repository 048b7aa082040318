#pragma once
// The text of the window features' diagnostic traces: windows by number, rectangles in top-left
// global coordinates (as the window server and X report them).

#include "Pierwick/access/AXUIElement.h"
#include "Pierwick/access/Coordinates.h"

#include "Platform/GeometryText.h"
#include "Platform/Screens.h"

#include <string>

namespace pierwick::WindowTraceText {

// "window 0x1a00004" (hexadecimal, as X tools show window ids).
inline std::string window(std::uint32_t number) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "window 0x%x", number);
    return buffer;
}

// The element's window by its number, or "window ?" without one.
inline std::string window(platform::Accessibility& ax, const platform::Element& element) {
    std::uint32_t number = 0;
    if (ax.windowNumber(element, number) != platform::AXError::success) return "window ?";
    return window(number);
}

// "monitor (…) visible (…)": a screen's frame and visible frame.
inline std::string screen(const platform::Screen& s, platform::Screens& screens) {
    return "monitor " + platform::text(Coordinates::flipped(s.frame, screens)) + " visible " +
           platform::text(Coordinates::flipped(s.visibleFrame, screens));
}

} // namespace pierwick::WindowTraceText
