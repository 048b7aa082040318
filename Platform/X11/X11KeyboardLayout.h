#pragma once
// The current keyboard layout on X11: what a key (by the app's virtual key code) types in the
// server's current layout with the given modifiers (Shift, Control, Alt as Option, Super as
// Command), from xkbcommon-x11.

#include "X11Keymap.h"

#include "Platform/KeyboardLayout.h"

namespace pierwick::x11 {

class X11KeyboardLayout final : public platform::KeyboardLayout {
  public:
    static constexpr int kParamErr = -50;

    X11KeyboardLayout(X11Connection& x, X11Keymap& keymap) : x_(x), keymap_(keymap) {}

    bool hasUnicodeLayout() override;
    int translateKey(platform::KeyCode key, std::uint16_t keyAction, std::uint32_t modifierState,
                     std::size_t maxLength, std::u16string& text) override;

  private:
    X11Connection& x_;
    X11Keymap& keymap_;
};

} // namespace pierwick::x11
