/*
 * Registers global hot keys as passive key grabs on the root window and calls the installed
 * handler when one is pressed. Each entry of grabs_ holds the key code, the modifiers without
 * locks and the variants grabbed, so that handle() can match a press and ungrab() can undo exactly
 * what was taken. The held-key record is followed while hot keys are registered, and pressed()
 * reads it to tell the handler which keys are down.
 */
#include "X11HotKeys.h"

#include <algorithm>

namespace pierwick::x11 {

using platform::HotKeyStatus;

X11HotKeys::X11HotKeys(X11Connection& x, X11Keymap& keymap, X11HeldKeys& held, X11Clients& clients)
    : x_(x), keymap_(keymap), held_(held), clients_(clients) {
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { handle(e); });
}

X11HotKeys::~X11HotKeys() {
    x_.unsubscribe(handler_);
    for (auto& [ref, g] : grabs_)
        ungrab(g.keycode, g.variants);
    x_.flush();
}

HotKeyStatus X11HotKeys::installHandler(Handler handler, HandlerRef& ref) {
    auto l = x_.lock();
    pressed_ = std::make_shared<Handler>(std::move(handler));
    // There is one handler slot, so installing again replaces the handler and returns the same
    // reference.
    ref = 1;
    return HotKeyStatus::noErr;
}

void X11HotKeys::ungrab(xcb_keycode_t keycode, const std::vector<std::uint16_t>& variants) {
    for (std::uint16_t m : variants)
        xcb_ungrab_key(x_.c(), keycode, x_.root(), m);
}

HotKeyStatus X11HotKeys::registerHotKey(platform::KeyCode key, platform::HotKeyModifiers keys,
                                        platform::HotKeyID id, HotKeyRef& ref) {
    auto l = x_.lock();
    const auto keycodes = keymap_.keycodes(X11Keymap::keysym(key));
    if (keycodes.empty() || x_.isLost()) return HotKeyStatus::eventHotKeyInvalidErr;
    const xcb_keycode_t keycode = keycodes.front();
    const std::uint16_t modifiers = X11Keymap::mask(keys);
    // The server does not refuse a client its own grab a second time, so duplicates have to be
    // found here.
    for (auto& [r, g] : grabs_)
        if (g.keycode == keycode && g.modifiers == modifiers) return HotKeyStatus::eventHotKeyExistsErr;
    std::vector<std::uint16_t> grabbed;
    for (std::uint16_t m : keymap_.lockVariants(modifiers)) {
        const int error = x_.check(
            xcb_grab_key_checked(x_.c(), 1, x_.root(), m, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error != 0) {
            // Gives back the variants already grabbed, so a failed registration leaves none
            // behind. XCB_ACCESS means another client holds the combination.
            ungrab(keycode, grabbed);
            x_.flush();
            return error == XCB_ACCESS ? HotKeyStatus::eventHotKeyExistsErr
                                       : HotKeyStatus::eventHotKeyInvalidErr;
        }
        grabbed.push_back(m);
    }
    ref = nextRef_++;
    grabs_[ref] = {keycode, modifiers, id, std::move(grabbed)};
    held_.follow(true);
    return HotKeyStatus::noErr;
}

HotKeyStatus X11HotKeys::unregisterHotKey(HotKeyRef ref) {
    auto l = x_.lock();
    auto it = grabs_.find(ref);
    if (it == grabs_.end()) return HotKeyStatus::eventHotKeyInvalidErr;
    ungrab(it->second.keycode, it->second.variants);
    x_.flush();
    grabs_.erase(it);
    // Following stops with the last hot key.
    held_.follow(!grabs_.empty());
    return HotKeyStatus::noErr;
}

platform::HotKeyEvent X11HotKeys::pressed(platform::HotKeyID id, xcb_keycode_t key) const {
    platform::HotKeyEvent event{id};
    event.activeWindow = clients_.lastActive();
    if (!held_.isFollowing()) return event;
    std::vector<platform::KeyCode> keys;
    auto add = [&](xcb_keycode_t k) {
        // Several key codes may map to one virtual key, which is listed once; codes without a
        // virtual key are left out.
        if (auto code = keymap_.virtualKeyCode(k);
            code && std::find(keys.begin(), keys.end(), *code) == keys.end())
            keys.push_back(*code);
    };
    for (xcb_keycode_t k : held_.down())
        add(k);
    add(key); // the pressed key counts, whatever else was seen
    event.keysDown = std::move(keys);
    return event;
}

void X11HotKeys::handle(const xcb_generic_event_t& e) {
    if ((e.response_type & 0x7f) != XCB_KEY_PRESS || !pressed_) return;
    const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(e);
    // Locks and the button bits above 0xFF are dropped. Control with Lock and button 1 is 0x106
    // and becomes 0x04, if Lock is in the lock mask, so it matches a hot key stored with Control
    // alone.
    const std::uint16_t modifiers = k.state & ~keymap_.lockMask() & 0xFF;
    for (auto& [ref, g] : grabs_)
        if (g.keycode == k.detail && g.modifiers == modifiers) {
            auto handler = pressed_; // the handler may replace itself
            (*handler)(pressed(g.id, k.detail));
            return;
        }
}

} // namespace pierwick::x11
