#pragma once
// The shared services of the settings pages, offered to a run.

#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Services.h"

namespace pierwick {

// The app icon, over the run's own platform.
void provideSettingsServices(Services& services);

// A login item over the run's own platform, as the pages that show the start options make theirs.
LoginItem::Context loginItemContext(Services& services);

} // namespace pierwick
