#pragma once
// Menu-bar management of one run: its services, and the hider and restore features the controller
// starts and stops.

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Services.h"

#include "Platform/FileAccess.h"
#include "Platform/Ports.h"

#include <functional>
#include <vector>

namespace pierwick {

// What the menu-bar services reach, and what the hider does.
using MenuBarServicePorts =
    platform::Ports<platform::MainLoop, platform::Log, platform::SerialQueues, platform::Bundle,
                    platform::Processes, platform::ContainerPreferences, platform::Workspace,
                    platform::Accessibility>;
using MenuBarFeaturePorts = platform::Ports<platform::MainLoop, platform::Workspace, platform::Screens,
                                            platform::Events, platform::StatusBar>;

// Offers MenuBarServices over `platform` and `files` (both must outlive `services`), with the
// backups in `backupFolder`; `beep` sounds the system's alert.
void provideMenuBarServices(Services& services, MenuBarServicePorts platform, platform::FileAccess& files,
                            std::string backupFolder, std::function<void()> beep);

// Adds the hider toggle item and the restore to `features`; `makeMenu` gives the app's menu of the
// moment for the toggle item's context menu.
void addMenuBarFeatures(ControlledFeatures& features, Services& services, MenuBarFeaturePorts platform,
                        std::function<std::vector<platform::StatusMenuEntry>()> makeMenu);

} // namespace pierwick
