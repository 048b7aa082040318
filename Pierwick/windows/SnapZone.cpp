/*
 * Turns a zone into a rectangle, and a pointer position into a zone. With y growing upward, a top
 * tile has the larger y. The margin form of frame shrinks the area, runs the plain form on it and
 * trims the edges that face a neighbour.
 */
#include "SnapZone.h"

#include <cmath>

namespace pierwick::SnapZones {

using platform::BottomLeftRect;

BottomLeftRect frame(SnapZone zone, const BottomLeftRect& r) {
    // The right and top parts take the remainder instead of a second rounding, so tiles meet
    // exactly: a width of 1001 gives 501 and 500.
    const double hw = std::round(r.width / 2);
    const double hh = std::round(r.height / 2);
    const double X = r.x, Y = r.y, W = r.width, H = r.height;
    switch (zone) {
    case SnapZone::leftHalf:
        return {X, Y, hw, H};
    case SnapZone::rightHalf:
        return {X + hw, Y, W - hw, H};
    case SnapZone::topHalf:
        return {X, Y + hh, W, H - hh};
    case SnapZone::bottomHalf:
        return {X, Y, W, hh};
    case SnapZone::maximize:
        return r;
    case SnapZone::topLeft:
        return {X, Y + hh, hw, H - hh};
    case SnapZone::topRight:
        return {X + hw, Y + hh, W - hw, H - hh};
    case SnapZone::bottomLeft:
        return {X, Y, hw, hh};
    case SnapZone::bottomRight:
        return {X + hw, Y, W - hw, hh};
    }
    return r;
}

BottomLeftRect frame(SnapZone zone, const BottomLeftRect& r, double m) {
    if (!(m > 0)) return frame(zone, r);
    const BottomLeftRect inset{r.x + m, r.y + m, r.width - 2 * m, r.height - 2 * m};
    BottomLeftRect z = frame(zone, inset);
    const double h = m / 2;
    const double left = inset.x, right = inset.x + inset.width;
    const double bottom = inset.y, top = inset.y + inset.height;
    // An edge over one point inside the inset area faces a neighbour and gives up half the margin.
    // With x from 0 to 1000 and m = 8, the halves span 8 to 496 and 504 to 992.
    if (z.x > left + 1) {
        z.x += h;
        z.width -= h;
    }
    if (z.x + z.width < right - 1) z.width -= h;
    if (z.y > bottom + 1) {
        z.y += h;
        z.height -= h;
    }
    if (z.y + z.height < top - 1) z.height -= h;
    return z;
}

namespace {
// The cell index of `offset` within thirds of `extent`: 0, 1 or 2; none when it cannot be computed.
std::optional<int> third(double offset, double extent) {
    if (!(extent > 0)) return std::nullopt;
    const double q = offset / (extent / 3);
    if (std::isnan(q)) return std::nullopt;
    if (q <= 0) return 0;
    // The far edge gives 3; it and anything beyond count as the last cell.
    if (q >= 2) return 2;
    return static_cast<int>(q); // drops the fraction
}
} // namespace

std::optional<SnapZone> gridZone(platform::BottomLeftPoint p, const platform::Screen& screen) {
    const BottomLeftRect& v = screen.visibleFrame;
    auto column = third(p.x - v.x, v.width);
    // Measured down from the top edge, because row 0 of the grid is the top.
    auto row = third(v.y + v.height - p.y, v.height);
    if (!column || !row) return std::nullopt;
    static constexpr std::optional<SnapZone> grid[3][3] = {
        {SnapZone::topLeft, SnapZone::maximize, SnapZone::topRight},
        {SnapZone::leftHalf, SnapZone::maximize, SnapZone::rightHalf},
        {SnapZone::bottomLeft, std::nullopt, SnapZone::bottomRight},
    };
    return grid[*row][*column];
}

} // namespace pierwick::SnapZones
