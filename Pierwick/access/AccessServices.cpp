#include "Pierwick/access/AccessServices.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/HotkeyCenter.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"

namespace pierwick {

void provideAccessServices(Services& services, AccessWindowPorts windows, AccessDockPorts dock) {
    UserDefaults& defaults = services.appDefaults();
    services.provide<AccessibilityMonitor>([&, windows] {
        return std::make_unique<AccessibilityMonitor>(AccessibilityMonitor::Context{
            windows.accessibilityTrust, windows.notifications, windows.workspace, windows.mainLoop, windows.log,
            defaults, windows.processes.ownPid()});
    });
    services.provide<HotkeyCenter>(
        [&, windows] { return std::make_unique<HotkeyCenter>(windows.hotKeys, windows.mainLoop); });
    services.provide<ScreenRecordingPermission>([&, dock] {
        return std::make_unique<ScreenRecordingPermission>(ScreenRecordingPermission::Context{
            dock.screenCapture, dock.workspace, dock.mainLoop, defaults, dock.processes.ownPid()});
    });
    services.provide<CalendarPermission>([&, dock] {
        return std::make_unique<CalendarPermission>(
            CalendarPermission::Context{dock.calendar, dock.workspace, dock.processes.ownPid()});
    });
    services.provide<ShareableContentCache>([&, dock] {
        return std::make_unique<ShareableContentCache>(
            ShareableContentCache::Context{dock.screenCapture, dock.mainLoop, defaults});
    });
    services.provide<WindowThumbnailer>([&, dock] {
        return std::make_unique<WindowThumbnailer>(
            WindowThumbnailer::Context{dock.screenCapture, dock.screens, dock.workspace, dock.mainLoop});
    });
}

} // namespace pierwick
