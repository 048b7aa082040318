#pragma once
// The window manager's client windows, as EWMH describes them: the client list and its stacking
// order, each window's frame as a person sees it (X11FrameGeometry: its rectangle plus
// _NET_FRAME_EXTENTS minus _GTK_FRAME_EXTENTS), owner pid (_NET_WM_PID, else
// the X-Resource extension's client ids), title, type, states and desktop, the active window and
// the desktops. Each window's frame is remembered while it is shown, since a minimised window's
// geometry reads wrong; the remembered one is reported instead. A state read stays good until an
// event about the window or its frame (the manager's window around it, whose structure events are
// followed once it is found) shows a change: the window's configure, property, map and reparent
// events and its frame's configure and map events tell every change of what a state holds.
//
// Listeners hear of changes from the server's events: windows added to and removed from the
// client list, moved, resized, retitled, minimised or restored, and the active window changing.

#include "X11Connection.h"
#include "X11FrameGeometry.h"
#include "X11Screens.h"

#include "Platform/Geometry.h"

#include <xcb/res.h>

#include <map>
#include <set>

namespace pierwick::x11 {

class X11Clients {
  public:
    enum class Change { added, removed, moved, resized, retitled, minimized, restored, activated };
    using Listener = std::function<void(Change, xcb_window_t)>;
    static constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

    // One window as the server reports it now.
    struct State {
        platform::TopLeftRect frame;    // as seen: decorations included, a client's shadow left out
        X11FrameGeometry geometry;      // where it comes from (without size hints), root coordinates
        std::vector<xcb_atom_t> states; // _NET_WM_STATE
        std::optional<std::uint32_t> desktop;
        std::uint32_t currentDesktop = 0; // the root's, asked with the window's
        bool hidden = false;
        bool has(xcb_atom_t state) const;
    };

    X11Clients(X11Connection& x, X11Screens& screens);
    ~X11Clients();

    // Managed windows, front to back as the server stacks their frames.
    std::vector<xcb_window_t> frontToBack();
    // Managed windows in the order they were first mapped.
    std::vector<xcb_window_t> inMappingOrder();
    bool isClient(xcb_window_t window) const { return clients_.count(window) > 0; }
    // Whether the window is minimised, as the events handled so far tell it (no request).
    bool isHidden(xcb_window_t window) const;
    // Absent when the window is gone. One round trip.
    std::optional<State> state(xcb_window_t window);
    // The state last read, when no event about the window, its frame, the current desktop or the
    // root's size has arrived since the read (the events on the socket included): a window that
    // stays as it is is read once however often it is looked at. Otherwise state().
    std::optional<State> seenState(xcb_window_t window);
    int pid(xcb_window_t window);
    std::string title(xcb_window_t window);
    // WM_CLASS's class part (else its instance part), empty when unset.
    std::string className(xcb_window_t window);
    // The title and class name, remembered from their read until the window changes either.
    struct Names {
        std::string title, className;
    };
    // Asks for them unless they are remembered, so that they share a round trip with other requests
    // sent meanwhile; names() reads them then (every request asked must be read).
    struct NamesRequest {
        xcb_get_property_cookie_t netName, name, wmClass;
    };
    std::optional<NamesRequest> askNames(xcb_window_t window);
    Names names(xcb_window_t window, const std::optional<NamesRequest>& asked);
    // The client machine the window names, empty when unset.
    std::string machine(xcb_window_t window);
    // _NET_WM_WINDOW_TYPE's first entry; NORMAL, or DIALOG for a transient window, when unset.
    xcb_atom_t windowType(xcb_window_t window);
    xcb_window_t activeWindow();
    // The active window as the events handled so far tell it (XCB_NONE: none).
    xcb_window_t lastActive() const { return active_; }
    std::uint32_t currentDesktop();
    // Whether the window shows on the current desktop (or on all of them), as read with its state.
    static bool onCurrentDesktop(const State& state);

    std::uint64_t listen(Listener listener);
    void unlisten(std::uint64_t id);

  private:
    struct Client {
        std::optional<platform::TopLeftRect> shownFrame; // the last frame read while shown
        std::optional<platform::TopLeftRect> announced;  // the frame listeners last heard of
        // The last state read: it shows every change the server made before its first request (a
        // configure event older than it needs no read).
        struct Read {
            unsigned int sequence; // of its first request
            State state;
            bool current = true; // no event about the window handled since
        };
        std::optional<Read> lastRead;
        bool hidden = false;
        std::optional<Names> names;
        int pid = -1;                     // -1: not yet read
        xcb_window_t topLevel = XCB_NONE; // its ancestor under the root (its frame); none: not yet read
    };
    void handle(const xcb_generic_event_t& event);
    // The window whose state the event may show changed; XCB_NONE for every window's (the current
    // desktop); none when it shows no window's.
    std::optional<xcb_window_t> subjectOf(const xcb_generic_event_t& event) const;
    void readClientList(bool announce);
    void emit(Change change, xcb_window_t window);
    // The window's ancestor that is a child of the root (itself when the manager does not reparent);
    // a client's is followed from then on, until the window is reparented or gone.
    xcb_window_t topLevel(xcb_window_t window);
    void forgetTopLevel(xcb_window_t window, Client& client);
    // The owner's pid: asked (_NET_WM_PID, and X-Resource's client ids), then read from the replies.
    struct PidRequest {
        xcb_get_property_cookie_t property;
        std::optional<xcb_res_query_client_ids_cookie_t> ids;
    };
    PidRequest askPid(xcb_window_t window);
    int pidOf(const PidRequest& asked);
    // WM_CLASS's class part (else its instance part) from the property's "instance\0class\0".
    static std::string classPart(const std::string& raw);

    X11Connection& x_;
    X11Screens& screens_;
    bool resourceExtension_ = false; // X-Resource, for the pids of windows that do not give theirs
    X11Connection::HandlerId handler_;
    std::map<xcb_window_t, Client> clients_;
    std::multimap<xcb_window_t, xcb_window_t> frames_; // a followed top level → its clients
    std::vector<xcb_window_t> listed_;                 // the client list as last read
    xcb_window_t active_ = XCB_NONE;
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
    std::uint64_t nextListener_ = 1;
};

} // namespace pierwick::x11
