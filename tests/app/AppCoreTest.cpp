// The running app's core on virtual time: the feature controller, the event tap, the single-instance
// decisions and the launch sequence.

#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/app/AppController.h"
#include "Pierwick/app/AppDelegate.h"
#include "Pierwick/app/MenuBarExtra.h"
#include "Pierwick/core/AppPresence.h"
#include "Pierwick/core/LoginItem.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/ui/Accent.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::InputEvent;
using platform::Value;

namespace {

// Shared call list that FakeObserver writes to through a reference, so a test can read the starts
// and stops in the order they came.
struct Log {
    std::vector<std::string> calls;
};

// The fakes run by the same conditions as the features they stand for.
struct FakeObserver : SwitchableFeature {
    Log& log;
    explicit FakeObserver(Log& l) : log(l) {}
    bool shouldRun(const Conditions& now) const override { return now.previews() || now.dockActions(); }
    void setRunning(bool running) override {
        // The tests read the last entry, so what counts is the state the controller asked for most
        // recently, not how many calls led there.
        log.calls.push_back(running ? "observer.start" : "observer.stop");
    }
};

struct FakeDrag : ControlledFeatures::TapFeature {
    // `takes` makes the fake swallow left presses. While it is false the fake declines everything
    // and events go on to the next handler.
    bool running = false, takes = false;
    std::vector<InputEvent::Type> seen;
    bool shouldRun(const Conditions& now) const override { return now.moveAndResize(); }
    void setRunning(bool r) override { running = r; }
    bool handle(platform::InputEvent::Type type, const InputEvent&) override {
        // Recorded before the decision, so `seen` holds swallowed events too.
        seen.push_back(type);
        // A release is declined even while `takes` is set, which lets one test see a press stop
        // here and the following release travel on.
        return takes && type == InputEvent::leftMouseDown;
    }
};

// Stands behind the drag feature in the tap. It declines everything, so what is missing from
// `seen` was swallowed before it got this far.
struct FakeActions : ControlledFeatures::DockActions {
    std::vector<InputEvent::Type> seen;
    bool shouldRun(const Conditions& now) const override { return now.dockActions(); }
    void setRunning(bool) override {}
    bool handle(platform::InputEvent::Type type, const InputEvent&) override {
        seen.push_back(type);
        return false;
    }
    void setScrollOverride(ScrollOverride) override {}
};

// Keeps its own list apart from Log, so hider calls do not mix with the observer's.
struct FakeHider : SwitchableFeature {
    std::vector<std::string> calls;
    bool shouldRun(const Conditions& now) const override { return now.menuBarHider(); }
    void setRunning(bool running) override { calls.push_back(running ? "install" : "uninstall"); }
};

struct FakeRestore : ControlledFeatures::MenuBarRestore {
    int calls = 0;
    // What restoreAll() reports: nullopt for success, a text for a failure that the controller has
    // to hand back to whoever asked.
    std::optional<std::string> error;
    std::optional<std::string> restoreAll() override {
        ++calls;
        return error;
    }
};

// The controller makes the guide itself through a factory, so a test has no pointer to it.
// Counting in an int owned by the fixture keeps the result readable whatever happens to the guide.
struct FakeGuide : ControlledFeatures::Onboarding {
    int& shows;
    explicit FakeGuide(int& s) : shows(s) {}
    void show() override { ++shows; }
};

// The members depend on their order: `services` is built from `sim`, and `observer` from `log`, so
// each source must be declared before its user. The fakes are shared pointers because the
// controller gets copies while the tests go on inspecting the same objects.
struct Fixture : ::testing::Test {
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
    Log log;
    std::shared_ptr<FakeObserver> observer = std::make_shared<FakeObserver>(log);
    std::shared_ptr<FakeDrag> drag = std::make_shared<FakeDrag>();
    std::shared_ptr<FakeActions> actions = std::make_shared<FakeActions>();
    std::shared_ptr<FakeHider> hider = std::make_shared<FakeHider>();
    std::shared_ptr<FakeRestore> restore = std::make_shared<FakeRestore>();
    int guideShows = 0;

    // Builds the controller around the fakes and hands it to `services`, without starting it.
    // Tests that call start() themselves can therefore set up permissions first; in the launch
    // tests the delegate does the starting. A test that reads the snapshot must have had the
    // controller started before.
    AppController& makeController() {
        ControlledFeatures f;
        f.dockObserver = observer;
        f.modifierDrag = drag;
        f.dockActions = actions;
        f.menuBarHider = hider;
        f.menuBarRestore = restore;
        // A factory instead of a finished object: guides made through it count in the same
        // `guideShows`, however many there are.
        f.makeOnboarding = [this] { return std::make_shared<FakeGuide>(guideShows); };
        services.adopt(std::make_unique<AppController>(
            AppController::Context{.platform = sim.platform,
                                   .preferences = services.preferences(),
                                   .accessibility = services.get<AccessibilityMonitor>(),
                                   .accent = services.get<Accent>(),
                                   .appIcon = services.get<AppIcon>()},
            std::move(f)));
        // Fetched again from `services`, which owns the controller once adopt() has taken the
        // unique_ptr.
        return services.get<AppController>();
    }
    // Reads the status report back from the defaults, where the controller publishes it. The
    // optional is dereferenced unchecked, so a report must have been written already. The result
    // is a copy: call again after a change.
    platform::ValueDict snapshot() {
        return *services.appDefaults().dictionaryForKey(AppController::kSnapshotKey);
    }
    // Takes a fresh snapshot at each call. A key that is absent makes at() throw, which fails the
    // test instead of passing for "off".
    bool feature(const std::string& key) {
        return *snapshot().at("activeFeatures").asDictionary()->at(key).asBool();
    }
};

// The exact key lists guard the report's format: a key added, dropped or renamed fails here even
// if no feature behaves differently. The second half checks that the report, the tap and the
// features all move together with the permission.
TEST_F(Fixture, SnapshotHasExactlyTheKeysAndFollowsThePermission) {
    sim.desktop.permissions.accessibility = true;
    auto& controller = makeController();
    controller.start();
    auto snap = snapshot();
    std::vector<std::string> keys, featureKeys;
    for (auto& [k, v] : snap)
        keys.push_back(k);
    for (auto& [k, v] : *snap.at("activeFeatures").asDictionary())
        featureKeys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"accessibility", "activeFeatures", "screenRecording"}));
    EXPECT_EQ(featureKeys, (std::vector<std::string>{"dockActions", "dragSnapping", "keyboardSnapping",
                                                     "menuBarHider", "moveAndResize", "previews"}));
    EXPECT_TRUE(controller.eventTap().isTapping());
    EXPECT_EQ(controller.eventTap().order(), (std::vector<std::string>{"modifierDrag", "dockActions"}));

    // Granted → revoked → granted, as the background poll notices it.
    struct Row {
        bool trusted;
        bool tapping;
        bool moveAndResize;
    };
    // The controller started with the permission granted, so the first row is the revocation and
    // the second the new grant. In this order both rows are real changes.
    for (Row row : {Row{false, false, false}, Row{true, true, true}}) {
        sim.accessibilityTrust.setTrusted(row.trusted);
        // Three steps are needed: the simulated system changes its answer, the monitor is made to
        // look at it, and the loop then runs the work the change has queued. Checking before
        // runPending() could still find the previous report.
        services.get<AccessibilityMonitor>().refresh();
        sim.loop.runPending();
        EXPECT_EQ(*snapshot().at("accessibility").asBool(), row.trusted);
        EXPECT_EQ(controller.eventTap().isTapping(), row.tapping);
        EXPECT_EQ(feature("moveAndResize"), row.moveAndResize);
        EXPECT_EQ(feature("previews"), row.trusted);
        EXPECT_EQ(drag->running, row.trusted);
        // Safe to call back() here, since start() with the permission granted has already logged a
        // start.
        EXPECT_EQ(log.calls.back(), row.trusted ? "observer.start" : "observer.stop");
    }
}

TEST_F(Fixture, SwitchChangesInOneTurnCoalesceIntoOneApplication) {
    sim.desktop.permissions.accessibility = true;
    auto& controller = makeController();
    controller.start();
    // start() applies the features by itself, so the counts below are taken relative to this one.
    int before = controller.applications();
    auto& prefs = services.preferences();
    prefs.snappingEnabled.set(false);
    prefs.previewsEnabled.set(false);
    prefs.hoverDelay.set(0.5); // not a feature switch
    sim.loop.runPending();
    // Two feature switches changed before the loop turned, yet the count rises by one, and that
    // one application has picked up both values.
    EXPECT_EQ(controller.applications(), before + 1);
    EXPECT_FALSE(feature("dragSnapping"));
    EXPECT_FALSE(feature("previews"));
    // A change made after an application has to be noticed as well. If the controller watched the
    // switches for one change only, the count would stay at `before + 1`.
    prefs.modifierDragEnabled.set(false); // tracking was re-armed
    sim.loop.runPending();
    EXPECT_EQ(controller.applications(), before + 2);
    // Turning the drag feature off also takes its handler out of the tap, while the tap lives on
    // for the remaining one.
    EXPECT_EQ(controller.eventTap().order(), std::vector<std::string>{"dockActions"});
}

TEST_F(Fixture, SettingsChangedReloadsWhatTheCommandLineWrote) {
    sim.desktop.permissions.accessibility = true;
    makeController().start();
    // Written straight to the backing store, past Preferences, as another process would do it. The
    // running app learns of it through the notification posted next.
    sim.defaults.setValue(UserDefaults::kAppDomain, "snappingEnabled", Value(false));
    sim.notifications.post(Preferences::kSettingsChangedNotification);
    sim.loop.runPending();
    EXPECT_FALSE(feature("dragSnapping"));
    // A switch that was not written keeps its value through the reload.
    EXPECT_TRUE(feature("previews"));
}

// inject() returns whether the event got through the tap. The press stops at the drag feature, so
// `actions` misses it; the release is declined by both and reaches both; the other-button drag
// reaches neither.
TEST_F(Fixture, TapRunsHandlersInOrderSwallowsAndComesBackAfterADisableNotice) {
    sim.desktop.permissions.accessibility = true;
    auto& controller = makeController();
    controller.start();
    drag->takes = true;
    InputEvent down, up, otherDrag;
    down.type = InputEvent::leftMouseDown;
    up.type = InputEvent::leftMouseUp;
    otherDrag.type = InputEvent::otherMouseDragged;
    EXPECT_FALSE(sim.events.inject(down)); // swallowed by modifier-drag
    EXPECT_TRUE(sim.events.inject(up));
    EXPECT_TRUE(sim.events.inject(otherDrag)); // not in the mask
    EXPECT_EQ(drag->seen,
              (std::vector<InputEvent::Type>{InputEvent::leftMouseDown, InputEvent::leftMouseUp}));
    EXPECT_EQ(actions->seen, (std::vector<InputEvent::Type>{InputEvent::leftMouseUp}));

    ASSERT_EQ(sim.events.tapCount(), 1u);
    // The only tap is the one the controller made; the system disables it, the notice re-enables it.
    sim.events.disableTap(1);
    // The notice is not treated as a swallowed event, and `drag->seen` staying at 2 shows that it
    // is not handed to the features either.
    EXPECT_EQ(sim.events.lastNoticeSwallowed, false);
    EXPECT_TRUE(sim.events.tapEnabled(1));
    EXPECT_EQ(drag->seen.size(), 2u);
}

TEST(EventTapTest, ReAddingMovesToTheEndAndAnUntrustedAddWaits) {
    test::SimPlatform sim;
    EventTap tap(sim.events, sim.accessibilityTrust);
    auto none = [](InputEvent::Type, const InputEvent&) { return false; };
    // Added without the permission: the registration is kept, but no tap is made yet.
    tap.add("modifierDrag", none);
    EXPECT_FALSE(tap.isTapping());
    sim.desktop.permissions.accessibility = true;
    // The permission alone creates nothing here; this next add() tries again and succeeds, also
    // for the handler that was waiting.
    tap.add("dockActions", none);
    // Re-adding replaces the entry instead of doubling it: the order goes from modifierDrag,
    // dockActions to dockActions, modifierDrag, still on a single system tap.
    tap.add("modifierDrag", none);
    EXPECT_EQ(tap.order(), (std::vector<std::string>{"dockActions", "modifierDrag"}));
    EXPECT_EQ(sim.events.tapCount(), 1u);
    // Removing an id that was never added changes nothing, so callers need not track whether they
    // are registered.
    tap.remove("unknown");
    EXPECT_TRUE(tap.isTapping());
    tap.remove("dockActions");
    tap.remove("modifierDrag");
    EXPECT_FALSE(tap.isTapping());
    // The system tap goes away with the last handler, so an idle app does not stay in the event
    // path.
    EXPECT_EQ(sim.events.tapCount(), 0u);
}

TEST(EventTapTest, AHandlerChangingTheRegistrationsAffectsOnlyTheNextEvent) {
    test::SimPlatform sim;
    sim.desktop.permissions.accessibility = true;
    EventTap tap(sim.events, sim.accessibilityTrust);
    std::vector<std::string> ran;
    // Makes a handler that notes its id and declines. The id is captured by value because the
    // handler outlives the call that made it; `ran` is captured by reference so that all handlers
    // share one list.
    auto declining = [&](std::string id) {
        return [&ran, id](InputEvent::Type, const InputEvent&) {
            ran.push_back(id);
            return false;
        };
    };
    // Changes the registrations while dispatch() is going through them. Running on the live list
    // would skip "second" or run "third" already for this event.
    tap.add("first", [&](InputEvent::Type, const InputEvent&) {
        ran.push_back("first");
        tap.remove("second");
        tap.add("third", declining("third"));
        return false;
    });
    tap.add("second", declining("second"));
    InputEvent down;
    down.type = InputEvent::leftMouseDown;
    EXPECT_FALSE(tap.dispatch(InputEvent::leftMouseDown, down));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    ran.clear();
    tap.dispatch(InputEvent::leftMouseDown, down);
    // On the second event "first" removes the absent "second" and adds "third" again. Both leave
    // the registrations as they were, so the result is first, third.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
}

// The single-instance decision, with the other copy at the same or another location and launched
// before or after this build's executable was written. The other copy holds the run marker until it
// has ended, or a while after its process has gone (`markerOutlives`): the new copy runs only once it
// has claimed the marker.
TEST(LoginItemTest, SingleInstanceDecisions) {
    struct Row {
        const char* name;
        std::string otherBundle;
        double otherLaunch; // relative to this executable's modification time
        bool quitsWhenAsked;
        // Seconds between the other process ending and its marker disappearing, on the virtual
        // clock.
        double markerOutlives;
        // What prepareLaunch() has to return: true when this copy may run.
        bool goesOn;
        // The other copy ignores the polite quit, so the wait for it runs to its limit before it
        // is ended by force.
        bool forced;
        const char* logLine;
    };
    const std::string here = "/Applications/Pierwick.app";
    const char* standsDown = "Another Pierwick (pid 500) is running; standing down.";
    const char* takesOver = "Taking over from Pierwick pid 500, an older build.";
    std::vector<Row> rows = {
        {"same build", here, +10, true, 0, false, false, standsDown},
        {"older build that quits", here, -10, true, 0, true, false, takesOver},
        {"older build whose marker outlives it by 200 ms", here, -10, true, 0.2, true, false, takesOver},
        {"older build that must be forced", here, -10, false, 0, true, true, takesOver},
        {"another location", "/Users/me/Pierwick.app", -10, true, 0, false, false, standsDown},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::SimPlatform sim;
        UserDefaults defaults(sim.defaults);
        // The reference point for `otherLaunch`. At the same location, +10 means the other copy
        // started from the executable as it is now, so it is the same build; -10 means it started
        // before this executable was written, so it is older.
        sim.bundle.modificationTime_ = 1'800'000'000.0;
        int other = sim.workspace.launch({0, "com.quillmoor.pierwick", row.otherBundle,
                                          row.otherBundle + "/Contents/MacOS/Pierwick", "Pierwick",
                                          sim::SimApp::Policy::accessory, false, false, false,
                                          *sim.bundle.modificationTime_ + row.otherLaunch});
        sim.processes.markers[AppPresence::kMarker] = other;
        // The marker is not erased at the moment of termination but through the loop, even with a
        // delay of 0. In the 200 ms row the process is therefore gone while the marker still names
        // it, and a claim made too early would fail.
        sim.workspace.observe(platform::Workspace::Notice::didTerminate,
                              [&](const platform::RunningApplication&) {
                                  sim.loop.after(row.markerOutlives,
                                                 [&] { sim.processes.markers.erase(AppPresence::kMarker); });
                              });
        if (!row.quitsWhenAsked) sim.workspace.ignoresQuit.insert(other);
        double waited = 0;
        LoginItem item({.workspace = sim.workspace,
                        .services = sim.serviceManagement,
                        .processes = sim.processes,
                        .bundle = sim.bundle,
                        .loop = sim.loop,
                        .log = sim.log,
                        .defaults = defaults,
                        .runLoopFor = [&](double s) {
                            // Waiting has to move the virtual clock as well as count: the delayed
                            // marker removal happens only as the loop advances. `waited` is what
                            // the timing checks at the end use.
                            waited += s;
                            sim.loop.advance(s);
                        }});
        EXPECT_EQ(item.prepareLaunch([&] { return AppPresence::claim(sim.processes); }), row.goesOn);
        EXPECT_TRUE(sim.log.contains(row.logLine));
        EXPECT_EQ(sim.log.contains(standsDown), !row.goesOn);
        // The crash-recovery flag belongs to the copy that runs. One that stands down must not
        // write it, and here nothing had stored it before.
        EXPECT_EQ(defaults.storedObject(LoginItem::kRunningKey).has_value(), row.goesOn);
        EXPECT_EQ(sim.workspace.application(other).has_value(), !row.goesOn);
        if (row.goesOn) {
            EXPECT_EQ(sim.processes.markers[AppPresence::kMarker], sim.processes.pid);
            // The launch cannot have gone on before the marker was free: with 0.2 in the row, at
            // least 0.2 s of waiting must have been counted.
            EXPECT_GE(waited, row.markerOutlives);
        } else {
            // Standing down also brings the running copy to the front, so the user's second start
            // has a visible effect.
            EXPECT_TRUE(sim.desktop.app(other)->active);
        }
        if (row.forced) {
            // The full quit timeout plus one further step for the forced end to take effect, with
            // a little room for how the steps add up.
            EXPECT_NEAR(waited, LoginItem::kQuitTimeout + LoginItem::kWaitStep, 0.11);
        } else {
            // A copy that quits when asked, or that is left running, must not cost the launch the
            // full timeout.
            EXPECT_LT(waited, 0.5);
        }
    }
}

// Traced over the rows: an enabled agent with an outdated stamp is registered anew and not
// kickstarted; with a current stamp it is kickstarted, and registered anew only if that exits with
// 1. An agent that is not registered or awaits approval is left alone, whatever the stamp says.
TEST(LoginItemTest, AgentUpkeepKickstartsOnlyARunnableAgent) {
    struct Row {
        platform::ServiceStatus status;
        bool stampCurrent;
        int launchctlStatus;
        std::vector<std::string> calls;
        // How many child processes the launch may start; the kickstart is the one expected.
        size_t runs;
    };
    std::vector<Row> rows = {
        {platform::ServiceStatus::notRegistered, false, 0, {}, 0},
        {platform::ServiceStatus::enabled, false, 0, {"unregister agent", "register agent"}, 0},
        {platform::ServiceStatus::enabled, true, 0, {}, 1},
        {platform::ServiceStatus::enabled, true, 1, {"unregister agent", "register agent"}, 1},
        {platform::ServiceStatus::requiresApproval, true, 1, {}, 0},
        {platform::ServiceStatus::requiresApproval, false, 1, {}, 0},
    };
    for (auto& row : rows) {
        test::SimPlatform sim;
        UserDefaults defaults(sim.defaults);
        sim.bundle.modificationTime_ = 1234.9;
        sim.serviceManagement.statuses["agent"] = row.status;
        // The stamp contains the executable's modification time in whole seconds, so 1234.9 has to
        // match "1-1234". Rounding up would make a current registration look outdated.
        if (row.stampCurrent) defaults.set(LoginItem::kRegisteredBuildKey, Value(std::string("1-1234")));
        sim.processes.runHandler = [&](auto&, auto&, double timeout) {
            // The child must be run with a time limit, so that a hanging launchctl cannot hold up
            // the launch.
            EXPECT_GT(timeout, 0);
            return platform::ChildResult{true, false, row.launchctlStatus, {}};
        };
        LoginItem item({.workspace = sim.workspace,
                        .services = sim.serviceManagement,
                        .processes = sim.processes,
                        .bundle = sim.bundle,
                        .loop = sim.loop,
                        .log = sim.log,
                        .defaults = defaults,
                        .runLoopFor = [&](double s) { sim.loop.advance(s); }});
        EXPECT_TRUE(item.prepareLaunch([] { return true; }));
        EXPECT_EQ(sim.serviceManagement.calls, row.calls);
        EXPECT_EQ(sim.processes.runs.size(), row.runs);
        // Guards the index: several rows expect no child process at all.
        if (row.runs) {
            EXPECT_EQ(sim.processes.runs[0].args,
                      (std::vector<std::string>{"kickstart", "gui/501/com.quillmoor.pierwick.agent"}));
        }
    }
}

// A copy that does not get to run (no safe place for the run marker, or another copy claimed it
// first) leaves the crash-recovery flag as it was and starts no agent, which would take the flag for
// a crash. It is asked only once an older build has been taken over.
TEST(LoginItemTest, ACopyThatDoesNotClaimTheRunLeavesTheFlagAndTheAgentAlone) {
    test::SimPlatform sim;
    UserDefaults defaults(sim.defaults);
    sim.bundle.modificationTime_ = 1234.9;
    sim.serviceManagement.statuses["agent"] = platform::ServiceStatus::enabled;
    // An enabled agent with a current stamp is the case that would be kickstarted if the claim
    // succeeded. Without this setup the empty lists at the end would prove nothing.
    defaults.set(LoginItem::kRegisteredBuildKey, Value(std::string("1-1234")));
    // Stored as false, not left absent, so that a launch setting it to true before the claim would
    // show.
    defaults.set(LoginItem::kRunningKey, Value(false));
    const std::string here = "/Applications/Pierwick.app";
    // Launched at 1000, before the executable's 1234.9, and from the same location: an older
    // build, which is taken over before the claim is tried.
    const int older =
        sim.workspace.launch({0, "com.quillmoor.pierwick", here, here + "/Contents/MacOS/Pierwick",
                              "Pierwick", sim::SimApp::Policy::accessory, false, false, false, 1000.0});
    LoginItem item({.workspace = sim.workspace,
                    .services = sim.serviceManagement,
                    .processes = sim.processes,
                    .bundle = sim.bundle,
                    .loop = sim.loop,
                    .log = sim.log,
                    .defaults = defaults,
                    .runLoopFor = [&](double s) { sim.loop.advance(s); }});
    bool olderGone = false;
    // Looks at the older copy from inside the claim, because only there can the order be seen;
    // after prepareLaunch() it would be gone either way.
    EXPECT_FALSE(item.prepareLaunch([&] {
        olderGone = !sim.workspace.application(older).has_value();
        return false;
    }));
    EXPECT_TRUE(olderGone);
    EXPECT_EQ(defaults.storedObject(LoginItem::kRunningKey), Value(false));
    EXPECT_TRUE(sim.processes.runs.empty()); // no launchctl kickstart
    EXPECT_TRUE(sim.serviceManagement.calls.empty());
}

TEST_F(Fixture, LaunchSequenceRunsInOrderAndQuitClearsTheFlag) {
    sim.desktop.permissions.accessibility = true;
    LoginItem item({.workspace = sim.workspace,
                    .services = sim.serviceManagement,
                    .processes = sim.processes,
                    .bundle = sim.bundle,
                    .loop = sim.loop,
                    .log = sim.log,
                    .defaults = services.appDefaults(),
                    .runLoopFor = [&](double s) { sim.loop.advance(s); }});
    std::vector<std::string> order;
    // The callbacks write to `order` as they run. Those without a counter show their place by
    // position alone.
    AppDelegate delegate(
        {.services = services,
         .loginItem = item,
         .restoreLeftoverAutoHide = [&] { order.push_back("watchdog"); },
         .createUpdater = [&] { order.push_back("updater"); },
         .createController =
             [&] {
                 // The two counters are read at the moment the controller is created: 1 and 1 mean
                 // that the activation policy was already set and one notification already posted
                 // by then.
                 order.push_back("policy " + std::to_string(sim.workspace.policyChanges.size()));
                 order.push_back("icon " + std::to_string(sim.notifications.posted().size()));
                 makeController();
             },
         .openSettings = nullptr});
    // prepareLaunch() must come first and succeed: it settles whether this copy may run and sets
    // the running flag that is checked below.
    ASSERT_TRUE(delegate.prepareLaunch([] { return true; }));
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(order, (std::vector<std::string>{"watchdog", "updater", "policy 1", "icon 1"}));
    EXPECT_EQ(sim.workspace.policyChanges,
              std::vector<platform::ActivationPolicy>{platform::ActivationPolicy::accessory});
    EXPECT_EQ(sim.accessibilityTrust.messagingTimeout, 0.5);
    EXPECT_TRUE(services.appDefaults().dictionaryForKey(AppController::kSnapshotKey));
    // The flag stays true for as long as the app runs and is cleared by
    // applicationWillTerminate(). A process that ends without that call leaves it true, which is
    // how a crash is told from a quit.
    EXPECT_TRUE(*services.appDefaults().storedObject(LoginItem::kRunningKey)->asBool());
    delegate.applicationWillTerminate();
    EXPECT_FALSE(*services.appDefaults().storedObject(LoginItem::kRunningKey)->asBool());
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
    // The guide opened at this launch, since it was never completed.
    EXPECT_EQ(guideShows, 1);
}

TEST_F(Fixture, TheGuideOpensAtLaunchOnlyUntilItIsCompleted) {
    LoginItem item({.workspace = sim.workspace,
                    .services = sim.serviceManagement,
                    .processes = sim.processes,
                    .bundle = sim.bundle,
                    .loop = sim.loop,
                    .log = sim.log,
                    .defaults = services.appDefaults(),
                    .runLoopFor = [&](double s) { sim.loop.advance(s); }});
    // Set before the launch, since the decision to open the guide is made while it finishes.
    services.preferences().hasCompletedOnboarding.set(true);
    AppDelegate delegate({.services = services,
                          .loginItem = item,
                          .restoreLeftoverAutoHide = nullptr,
                          .createUpdater = nullptr,
                          .createController = [&] { makeController(); },
                          .openSettings = nullptr});
    ASSERT_TRUE(delegate.prepareLaunch([] { return true; }));
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(guideShows, 0);
    // The About page's "Welcome Guide…" still opens it.
    services.get<AppController>().showOnboarding();
    // An explicit request ignores the completed setting; that setting governs the launch alone.
    EXPECT_EQ(guideShows, 1);
}

// A theme that names its appearance wins over the system's: ClearDark stays dark with `dark`
// false, and RegularLight gives Default with `dark` true. TintedAutomatic and a missing theme
// follow `dark`.
TEST(AppIconTest, VariantRule) {
    struct Row {
        std::optional<std::string> theme;
        bool dark;
        const char* suffix;
    };
    for (auto& row : std::vector<Row>{{"ClearDark", false, "ClearDark"},
                                      {std::nullopt, true, "Dark"},
                                      {std::nullopt, false, "Default"},
                                      {"TintedAutomatic", true, "TintedDark"},
                                      {"RegularLight", true, "Default"}})
        EXPECT_EQ(AppIcon::variantFor(row.theme, row.dark).suffix(), row.suffix);
}

TEST_F(Fixture, MenuBarItemRemovalIsKeptOnlyWhenAnotherWayInRemains) {
    // `write` is the value that arrives from the menu bar through setInserted(), which may or may
    // not express a wish of the user.
    struct Case {
        bool dockIcon, ownIconShown, write;
        // The stored setting and what is shown can differ: in the third case the setting stays
        // true while the item is not inserted, because management is hiding it.
        bool expectSetting, expectInserted;
    } cases[] = {
        {true, true, false, false, false}, // Dock icon on: the user may remove the item
        {false, true, false, true, true},  // no Dock icon: the item is the only way in and stays
        {true, false, false, true, false}, // hidden by menu-bar management: its false is not the user's
        {false, false, false, true, false}, {true, true, true, true, true},
    };
    for (auto& c : cases) {
        bool ownIconShown = c.ownIconShown;
        auto& prefs = services.preferences();
        // Both settings are put back for each case, as the fixture's preferences live across the
        // loop and the first case leaves the menu-bar setting false.
        prefs.showsDockIcon.set(c.dockIcon);
        prefs.showsMenuBarIcon.set(true);
        MenuBarExtra extra(prefs, [&] { return ownIconShown; });
        extra.setInserted(c.write);
        EXPECT_EQ(prefs.showsMenuBarIcon.get(), c.expectSetting) << c.dockIcon << c.ownIconShown << c.write;
        // Checks the stored value too, so a refused removal cannot leave a false behind for the
        // next launch to read.
        EXPECT_EQ(services.appDefaults().storedObject("showsMenuBarIcon"), Value(c.expectSetting));
        EXPECT_EQ(extra.isInserted(), c.expectInserted);
    }
}

// The first case meets all three conditions: switched on, system version 27, container preferences
// found. The others each break one of them. The accessibility permission is never granted here, so
// the hider must not depend on it.
TEST_F(Fixture, TheHiderIsInstalledOnlyWhenSwitchedOnAndSupported) {
    auto& controller = makeController();
    controller.start();
    auto& prefs = services.preferences();
    struct Case {
        bool on;
        int version;
        bool found;
        const char* call;
    } cases[] = {{true, 27, true, "install"},
                 {false, 27, true, "uninstall"},
                 {true, 26, true, "uninstall"},
                 {true, 27, false, "uninstall"}};
    for (auto& c : cases) {
        sim.processes.systemVersion = c.version;
        sim.containerPreferences.found = c.found;
        prefs.menuBarHiderEnabled.set(c.on);
        // Called directly because the version and the container preferences are not settings:
        // changing them gives the controller no signal. It also applies at once, without turning
        // the loop.
        controller.applyFeatures();
        EXPECT_EQ(hider->calls.back(), c.call) << c.on << c.version << c.found;
        EXPECT_EQ(feature("menuBarHider"), std::string(c.call) == "install");
    }
}

TEST_F(Fixture, ARestoreRequestIsAnsweredWithItsTokenOnlyWhereManagementIsSupported) {
    makeController().start();
    auto& defaults = services.appDefaults();
    // The token must be stored before the notification is posted, since the notification carries
    // no token and the controller has to find it in the defaults. The loop then delivers it, and
    // the answer is read from the defaults as well.
    auto request = [&](const std::string& token) {
        defaults.set("menuBar.restoreRequest", Value(token));
        sim.notifications.post("com.quillmoor.pierwick.restoreMenuBar");
        sim.loop.runPending();
        return defaults.dictionaryForKey("menuBar.restoreResult");
    };
    sim.processes.systemVersion = 26;
    // No answer at all is written on an unsupported system, and restoreAll() is not called.
    EXPECT_FALSE(request("t1"));
    EXPECT_EQ(restore->calls, 0);

    sim.processes.systemVersion = 27;
    EXPECT_EQ(request("t2"), (platform::ValueDict{{"token", "t2"}, {"error", ""}}));
    restore->error = "macOS didn't accept the change, so nothing was changed.";
    // The failure text is passed on unchanged. The new token shows that this is the answer to this
    // request and not the one left in the defaults by "t2".
    EXPECT_EQ(request("t3"), (platform::ValueDict{{"token", "t3"}, {"error", *restore->error}}));
    // Two calls for three requests: "t1" never got as far as the restore, and the others ran it
    // once each.
    EXPECT_EQ(restore->calls, 2);
}

} // namespace
