#pragma once
// The shared services of window management, offered to a run.

#include "Pierwick/core/Services.h"

namespace pierwick {

// The window animator with its write queue, the snap shortcuts and the system tiling monitor, over
// `windows`, the desktop whose windows the app moves (it must outlive `services`).
void provideWindowServices(Services& services, platform::Platform& windows);

} // namespace pierwick
