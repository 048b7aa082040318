#include "Pierwick/settings/SettingsServices.h"

#include "Pierwick/settings/AppIcon.h"

namespace pierwick {

void provideSettingsServices(Services& services) {
    services.provide<AppIcon>([&services] {
        auto& p = services.platform();
        return std::make_unique<AppIcon>(AppIcon::Context{services.appDefaults(), p.defaults, p.notifications,
                                                          p.workspace, p.appearance, p.bundle, p.mainLoop,
                                                          p.processes.ownPid(), p.log});
    });
}

} // namespace pierwick
