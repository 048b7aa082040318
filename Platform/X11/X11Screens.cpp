/*
 * Reads the monitors, refresh rates, struts and work area from the X server and keeps them as one
 * layout that answers the queries. Events and client-list changes read nothing themselves: they
 * drop the cached part they concern, or queue a window whose strut must be read, and drop the
 * assembled layout where it is affected. The next query goes through layout(), which reads just
 * what is outstanding and puts the whole together again. Display links stand apart as timers on
 * the connection's loop and use the layout only to check the display and find its rate.
 */
#include "X11Screens.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace pierwick::x11 {

X11Screens::X11Screens(X11Connection& x) : x_(x) {
    randrEvent_ = x_.firstEvent(xcb_randr_id);
    // Selected before anything is read, so a change that comes after the first read is reported.
    if (randrEvent_)
        xcb_randr_select_input(x_.c(), x_.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    // This mask covers the root alone: the strut notices that handle() follows come from the
    // client windows and need a selection on those.
    x_.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { handle(e); });
}

X11Screens::~X11Screens() {
    // The handler and a link's first timer both hold this object, so neither may outlive it.
    x_.unsubscribe(handler_);
    for (auto& [link, timer] : links_)
        x_.loop().cancel(timer);
}

void X11Screens::handle(const xcb_generic_event_t& e) {
    // The top bit marks an event sent with SendEvent; left in, it would keep such an event from
    // matching the types below.
    const std::uint8_t type = e.response_type & 0x7f;
    if ((randrEvent_ &&
         (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvent_ + XCB_RANDR_NOTIFY)) ||
        (type == XCB_CONFIGURE_NOTIFY &&
         reinterpret_cast<const xcb_configure_notify_event_t&>(e).window == x_.root())) {
        monitors_.reset();
        layout_.reset();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        const bool strut = p.atom == x_.atom(Atom::NetWmStrutPartial) || p.atom == x_.atom(Atom::NetWmStrut);
        if (p.window == x_.root()) {
            if (p.atom == x_.atom(Atom::NetWorkArea) || p.atom == x_.atom(Atom::NetCurrentDesktop))
                workAreaRead_.reset();
            else
                return;
        } else if (strut && clients_.count(p.window)) {
            // Only queued; layout() reads it later. A window queued twice is merely read twice, as
            // struts_ holds one entry per window.
            staleStruts_.push_back(p.window);
        } else {
            return;
        }
        layout_.reset();
    }
}

void X11Screens::clientsChanged(const std::vector<xcb_window_t>& added,
                                const std::vector<xcb_window_t>& gone) {
    // A client that leaves without a known strut does not change the layout, so it stands. If its
    // strut was still waiting to be read, the layout was already dropped when the window was
    // queued.
    bool reserving = false;
    for (xcb_window_t w : gone) {
        clients_.erase(w);
        reserving |= struts_.erase(w) > 0;
    }
    for (xcb_window_t w : added) {
        clients_.insert(w);
        staleStruts_.push_back(w);
    }
    if (reserving || !added.empty()) layout_.reset();
}

void X11Screens::readStruts(const std::vector<xcb_window_t>& windows) {
    const int w = x_.screen().width_in_pixels, h = x_.screen().height_in_pixels;
    auto* c = x_.c();
    // The requests for all windows go out before the first reply is awaited, so a batch costs
    // about one round trip, not two per window.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (xcb_window_t window : windows)
        asked.emplace_back(
            xcb_get_property(c, 0, window, x_.atom(Atom::NetWmStrutPartial), XCB_ATOM_CARDINAL, 0, 12),
            xcb_get_property(c, 0, window, x_.atom(Atom::NetWmStrut), XCB_ATOM_CARDINAL, 0, 4));
    auto words = [&](xcb_get_property_cookie_t cookie) {
        auto r = x_.reply(xcb_get_property_reply(c, cookie, nullptr));
        std::vector<std::uint32_t> out;
        if (r && r->format == 32 && r->type == XCB_ATOM_CARDINAL) {
            auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
            // The length is in bytes: 48 of them make the 12 words of a partial strut.
            out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return out;
    };
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Both replies are taken even when the partial strut suffices, because xcb would otherwise
        // hold on to the unclaimed one.
        auto partial = words(asked[i].first), whole = words(asked[i].second);
        if (auto s = X11ScreenLayout::Strut::from(partial.empty() ? whole : partial, w, h))
            struts_[windows[i]] = *s;
        else
            struts_.erase(windows[i]);
    }
}

std::vector<X11ScreenLayout::Monitor> X11Screens::readMonitors() {
    std::vector<X11ScreenLayout::Monitor> monitors;
    if (randrEvent_)
        if (auto r = x_.reply(
                xcb_randr_get_monitors_reply(x_.c(), xcb_randr_get_monitors(x_.c(), x_.root(), 1), nullptr)))
            monitors = X11ScreenLayout::monitors(*r);
    if (monitors.empty()) // no RandR 1.5: the root window is the one screen
        monitors.push_back(
            {XCB_ATOM_NONE, true, 0, 0, x_.screen().width_in_pixels, x_.screen().height_in_pixels, {}});
    return monitors;
}

std::map<std::uint32_t, double>
X11Screens::readRefreshRates(const std::vector<X11ScreenLayout::Monitor>& monitors) {
    std::map<std::uint32_t, double> rates;
    if (!randrEvent_) return rates;
    auto* c = x_.c();
    auto resources = x_.reply(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, x_.root()), nullptr));
    if (!resources) return rates;
    // The modes lie inside the reply's own memory, so resources must outlive the loop below.
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    for (const auto& m : monitors) {
        if (m.outputs.empty()) continue;
        auto output = x_.reply(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, m.outputs.front(), resources->config_timestamp), nullptr));
        if (!output || output->crtc == XCB_NONE) continue;
        auto crtc = x_.reply(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, output->crtc, resources->config_timestamp), nullptr));
        if (!crtc) continue;
        for (int i = 0; i < modeCount; ++i) {
            const auto& mode = modes[i];
            if (mode.id != crtc->mode || mode.htotal == 0 || mode.vtotal == 0 || mode.dot_clock == 0)
                continue;
            // Pixels per second over the pixels of a whole scan, blanking included: 148500000 /
            // (2200 * 1125) = 60 Hz.
            double rate =
                static_cast<double>(mode.dot_clock) / (static_cast<double>(mode.htotal) * mode.vtotal);
            // An interlaced frame takes two scans, so 74250000 / (2200 * 1125) = 30 frames make 60
            // refreshes; a double-scanned mode sends each line twice, which halves the rate.
            if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) rate *= 2;
            if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) rate /= 2;
            rates[m.name] = rate;
        }
    }
    return rates;
}

// The reference points into layout_ and is good only until the next reset, so callers take the
// connection's lock first and copy out what they return.
const X11Screens::Layout& X11Screens::layout() {
    if (layout_) return *layout_;
    if (!monitors_) {
        auto list = readMonitors();
        auto rates = readRefreshRates(list);
        monitors_ = Monitors{std::move(list), std::move(rates)};
    }
    Layout l;
    l.monitors = monitors_->list;
    l.refreshRates = monitors_->refreshRates;
    auto stale = std::exchange(staleStruts_, {});
    // A window that still exists but is no longer a client would otherwise get its strut back into
    // struts_ with no later removal to take it out.
    std::erase_if(stale, [&](xcb_window_t w) { return !clients_.count(w); }); // gone meanwhile
    readStruts(stale);
    // The outer optional says whether the property was read, the inner whether it gave an area; a
    // manager without one is thus not asked again for every layout.
    if (!workAreaRead_) {
        const std::uint32_t desktop = x_.cardinal(x_.root(), x_.atom(Atom::NetCurrentDesktop)).value_or(0);
        workAreaRead_ =
            X11ScreenLayout::workArea(x_.cardinals(x_.root(), x_.atom(Atom::NetWorkArea)), desktop);
    }
    for (auto& [w, strut] : struts_)
        l.reserved.struts.push_back(strut);
    l.reserved.workArea = *workAreaRead_;
    l.screens = X11ScreenLayout::screens(l.monitors, l.reserved, x_.screen().width_in_pixels,
                                         x_.screen().height_in_pixels);
    // With the connection lost, replies may be missing and the root-size fallback could pass for a
    // real monitor, so an empty layout is kept instead.
    if (x_.isLost()) return *(layout_ = Layout{});
    layout_ = std::move(l);
    return *layout_;
}

std::vector<platform::Screen> X11Screens::screens() {
    auto l = x_.lock();
    return layout().screens;
}

std::optional<platform::Screen> X11Screens::mainScreen() {
    auto l = x_.lock();
    const auto& s = layout().screens;
    if (s.empty()) return std::nullopt;
    return s.front();
}

double X11Screens::refreshRate(std::uint32_t displayID) {
    auto l = x_.lock();
    const auto& rates = layout().refreshRates;
    auto it = rates.find(displayID);
    return it == rates.end() || !(it->second > 0) ? kFallbackRefreshRate : it->second;
}

std::optional<platform::Screens::DisplayLinkId>
X11Screens::createDisplayLink(std::uint32_t displayID, std::function<void()> callback) {
    // refreshRate() below takes this lock again, so it must be one that the same thread can take
    // twice.
    auto l = x_.lock();
    const auto& s = layout().screens;
    if (!callback || std::none_of(s.begin(), s.end(),
                                  [&](const platform::Screen& sc) { return sc.displayID == displayID; }))
        return std::nullopt;
    const DisplayLinkId id = nextLink_++;
    // Like a display's refreshes, the ticks fall on the multiples of the period (of the monotonic
    // clock), the first on the next one, not a whole period after the link was made.
    const double period = 1.0 / refreshRate(displayID);
    auto& loop = x_.loop();
    // At 60 Hz and a clock of 10.005 s, 5 ms of the period have passed, so the first tick comes
    // after 11.7 ms. The repeating timer replaces the first one in links_ before the callback
    // runs, so a callback that invalidates its own link cancels the timer that would go on.
    links_[id] = loop.after(period - std::fmod(loop.nowMonotonic(), period), [this, id, period, callback] {
        links_[id] = x_.loop().repeating(period, callback);
        callback(); // which may invalidate the link
    });
    return id;
}

void X11Screens::invalidateDisplayLink(DisplayLinkId link) {
    auto l = x_.lock();
    auto it = links_.find(link);
    if (it == links_.end()) return;
    x_.loop().cancel(it->second);
    links_.erase(it);
}

platform::TopLeftPoint X11Screens::global(double rootX, double rootY) {
    auto l = x_.lock();
    const auto& m = layout().monitors;
    if (m.empty()) return {rootX, rootY};
    return {rootX - m.front().x, rootY - m.front().y};
}

platform::TopLeftRect X11Screens::global(const X11ScreenLayout::Rect& r) {
    const auto origin = global(r.x, r.y);
    return {origin.x, origin.y, static_cast<double>(r.width), static_cast<double>(r.height)};
}

X11ScreenLayout::Rect X11Screens::root(const platform::TopLeftRect& g) {
    // The root's origin in global coordinates, the negative of the first monitor's place. With
    // that monitor at x 1920, zero.x is -1920 and a global x of 100 becomes 2020.
    const auto zero = global(0, 0);
    return {static_cast<int>(std::lround(g.x - zero.x)), static_cast<int>(std::lround(g.y - zero.y)),
            static_cast<int>(std::lround(g.width)), static_cast<int>(std::lround(g.height))};
}

std::optional<X11Screens::Area> X11Screens::areaAt(const X11ScreenLayout::Rect& r) {
    auto l = x_.lock();
    const auto& layout = this->layout();
    if (layout.monitors.empty()) return std::nullopt;
    const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    auto it =
        std::find_if(layout.monitors.begin(), layout.monitors.end(), [&](const X11ScreenLayout::Monitor& m) {
            // The right and bottom edges are left out, so monitors side by side do not both claim
            // a centre: with a border at 1920, x 1800 and width 240 give 1920, which is on the
            // right one.
            return cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height;
        });
    const auto& m = it == layout.monitors.end() ? layout.monitors.front() : *it;
    return Area{m,
                X11ScreenLayout::visibleArea(m, layout.reserved, x_.screen().width_in_pixels,
                                             x_.screen().height_in_pixels),
                layout.reserved.workArea};
}

double X11Screens::firstScreenHeight() {
    auto l = x_.lock();
    const auto& s = layout().screens;
    return s.empty() ? 0 : s.front().frame.height;
}

} // namespace pierwick::x11
