#include "ModifierKeys.h"

#include <utility>

namespace pierwick {

namespace {
// Each key with its bit in the hot-key service's mask and in input events' flags.
struct KeyBits {
    std::int64_t key;
    platform::HotKeyModifiers hotKey;
    platform::EventFlags event;
};
constexpr KeyBits kKeyBits[] = {
    {ModifierKeys::command, platform::HotKeyModifiers::command, platform::EventFlags::command},
    {ModifierKeys::option, platform::HotKeyModifiers::option, platform::EventFlags::option},
    {ModifierKeys::control, platform::HotKeyModifiers::control, platform::EventFlags::control},
    {ModifierKeys::shift, platform::HotKeyModifiers::shift, platform::EventFlags::shift}};
} // namespace

platform::HotKeyModifiers ModifierKeys::carbonFlags() const {
    auto flags = platform::HotKeyModifiers::none;
    for (auto [key, hotKey, event] : kKeyBits)
        if (contains(key)) flags = flags | hotKey;
    return flags;
}

ModifierKeys ModifierKeys::fromCarbonFlags(platform::HotKeyModifiers flags) {
    ModifierKeys keys;
    for (auto [key, hotKey, event] : kKeyBits)
        if (platform::contains(flags, hotKey)) keys.insert(key);
    return keys;
}

platform::EventFlags ModifierKeys::eventFlags() const {
    auto flags = platform::EventFlags::none;
    for (auto [key, hotKey, event] : kKeyBits)
        if (contains(key)) flags = flags | event;
    return flags;
}

ModifierKeys ModifierKeys::fromEventFlags(platform::EventFlags flags) {
    ModifierKeys keys;
    for (auto [key, hotKey, event] : kKeyBits)
        if (platform::contains(flags, event)) keys.insert(key);
    return keys;
}

std::string ModifierKeys::symbols() const {
    static constexpr std::pair<std::int64_t, const char*> kNames[] = {
        {control, "Ctrl"}, {option, "Alt"}, {shift, "Shift"}, {command, "Super"}};
    std::string out;
    for (auto [member, name] : kNames)
        if (contains(member)) out += (out.empty() ? "" : "+") + std::string(name);
    return out;
}

std::string ModifierKeys::symbolsWith(const std::string& key) const {
    const std::string keys = symbols();
    return keys.empty() ? key : keys + "+" + key;
}

} // namespace pierwick
