/*
 * Converts a set of modifier keys between its own bits and two platform encodings, and spells it
 * as text. Both directions of both conversions walk one table, so a key's bits are paired in a
 * single place, while the text takes its order from the member list instead. Bits outside the four
 * keys are dropped throughout.
 */
#include "ModifierKeys.h"

#include <type_traits>

namespace pierwick {

namespace {
// Each key with its bit in the hot-key service's mask and in input events' flags.
struct KeyBits {
    ModifierKeys key;
    platform::HotKeyModifiers hotKey;
    platform::EventFlags event;
};
constexpr KeyBits kKeyBits[] = {
    {ModifierKeys::command, platform::HotKeyModifiers::command, platform::EventFlags::command},
    {ModifierKeys::option, platform::HotKeyModifiers::option, platform::EventFlags::option},
    {ModifierKeys::control, platform::HotKeyModifiers::control, platform::EventFlags::control},
    {ModifierKeys::shift, platform::HotKeyModifiers::shift, platform::EventFlags::shift}};

// The keys in the encoding of one column of the table, and back.
template <auto Column> auto modifierSetOf(const ModifierKeys& keys) {
    // The column expression is a reference to const; both are stripped to name the enum type and
    // its empty value.
    auto set = std::remove_cvref_t<decltype(kKeyBits[0].*Column)>::none;
    for (const KeyBits& bits : kKeyBits)
        if (keys.contains(bits.key)) set = set | bits.*Column;
    return set;
}

template <auto Column, class Set> ModifierKeys keysOfModifierSet(Set set) {
    ModifierKeys keys;
    // Event flags 0x120000 match command (0x100000) and shift (0x20000), giving rawValue 1 | 8 =
    // 9.
    for (const KeyBits& bits : kKeyBits)
        if (platform::contains(set, bits.*Column)) keys.insert(bits.key);
    return keys;
}
} // namespace

platform::HotKeyModifiers ModifierKeys::carbonFlags() const {
    return modifierSetOf<&KeyBits::hotKey>(*this);
}

ModifierKeys ModifierKeys::fromCarbonFlags(platform::HotKeyModifiers flags) {
    return keysOfModifierSet<&KeyBits::hotKey>(flags);
}

platform::EventFlags ModifierKeys::eventFlags() const {
    return modifierSetOf<&KeyBits::event>(*this);
}

ModifierKeys ModifierKeys::fromEventFlags(platform::EventFlags flags) {
    return keysOfModifierSet<&KeyBits::event>(flags);
}

std::span<const ModifierKeys::Member> ModifierKeys::members() {
    // Static storage keeps the returned span valid after the call; this order is also the order of
    // symbols().
    static constexpr Member kMembers[] = {{control, "control", "Ctrl"},
                                          {option, "option", "Alt"},
                                          {shift, "shift", "Shift"},
                                          {command, "command", "Super"}};
    return kMembers;
}

std::string ModifierKeys::symbols() const {
    std::string out;
    // The "+" goes before each symbol but the first: rawValue 5 gives "Ctrl", then "Ctrl+Super".
    for (const Member& member : members())
        if (contains(member.key)) out += (out.empty() ? "" : "+") + std::string(member.symbol);
    return out;
}

std::string ModifierKeys::symbolsWith(const std::string& key) const {
    const std::string keys = symbols();
    return keys.empty() ? key : keys + "+" + key;
}

} // namespace pierwick
