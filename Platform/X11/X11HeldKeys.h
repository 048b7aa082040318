#pragma once
// The keys down, as the server's raw key events tell them in the order it sent them: a handler of a
// later event sees the keyboard as it was at that event, however late the app reads it. While
// followed, each raw key event also asks for the keyboard's state (QueryKeymap); the answer is taken
// where it stands in the server's order (once every event sent before it has been handled) and
// replaces what the events told, so a key whose release never arrived does not stay down.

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
    void ask();
    void settle();

    X11Connection& x_;
    X11RawInput& raw_;
    X11Connection::HandlerId handler_;
    std::set<xcb_keycode_t> down_;
    std::optional<xcb_query_keymap_cookie_t> asked_; // the keyboard's state, asked and not yet taken
    bool following_ = false;
};

} // namespace pierwick::x11
