#include "Pierwick/app/AppDesktop.h"

#include "Pierwick/core/Logger.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Platform/Host/HostLaunchd.h"

#include <QApplication>

namespace pierwick {

AppDesktop::AppDesktop()
    : bundle(host::HostBundle::startedExecutablePath()), log("Pierwick"),
      store(host::HostDefaults::defaultFolder(),
            [this](const std::string& message) { Logger(log, "settings").error("%{public}s", {message}); }),
      notifications(&loop), workspace(processes, bundle, notifications, loop),
      serviceManagement(bundle, host::HostLaunchd::defaultFolder()),
      statusBar([](const std::string& symbol) {
          return SystemSymbol::icon(QString::fromStdString(symbol), QApplication::palette(), 16);
      }),
      http(loop),
      fileViewer([this](const std::string& url) { workspace.openURL(url); }), desktop(loop), trust(desktop, notifications),
      events(desktop), serialQueues(loop), dockWorkspace(desktop, processes.ownPid()), playerNotifications(loop),
      players(desktop, playerNotifications), windows_(platformWith(workspace)), dock_(platformWith(dockWorkspace)) {
    desktop.permissions.accessibility = true;
    workspace.fileViewer = [this](const std::string& path) { fileViewer.reveal(path); };
}

platform::Platform AppDesktop::platformWith(platform::Workspace& applications) {
    return platform::Platform{loop,        store,        notifications,         log,
                              bundle,      processes,    containers,            applications,
                              desktop.screens,          desktop.accessibility, desktop.windowServer,
                              desktop.screenCapture,    desktop.calendar,      desktop.hotKeys,
                              desktop.keyboardLayout,   trust,                 events,
                              serviceManagement,        statusBar,             appearance,
                              pasteboard,  sound,        desktop.dock,          serialQueues};
}

} // namespace pierwick
