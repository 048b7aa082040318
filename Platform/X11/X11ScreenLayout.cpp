/*
 * Computes each monitor's frame and the part of it that panels leave free. monitors() lists them
 * with the primary first, Strut::from() and workArea() parse lists of words, and visibleArea()
 * trims a monitor by both. screens() runs that for each monitor and converts the results.
 * Everything is calculated from the arguments, with no connection or kept state, and stays in root
 * pixels with y downward until screens() flips it.
 */
#include "X11ScreenLayout.h"

#include <algorithm>

namespace pierwick::x11 {

// Twelve words give each side's depth and its span along the edge. Four give depths only, so each
// span becomes the whole edge: a root 1080 high gives 0 to 1079. Fewer than four are no strut.
std::optional<X11ScreenLayout::Strut> X11ScreenLayout::Strut::from(const std::vector<std::uint32_t>& w,
                                                                   int rootWidth, int rootHeight) {
    Strut s;
    if (w.size() >= 12) {
        s = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11]};
    } else if (w.size() >= 4) {
        const auto maxY = static_cast<std::uint32_t>(std::max(rootHeight - 1, 0));
        const auto maxX = static_cast<std::uint32_t>(std::max(rootWidth - 1, 0));
        s = {w[0], w[1], w[2], w[3], 0, maxY, 0, maxY, 0, maxX, 0, maxX};
    } else {
        return std::nullopt;
    }
    return s;
}

std::vector<X11ScreenLayout::Monitor> X11ScreenLayout::monitors(const xcb_randr_get_monitors_reply_t& reply) {
    std::vector<Monitor> out;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(&reply); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        if (m.width == 0 || m.height == 0) continue;
        Monitor monitor{m.name, m.primary != 0, m.x, m.y, m.width, m.height, {}};
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(&m);
        // The outputs lie inside the reply's memory, so they are copied to outlast it.
        monitor.outputs.assign(outputs, outputs + m.nOutput);
        out.push_back(std::move(monitor));
    }
    // The partition is stable, so the other monitors keep the server's order; screens() takes the
    // first one as its origin.
    std::stable_partition(out.begin(), out.end(), [](const Monitor& m) { return m.primary; });
    return out;
}

namespace {
// Whether the span [start, end] (inclusive, as struts give them) meets [from, from + length).
bool meets(std::uint32_t start, std::uint32_t end, int from, int length) {
    // With an inclusive end, a span from 0 to 1919 meets a monitor at 0 but not one starting at
    // 1920. The casts keep the comparison signed; otherwise a negative `from` would count as a
    // huge number.
    return static_cast<long>(start) < from + length && static_cast<long>(end) >= from;
}
// The rectangle the struts alone leave of the root, as a manager that counts only them publishes
// its work area.
X11ScreenLayout::Rect strutsEdges(const std::vector<X11ScreenLayout::Strut>& struts, int rootWidth,
                                  int rootHeight) {
    // The deepest strut on each side counts, whichever monitor it is on: top 30 and bottom 40 on a
    // 1920 by 1080 root leave {0, 30, 1920, 1010}.
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    for (const X11ScreenLayout::Strut& s : struts) {
        left = std::max(left, s.left);
        right = std::max(right, s.right);
        top = std::max(top, s.top);
        bottom = std::max(bottom, s.bottom);
    }
    const int l = static_cast<int>(left), t = static_cast<int>(top);
    return {l, t, rootWidth - static_cast<int>(right) - l, rootHeight - static_cast<int>(bottom) - t};
}
} // namespace

std::optional<X11ScreenLayout::Rect> X11ScreenLayout::workArea(const std::vector<std::uint32_t>& words,
                                                               std::uint32_t desktop) {
    // Each desktop has four words (x, y, width, height), so desktop 2 starts at word 8 and needs
    // 12 in all. A short list or an empty rectangle gives no work area, and the struts then count
    // alone.
    const std::size_t at = 4 * static_cast<std::size_t>(desktop);
    if (words.size() < at + 4) return std::nullopt;
    const Rect r{static_cast<std::int32_t>(words[at]), static_cast<std::int32_t>(words[at + 1]),
                 static_cast<std::int32_t>(words[at + 2]), static_cast<std::int32_t>(words[at + 3])};
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    return r;
}

// Starts from the whole monitor and only moves edges inward. Take two monitors side by side, 1920
// wide each, and a top strut of 30 spanning 1920 to 3839, with a work area starting at y 30. The
// struts explain that edge, so the work area is passed over; the strut then trims the second
// monitor to y 30 and leaves the first at 0.
X11ScreenLayout::Rect X11ScreenLayout::visibleArea(const Monitor& m, const Reserved& reserved, int rootWidth,
                                                   int rootHeight) {
    int left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
    if (const auto& w = reserved.workArea) {
        // Each edge of the work area, for a monitor on that edge of the root that it cuts into,
        // unless the clients' struts on that edge make exactly that edge: then the struts say which
        // monitors it is on, and they count below monitor by monitor.
        const Rect byStruts = strutsEdges(reserved.struts, rootWidth, rootHeight);
        // Strict on both sides: an edge equal to the monitor's own changes nothing, and one at or
        // past the opposite side would leave no area.
        const auto inside = [](int edge, int from, int to) { return edge > from && edge < to; };
        if (m.x == 0 && w->x != byStruts.x && inside(w->x, left, right)) left = w->x;
        if (m.x + m.width == rootWidth && w->x + w->width != byStruts.x + byStruts.width &&
            inside(w->x + w->width, left, right))
            right = w->x + w->width;
        if (m.y == 0 && w->y != byStruts.y && inside(w->y, top, bottom)) top = w->y;
        if (m.y + m.height == rootHeight && w->y + w->height != byStruts.y + byStruts.height &&
            inside(w->y + w->height, top, bottom))
            bottom = w->y + w->height;
    }
    for (const Strut& s : reserved.struts) {
        // A strut takes its band from the root's edge; it counts for the monitors it reaches into.
        if (s.left > 0 && static_cast<int>(s.left) > m.x && meets(s.leftStartY, s.leftEndY, m.y, m.height))
            left = std::max(left, static_cast<int>(s.left));
        // Right and bottom depths count back from the far edge: on a root 3840 wide, right = 50
        // puts the edge at 3790, which does not reach a monitor ending at 1920.
        if (s.right > 0 && rootWidth - static_cast<int>(s.right) < m.x + m.width &&
            meets(s.rightStartY, s.rightEndY, m.y, m.height))
            right = std::min(right, rootWidth - static_cast<int>(s.right));
        if (s.top > 0 && static_cast<int>(s.top) > m.y && meets(s.topStartX, s.topEndX, m.x, m.width))
            top = std::max(top, static_cast<int>(s.top));
        if (s.bottom > 0 && rootHeight - static_cast<int>(s.bottom) < m.y + m.height &&
            meets(s.bottomStartX, s.bottomEndX, m.x, m.width))
            bottom = std::min(bottom, rootHeight - static_cast<int>(s.bottom));
    }
    // Struts from opposite sides can overlap; the size then becomes 0 and not negative.
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

std::vector<platform::Screen> X11ScreenLayout::screens(const std::vector<Monitor>& monitors,
                                                       const Reserved& reserved, int rootWidth,
                                                       int rootHeight) {
    std::vector<platform::Screen> out;
    if (monitors.empty()) return out;
    // Global coordinates start at the first monitor's top-left corner; bottom-left ones flip with
    // its height.
    const Monitor& first = monitors.front();
    // With a first monitor 1080 high, an area at y 30 and 1050 high gets y = 1080 - 30 - 1050 = 0,
    // so a top panel's band ends up above it. A monitor 1024 high directly below the first gets y
    // = -1024.
    auto flipped = [&](int x, int y, int width, int height) {
        return platform::BottomLeftRect{static_cast<double>(x - first.x),
                                        static_cast<double>(first.height - (y - first.y) - height),
                                        static_cast<double>(width), static_cast<double>(height)};
    };
    for (const Monitor& m : monitors) {
        platform::Screen s;
        s.displayID = m.name;
        s.frame = flipped(m.x, m.y, m.width, m.height);
        const Rect v = visibleArea(m, reserved, rootWidth, rootHeight);
        s.visibleFrame = flipped(v.x, v.y, v.width, v.height);
        s.backingScaleFactor = 1;
        out.push_back(s);
    }
    return out;
}

} // namespace pierwick::x11
