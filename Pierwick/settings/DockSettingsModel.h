#pragma once
// The Dock page without its pixels: the action titles, the captions chosen by the permissions and
// switches, which controls are enabled, and the watches while the page is shown.

#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/DockAction.h"

#include "Platform/Processes.h"

#include <array>
#include <optional>
#include <string>

namespace pierwick {

class AccessibilityMonitor;
class Preferences;

class DockSettingsModel {
  public:
    struct Context {
        Preferences& preferences;
        AccessibilityMonitor& accessibility;
        ScreenRecordingPermission& screenRecording;
        CalendarPermission& calendar;
        const platform::Processes& processes;
    };

    struct Caption {
        std::string text;
        bool orange = false;
        bool operator==(const Caption&) const = default;
    };

    static constexpr std::array<DockAction, 7> kActions = {
        DockAction::none,       DockAction::newWindow,   DockAction::appExpose, DockAction::hide,
        DockAction::hideOthers, DockAction::minimizeAll, DockAction::quit};
    static const char* title(DockAction action);

    explicit DockSettingsModel(Context context);
    ~DockSettingsModel();
    DockSettingsModel(const DockSettingsModel&) = delete;
    DockSettingsModel& operator=(const DockSettingsModel&) = delete;

    // "Needs <Accessibility name>, in General."
    std::string missingAccessibilityText() const;
    Caption previewsCaption() const;
    std::optional<Caption> calendarCaption() const;
    // The closing section, only while Accessibility is missing.
    std::optional<Caption> closingCaption() const;

    bool previewsToggleEnabled() const;
    bool watchdogEnabled() const;
    bool actionsEnabled() const;

    void pageAppeared();
    void pageDisappeared();

  private:
    Context c_;
    bool shown_ = false;
};

} // namespace pierwick
