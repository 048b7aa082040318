/*
 * Runs the first-run guide as a small state machine: page_ holds the page shown, and goTo() moves
 * between pages while handing the permission watch from the page left to the page entered.
 * content() and footerButtons() work out texts and buttons from the models at the moment of the
 * call, so no text is cached here. A pressed footer button comes back in through press(), which
 * ends in goTo() or onFinish. Once windowClosed() has set closed_, goTo() refuses to move, so no
 * watch can start after the last one ended.
 */
#include "OnboardingGuide.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/updates/Updater.h"

namespace pierwick {

OnboardingGuide::OnboardingGuide(Context context) : c_(context) {}

OnboardingGuide::~OnboardingGuide() {
    // A guide dropped without its window's close still lets go of the permission models.
    if (!closed_) setWatching(page_.get(), false);
}

std::string OnboardingGuide::accessibilityName(int systemMajorVersion) {
    return systemMajorVersion < 27 ? "Accessibility" : "System & App Protection Override";
}

// Calls must come in pairs for a page: goTo() ends the old watch before it starts the next, and
// windowClosed() or the destructor ends the last one. The welcome and updates pages have nothing
// to watch, which is why the constructor can start on the welcome page without a call here.
void OnboardingGuide::setWatching(Page page, bool on) {
    switch (page) {
    case Page::accessibility:
        on ? c_.accessibility.beginWatching() : c_.accessibility.endWatching();
        break;
    case Page::screenRecording:
        on ? c_.screenRecording.beginWatching() : c_.screenRecording.endWatching();
        break;
    case Page::welcome:
    case Page::updates:
        break;
    }
}

void OnboardingGuide::goTo(Page target) {
    Page current = page_.get();
    // Going to the page already shown must do nothing, or the updates page would lose its answer
    // and a permission page would end and restart its watch.
    if (closed_ || target == current) return;
    setWatching(current, false);
    // The choice is remembered only while the updates page stays shown.
    if (current == Page::updates) answered_.set(false);
    // From accessibility to screenRecording, for example, the steps are
    // accessibility.endWatching(), page_ set, screenRecording.beginWatching().
    page_.set(target);
    setWatching(target, true);
}

std::vector<OnboardingGuide::FooterButton> OnboardingGuide::footerButtons() const {
    switch (page_.get()) {
    case Page::welcome:
        return {{"Get Started", true, Page::accessibility}};
    case Page::accessibility:
        return {{"Back", false, Page::welcome}, {"Continue", true, Page::screenRecording}};
    case Page::screenRecording:
        return {{"Back", false, Page::accessibility}, {"Continue", true, Page::updates}};
    case Page::updates:
        return {{"Back", false, Page::screenRecording}, {"Done", true, std::nullopt}};
    }
    return {};
}

// An empty target calls onFinish and leaves closed_ untouched; the guide counts as closed only
// after windowClosed().
void OnboardingGuide::press(const FooterButton& button) {
    if (button.target) {
        goTo(*button.target);
    } else if (onFinish) {
        onFinish();
    }
}

std::vector<OnboardingGuide::Row> OnboardingGuide::welcomeRows() const {
    auto& p = c_.preferences;
    std::string keys = p.dragModifiers.get().symbols();
    std::vector<Row> rows = {
        {"rectangle.on.rectangle", "Hover a Dock icon to see its windows",
         "Click a preview to jump to that window, even if it is minimized or on another Space."},
        {"rectangle.split.2x1", "Drag a window to an edge to tile it",
         "Sides give half the screen, corners a quarter, the top maximizes."},
        {"cursorarrow.motionlines", "Hold " + keys + " and drag to move any window",
         "Right-drag to resize. No need to find the title bar."},
    };
    // The Dock text needs the Dock icon on and the menu bar icon off; with both on, the row speaks
    // of the menu bar. When the Dock icon is off, showsMenuBarIcon is not read, as it can't change
    // the answer then.
    if (p.showsDockIcon.get() && !p.showsMenuBarIcon.get())
        rows.push_back({"dock.rectangle", "It lives in the Dock", "Settings is in the Pierwick menu."});
    else
        rows.push_back({"menubar.rectangle", "It lives in the menu bar",
                        "The Dock icon up top turns features on and off and opens Settings."});
    return rows;
}

OnboardingGuide::Content OnboardingGuide::content(Page page) const {
    switch (page) {
    case Page::welcome:
        return {"", kWindowTitle, "Your Dock and your windows, doing more.", {}, ""};

    case Page::accessibility: {
        int version = c_.processes.systemMajorVersion();
        Content c{"macwindow.and.cursorarrow",
                  "Let Pierwick control windows",
                  "To see which Dock icon you are pointing at and to move, resize and focus windows, "
                  "macOS needs you to allow Pierwick under " +
                      accessibilityName(version) + ".",
                  {},
                  ""};
        if (c_.accessibility.isTrusted()) {
            c.status.grantedLabel = "Window control is on";
            c.footnote = "Previews, snapping, modifier-drag and Dock actions are ready.";
        } else {
            AccessibilityMonitor& monitor = c_.accessibility;
            c.status.button = "Allow Window Control…";
            // The action holds the monitor itself and not the guide, so a button may keep its own
            // copy. The monitor has to outlive that button.
            c.status.action = [&monitor] { monitor.requestAccess(); };
            // Version 26 gets the hint about the list and 27 the one about the override, in step
            // with the name accessibilityName() put in the explanation.
            c.status.hint = version < 27
                                ? "Turn Pierwick on in the list that opens, then come back here."
                                : "If macOS asks, choose “Override System Protections”. “Choose Apps” "
                                  "limits Pierwick to the apps you pick.";
            c.footnote =
                "Everything except the menu bar hider needs this. You can allow it later in Settings, "
                "and the menu bar icon will remind you.";
        }
        return c;
    }

    case Page::screenRecording: {
        Content c{"photo.on.rectangle.angled",
                  "See what is in each window",
                  "Previews show a live picture of every window. macOS calls capturing the screen Screen "
                  "Recording, so it asks first.",
                  {},
                  "You can skip this. Previews still list every window by title. Pictures stay in memory and "
                  "are never saved or sent anywhere."};
        ScreenRecordingPermission& permission = c_.screenRecording;
        platform::Workspace& workspace = c_.workspace;
        // At most one of grantedLabel and button is filled. When neither is, the page shows its
        // texts alone.
        switch (permission.status()) {
        case ScreenRecordingPermission::Status::granted:
            c.status.grantedLabel = "Window pictures are on";
            break;
        case ScreenRecordingPermission::Status::denied:
            // Without a Screen Recording pane on this system there is nothing to open.
            if (!workspace.canOpenURL(ScreenRecordingPermission::kSettingsAddress)) break;
            c.status.button = "Open Screen Recording Settings…";
            c.status.action = [&workspace] { ScreenRecordingPermission::openSystemSettings(workspace); };
            c.status.hint = "Turn Pierwick on in the list. macOS may ask to quit and reopen it.";
            break;
        case ScreenRecordingPermission::Status::notRequested:
            c.status.button = "Allow Screen Recording…";
            c.status.action = [&permission] { permission.request(); };
            break;
        }
        return c;
    }

    case Page::updates:
        return {"arrow.down.circle",
                "Keep Pierwick up to date?",
                "Pierwick can check once a day for a new version and tell you when one is ready. Nothing is "
                "installed without asking.",
                {},
                c_.updater.isConfigured()
                    ? "You can change this, or check right away, in Settings and in the "
                      "Pierwick menu."
                    : "Updates aren't set up in this build."};
    }
    return {};
}

const std::array<OnboardingGuide::Choice, 2>& OnboardingGuide::choices() {
    static const std::array<Choice, 2> list = {Choice{"Check Automatically", "checkmark.circle", true},
                                               Choice{"Don't Check", "xmark.circle", false}};
    return list;
}

bool OnboardingGuide::choicesEnabled() const {
    return c_.updater.isConfigured();
}

bool OnboardingGuide::isChosen(const Choice& choice) const {
    // Both values are read before they are combined. In a single && expression, an unanswered page
    // would skip the updater's setting, and a change of it would go unrecorded.
    bool answered = answered_.get();
    bool automatic = c_.updater.automaticallyChecksForUpdates();
    return answered && automatic == choice.value;
}

// The updater holds the choice, while answered_ only lets isChosen() mark it. After "Back" and
// "Continue" neither button is marked, though nothing here has reset the updater's setting.
void OnboardingGuide::choose(const Choice& choice) {
    if (!choicesEnabled()) return;
    c_.updater.setAutomaticallyChecksForUpdates(choice.value);
    answered_.set(true);
}

void OnboardingGuide::windowClosed() {
    if (closed_) return;
    // Set before the watch ends, so a second close or the destructor can't end the same watch
    // twice.
    closed_ = true;
    setWatching(page_.get(), false);
    c_.preferences.hasCompletedOnboarding.set(true);
}

} // namespace pierwick
