/*
 * Keeps a record of the windows in the manager's client list and turns X events into changes for
 * listeners. The constructor subscribes and reads the list once; from then on handle() updates
 * clients_, listed_ and active_ and calls emit(). state() reads a window in one batch and stores
 * the result with its sequence number, by which handle() and seenState() tell whether an event has
 * made it stale. frames_ leads from a manager's frame back to the client windows inside it, so
 * that events of the frame count for them.
 */
#include "X11Clients.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pierwick::x11 {

bool X11Clients::State::has(xcb_atom_t state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

X11Clients::X11Clients(X11Connection& x, X11Screens& screens) : x_(x), screens_(screens) {
    // A request of an extension the server lacks would end the connection.
    const auto* res = xcb_get_extension_data(x_.c(), &xcb_res_id);
    x_.replied();
    resourceExtension_ = res && res->present;
    // Root events are selected and the handler is in place before the first reads, so a change
    // made in between still arrives as an event.
    x_.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { handle(e); });
    // Windows already there are recorded without being announced.
    readClientList(false);
    active_ = activeWindow();
}

X11Clients::~X11Clients() {
    x_.unsubscribe(handler_);
}

std::uint64_t X11Clients::listen(Listener listener) {
    const std::uint64_t id = nextListener_++;
    listeners_[id] = std::make_shared<Listener>(std::move(listener));
    return id;
}

void X11Clients::unlisten(std::uint64_t id) {
    listeners_.erase(id);
}

// Works on a snapshot of weak references, so a listener may add or remove listeners while it runs.
// One removed before its turn is skipped, one that removes itself stays alive until it returns,
// and one added hears only later changes.
void X11Clients::emit(Change change, xcb_window_t window) {
    std::vector<std::weak_ptr<Listener>> listeners;
    for (auto& [id, l] : listeners_)
        listeners.push_back(l);
    for (auto& weak : listeners)
        if (auto l = weak.lock()) (*l)(change, window);
}

// Brings clients_ in line with the root's list: windows gone are dropped first, then new ones are
// entered and read.
void X11Clients::readClientList(bool announce) {
    auto list = x_.cardinals(x_.root(), x_.atom(Atom::NetClientList), XCB_ATOM_WINDOW);
    // An empty answer from a lost connection must not pass for every window having closed.
    if (x_.isLost()) return;
    // The list keeps the order windows were mapped in: only what follows the part it shares with the
    // last one read can have changed (a window mapped is at the end).
    const auto [oldFrom, newFrom] = std::mismatch(listed_.begin(), listed_.end(), list.begin(), list.end());
    // From [A B C D] to [A C D E] the shared part is [A], so before is {B C D} and after {C D E}.
    // That leaves B gone and E added; C and D, which only moved up, cancel out. set_difference
    // needs both sides sorted.
    std::vector<xcb_window_t> before(oldFrom, listed_.end()), after(newFrom, list.end()), gone, added;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    // Keeps the mapping order, which sorting takes from after.
    const std::vector<xcb_window_t> tail(newFrom, list.end());
    listed_ = std::move(list);
    // Events are selected before the windows are read below, so a change after the read is heard
    // of.
    for (xcb_window_t w : added)
        x_.selectClientEvents(w);
    screens_.clientsChanged(added, gone);
    for (xcb_window_t w : gone) {
        if (!clients_.count(w)) continue;       // destroyed meanwhile
        if (announce) emit(Change::removed, w); // listeners may still ask for its pid
        // The frames_ entry is found through the client's topLevel, so it has to go before the
        // client does.
        forgetTopLevel(w, clients_[w]);
        clients_.erase(w);
    }
    // New windows in the order they were mapped; each read once.
    for (xcb_window_t w : tail) {
        // The tail also holds windows that were known before, which are not in added. One that has
        // an entry by now is not announced again.
        if (!std::binary_search(added.begin(), added.end(), w) || clients_.count(w)) continue;
        // The entry must exist before state() runs, which stores its read and follows the frame
        // only for windows in clients_.
        clients_[w] = {};
        // The pid's replies come in while the state's are waited for: one round trip.
        const auto pid = askPid(w);
        if (auto s = state(w)) {
            clients_[w].hidden = s->hidden;
            // The first frame that later configure events are compared with.
            clients_[w].announced = s->frame;
        }
        clients_[w].pid = pidOf(pid);
        if (announce) emit(Change::added, w);
    }
}

// Answers from the record kept for announcements, without asking the server; a window not in
// clients_ counts as not hidden.
bool X11Clients::isHidden(xcb_window_t w) const {
    auto it = clients_.find(w);
    return it != clients_.end() && it->second.hidden;
}

// Stale reads are marked before the event is acted on, so what a listener asks for during emit()
// is not answered from them.
void X11Clients::handle(const xcb_generic_event_t& e) {
    // A state read before this event may not show it.
    const auto older = [&](Client& client) {
        // The signed 32-bit difference stays right when the counter wraps: an event at 2 against a
        // read at 0xFFFFFFFE gives 4, so it is later. Equal counts as later too, because an event
        // carries the number of the last request the server had processed.
        if (auto& last = client.lastRead;
            last && static_cast<std::int32_t>(e.full_sequence - last->sequence) >= 0)
            last->current = false;
    };
    if (auto subject = subjectOf(e)) {
        // XCB_NONE stands for every window here, not for none.
        if (*subject == XCB_NONE)
            for (auto& [w, client] : clients_)
                older(client);
        else if (auto it = clients_.find(*subject); it != clients_.end())
            older(it->second);
    }
    // The top bit marks events sent by another client, such as the configure events managers send;
    // masked off, they are handled like the server's own.
    switch (e.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        if (p.window == x_.root()) {
            if (p.atom == x_.atom(Atom::NetClientList))
                readClientList(true);
            else if (p.atom == x_.atom(Atom::NetActiveWindow)) {
                xcb_window_t now = activeWindow();
                // The property may be written again with the same window; only a real change is
                // announced.
                if (now != active_) {
                    active_ = now;
                    emit(Change::activated, now);
                }
            }
            return;
        }
        auto it = clients_.find(p.window);
        if (it == clients_.end()) return;
        if (p.atom == x_.atom(Atom::NetWmName) || p.atom == XCB_ATOM_WM_NAME) {
            // Cleared before the announcement, so a listener that asks for the names gets the new
            // title.
            it->second.names.reset();
            emit(Change::retitled, p.window);
        } else if (p.atom == XCB_ATOM_WM_CLASS) {
            it->second.names.reset();
        } else if (p.atom == x_.atom(Atom::NetWmPid)) {
            // -1 makes pid() ask again on its next call; 0 would be taken for an answer.
            it->second.pid = -1;
        } else if (p.atom == x_.atom(Atom::NetWmState)) {
            const bool was = it->second.hidden;
            auto s = state(p.window);
            // The property also changes for maximising and the like; only a change of hidden goes
            // on. The entry is looked up again because it may have been erased during the read.
            if (!s || s->hidden == was || !clients_.count(p.window)) return;
            clients_[p.window].hidden = s->hidden;
            emit(s->hidden ? Change::minimized : Change::restored, p.window);
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(e);
        auto it = clients_.find(c.window);
        // A configure of a frame ends here as well, since clients_ holds client windows: it has
        // marked the client's read stale above and announces nothing itself.
        if (it == clients_.end() || c.event != c.window) return;
        // A later configure of the window, queued already, brings it up to date.
        if (x_.queuedAhead([&](const xcb_generic_event_t& later) {
                return (later.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                       reinterpret_cast<const xcb_configure_notify_event_t&>(later).window == c.window &&
                       reinterpret_cast<const xcb_configure_notify_event_t&>(later).event == c.window;
            }))
            return;
        // A state read after this event (the one a placement waited for, say) shows it already.
        const auto& last = it->second.lastRead;
        // The read must be strictly later. Read at 125 and event at 120 gives 5, and the read is
        // used; equal numbers mean the event may have come after the read began, so the window is
        // read again.
        auto s = last && static_cast<std::int32_t>(last->sequence - e.full_sequence) > 0
                     ? std::optional(last->state)
                     : state(c.window);
        // A minimised window announces no move or resize and keeps the frame last announced.
        if (!s || s->hidden || !clients_.count(c.window)) return;
        // Compared with the last frame announced, not the last one read: another caller's state()
        // may have seen the new place already, and the change would go unannounced.
        const auto before = std::exchange(clients_[c.window].announced, s->frame);
        // Without an earlier frame there is nothing to compare with; this one becomes the start.
        if (!before) return;
        if (s->frame.x != before->x || s->frame.y != before->y) emit(Change::moved, c.window);
        // Dragging the left edge can change both: from 10,20 at 800x600 to 0,20 at 810x600 emits
        // moved and then resized.
        if (s->frame.width != before->width || s->frame.height != before->height)
            emit(Change::resized, c.window);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& r = reinterpret_cast<const xcb_reparent_notify_event_t&>(e);
        // The cached top level no longer holds; the next state() or topLevel() looks it up afresh.
        if (auto it = clients_.find(r.window); it != clients_.end() && r.event == r.window)
            forgetTopLevel(r.window, it->second);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(e);
        // A closing window is announced once, whether this event or the shorter client list comes
        // first: whichever is second finds no entry.
        if (d.event != d.window || !clients_.count(d.window)) return;
        emit(Change::removed, d.window);
        forgetTopLevel(d.window, clients_[d.window]);
        clients_.erase(d.window);
        return;
    }
    default:
        return;
    }
}

std::vector<xcb_window_t> X11Clients::frontToBack() {
    auto l = x_.lock();
    // The server's stacking of the windows under the root decides: some managers (fluxbox) keep
    // _NET_CLIENT_LIST_STACKING in mapping order whatever they raise. A window whose frame is not
    // among the root's children keeps the list's order, behind the others. Both asked at once.
    const auto stacking = xcb_get_property(x_.c(), 0, x_.root(), x_.atom(Atom::NetClientListStacking),
                                           XCB_ATOM_WINDOW, 0, 1 << 16);
    const auto children = xcb_query_tree(x_.c(), x_.root());
    auto list = x_.cardinals(stacking, XCB_ATOM_WINDOW);
    auto tree = x_.reply(xcb_query_tree_reply(x_.c(), children, nullptr));
    // Mapping order is the best there is under a manager that offers no stacking list.
    if (list.empty()) list = x_.cardinals(x_.root(), x_.atom(Atom::NetClientList), XCB_ATOM_WINDOW);
    std::map<xcb_window_t, int> level; // a child of the root → its place, bottom first
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0, n = xcb_query_tree_children_length(tree.get()); i < n; ++i)
            level[children[i]] = i;
    }
    std::vector<std::pair<int, xcb_window_t>> ordered;
    // The list runs from bottom to top, so walking it backwards puts the front first.
    for (auto w = list.rbegin(); w != list.rend(); ++w) {
        auto it = level.find(topLevel(*w));
        // -1 is below every place in the tree, so such a window sorts behind all the others.
        ordered.emplace_back(it == level.end() ? -1 : it->second, *w);
    }
    // With list [b a c], b's frame at place 2, a's at 0 and c's not found, the reversed list is
    // c(-1) a(0) b(2) and sorts to b a c. The sort must be stable, so that tabs sharing a frame
    // keep the list's order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<xcb_window_t> out;
    for (const auto& [place, w] : ordered)
        out.push_back(w);
    return out;
}

// Climbs from parent to parent up to the root's child, one round trip a step, which is why the
// answer is cached for windows in clients_. XCB_NONE means that a window went away on the climb.
xcb_window_t X11Clients::topLevel(xcb_window_t w) {
    auto it = clients_.find(w);
    if (it != clients_.end() && it->second.topLevel) return it->second.topLevel;
    xcb_window_t at = w;
    for (;;) {
        auto r = x_.reply(xcb_query_tree_reply(x_.c(), xcb_query_tree(x_.c(), at), nullptr));
        if (!r) return XCB_NONE;
        if (r->parent == x_.root() || r->parent == XCB_NONE) break;
        at = r->parent;
    }
    if (it == clients_.end()) return at;
    it->second.topLevel = at; // until the window is reparented
    // A window without a frame is its own top level. Selecting here would replace the event mask
    // this connection already has on it.
    if (at != w) {
        // Its moves are the frame's: a manager need not tell the client of them while it drags.
        static constexpr std::uint32_t kFrameEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_.c(), at, XCB_CW_EVENT_MASK, &kFrameEvents);
        // A frame with tabs gets one entry for each client window. forgetTopLevel() clears
        // topLevel and its entry together, so a pair is never entered twice.
        frames_.emplace(at, w);
    }
    return at;
}

void X11Clients::forgetTopLevel(xcb_window_t w, Client& client) {
    // The events the frame still brings are those of a window no longer followed.
    auto [from, to] = frames_.equal_range(std::exchange(client.topLevel, XCB_NONE));
    for (auto f = from; f != to; ++f)
        if (f->second == w) return void(frames_.erase(f));
}

std::vector<xcb_window_t> X11Clients::inMappingOrder() {
    auto l = x_.lock();
    return x_.cardinals(x_.root(), x_.atom(Atom::NetClientList), XCB_ATOM_WINDOW);
}

// Sends all its requests before taking the first reply, and answers nullopt for a window that has
// gone. For a window in clients_ it also renews lastRead, on which seenState() and handle() rely.
std::optional<X11Clients::State> X11Clients::state(xcb_window_t w) {
    auto l = x_.lock();
    auto* c = x_.c();
    // Followed before it is read, so that no change after the read goes unheard.
    if (auto it = clients_.find(w); it != clients_.end() && !it->second.topLevel) topLevel(w);
    auto geometryCookie = xcb_get_geometry(c, w);
    auto placeCookie = xcb_translate_coordinates(c, w, x_.root(), 0, 0);
    auto extentsCookie = xcb_get_property(c, 0, w, x_.atom(Atom::NetFrameExtents), XCB_ATOM_CARDINAL, 0, 4);
    auto shadowCookie = xcb_get_property(c, 0, w, x_.atom(Atom::GtkFrameExtents), XCB_ATOM_CARDINAL, 0, 4);
    auto statesCookie = xcb_get_property(c, 0, w, x_.atom(Atom::NetWmState), XCB_ATOM_ATOM, 0, 64);
    auto desktopCookie = xcb_get_property(c, 0, w, x_.atom(Atom::NetWmDesktop), XCB_ATOM_CARDINAL, 0, 1);
    auto currentCookie =
        xcb_get_property(c, 0, x_.root(), x_.atom(Atom::NetCurrentDesktop), XCB_ATOM_CARDINAL, 0, 1);
    auto geometry = x_.reply(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    auto place = x_.reply(xcb_translate_coordinates_reply(c, placeCookie, nullptr));
    auto words = [&](xcb_get_property_cookie_t cookie) {
        auto r = x_.reply(xcb_get_property_reply(c, cookie, nullptr));
        std::vector<std::uint32_t> out;
        // A property that is not set has format 0 and gives an empty vector, which leaves desktop
        // without a value.
        if (r && r->format == 32) {
            auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
            out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return out;
    };
    State s;
    s.geometry.decorations = X11FrameGeometry::Extents::from(words(extentsCookie));
    s.geometry.shadow = X11FrameGeometry::Extents::from(words(shadowCookie));
    s.states = words(statesCookie);
    if (auto d = words(desktopCookie); !d.empty()) s.desktop = d.front();
    if (auto d = words(currentCookie); !d.empty()) s.currentDesktop = d.front();
    // Checked only after every reply has been taken, since xcb keeps an unclaimed reply in memory.
    if (!geometry || !place) return std::nullopt;
    // The geometry's own x and y are relative to the parent, which may be a frame, so the place
    // comes from the translation to the root.
    s.geometry.client = {place->dst_x, place->dst_y, geometry->width, geometry->height};
    s.geometry.border = geometry->border_width;
    s.frame = screens_.global(s.geometry.frame());
    // Minimised: metacity marks a shaded window hidden too, though it keeps its place and size and
    // a move or resize of it counts.
    s.hidden = s.has(x_.atom(Atom::NetWmStateHidden)) && !s.has(x_.atom(Atom::NetWmStateShaded));
    // A minimised window reports the frame it was last seen shown with; one never seen shown keeps
    // the frame just read.
    if (auto it = clients_.find(w); it != clients_.end()) {
        if (!s.hidden)
            it->second.shownFrame = s.frame;
        else if (it->second.shownFrame)
            s.frame = *it->second.shownFrame;
        // The number is that of the batch's first request, so an event falling in the middle of
        // the batch counts as later and makes the read stale.
        it->second.lastRead = Client::Read{geometryCookie.sequence, s};
    }
    return s;
}

// Says whose stored state an event may have changed: a client window, XCB_NONE for all of them, or
// nullopt when no state depends on it.
std::optional<xcb_window_t> X11Clients::subjectOf(const xcb_generic_event_t& e) const {
    // A frame's event is about its client; one that holds several (tabs) stands for every window.
    const auto about = [&](xcb_window_t window) {
        const auto held = frames_.count(window);
        // No client held means the window stands for itself, one gives that client, and two or
        // more give XCB_NONE.
        return held == 0 ? window : held > 1 ? XCB_NONE : frames_.find(window)->second;
    };
    switch (e.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        if (p.window != x_.root()) return p.window;
        // Each stored state holds the current desktop, so a switch makes all of them stale.
        if (p.atom == x_.atom(Atom::NetCurrentDesktop)) return XCB_NONE;
        return std::nullopt;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // The root's size changes where the screens are, and so every window's place among them.
        const xcb_window_t window = reinterpret_cast<const xcb_configure_notify_event_t&>(e).window;
        return window == x_.root() ? XCB_NONE : about(window);
    }
    case XCB_MAP_NOTIFY:
        return about(reinterpret_cast<const xcb_map_notify_event_t&>(e).window);
    case XCB_UNMAP_NOTIFY:
        return about(reinterpret_cast<const xcb_unmap_notify_event_t&>(e).window);
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t&>(e).window;
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window;
    default:
        return std::nullopt;
    }
}

// Returns the last read without asking the server as long as no event, handled or still queued,
// may have changed it; otherwise reads again.
std::optional<X11Clients::State> X11Clients::seenState(xcb_window_t w) {
    // state() takes this lock again, so it has to be one that the same thread can hold twice.
    auto l = x_.lock();
    auto it = clients_.find(w);
    if (it == clients_.end() || !it->second.lastRead) return state(w);
    const auto& last = *it->second.lastRead;
    // This flag covers only events handle() has seen; those still in the queue are looked through
    // below.
    if (!last.current) return state(w);
    x_.takeArrived();
    // Captured by value, small enough for std::function to hold without an allocation.
    const bool changed = x_.queuedAhead([this, w, since = last.sequence](const xcb_generic_event_t& e) {
        // An event sent before the read is shown by it.
        const auto subject = subjectOf(e);
        return subject && (*subject == w || *subject == XCB_NONE) &&
               static_cast<std::int32_t>(e.full_sequence - since) >= 0;
    });
    if (changed) return state(w);
    // Where the screens are may have moved since: the frame is placed among them again.
    State s = last.state;
    // A minimised window keeps the shown frame that state() put in, which its current geometry
    // need not match.
    if (!s.hidden) s.frame = screens_.global(s.geometry.frame());
    return s;
}

// Only sends; pidOf() waits. A caller can put other requests in between and share the round trip.
X11Clients::PidRequest X11Clients::askPid(xcb_window_t w) {
    // Asked together: without the property, the server knows the pid of a local client.
    PidRequest asked{xcb_get_property(x_.c(), 0, w, x_.atom(Atom::NetWmPid), XCB_ATOM_CARDINAL, 0, 1),
                     std::nullopt};
    xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    if (resourceExtension_) asked.ids = xcb_res_query_client_ids(x_.c(), 1, &spec);
    return asked;
}

// Prefers the window's own property, then the server's answer, and gives 0 when neither knows the
// pid.
int X11Clients::pidOf(const PidRequest& asked) {
    auto* c = x_.c();
    auto property = x_.reply(xcb_get_property_reply(c, asked.property, nullptr));
    // Taken even when the property is enough, so that no reply is left behind in xcb.
    auto ids = asked.ids ? x_.reply(xcb_res_query_client_ids_reply(c, *asked.ids, nullptr)) : nullptr;
    if (property && property->format == 32 && property->type == XCB_ATOM_CARDINAL &&
        xcb_get_property_value_length(property.get()) >= 4)
        return static_cast<int>(*static_cast<const std::uint32_t*>(xcb_get_property_value(property.get())));
    if (!ids) return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
         xcb_res_client_id_value_next(&it))
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            return static_cast<int>(*xcb_res_client_id_value_value(it.data));
    return 0;
}

int X11Clients::pid(xcb_window_t w) {
    auto l = x_.lock();
    auto it = clients_.find(w);
    if (it == clients_.end()) return pidOf(askPid(w));
    // An answer of 0 is kept as well, so a window without a known pid is not asked about on every
    // call.
    if (it->second.pid < 0) it->second.pid = pidOf(askPid(w));
    return it->second.pid;
}

// Reads from the server each time, with a second request only when _NET_WM_NAME gives nothing;
// names() is the cached way.
std::string X11Clients::title(xcb_window_t w) {
    auto l = x_.lock();
    if (auto t = x_.text(w, x_.atom(Atom::NetWmName))) return *t;
    return x_.text(w, XCB_ATOM_WM_NAME).value_or("");
}

std::string X11Clients::className(xcb_window_t w) {
    auto l = x_.lock();
    return classPart(x_.text(w, XCB_ATOM_WM_CLASS).value_or(""));
}

// First half of names(): sends without waiting, so that requests for several windows can go out
// together. nullopt means the names are cached and nothing was sent.
std::optional<X11Clients::NamesRequest> X11Clients::askNames(xcb_window_t w) {
    auto l = x_.lock();
    if (auto it = clients_.find(w); it != clients_.end() && it->second.names) return std::nullopt;
    auto ask = [&](xcb_atom_t property) {
        // The length counts units of four bytes: 1 << 14 is 16384 of them, or 64 KiB.
        return xcb_get_property(x_.c(), 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 14);
    };
    return NamesRequest{ask(x_.atom(Atom::NetWmName)), ask(XCB_ATOM_WM_NAME), ask(XCB_ATOM_WM_CLASS)};
}

X11Clients::Names X11Clients::names(xcb_window_t w, const std::optional<NamesRequest>& asked) {
    auto l = x_.lock();
    auto it = clients_.find(w);
    // Without a request the cache has to answer. If an event cleared it since askNames(), or the
    // window was dropped, the names come back empty, so the two calls belong close together.
    if (!asked) return it != clients_.end() && it->second.names ? *it->second.names : Names{};
    auto net = x_.text(asked->netName);
    auto plain = x_.text(asked->name);
    Names read{net ? *net : plain.value_or(""), classPart(x_.text(asked->wmClass).value_or(""))};
    // Until a property event of the window handled from now on (one the read shows already included).
    if (it != clients_.end()) it->second.names = read;
    return read;
}

// "xterm\0XTerm\0" gives "XTerm", an empty class falls back to the instance "xterm", and text
// without a NUL is returned whole.
std::string X11Clients::classPart(const std::string& raw) {
    // "instance\0class\0"
    const auto end = raw.find('\0');
    if (end == std::string::npos) return raw;
    std::string cls = raw.substr(end + 1);
    if (auto z = cls.find('\0'); z != std::string::npos) cls.resize(z);
    return cls.empty() ? raw.substr(0, end) : cls;
}

std::string X11Clients::machine(xcb_window_t w) {
    auto l = x_.lock();
    return x_.text(w, XCB_ATOM_WM_CLIENT_MACHINE).value_or("");
}

xcb_atom_t X11Clients::windowType(xcb_window_t w) {
    auto l = x_.lock();
    auto types = x_.cardinals(w, x_.atom(Atom::NetWmWindowType), XCB_ATOM_ATOM, 16);
    // Clients list their types in order of preference, and only the first is looked at.
    if (!types.empty()) return types.front();
    // Without a type, a window that belongs to another one counts as a dialog.
    const bool transient = !x_.cardinals(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1).empty();
    return transient ? x_.atom(Atom::NetWmWindowTypeDialog) : x_.atom(Atom::NetWmWindowTypeNormal);
}

xcb_window_t X11Clients::activeWindow() {
    auto l = x_.lock();
    return x_.cardinal(x_.root(), x_.atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW).value_or(XCB_NONE);
}

std::uint32_t X11Clients::currentDesktop() {
    auto l = x_.lock();
    return x_.cardinal(x_.root(), x_.atom(Atom::NetCurrentDesktop)).value_or(0);
}

// A window without a desktop counts as being on every one, so it is not lost under a manager that
// sets none. With desktop 2 and current desktop 0 the answer is false.
bool X11Clients::onCurrentDesktop(const State& s) {
    return !s.desktop || *s.desktop == kAllDesktops || *s.desktop == s.currentDesktop;
}

} // namespace pierwick::x11
