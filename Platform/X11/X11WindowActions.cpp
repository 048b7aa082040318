#include "X11WindowActions.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pierwick::x11 {

using platform::AXError;

namespace {
constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kStateRemove = 0, kStateAdd = 1;
constexpr std::uint32_t kIconicState = 3;
} // namespace

AXError X11WindowActions::await(xcb_window_t owner, xcb_atom_t property, const std::function<bool()>& done,
                                double timeout) {
    return await(
        [&](const xcb_generic_event_t& e) {
            if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return p.window == owner && p.atom == property;
        },
        done, timeout);
}

AXError X11WindowActions::await(const std::function<bool(const xcb_generic_event_t&)>& changed,
                                const std::function<bool()>& done, double timeout) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    for (;;) {
        // Changes after this mark are looked at again; `done` sees every change before it.
        const unsigned int mark = xcb_no_operation(x_.c()).sequence;
        if (done()) return AXError::success;
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (x_.isLost() || left <= 0) return AXError::cannotComplete;
        if (!x_.waitForEvent(mark, changed, left)) return done() ? AXError::success : AXError::cannotComplete;
    }
}

AXError X11WindowActions::request(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data,
                                  xcb_window_t owner, xcb_atom_t property, const std::function<bool()>& done,
                                  double timeout) {
    x_.sendToRoot(window, type, data);
    return await(owner, property, done, timeout);
}

AXError X11WindowActions::setFrame(xcb_window_t w, std::optional<platform::TopLeftPoint> origin,
                                   std::optional<platform::Size> size, double timeout) {
    auto l = x_.lock();
    auto s = clients_.state(w);
    if (!s) return AXError::invalidUIElement;
    platform::TopLeftRect target = s->frame;
    if (origin) {
        target.x = std::round(origin->x);
        target.y = std::round(origin->y);
    }
    if (size) {
        target.width = std::round(size->width);
        target.height = std::round(size->height);
    }
    if (target == s->frame) return AXError::success;
    // A maximised window keeps its place; it has to be an ordinary one first.
    const xcb_atom_t vert = x_.atom("_NET_WM_STATE_MAXIMIZED_VERT"), horz = x_.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    const xcb_atom_t states = x_.atom("_NET_WM_STATE");
    if (s->has(vert) || s->has(horz))
        request(w, states, {kStateRemove, vert, horz, kSourcePager, 0}, w, states,
                [&] {
                    auto now = clients_.state(w);
                    return !now || (!now->has(vert) && !now->has(horz));
                },
                timeout);
    // Only what is set is sent: the manager keeps the rest as it is by then.
    const auto root = screens_.root(target);
    const int clientWidth = std::max(1, root.width - s->extents.left - s->extents.right);
    const int clientHeight = std::max(1, root.height - s->extents.top - s->extents.bottom);
    // Gravity north-west (1), the fields given (x, y: bits 8-9; width, height: bits 10-11), from a
    // pager (bits 12-15).
    const std::uint32_t flags = XCB_GRAVITY_NORTH_WEST | (origin ? 0x3u << 8 : 0) | (size ? 0x3u << 10 : 0) |
                                (kSourcePager << 12);
    x_.sendToRoot(w, x_.atom("_NET_MOVERESIZE_WINDOW"),
                  {flags, static_cast<std::uint32_t>(root.x), static_cast<std::uint32_t>(root.y),
                   static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight)});
    // Done when the frame is where it was asked to be, at the size the client accepts (its size
    // hints round it down to whole increments and keep it within its bounds).
    const SizeHints hints = sizeHints(w);
    auto fits = [](double got, double want, int increment, int minimum, int maximum) {
        if (maximum > 0 && want > maximum) want = maximum;
        if (want < minimum) want = minimum;
        return got <= want + 0.5 && got > want - std::max(increment, 1) - 0.5;
    };
    return await(
        [&](const xcb_generic_event_t& e) {
            return (e.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                   reinterpret_cast<const xcb_configure_notify_event_t&>(e).window == w;
        },
        [&] {
            auto now = clients_.state(w);
            if (!now) return true;
            const auto& f = now->frame;
            const auto& e = now->extents;
            if (origin && (f.x != target.x || f.y != target.y)) return false;
            return !size || (fits(f.width - e.left - e.right, clientWidth, hints.widthIncrement, hints.minWidth,
                                  hints.maxWidth) &&
                             fits(f.height - e.top - e.bottom, clientHeight, hints.heightIncrement, hints.minHeight,
                                  hints.maxHeight));
        },
        timeout);
}

X11WindowActions::SizeHints X11WindowActions::sizeHints(xcb_window_t w) {
    // WM_NORMAL_HINTS: flags, four unused words, minimum, maximum, increments, ...
    constexpr std::uint32_t kMinSize = 1 << 4, kMaxSize = 1 << 5, kResizeIncrements = 1 << 6;
    const auto words = x_.cardinals(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    SizeHints h;
    if (words.size() < 11) return h;
    const auto at = [&](int i) { return static_cast<int>(words[i]); };
    if (words[0] & kMinSize) h.minWidth = at(5), h.minHeight = at(6);
    if (words[0] & kMaxSize) h.maxWidth = at(7), h.maxHeight = at(8);
    if (words[0] & kResizeIncrements) h.widthIncrement = at(9), h.heightIncrement = at(10);
    return h;
}

AXError X11WindowActions::setMinimized(xcb_window_t w, bool minimized, double timeout) {
    auto l = x_.lock();
    auto s = clients_.state(w);
    if (!s) return AXError::invalidUIElement;
    if (s->hidden == minimized) return AXError::success;
    auto reached = [&] {
        auto now = clients_.state(w);
        return !now || now->hidden == minimized;
    };
    if (minimized)
        return request(w, x_.atom("WM_CHANGE_STATE"), {kIconicState, 0, 0, 0, 0}, w, x_.atom("_NET_WM_STATE"),
                       reached, timeout);
    // An iconic window becomes a normal one when its client maps it again.
    xcb_map_window(x_.c(), w);
    x_.flush();
    return await(w, x_.atom("_NET_WM_STATE"), reached, timeout);
}

AXError X11WindowActions::setFullScreen(xcb_window_t w, bool fullScreen, double timeout) {
    auto l = x_.lock();
    auto s = clients_.state(w);
    if (!s) return AXError::invalidUIElement;
    const xcb_atom_t full = x_.atom("_NET_WM_STATE_FULLSCREEN"), states = x_.atom("_NET_WM_STATE");
    if (s->has(full) == fullScreen) return AXError::success;
    return request(w, states, {fullScreen ? kStateAdd : kStateRemove, full, 0, kSourcePager, 0}, w, states,
                   [&] {
                       auto now = clients_.state(w);
                       return !now || now->has(full) == fullScreen;
                   },
                   timeout);
}

AXError X11WindowActions::activate(xcb_window_t w, double timeout) {
    auto l = x_.lock();
    auto s = clients_.state(w);
    if (!s) return AXError::invalidUIElement;
    const xcb_atom_t current = x_.atom("_NET_CURRENT_DESKTOP"), active = x_.atom("_NET_ACTIVE_WINDOW");
    if (!clients_.onCurrentDesktop(*s)) {
        const std::uint32_t desktop = *s->desktop;
        request(x_.root(), current, {desktop, XCB_CURRENT_TIME, 0, 0, 0}, x_.root(), current,
                [&] { return clients_.currentDesktop() == desktop; }, timeout);
    }
    if (clients_.activeWindow() == w && !s->hidden) return AXError::success;
    return request(w, active, {kSourcePager, XCB_CURRENT_TIME, XCB_NONE, 0, 0}, x_.root(), active,
                   [&] { return clients_.activeWindow() == w; }, timeout);
}

AXError X11WindowActions::close(xcb_window_t w) {
    auto l = x_.lock();
    if (!clients_.state(w)) return AXError::invalidUIElement;
    x_.sendToRoot(w, x_.atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
    return x_.isLost() ? AXError::cannotComplete : AXError::success;
}

} // namespace pierwick::x11
