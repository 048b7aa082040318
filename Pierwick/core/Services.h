#pragma once
// The long-lived shared services of one run. The composition root owns the one Services object;
// T::shared() returns T of the current one. Services are made on first use and kept until it ends.

#include "Platform/Platform.h"
#include "UserDefaults.h"

#include <memory>

namespace pierwick {

class Preferences;
class Accent;
class AccessibilityMonitor;
class AppIcon;
class AppController;

class Services {
public:
    explicit Services(platform::Platform& platform);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The Services of this run; there must be one.
    static Services& current();
    static bool exists();

    platform::Platform& platform() { return platform_; }
    UserDefaults& appDefaults() { return appDefaults_; }
    Preferences& preferences();
    Accent& accent();
    AccessibilityMonitor& accessibilityMonitor();
    AppIcon& appIcon();
    // The feature controller, made by the composition root (it needs the features) and kept here.
    AppController& appController();
    void setAppController(std::unique_ptr<AppController> controller);

private:
    platform::Platform& platform_;
    UserDefaults appDefaults_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<Accent> accent_;
    std::unique_ptr<AccessibilityMonitor> accessibilityMonitor_;
    std::unique_ptr<AppIcon> appIcon_;
    std::unique_ptr<AppController> appController_;
};

} // namespace pierwick
