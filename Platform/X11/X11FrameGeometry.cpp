/*
 * Converts between a client's rectangle and the frame seen on screen, in both directions, and
 * checks whether a sent request took effect. request() inverts the arithmetic of frame() and then
 * applies the size hints; reached() compares a later reading with what request() returned, not
 * with the target.
 */
#include "X11FrameGeometry.h"

#include <algorithm>

namespace pierwick::x11 {

X11FrameGeometry::Extents X11FrameGeometry::Extents::from(const std::vector<std::uint32_t>& w) {
    if (w.size() < 4) return {};
    return {static_cast<int>(w[0]), static_cast<int>(w[1]), static_cast<int>(w[2]), static_cast<int>(w[3])};
}

X11FrameGeometry::SizeHints X11FrameGeometry::SizeHints::from(const std::vector<std::uint32_t>& words) {
    // flags, four unused words, minimum, maximum, increments, ...
    constexpr std::uint32_t kMinSize = 1 << 4, kMaxSize = 1 << 5, kResizeIncrements = 1 << 6;
    SizeHints h;
    // The last field read is word 10, so a shorter property gives no hints at all.
    if (words.size() < 11) return h;
    // A word too large for int turns negative in the cast and becomes 0, which means no hint.
    const auto at = [&](int i) { return std::max(static_cast<int>(words[i]), 0); };
    if (words[0] & kMinSize) h.minWidth = at(5), h.minHeight = at(6);
    if (words[0] & kMaxSize) h.maxWidth = at(7), h.maxHeight = at(8);
    if (words[0] & kResizeIncrements) h.widthIncrement = at(9), h.heightIncrement = at(10);
    return h;
}

std::pair<int, int> X11FrameGeometry::SizeHints::clamped(int width, int height) const {
    // The minimum is applied last and wins a conflict: 500 with minimum 300 and maximum 200 gives
    // 300.
    const auto clamp = [](int v, int minimum, int maximum) {
        if (maximum > 0) v = std::min(v, maximum);
        return std::max({v, minimum, 1});
    };
    return {clamp(width, minWidth, maxWidth), clamp(height, minHeight, maxHeight)};
}

X11FrameGeometry::Rect X11FrameGeometry::frame() const {
    return {client.x - border - decorations.left + shadow.left,
            client.y - border - decorations.top + shadow.top,
            client.width + 2 * border + decorations.left + decorations.right - shadow.left - shadow.right,
            client.height + 2 * border + decorations.top + decorations.bottom - shadow.top - shadow.bottom};
}

X11FrameGeometry::Rect X11FrameGeometry::request(const Rect& target) const {
    const auto [width, height] = hints.clamped(
        target.width - 2 * border - decorations.left - decorations.right + shadow.left + shadow.right,
        target.height - 2 * border - decorations.top - decorations.bottom + shadow.top + shadow.bottom);
    // With a shadow of 26 on each side, a target at x 126 and 748 wide is sent as x 100 and width
    // 800, if there is no border, decoration or limiting hint.
    return {target.x - shadow.left, target.y - shadow.top, width, height};
}

bool X11FrameGeometry::reached(const Rect& sent) const {
    const Rect f = frame();
    return f.x - shadow.left == sent.x && f.y - shadow.top == sent.y && sized(sent);
}

bool X11FrameGeometry::sized(const Rect& sent) const {
    // With 805 asked and an increment of 10, 796 to 805 fit; with no increment only 805 does.
    const auto fits = [](int got, int asked, int increment) {
        return got <= asked && got > asked - std::max(increment, 1);
    };
    return fits(client.width, sent.width, hints.widthIncrement) &&
           fits(client.height, sent.height, hints.heightIncrement);
}

} // namespace pierwick::x11
