#pragma once
// The desktop the app runs on, and the two Platforms over it: this OS's real facilities (settings,
// notifications, processes, the app's own workspace and launch services, Qt's loop, tray, HTTP and
// pictures) and the simulated desktop for what this OS lacks (the Dock and its applications, input,
// Accessibility, screens, players).
//
// `windows()` is the Platform of the window features and of the app itself; `dock()` is the same
// with the simulated desktop's workspace, whose applications the Dock features preview.

#include "Platform/Host/DBusNotifications.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostContainerPreferences.h"
#include "Platform/Host/HostDefaults.h"
#include "Platform/Host/HostFileAccess.h"
#include "Platform/Host/HostProcesses.h"
#include "Platform/Host/HostServiceManagement.h"
#include "Platform/Host/HostWorkspace.h"
#include "Platform/Host/QtAppearance.h"
#include "Platform/Host/QtFileViewer.h"
#include "Platform/Host/QtHttp.h"
#include "Platform/Host/QtMainLoop.h"
#include "Platform/Host/QtPasteboard.h"
#include "Platform/Host/QtPictureDecoder.h"
#include "Platform/Host/QtSound.h"
#include "Platform/Host/QtStatusBar.h"
#include "Platform/Host/SystemLog.h"
#include "Platform/Host/UnsupportedAppAttest.h"
#include "Platform/Platform.h"
#include "Platform/Sim/SimAccessibilityTrust.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimEvents.h"
#include "Platform/Sim/SimMusicPlayers.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/SimSerialQueue.h"
#include "Platform/Sim/SimWorkspace.h"

namespace pierwick {

class AppDesktop {
public:
    AppDesktop();
    AppDesktop(const AppDesktop&) = delete;
    AppDesktop& operator=(const AppDesktop&) = delete;

    platform::Platform& windows() { return windows_; }
    platform::Platform& dock() { return dock_; }

    host::QtMainLoop loop;
    host::HostProcesses processes;
    host::HostBundle bundle;
    // Reopened by the helper with its output on the null device: the journal or a log file keeps what it says.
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
    host::QtHttp http;
    host::QtPictureDecoder pictures;
    host::HostFileAccess files;
    host::QtFileViewer fileViewer;
    // This OS has no App Attest service: feedback goes without its fields.
    host::UnsupportedAppAttest appAttest;

    // The desktop this OS lacks: the user has granted this app the Accessibility permission there.
    sim::SimDesktop desktop;
    sim::SimAccessibilityTrust trust;
    sim::SimEvents events;
    // The simulated world lives on the main loop, and so does the work of its serial queues.
    sim::SimSerialQueues serialQueues;
    // The Dock's applications and their windows live in the simulated desktop.
    sim::SimWorkspace dockWorkspace;
    // The simulated desktop's music players; their playback notifications stay within it.
    sim::SimNotifications playerNotifications;
    sim::SimMusicPlayers players;

private:
    platform::Platform platformWith(platform::Workspace& applications);

    platform::Platform windows_;
    platform::Platform dock_;
};

} // namespace pierwick
