#pragma once
// Reading the stored application-icon choice.

#include "Pierwick/core/AppIconOption.h"
#include "Pierwick/core/UserDefaults.h"

namespace pierwick::AppIcons {

// The option whose raw value is stored under "appIcon"; absent, non-text or unknown gives rise.
AppIconOption current(const UserDefaults& defaults);

} // namespace pierwick::AppIcons
