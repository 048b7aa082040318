#pragma once
// The shared services of the Dock features, offered to a run.

#include "Pierwick/core/Services.h"

#include "Platform/Ports.h"

namespace pierwick {

// The calendar service over `dock`, the desktop of the Dock's applications (its ports must outlive
// `services`).
void provideDockServices(Services& services, platform::Ports<platform::MainLoop, platform::Calendar> dock);

} // namespace pierwick
