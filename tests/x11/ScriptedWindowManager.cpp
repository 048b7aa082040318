/*
 * Plays a window manager on its own thread, which polls the X connection and a wake pipe. Events
 * go through handle: maps and the end of windows take effect at once, while geometry and state
 * requests go through take into a queue, from which answer hands them to perform. The public calls
 * post work to the same thread with run and wait for it, so the connection, the client list and
 * the queue need no lock once the thread has started. The mutex covers just the posted work, its
 * two counters and the stop flag.
 */
#include "ScriptedWindowManager.h"

#include <algorithm>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace pierwick::test {

using x11::Atom;

namespace {
// The fields this manager acts on; border width and stacking are masked away from a configure
// request in handle.
constexpr std::uint16_t kGeometry =
    XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
}

ScriptedWindowManager::ScriptedWindowManager(const std::string& display, Extents normal, Extents maximized)
    : normal_(normal), maximized_(maximized) {
    c_ = xcb_connect(display.c_str(), nullptr);
    // xcb_connect gives back a connection object even when it fails, so the destructor still has
    // one to release. Each early return here leaves the thread unstarted, which the destructor
    // allows for.
    if (xcb_connection_has_error(c_)) {
        failure_ = "no connection to " + display;
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    root_ = screen->root;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
    atoms_ = x11::X11AtomTable(c_);
    // The X server lets only one client select substructure redirect on a window, so an error
    // means the root already has a manager. The checked request brings that error back here rather
    // than later as an event.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e = xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &events))) {
        std::free(e);
        failure_ = "another window manager runs on " + display;
        return;
    }
    // The check window that names an EWMH manager.
    check_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, check_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // The check window carries the property too, pointing at itself: that is how a client tells a
    // living manager from an id left on the root by one that has ended.
    for (xcb_window_t w : {root_, check_})
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atoms_[Atom::NetSupportingWmCheck], XCB_ATOM_WINDOW,
                            32, 1, &check_);
    publishClients();
    // Runs on the constructing thread, which is allowed just here, before the manager's thread
    // exists. The pipe also has to be made before that thread, since loop polls it from the start.
    roundTrip();
    if (::pipe(wake_) != 0) {
        failure_ = "no pipe";
        return;
    }
    thread_ = std::thread([this] { loop(); });
}

ScriptedWindowManager::~ScriptedWindowManager() {
    if (thread_.joinable()) {
        {
            std::lock_guard l(mutex_);
            // The flag is set before the byte is written, so the poll that wakes up finds it. The
            // join comes before the pipe and the connection are closed because loop uses both.
            stop_ = true;
        }
        const char byte = 0;
        (void)!::write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
    if (c_) xcb_disconnect(c_);
}

// Blocks until the work is done, so callers may capture their own locals by reference. Must not be
// called on the manager's own thread, from a rule for instance: it would wait for itself.
void ScriptedWindowManager::run(std::function<void()> work) {
    std::unique_lock l(mutex_);
    work_.push_back(std::move(work));
    // A ticket: work runs in the order posted, so once finished_ has reached this number, this
    // piece is done. The sixth piece posted waits for finished_ to be 6.
    const std::size_t mine = ++posted_;
    const char byte = 0;
    (void)!::write(wake_[1], &byte, 1);
    done_.wait(l, [&] { return finished_ >= mine; });
}

void ScriptedWindowManager::hold(bool held) {
    run([this, held] {
        // Takes in what was sent before this call while the old setting still holds: with
        // hold(true), such requests are still answered at once. The second round trip waits until
        // the server has carried out the answers.
        roundTrip();
        held_ = held;
        if (!held) answer(queued_.size());
        roundTrip();
    });
}

void ScriptedWindowManager::answerBefore(std::function<bool(const Request&)> rule) {
    // Set on the manager's thread, so the rule can't change while take is calling it.
    run([this, &rule] { rule_ = rule; });
}

std::vector<ScriptedWindowManager::Request> ScriptedWindowManager::received() {
    std::vector<Request> out;
    run([this, &out] {
        roundTrip();
        out = received_;
    });
    return out;
}

void ScriptedWindowManager::loop() {
    for (;;) {
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            // The bytes mean nothing in themselves; they just end the poll. Several wake-ups may
            // be read as one, since all waiting work is run below.
            char bytes[64];
            (void)!::read(wake_[0], bytes, sizeof bytes);
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            handle(*e);
            std::free(e);
        }
        if (xcb_connection_has_error(c_)) return;
        std::unique_lock l(mutex_);
        if (stop_) return;
        while (!work_.empty()) {
            auto work = std::move(work_.front());
            work_.pop_front();
            // The lock is let go while the work runs, so other threads can post more meanwhile;
            // the loop then picks that up in the same pass.
            l.unlock();
            work();
            l.lock();
            ++finished_;
        }
        // All are woken because several callers may be waiting, each for a different ticket.
        done_.notify_all();
    }
}

void ScriptedWindowManager::roundTrip() {
    // Until a round trip brings nothing more: what the manager did about the last events is done.
    for (bool more = true; more;) {
        // The focus itself is of no interest. The server handles a connection's requests in order,
        // so this reply shows that all earlier ones are done and that their events have arrived.
        // Handling those events can send new requests, hence another round.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        more = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            handle(*e);
            std::free(e);
            more = true;
        }
    }
}

void ScriptedWindowManager::handle(const xcb_generic_event_t& e) {
    // The top bit marks events sent by another client, as client messages are; without the mask
    // they would match no case.
    switch (e.response_type & 0x7f) {
    case XCB_MAP_REQUEST:
        manage(reinterpret_cast<const xcb_map_request_event_t&>(e).window);
        break;
    case XCB_UNMAP_NOTIFY:
        forget(reinterpret_cast<const xcb_unmap_notify_event_t&>(e).window);
        break;
    case XCB_DESTROY_NOTIFY:
        forget(reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window);
        break;
    case XCB_CONFIGURE_REQUEST: {
        const auto& r = reinterpret_cast<const xcb_configure_request_event_t&>(e);
        take({Request::Kind::configure,
              r.window,
              {r.x, r.y, r.width, r.height},
              static_cast<std::uint16_t>(r.value_mask & kGeometry)});
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto& m = reinterpret_cast<const xcb_client_message_event_t&>(e);
        // For a move-resize, word 0 holds gravity and flags and is passed over; words 1 to 4 are
        // x, y, width and height. The casts to int bring back negative coordinates.
        const auto& d = m.data.data32;
        if (m.type == atoms_[Atom::NetMoveResizeWindow])
            take({Request::Kind::moveResize,
                  m.window,
                  {static_cast<int>(d[1]), static_cast<int>(d[2]), static_cast<int>(d[3]),
                   static_cast<int>(d[4])}});
        else if (m.type == atoms_[Atom::NetWmState])
            take({Request::Kind::state, m.window, {}, 0, {d[0], d[1], d[2], d[3], d[4]}});
        break;
    }
    default:
        break;
    }
}

void ScriptedWindowManager::manage(xcb_window_t w) {
    auto g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    // The window may be destroyed between its map request and this query; then there is no reply
    // and nothing to manage.
    if (!g) return;
    const XDesktop::Rect client{g->x, g->y, g->width, g->height};
    std::free(g);
    managed_[w] = {client, {}, client};
    clients_.push_back(w);
    // Extents and an empty state are set before the map, so they can be read as soon as the window
    // shows.
    setExtents(w, normal_);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atoms_[Atom::NetWmState], XCB_ATOM_ATOM, 32, 0,
                        nullptr);
    xcb_map_window(c_, w);
    publishClients();
    xcb_flush(c_);
}

void ScriptedWindowManager::forget(xcb_window_t w) {
    // A window that is destroyed while mapped is reported twice, as unmapped and as destroyed; the
    // second report ends here, as do those for windows never managed.
    if (!managed_.erase(w)) return;
    clients_.erase(std::remove(clients_.begin(), clients_.end(), w), clients_.end());
    publishClients();
    xcb_flush(c_);
}

void ScriptedWindowManager::publishClients() {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atoms_[Atom::NetClientList], XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(clients_.size()), clients_.data());
}

// The request is queued before the rule is asked, which is why the rule's case answers one fewer
// than the queue holds. With three held and a fourth that matches, the size is 4, three are
// answered and the fourth is left at the front.
void ScriptedWindowManager::take(Request request) {
    received_.push_back(request);
    queued_.push_back(request);
    if (!held_)
        answer(queued_.size());
    else if (rule_ && rule_(request))
        answer(queued_.size() - 1);
}

void ScriptedWindowManager::answer(std::size_t count) {
    for (; count > 0 && !queued_.empty(); --count) {
        const Request r = queued_.front();
        queued_.pop_front();
        perform(r);
    }
    xcb_flush(c_);
}

void ScriptedWindowManager::perform(const Request& r) {
    auto it = managed_.find(r.window);
    if (it == managed_.end()) {
        // Not a client (the app's own marker, say): done as asked, or gone.
        if (r.kind == Request::Kind::configure) {
            // X reads one value for each bit set in the mask, lowest bit first, so unasked fields
            // must be left out and the order kept: x and width asked gives two values, in that
            // order.
            std::vector<std::uint32_t> values;
            for (auto [field, value] : {std::pair{XCB_CONFIG_WINDOW_X, r.rect.x},
                                        {XCB_CONFIG_WINDOW_Y, r.rect.y},
                                        {XCB_CONFIG_WINDOW_WIDTH, r.rect.width},
                                        {XCB_CONFIG_WINDOW_HEIGHT, r.rect.height}})
                if (r.fields & field) values.push_back(static_cast<std::uint32_t>(value));
            xcb_configure_window(c_, r.window, r.fields, values.data());
        }
        return;
    }
    Managed& m = it->second;
    // The two maximised states are set and cleared together, so looking at one is enough.
    const bool maximized = m.states.count(atoms_[Atom::NetWmStateMaximizedVert]) > 0;
    const Extents& e = maximized ? maximized_ : normal_;
    switch (r.kind) {
    case Request::Kind::configure: {
        // Unasked fields keep the last known place: a client at 100,100 480x300 asked for just a
        // width of 600 becomes 100,100 600x300.
        XDesktop::Rect client = m.client;
        if (r.fields & XCB_CONFIG_WINDOW_X) client.x = r.rect.x;
        if (r.fields & XCB_CONFIG_WINDOW_Y) client.y = r.rect.y;
        if (r.fields & XCB_CONFIG_WINDOW_WIDTH) client.width = r.rect.width;
        if (r.fields & XCB_CONFIG_WINDOW_HEIGHT) client.height = r.rect.height;
        configure(r.window, client);
        break;
    }
    // With a left extent of 2 and a top one of 20, a frame asked at 100,50 puts the client at
    // 102,70 in the size asked.
    case Request::Kind::moveResize: {
        // North-west gravity, all four fields (as the app asks): the frame's corner, the client
        // inside the extents.
        configure(r.window, {r.rect.x + static_cast<int>(e[0]), r.rect.y + static_cast<int>(e[2]),
                             r.rect.width, r.rect.height});
        break;
    }
    case Request::Kind::state: {
        const xcb_atom_t vert = atoms_[Atom::NetWmStateMaximizedVert],
                         horz = atoms_[Atom::NetWmStateMaximizedHorz];
        // Word 0 is the action (0 remove, 1 add, 2 toggle), words 1 and 2 the states it applies
        // to. Naming either direction maximises or restores both.
        const bool asked = r.data[1] == vert || r.data[1] == horz || r.data[2] == vert || r.data[2] == horz;
        const bool add = r.data[0] == 1 || (r.data[0] == 2 && !maximized);
        // A request for the state the window already has ends here; otherwise a second maximise
        // would save the maximised place as the one to restore.
        if (!asked || add == maximized) break;
        if (add) {
            m.restored = m.client;
            m.states = {vert, horz};
            setExtents(r.window, maximized_);
            // On a 1280x800 screen with extents 1, 1, 20, 1 the client goes to 1,20 and measures
            // 1278x779.
            configure(r.window, {static_cast<int>(maximized_[0]), static_cast<int>(maximized_[2]),
                                 width_ - static_cast<int>(maximized_[0] + maximized_[1]),
                                 height_ - static_cast<int>(maximized_[2] + maximized_[3])});
        } else {
            m.states.clear();
            setExtents(r.window, normal_);
            configure(r.window, m.restored);
        }
        // Written after the extents and the geometry, so a client that waits for the state finds
        // both in place. An empty list still leaves the property there, with no atoms.
        const std::vector<xcb_atom_t> states(m.states.begin(), m.states.end());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.window, atoms_[Atom::NetWmState], XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
        break;
    }
    }
}

// For managed windows only, as at() throws for others; perform has already looked the window up.
// The values follow the order of the mask's bits.
void ScriptedWindowManager::configure(xcb_window_t w, const XDesktop::Rect& client) {
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(client.x), static_cast<std::uint32_t>(client.y),
        static_cast<std::uint32_t>(client.width), static_cast<std::uint32_t>(client.height)};
    xcb_configure_window(c_, w, kGeometry, values);
    managed_.at(w).client = client;
    // What the client is told of its place, in root coordinates, as a manager tells it.
    xcb_configure_notify_event_t notify{};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = w;
    notify.window = w;
    notify.x = static_cast<std::int16_t>(client.x);
    notify.y = static_cast<std::int16_t>(client.y);
    notify.width = static_cast<std::uint16_t>(client.width);
    notify.height = static_cast<std::uint16_t>(client.height);
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notify));
}

void ScriptedWindowManager::setExtents(xcb_window_t w, const Extents& extents) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atoms_[Atom::NetFrameExtents], XCB_ATOM_CARDINAL, 32, 4,
                        extents.data());
}

} // namespace pierwick::test
