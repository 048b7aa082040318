#pragma once
// The X11 backends' own connection to the X server (never the GUI toolkit's): the atoms (interned
// once at connect), checked requests, property reads, client messages to the window manager, and
// the events.
//
// Events are read on the main loop: when the socket is readable, and before the loop sleeps, since
// a blocking reply may have read events into xcb's queue without waking the socket watch. Every
// blocking reply therefore goes through reply(), which moves what xcb queued meanwhile into this
// connection's own queue and schedules its dispatch; handlers never run inside a port call.
// Waits for the window manager's answer look at that queue without dispatching it.
//
// A lost connection is logged once; from then on every request fails quietly and the handlers
// given to onLost() run once on the main loop.

#include "Platform/Lifetime.h"
#include "X11AtomTable.h"

#include "Platform/Log.h"
#include "Platform/MainLoop.h"
#include "Platform/Trace.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A reply or event as xcb hands it over.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

class X11Connection {
  public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;
    using HandlerId = std::uint64_t;
    static constexpr const char* kLogCategory = "x11";
    static constexpr const char* kSubsystem = "com.quillmoor.pierwick";

    // Null when the display cannot be opened; `displayName` empty: $DISPLAY.
    static std::unique_ptr<X11Connection> open(const std::string& displayName, platform::MainLoop& loop,
                                               platform::Log& log);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* c() const { return c_; }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t root() const { return screen_->root; }
    // The screen's number on its display (the n of names such as _NET_WM_CM_Sn).
    int screenNumber() const { return screenNumber_; }
    platform::MainLoop& loop() { return loop_; }
    void log(platform::LogLevel level, const std::string& message);
    // A trace of this connection's category (made once by each object that traces).
    platform::Trace trace() { return {log_, kSubsystem, kLogCategory}; }

    // Every port call holds this while it talks to the server, so a port may be used from a
    // serial queue as well as from the main thread.
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }

    // An atom of the fixed set, interned at connect (XCB_ATOM_NONE when the server did not answer).
    xcb_atom_t atom(Atom which) const { return atoms_[which]; }

    // Takes a reply that a blocking wait returned (null after an error or a lost connection).
    template <class T> Reply<T> reply(T* raw) {
        afterReply();
        return Reply<T>(raw);
    }
    // After a library (xkbcommon) waited for replies on this connection.
    void replied() { afterReply(); }
    // The error code of a checked request; 0 when it succeeded. A lost connection gives
    // XCB_CONN_ERROR's code as an error too.
    int check(xcb_void_cookie_t cookie);
    bool isLost();
    void flush() { xcb_flush(c_); }

    // Every event, in order, on the main loop.
    HandlerId subscribe(EventHandler handler);
    void unsubscribe(HandlerId id);
    void onLost(std::function<void()> handler) { lostHandlers_.push_back(std::move(handler)); }
    // Adds to the events this connection selects on the root window (each backend asks for its own).
    void selectRootEvents(std::uint32_t mask);
    // Selects on a client window what the backends follow of it (its configure and property changes).
    void selectClientEvents(xcb_window_t window);
    // The first event of an extension (0 when the server lacks it).
    std::uint8_t firstEvent(xcb_extension_t& extension);

    // Waits until an event that `match` accepts has arrived, generated after the request with
    // `sequence`; false when `seconds` pass first or the connection is lost. The event stays queued.
    bool waitForEvent(unsigned int sequence, const std::function<bool(const xcb_generic_event_t&)>& match,
                      double seconds);
    // Queues the events that have arrived on the socket (dispatched later, as ever), without waiting.
    void takeArrived();
    // The first event queued behind the one being handled that `match` accepts (null when none); a
    // handler looks ahead with it to skip work a later event makes stale.
    const xcb_generic_event_t*
    queuedAhead(const std::function<bool(const xcb_generic_event_t&)>& match) const;

    // Properties, read in one round trip each. Absent or of another format: empty.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type = XCB_ATOM_CARDINAL,
                                         std::uint32_t maxWords = 1 << 16);
    std::optional<std::uint32_t> cardinal(xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type = XCB_ATOM_CARDINAL);
    // The words of a property asked earlier, so that it shares a round trip with other requests.
    std::vector<std::uint32_t> cardinals(xcb_get_property_cookie_t asked, xcb_atom_t type);
    // Text of a property of any 8-bit type (UTF8_STRING, STRING, COMPOUND_TEXT as bytes).
    std::optional<std::string> text(xcb_window_t window, xcb_atom_t property);
    // The text of a property asked earlier (any type), so that it shares a round trip.
    std::optional<std::string> text(xcb_get_property_cookie_t asked);
    // A 32-bit client message about `window`, sent to the root window with the substructure masks
    // that window managers listen on (EWMH); returns the request's sequence number.
    unsigned int sendToRoot(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data);

  private:
    X11Connection(xcb_connection_t* c, const xcb_screen_t* screen, platform::MainLoop& loop,
                  platform::Log& log);
    void afterReply();
    void readSocket();
    void takeQueued();
    void dispatch();
    void scheduleDispatch();

    xcb_connection_t* c_;
    const xcb_screen_t* screen_;
    int screenNumber_ = 0;
    platform::MainLoop& loop_;
    platform::Log& log_;
    std::recursive_mutex mutex_;
    X11AtomTable atoms_;
    std::deque<Reply<xcb_generic_event_t>> pending_;
    std::map<HandlerId, std::shared_ptr<EventHandler>> handlers_;
    HandlerId nextHandler_ = 1;
    std::vector<std::function<void()>> lostHandlers_;
    std::optional<platform::WatchId> socketWatch_, sleepHook_;
    std::uint32_t rootEvents_ = 0;
    bool dispatchScheduled_ = false;
    bool lost_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick::x11
