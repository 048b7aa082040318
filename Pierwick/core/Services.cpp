#include "Services.h"

#include "AccessibilityMonitor.h"
#include "AppController.h"
#include "Preferences.h"
#include "CalendarPermission.h"
#include "Pierwick/dock/CalendarService.h"
#include "HotkeyCenter.h"
#include "ScreenRecordingPermission.h"
#include "ShareableContentCache.h"
#include "WindowThumbnailer.h"
#include "Pierwick/settings/AppIcon.h"
#include "Updater.h"
#include "Pierwick/settings/Accent.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/SystemTiling.h"
#include "Pierwick/windows/WindowAnimator.h"

#include <cassert>

namespace pierwick {

namespace {
Services* g_current = nullptr;
}

Services::Services(platform::Platform& platform) : platform_(platform), appDefaults_(platform.defaults) {
    assert(!g_current && "one Services at a time");
    g_current = this;
}

Services::~Services() {
    // Later services may use earlier ones while they go: release in reverse order of creation.
    appController_.reset();
    systemTiling_.reset();
    snapShortcuts_.reset();
    windowAnimator_.reset();
    windowAnimationQueue_.reset();
    appIcon_.reset();
    accessibilityMonitor_.reset();
    updater_.reset();
    hotkeyCenter_.reset();
    windowThumbnailer_.reset();
    shareableContentCache_.reset();
    calendarPermission_.reset();
    screenRecordingPermission_.reset();
    accent_.reset();
    preferences_.reset();
    g_current = nullptr;
}

Services& Services::current() {
    assert(g_current && "no Services");
    return *g_current;
}

bool Services::exists() { return g_current != nullptr; }

Preferences& Services::preferences() {
    if (!preferences_) preferences_ = std::make_unique<Preferences>(appDefaults_);
    return *preferences_;
}

Accent& Services::accent() {
    // The store registers accentColor's default, so make it first.
    preferences();
    if (!accent_) accent_ = std::make_unique<Accent>(appDefaults_);
    return *accent_;
}

ScreenRecordingPermission& Services::screenRecordingPermission() {
    if (!screenRecordingPermission_)
        screenRecordingPermission_ = std::make_unique<ScreenRecordingPermission>(ScreenRecordingPermission::Context{
            platform_.screenCapture, platform_.workspace, platform_.mainLoop, appDefaults_, platform_.processes.ownPid()});
    return *screenRecordingPermission_;
}

CalendarPermission& Services::calendarPermission() {
    if (!calendarPermission_)
        calendarPermission_ = std::make_unique<CalendarPermission>(
            CalendarPermission::Context{platform_.calendar, platform_.workspace, platform_.processes.ownPid()});
    return *calendarPermission_;
}

CalendarService& Services::calendarService() {
    if (!calendarService_) calendarService_ = std::make_unique<CalendarService>(platform_.calendar, platform_.mainLoop);
    return *calendarService_;
}

ShareableContentCache& Services::shareableContentCache() {
    if (!shareableContentCache_)
        shareableContentCache_ = std::make_unique<ShareableContentCache>(
            ShareableContentCache::Context{platform_.screenCapture, platform_.mainLoop, appDefaults_});
    return *shareableContentCache_;
}

WindowThumbnailer& Services::windowThumbnailer() {
    if (!windowThumbnailer_)
        windowThumbnailer_ = std::make_unique<WindowThumbnailer>(WindowThumbnailer::Context{
            platform_.screenCapture, platform_.screens, platform_.workspace, platform_.mainLoop});
    return *windowThumbnailer_;
}

HotkeyCenter& Services::hotkeyCenter() {
    if (!hotkeyCenter_) hotkeyCenter_ = std::make_unique<HotkeyCenter>(platform_.hotKeys, platform_.mainLoop);
    return *hotkeyCenter_;
}

Updater& Services::updater() {
    if (!updater_) updater_ = std::make_unique<Updater>(platform_.bundle, preferences(), platform_.mainLoop, updateFramework_);
    return *updater_;
}

AccessibilityMonitor& Services::accessibilityMonitor() {
    if (!accessibilityMonitor_)
        accessibilityMonitor_ = std::make_unique<AccessibilityMonitor>(AccessibilityMonitor::Context{
            platform_.accessibilityTrust, platform_.notifications, platform_.workspace, platform_.mainLoop,
            platform_.log, appDefaults_, platform_.processes.ownPid()});
    return *accessibilityMonitor_;
}

AppIcon& Services::appIcon() {
    if (!appIcon_)
        appIcon_ = std::make_unique<AppIcon>(AppIcon::Context{appDefaults_, platform_.defaults, platform_.notifications,
                                                              platform_.workspace, platform_.appearance,
                                                              platform_.bundle, platform_.mainLoop,
                                                              platform_.processes.ownPid(), platform_.log});
    return *appIcon_;
}

AppController& Services::appController() {
    assert(appController_ && "the feature controller is made by the composition root");
    return *appController_;
}

void Services::setAppController(std::unique_ptr<AppController> controller) { appController_ = std::move(controller); }

WindowAnimator& Services::windowAnimator() {
    if (!windowAnimator_) {
        windowAnimationQueue_ = platform_.serialQueues.make(WindowAnimator::kQueueLabel);
        windowAnimator_ = std::make_unique<WindowAnimator>(WindowAnimator::Context{
            platform_.accessibility, platform_.screens, platform_.mainLoop, *windowAnimationQueue_});
    }
    return *windowAnimator_;
}

SnapShortcuts& Services::snapShortcuts() {
    if (!snapShortcuts_)
        snapShortcuts_ = std::make_unique<SnapShortcuts>(
            SnapShortcuts::Context{platform_, preferences(), windowAnimator()});
    return *snapShortcuts_;
}

SystemTiling& Services::systemTiling() {
    if (!systemTiling_)
        systemTiling_ = std::make_unique<SystemTiling>(
            SystemTiling::Context{platform_.defaults, platform_.mainLoop, platform_.workspace});
    return *systemTiling_;
}

} // namespace pierwick
