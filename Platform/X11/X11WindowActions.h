#pragma once
// What the app asks of the window manager about a client window, as EWMH requests from a pager.

#include "X11Clients.h"
#include "X11Connection.h"
#include "X11Screens.h"

#include "Platform/Accessibility.h"
#include "Platform/Trace.h"

#include <chrono>
#include <map>
#include <optional>

namespace pierwick::x11 {

class X11WindowActions {
  public:
    X11WindowActions(X11Connection& x, X11Clients& clients, X11Screens& screens);
    ~X11WindowActions();
    X11WindowActions(const X11WindowActions&) = delete;
    X11WindowActions& operator=(const X11WindowActions&) = delete;

    // Moves the frame's top-left corner and/or sets the frame's size (top-left global coordinates),
    // each request waiting for the manager's answer at most `timeout` seconds. The frame is the one
    // a person sees (X11FrameGeometry), put in place by one _NET_MOVERESIZE_WINDOW from a pager
    // carrying all four fields (a plain ConfigureWindow lands off for clients with static gravity),
    // after the window is taken out of the manager's own states (leaveStates); a maximised window
    // moved keeps the size it showed. What is not asked for stays as the window shows it, except
    // that a write right after one that ended by time-out, of a window still showing the size it
    // had then, carries the size that one asked for: the manager handles the queued requests in
    // order, and the older size read would land last.
    platform::AXError setFrame(xcb_window_t window, std::optional<platform::TopLeftPoint> origin,
                               std::optional<platform::Size> size, double timeout);
    // Minimises by WM_CHANGE_STATE iconic; restores by mapping the window again once the manager
    // has unmapped it (a map before that asks nothing).
    platform::AXError setMinimized(xcb_window_t window, bool minimized, double timeout);
    // Asks for the full-screen state by _NET_WM_STATE and waits until the window shows it.
    platform::AXError setFullScreen(xcb_window_t window, bool fullScreen, double timeout);
    // _NET_ACTIVE_WINDOW, switching to the window's desktop first.
    platform::AXError activate(xcb_window_t window, double timeout);
    // _NET_CLOSE_WINDOW; nothing is awaited (the client may ask its user first).
    platform::AXError close(xcb_window_t window);

  private:
    // Sends a request about `window` and waits until `done` holds, looking again each time the
    // manager changes `property` of `owner`.
    platform::AXError request(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data,
                              xcb_window_t owner, xcb_atom_t property, const std::function<bool()>& done,
                              double timeout);
    // Waits until `done` holds, looking again after each event that `changed` picks; with `since`
    // (a request's sequence), the first look is after such an event that came after that request.
    platform::AXError await(const std::function<bool(const xcb_generic_event_t&)>& changed,
                            const std::function<bool()>& done, double timeout,
                            std::optional<unsigned int> since = std::nullopt);
    platform::AXError await(xcb_window_t owner, xcb_atom_t property, const std::function<bool()>& done,
                            double timeout);
    // Takes the window out of the manager's own states that keep it in place (maximised on either
    // axis, which is also how metacity marks a window it has tiled, and full screen); false when
    // the manager has handled the request and keeps it in one, and then the window is not asked
    // again while it stays in it. A manager that has not answered yet is not taken to keep it: the
    // frame's request goes out behind this one.
    // `state` is read again when a state was left (empty when the window has gone).
    bool leaveStates(xcb_window_t window, std::optional<X11Clients::State>& state, double timeout);
    struct Placed {
        platform::AXError result;
        bool timedOut; // the manager did not answer within the time-out
    };
    // Puts the seen frame on `target` (root coordinates), within the client's size hints (`what`
    // the caller asked for, for the trace). Done when the frame is at the place asked for
    // with the size the hints allow (character-cell clients round it to whole cells), or when the
    // manager's synthetic configure event shows it moved elsewhere at that size (one that shows the
    // frame where asked, with the extents the request was made from, is taken without reading
    // again), or when the manager has handled the request and left the window elsewhere (the
    // marker's configure has come back: managers keep a window as large as the screen on it
    // without a word). Extents that change meanwhile make it ask again, twice at most. Traces what
    // was read, the target, the request and the configure events that came back.
    Placed place(xcb_window_t window, const X11Clients::State& state,
                 const X11FrameGeometry::SizeHints& hints, const X11ScreenLayout::Rect& target,
                 const std::string& what, double timeout);

    // Asks the manager to configure a window of our own, unmapped, to a width that no earlier ask
    // used; answers that width. The manager handles requests in order: once that configure is done,
    // it has done what it will with every request sent before.
    std::uint16_t askMarker();
    // Whether `event` is the manager's answer to the marker asked with `width`.
    bool answersMarker(const xcb_generic_event_t& event, std::uint16_t width) const;
    // Sends the _NET_MOVERESIZE_WINDOW that puts the client at `sent` (X11FrameGeometry::request);
    // answers its sequence.
    unsigned int sendMoveResize(xcb_window_t window, const X11ScreenLayout::Rect& sent);
    // Traces the manager's late answer to the last request that ended by time-out (a busy
    // manager, not a lost answer). When the manager changed the window's extents meanwhile (leaving
    // a maximised state it was asked to leave just before), that request, made with the old ones,
    // is made again with the new.
    void noticeLateAnswer(const xcb_generic_event_t& event);

    X11Connection& x_;
    X11Clients& clients_;
    X11Screens& screens_;
    // Under the connection's category.
    const platform::Trace trace_;
    // Windows whose manager kept them in a state they were asked to leave, with the states they
    // showed then.
    std::map<xcb_window_t, std::vector<xcb_atom_t>> keptStates_;
    // A window of our own, unmapped, that the manager configures after each request (askMarker).
    xcb_window_t marker_ = XCB_NONE;
    // The width last asked of the marker.
    std::uint16_t markerWidth_ = 1;
    // The size the last frame write asked for, when that write ended by time-out: the window and
    // the size it showed then. The next write takes it.
    struct PendingSize {
        xcb_window_t window;
        platform::Size size;
        platform::Size shown;
    };
    std::optional<PendingSize> pendingSize_;
    // The marker asked after the last request that ended by time-out, until the manager answers it,
    // with that request: the window, its target and the geometry (extents, hints) it was made from.
    struct Unanswered {
        std::uint16_t marker;
        std::chrono::steady_clock::time_point sent;
        xcb_window_t window;
        X11ScreenLayout::Rect target;
        X11FrameGeometry geometry;
    };
    std::optional<Unanswered> unanswered_;
    // Where noticeLateAnswer is subscribed to the connection's events.
    X11Connection::HandlerId handler_;
};

} // namespace pierwick::x11
