#pragma once
// Every port of the platform layer, built by each executable's composition root (or a test fixture)
// and handed to whatever needs it.

#include "Bundle.h"
#include "ContainerPreferences.h"
#include "Defaults.h"
#include "DistributedNotifications.h"
#include "Log.h"
#include "MainLoop.h"
#include "Processes.h"
#include "Workspace.h"

namespace pierwick::platform {

struct Platform {
    MainLoop& mainLoop;
    Defaults& defaults;
    DistributedNotifications& notifications;
    Log& log;
    Bundle& bundle;
    Processes& processes;
    ContainerPreferences& containerPreferences;
    Workspace& workspace;
};

} // namespace pierwick::platform
