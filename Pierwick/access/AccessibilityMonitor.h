#pragma once
// The one observable answer to whether this process holds the Accessibility permission.
// Watching mode (while views show it) re-checks on the system's notice, on activation and, where the
// system may leave a change unannounced, every 2 seconds; background monitoring (started once by the feature
// controller) re-checks on activation and polls every 2 seconds while not trusted. Only a change of the
// answer has effects.

#include "Pierwick/core/Logger.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/core/UserDefaults.h"
#include "Platform/Lifetime.h"

#include "Platform/AccessibilityTrust.h"
#include "Platform/DistributedNotifications.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <functional>
#include <optional>
#include <vector>

namespace pierwick {

class AccessibilityMonitor {
  public:
    static constexpr const char* kRequestedKey = "hasRequestedAccessibility";
    static constexpr const char* kSettingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    static constexpr double kInterval = 2.0;
    static constexpr double kNoticeDelay = 0.3;
    static constexpr double kSettingsDelay = 1.5;

    struct Context {
        platform::AccessibilityTrust& trust;
        platform::DistributedNotifications& notifications;
        platform::Workspace& workspace;
        platform::MainLoop& loop;
        platform::Log& log;
        UserDefaults& defaults;
        int ownPid;
    };

    explicit AccessibilityMonitor(Context context);
    ~AccessibilityMonitor();
    AccessibilityMonitor(const AccessibilityMonitor&) = delete;
    AccessibilityMonitor& operator=(const AccessibilityMonitor&) = delete;

    bool isTrusted() const { return isTrusted_.get(); }
    Observable<bool>& trustedObservable() { return isTrusted_; }
    int watchers() const { return watchers_; }
    bool isWatching() const { return watchers_ > 0; }
    // Asking again every kInterval while watched: only where the system may not announce a change.
    bool isWatchPolling() const { return timer_.has_value(); }
    bool isPolling() const { return untrustedPoll_.has_value(); }

    // Called after every change of isTrusted with the new value.
    std::function<void(bool)> onChange;

    void beginWatching();
    void endWatching();
    void startBackgroundMonitoring();
    void refresh();
    bool requestAccess();
    void openSettings();

  private:
    void updateUntrustedPoll();
    bool applicationIsActive();
    platform::Workspace::ObserverId observeActivation();

    Context c_;
    Logger log_;
    Observable<bool> isTrusted_;
    int watchers_ = 0;
    std::optional<platform::TimerId> timer_;
    std::optional<platform::DistributedNotifications::ObserverId> noticeObserver_;
    std::optional<platform::Workspace::ObserverId> activationObserver_;
    std::optional<platform::Workspace::ObserverId> backgroundObserver_;
    std::optional<platform::TimerId> untrustedPoll_;
    platform::Lifetime life_;
};

} // namespace pierwick
