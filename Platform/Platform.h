/*
 * Gathers the ports as references in one aggregate that owns none of them, so whoever builds it
 * must keep each port alive for as long as the aggregate or a copy of it is used.
 */
#pragma once
// Every port of the platform layer, built by each executable's composition root (or a test fixture)
// and handed to whatever needs it.

#include "Accessibility.h"
#include "AccessibilityTrust.h"
#include "Appearance.h"
#include "Bundle.h"
#include "Calendar.h"
#include "ContainerPreferences.h"
#include "Defaults.h"
#include "DistributedNotifications.h"
#include "DockControl.h"
#include "Events.h"
#include "HotKeys.h"
#include "KeyboardLayout.h"
#include "Log.h"
#include "MainLoop.h"
#include "Pasteboard.h"
#include "Processes.h"
#include "ScreenCapture.h"
#include "Screens.h"
#include "SerialQueue.h"
#include "ServiceManagement.h"
#include "Sound.h"
#include "StatusBar.h"
#include "WindowServer.h"
#include "Workspace.h"

namespace pierwick::platform {

// References must be bound at initialisation, so a port left out does not compile and none can be
// swapped later. Initialisers follow the declaration order, and Ports.h reaches the members by
// these names, so a renamed member must be renamed there too.
struct Platform {
    MainLoop& mainLoop;
    Defaults& defaults;
    DistributedNotifications& notifications;
    Log& log;
    Bundle& bundle;
    Processes& processes;
    ContainerPreferences& containerPreferences;
    Workspace& workspace;
    Screens& screens;
    Accessibility& accessibility;
    WindowServer& windowServer;
    ScreenCapture& screenCapture;
    Calendar& calendar;
    HotKeys& hotKeys;
    KeyboardLayout& keyboardLayout;
    AccessibilityTrust& accessibilityTrust;
    Events& events;
    ServiceManagement& serviceManagement;
    StatusBar& statusBar;
    Appearance& appearance;
    Pasteboard& pasteboard;
    Sound& sound;
    DockControl& dockControl;
    SerialQueues& serialQueues;
};

} // namespace pierwick::platform
