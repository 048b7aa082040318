/*
 * Collects the Dock, window and, where available, menu-bar parts into one ControlledFeatures, then
 * hands it to a new AppController that the services own. The callbacks stored on the way look
 * things up when they run, so they see the state of that moment.
 */
#include "Pierwick/app/AppFeatures.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/app/AppController.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/guide/OnboardingWindowController.h"
#include "Pierwick/menubar/MenuBarAssembly.h"
#include "Pierwick/menubar/MenuBarServices.h"
#include "Pierwick/menus/MenuContent.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/updates/Updater.h"

namespace pierwick {

// The argument is moved into c_ first, so dock_ and windows_ read c_ and not the emptied
// parameter; this relies on c_ being declared before them.
AppFeatures::AppFeatures(Context context)
    : c_(std::move(context)), dock_(c_.dock), windows_(c_.windows, c_.services) {}

void AppFeatures::makeController() {
    Services& services = c_.services;
    ControlledFeatures features;
    dock_.addTo(features);
    windows_.addTo(features);
    // The app itself, its menu-bar management and its feature controller run on the app's own
    // platform: the window features' desktop with the app's own workspace.
    platform::Platform& app = c_.app;
    // Where the services hold no MenuBarServices, the controller is made without the menu-bar
    // features.
    if (services.find<MenuBarServices>())
        addMenuBarFeatures(features, services, app, [this] {
            // Builds the menu afresh at each call. It captures this, so the AppFeatures must live
            // as long as the callback can be called.
            Services& s = c_.services;
            return MenuContent::entries(MenuItems({.preferences = s.preferences(),
                                                   .accessibility = s.get<AccessibilityMonitor>(),
                                                   .updater = s.get<Updater>(),
                                                   .openSettings = c_.openSettings,
                                                   .quit = c_.quit})
                                            .build());
        });
    features.makeOnboarding = [] { return std::make_shared<OnboardingWindowController>(); };
    auto& screenRecording = services.get<ScreenRecordingPermission>();
    // Asks at each call, so a permission granted later is noticed; every status other than granted
    // counts as no.
    features.screenRecordingGranted = [&screenRecording] {
        return screenRecording.status() == ScreenRecordingPermission::Status::granted;
    };
    // Comes last because features is moved away here; once adopted, the controller can be found
    // through the services.
    services.adopt(std::make_unique<AppController>(
        AppController::Context{.platform = app,
                               .preferences = services.preferences(),
                               .accessibility = services.get<AccessibilityMonitor>(),
                               .accent = services.get<Accent>(),
                               .appIcon = services.get<AppIcon>()},
        std::move(features)));
}

} // namespace pierwick
