/*
 * Decides what the Dock page says and which of its controls are enabled. The answers are worked
 * out from the current permissions and preferences at each call, and nothing is cached. The only
 * state of its own is shown_, which pairs the start and end of the permission watches.
 */
#include "DockSettingsModel.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/guide/OnboardingGuide.h"

namespace pierwick {

DockSettingsModel::DockSettingsModel(Context context) : c_(context) {}

// Ends the watches if the page is destroyed while shown; otherwise the call returns at once.
DockSettingsModel::~DockSettingsModel() {
    pageDisappeared();
}

const char* DockSettingsModel::title(DockAction action) {
    switch (action) {
    case DockAction::none:
        return "Do nothing";
    case DockAction::newWindow:
        return "Open a new window";
    case DockAction::appExpose:
        return "Show all windows (App Expos\u00E9)";
    case DockAction::hide:
        return "Hide app";
    case DockAction::hideOthers:
        return "Hide other apps";
    case DockAction::minimizeAll:
        return "Minimize all windows";
    case DockAction::quit:
        return "Quit app";
    }
    // Reached only by a value that none of the cases names; the title is then empty.
    return "";
}

std::string DockSettingsModel::missingAccessibilityText() const {
    return "Needs " + OnboardingGuide::accessibilityName(c_.processes.systemMajorVersion()) + ", in General.";
}

// The first missing permission wins: with both Accessibility and Screen Recording missing, only
// the orange Accessibility text is returned. Screen Recording alone gives a plain explanation, as
// previews still work with titles.
DockSettingsModel::Caption DockSettingsModel::previewsCaption() const {
    if (!c_.accessibility.isTrusted()) return {missingAccessibilityText(), true};
    if (c_.screenRecording.status() != ScreenRecordingPermission::Status::granted)
        return {"Without Screen Recording, previews list window titles but show no pictures. Allow it in "
                "General.",
                false};
    return {"Includes minimized windows and windows on other Spaces. Click one to bring it forward.", false};
}

// A missing permission matters only while the widget is switched on, so the setting is checked
// first.
std::optional<DockSettingsModel::Caption> DockSettingsModel::calendarCaption() const {
    if (!c_.preferences.calendarWidgetEnabled.get()) return std::nullopt;
    if (c_.calendar.status() == CalendarPermission::Status::granted) return std::nullopt;
    return Caption{"Needs Calendar access, in General.", false};
}

std::optional<DockSettingsModel::Caption> DockSettingsModel::closingCaption() const {
    if (c_.accessibility.isTrusted()) return std::nullopt;
    return Caption{missingAccessibilityText(), true};
}

bool DockSettingsModel::previewsToggleEnabled() const {
    return c_.accessibility.isTrusted();
}

// The watchdog acts only while a preview is up, so its switch follows the previews setting.
bool DockSettingsModel::watchdogEnabled() const {
    return c_.preferences.previewsEnabled.get();
}

bool DockSettingsModel::actionsEnabled() const {
    return c_.preferences.dockActionsEnabled.get();
}

// shown_ makes a repeated call harmless, so each beginWatching is matched by one endWatching.
void DockSettingsModel::pageAppeared() {
    if (shown_) return;
    shown_ = true;
    c_.screenRecording.beginWatching();
    c_.calendar.startObserving();
}

void DockSettingsModel::pageDisappeared() {
    if (!shown_) return;
    shown_ = false;
    c_.screenRecording.endWatching();
    c_.calendar.stopObserving();
}

} // namespace pierwick
