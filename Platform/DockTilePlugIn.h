#pragma once
// The Dock-tile plug-in interface: a plug-in is a shared library in a bundle
// (X.docktileplugin/Contents/MacOS/X) that the Dock loads. It exports two C functions: one makes the
// plug-in's principal object with the services of the Dock's process, the other disposes of it.
// The Dock then hands the object the application's tile, or none to detach it, on its main thread.

#include "Defaults.h"
#include "DistributedNotifications.h"
#include "DockTile.h"
#include "Log.h"
#include "MainLoop.h"

namespace pierwick::platform {

class DockTilePlugIn {
  public:
    // What the Dock's process offers a plug-in; it outlives the plug-in.
    struct Environment {
        MainLoop& mainLoop;
        Defaults& defaults;
        DistributedNotifications& notifications;
        Log& log;
    };

    virtual ~DockTilePlugIn() = default;
    // `tile` stays valid until the next call; null detaches the plug-in.
    virtual void setDockTile(DockTile* tile) = 0;

    static constexpr const char* kCreateSymbol = "DockTilePlugInCreate";
    static constexpr const char* kDestroySymbol = "DockTilePlugInDestroy";
    using CreateFunction = DockTilePlugIn* (*)(const Environment* environment);
    using DestroyFunction = void (*)(DockTilePlugIn* plugIn);
};

} // namespace pierwick::platform
