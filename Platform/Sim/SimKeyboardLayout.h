#pragma once
// The simulated desktop's keyboard layout: a US layout's letters, digits and punctuation unless a
// test changes the table.

#include "Platform/KeyboardLayout.h"

#include <map>

namespace pierwick::sim {

class SimKeyboardLayout final : public platform::KeyboardLayout {
public:
    SimKeyboardLayout();
    bool hasUnicodeLayout() override { return available; }
    int translateKey(std::uint16_t keyCode, std::uint16_t keyAction, std::uint32_t modifierState,
                     std::size_t maxLength, std::u16string& text) override;

    bool available = true;
    // What each key code produces without modifiers.
    std::map<std::uint16_t, std::u16string> keys;
};

} // namespace pierwick::sim
