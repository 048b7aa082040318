#include "ModifierKeys.h"

#include "Platform/Events.h"

#include <utility>

namespace pierwick {

namespace {
// Each key with its bit in the hot-key service's mask and in input events' flags.
struct KeyBits {
    std::int64_t key;
    platform::HotKeyModifiers hotKey;
    std::uint64_t event;
};
constexpr KeyBits kKeyBits[] = {
    {ModifierKeys::command, platform::HotKeyModifiers::command, platform::InputEvent::commandFlag},
    {ModifierKeys::option, platform::HotKeyModifiers::option, platform::InputEvent::optionFlag},
    {ModifierKeys::control, platform::HotKeyModifiers::control, platform::InputEvent::controlFlag},
    {ModifierKeys::shift, platform::HotKeyModifiers::shift, platform::InputEvent::shiftFlag}};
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

std::uint64_t ModifierKeys::eventFlags() const {
    std::uint64_t flags = 0;
    for (auto [key, hotKey, event] : kKeyBits)
        if (contains(key)) flags |= event;
    return flags;
}

ModifierKeys ModifierKeys::fromEventFlags(std::uint64_t flags) {
    ModifierKeys keys;
    for (auto [key, hotKey, event] : kKeyBits)
        if (flags & event) keys.insert(key);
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
