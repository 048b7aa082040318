#pragma once
// What menu-bar management works with: the app's defaults, the container preferences and folder
// access of the two protected settings folders, the workspace, the bundle, the main loop and the log,
// the backup folder and the hider's setting. The composition root (app, command line, test) makes it.

#include "Pierwick/core/UserDefaults.h"

#include "Platform/Bundle.h"
#include "Platform/ContainerPreferences.h"
#include "Platform/FileAccess.h"
#include "Platform/Log.h"
#include "Platform/MainLoop.h"
#include "Platform/Processes.h"
#include "Platform/Workspace.h"

#include <functional>
#include <string>

namespace pierwick {

struct MenuBarContext {
    UserDefaults& defaults;
    platform::ContainerPreferences& containers;
    platform::FileAccess& files;
    platform::Workspace& workspace;
    const platform::Bundle& bundle;
    platform::Processes& processes;
    platform::MainLoop& mainLoop;
    platform::Log& log;
    // "…/Application Support/Pierwick/MenuBarBackups" of this user.
    std::string backupFolder;
    // The setting menuBarHiderEnabled, read at each use.
    std::function<bool()> hiderEnabled;
    // The system's alert sound.
    std::function<void()> beep;
};

} // namespace pierwick
