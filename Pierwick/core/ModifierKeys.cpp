#include "ModifierKeys.h"

#include "Platform/Events.h"

#include <utility>

namespace pierwick {

std::uint32_t ModifierKeys::carbonFlags() const {
    std::uint32_t flags = 0;
    if (contains(command)) flags |= 0x100;
    if (contains(shift)) flags |= 0x200;
    if (contains(option)) flags |= 0x800;
    if (contains(control)) flags |= 0x1000;
    return flags;
}

namespace {
struct EventFlag {
    std::int64_t key;
    std::uint64_t flag;
};
constexpr EventFlag kEventFlags[] = {{ModifierKeys::command, platform::InputEvent::commandFlag},
                                     {ModifierKeys::option, platform::InputEvent::optionFlag},
                                     {ModifierKeys::control, platform::InputEvent::controlFlag},
                                     {ModifierKeys::shift, platform::InputEvent::shiftFlag}};
} // namespace

std::uint64_t ModifierKeys::eventFlags() const {
    std::uint64_t flags = 0;
    for (auto [key, flag] : kEventFlags)
        if (contains(key)) flags |= flag;
    return flags;
}

ModifierKeys ModifierKeys::fromEventFlags(std::uint64_t flags) {
    ModifierKeys keys;
    for (auto [key, flag] : kEventFlags)
        if (flags & flag) keys.insert(key);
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
