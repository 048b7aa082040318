/*
 * Reads the stored icon choice, falling back to rise for whatever it can't match to an option.
 */
#include "Pierwick/core/AppIconChoice.h"

namespace pierwick::AppIcons {

AppIconOption current(const UserDefaults& defaults) {
    auto v = defaults.storedObject(kKey);
    if (!v || !v->isString()) return AppIconOption::rise;
    return fromRaw<AppIconOption>(*v->asString()).value_or(AppIconOption::rise);
}

} // namespace pierwick::AppIcons
