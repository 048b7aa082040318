#pragma once
// Every feature of one run, assembled from each folder's parts, and the feature controller over them.

#include "Pierwick/core/Services.h"
#include "Pierwick/dock/DockFeatures.h"
#include "Pierwick/windows/WindowFeatures.h"

#include <functional>

namespace pierwick {

class AppFeatures {
  public:
    struct Context {
        // The app's own: the window features' desktop with the app's workspace.
        platform::Platform& app;
        platform::Platform& windows; // the desktop whose windows the app moves, with its applications
        DockFeatures::Context dock;  // the desktop of the Dock's applications and now playing's players
        Services& services;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    explicit AppFeatures(Context context);

    // Makes the feature controller over every feature and keeps it in the services as this run's.
    void makeController();

  private:
    Context c_;
    DockFeatures dock_;
    WindowFeatures windows_;
};

} // namespace pierwick
