#pragma once
// The keyboard on X11, from xkbcommon-x11 (kept current when the server's keymap changes): the
// table from the app's virtual key codes to X keysyms (arrows, Return, Help, letters, digits,
// function keys, punctuation), the X key codes that type a keysym, a key's text in the current layout, and
// modifiers: control → Control, option → Mod1 (Alt), shift → Shift, command → Mod4 (Super), with
// Caps Lock and Num Lock as the lock keys that grabs must allow for.

#include "X11Connection.h"

#include "Platform/HotKeys.h"

#include <xkbcommon/xkbcommon.h>

#include <optional>
#include <string>
#include <vector>

namespace pierwick::x11 {

class X11Keymap {
  public:
    explicit X11Keymap(X11Connection& x);
    ~X11Keymap();
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    bool hasKeymap() const { return keymap_ != nullptr; }
    // The keysym of a virtual key code; 0 when the table has none.
    static xkb_keysym_t keysym(platform::KeyCode key);
    // The X key codes whose first level types `sym` in the first layout.
    std::vector<xcb_keycode_t> keycodes(xkb_keysym_t sym) const;
    // The virtual key code of an X key code (by its first level's keysym); absent for keys the
    // table has no code for.
    std::optional<platform::KeyCode> virtualKeyCode(xcb_keycode_t keycode) const;
    // What the key types in the current layout with the X modifiers `modifiers` down (UTF-8; empty
    // for keys that type nothing); absent without a keymap.
    std::optional<std::string> text(xcb_keycode_t keycode, std::uint16_t modifiers = 0);

    // The X modifier mask of a hot key's modifier keys.
    static std::uint16_t mask(platform::HotKeyModifiers keys);
    // The X modifier mask of input events' modifier keys, and back.
    static std::uint16_t fromFlags(platform::EventFlags flags);
    static platform::EventFlags flags(std::uint16_t state);
    // The X modifiers that only lock keys set (Caps Lock, and Num Lock's modifier).
    std::uint16_t lockMask() const { return XCB_MOD_MASK_LOCK | numLock_; }
    // A combination with every state of the lock keys: a grab needs each.
    std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
    // The key codes of the modifier keys of a mask (left-hand keys).
    std::vector<xcb_keycode_t> modifierKeys(std::uint16_t modifiers) const;

  private:
    void load();
    void readNumLock();
    void handle(const xcb_generic_event_t& event);
    // The keymap's own modifier mask of an X modifier mask.
    xkb_mod_mask_t keymapMask(std::uint16_t modifiers) const;

    X11Connection& x_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    std::int32_t device_ = -1;
    std::uint8_t xkbEvent_ = 0;
    std::uint16_t numLock_ = 0;
    X11Connection::HandlerId handler_ = 0;
};

} // namespace pierwick::x11
