/*
 * Translates the state of three permissions into labels, hints and button actions for a view to
 * draw. Status is read from the shared permission objects at each call, and a Help carries its
 * action as a closure that the view runs on a click. Accessibility and Screen Recording actions
 * use those shared objects directly, while the calendar request goes through this model and
 * refreshes the shared calendar state when the answer arrives. sectionAppeared() and
 * sectionDisappeared() start and stop the watches on all three.
 */
#include "PermissionsModel.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/guide/OnboardingGuide.h"

namespace pierwick {

namespace {
// Both status enums name their values alike, so one body serves the two statusLabel() overloads.
template <class Status> PermissionsModel::StatusLabel threeValued(Status status) {
    switch (status) {
    case Status::granted:
        return {"Granted", "checkmark.circle.fill", PermissionsModel::Tone::green};
    case Status::denied:
        return {"Not granted", "xmark.circle", PermissionsModel::Tone::secondary};
    case Status::notRequested:
        return {"Not requested", "circle.dashed", PermissionsModel::Tone::secondary};
    }
    // A value outside the cases gives empty texts in the secondary tone.
    return {};
}
} // namespace

PermissionsModel::PermissionsModel(Context context) : c_(context) {}

PermissionsModel::~PermissionsModel() {
    // Ends the watches if the model is destroyed while its section is still shown; otherwise this
    // does nothing.
    sectionDisappeared();
}

std::string PermissionsModel::accessibilityName() const {
    return OnboardingGuide::accessibilityName(c_.processes.systemMajorVersion());
}

const char* PermissionsModel::accessibilityReason() {
    return "Pierwick reads the Dock to know which icon the pointer is on, and moves, resizes, focuses, "
           "minimizes "
           "and closes windows for you. macOS only lets an app see the Dock and control other apps' windows "
           "with "
           "this permission.\n\n"
           "It also lets Pierwick watch mouse clicks and scrolls, for snapping, modifier-drag and Dock "
           "actions. It "
           "never reads what you type.\n\n"
           "Without it, nothing but the menu bar hider works.";
}

const char* PermissionsModel::screenRecordingReason() {
    return "Window previews are small pictures of each window. To take one, Pierwick needs Screen Recording, "
           "which "
           "is what macOS calls any app that captures what is on screen.\n\n"
           "Pictures are taken only while a preview is showing, stay in memory, and are never saved or sent "
           "anywhere.\n\n"
           "Without it, previews still list each window by title.";
}

const char* PermissionsModel::calendarsReason() {
    return "Hovering Calendar in the Dock lists your next few events. Pierwick reads them from the calendars "
           "on "
           "this Mac when the preview opens.\n\n"
           "It never changes or creates events, and nothing leaves this Mac.";
}

PermissionsModel::StatusLabel PermissionsModel::statusLabel(ScreenRecordingPermission::Status status) {
    return threeValued(status);
}

PermissionsModel::StatusLabel PermissionsModel::statusLabel(CalendarPermission::Status status) {
    return threeValued(status);
}

PermissionsModel::StatusLabel PermissionsModel::accessibilityStatus() const {
    // There are just two states here. Missing access is orange, unlike the grey of the other two
    // permissions, because nearly every feature depends on it.
    if (c_.accessibility.isTrusted()) return {"Granted", "checkmark.circle.fill", Tone::green};
    return {"Not granted", "exclamationmark.triangle.fill", Tone::orange};
}

std::optional<PermissionsModel::Help> PermissionsModel::accessibilityHelp() const {
    if (c_.accessibility.isTrusted()) return std::nullopt;
    Help help;
    // Captions are given whenever access is missing. The button is added only if its pane can be
    // opened, and an empty button text tells the view to stop after the captions.
    help.captions.push_back("Required for everything except hiding menu bar items.");
    if (c_.processes.systemMajorVersion() >= 27)
        help.captions.push_back("If macOS asks, choose \u201COverride System Protections\u201D. \u201C"
                                "Choose Apps\u201D limits Pierwick to the apps you pick.");
    // The request ends in the system's settings pane: without one here, there is nothing to press.
    if (c_.workspace.canOpenURL(AccessibilityMonitor::kSettingsURL)) {
        help.button = "Open " + accessibilityName() + " Settings\u2026";
        // The closure holds a reference to the monitor and not to this model. It may run long
        // after this method returned, so the monitor has to outlive it.
        help.action = [&monitor = c_.accessibility] { monitor.requestAccess(); };
    }
    return help;
}

std::optional<PermissionsModel::Help> PermissionsModel::screenRecordingHelp() const {
    auto status = c_.screenRecording.status();
    if (status == ScreenRecordingPermission::Status::granted) return std::nullopt;
    Help help;
    help.captions.push_back(
        "Needed for window pictures in Dock previews. Without it, previews show titles only.");
    // Once denied, the way on is the settings pane, and without that pane only the caption
    // remains. If access was never requested, the button asks for it directly.
    if (status == ScreenRecordingPermission::Status::denied) {
        if (!c_.workspace.canOpenURL(ScreenRecordingPermission::kSettingsAddress)) return help;
        help.button = "Open Screen Recording Settings\u2026";
        help.action = [&workspace = c_.workspace] {
            ScreenRecordingPermission::openSystemSettings(workspace);
        };
    } else {
        help.button = "Allow Screen Recording\u2026";
        help.action = [&permission = c_.screenRecording] { permission.request(); };
    }
    return help;
}

std::optional<PermissionsModel::Help> PermissionsModel::calendarHelp() {
    auto status = c_.calendar.status();
    if (status == CalendarPermission::Status::granted) return std::nullopt;
    Help help;
    help.captions.push_back("Needed only for upcoming events when you hover Calendar in the Dock.");
    // The same split as for Screen Recording, but the request below captures this model, so that
    // action must not run after the model is gone.
    if (status == CalendarPermission::Status::denied) {
        if (!c_.workspace.canOpenURL(CalendarPermission::kSettingsAddress)) return help;
        help.button = "Open Calendars Settings\u2026";
        help.action = [&workspace = c_.workspace] { CalendarPermission::openSettings(workspace); };
    } else {
        help.button = "Allow Calendar Access\u2026";
        help.action = [this] { requestCalendarAccess(); };
    }
    return help;
}

void PermissionsModel::copyResetCommand() {
    // Clicks at 0 s and 1.5 s: the reset of the first turns the title back to "Copy" at 2 s, and
    // that of the second, at 3.5 s, finds it already reset.
    c_.pasteboard.clearContents();
    c_.pasteboard.setString(kResetCommand);
    copiedReset_.set(true);
    // Every click has its own reset; none is cancelled.
    c_.loop.after(kCopiedSeconds, life_.guard([this] { copiedReset_.set(false); }));
}

void PermissionsModel::requestCalendarAccess() {
    // The answer may come later; the shared model is re-read whatever it was.
    c_.calendarStore.requestFullAccessToEvents(
        [poster = c_.loop.poster(), &calendar = c_.calendar](bool, const std::optional<std::string>&) {
            // The refresh is posted so that it runs on the main loop wherever the answer arrives.
            // Only the poster and the shared calendar permission are captured: this model may be
            // gone by then, the permission object may not.
            poster.post([&calendar] { calendar.refresh(); });
        });
}

void PermissionsModel::sectionAppeared() {
    // Repeated calls are dropped, so each watch that is begun gets exactly one end.
    if (shown_) return;
    shown_ = true;
    c_.accessibility.beginWatching();
    c_.screenRecording.beginWatching();
    c_.calendar.startObserving();
}

void PermissionsModel::sectionDisappeared() {
    // Cleared before the watches end; a further call, such as the one from the destructor, then
    // stops nothing twice.
    if (!shown_) return;
    shown_ = false;
    c_.accessibility.endWatching();
    c_.screenRecording.endWatching();
    c_.calendar.stopObserving();
}

} // namespace pierwick
