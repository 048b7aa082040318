#pragma once
// The desktop the app runs on, and the Platforms over it: this OS's real facilities (settings,
// notifications, processes, the app's own workspace and launch services, Qt's loop, tray, HTTP and
// pictures), the X11 desktop for the window features when there is one (windows, screens, input,
// hot keys, keyboard, Accessibility), and the simulated desktop for what this OS lacks (the Dock and
// its applications, screen capture, calendars, players) and for the window features without X11.
//
// X11 is used when $DISPLAY answers with an EWMH window manager, unless PIERWICK_DESKTOP=simulated;
// otherwise the window features run on the simulated desktop (one log line says which and why,
// once `announce()` lets it).
// Construct only once the QApplication exists.
//
// `windows()` is the Platform of the window features, with the workspace of the desktop's
// applications; `app()` is the same with the host's workspace, for the app's own process (single
// instance, login item, activation policy, icon, its windows coming forward) and its services;
// `dock()` is the whole simulated desktop, whose applications the Dock features preview.

#include "Pierwick/app/HeldLog.h"
#include "Platform/Host/DBusNotifications.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostContainerPreferences.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostFileAccess.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostServiceManagement.h"
#include "Platform/Host/HostWorkspace.h"
#include "Platform/Host/LoadedHttp.h"
#include "Platform/Host/QtAppearance.h"
#include "Platform/Host/QtFileViewer.h"
#include "Platform/Host/QtMainLoop.h"
#include "Platform/Host/QtPasteboard.h"
#include "Platform/Host/QtPictureDecoder.h"
#include "Platform/Host/QtSound.h"
#include "Platform/Host/QtStatusBar.h"
#include "Platform/Host/SystemLog.h"
#include "Platform/Host/UnsupportedAppAttest.h"
#include "Platform/MainLoopSerialQueue.h"
#include "Platform/Platform.h"
#include "Platform/Sim/SimAccessibilityTrust.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimEvents.h"
#include "Platform/Sim/SimMusicPlayers.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Platform/X11/X11Desktop.h"

#include <QObject>

#include <functional>
#include <memory>

namespace pierwick {

class AppDesktop {
  public:
    AppDesktop();
    AppDesktop(const AppDesktop&) = delete;
    AppDesktop& operator=(const AppDesktop&) = delete;

    platform::Platform& windows() { return windows_; }
    platform::Platform& app() { return app_; }
    platform::Platform& dock() { return dock_; }

    bool isX11() const { return x11_ != nullptr; }
    // Says which desktop the window features use (held until now, so a copy that stands down says
    // nothing of it); the desktop's later messages go straight to the log.
    void announce() { desktopLog_.release(); }
    // Once this copy runs as the app, and before anything of Qt's asks for the bus: listens for
    // requests to come forward, the launch's first wait for the bus (so the copy is found as the running
    // app before it), then gives Qt its connection to the bus, refused at once where the bus was found
    // silent.
    void joinBus();
    // Runs once on the main loop when the X connection is lost (never without X11), telling whether
    // the display has gone with it (its server ended) rather than closed this connection alone.
    void onWindowsLost(std::function<void(bool displayGone)> handler);

    host::QtMainLoop loop;
    host::HostProcesses processes;
    host::HostBundle bundle;
    // Reopened by the helper with its output on the null device: the journal or a log file keeps what it
    // says.
    host::SystemLog log;
    host::HostDefaults store;
    host::DBusNotifications notifications;
    host::HostContainerPreferences containers;
    host::HostWorkspace workspace;
    host::HostServiceManagement serviceManagement;
    host::QtStatusBar statusBar;
    host::QtAppearance appearance;
    host::QtPasteboard pasteboard;
    host::QtSound sound;
    host::LoadedHttp http;
    host::QtPictureDecoder pictures;
    host::HostFileAccess files;
    host::QtFileViewer fileViewer;
    // This OS has no App Attest service: feedback goes without its fields.
    host::UnsupportedAppAttest appAttest;

    // The desktop this OS lacks: the user has granted this app the Accessibility and Screen Recording
    // permissions there.
    sim::SimDesktop desktop;
    sim::SimAccessibilityTrust trust;
    sim::SimEvents events;
    // The simulated world lives on the main loop, and so does the work of the app's serial queues.
    platform::MainLoopSerialQueues serialQueues;
    // The Dock's applications and their windows live in the simulated desktop.
    sim::SimWorkspace dockWorkspace;
    // The simulated desktop's music players; their playback notifications stay within it.
    sim::SimNotifications playerNotifications;
    sim::SimMusicPlayers players;

  private:
    // Says in the log what the bus did.
    void tellBus(host::DBusNotifications::News news, const std::string& address);
    platform::Platform platformWith(platform::Workspace& applications);
    std::unique_ptr<x11::X11Desktop> connectX11();

    HeldLog desktopLog_{log};
    std::unique_ptr<x11::X11Desktop> x11_;
    platform::Platform dock_;
    platform::Platform app_;
    platform::Platform windows_;
    // Holds the connection that tells the workspace when the user makes the app active.
    QObject activationWatch_;
};

} // namespace pierwick
