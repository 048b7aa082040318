#pragma once
// The Permissions section without its pixels: each permission's row, status label, hints and the
// one action that moves it on, the watches while the section is shown, and the copy button of the
// Accessibility reset command with its two-second "Copied".

#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Observable.h"
#include "Platform/Lifetime.h"

#include "Platform/Calendar.h"
#include "Platform/MainLoop.h"
#include "Platform/Pasteboard.h"
#include "Platform/Processes.h"
#include "Platform/Workspace.h"

#include <functional>
#include <string>
#include <vector>

namespace pierwick {

class AccessibilityMonitor;

class PermissionsModel {
  public:
    static constexpr double kCopiedSeconds = 2.0;
    static constexpr const char* kResetCommand = "tccutil reset Accessibility com.quillmoor.pierwick";

    enum class Tone { green, orange, secondary };

    struct StatusLabel {
        std::string text, symbol;
        Tone tone = Tone::secondary;
        bool operator==(const StatusLabel&) const = default;
    };

    // What follows a permission's row while it is not granted: explanations and one button (none when
    // the button would open a System Settings pane that this system lacks).
    struct Help {
        std::vector<std::string> captions;
        std::string button;
        std::function<void()> action;
    };

    struct Context {
        AccessibilityMonitor& accessibility;
        ScreenRecordingPermission& screenRecording;
        CalendarPermission& calendar;
        platform::Calendar& calendarStore;
        platform::Workspace& workspace;
        platform::Pasteboard& pasteboard;
        platform::MainLoop& loop;
        const platform::Processes& processes;
    };

    explicit PermissionsModel(Context context);
    ~PermissionsModel();
    PermissionsModel(const PermissionsModel&) = delete;
    PermissionsModel& operator=(const PermissionsModel&) = delete;

    // "Accessibility" before system 27, "System & App Protection Override" from 27 on.
    std::string accessibilityName() const;
    static std::string reasonHeading(const std::string& name) { return "Why Pierwick asks for " + name; }
    static const char* accessibilityReason();
    static const char* screenRecordingReason();
    static const char* calendarsReason();

    static StatusLabel statusLabel(ScreenRecordingPermission::Status status);
    static StatusLabel statusLabel(CalendarPermission::Status status);
    StatusLabel accessibilityStatus() const;
    StatusLabel screenRecordingStatus() const { return statusLabel(c_.screenRecording.status()); }
    StatusLabel calendarStatus() const { return statusLabel(c_.calendar.status()); }

    // Nothing while granted.
    std::optional<Help> accessibilityHelp() const;
    std::optional<Help> screenRecordingHelp() const;
    std::optional<Help> calendarHelp();

    // The reset command's copy button.
    bool copiedReset() const { return copiedReset_.get(); }
    ObservableBase& copiedResetObservable() { return copiedReset_; }
    std::string copyButtonTitle() const { return copiedReset() ? "Copied" : "Copy"; }
    void copyResetCommand();

    // Asks for calendar access; the row then shows what the system says.
    void requestCalendarAccess();

    void sectionAppeared();
    void sectionDisappeared();

  private:
    Context c_;
    Observable<bool> copiedReset_{false};
    bool shown_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
