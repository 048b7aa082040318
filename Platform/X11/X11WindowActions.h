#pragma once
// What the app asks of the window manager about a client window, as EWMH requests with source
// indication 2 (a pager or similar tool acting for the user), each waiting for the manager's answer
// at most the given time-out:
// - move and resize: the frame a person sees put on the target (X11FrameGeometry: north-west
//   gravity, all four fields, the size within the client's hints; a plain ConfigureWindow lands off
//   for clients with static gravity), after taking the window out of the manager's own states
//   (maximised on either axis, which is also how metacity marks a window it has tiled, and full
//   screen); a move of such a window keeps the size it showed in that state. Done when the frame
//   is at the place asked for with the size the client's hints allow (character-cell clients round
//   it to whole cells), which is what reads back afterwards, or when the manager's synthetic
//   configure event shows it moved elsewhere at that size (a synthetic event that shows the frame
//   where it was asked for, with the extents the request was made from, is taken without reading
//   again), or when the manager has handled the request and left the window elsewhere (a
//   configure of a window of our own, asked after the request, has come back: managers keep a
//   window as large as the screen on it without a word). A window whose manager keeps it in
//   such a state is not asked again while it stays in it. Traced under the connection's category:
//   the rectangles read, the target, the request and the configure events that came back, and,
//   for a request that ended by time-out, when the manager handled it after all (a busy manager,
//   not a lost answer);
// - minimise: WM_CHANGE_STATE iconic; restore: mapping the window again, once the manager has
//   unmapped it (a map before that asks nothing);
// - activate: _NET_ACTIVE_WINDOW, switching to the window's desktop first;
// - close: _NET_CLOSE_WINDOW (the client may ask its user, so nothing is awaited);
// - full screen: _NET_WM_STATE.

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

    // Moves the frame's top-left corner and/or sets the frame's size (top-left global coordinates).
    platform::AXError setFrame(xcb_window_t window, std::optional<platform::TopLeftPoint> origin,
                               std::optional<platform::Size> size, double timeout);
    platform::AXError setMinimized(xcb_window_t window, bool minimized, double timeout);
    platform::AXError setFullScreen(xcb_window_t window, bool fullScreen, double timeout);
    platform::AXError activate(xcb_window_t window, double timeout);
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
    // Takes the window out of the manager's own states that keep it in place (maximised, full
    // screen); false when the manager keeps it in one. `state` is read again when a state was
    // left (empty when the window has gone).
    bool leaveStates(xcb_window_t window, std::optional<X11Clients::State>& state, double timeout);
    // Puts the seen frame on `target` (root coordinates), within the client's size hints, and waits
    // until it is there.
    platform::AXError place(xcb_window_t window, const X11Clients::State& state,
                            const X11FrameGeometry::SizeHints& hints, const X11ScreenLayout::Rect& target,
                            double timeout);

    // Asks the manager to configure a window of our own, unmapped, to a width that no earlier ask
    // used; answers that width. The manager handles requests in order: once that configure is done,
    // it has done what it will with every request sent before.
    std::uint16_t askMarker();
    // Traces the manager's late answer to the last request that ended by time-out.
    void noticeLateAnswer(const xcb_generic_event_t& event);

    X11Connection& x_;
    X11Clients& clients_;
    X11Screens& screens_;
    const platform::Trace trace_;
    // Windows whose manager kept them in a state they were asked to leave, with the states they
    // showed then.
    std::map<xcb_window_t, std::vector<xcb_atom_t>> keptStates_;
    xcb_window_t marker_ = XCB_NONE;
    std::uint16_t markerWidth_ = 1;
    // The marker asked after the last request that ended by time-out, until the manager answers it.
    struct Unanswered {
        std::uint16_t marker;
        std::chrono::steady_clock::time_point sent;
    };
    std::optional<Unanswered> unanswered_;
    X11Connection::HandlerId handler_;
};

} // namespace pierwick::x11
