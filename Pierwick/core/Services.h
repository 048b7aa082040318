#pragma once
// The long-lived shared services of one run. The composition root owns the one Services object;
// T::shared() returns T of the current one. Services are made on first use and kept until it ends.

#include "Platform/Platform.h"
#include "UpdateFramework.h"
#include "UserDefaults.h"

#include <memory>

namespace pierwick {

class Preferences;
class Accent;
class ScreenRecordingPermission;
class CalendarPermission;
class CalendarService;
class ShareableContentCache;
class WindowThumbnailer;
class HotkeyCenter;
class AccessibilityMonitor;
class AppIcon;
class AppController;
class Updater;
class WindowAnimator;
struct MenuBarServices;
class SnapShortcuts;
class SystemTiling;

class Services {
public:
    explicit Services(platform::Platform& platform);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The Services of this run; there must be one.
    static Services& current();
    static bool exists();

    platform::Platform& platform() { return platform_; }
    UserDefaults& appDefaults() { return appDefaults_; }
    Preferences& preferences();
    Accent& accent();
    ScreenRecordingPermission& screenRecordingPermission();
    CalendarPermission& calendarPermission();
    CalendarService& calendarService();
    ShareableContentCache& shareableContentCache();
    WindowThumbnailer& windowThumbnailer();
    HotkeyCenter& hotkeyCenter();
    AccessibilityMonitor& accessibilityMonitor();
    AppIcon& appIcon();
    // The feature controller, made by the composition root (it needs the features) and kept here.
    AppController& appController();
    void setAppController(std::unique_ptr<AppController> controller);
    Updater& updater();
    WindowAnimator& windowAnimator();
    SnapShortcuts& snapShortcuts();
    SystemTiling& systemTiling();
    // How the update service makes its framework; set by the app before the first updater() call.
    // Without one the update service is unconfigured.
    void setUpdateFramework(UpdateFramework::Factory factory) { updateFramework_ = std::move(factory); }
    // Menu-bar management of this run, owned by the composition root; null where there is none.
    MenuBarServices* menuBar() const { return menuBar_; }
    void setMenuBar(MenuBarServices* menuBar) { menuBar_ = menuBar; }

private:
    platform::Platform& platform_;
    UserDefaults appDefaults_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<Accent> accent_;
    std::unique_ptr<ScreenRecordingPermission> screenRecordingPermission_;
    std::unique_ptr<CalendarPermission> calendarPermission_;
    std::unique_ptr<CalendarService> calendarService_;
    std::unique_ptr<ShareableContentCache> shareableContentCache_;
    std::unique_ptr<WindowThumbnailer> windowThumbnailer_;
    std::unique_ptr<HotkeyCenter> hotkeyCenter_;
    std::unique_ptr<AccessibilityMonitor> accessibilityMonitor_;
    std::unique_ptr<AppIcon> appIcon_;
    std::unique_ptr<AppController> appController_;
    UpdateFramework::Factory updateFramework_;
    MenuBarServices* menuBar_ = nullptr;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<platform::SerialQueue> windowAnimationQueue_;
    std::unique_ptr<WindowAnimator> windowAnimator_;
    std::unique_ptr<SnapShortcuts> snapShortcuts_;
    std::unique_ptr<SystemTiling> systemTiling_;
};

} // namespace pierwick
