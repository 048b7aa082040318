/*
 * Hands the registry a factory that builds the calendar service from its own copy of the ports.
 */
#include "Pierwick/dock/DockServices.h"

#include "Pierwick/dock/CalendarService.h"

namespace pierwick {

void provideDockServices(Services& services, platform::Ports<platform::MainLoop, platform::Calendar> dock) {
    services.provide<CalendarService>(
        [dock] { return std::make_unique<CalendarService>(dock.calendar, dock.mainLoop); });
}

} // namespace pierwick
