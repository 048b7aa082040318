#pragma once
// The keyboard's vocabulary: a key by its virtual key code, and a set of modifier keys as the
// hot-key service takes it and as input events carry it. None converts from or to a bare number by
// itself: rawValue() and the braces (`KeyCode{36}`) are the only ways across.

#include <cstdint>
#include <type_traits>

namespace pierwick::platform {

// A key by its virtual key code, in the system's numbering: the keys that type no character by name,
// the others (letters, digits, punctuation, by their place on the keyboard) by their number.
enum class KeyCode : std::uint32_t {
    returnKey = 36,
    tab = 48,
    space = 49,
    deleteKey = 51,
    escape = 53,
    f17 = 64,
    keypadEnter = 76,
    f18 = 79,
    f19 = 80,
    f20 = 90,
    f5 = 96,
    f6 = 97,
    f7 = 98,
    f3 = 99,
    f8 = 100,
    f9 = 101,
    f11 = 103,
    f13 = 105,
    f16 = 106,
    f14 = 107,
    f10 = 109,
    f12 = 111,
    f15 = 113,
    help = 114,
    home = 115,
    pageUp = 116,
    forwardDelete = 117,
    f4 = 118,
    end = 119,
    f2 = 120,
    pageDown = 121,
    f1 = 122,
    leftArrow = 123,
    rightArrow = 124,
    downArrow = 125,
    upArrow = 126,
};
constexpr std::uint32_t rawValue(KeyCode key) {
    return static_cast<std::uint32_t>(key);
}

// A set of modifier keys as the hot-key service's mask: command 0x100, shift 0x200, option 0x800,
// control 0x1000; other bits are kept as they are.
enum class HotKeyModifiers : std::uint32_t {
    none = 0,
    command = 0x100,
    shift = 0x200,
    option = 0x800,
    control = 0x1000,
};

// A set of modifier keys as input events' flag bits (Caps Lock among them); other bits are kept.
enum class EventFlags : std::uint64_t {
    none = 0,
    capsLock = 0x10000,
    shift = 0x20000,
    control = 0x40000,
    option = 0x80000,
    command = 0x100000,
};

// What the two kinds of modifier set share: union, membership and their bits.
template <class E>
concept ModifierSet = std::is_same_v<E, HotKeyModifiers> || std::is_same_v<E, EventFlags>;

template <ModifierSet E> constexpr std::underlying_type_t<E> rawValue(E set) {
    return static_cast<std::underlying_type_t<E>>(set);
}
template <ModifierSet E> constexpr E operator|(E a, E b) {
    return E{rawValue(a) | rawValue(b)};
}
// Whether `set` holds every key of `keys`.
template <ModifierSet E> constexpr bool contains(E set, E keys) {
    return (rawValue(set) & rawValue(keys)) == rawValue(keys);
}
// Whether `set` holds any key of `keys`.
template <ModifierSet E> constexpr bool containsAny(E set, E keys) {
    return (rawValue(set) & rawValue(keys)) != 0;
}

} // namespace pierwick::platform
