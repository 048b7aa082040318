#pragma once
// The shared services of window management, offered to a run.

#include "Pierwick/core/Services.h"

#include "Platform/Ports.h"

namespace pierwick {

// What the animator, the snap shortcuts and the tiling monitor reach of the desktop.
using WindowServicePorts =
    platform::Ports<platform::MainLoop, platform::Log, platform::SerialQueues, platform::Defaults,
                    platform::Events, platform::KeyboardLayout, platform::Screens, platform::Accessibility,
                    platform::AccessibilityTrust, platform::WindowServer, platform::Workspace,
                    platform::Sound>;

// The window animator with its write queue, the snap shortcuts and the system tiling monitor, over
// `windows`, the desktop whose windows the app moves (its ports must outlive `services`).
void provideWindowServices(Services& services, WindowServicePorts windows);

} // namespace pierwick
