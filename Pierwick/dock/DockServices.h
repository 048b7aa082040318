#pragma once
// The shared services of the Dock features, offered to a run.

#include "Pierwick/core/Services.h"

namespace pierwick {

// The calendar service over `dock`, the desktop of the Dock's applications (it must outlive `services`).
void provideDockServices(Services& services, platform::Platform& dock);

} // namespace pierwick
