#pragma once
// The shared services over other applications' windows, offered to a run.

#include "Pierwick/core/Services.h"

#include "Platform/Ports.h"

namespace pierwick {

// The Accessibility permission and hot keys live on `windows`, the desktop whose windows the app
// moves; Screen Recording, Calendar, shareable content and window pictures on `dock`, the desktop
// whose windows the Dock previews show. The ports of both must outlive `services`.
using AccessWindowPorts =
    platform::Ports<platform::MainLoop, platform::Log, platform::DistributedNotifications,
                    platform::Processes, platform::Workspace, platform::AccessibilityTrust,
                    platform::HotKeys>;
using AccessDockPorts = platform::Ports<platform::MainLoop, platform::Processes, platform::Workspace,
                                        platform::Screens, platform::ScreenCapture, platform::Calendar>;
void provideAccessServices(Services& services, AccessWindowPorts windows, AccessDockPorts dock);

} // namespace pierwick
