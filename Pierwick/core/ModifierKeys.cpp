#include "ModifierKeys.h"

#include "Platform/Events.h"

namespace pierwick {

ModifierKeys ModifierKeys::fromEventFlags(std::uint64_t flags) {
    using platform::InputEvent;
    ModifierKeys keys;
    if (flags & InputEvent::commandFlag) keys.insert(command);
    if (flags & InputEvent::optionFlag) keys.insert(option);
    if (flags & InputEvent::controlFlag) keys.insert(control);
    if (flags & InputEvent::shiftFlag) keys.insert(shift);
    return keys;
}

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
constexpr EventFlag kEventFlags[] = {{ModifierKeys::command, 0x100000},
                                     {ModifierKeys::option, 0x80000},
                                     {ModifierKeys::control, 0x40000},
                                     {ModifierKeys::shift, 0x20000}};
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
    std::string out;
    if (contains(control)) out += "\u2303";
    if (contains(option)) out += "\u2325";
    if (contains(shift)) out += "\u21E7";
    if (contains(command)) out += "\u2318";
    return out;
}

} // namespace pierwick
