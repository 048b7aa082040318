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

std::string ModifierKeys::symbols() const {
    std::string out;
    if (contains(control)) out += "\u2303";
    if (contains(option)) out += "\u2325";
    if (contains(shift)) out += "\u21E7";
    if (contains(command)) out += "\u2318";
    return out;
}

} // namespace pierwick
