#pragma once
// What the app knows of the Screen Recording permission: asked for, watched while a view shows it,
// and, when asked before but the quick check says no, decided by a real shareable-content request
// limited to five seconds.

#include "Pierwick/core/Observable.h"
#include "Pierwick/core/UserDefaults.h"
#include "Platform/Lifetime.h"

#include "Platform/MainLoop.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Workspace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pierwick {

class ScreenRecordingPermission {
  public:
    enum class Status { granted, denied, notRequested };

    static constexpr const char* kHasRequestedKey = "hasRequestedScreenCapture";
    static constexpr const char* kSettingsAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    static constexpr double kProbeSeconds = 5;

    struct Context {
        platform::ScreenCapture& capture;
        platform::Workspace& workspace;
        platform::MainLoop& loop;
        UserDefaults& defaults;
        int ownPid;
    };

    explicit ScreenRecordingPermission(Context context);
    ~ScreenRecordingPermission();
    static ScreenRecordingPermission& shared();

    Status status() const { return status_.get(); }
    int watchers() const { return watchers_.get(); }
    bool isObservingActivation() const { return activationObserver_.get().has_value(); }
    Observable<Status>& statusProperty() { return status_; }

    bool request();
    void beginWatching();
    void endWatching();
    // Re-reads the status; `done` hears the new one. Of overlapping refreshes, the one started last
    // decides: an earlier one that ends later changes nothing.
    void refresh(std::function<void(Status)> done = {});
    static void openSystemSettings(platform::Workspace& workspace);

  private:
    bool hasRequested() const;
    void settle(std::uint64_t generation, Status status, const std::function<void(Status)>& done);

    Context c_;
    Observable<Status> status_;
    Observable<std::optional<platform::Workspace::ObserverId>> activationObserver_;
    Observable<int> watchers_{0};
    std::uint64_t refreshesStarted_ = 0;
    std::uint64_t newestSettled_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
