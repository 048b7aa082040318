#pragma once
// The simulated desktop's keyboard layout: a US layout's letters, digits and punctuation, and what
// they type with Shift, unless a test changes the tables.

#include "Platform/KeyboardLayout.h"

#include <map>

namespace pierwick::sim {

class SimKeyboardLayout final : public platform::KeyboardLayout {
  public:
    SimKeyboardLayout();
    bool hasUnicodeLayout() override { return available; }
    int translateKey(platform::KeyCode key, std::uint16_t keyAction, std::uint32_t modifierState,
                     std::size_t maxLength, std::u16string& text) override;

    bool available = true;
    // The modifier state's Shift bit (the Carbon mask shifted right by 8).
    static constexpr std::uint32_t kShiftState = 0x02;
    // What each key code produces without modifiers, and with Shift.
    std::map<platform::KeyCode, std::u16string> keys, shiftedKeys;
};

} // namespace pierwick::sim
