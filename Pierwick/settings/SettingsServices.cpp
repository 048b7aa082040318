/*
 * Wires the run's platform and app defaults into the contexts that the settings code needs. One
 * function returns a login item's context directly, while the other registers a factory that
 * builds the app icon from the same Services object.
 */
#include "Pierwick/settings/SettingsServices.h"

#include "Pierwick/settings/AppIcon.h"

namespace pierwick {

// Designated initializers must stay in the order the fields are declared in. runLoopFor is
// deliberately passed empty.
LoginItem::Context loginItemContext(Services& services) {
    auto& platform = services.platform();
    return {.workspace = platform.workspace,
            .services = platform.serviceManagement,
            .processes = platform.processes,
            .bundle = platform.bundle,
            .loop = platform.mainLoop,
            .log = platform.log,
            .defaults = services.appDefaults(),
            .runLoopFor = {}};
}

// The factory holds services by reference and reads the platform from it when it runs, so services
// must still exist at that point.
void provideSettingsServices(Services& services) {
    services.provide<AppIcon>([&services] {
        auto& p = services.platform();
        return std::make_unique<AppIcon>(AppIcon::Context{.defaults = services.appDefaults(),
                                                          .store = p.defaults,
                                                          .notifications = p.notifications,
                                                          .workspace = p.workspace,
                                                          .appearance = p.appearance,
                                                          .bundle = p.bundle,
                                                          .loop = p.mainLoop,
                                                          .ownPid = p.processes.ownPid(),
                                                          .log = p.log});
    });
}

} // namespace pierwick
