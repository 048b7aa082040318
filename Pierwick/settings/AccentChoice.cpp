/*
 * Capitalises a choice's raw name for display, "system" to "System"; the name must start with a
 * lowercase ASCII letter.
 */
#include "AccentChoice.h"

namespace pierwick::Accents {

std::string displayName(AccentChoice c) {
    std::string s(rawValue(c));
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

} // namespace pierwick::Accents
