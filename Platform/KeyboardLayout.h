#pragma once
// The current keyboard layout: what a key produces.

#include "Keys.h"

#include <cstdint>
#include <string>

namespace pierwick::platform {

class KeyboardLayout {
  public:
    static constexpr std::uint16_t keyActionDisplay = 3;

    virtual ~KeyboardLayout() = default;
    // False when there is no current layout or it carries no Unicode key data.
    virtual bool hasUnicodeLayout() = 0;
    // Translates one key with the current layout, as typed with the modifiers of `modifierState`
    // (the hot-key modifier mask shifted right by 8: Shift is 0x02); 0 and the UTF-16 text on
    // success (at most `maxLength` code units), a non-zero status otherwise.
    virtual int translateKey(KeyCode key, std::uint16_t keyAction, std::uint32_t modifierState,
                             std::size_t maxLength, std::u16string& text) = 0;
};

} // namespace pierwick::platform
