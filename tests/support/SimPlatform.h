/*
 * Holds the simulated parts of a platform as plain members and ties them into one
 * `platform::Platform` that code under test can be given. The desktop, notifications, status bar,
 * appearance and serial queues share a single virtual loop, so a test that drives the loop drives
 * them together. Tests reach the concrete members to set up state or read what happened, while the
 * app sees the same objects through `platform`. Declaration order matters, since later members are
 * built from earlier ones.
 */
#pragma once
// A test fixture's whole platform: the simulated desktop on a virtual main loop, in-memory defaults,
// in-process notifications, a fixed bundle and a recording log.

#include "Platform/MainLoopSerialQueue.h"
#include "Platform/Platform.h"
#include "Platform/Sim/MemoryDefaults.h"
#include "Platform/Sim/RecordingLog.h"
#include "Platform/Sim/SimAccessibilityTrust.h"
#include "Platform/Sim/SimAppearance.h"
#include "Platform/Sim/SimBundle.h"
#include "Platform/Sim/SimContainerPreferences.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimEvents.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/SimPasteboard.h"
#include "Platform/Sim/SimProcesses.h"
#include "Platform/Sim/SimServiceManagement.h"
#include "Platform/Sim/SimSound.h"
#include "Platform/Sim/SimStatusBar.h"
#include "Platform/Sim/SimWorkspace.h"
#include "Platform/Sim/VirtualMainLoop.h"

namespace pierwick::test {

struct SimPlatform {
    // First, so that it is built before and destroyed after the members that are given it.
    sim::VirtualMainLoop loop;
    sim::SimDesktop desktop{loop};
    sim::MemoryDefaults defaults;
    sim::SimNotifications notifications{loop};
    sim::RecordingLog log;
    sim::SimBundle bundle;
    sim::SimProcesses processes;
    sim::SimContainerPreferences containerPreferences;
    // Reads `processes.pid` while being built, so `processes` must stay declared above it.
    sim::SimWorkspace workspace{desktop, processes.pid};
    // Needs both the desktop and the notifications, which therefore come earlier.
    sim::SimAccessibilityTrust accessibilityTrust{desktop, notifications};
    sim::SimEvents events{desktop};
    sim::SimServiceManagement serviceManagement;
    sim::SimStatusBar statusBar{loop};
    sim::SimAppearance appearance{loop};
    sim::SimPasteboard pasteboard;
    sim::SimSound sound;
    platform::MainLoopSerialQueues serialQueues{loop};

    // Last, because its initialisers name the members above. They must also keep the order in
    // which `platform::Platform` declares its fields, as C++ rejects designated initialisers out
    // of order.
    platform::Platform platform{.mainLoop = loop,
                                .defaults = defaults,
                                .notifications = notifications,
                                .log = log,
                                .bundle = bundle,
                                .processes = processes,
                                .containerPreferences = containerPreferences,
                                .workspace = workspace,
                                .screens = desktop.screens,
                                .accessibility = desktop.accessibility,
                                .windowServer = desktop.windowServer,
                                .screenCapture = desktop.screenCapture,
                                .calendar = desktop.calendar,
                                .hotKeys = desktop.hotKeys,
                                .keyboardLayout = desktop.keyboardLayout,
                                .accessibilityTrust = accessibilityTrust,
                                .events = events,
                                .serviceManagement = serviceManagement,
                                .statusBar = statusBar,
                                .appearance = appearance,
                                .pasteboard = pasteboard,
                                .sound = sound,
                                .dockControl = desktop.dock,
                                .serialQueues = serialQueues};
};

} // namespace pierwick::test
