#pragma once
// The shared services of the settings pages, offered to a run.

#include "Pierwick/core/Services.h"

namespace pierwick {

// The app icon, over the run's own platform.
void provideSettingsServices(Services& services);

} // namespace pierwick
