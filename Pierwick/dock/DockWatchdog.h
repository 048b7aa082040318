#pragma once
// Keeps an auto-hiding Dock open while a preview shows, when the user asked for it: turns the
// Dock's auto-hide off when a preview is presented and back on when it hides. The Dock setting is
// system-wide and outlives this program, so a marker in the app's defaults records that the program
// owes it back; a run that ended while holding it is made good at the next launch.

#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/UserDefaults.h"

#include "Platform/DockControl.h"
#include "Platform/Log.h"

namespace pierwick::DockWatchdog {

constexpr const char* kMarkerKey = "dockWatchdog.restoreAutoHide";
constexpr const char* kCategory = "dock-watchdog";

struct Context {
    Preferences& preferences;
    UserDefaults& defaults; // the app's own domain
    platform::DockControl& dock;
    platform::Log& log;
};

// Turns auto-hide off while `dockWatchdogEnabled` is on, the Dock hides by itself and nothing is
// held yet; a Dock that refuses is logged and nothing is owed.
void holdDockOpen(const Context& c);
// Gives auto-hide back when it is owed; a refusal keeps the marker for the next try.
void restoreAutoHide(const Context& c);
// At launch and termination: gives back a hold left by a run that did not end cleanly.
void restoreLeftoverAutoHide(const Context& c);

} // namespace pierwick::DockWatchdog
