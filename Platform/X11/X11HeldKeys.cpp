#include "X11HeldKeys.h"

#include <xcb/xinput.h>

namespace pierwick::x11 {

namespace {
constexpr std::uint32_t kRawKeys =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
} // namespace

X11HeldKeys::X11HeldKeys(X11Connection& x, X11RawInput& raw) : x_(x), raw_(raw) {
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { handle(e); });
}

X11HeldKeys::~X11HeldKeys() {
    x_.unsubscribe(handler_);
    follow(false);
}

void X11HeldKeys::follow(bool on) {
    if (on == following_ || !raw_.opcode()) return;
    following_ = on;
    raw_.select(X11RawInput::User::keys, on ? kRawKeys : 0);
    down_.clear();
    if (asked_) xcb_discard_reply(x_.c(), std::exchange(asked_, std::nullopt)->sequence);
    // What is down already: the answer takes its place among the events that follow.
    if (on && !x_.isLost()) {
        asked_ = xcb_query_keymap(x_.c());
        x_.flush();
    }
}

void X11HeldKeys::settle() {
    auto r = x_.reply(xcb_query_keymap_reply(x_.c(), *std::exchange(asked_, std::nullopt), nullptr));
    if (!r) return;
    down_.clear();
    for (int k = 0; k < 256; ++k)
        if (r->keys[k / 8] & (1 << (k % 8))) down_.insert(static_cast<xcb_keycode_t>(k));
}

void X11HeldKeys::handle(const xcb_generic_event_t& e) {
    if (!following_) return;
    // An event the server sent after answering: every event before the answer has been handled.
    if (asked_ && static_cast<std::int32_t>(e.full_sequence - asked_->sequence) >= 0) settle();
    switch (e.response_type & 0x7f) {
    // Key events of this connection's own grabs: while one is active, the server sends this client
    // no raw key event, the release of the grabbed key included.
    case XCB_KEY_PRESS:
        return set(reinterpret_cast<const xcb_key_press_event_t&>(e).detail, true);
    case XCB_KEY_RELEASE:
        return set(reinterpret_cast<const xcb_key_release_event_t&>(e).detail, false);
    case XCB_GE_GENERIC:
        break;
    default:
        return;
    }
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(e);
    if (ge.extension != raw_.opcode()) return;
    if (ge.event_type != XCB_INPUT_RAW_KEY_PRESS && ge.event_type != XCB_INPUT_RAW_KEY_RELEASE) return;
    set(static_cast<xcb_keycode_t>(reinterpret_cast<const xcb_input_raw_key_press_event_t&>(e).detail),
        ge.event_type == XCB_INPUT_RAW_KEY_PRESS);
}

void X11HeldKeys::set(xcb_keycode_t key, bool down) {
    if (down)
        down_.insert(key);
    else
        down_.erase(key);
}

} // namespace pierwick::x11
