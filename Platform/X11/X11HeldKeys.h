#pragma once
// The keys down, as the server's key events tell them in the order it sent them: a handler of a
// later event sees the keyboard as it was at that event, however late the app reads it. Raw key
// events tell every key whatever another client grabs; while a grab of this connection is active
// (a hot key held down) the server sends it no raw key event at all, and the grab's own key events
// tell the keys instead, the grabbed key's release included. What is down when following starts
// is asked once (QueryKeymap) and taken where the answer stands in the server's order.

#include "X11Connection.h"
#include "X11RawInput.h"

#include <optional>
#include <set>

namespace pierwick::x11 {

class X11HeldKeys {
  public:
    X11HeldKeys(X11Connection& x, X11RawInput& raw);
    ~X11HeldKeys();
    X11HeldKeys(const X11HeldKeys&) = delete;
    X11HeldKeys& operator=(const X11HeldKeys&) = delete;

    // Raw key events are selected only while someone follows the keys.
    void follow(bool on);
    bool isFollowing() const { return following_; }
    // The X key codes down as of the event being handled.
    const std::set<xcb_keycode_t>& down() const { return down_; }

  private:
    void handle(const xcb_generic_event_t& event);
    void set(xcb_keycode_t key, bool down);
    void settle();

    X11Connection& x_;
    X11RawInput& raw_;
    X11Connection::HandlerId handler_;
    std::set<xcb_keycode_t> down_;
    std::optional<xcb_query_keymap_cookie_t> asked_; // the keyboard's state at the start, not yet taken
    bool following_ = false;
};

} // namespace pierwick::x11
