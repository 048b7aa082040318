/*
 * Builds the three window features and places them in the controller's set. The preview panel and
 * the snap controller are given the same overlay_, which links what snapping decides to what is
 * shown, while long-lived objects such as the animator come from the services.
 */
#include "Pierwick/windows/WindowFeatures.h"

#include "Pierwick/core/Preferences.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/windows/ModifierDragController.h"
#include "Pierwick/windows/SnapController.h"
#include "Pierwick/windows/SnapOverlayPanel.h"
#include "Pierwick/windows/SnapShortcutsFeature.h"
#include "Pierwick/windows/WindowAnimator.h"

namespace pierwick {

WindowFeatures::WindowFeatures(Ports windows, Services& services) : windows_(windows), services_(services) {}

// Defined here, where SnapOverlayPanel is a complete type, as the unique_ptr member needs to
// delete it.
WindowFeatures::~WindowFeatures() = default;

void WindowFeatures::addTo(ControlledFeatures& features) {
    panel_ = std::make_unique<SnapOverlayPanel>(overlay_, services_.get<Accent>(), windows_.screens,
                                                windows_.windowServer);
    features.snapping =
        std::make_shared<SnapController>(SnapController::Context{.platform = windows_,
                                                                 .preferences = services_.preferences(),
                                                                 .animator = services_.get<WindowAnimator>(),
                                                                 .overlay = overlay_});
    // The feature keeps only a reference to the shortcuts, so the services must outlive it.
    features.snapShortcuts = std::make_shared<SnapShortcutsFeature>(services_.get<SnapShortcuts>());
    features.modifierDrag = std::make_shared<ModifierDragController>(
        ModifierDragController::Context{.platform = windows_, .preferences = services_.preferences()});
}

} // namespace pierwick
