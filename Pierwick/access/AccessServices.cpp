/*
 * Registers a factory for each of six shared services, wiring each one to the ports it needs. The
 * permission monitor and hot keys draw on one desktop's ports, the other four on the second's,
 * while the application defaults come from the services object itself. The factories hold what
 * they need to build a service after this function has returned.
 */
#include "Pierwick/access/AccessServices.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/HotkeyCenter.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"

namespace pierwick {

// Both port bundles are taken by value and copied into the factories, so the caller's bundle
// objects may go away, but the ports they name may not.
void provideAccessServices(Services& services, AccessWindowPorts windows, AccessDockPorts dock) {
    UserDefaults& defaults = services.appDefaults();
    // The bundle is captured by copy because the parameter ends with this call. The defaults are
    // captured by reference, which reaches the object behind the local reference and not the local
    // name, so that object must still exist when the factory runs.
    services.provide<AccessibilityMonitor>([&, windows] {
        return std::make_unique<AccessibilityMonitor>(
            AccessibilityMonitor::Context{.trust = windows.accessibilityTrust,
                                          .notifications = windows.notifications,
                                          .workspace = windows.workspace,
                                          .loop = windows.mainLoop,
                                          .log = windows.log,
                                          .defaults = defaults,
                                          .ownPid = windows.processes.ownPid()});
    });
    services.provide<HotkeyCenter>(
        [&, windows] { return std::make_unique<HotkeyCenter>(windows.hotKeys, windows.mainLoop); });
    // The process id comes from the dock desktop's processes, matching the workspace given beside
    // it; mixing the two bundles would compare ids from different desktops.
    services.provide<ScreenRecordingPermission>([&, dock] {
        return std::make_unique<ScreenRecordingPermission>(
            ScreenRecordingPermission::Context{.capture = dock.screenCapture,
                                               .workspace = dock.workspace,
                                               .loop = dock.mainLoop,
                                               .defaults = defaults,
                                               .ownPid = dock.processes.ownPid()});
    });
    services.provide<CalendarPermission>([&, dock] {
        return std::make_unique<CalendarPermission>(CalendarPermission::Context{
            .calendar = dock.calendar, .workspace = dock.workspace, .ownPid = dock.processes.ownPid()});
    });
    services.provide<ShareableContentCache>([&, dock] {
        return std::make_unique<ShareableContentCache>(ShareableContentCache::Context{
            .capture = dock.screenCapture, .loop = dock.mainLoop, .defaults = defaults});
    });
    // This service takes no defaults, only ports of the dock desktop.
    services.provide<WindowThumbnailer>([&, dock] {
        return std::make_unique<WindowThumbnailer>(WindowThumbnailer::Context{.capture = dock.screenCapture,
                                                                              .screens = dock.screens,
                                                                              .workspace = dock.workspace,
                                                                              .loop = dock.mainLoop});
    });
}

} // namespace pierwick
