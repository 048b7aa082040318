#include "Pierwick/core/AppIconOption.h"

namespace pierwick::AppIcons {

std::string displayName(AppIconOption o) {
    // rise stands for the bundle's own icon, whose pictures are named Razo.
    if (o == AppIconOption::rise) return "Razo";
    std::string s(rawValue(o));
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

} // namespace pierwick::AppIcons
