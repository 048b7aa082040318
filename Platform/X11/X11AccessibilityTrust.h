#pragma once
// X11 has no Accessibility permission: this process may always use other windows and post events.
// The system-wide messaging time-out is the X11 Accessibility backend's default.

#include "X11Accessibility.h"

#include "Platform/AccessibilityTrust.h"

namespace pierwick::x11 {

class X11AccessibilityTrust final : public platform::AccessibilityTrust {
  public:
    explicit X11AccessibilityTrust(X11Accessibility& accessibility) : accessibility_(accessibility) {}

    bool isProcessTrusted() override { return true; }
    bool isProcessTrustedWithPrompt() override { return true; }
    bool preflightPostEventAccess() override { return true; }
    bool requestPostEventAccess() override { return true; }
    // The answer never changes: there is nothing to look for again.
    bool announcesChanges() const override { return true; }
    bool setSystemWideMessagingTimeout(double seconds) override {
        if (!(seconds >= 0)) return false;
        accessibility_.setDefaultTimeout(static_cast<float>(seconds));
        return true;
    }

  private:
    X11Accessibility& accessibility_;
};

} // namespace pierwick::x11
