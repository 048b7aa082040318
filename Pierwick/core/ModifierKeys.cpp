#include "ModifierKeys.h"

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
