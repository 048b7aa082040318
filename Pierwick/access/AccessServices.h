#pragma once
// The shared services over other applications' windows, offered to a run.

#include "Pierwick/core/Services.h"

namespace pierwick {

// The Accessibility permission and hot keys live on `windows`, the desktop whose windows the app
// moves; Screen Recording, Calendar, shareable content and window pictures on `dock`, the desktop
// whose windows the Dock previews show. Both must outlive `services`.
void provideAccessServices(Services& services, platform::Platform& windows, platform::Platform& dock);

} // namespace pierwick
