/*
 * Answers questions about windows, Spaces and compositing by asking the client list and the X
 * server each time, keeping no results between calls. The public methods take the connection's
 * lock first, and the two private helpers, record and desktopCount, rely on their caller holding
 * it. Both window lists are built through record, which gives nothing for a window whose state
 * can't be read, so such a window drops out of the list.
 */
#include "X11WindowServer.h"

#include <algorithm>
#include <string>

namespace pierwick::x11 {

using platform::Value;
using platform::ValueArray;
using platform::ValueDict;

std::optional<platform::WindowServerWindow> X11WindowServer::record(xcb_window_t w) {
    const auto asked = clients_.askNames(w); // answered with the state, when either is read
    auto s = clients_.seenState(w);
    auto names = clients_.names(w, asked);
    platform::WindowServerWindow r;
    r.ownerName = std::move(names.className);
    r.title = std::move(names.title);
    // Tested only after the names are collected, so what askNames asked for is taken up even when
    // there is no state.
    if (!s) return std::nullopt;
    r.number = w;
    r.ownerPid = clients_.pid(w);
    r.bounds = s->frame;
    r.isOnScreen = !s->hidden && clients_.onCurrentDesktop(*s);
    return r;
}

std::vector<platform::WindowServerWindow> X11WindowServer::windowList(bool onScreenOnly) {
    auto l = x_.lock();
    std::vector<platform::WindowServerWindow> out;
    for (xcb_window_t w : clients_.frontToBack())
        if (auto r = record(w); r && (r->isOnScreen || !onScreenOnly)) out.push_back(std::move(*r));
    return out;
}

std::vector<platform::WindowServerWindow> X11WindowServer::windowListIncluding(std::uint32_t number) {
    auto l = x_.lock();
    if (!clients_.isClient(number)) return {};
    std::vector<platform::WindowServerWindow> out;
    if (auto r = record(number)) out.push_back(std::move(*r)); // a braced list would copy it
    return out;
}

std::uint32_t X11WindowServer::desktopCount() {
    return x_.cardinal(x_.root(), x_.atom(Atom::NetNumberOfDesktops)).value_or(1);
}

std::optional<Value> X11WindowServer::copySpacesForWindows(int, const std::vector<std::uint32_t>& windows) {
    auto l = x_.lock();
    // No value means the connection is lost; an empty array means that none of the windows could
    // be placed on a desktop.
    if (x_.isLost()) return std::nullopt;
    ValueArray ids;
    auto add = [&](std::uint32_t desktop) {
        // Keeps each id once, in the order first met: windows on desktops 2, 0 and 2 give 3, 1.
        Value id(static_cast<std::int64_t>(desktop) + 1);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    };
    for (std::uint32_t w : windows) {
        if (!clients_.isClient(w)) continue;
        auto s = clients_.seenState(w);
        if (!s) continue;
        // A window that states no desktop counts as being on the current one.
        const std::uint32_t desktop = s->desktop.value_or(s->currentDesktop);
        if (desktop == X11Clients::kAllDesktops)
            for (std::uint32_t d = 0, n = desktopCount(); d < n; ++d)
                add(d);
        else
            add(desktop);
    }
    return Value(std::move(ids));
}

std::optional<Value> X11WindowServer::copyManagedDisplaySpaces() {
    auto l = x_.lock();
    if (x_.isLost()) return std::nullopt;
    // EWMH desktops span every monitor: one display entry showing the current desktop.
    ValueDict current{{"id64", Value(static_cast<std::int64_t>(clients_.currentDesktop()) + 1)},
                      {"type", Value(0)}};
    return Value(ValueArray{Value(
        ValueDict{{"Current Space", Value(std::move(current))}, {"Display Identifier", Value("Main")}})});
}

bool X11WindowServer::composites() {
    auto l = x_.lock();
    const std::string name = "_NET_WM_CM_S" + std::to_string(x_.screenNumber());
    // The 1 is only_if_exists, so the question does not itself create the atom on the server.
    auto atom = x_.reply(xcb_intern_atom_reply(
        x_.c(), xcb_intern_atom(x_.c(), 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false; // never interned: nobody ever held it
    auto owner =
        x_.reply(xcb_get_selection_owner_reply(x_.c(), xcb_get_selection_owner(x_.c(), atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace pierwick::x11
