#pragma once
// Every folder's shared services, offered to one run.

#include "Pierwick/core/Services.h"
#include "Pierwick/updates/UpdateFramework.h"

namespace pierwick {

// `windows` is the desktop whose windows the app moves, `dock` the one whose windows the Dock
// previews show (the same one in tests); both must outlive `services`. Without an update framework
// the update service is unconfigured.
void provideSharedServices(Services& services, platform::Platform& windows, platform::Platform& dock,
                           UpdateFramework::Factory updateFramework = {});

} // namespace pierwick
