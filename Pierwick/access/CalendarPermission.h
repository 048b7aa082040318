#pragma once
// What the app knows of its access to calendar events, re-read whenever the app becomes active
// while some view observes it. Observing is counted: each start needs its own stop.

#include "Pierwick/core/Observable.h"
#include "Platform/Lifetime.h"

#include "Platform/Calendar.h"
#include "Platform/Workspace.h"

#include <memory>
#include <optional>

namespace pierwick {

class CalendarPermission {
  public:
    enum class Status { granted, denied, notRequested };

    static constexpr const char* kSettingsAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Calendars";

    struct Context {
        platform::Calendar& calendar;
        platform::Workspace& workspace;
        int ownPid;
    };

    explicit CalendarPermission(Context context);
    ~CalendarPermission();

    // The system's authorisation code as a status: full access is granted, not determined is
    // notRequested, everything else (restricted, denied, write only, unknown codes) is denied.
    static Status statusFor(int authorization);

    Status status() const { return status_.get(); }
    Observable<Status>& statusProperty() { return status_; }
    bool isObservingActivation() const { return activationObserver_.get().has_value(); }

    void refresh();
    void startObserving();
    void stopObserving();
    static void openSettings(platform::Workspace& workspace);

  private:
    Context c_;
    Observable<Status> status_;
    Observable<std::optional<platform::Workspace::ObserverId>> activationObserver_;
    int observers_ = 0;
    platform::Lifetime life_;
};

} // namespace pierwick
