/*
 * Builds the host facilities and the simulated desktop first, then tries the X display, and from
 * the outcome derives the three Platforms the rest of the app works through. The Platforms share
 * the same underlying members and differ mainly in their workspace and in whether X11 stands in
 * for the simulated windows. Messages about the choice of desktop go through desktopLog_, which
 * holds them until announce(), while those about the session bus go straight to log.
 */
#include "Pierwick/app/AppDesktop.h"

#include "Pierwick/core/Logger.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Platform/Host/HostLaunchd.h"
#include "Platform/Host/QtSessionBus.h"

#include <QApplication>

#include <cstdlib>

namespace pierwick {

// Members are built in the order the header declares them, whatever the order written here. The
// end of that order matters: x11_ needs loop and desktopLog_, dock_ needs the simulated desktop,
// app_ is laid over dock_ when x11_ is set, and windows_ reads app_ when it is not.
AppDesktop::AppDesktop()
    : bundle(host::HostBundle::mainExecutablePath()), log("Pierwick"),
      store(host::HostDefaults::defaultFolder(),
            [this](const std::string& message) { Logger(log, "settings").error("%{public}s", {message}); }),
      notifications(&loop, [this](host::DBusNotifications::News news,
                                  const std::string& address) { tellBus(news, address); }),
      workspace(processes, bundle, notifications, loop),
      serviceManagement(loop, bundle, host::HostLaunchd::defaultFolder(),
                        host::AutostartEntry::defaultFolder()),
      statusBar([](const std::string& symbol) {
          // The palette is read at each call, so an icon made after a colour change takes the new
          // colours.
          return SystemSymbol::icon(QString::fromStdString(symbol), QApplication::palette());
      }),
      http(bundle.privateFrameworksPath() + "/libPierwickHttp.so", loop),
      fileViewer([this](const std::string& url) { workspace.openURL(url); }), desktop(loop),
      trust(desktop, notifications), events(desktop), serialQueues(loop),
      dockWorkspace(desktop, processes.ownPid()), playerNotifications(loop),
      players(desktop, playerNotifications), x11_(connectX11()), dock_(platformWith(dockWorkspace)),
      app_(x11_ ? x11_->over(dock_, workspace) : platformWith(workspace)),
      windows_(x11_ ? x11_->over(dock_, x11_->workspace()) : app_) {
    desktop.permissions.accessibility = true;
    desktop.permissions.screenRecording = true;
    // Assigned in the body because fileViewer is declared after workspace and so is built later;
    // fileViewer in turn opens its URLs through workspace.
    workspace.fileViewer = [this](const std::string& path) { fileViewer.reveal(path); };
    // One of the app's windows gaining the focus is the user activating the app.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &activationWatch_,
                     [this](Qt::ApplicationState state) {
                         // Inactive, hidden and suspended all arrive as false. As the last member,
                         // activationWatch_ is destroyed first, which ends these calls while
                         // workspace still exists.
                         workspace.applicationStateChanged(state == Qt::ApplicationActive);
                     });
}

// Decides once, during construction, which desktop serves the window features; null means the
// simulated one. The environment override is looked at before DISPLAY, so it wins even where an X
// server answers.
std::unique_ptr<x11::X11Desktop> AppDesktop::connectX11() {
    Logger say(desktopLog_, "desktop");
    const char* chosen = std::getenv("PIERWICK_DESKTOP");
    // Only this exact spelling counts: "Simulated" or "x11" falls through to the DISPLAY check.
    if (chosen && std::string(chosen) == "simulated") {
        say.notice("PIERWICK_DESKTOP=simulated: the window features use the simulated desktop");
        return nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty is treated like one that is not set.
    if (!display || !*display) {
        say.notice("No X display: the window features use the simulated desktop");
        return nullptr;
    }
    // Says itself why, when it gives none.
    auto x11 = x11::X11Desktop::connect(display, loop, desktopLog_);
    if (x11) say.notice("The window features use the X11 desktop on %{public}s", {display});
    return x11;
}

void AppDesktop::joinBus() {
    workspace.listenForActivationRequests();
    host::QtSessionBus::connect(notifications.silent());
}

// Called back by notifications, which is declared after log, so the log already exists whenever
// news arrives.
void AppDesktop::tellBus(host::DBusNotifications::News news, const std::string& address) {
    using News = host::DBusNotifications::News;
    const std::string bus = "session bus (" + address + ")";
    std::string message;
    switch (news) {
    case News::silent:
        message = "No answer from the " + bus + "; going on without it, and trying again in the background.";
        break;
    case News::refusing:
        message = "The " + bus +
                  " refuses to pass notifications on: a set from the command line won't reach the running "
                  "app. Asking again in the background.";
        break;
    case News::answering:
        message = "The " + bus + " answers now.";
        break;
    }
    // Passed as an argument and not as the format, so a percent sign in the bus address stays
    // plain text.
    Logger(log, "bus").notice("%{public}s", {message});
}

void AppDesktop::onWindowsLost(std::function<void(bool displayGone)> handler) {
    // Without X11 the handler is dropped here. The display is asked at the moment of the loss: if
    // it still answers, the handler gets false and the app can go on without its window features.
    if (x11_) x11_->onLost([this, handler = std::move(handler)] { handler(!x11_->displayAnswers()); });
}

// Everything but the workspace is the same member in each call, so a setting or window seen
// through one result is seen through the others. The initialisers must keep the order in which
// Platform declares its members.
platform::Platform AppDesktop::platformWith(platform::Workspace& applications) {
    return platform::Platform{.mainLoop = loop,
                              .defaults = store,
                              .notifications = notifications,
                              .log = log,
                              .bundle = bundle,
                              .processes = processes,
                              .containerPreferences = containers,
                              .workspace = applications,
                              .screens = desktop.screens,
                              .accessibility = desktop.accessibility,
                              .windowServer = desktop.windowServer,
                              .screenCapture = desktop.screenCapture,
                              .calendar = desktop.calendar,
                              .hotKeys = desktop.hotKeys,
                              .keyboardLayout = desktop.keyboardLayout,
                              .accessibilityTrust = trust,
                              .events = events,
                              .serviceManagement = serviceManagement,
                              .statusBar = statusBar,
                              .appearance = appearance,
                              .pasteboard = pasteboard,
                              .sound = sound,
                              .dockControl = desktop.dock,
                              .serialQueues = serialQueues};
}

} // namespace pierwick
