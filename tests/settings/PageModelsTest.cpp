// The rules of the General and Dock pages and the Permissions section, on virtual time.

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/CalendarPermission.h"
#include "Pierwick/access/ScreenRecordingPermission.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/DockSettingsModel.h"
#include "Pierwick/settings/GeneralSettingsModel.h"
#include "Pierwick/settings/PermissionsModel.h"
#include "Platform/Host/HostServiceManagement.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pierwick;
using AppPresence::Choice;
using platform::ActivationPolicy;
using platform::ServiceStatus;

namespace {

// Drives the models behind the settings pages without widgets: a test changes preferences,
// permissions or service states in the simulation and reads back what the model would show.
// PagesFixture holds the simulation, the services built on it and a reference to their
// preferences. GeneralPage adds a login item and a model that exists only after make(), while
// Permissions holds its model as a member. Permission objects are refreshed or asked again after
// the simulated system changes, and the loop has to run where a change arrives as an event. One
// test works on real files in a temporary folder instead of the simulated launch services.
struct PagesFixture : ::testing::Test {
    test::SimPlatform sim;
    // The order of these members matters: the services are built from sim.platform and prefs
    // refers into the services, so each has to follow the one it uses.
    test::TestServices services{sim.platform};
    Preferences& prefs = services.preferences();

    // The trust is changed first and the monitor reads it afterwards, so models that ask the
    // monitor see the new value without running the loop.
    void setTrusted(bool trusted) {
        sim.accessibilityTrust.setTrusted(trusted);
        services.get<AccessibilityMonitor>().refresh();
    }
};

struct GeneralPage : PagesFixture {
    // Stands before model because the model is given this object; the model is then destroyed
    // first.
    LoginItem loginItem{{.workspace = sim.workspace,
                         .services = sim.serviceManagement,
                         .processes = sim.processes,
                         .bundle = sim.bundle,
                         .loop = sim.loop,
                         .log = sim.log,
                         .defaults = services.appDefaults(),
                         .runLoopFor = {}}};
    std::unique_ptr<GeneralSettingsModel> model;
    // Kept apart from construction so that a test can prepare the simulation first, as the
    // approval test does with needsApproval. Until it is called, model is null.
    void make() {
        model = std::make_unique<GeneralSettingsModel>(
            GeneralSettingsModel::Context{.preferences = prefs,
                                          .loginItem = loginItem,
                                          .workspace = sim.workspace,
                                          .services = sim.serviceManagement,
                                          .sound = sim.sound,
                                          .ownPid = sim.processes.pid});
    }
    // Gives a reference into the simulated statuses, so a test can read a state and also overwrite
    // it. Overwriting it this way sends no change notice, unlike changeOutside().
    ServiceStatus& agent() { return sim.serviceManagement.statuses["agent"]; }
    ServiceStatus& mainApp() { return sim.serviceManagement.statuses["mainApp"]; }
};

TEST_F(GeneralPage, PresenceFollowsBothSettingsAndChoosingSetsPolicyAndActivation) {
    make();
    struct Case {
        bool menuBar, dock;
        Choice shown;
    };
    // No Dock icon reads as "Menu bar only" even with the menu-bar item off (outside edits).
    for (Case c : {Case{true, true, Choice::both}, Case{true, false, Choice::menuBar},
                   Case{false, true, Choice::dock}, Case{false, false, Choice::menuBar}}) {
        prefs.showsMenuBarIcon.set(c.menuBar);
        prefs.showsDockIcon.set(c.dock);
        EXPECT_EQ(model->currentPresence(), c.shown) << c.menuBar << c.dock;
    }

    // Starting from the regular policy makes the choice of the menu bar alone a real change to
    // accessory.
    sim.workspace.setActivationPolicy(ActivationPolicy::regular);
    sim.workspace.policyChanges.clear();
    model->choosePresence(Choice::menuBar);
    EXPECT_TRUE(prefs.showsMenuBarIcon.get());
    EXPECT_FALSE(prefs.showsDockIcon.get());
    EXPECT_EQ(sim.workspace.activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(sim.workspace.selfActivations, 1);

    model->choosePresence(Choice::dock);
    EXPECT_FALSE(prefs.showsMenuBarIcon.get());
    EXPECT_TRUE(prefs.showsDockIcon.get());
    EXPECT_EQ(sim.workspace.activationPolicy(), ActivationPolicy::regular);
    // The count is a running total: it reached 1 with the change to accessory and stays there, so
    // going back to the Dock did not activate the app again.
    EXPECT_EQ(sim.workspace.selfActivations, 1);

    // The chosen tile again: the values are written again, the policy is not set again.
    size_t changes = sim.workspace.policyChanges.size();
    // The previous choice already stored this value. Removing it is what lets the last check prove
    // that choosing the same tile writes it again.
    services.appDefaults().remove("showsDockIcon");
    model->choosePresence(Choice::dock);
    EXPECT_EQ(sim.workspace.policyChanges.size(), changes);
    EXPECT_TRUE(services.appDefaults().storedObject("showsDockIcon").has_value());
}

TEST_F(GeneralPage, StartupTogglesDriveBothServicesAndShowWhatTheSystemHolds) {
    make();
    EXPECT_EQ(model->launchState(), (LoginItem::State{false, false}));
    // Crash recovery is offered only once the app opens at login, so its toggle starts disabled.
    EXPECT_FALSE(model->reopenToggleEnabled());

    model->setOpensAtLogin(true);
    EXPECT_EQ(mainApp(), ServiceStatus::enabled);
    EXPECT_EQ(model->launchState(), (LoginItem::State{true, false}));
    EXPECT_TRUE(model->reopenToggleEnabled());

    model->setReopensAfterCrash(true);
    // The two services take turns: turning on crash recovery registers the agent and drops the
    // main app's registration. "Open at login" still reads as on, because the agent alone counts
    // for both toggles.
    EXPECT_EQ(agent(), ServiceStatus::enabled);
    EXPECT_EQ(mainApp(), ServiceStatus::notRegistered);
    EXPECT_EQ(model->launchState(), (LoginItem::State{true, true}));

    // "Open at login" off with crash recovery on: both services go, both toggles clear.
    model->setOpensAtLogin(false);
    EXPECT_EQ(agent(), ServiceStatus::notRegistered);
    EXPECT_EQ(mainApp(), ServiceStatus::notRegistered);
    EXPECT_EQ(model->launchState(), (LoginItem::State{false, false}));
    EXPECT_EQ(sim.sound.beeps, 0);
}

TEST_F(GeneralPage, AFailedChangeBeepsAndTheToggleShowsTheRealState) {
    make();
    sim.serviceManagement.registerErrors["mainApp"] = "Operation not permitted";
    model->setOpensAtLogin(true);
    EXPECT_EQ(sim.sound.beeps, 1);
    // The toggle follows what the service reports, not what was asked for, so it goes back to off
    // after the failed registration.
    EXPECT_FALSE(model->launchState().opensAtLogin);
    EXPECT_TRUE(sim.log.contains("Couldn't change the start options: Operation not permitted"));
}

// Changes made outside the program reach the shown page through the launch services' change notices
// and the app's activation, never through a timer.
TEST_F(GeneralPage, OutsideChangesAreSeenWhileShownOnNoticesAndActivationWithoutPolling) {
    // Has to be set before the registration below, which then waits for approval and brings up the
    // approval row.
    sim.serviceManagement.needsApproval = true;
    make();
    model->setOpensAtLogin(true);
    EXPECT_TRUE(model->showsApprovalRow());

    // Counted before the page appears, so an equal count afterwards shows that following changes
    // started no timer.
    const size_t timers = sim.loop.pendingTimers();
    model->pageAppeared();
    EXPECT_EQ(sim.loop.pendingTimers(), timers);
    sim.serviceManagement.changeOutside("mainApp", ServiceStatus::enabled); // approved in System Settings
    EXPECT_FALSE(model->showsApprovalRow());

    // A change without a notice shows when the user comes back to the app.
    mainApp() = ServiceStatus::notRegistered;
    sim.loop.advance(5);
    // The service already says notRegistered, but the model still gives the state it last read.
    // Passing time alone must not refresh it.
    EXPECT_TRUE(model->launchState().opensAtLogin);
    sim::SimApp other;
    other.pid = 4242;
    other.name = "Other";
    sim.desktop.addApp(other);
    sim.workspace.activate(4242, false); // another app's activation is not this app coming back
    sim.loop.runPending();
    EXPECT_TRUE(model->launchState().opensAtLogin);
    sim::SimApp self;
    // The model was given this process id as ownPid, which is how it tells the app's own
    // activation from that of 4242.
    self.pid = sim.processes.pid;
    sim.desktop.addApp(self);
    sim.workspace.activateSelf();
    sim.loop.runPending();
    EXPECT_FALSE(model->launchState().opensAtLogin);

    // Hidden, the page hears nothing.
    model->pageDisappeared();
    EXPECT_FALSE(model->isFollowingChanges());
    EXPECT_EQ(sim.serviceManagement.observerCount(), 0u);
    sim.serviceManagement.changeOutside("mainApp", ServiceStatus::enabled);
    sim.workspace.activateSelf();
    sim.loop.runPending();
    // The service is enabled again at this point; false is the value read before the page was
    // hidden, which shows that neither the notice nor the activation got through.
    EXPECT_FALSE(model->launchState().opensAtLogin);
}

// On this OS's launch services: the login item written, switched off or removed behind the page's
// back (by the session's own settings, say) shows through the watch of the autostart folder, also
// where that folder and the one above it did not exist yet. Hidden, the page watches nothing.
TEST_F(GeneralPage, AnAutostartEntryChangedBehindItsBackShowsThroughTheFolderWatch) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders, and
    // the folder is cleared first in case an earlier run left one with the same name.
    const fs::path root = fs::temp_directory_path() / ("pierwick-general-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path autostart = root / "config/autostart";
    host::HostServiceManagement launchServices(sim.loop, sim.bundle, (root / "prefs/LaunchServices").string(),
                                               autostart.string());
    // The fixture's login item is tied to the simulated services, so this test builds its own item
    // and page, both on the same launchServices, and does not call make().
    LoginItem item{{.workspace = sim.workspace,
                    .services = launchServices,
                    .processes = sim.processes,
                    .bundle = sim.bundle,
                    .loop = sim.loop,
                    .log = sim.log,
                    .defaults = services.appDefaults(),
                    .runLoopFor = {}}};
    GeneralSettingsModel page({.preferences = prefs,
                               .loginItem = item,
                               .workspace = sim.workspace,
                               .services = launchServices,
                               .sound = sim.sound,
                               .ownPid = sim.processes.pid});
    // Works on the entry file directly, going round both the login item and the page, so the page
    // can learn of a change only through its watch.
    const host::AutostartEntry entry(autostart.string(), "com.quillmoor.pierwick");
    // Runs the loop before reading, since the folder's change events are handled there; without
    // that the page would still show its earlier state.
    auto opensAtLogin = [&] {
        sim.loop.runPending();
        return page.launchState().opensAtLogin;
    };

    page.pageAppeared();
    EXPECT_FALSE(opensAtLogin());
    ASSERT_EQ(entry.write("Pierwick", {"/bin/true"}, "/bin/true"), std::nullopt); // makes both folders
    EXPECT_TRUE(opensAtLogin());
    // Appending keeps the rest of the entry intact: the file is still there, but the entry now
    // counts as switched off.
    std::ofstream(entry.path(), std::ios::app) << "Hidden=true\n";
    EXPECT_FALSE(opensAtLogin());
    ASSERT_EQ(entry.write("Pierwick", {"/bin/true"}, "/bin/true"), std::nullopt);
    EXPECT_TRUE(opensAtLogin());
    fs::remove_all(root / "config"); // the folder goes, and is waited for again
    EXPECT_FALSE(opensAtLogin());
    ASSERT_EQ(entry.write("Pierwick", {"/bin/true"}, "/bin/true"), std::nullopt);
    EXPECT_TRUE(opensAtLogin());

    page.pageDisappeared();
    ASSERT_EQ(entry.remove(), std::nullopt);
    // The entry is gone from disk, yet the page keeps the last value it read because its watch
    // ended when it disappeared.
    EXPECT_TRUE(opensAtLogin());
    fs::remove_all(root);
}

TEST_F(PagesFixture, DockCaptionsAndEnabledStatesFollowPermissionsAndSwitches) {
    DockSettingsModel m({.preferences = prefs,
                         .accessibility = services.get<AccessibilityMonitor>(),
                         .screenRecording = services.get<ScreenRecordingPermission>(),
                         .calendar = services.get<CalendarPermission>(),
                         .processes = sim.processes});
    using Caption = DockSettingsModel::Caption;
    for (int version : {26, 27}) {
        // Changed while the model is alive, so the captions have to use the version at the moment
        // of the call. At 26 they name Accessibility, at 27 System & App Protection Override.
        sim.processes.systemVersion = version;
        setTrusted(false);
        std::string text = version < 27 ? "Needs Accessibility, in General."
                                        : "Needs System & App Protection Override, in General.";
        EXPECT_EQ(m.previewsCaption(), (Caption{text, true}));
        EXPECT_EQ(m.closingCaption(), (Caption{text, true}));
        EXPECT_FALSE(m.previewsToggleEnabled());
    }
    setTrusted(true);
    EXPECT_FALSE(m.closingCaption());
    // Accessibility alone enables the previews toggle; missing Screen Recording changes only the
    // caption.
    EXPECT_TRUE(m.previewsToggleEnabled());
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means that the caption begins with these words.
    EXPECT_EQ(m.previewsCaption().text.rfind("Without Screen Recording", 0), 0u);
    sim.desktop.permissions.screenRecording = true;
    services.get<ScreenRecordingPermission>().request();
    EXPECT_EQ(m.previewsCaption().text.rfind("Includes minimized windows", 0), 0u);

    prefs.previewsEnabled.set(false);
    EXPECT_FALSE(m.watchdogEnabled());
    prefs.dockActionsEnabled.set(false);
    EXPECT_FALSE(m.actionsEnabled());
    // Switching the actions off disables them but leaves the stored middle-click action as it was.
    EXPECT_EQ(prefs.middleClickAction.get(), DockAction::newWindow);

    sim.desktop.calendar.authorization = platform::Calendar::denied;
    services.get<CalendarPermission>().refresh();
    EXPECT_TRUE(m.calendarCaption());
    prefs.calendarWidgetEnabled.set(false);
    // Access is still denied here; the caption goes because the widget that needs the calendar is
    // off.
    EXPECT_FALSE(m.calendarCaption());
}

// The base is built first, so its simulation and services are ready for this initializer. The
// model takes permissions and version as they are at each call, so tests may change them later.
struct Permissions : PagesFixture {
    PermissionsModel model{{.accessibility = services.get<AccessibilityMonitor>(),
                            .screenRecording = services.get<ScreenRecordingPermission>(),
                            .calendar = services.get<CalendarPermission>(),
                            .calendarStore = sim.desktop.calendar,
                            .workspace = sim.workspace,
                            .pasteboard = sim.pasteboard,
                            .loop = sim.loop,
                            .processes = sim.processes}};
};

TEST_F(Permissions, RowsByStateAndVersion) {
    setTrusted(true);
    sim.desktop.permissions.screenRecording = true;
    services.get<ScreenRecordingPermission>().request();
    sim.desktop.calendar.authorization = platform::Calendar::fullAccess;
    services.get<CalendarPermission>().refresh();
    // A granted permission needs no explanation or button, so its help is empty.
    EXPECT_FALSE(model.accessibilityHelp());
    EXPECT_FALSE(model.screenRecordingHelp());
    EXPECT_FALSE(model.calendarHelp());
    EXPECT_EQ(model.calendarStatus().text, "Granted");

    setTrusted(false);
    sim.processes.systemVersion = 26;
    auto help = model.accessibilityHelp();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->captions.size(), 1u);
    EXPECT_EQ(help->button, "Open Accessibility Settings\u2026");
    sim.processes.systemVersion = 27;
    help = model.accessibilityHelp();
    EXPECT_EQ(help->captions.size(), 2u);
    EXPECT_EQ(help->button, "Open System & App Protection Override Settings\u2026");
    EXPECT_EQ(PermissionsModel::reasonHeading(model.accessibilityName()),
              "Why Pierwick asks for System & App Protection Override");

    // Denied leads to Settings; never asked offers the request, whose answer the row then shows.
    sim.desktop.calendar.authorization = platform::Calendar::denied;
    services.get<CalendarPermission>().refresh();
    EXPECT_EQ(model.calendarHelp()->button, "Open Calendars Settings\u2026");
    // The help is asked for anew each time because its action depends on the current
    // authorization: opening Settings when denied, making the request when not yet asked.
    model.calendarHelp()->action();
    EXPECT_EQ(sim.workspace.openedURLs.back(), CalendarPermission::kSettingsAddress);
    sim.desktop.calendar.authorization = platform::Calendar::notDetermined;
    services.get<CalendarPermission>().refresh();
    EXPECT_EQ(model.calendarStatus().text, "Not requested");
    model.calendarHelp()->action();
    // The answer to the request arrives through the loop, so the status is read only after it has
    // run.
    sim.loop.runPending();
    EXPECT_EQ(model.calendarStatus().text, "Granted");
}

// Copies are made at 0 and 1.5 seconds. At 2.0 the first copy's reset puts the title back to
// "Copy", although the second copy is only half a second old. At 3.4, just before the second reset
// is due at 3.5, the title is still "Copy". A later copy therefore does not postpone an earlier
// reset.
TEST_F(Permissions, EachCopyHasItsOwnTwoSecondReset) {
    model.copyResetCommand();
    EXPECT_EQ(sim.pasteboard.string(), std::string(PermissionsModel::kResetCommand));
    EXPECT_EQ(model.copyButtonTitle(), "Copied");
    sim.loop.advance(1.5);
    model.copyResetCommand();
    sim.loop.advance(0.5);
    EXPECT_EQ(model.copyButtonTitle(), "Copy");
    sim.loop.advance(1.4);
    EXPECT_EQ(model.copyButtonTitle(), "Copy");
}

TEST_F(Permissions, WatchesRunOnlyWhileShown) {
    model.sectionAppeared();
    // A repeated appearance must not add a second watch: the counts stay at 1, and a single
    // disappearance brings them back to 0.
    model.sectionAppeared();
    EXPECT_EQ(services.get<AccessibilityMonitor>().watchers(), 1);
    EXPECT_EQ(services.get<ScreenRecordingPermission>().watchers(), 1);
    EXPECT_TRUE(services.get<CalendarPermission>().isObservingActivation());
    model.sectionDisappeared();
    EXPECT_EQ(services.get<AccessibilityMonitor>().watchers(), 0);
    EXPECT_EQ(services.get<ScreenRecordingPermission>().watchers(), 0);
    EXPECT_FALSE(services.get<CalendarPermission>().isObservingActivation());
}

} // namespace
