#include "Pierwick/access/WindowFocus.h"

namespace pierwick::WindowFocus {

void focus(platform::Accessibility& ax, platform::Workspace& workspace, const WindowInfo& record) {
    auto applicationElement = [&] {
        platform::Element app = ax.createApplication(record.pid);
        ax.setMessagingTimeout(app, static_cast<float>(WindowInfo::kMessagingTimeout));
        return app;
    };
    const platform::Element app = applicationElement();
    if (record.element && record.isMinimized)
        ax.setAttributeValue(record.element->element(), "AXMinimized", platform::Value(false));
    if (workspace.application(record.pid)) {
        workspace.activate(record.pid, false);
        ax.setAttributeValue(applicationElement(), "AXFrontmost", platform::Value(true));
    }
    if (!record.element) return;
    const platform::Element& window = record.element->element();
    ax.setAttributeValue(window, "AXMain", platform::Value(true));
    ax.performAction(window, "AXRaise");
    ax.setAttributeValue(app, "AXFocusedWindow", window);
}

} // namespace pierwick::WindowFocus
