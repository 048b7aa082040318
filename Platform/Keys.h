#pragma once
// The keyboard's vocabulary: a key by its virtual key code, and a set of modifier keys as the
// hot-key service takes it. Neither converts from or to a bare number by itself: rawValue() and
// the braces (`KeyCode{36}`) are the only ways across.

#include <cstdint>

namespace pierwick::platform {

// A key by its virtual key code (36 Return, 48 Tab, 49 Space, 51 Delete, 53 Escape, 117 Forward
// Delete, 123 Left, 124 Right, 125 Down, 126 Up, and every other code of the system's numbering).
enum class KeyCode : std::uint32_t {
    returnKey = 36,
    tab = 48,
    space = 49,
    deleteKey = 51,
    escape = 53,
    forwardDelete = 117,
    leftArrow = 123,
    rightArrow = 124,
    downArrow = 125,
    upArrow = 126,
};
constexpr std::uint32_t rawValue(KeyCode key) { return static_cast<std::uint32_t>(key); }

// A set of modifier keys as the hot-key service's mask: command 0x100, shift 0x200, option 0x800,
// control 0x1000; other bits are kept as they are.
enum class HotKeyModifiers : std::uint32_t {
    none = 0,
    command = 0x100,
    shift = 0x200,
    option = 0x800,
    control = 0x1000,
};
constexpr std::uint32_t rawValue(HotKeyModifiers set) { return static_cast<std::uint32_t>(set); }
constexpr HotKeyModifiers operator|(HotKeyModifiers a, HotKeyModifiers b) {
    return HotKeyModifiers{rawValue(a) | rawValue(b)};
}
// Whether `set` holds every key of `keys`.
constexpr bool contains(HotKeyModifiers set, HotKeyModifiers keys) {
    return (rawValue(set) & rawValue(keys)) == rawValue(keys);
}

} // namespace pierwick::platform
