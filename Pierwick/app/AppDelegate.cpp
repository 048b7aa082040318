/*
 * Runs the launch, quit and re-open steps in a fixed order; an empty callback is skipped, except
 * createController, which is called unchecked.
 */
#include "Pierwick/app/AppDelegate.h"

#include "Pierwick/app/AppController.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/settings/AppIcon.h"

namespace pierwick {

void AppDelegate::applicationDidFinishLaunching() {
    auto& services = c_.services;
    if (c_.restoreLeftoverAutoHide) c_.restoreLeftoverAutoHide();
    if (c_.createUpdater) c_.createUpdater();
    Preferences& prefs = services.preferences();
    AppController::applyActivationPolicy(services.platform().workspace, prefs.showsDockIcon.get());
    services.get<AppIcon>().apply(services.get<AppIcon>().current());
    // Has to precede start(), because this callback is what puts the AppController into the
    // services.
    c_.createController();
    services.get<AppController>().start();
    if (!prefs.hasCompletedOnboarding.get()) services.get<AppController>().showOnboarding();
}

void AppDelegate::applicationWillTerminate() {
    if (c_.restoreLeftoverAutoHide) c_.restoreLeftoverAutoHide();
    auto& defaults = c_.services.appDefaults();
    // Marks the quit as clean; synchronize follows at once because the process is about to end.
    defaults.set(LoginItem::kRunningKey, platform::Value(false));
    defaults.synchronize();
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    if (c_.openSettings) c_.openSettings();
    return true;
}

} // namespace pierwick
