/*
 * Fills one service container group by group; windows and dock come as separate platforms, so each
 * group is given the one it works on and access gets both. The update framework factory is moved
 * on to the update services alone.
 */
#include "Pierwick/app/SharedServices.h"

#include "Pierwick/access/AccessServices.h"
#include "Pierwick/dock/DockServices.h"
#include "Pierwick/settings/SettingsServices.h"
#include "Pierwick/ui/UiServices.h"
#include "Pierwick/updates/UpdateServices.h"
#include "Pierwick/windows/WindowServices.h"

namespace pierwick {

void provideSharedServices(Services& services, platform::Platform& windows, platform::Platform& dock,
                           UpdateFramework::Factory updateFramework) {
    provideAccessServices(services, windows, dock);
    provideUiServices(services);
    provideUpdateServices(services, std::move(updateFramework));
    provideDockServices(services, dock);
    provideWindowServices(services, windows);
    provideSettingsServices(services);
}

} // namespace pierwick
