/*
 * Un-minimises the window first, then activates its application, and last makes the window main,
 * raises it and names it the focused one. A record without an Accessibility element gets only the
 * activation.
 */
#include "Pierwick/access/WindowFocus.h"

namespace pierwick::WindowFocus {

void focus(platform::Accessibility& ax, platform::Workspace& workspace, const WindowInfo& record) {
    auto applicationElement = [&] {
        // Each application element made here gets the half-second timeout, so a hung application
        // cannot hold the caller for long on a call to it.
        platform::Element app = ax.createApplication(record.pid);
        ax.setMessagingTimeout(app, static_cast<float>(WindowInfo::kMessagingTimeout));
        return app;
    };
    const platform::Element app = applicationElement();
    if (record.element && record.isMinimized)
        ax.setAttributeValue(record.element->element(), platform::AXAttribute::minimized,
                             platform::Value(false));
    // A process no longer listed is not activated, yet the window calls below are still tried.
    if (workspace.application(record.pid)) {
        workspace.activate(record.pid, false);
        ax.setAttributeValue(applicationElement(), platform::AXAttribute::frontmost, platform::Value(true));
    }
    if (!record.element) return;
    const platform::Element& window = record.element->element();
    ax.setAttributeValue(window, platform::AXAttribute::main, platform::Value(true));
    ax.performAction(window, platform::AXAction::raise);
    ax.setAttributeValue(app, platform::AXAttribute::focusedWindow, window);
}

} // namespace pierwick::WindowFocus
