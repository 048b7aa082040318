#pragma once
// The window features of one run, assembled over the desktop whose windows the app moves: edge
// snapping with its zone preview panel, the snap shortcuts and modifier-drag.

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/windows/SnapOverlay.h"

#include <memory>

namespace pierwick {

class SnapOverlayPanel;

class WindowFeatures {
public:
    WindowFeatures(platform::Platform& windows, Services& services);
    ~WindowFeatures();
    WindowFeatures(const WindowFeatures&) = delete;
    WindowFeatures& operator=(const WindowFeatures&) = delete;

    // Adds new snapping, snap shortcuts and modifier-drag features to `features`.
    void addTo(ControlledFeatures& features);

private:
    platform::Platform& windows_;
    Services& services_;
    SnapOverlay overlay_;
    std::unique_ptr<SnapOverlayPanel> panel_;
};

} // namespace pierwick
