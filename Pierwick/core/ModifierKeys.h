#pragma once
// A set of modifier keys, stored in the settings as an integer: command 1, option 2, control 4, shift 8.

#include "Platform/Keys.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pierwick {

struct ModifierKeys {
    // The stored integer: only the settings file's readers and writers go across.
    std::int64_t rawValue = 0;

    static const ModifierKeys command, option, control, shift;

    // One key of the set with its names: as the command line writes it and as this OS labels it.
    struct Member;
    // Every key, in the order control, option, shift, command.
    static std::span<const Member> members();

    constexpr ModifierKeys() = default;
    constexpr explicit ModifierKeys(std::int64_t raw) : rawValue(raw) {}

    constexpr bool contains(ModifierKeys member) const {
        return (rawValue & member.rawValue) == member.rawValue;
    }
    constexpr bool isEmpty() const;
    constexpr ModifierKeys unite(ModifierKeys o) const { return ModifierKeys(rawValue | o.rawValue); }
    constexpr ModifierKeys intersect(ModifierKeys o) const { return ModifierKeys(rawValue & o.rawValue); }
    constexpr bool isSubset(ModifierKeys o) const { return (rawValue & ~o.rawValue) == 0; }
    void insert(ModifierKeys member) { rawValue |= member.rawValue; }
    void remove(ModifierKeys member) { rawValue &= ~member.rawValue; }
    constexpr bool operator==(const ModifierKeys&) const = default;

    // The hot-key service's modifier mask: command 0x100, shift 0x200, option 0x800, control 0x1000.
    platform::HotKeyModifiers carbonFlags() const;
    // The keys of a hot-key modifier mask (other bits aside).
    static ModifierKeys fromCarbonFlags(platform::HotKeyModifiers flags);
    // Input events' modifier flag bits: command 0x100000, option 0x80000, control 0x40000, shift 0x20000.
    platform::EventFlags eventFlags() const;
    // The keys among an input event's flag bits (other bits aside).
    static ModifierKeys fromEventFlags(platform::EventFlags flags);
    // The set as this OS names the keys: Ctrl, Alt, Shift and Super, in the order control, option,
    // shift, command, joined with "+" ("Ctrl+Alt" for control + option; empty for none).
    std::string symbols() const;
    // The keys and then `key`, joined as shortcuts are written ("Ctrl+Alt+←"); `key` alone without keys.
    std::string symbolsWith(const std::string& key) const;
};

inline constexpr ModifierKeys ModifierKeys::command{1};
inline constexpr ModifierKeys ModifierKeys::option{2};
inline constexpr ModifierKeys ModifierKeys::control{4};
inline constexpr ModifierKeys ModifierKeys::shift{8};

struct ModifierKeys::Member {
    ModifierKeys key;
    std::string_view name;   // "control", "option", "shift", "command"
    std::string_view symbol; // "Ctrl", "Alt", "Shift", "Super"
};

constexpr bool ModifierKeys::isEmpty() const {
    return intersect(command.unite(option).unite(control).unite(shift)).rawValue == 0;
}

constexpr ModifierKeys operator|(ModifierKeys a, ModifierKeys b) {
    return a.unite(b);
}

} // namespace pierwick

template <> struct std::hash<pierwick::ModifierKeys> {
    size_t operator()(const pierwick::ModifierKeys& m) const noexcept {
        return std::hash<std::int64_t>()(m.rawValue);
    }
};
