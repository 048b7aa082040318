#include "Services.h"

#include "AccessibilityMonitor.h"
#include "AppController.h"
#include "Preferences.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/settings/Accent.h"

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
    appIcon_.reset();
    accessibilityMonitor_.reset();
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
                                                              platform_.processes.ownPid()});
    return *appIcon_;
}

AppController& Services::appController() {
    assert(appController_ && "the feature controller is made by the composition root");
    return *appController_;
}

void Services::setAppController(std::unique_ptr<AppController> controller) { appController_ = std::move(controller); }

} // namespace pierwick

