/*
 * Switches the Dock's auto-hide off and back on, with the marker in the defaults as the only state
 * kept between calls. Both directions read the setting back to learn whether the switch took
 * effect.
 */
#include "DockWatchdog.h"

#include "Pierwick/core/Logger.h"

namespace pierwick::DockWatchdog {

namespace {

bool owed(const Context& c) {
    return c.defaults.boolForKey(kMarkerKey);
}

} // namespace

void holdDockOpen(const Context& c) {
    if (!c.preferences.dockWatchdogEnabled.get() || owed(c) || !c.dock.autoHideEnabled()) return;
    // Written before the switch, so a run that ends between the two steps still leaves the debt
    // recorded.
    c.defaults.set(kMarkerKey, platform::Value(true));
    c.dock.setAutoHideEnabled(false);
    if (c.dock.autoHideEnabled()) {
        Logger(c.log, kCategory).error("The Dock kept auto-hide on; not holding it open.");
        c.defaults.remove(kMarkerKey);
    }
}

void restoreAutoHide(const Context& c) {
    if (!owed(c)) return;
    c.dock.setAutoHideEnabled(true);
    if (c.dock.autoHideEnabled())
        c.defaults.remove(kMarkerKey);
    else
        Logger(c.log, kCategory).error("Couldn't turn the Dock's auto-hide back on; will retry.");
}

void restoreLeftoverAutoHide(const Context& c) {
    if (!owed(c)) return;
    Logger(c.log, kCategory).notice("Restoring the Dock's auto-hide left off by an earlier run.");
    restoreAutoHide(c);
}

} // namespace pierwick::DockWatchdog
