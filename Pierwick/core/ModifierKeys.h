#pragma once
// A set of modifier keys: command 1, option 2, control 4, shift 8.

#include "Platform/Keys.h"

#include <cstdint>
#include <string>

namespace pierwick {

struct ModifierKeys {
    std::int64_t rawValue = 0;

    static constexpr std::int64_t command = 1;
    static constexpr std::int64_t option = 2;
    static constexpr std::int64_t control = 4;
    static constexpr std::int64_t shift = 8;

    constexpr ModifierKeys() = default;
    constexpr explicit ModifierKeys(std::int64_t raw) : rawValue(raw) {}

    constexpr bool contains(std::int64_t member) const { return (rawValue & member) == member; }
    constexpr bool isEmpty() const { return (rawValue & (command | option | control | shift)) == 0; }
    constexpr ModifierKeys unite(ModifierKeys o) const { return ModifierKeys(rawValue | o.rawValue); }
    constexpr ModifierKeys intersect(ModifierKeys o) const { return ModifierKeys(rawValue & o.rawValue); }
    constexpr bool isSubset(ModifierKeys o) const { return (rawValue & ~o.rawValue) == 0; }
    void insert(std::int64_t member) { rawValue |= member; }
    void remove(std::int64_t member) { rawValue &= ~member; }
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

} // namespace pierwick

template <> struct std::hash<pierwick::ModifierKeys> {
    size_t operator()(const pierwick::ModifierKeys& m) const noexcept {
        return std::hash<std::int64_t>()(m.rawValue);
    }
};
