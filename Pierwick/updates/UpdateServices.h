#pragma once
// The update service, offered to a run.

#include "Pierwick/core/Services.h"
#include "Pierwick/updates/UpdateFramework.h"

namespace pierwick {

// The updater over `framework`; without one the update service is unconfigured.
void provideUpdateServices(Services& services, UpdateFramework::Factory framework);

} // namespace pierwick
