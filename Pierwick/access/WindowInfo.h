#pragma once
// One window of another application, made from its Accessibility window and completed with the
// screen-capture list, which adds the capture handle, the on-screen state, and windows the
// Accessibility interface does not report (such as windows on another Space).

#include "Pierwick/access/AXUIElement.h"

#include "Platform/Ports.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

struct WindowInfo {
    static constexpr double kMessagingTimeout = 0.5;
    static constexpr double kMinimumWidth = 120;
    static constexpr double kMinimumHeight = 80;

    std::uint32_t id = 0; // the window server's number, never 0 in a record
    int pid = 0;
    std::string title;
    platform::TopLeftRect frame;
    bool isMinimized = false;
    bool isOnScreen = true;
    std::optional<AXUIElement> element;
    std::optional<platform::ShareableWindow> captureWindow;

    // The application's standard windows and dialogs that lie on some screen, in its own order.
    static std::vector<WindowInfo>
    axWindows(platform::Ports<platform::Accessibility, platform::Screens> platform, int pid);
    // `records` completed from `content`, followed by the windows only the capture list knows.
    static std::vector<WindowInfo> merge(platform::Ports<platform::Screens, platform::WindowServer> platform,
                                         std::vector<WindowInfo> records,
                                         const std::shared_ptr<const platform::ShareableContent>& content,
                                         int pid);
};

} // namespace pierwick
