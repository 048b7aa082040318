#pragma once
// System-wide hot keys on X11: a passive key grab on the root window for each combination, in every
// state of the lock keys (Caps Lock, Num Lock). Each grab is checked; when one fails the ones made
// are taken back, and a combination another client holds (BadAccess) is eventHotKeyExistsErr.
// A press of a grabbed combination runs the handler with the hot key's identity, the keys down and
// the active window as the events before the press tell them (raw key events are followed while
// any combination is grabbed).

#include "X11Clients.h"
#include "X11Connection.h"
#include "X11HeldKeys.h"
#include "X11Keymap.h"

#include "Platform/HotKeys.h"

#include <map>

namespace pierwick::x11 {

class X11HotKeys final : public platform::HotKeys {
  public:
    X11HotKeys(X11Connection& x, X11Keymap& keymap, X11HeldKeys& held, X11Clients& clients);
    ~X11HotKeys() override;

    platform::HotKeyStatus installHandler(Handler handler, HandlerRef& ref) override;
    platform::HotKeyStatus registerHotKey(platform::KeyCode key, platform::HotKeyModifiers modifiers,
                                          platform::HotKeyID id, HotKeyRef& ref) override;
    platform::HotKeyStatus unregisterHotKey(HotKeyRef ref) override;

  private:
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers; // without the lock keys
        platform::HotKeyID id;
        std::vector<std::uint16_t> variants; // what was grabbed
    };
    void ungrab(xcb_keycode_t keycode, const std::vector<std::uint16_t>& variants);
    void handle(const xcb_generic_event_t& event);
    platform::HotKeyEvent pressed(platform::HotKeyID id, xcb_keycode_t key) const;

    X11Connection& x_;
    X11Keymap& keymap_;
    X11HeldKeys& held_;
    X11Clients& clients_;
    X11Connection::HandlerId handler_;
    std::shared_ptr<Handler> pressed_;
    std::map<HotKeyRef, Grab> grabs_;
    HotKeyRef nextRef_ = 1;
};

} // namespace pierwick::x11
