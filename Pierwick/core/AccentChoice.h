#pragma once
// The accent colour choice, stored by name under "accentColor".

#include "Pierwick/core/TextEnum.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pierwick {

enum class AccentChoice { system, blue, purple, pink, red, orange, yellow, green, graphite };

template <> struct EnumNames<AccentChoice> {
    static constexpr std::array<std::string_view, 9> names = {"system", "blue",   "purple", "pink",    "red",
                                                              "orange", "yellow", "green",  "graphite"};
};

namespace Accents {
inline constexpr const char* kKey = "accentColor";
// "System" for system; otherwise the stored value with its first letter capitalised.
std::string displayName(AccentChoice c);
// The platform's standard colour of the choice as 0xRRGGBB; none for system (the system accent applies).
std::optional<std::uint32_t> color(AccentChoice c);
} // namespace Accents

} // namespace pierwick
