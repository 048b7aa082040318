#pragma once
// Screen capture: the shareable content (windows that may be captured) and single-window pictures.
// Completions may arrive on any thread.

#include "Geometry.h"
#include "Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pierwick::platform {

struct ShareableApplication {
    int processID = 0;
    std::string bundleIdentifier;
    std::string applicationName;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    TopLeftRect frame;
    std::optional<std::string> title;
    int windowLayer = 0;
    bool isOnScreen = false;
    std::optional<ShareableApplication> owningApplication;
};

struct ShareableContent {
    std::vector<ShareableWindow> windows;
};

struct CaptureConfiguration {
    int width = 0;  // pixels
    int height = 0; // pixels
    bool showsCursor = true;
    bool ignoreShadowsSingleWindow = false;
};

class ScreenCapture {
  public:
    using ContentHandler =
        std::function<void(std::shared_ptr<const ShareableContent> content, std::string error)>;
    using PictureHandler = std::function<void(std::shared_ptr<const Picture> picture, std::string error)>;

    virtual ~ScreenCapture() = default;
    // Quick check of the Screen Recording permission, without asking.
    virtual bool preflightAccess() = 0;
    // Asks for the permission (the system may prompt); true when granted now.
    virtual bool requestAccess() = 0;
    // Exactly one of content and error is set.
    virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                     ContentHandler done) = 0;
    // One picture of one window, independent of any display.
    virtual void captureWindow(const ShareableWindow& window, const CaptureConfiguration& configuration,
                               PictureHandler done) = 0;
};

} // namespace pierwick::platform
