/*
 * Registers how to make the Updater from the run's bundle, preferences and main loop; `services`
 * is captured by reference and must outlive the callback.
 */
#include "Pierwick/updates/UpdateServices.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/updates/Updater.h"

namespace pierwick {

void provideUpdateServices(Services& services, UpdateFramework::Factory framework) {
    services.provide<Updater>([&services, framework = std::move(framework)] {
        auto& p = services.platform();
        return std::make_unique<Updater>(p.bundle, services.preferences(), p.mainLoop, framework);
    });
}

} // namespace pierwick
