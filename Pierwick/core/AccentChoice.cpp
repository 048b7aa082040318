/*
 * Turns an accent choice into its display name and its fixed colour.
 */
#include "Pierwick/core/AccentChoice.h"

namespace pierwick::Accents {

std::string displayName(AccentChoice c) {
    std::string s(rawValue(c));
    // Relies on every stored name starting with a lowercase ASCII letter: 'b' is 98, and 98 - 97 +
    // 65 is 'B'.
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::optional<std::uint32_t> color(AccentChoice c) {
    switch (c) {
    case AccentChoice::system:
        return std::nullopt;
    case AccentChoice::blue:
        return 0x007AFF;
    case AccentChoice::purple:
        return 0xAF52DE;
    case AccentChoice::pink:
        return 0xFF2D55;
    case AccentChoice::red:
        return 0xFF3B30;
    case AccentChoice::orange:
        return 0xFF9500;
    case AccentChoice::yellow:
        return 0xFFCC00;
    case AccentChoice::green:
        return 0x28CD41;
    case AccentChoice::graphite:
        return 0x8E8E93;
    }
    // Only a value outside the named choices gets here.
    return std::nullopt;
}

} // namespace pierwick::Accents
