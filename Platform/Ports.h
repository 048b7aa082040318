#pragma once
// The ports one part of the app uses, and no others. A feature names them in its context
// (`Ports<Events, Screens> platform;`) and reaches each by the name it has in `Platform`
// (`platform.events`); a port it did not name is not there to reach. The composition root hands
// over its `Platform`, a test its ports one by one, and a larger set gives a smaller one.

#include "Platform.h"

namespace pierwick::platform {

// One port under its name in `Platform`.
template <class Port> struct NamedPort;

#define PIERWICK_NAMED_PORT(Port, name)                                                                      \
    template <> struct NamedPort<Port> {                                                                     \
        Port& name;                                                                                          \
        static Port& in(const Platform& platform) { return platform.name; }                                  \
    };

PIERWICK_NAMED_PORT(MainLoop, mainLoop)
PIERWICK_NAMED_PORT(Defaults, defaults)
PIERWICK_NAMED_PORT(DistributedNotifications, notifications)
PIERWICK_NAMED_PORT(Log, log)
PIERWICK_NAMED_PORT(Bundle, bundle)
PIERWICK_NAMED_PORT(Processes, processes)
PIERWICK_NAMED_PORT(ContainerPreferences, containerPreferences)
PIERWICK_NAMED_PORT(Workspace, workspace)
PIERWICK_NAMED_PORT(Screens, screens)
PIERWICK_NAMED_PORT(Accessibility, accessibility)
PIERWICK_NAMED_PORT(WindowServer, windowServer)
PIERWICK_NAMED_PORT(ScreenCapture, screenCapture)
PIERWICK_NAMED_PORT(Calendar, calendar)
PIERWICK_NAMED_PORT(HotKeys, hotKeys)
PIERWICK_NAMED_PORT(KeyboardLayout, keyboardLayout)
PIERWICK_NAMED_PORT(AccessibilityTrust, accessibilityTrust)
PIERWICK_NAMED_PORT(Events, events)
PIERWICK_NAMED_PORT(ServiceManagement, serviceManagement)
PIERWICK_NAMED_PORT(StatusBar, statusBar)
PIERWICK_NAMED_PORT(Appearance, appearance)
PIERWICK_NAMED_PORT(Pasteboard, pasteboard)
PIERWICK_NAMED_PORT(Sound, sound)
PIERWICK_NAMED_PORT(DockControl, dockControl)
PIERWICK_NAMED_PORT(SerialQueues, serialQueues)

#undef PIERWICK_NAMED_PORT

template <class... Port> struct Ports : NamedPort<Port>... {
    // Implicit, so that whoever holds the whole platform hands it over where a part asks for its ports.
    Ports(const Platform& platform) : NamedPort<Port>{NamedPort<Port>::in(platform)}... {}
    Ports(Port&... ports) : NamedPort<Port>{ports}... {}
    template <class... Other>
    Ports(const Ports<Other...>& other) : NamedPort<Port>{static_cast<const NamedPort<Port>&>(other)}... {}
};

} // namespace pierwick::platform
