#pragma once
// Accessibility trust of the simulated desktop: the permission lives in SimDesktop::permissions;
// a change made through setTrusted posts the system's notice, as the real system does.

#include "Platform/AccessibilityTrust.h"
#include "Platform/DistributedNotifications.h"
#include "SimDesktop.h"

namespace pierwick::sim {

class SimAccessibilityTrust final : public platform::AccessibilityTrust {
  public:
    SimAccessibilityTrust(SimDesktop& desktop, platform::DistributedNotifications& notifications)
        : desktop_(desktop), notifications_(notifications) {}

    bool isProcessTrusted() override {
        ++trustChecks;
        return desktop_.permissions.accessibility;
    }
    bool isProcessTrustedWithPrompt() override {
        ++prompts;
        return desktop_.permissions.accessibility;
    }
    bool preflightPostEventAccess() override { return postEventAccess; }
    bool requestPostEventAccess() override {
        ++postEventRequests;
        if (grantsPostEventOnRequest) postEventAccess = true;
        return postEventAccess;
    }
    bool setSystemWideMessagingTimeout(double seconds) override {
        messagingTimeout = seconds;
        return true;
    }
    // setTrusted() announces; tests that change the permission without a notice say so here.
    bool announcesChanges() const override { return announces; }

    // Test-facing: the user grants or withdraws the permission in System Settings.
    void setTrusted(bool trusted) {
        desktop_.permissions.accessibility = trusted;
        notifications_.post(kTrustChangedNotification);
    }

    bool announces = true;
    bool postEventAccess = false;
    bool grantsPostEventOnRequest = false;
    double messagingTimeout = 0;
    int trustChecks = 0;
    int prompts = 0;
    int postEventRequests = 0;

  private:
    SimDesktop& desktop_;
    platform::DistributedNotifications& notifications_;
};

} // namespace pierwick::sim
