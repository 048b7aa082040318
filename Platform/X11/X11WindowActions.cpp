#include "X11WindowActions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace pierwick::x11 {

using platform::AXError;

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kStateRemove = 0, kStateAdd = 1;
constexpr std::uint32_t kIconicState = 3;
} // namespace

X11WindowActions::X11WindowActions(X11Connection& x, X11Clients& clients, X11Screens& screens)
    : x_(x), clients_(clients), screens_(screens), trace_(x.trace()) {
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { noticeLateAnswer(e); });
    listener_ = clients_.listen([this](X11Clients::Change change, xcb_window_t w) {
        if (change == X11Clients::Change::removed) dropKept(w);
    });
}

X11WindowActions::~X11WindowActions() {
    clients_.unlisten(listener_);
    x_.unsubscribe(handler_);
}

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
                                const std::function<bool()>& done, double timeout,
                                std::optional<unsigned int> since) {
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    for (;;) {
        // Changes after this mark are looked at again; `done` sees every change before it.
        unsigned int mark = 0;
        if (since) {
            mark = *std::exchange(since, std::nullopt);
        } else {
            mark = xcb_no_operation(x_.c()).sequence;
            if (done()) return AXError::success;
        }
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

namespace {
std::string text(const X11ScreenLayout::Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}
std::string text(const X11FrameGeometry::Extents& e) {
    return std::to_string(e.left) + " " + std::to_string(e.right) + " " + std::to_string(e.top) + " " +
           std::to_string(e.bottom);
}
std::string text(const X11FrameGeometry::SizeHints& h) {
    return "min " + std::to_string(h.minWidth) + "x" + std::to_string(h.minHeight) + " max " +
           std::to_string(h.maxWidth) + "x" + std::to_string(h.maxHeight) + " increments " +
           std::to_string(h.widthIncrement) + "x" + std::to_string(h.heightIncrement);
}
std::string seconds(std::chrono::steady_clock::duration d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f s", std::chrono::duration<double>(d).count());
    return buffer;
}
std::string text(AXError e) {
    return e == AXError::success ? "done" : "not done (" + std::to_string(int(e)) + ")";
}
std::string hex(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", v);
    return buffer;
}
} // namespace

AXError X11WindowActions::setFrame(xcb_window_t w, std::optional<platform::TopLeftPoint> origin,
                                   std::optional<platform::Size> size, double timeout) {
    auto l = x_.lock();
    // The size hints asked with the state, in one round trip.
    const auto hints =
        xcb_get_property(x_.c(), 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18);
    auto s = clients_.state(w);
    const auto unused = [&](AXError e) {
        xcb_discard_reply(x_.c(), hints.sequence);
        return e;
    };
    if (!s) return unused(AXError::invalidUIElement);
    // What is not asked for stays as the window shows it now; a maximised window keeps its size
    // when it moves. While a frame is kept for the window, what is not asked for comes from it: the
    // manager handles the queued requests in order, and what the window shows meanwhile (an older
    // frame, or one of the requests handled so far) would land last.
    platform::TopLeftRect target = s->frame;
    std::string asked = size ? (origin ? "position and size" : "size") : "position";
    const auto kept = kept_.find(w);
    if (kept != kept_.end() && !(origin && size)) {
        const platform::TopLeftRect& frame = kept->second.frame;
        target = size ? platform::TopLeftRect{frame.x, frame.y, target.width, target.height}
                      : platform::TopLeftRect{target.x, target.y, frame.width, frame.height};
        asked += size ? ", carrying the position asked before" : ", carrying the size asked before";
    }
    if (origin) {
        target.x = std::round(origin->x);
        target.y = std::round(origin->y);
    }
    if (size) {
        target.width = std::round(size->width);
        target.height = std::round(size->height);
    }
    if (target == s->frame) return unused(AXError::success);
    if (!leaveStates(w, s, timeout)) return unused(AXError::cannotComplete);
    if (!s) return unused(AXError::invalidUIElement);
    const auto h = X11FrameGeometry::SizeHints::from(x_.cardinals(hints, XCB_ATOM_WM_SIZE_HINTS));
    const auto placed = place(w, *s, h, screens_.root(target), asked, timeout);
    if (placed.timedOut) {
        kept_[w] = Kept{target, h, placed.marker, placed.sent};
    } else if (placed.marker != 0 && kept_.erase(w) > 0) {
        trace_([&] {
            return "place " + hex(w) +
                   ": the manager handled the requests that ended by time-out; the frame is no longer kept";
        });
    }
    return placed.result;
}

bool X11WindowActions::leaveStates(xcb_window_t w, std::optional<X11Clients::State>& state, double timeout) {
    const X11Clients::State& s = *state;
    const xcb_atom_t vert = x_.atom(Atom::NetWmStateMaximizedVert),
                     horz = x_.atom(Atom::NetWmStateMaximizedHorz);
    const xcb_atom_t full = x_.atom(Atom::NetWmStateFullscreen), states = x_.atom(Atom::NetWmState);
    const auto inState = [&](const X11Clients::State& now) {
        return now.has(vert) || now.has(horz) || now.has(full);
    };
    std::erase_if(keptStates_, [&](const auto& kept) {
        return kept.first == w ? !inState(s) : !clients_.isClient(kept.first);
    });
    if (!inState(s)) return true;
    if (auto kept = keptStates_.find(w); kept != keptStates_.end()) {
        if (kept->second == s.states) return false;
        keptStates_.erase(kept);
    }
    trace_([&] { return "place " + hex(w) + ": leaving the maximised or full-screen state"; });
    if (s.has(full)) x_.sendToRoot(w, states, {kStateRemove, full, 0, kSourcePager, 0});
    if (s.has(vert) || s.has(horz)) x_.sendToRoot(w, states, {kStateRemove, vert, horz, kSourcePager, 0});
    // The marker's answer says the manager has handled the request, whatever it made of it.
    const std::uint64_t marker = askMarker();
    const auto markerAnswer = [&](const xcb_generic_event_t& e) { return answersMarker(e, marker); };
    std::vector<xcb_atom_t> left = s.states;
    bool handled = false;
    const AXError result = await(
        [&](const xcb_generic_event_t& e) {
            if (markerAnswer(e)) return handled = true;
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p.window == w && p.atom == states;
        },
        [&] {
            x_.takeArrived();
            handled = handled || x_.queuedAhead(markerAnswer);
            auto now = clients_.state(w);
            if (now) left = now->states;
            return !now || !inState(*now) || handled;
        },
        timeout);
    const bool out = !std::any_of(left.begin(), left.end(),
                                  [&](xcb_atom_t a) { return a == vert || a == horz || a == full; });
    state = clients_.state(w); // the manager may have changed the decorations with the state
    if (!out && result != AXError::success && !x_.isLost()) {
        // No answer yet (a busy or stopped manager): the frame is asked for behind the request,
        // which the manager handles first.
        trace_([&] { return "place " + hex(w) + ": no answer yet to leaving the state; placing behind it"; });
        return true;
    }
    // metacity keeps a window it has tiled (maximised vertically at half the width) whatever a
    // pager asks; only its own moves take it out.
    if (!out) {
        keptStates_[w] = left;
        trace_([&] { return "place " + hex(w) + ": the manager keeps the window in its state"; });
    }
    return out;
}

std::uint64_t X11WindowActions::askMarker() {
    auto* c = x_.c();
    if (marker_ == XCB_NONE) {
        marker_ = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, marker_, x_.root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    const std::uint32_t width = ++markerAsks_ % 1000 + 1;
    xcb_configure_window(c, marker_, XCB_CONFIG_WINDOW_WIDTH, &width);
    x_.flush();
    return markerAsks_;
}

bool X11WindowActions::answersMarker(const xcb_generic_event_t& e, std::uint64_t ask) const {
    const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
    return (e.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && c.window == marker_ &&
           c.width == ask % 1000 + 1;
}

void X11WindowActions::noticeLateAnswer(const xcb_generic_event_t& e) {
    auto l = x_.lock(); // writes from the animator's queue look at the kept frames too
    const auto answered = std::find_if(
        kept_.begin(), kept_.end(), [&](const auto& kept) { return answersMarker(e, kept.second.marker); });
    if (answered == kept_.end()) return;
    // The manager handles requests in order: every earlier one was handled by now too.
    const Kept last = answered->second;
    trace_([&] {
        return "place: the manager handled the requests that ended by time-out, the last " +
               seconds(Clock::now() - last.sent) + " after it was made";
    });
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->second.marker > last.marker) {
            ++it;
            continue;
        }
        const xcb_window_t w = it->first;
        const Kept kept = it->second;
        it = kept_.erase(it);
        const auto now = clients_.state(w);
        if (!now) continue; // gone meanwhile
        X11FrameGeometry geometry = now->geometry;
        geometry.hints = kept.hints;
        const auto target = screens_.root(kept.frame);
        const auto sent = geometry.request(target);
        if (geometry.reached(sent)) continue;
        trace_([&] {
            return "place " + hex(w) + ": off the frame kept, " + text(target) + "; extents now " +
                   text(geometry.decorations) + " and GTK " + text(geometry.shadow) + "; sent again " +
                   text(sent);
        });
        sendMoveResize(w, sent);
    }
    x_.flush();
}

void X11WindowActions::dropKept(xcb_window_t w) {
    auto l = x_.lock();
    if (kept_.erase(w) > 0) trace_([&] { return "place " + hex(w) + ": gone; the frame kept is dropped"; });
}

unsigned int X11WindowActions::sendMoveResize(xcb_window_t w, const X11ScreenLayout::Rect& sent) {
    // Gravity north-west (1), all four fields (bits 8-11), from a pager (bits 12-15).
    const std::uint32_t flags = XCB_GRAVITY_NORTH_WEST | (0xFu << 8) | (kSourcePager << 12);
    return x_.sendToRoot(w, x_.atom(Atom::NetMoveResizeWindow),
                         {flags, static_cast<std::uint32_t>(sent.x), static_cast<std::uint32_t>(sent.y),
                          static_cast<std::uint32_t>(sent.width), static_cast<std::uint32_t>(sent.height)});
}

X11WindowActions::Placed X11WindowActions::place(xcb_window_t w, const X11Clients::State& s,
                                                 const X11FrameGeometry::SizeHints& hints,
                                                 const X11ScreenLayout::Rect& target, const std::string& what,
                                                 double timeout) {
    X11FrameGeometry geometry = s.geometry;
    geometry.hints = hints;
    auto sent = geometry.request(target);
    trace_([&] {
        std::string t = "place " + hex(w) + ": asked for " + what + "; client " + text(geometry.client) +
                        " border " + std::to_string(geometry.border) + ", frame extents " +
                        text(geometry.decorations) + ", GTK extents " + text(geometry.shadow) +
                        ", size hints " + text(geometry.hints);
        if (auto area = screens_.areaAt(target)) {
            const auto& m = area->monitor;
            t += ", monitor " + text(X11ScreenLayout::Rect{m.x, m.y, m.width, m.height}) + " visible " +
                 text(area->visible) + ", work area " + (area->workArea ? text(*area->workArea) : "none");
        }
        return t + "; target " + text(target) + "; _NET_MOVERESIZE_WINDOW north-west x y width height " +
               text(sent);
    });
    std::uint64_t marker = 0;
    bool handled = false; // the manager has handled the last request sent
    auto sentAt = Clock::now();
    const auto send = [&] {
        sentAt = Clock::now();
        const unsigned int sequence = sendMoveResize(w, sent);
        marker = askMarker();
        handled = false;
        return sequence;
    };
    // Within the size hints, a target may round to where the window already is: nothing to ask.
    if (geometry.reached(sent)) return {AXError::success, false, 0, {}};
    // The window cannot have moved before the request: the first look is after an answer to it.
    const auto began = Clock::now();
    const unsigned int asked = send();
    const xcb_atom_t decorations = x_.atom(Atom::NetFrameExtents), shadow = x_.atom(Atom::GtkFrameExtents);
    std::optional<X11ScreenLayout::Rect> landed;
    // The manager (leaving a state) or the client (drawing its shadow anew) may change the extents
    // after the request was made: it is made again with the new ones, a few times at most.
    int resends = 2;
    // A manager tells where it put a window with a synthetic configure event; when the window has
    // the size asked for but has moved elsewhere (a manager that keeps windows on the screen), that
    // is its answer, and waiting longer would only stall the next request. (A window still where it
    // was may have an answer to an earlier request in hand.)
    const X11ScreenLayout::Rect before = geometry.frame();
    bool answered = false, reached = false;
    // The synthetic event gives the client's place in root coordinates: with the extents the
    // request was made with, it shows the frame without asking, unless a change of the extents is
    // on its way. Anything else it shows is looked at again.
    std::optional<X11FrameGeometry> answer;
    const auto extentsChange = [&](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        return p.window == w && (p.atom == decorations || p.atom == shadow);
    };
    const auto markerAnswer = [&](const xcb_generic_event_t& e) { return answersMarker(e, marker); };
    AXError result = await(
        [&](const xcb_generic_event_t& e) {
            if (extentsChange(e)) return true;
            if ((e.response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
            const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
            if (markerAnswer(e)) return handled = true;
            if (c.window != w) return false;
            const bool synthetic = e.response_type & 0x80;
            answered = answered || synthetic;
            if (synthetic) {
                answer = geometry;
                answer->border = c.border_width;
                answer->client = {c.x + c.border_width, c.y + c.border_width, c.width, c.height};
            }
            trace_([&] {
                return "place " + hex(w) + ": configure " + (synthetic ? "(synthetic) " : "") +
                       text(X11ScreenLayout::Rect{c.x, c.y, c.width, c.height});
            });
            return true;
        },
        [&] {
            if (answer && answer->reached(sent) && !x_.queuedAhead(extentsChange)) {
                landed = answer->frame();
                return reached = true;
            }
            answer.reset();
            // The answer to the marker may have come in between two waits; taken before the read,
            // it says the read shows what the manager did.
            x_.takeArrived();
            handled = handled || x_.queuedAhead(markerAnswer);
            auto now = clients_.state(w);
            if (!now) return reached = true; // gone: nothing left to wait for
            X11FrameGeometry read = now->geometry;
            read.hints = geometry.hints;
            landed = read.frame();
            if ((read.decorations != geometry.decorations || read.shadow != geometry.shadow) &&
                resends-- > 0) {
                geometry = read;
                sent = geometry.request(target);
                trace_([&] {
                    return "place " + hex(w) + ": extents now " + text(read.decorations) + " and GTK " +
                           text(read.shadow) + "; sent again " + text(sent);
                });
                send();
                answered = false;
                return false;
            }
            reached = read.reached(sent);
            return reached || handled || (answered && read.sized(sent) && !(*landed == before));
        },
        timeout, asked);
    const bool timedOut = result != AXError::success && !x_.isLost();
    if (result == AXError::success && !reached) result = AXError::cannotComplete;
    trace_([&] {
        return "place " + hex(w) + ": " + text(result) + (timedOut ? " by time-out" : "") + " after " +
               seconds(Clock::now() - began) + ", frame " + (landed ? text(*landed) : "gone");
    });
    return {result, timedOut, marker, sentAt};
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
        return request(w, x_.atom(Atom::WmChangeState), {kIconicState, 0, 0, 0, 0}, w,
                       x_.atom(Atom::NetWmState), reached, timeout);
    // An iconic window becomes a normal one when its client maps it again; one whose manager has
    // marked it hidden but not yet unmapped it would take no notice of the map: that is awaited.
    await(
        [&](const xcb_generic_event_t& e) {
            return (e.response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
                   reinterpret_cast<const xcb_unmap_notify_event_t&>(e).window == w;
        },
        [&] {
            auto a = x_.reply(
                xcb_get_window_attributes_reply(x_.c(), xcb_get_window_attributes(x_.c(), w), nullptr));
            return !a || a->map_state == XCB_MAP_STATE_UNMAPPED;
        },
        timeout);
    xcb_map_window(x_.c(), w);
    x_.flush();
    return await(w, x_.atom(Atom::NetWmState), reached, timeout);
}

AXError X11WindowActions::setFullScreen(xcb_window_t w, bool fullScreen, double timeout) {
    auto l = x_.lock();
    auto s = clients_.state(w);
    if (!s) return AXError::invalidUIElement;
    const xcb_atom_t full = x_.atom(Atom::NetWmStateFullscreen), states = x_.atom(Atom::NetWmState);
    if (s->has(full) == fullScreen) return AXError::success;
    return request(
        w, states, {fullScreen ? kStateAdd : kStateRemove, full, 0, kSourcePager, 0}, w, states,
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
    const xcb_atom_t current = x_.atom(Atom::NetCurrentDesktop), active = x_.atom(Atom::NetActiveWindow);
    if (!clients_.onCurrentDesktop(*s)) {
        const std::uint32_t desktop = *s->desktop;
        request(
            x_.root(), current, {desktop, XCB_CURRENT_TIME, 0, 0, 0}, x_.root(), current,
            [&] { return clients_.currentDesktop() == desktop; }, timeout);
    }
    if (clients_.activeWindow() == w && !s->hidden) return AXError::success;
    return request(
        w, active, {kSourcePager, XCB_CURRENT_TIME, XCB_NONE, 0, 0}, x_.root(), active,
        [&] { return clients_.activeWindow() == w; }, timeout);
}

AXError X11WindowActions::close(xcb_window_t w) {
    auto l = x_.lock();
    if (!clients_.state(w)) return AXError::invalidUIElement;
    x_.sendToRoot(w, x_.atom(Atom::NetCloseWindow), {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
    return x_.isLost() ? AXError::cannotComplete : AXError::success;
}

} // namespace pierwick::x11
