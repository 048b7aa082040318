#pragma once
// Menu-bar management of one run: its services, and the hider and restore features the controller
// starts and stops.

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Services.h"

#include "Platform/FileAccess.h"

#include <functional>
#include <vector>

namespace pierwick {

// Offers MenuBarServices over `platform` and `files` (both must outlive `services`), with the
// backups in `backupFolder`; `beep` sounds the system's alert.
void provideMenuBarServices(Services& services, platform::Platform& platform, platform::FileAccess& files,
                            std::string backupFolder, std::function<void()> beep);

// Adds the hider toggle item and the restore to `features`; `makeMenu` gives the app's menu of the
// moment for the toggle item's context menu.
void addMenuBarFeatures(ControlledFeatures& features, Services& services, platform::Platform& platform,
                        std::function<std::vector<platform::StatusMenuEntry>()> makeMenu);

} // namespace pierwick
