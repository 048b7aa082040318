#pragma once
// The Dock's private controls: whether it hides automatically, switching that, and the notices the
// Dock takes (such as App Exposé). The Dock's preferences are the defaults domain kDomain.

#include <string>

namespace pierwick::platform {

class DockControl {
  public:
    static constexpr const char* kDomain = "com.apple.dock";
    static constexpr const char* kBundleIdentifier = "com.apple.dock";

    virtual ~DockControl() = default;

    // Whether the Dock hides automatically now.
    virtual bool autoHideEnabled() = 0;
    // Asks the Dock to switch auto-hide; no result (read autoHideEnabled() to learn whether it took).
    virtual void setAutoHideEnabled(bool enabled) = 0;
    // Sends the Dock one of its notices by name.
    virtual void sendNotification(const std::string& name) = 0;
};

} // namespace pierwick::platform
