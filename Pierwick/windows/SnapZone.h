#pragma once
// The nine places a window can be tiled to, the geometry that turns a zone into a frame inside a
// screen's visible frame (bottom-left coordinates), and the three-by-three grid under the pointer.

#include "Pierwick/core/TextEnum.h"

#include "Platform/Screens.h"

#include <optional>

namespace pierwick {

enum class SnapZone {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    maximize,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight
};

template <> struct EnumNames<SnapZone> {
    static constexpr std::array<std::string_view, 9> names{"leftHalf",   "rightHalf",  "topHalf",
                                                           "bottomHalf", "maximize",   "topLeft",
                                                           "topRight",   "bottomLeft", "bottomRight"};
};

namespace SnapZones {

// The gap between tiles and the distance from the visible frame's edges when margins are on.
constexpr double kTileMargin = 8;

// The zone's frame in `r`, halves split with the odd point going to the left and bottom parts.
platform::BottomLeftRect frame(SnapZone zone, const platform::BottomLeftRect& r);
// The same with `margin` kept from r's edges and between neighbouring tiles (m ≤ 0: no margin).
platform::BottomLeftRect frame(SnapZone zone, const platform::BottomLeftRect& r, double margin);
// The grid cell under `p` on the screen's visible frame; none for the bottom-centre cell and for
// a visible frame without width or height.
std::optional<SnapZone> gridZone(platform::BottomLeftPoint p, const platform::Screen& screen);

} // namespace SnapZones
} // namespace pierwick
