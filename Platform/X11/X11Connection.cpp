/*
 * Events from the socket and those xcb queued during blocking replies meet in pending_, and
 * dispatch() hands them from there to the subscribed handlers in order. A dispatch starts from the
 * socket watch, from the hook before the loop sleeps, or from a call that scheduleDispatch()
 * posts. isLost() notices a broken connection, cancels both hooks and empties the queue. The event
 * callbacks take the recursive lock themselves; other methods rely on their caller holding it.
 */
#include "X11Connection.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <utility>

namespace pierwick::x11 {

std::unique_ptr<X11Connection> X11Connection::open(const std::string& displayName, platform::MainLoop& loop,
                                                   platform::Log& log) {
    int screenNumber = 0;
    // xcb_connect returns an object even on failure, so the error state is asked instead of
    // testing for null, and a failed connection still has to be disconnected.
    xcb_connection_t* c = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A display name ending in .1 gives screenNumber 1, so the iterator moves one step; rem is 0
    // when the server has no such screen.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    auto connection = std::unique_ptr<X11Connection>(new X11Connection(c, it.data, loop, log));
    connection->screenNumber_ = screenNumber;
    return connection;
}

X11Connection::X11Connection(xcb_connection_t* c, const xcb_screen_t* screen, platform::MainLoop& loop,
                             platform::Log& log)
    : c_(c), screen_(screen), loop_(loop), log_(log) {
    socketWatch_ = loop_.watchReadable(xcb_get_file_descriptor(c_), life_.guard([this] {
        auto l = lock();
        readSocket();
        dispatch();
    }));
    sleepHook_ = loop_.beforeSleep(life_.guard([this] {
        auto l = lock();
        if (lost_) return;
        takeQueued();
        dispatch();
        // Comes after the dispatch so that requests the handlers made leave before the loop
        // sleeps, instead of waiting in xcb's buffer.
        xcb_flush(c_);
    }));
    atoms_ = X11AtomTable(c_);
    replied();
}

X11Connection::~X11Connection() {
    if (socketWatch_) loop_.cancelWatch(*socketWatch_);
    if (sleepHook_) loop_.cancelWatch(*sleepHook_);
    xcb_disconnect(c_);
}

void X11Connection::log(platform::LogLevel level, const std::string& message) {
    log_.write(level, kSubsystem, kLogCategory, message);
}

bool X11Connection::isLost() {
    if (lost_) return true;
    if (!xcb_connection_has_error(c_)) return false;
    // Set before anything else, so that later calls return at the top and the log line, the
    // clean-up and the post happen once.
    lost_ = true;
    log(platform::LogLevel::Error, "The connection to the X server was lost; the window features stop");
    if (socketWatch_) loop_.cancelWatch(*std::exchange(socketWatch_, std::nullopt));
    if (sleepHook_) loop_.cancelWatch(*std::exchange(sleepHook_, std::nullopt));
    pending_.clear();
    loop_.post(life_.guard([this] {
        auto handlers = lostHandlers_;
        for (auto& h : handlers)
            h();
    }));
    return true;
}

// Waits for the server's answer to a request sent in its checked form; a BadWindow gives 3. A
// broken connection yields no error object either, so isLost() tells it from success.
int X11Connection::check(xcb_void_cookie_t cookie) {
    Reply<xcb_generic_error_t> error(xcb_request_check(c_, cookie));
    afterReply();
    if (error) return error->error_code;
    return isLost() ? XCB_CONN_ERROR : 0;
}

void X11Connection::afterReply() {
    if (isLost()) return;
    takeQueued();
    scheduleDispatch();
}

void X11Connection::takeQueued() {
    while (auto* e = xcb_poll_for_queued_event(c_))
        pending_.emplace_back(e);
}

void X11Connection::takeArrived() {
    if (isLost()) return;
    readSocket();
    scheduleDispatch();
}

void X11Connection::readSocket() {
    while (auto* e = xcb_poll_for_event(c_))
        pending_.emplace_back(e);
    isLost();
}

void X11Connection::scheduleDispatch() {
    if (pending_.empty() || dispatchScheduled_) return;
    dispatchScheduled_ = true;
    loop_.post(life_.guard([this] {
        auto l = lock();
        dispatch();
    }));
}

void X11Connection::dispatch() {
    dispatchScheduled_ = false;
    // A handler that waits for a reply may append to pending_; this loop delivers those events
    // too, after the current one. Each event leaves the queue before its handlers run, so
    // queuedAhead() sees only later ones.
    while (!pending_.empty() && !lost_) {
        Reply<xcb_generic_event_t> event = std::move(pending_.front());
        pending_.pop_front();
        // Handlers may subscribe and unsubscribe during delivery. One removed by an earlier
        // handler fails to lock and is skipped, one removing itself is kept alive by h until it
        // returns, and a new one starts with the next event.
        std::vector<std::weak_ptr<EventHandler>> handlers;
        for (auto& [id, h] : handlers_)
            handlers.push_back(h);
        for (auto& weak : handlers)
            if (auto h = weak.lock()) (*h)(*event);
    }
}

const xcb_generic_event_t*
X11Connection::queuedAhead(const std::function<bool(const xcb_generic_event_t&)>& match) const {
    for (const auto& e : pending_)
        if (match(*e)) return e.get();
    return nullptr;
}

X11Connection::HandlerId X11Connection::subscribe(EventHandler handler) {
    HandlerId id = nextHandler_++;
    handlers_[id] = std::make_shared<EventHandler>(std::move(handler));
    return id;
}

void X11Connection::unsubscribe(HandlerId id) {
    handlers_.erase(id);
}

void X11Connection::selectRootEvents(std::uint32_t mask) {
    if ((rootEvents_ | mask) == rootEvents_) return;
    // The server replaces this connection's whole mask for the window, so the union is sent:
    // asking for 1 and then 2 sends 1, then 3.
    rootEvents_ |= mask;
    xcb_change_window_attributes(c_, root(), XCB_CW_EVENT_MASK, &rootEvents_);
    xcb_flush(c_);
}

void X11Connection::selectClientEvents(xcb_window_t window) {
    static constexpr std::uint32_t kClientEvents =
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &kClientEvents);
}

std::uint8_t X11Connection::firstEvent(xcb_extension_t& extension) {
    // The first query of an extension may wait for the server, so events are collected afterwards.
    // The data belongs to xcb and must not be freed, hence no reply().
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c_, &extension);
    afterReply();
    return data && data->present ? data->first_event : 0;
}

bool X11Connection::waitForEvent(unsigned int sequence,
                                 const std::function<bool(const xcb_generic_event_t&)>& match,
                                 double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The signed difference survives wrap-around: after request 0xFFFFFFFE, an event numbered 2
    // gives 4 and counts, while 0xFFFFFFFD gives -1 and does not. An equal number counts, since
    // events caused by a request can carry its own number.
    auto seen = [&](const xcb_generic_event_t& e) {
        // Sequence numbers are compared in the 32-bit circle.
        return static_cast<std::int32_t>(e.full_sequence - sequence) >= 0 && match(e);
    };
    // Index of the first queued event not yet examined. It stays valid only while nothing is
    // popped, so the caller must hold the lock against a dispatch on another thread.
    std::size_t looked = 0;
    xcb_flush(c_);
    for (;;) {
        if (isLost()) return false;
        takeQueued();
        for (; looked < pending_.size(); ++looked)
            if (seen(*pending_[looked])) {
                scheduleDispatch();
                return true;
            }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            scheduleDispatch();
            return false;
        }
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) > 0) readSocket();
    }
}

std::vector<std::uint32_t> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                    std::uint32_t maxWords) {
    return cardinals(xcb_get_property(c_, 0, window, property, type, 0, maxWords), type);
}

std::vector<std::uint32_t> X11Connection::cardinals(xcb_get_property_cookie_t asked, xcb_atom_t type) {
    auto r = reply(xcb_get_property_reply(c_, asked, nullptr));
    if (!r || r->format != 32 || (type != XCB_GET_PROPERTY_TYPE_ANY && r->type != type)) return {};
    auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes and the items are packed 32-bit words, so 12 bytes make 3 words.
    return std::vector<std::uint32_t>(words, words + xcb_get_property_value_length(r.get()) / 4);
}

std::optional<std::uint32_t> X11Connection::cardinal(xcb_window_t window, xcb_atom_t property,
                                                     xcb_atom_t type) {
    auto words = cardinals(window, property, type, 1);
    if (words.empty()) return std::nullopt;
    return words.front();
}

std::optional<std::string> X11Connection::text(xcb_window_t window, xcb_atom_t property) {
    // The limit counts 32-bit units: 1 << 14 of them are 65536 bytes, and longer text is cut
    // there.
    return text(xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 14));
}

std::optional<std::string> X11Connection::text(xcb_get_property_cookie_t asked) {
    auto r = reply(xcb_get_property_reply(c_, asked, nullptr));
    // An absent property has format 0 and gives nullopt; a present but empty one gives an empty
    // string.
    if (!r || r->format != 8 || r->type == XCB_ATOM_NONE) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

unsigned int X11Connection::sendToRoot(xcb_window_t window, xcb_atom_t type,
                                       std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event;
    // xcb_send_event sends 32 bytes from here, so fields not set below must hold zeros rather than
    // stack contents.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    auto cookie = xcb_send_event(c_, 0, root(),
                                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                 reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
    return cookie.sequence;
}

} // namespace pierwick::x11
