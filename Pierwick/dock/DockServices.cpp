#include "Pierwick/dock/DockServices.h"

#include "Pierwick/dock/CalendarService.h"

namespace pierwick {

void provideDockServices(Services& services, platform::Platform& dock) {
    services.provide<CalendarService>([&dock] { return std::make_unique<CalendarService>(dock.calendar, dock.mainLoop); });
}

} // namespace pierwick
