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
    // while the frame last asked for the window is kept (a write of it ended by time-out, and the
    // manager has not answered since): then it comes from that frame, since the manager handles
    // the queued requests in order and what the window shows meanwhile would land last.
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
        bool timedOut;        // the manager did not answer within the time-out
        std::uint64_t marker; // the marker asked after the last request; 0 when none was sent
        std::chrono::steady_clock::time_point sent; // the last request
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

    // Asks the manager to configure a window of our own, unmapped, to a width that the asks just
    // before did not use; answers the ask's number (the first is 1), from which the width comes.
    // The manager handles requests in order: once that configure is done, it has done what it will
    // with every request sent before.
    std::uint64_t askMarker();
    // Whether `event` is the manager's answer to the marker ask numbered `ask`.
    bool answersMarker(const xcb_generic_event_t& event, std::uint64_t ask) const;
    // Sends the _NET_MOVERESIZE_WINDOW that puts the client at `sent` (X11FrameGeometry::request);
    // answers its sequence.
    unsigned int sendMoveResize(xcb_window_t window, const X11ScreenLayout::Rect& sent);
    // The manager's late answer to writes that ended by time-out (a busy manager, not a lost
    // answer) covers every window whose kept frame was asked before it: the kept frame is sent once
    // more, with the extents the window shows now (the manager may have changed them, leaving a
    // maximised state it was asked to leave just before), unless the window is on it; then it is
    // forgotten. A window gone meanwhile is sent nothing.
    void noticeLateAnswer(const xcb_generic_event_t& event);
    // A window that has left the client list: its kept frame is dropped, and nothing sent.
    void dropKept(xcb_window_t window);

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
    // How many marker asks were made.
    std::uint64_t markerAsks_ = 0;
    // The frame last asked for a window (top-left global coordinates), kept from a write of it that
    // ended by time-out until the manager answers a later write of it or answers late, or the
    // window leaves the client list; with what the request was made from: the size hints, the
    // marker asked after it, when it was made.
    struct Kept {
        platform::TopLeftRect frame;
        X11FrameGeometry::SizeHints hints;
        std::uint64_t marker;
        std::chrono::steady_clock::time_point sent;
    };
    std::map<xcb_window_t, Kept> kept_;
    // Where noticeLateAnswer is subscribed to the connection's events.
    X11Connection::HandlerId handler_;
    // Where windows that leave the client list are heard of (dropKept).
    std::uint64_t listener_ = 0;
};

} // namespace pierwick::x11
