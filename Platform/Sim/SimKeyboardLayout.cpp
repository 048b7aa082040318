/*
 * Fills two parallel tables from two US key strings and looks up a key's text in one or the other,
 * by the Shift bit alone.
 */
#include "SimKeyboardLayout.h"

namespace pierwick::sim {

SimKeyboardLayout::SimKeyboardLayout() {
    const char16_t* us = u"asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0\0`";
    const char16_t* shifted = u"ASDFHGZXCV\0BQWERYT!@#$^%+(&_*)}OU{IP\0LJ\"K:|<?NM>\0\0~";
    // The position in each string is the key code: code 0 gives "a" and "A", code 18 gives "1" and
    // "!". A NUL marks a code without an entry.
    for (std::uint16_t code = 0; code <= 50; ++code)
        if (us[code]) {
            keys[platform::KeyCode{code}] = std::u16string(1, us[code]);
            shiftedKeys[platform::KeyCode{code}] = std::u16string(1, shifted[code]);
        }
}

int SimKeyboardLayout::translateKey(platform::KeyCode key, std::uint16_t, std::uint32_t modifierState,
                                    std::size_t maxLength, std::u16string& text) {
    if (!available) return -25340; // no layout data
    const auto& table = modifierState & kShiftState ? shiftedKeys : keys;
    auto it = table.find(key);
    // An unmapped key still succeeds, with empty text.
    text = it == table.end() ? std::u16string() : it->second.substr(0, maxLength);
    return 0;
}

} // namespace pierwick::sim
