#pragma once
// The application's delegate: the launch sequence that brings the long-lived services up in a fixed
// order, the answers to re-open and last-window questions, and the clean quit.
// The single-instance check runs on its own, before any window, status item or service exists.

#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Services.h"

#include <functional>

namespace pierwick {

class AppDelegate {
  public:
    struct Context {
        Services& services;
        LoginItem& loginItem;
        // Gives the Dock its auto-hide back when an earlier run left it held.
        std::function<void()> restoreLeftoverAutoHide;
        // Creates the update service.
        std::function<void()> createUpdater;
        // Creates the feature controller (kept by the services).
        std::function<void()> createController;
        // Opens the settings window.
        std::function<void()> openSettings;
    };

    explicit AppDelegate(Context context) : c_(std::move(context)) {}

    // Launch step 1: false when this copy does not run (`claimRun` said no, or it stands down).
    bool prepareLaunch(const std::function<bool()>& claimRun) { return c_.loginItem.prepareLaunch(claimRun); }
    // Launch steps 2 to 8, once the scenes exist.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

  private:
    Context c_;
};

} // namespace pierwick
