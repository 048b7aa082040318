#pragma once
// The window features of one run, assembled over the desktop whose windows the app moves: edge
// snapping with its zone preview panel, the snap shortcuts and modifier-drag.

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/windows/SnapOverlay.h"

#include "Platform/Ports.h"

#include <memory>

namespace pierwick {

class SnapOverlayPanel;

class WindowFeatures {
  public:
    // What snapping and modifier-drag reach of the desktop.
    using Ports = platform::Ports<platform::MainLoop, platform::Log, platform::Events, platform::Screens,
                                  platform::Accessibility, platform::WindowServer>;

    WindowFeatures(Ports windows, Services& services);
    ~WindowFeatures();
    WindowFeatures(const WindowFeatures&) = delete;
    WindowFeatures& operator=(const WindowFeatures&) = delete;

    // Adds new snapping, snap shortcuts and modifier-drag features to `features`.
    void addTo(ControlledFeatures& features);

  private:
    Ports windows_;
    Services& services_;
    SnapOverlay overlay_;
    std::unique_ptr<SnapOverlayPanel> panel_;
};

} // namespace pierwick
