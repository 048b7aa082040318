#pragma once
// The shared menu-bar state: which other applications' items are shown, in the overflow or hidden.

#include "Platform/ContainerPreferences.h"
#include "Platform/Processes.h"

namespace pierwick {

class MenuBarVisibility {
public:
    static constexpr const char* kRestoreNotification = "com.quillmoor.pierwick.restoreMenuBar";
    static constexpr const char* kOverflowAppsKey = "menuBar.overflowApps";
    static constexpr const char* kHiddenAppsKey = "menuBar.hiddenApps";

    // Menu-bar management needs system 27 or later and the container-preference functions.
    static bool isSupported(const platform::Processes& processes, const platform::ContainerPreferences& prefs) {
        return processes.systemMajorVersion() >= 27 && prefs.functionsFound();
    }
};

} // namespace pierwick
