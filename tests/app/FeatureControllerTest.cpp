// The feature controller with the real feature objects on the simulated desktop: each switch starts
// and stops its own feature and leaves the others alone, the command line's two notices, and the
// first-run guide.

#include "menubar/MenuBarScene.h"

#include "Pierwick/app/AppController.h"
#include "Pierwick/core/ModifierKeys.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/core/SettingsRegistry.h"
#include "Pierwick/dock/DockActionController.h"
#include "Pierwick/dock/DockObserver.h"
#include "Pierwick/dock/PreviewCoordinator.h"
#include "Pierwick/menubar/MenuBarHider.h"
#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/windows/ModifierDragController.h"
#include "Pierwick/windows/SnapController.h"
#include "Pierwick/windows/SnapShortcutsFeature.h"

#include "Platform/Sim/SimDockApp.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/WindowAnimator.h"
#include "support/TestServices.h"
#include <gtest/gtest.h>

#include <algorithm>

using namespace pierwick;

namespace {

// A panel that draws nothing and reports itself hidden even after show(). The coordinator can
// therefore run in full, click monitor included, while these tests judge it by its running state
// and not by what it would display.
struct NoPanel final : PreviewCoordinator::Panel {
    void show(const DockItem&, DockObserver::Orientation) override {}
    void hide() override {}
    bool isShowing() const override { return false; }
    platform::BottomLeftRect frame() const override { return {}; }
};

// Counts how often the controller asks for the guide to be shown, which tells bringing the same
// guide forward (one object, two shows) from making a second one.
struct Guide final : ControlledFeatures::Onboarding {
    int shows = 0;
    void show() override { ++shows; }
};

// Wires real feature objects to one simulated desktop and hands them to a controller that app
// owns. The MenuBarScene base is built before the members, so sim is ready when app and the
// features take references into it. The fixture keeps its own shared pointers to the objects the
// controller drives, so a test flips a preference or posts a notice, runs sim.loop, and then looks
// at the features directly.
struct Features : ::testing::Test, test::MenuBarScene {
    test::TestServices app{sim.platform};
    Preferences& prefs = app.preferences();
    DockActionPerformer performer{sim.events, sim.desktop.dock};
    SnapOverlay overlay;
    // One observer serves both previews and actions, which take it by reference, so it has to be
    // declared before them.
    std::shared_ptr<DockObserver> observer = std::make_shared<DockObserver>(
        DockObserver::Context{sim.desktop.accessibility, sim.workspace, sim.loop});
    std::shared_ptr<PreviewCoordinator> previews = std::make_shared<PreviewCoordinator>(
        PreviewCoordinator::Context{sim.platform, prefs, app.appDefaults(), app.get<ShareableContentCache>(),
                                    app.get<WindowThumbnailer>()},
        *observer, [](PreviewModel&) { return std::make_unique<NoPanel>(); });
    std::shared_ptr<SnapController> snapping = std::make_shared<SnapController>(
        SnapController::Context{sim.platform, prefs, app.get<WindowAnimator>(), overlay});
    std::shared_ptr<ModifierDragController> drag =
        std::make_shared<ModifierDragController>(ModifierDragController::Context{sim.platform, prefs});
    std::shared_ptr<DockActionController> actions =
        std::make_shared<DockActionController>(DockActionController::Context{
            sim.desktop.accessibility, sim.workspace, sim.loop, prefs, *observer, performer});
    // Null until the constructor body calls make(), which comes after the menu-bar apps are
    // tracked. The hider is built in the body for the same reason: its context needs *visibility.
    MenuBarVisibility* visibility = nullptr;
    std::shared_ptr<MenuBarHider> hider;
    std::shared_ptr<Guide> guide;
    int guidesMade = 0;

    // The order matters: permissions, the Dock and the menu-bar apps are set up first, then the
    // features that look at them, and the controller is started last.
    Features() {
        sim.desktop.permissions.accessibility = true;
        sim.desktop.dock.preferences = &sim.defaults;
        sim.desktop.dock.start(sim.workspace.launch(sim::SimDockApp::application()));
        grantBoth();
        track({{"com.overflow", true}, {"com.hidden", true}});
        visibility = &make();
        hider = std::make_shared<MenuBarHider>(MenuBarHider::Context{
            sim.statusBar, sim.workspace, sim.desktop.screens, sim.loop, *visibility,
            [] {
                return platform::BottomLeftPoint{500, 100};
            },
            [] { return 10.0; }, [] { return std::vector<platform::StatusMenuEntry>{}; }});
        // Set before start(), so that the sixth switch is already on when the controller first
        // applies the features. The other five are left as they come, and the first test asserts
        // that all six features run.
        prefs.menuBarHiderEnabled.set(true);

        ControlledFeatures f;
        f.dockObserver = observer;
        f.previews = previews;
        f.snapping = snapping;
        f.snapShortcuts = std::make_shared<SnapShortcutsFeature>(app.get<SnapShortcuts>());
        f.modifierDrag = drag;
        f.dockActions = actions;
        f.menuBarHider = hider;
        // Adapts MenuBarVisibility to the restore interface the controller expects, passing
        // restoreAll() and its optional string straight through. It holds a reference, so the
        // visibility object has to outlive it.
        struct Restore final : ControlledFeatures::MenuBarRestore {
            explicit Restore(MenuBarVisibility& v) : visibility(v) {}
            std::optional<std::string> restoreAll() override { return visibility.restoreAll(); }
            MenuBarVisibility& visibility;
        };
        f.menuBarRestore = std::make_shared<Restore>(*visibility);
        // Each call makes a fresh Guide and replaces the one the fixture remembers. guidesMade
        // thus counts calls to the factory, while guide points to the latest result, whose onClose
        // a test can call.
        f.makeOnboarding = [this] {
            ++guidesMade;
            guide = std::make_shared<Guide>();
            return guide;
        };
        // The controller takes over f by move, but the features are shared pointers, so the
        // fixture's own handles still point to the same objects afterwards.
        app.adopt(std::make_unique<AppController>(
            AppController::Context{sim.platform, prefs, app.get<AccessibilityMonitor>(), app.get<Accent>(),
                                   app.get<AppIcon>()},
            std::move(f)));
        controller().start();
        // Work that start() left on the loop is done here, so each test begins with a settled
        // state and not with pending changes.
        sim.loop.runPending();
    }
    AppController& controller() { return app.get<AppController>(); }
    // Looks the id up in the event tap's current handler order, which is how a test sees that a
    // feature has really joined the tap.
    bool tapHas(const std::string& id) {
        auto order = controller().eventTap().order();
        return std::find(order.begin(), order.end(), id) != order.end();
    }
    // Which features run, in the order of the six switches.
    std::vector<bool> running() {
        // Where a feature has both a state and an effect, both must hold: previews need their
        // click monitor, snap shortcuts at least one hot key, and modifier-drag its tap handler. A
        // feature that says it runs but has let go of its hook therefore counts as off. The
        // position in this list is what the tests index by.
        return {previews->isRunning() && previews->clickMonitor.has_value(),
                snapping->monitor.has_value(),
                app.get<SnapShortcuts>().isRunning.get() && !app.get<SnapShortcuts>().hotkeys().empty(),
                drag->isRunning() && tapHas(AppController::kModifierDragHandler),
                tapHas(AppController::kDockActionsHandler),
                hider->toggleItem().has_value()};
    }
};

TEST_F(Features, EachSwitchStartsAndStopsItsFeatureAndLeavesTheOthersAlone) {
    const std::vector<bool> all(6, true);
    // Asserted, not expected: the rounds below compare against a start where everything runs and
    // would tell nothing without it.
    ASSERT_EQ(running(), all);
    EXPECT_TRUE(observer->isAttached());
    EXPECT_EQ(sim.events.monitorCount(), 2u); // the click monitor and the drag monitor

    // Must stay in the order of running(), because round i expects exactly entry i to turn false.
    // For example, i = 1 switches snapping off and expects {true, false, true, true, true, true}.
    StoredSetting<bool>* switches[] = {&prefs.previewsEnabled,      &prefs.snappingEnabled,
                                       &prefs.snapShortcutsEnabled, &prefs.modifierDragEnabled,
                                       &prefs.dockActionsEnabled,   &prefs.menuBarHiderEnabled};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(switches[i]->key());
        // Copies taken at the start of each round, since the feature switched in an earlier round
        // may have come back with a new monitor or new hot keys.
        const auto clickMonitor = previews->clickMonitor, dragMonitor = snapping->monitor;
        const auto hotkeys = app.get<SnapShortcuts>().hotkeys();
        const auto toggle = hider->toggleItem();
        switches[i]->set(false);
        // Runs the loop before looking, so that a change delivered through it has reached the
        // controller.
        sim.loop.runPending();
        std::vector<bool> expected = all;
        expected[i] = false;
        EXPECT_EQ(running(), expected);
        switches[i]->set(true);
        sim.loop.runPending();
        EXPECT_EQ(running(), all);
        // What was not switched is untouched: its monitor, hot keys or toggle item are the same.
        EXPECT_TRUE(i == 0 || previews->clickMonitor == clickMonitor);
        // The switched feature is exempt, as it may come back with a new monitor. In round 1 the
        // drag monitor may differ, but in the other five rounds it must be the very same one.
        EXPECT_TRUE(i == 1 || snapping->monitor == dragMonitor);
        EXPECT_TRUE(i == 2 || app.get<SnapShortcuts>().hotkeys() == hotkeys);
        EXPECT_TRUE(i == 5 || hider->toggleItem() == toggle);
        // Still two after going off and on again: a restart must not leave the old monitor
        // installed beside the new one.
        EXPECT_EQ(sim.events.monitorCount(), 2u);
    }
    // Both handlers have left the tap and rejoined it by now, in rounds 3 and 4, and modifier-drag
    // must still come before Dock actions.
    EXPECT_EQ(
        controller().eventTap().order(),
        (std::vector<std::string>{AppController::kModifierDragHandler, AppController::kDockActionsHandler}));

    // The Dock observer runs while previews or Dock actions do.
    prefs.previewsEnabled.set(false);
    sim.loop.runPending();
    EXPECT_TRUE(observer->isAttached());
    prefs.dockActionsEnabled.set(false);
    sim.loop.runPending();
    EXPECT_FALSE(observer->isAttached());
}

// Where the tap works by grabbing presses, it grabs only those held with the drag modifiers, and
// only while modifier-drag runs.
TEST_F(Features, TheTapIsToldTheDragModifiersWhileModifierDragRuns) {
    using Combinations = std::vector<platform::EventFlags>;
    using Flags = platform::EventFlags;
    // A reference to the simulator's live list, so each comparison below sees the state after the
    // latest step.
    auto& told = sim.events.tapModifierCombinations;
    EXPECT_EQ(told, Combinations{Flags::control | Flags::option});
    // The steps build on one another, so their order is part of the test. No modifiers gives an
    // empty list, not a list holding an empty combination. Choosing Option while modifier-drag is
    // off also gives an empty list, and that choice shows up as {option} once the feature is
    // switched on. Stopping the window features empties the list again although the preference is
    // still on.
    struct Step {
        std::function<void()> change;
        Combinations expected;
    } steps[] = {
        {[&] { prefs.dragModifiers.set(ModifierKeys::command | ModifierKeys::shift); },
         {Flags::command | Flags::shift}},
        {[&] { prefs.dragModifiers.set(ModifierKeys()); }, {}},
        {[&] { prefs.dragModifiers.set(ModifierKeys::control); }, {Flags::control}},
        {[&] { prefs.modifierDragEnabled.set(false); }, {}},
        {[&] { prefs.dragModifiers.set(ModifierKeys::option); }, {}},
        {[&] { prefs.modifierDragEnabled.set(true); }, {Flags::option}},
        {[&] { controller().stopWindowFeatures(); }, {}},
    };
    for (auto& step : steps) {
        step.change();
        sim.loop.runPending();
        EXPECT_EQ(told, step.expected);
    }
}

// The window features' desktop went away: they stop, stay stopped and are reported off; the Dock
// features and menu-bar management carry on.
TEST_F(Features, AfterTheWindowDesktopIsLostOnlyTheWindowFeaturesStop) {
    controller().stopWindowFeatures();
    // In the order of running(): previews, Dock actions and the menu-bar hider go on, while
    // snapping, snap shortcuts and modifier-drag are off.
    const std::vector<bool> rest{true, false, false, false, true, true};
    EXPECT_EQ(running(), rest);
    // Off and on again is what would normally restart snapping. After stopWindowFeatures() it must
    // have no effect, even though the preference ends up true.
    prefs.snappingEnabled.set(false);
    sim.loop.runPending();
    prefs.snappingEnabled.set(true);
    sim.loop.runPending();
    EXPECT_EQ(running(), rest);
    EXPECT_TRUE(controller().eventTap().isTapping()) << "Dock actions keep the tap";
    // The controller's status snapshot is read back from the defaults. It has to tell what runs,
    // not what is switched on: snapping is enabled in the preferences here and still has to be
    // reported as false.
    auto snapshot = prefs.defaults().object(AppController::kSnapshotKey);
    ASSERT_TRUE(snapshot && snapshot->isDictionary());
    EXPECT_EQ(*snapshot->find("accessibility"), platform::Value(true));
    const auto* active = snapshot->find("activeFeatures");
    // Asserted because the loops below dereference this pointer.
    ASSERT_TRUE(active);
    for (const char* feature : {"dragSnapping", "keyboardSnapping", "moveAndResize"})
        EXPECT_EQ(*active->find(feature), platform::Value(false)) << feature;
    for (const char* feature : {"previews", "dockActions"})
        EXPECT_EQ(*active->find(feature), platform::Value(true)) << feature;
}

TEST_F(Features, MonitorsAreInstalledOnceHoweverOftenTheFeaturesAreApplied) {
    // Identities as well as the count are compared, so a monitor that was removed and installed
    // anew would be noticed although the count stays at two.
    const auto clickMonitor = previews->clickMonitor, dragMonitor = snapping->monitor;
    // Applies the features directly, without a setting having changed. If each call added both
    // monitors again, the count would end at 2 + 3 × 2 = 8.
    for (int i = 0; i < 3; ++i)
        controller().applyFeatures();
    EXPECT_EQ(sim.events.monitorCount(), 2u);
    EXPECT_EQ(previews->clickMonitor, clickMonitor);
    EXPECT_EQ(snapping->monitor, dragMonitor);
}

TEST_F(Features, TheRestoreNoticeShowsEveryItemWhereManagementIsSupported) {
    // The version changes while the controller is already running, so the outcome must not rest on
    // a version read once at start.
    for (int version : {27, 26}) {
        SCOPED_TRACE(version);
        sim.processes.systemVersion = version;
        // Both lists are filled again in each round, because the round with version 27 empties
        // them. Without this, the round with 26 would find them empty for the wrong reason.
        visibility->setOverflowApps({"com.overflow"});
        visibility->setHiddenApps({"com.hidden"});
        sim.notifications.post(MenuBarVisibility::kRestoreNotification);
        sim.loop.runPending();
        // Compares two truth values: with 27 the list must be empty, and with 26 it must still
        // hold its app, so an unsupported system keeps its settings.
        EXPECT_EQ(visibility->overflowApps().empty(), version == 27);
        EXPECT_EQ(visibility->hiddenApps().empty(), version == 27);
    }
}

TEST_F(Features, AnOpenGuideIsBroughtForwardInsteadOfMadeAgain) {
    controller().showOnboarding();
    controller().showOnboarding();
    // The second call must reuse the open guide: one object made, shown twice.
    EXPECT_EQ(guidesMade, 1);
    EXPECT_EQ(guide->shows, 2);
    // Plays the part of the window closing. The fixture's own pointer keeps the Guide alive during
    // the call, even if the controller lets go of it there.
    guide->onClose();
    sim.loop.runPending();
    controller().showOnboarding();
    // Once closed, the old guide must not be reused, so the factory is called a second time.
    EXPECT_EQ(guidesMade, 2);
}

// The command line changed settings: the store re-reads them, then the activation policy, the
// application icon and the accent follow, in this order.
TEST_F(Features, ASettingsChangeAppliesPolicyIconAndAccentInOrder) {
    // The simulator keeps every notice posted so far, so the tests compare with a count taken
    // beforehand and not with absolute numbers.
    auto iconNotices = [&] {
        const auto& posted = sim.notifications.posted();
        return std::count(posted.begin(), posted.end(), std::string(AppIcons::kChangedNotification));
    };
    const size_t policies = sim.workspace.policyChanges.size();
    const auto icons = iconNotices();
    // Filled from inside the accent's observer, so it records how far the other steps had come at
    // that very moment, which counts taken after the loop could not show.
    std::vector<std::pair<size_t, long>>
        atAccentChange; // (policy changes, icon notices) when the accent changed
    auto watch = app.get<Accent>().choiceObservable().observe([&] {
        atAccentChange.push_back({sim.workspace.policyChanges.size(), iconNotices()});
    });
    const std::string domain = UserDefaults::kAppDomain;
    // The values go straight into the stored domain and not through prefs, as another process
    // would write them. The notice posted below is what makes the app read them.
    sim.defaults.setValue(domain, "showsDockIcon",
                          platform::Value(true)); // the workspace has the policy accessory
    sim.defaults.setValue(domain, AppIcons::kKey, platform::Value(std::string("crest")));
    sim.defaults.setValue(domain, Accents::kKey, platform::Value(std::string("green")));
    sim.notifications.post(Preferences::kSettingsChangedNotification);
    sim.loop.runPending();
    EXPECT_EQ(app.get<Accent>().choice(), AccentChoice::green);
    // One accent change, with the policy change and the icon notice both already made. Had the
    // accent come first, the entry would be {policies, icons}; between the two, {policies + 1,
    // icons}.
    EXPECT_EQ(atAccentChange, (std::vector<std::pair<size_t, long>>{{policies + 1, icons + 1}}));

    // Nothing changed: the policy and the accent stay as they are; the icon is applied again.
    sim.notifications.post(Preferences::kSettingsChangedNotification);
    sim.loop.runPending();
    EXPECT_EQ(sim.workspace.policyChanges.size(), policies + 1);
    EXPECT_EQ(atAccentChange.size(), 1u);
    // One icon notice for each of the two settings notices, even though the icon's value was the
    // same the second time.
    EXPECT_EQ(iconNotices(), icons + 2);
}

// Another process changed one setting: the running app takes the new value and writes no setting
// back (a write-back of a value it had read could undo that process's next write). Only the status
// snapshot is written.
TEST_F(Features, ASettingChangedInTheFileIsAppliedAndNothingIsWrittenBack) {
    // Maps each stored key to the observable that must fire when it changes. The icon and the
    // accent are watched on their own services, the rest on the preferences. A setting added to
    // the registry needs an entry here, or the ASSERT_TRUE in the loop ends the test at that key.
    const std::map<std::string, ObservableBase*> shownBy = {
        {"showsMenuBarIcon", &prefs.showsMenuBarIcon},
        {"showsDockIcon", &prefs.showsDockIcon},
        {"appIcon", &app.get<AppIcon>().applications()},
        {"accentColor", &app.get<Accent>().choiceObservable()},
        {"previewsEnabled", &prefs.previewsEnabled},
        {"hoverDelay", &prefs.hoverDelay},
        {"thumbnailWidth", &prefs.thumbnailWidth},
        {"dockWatchdogEnabled", &prefs.dockWatchdogEnabled},
        {"nowPlayingWidgetEnabled", &prefs.nowPlayingWidgetEnabled},
        {"calendarWidgetEnabled", &prefs.calendarWidgetEnabled},
        {"snappingEnabled", &prefs.snappingEnabled},
        {"snapSidesEnabled", &prefs.snapSidesEnabled},
        {"snapTopEnabled", &prefs.snapTopEnabled},
        {"snapOptionDragEnabled", &prefs.snapOptionDragEnabled},
        {"tileMarginsEnabled", &prefs.tileMarginsEnabled},
        {"snapEdgeThreshold", &prefs.snapEdgeThreshold},
        {"snapShortcutsEnabled", &prefs.snapShortcutsEnabled},
        {"snapArrowModifiers", &prefs.snapArrowModifiers},
        {"modifierDragEnabled", &prefs.modifierDragEnabled},
        {"dragModifiers", &prefs.dragModifiers},
        {"raiseOnModifierDrag", &prefs.raiseOnModifierDrag},
        {"dockActionsEnabled", &prefs.dockActionsEnabled},
        {"middleClickAction", &prefs.middleClickAction},
        {"scrollUpAction", &prefs.scrollUpAction},
        {"scrollDownAction", &prefs.scrollDownAction},
        {"scrollAdjustsMusicVolume", &prefs.scrollAdjustsMusicVolume},
        {"menuBarHiderEnabled", &prefs.menuBarHiderEnabled},
        {"menuBarAutoRehideSeconds", &prefs.menuBarAutoRehideSeconds},
    };
    using Registry = SettingsRegistry;
    const Registry registry(app.appDefaults());
    // A valid value of the setting's kind other than the one it has now.
    auto otherValue = [&](const Registry::Setting& setting) {
        const platform::Value now = registry.currentValue(setting);
        // Each kind of setting has its own branch, chosen at compile time because members such as
        // maximum and options exist on some kinds only. Every branch returns a platform::Value, as
        // std::visit needs one common result type.
        return std::visit(
            [&](auto& kind) -> platform::Value {
                using K = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<K, Registry::Bool>) {
                    return platform::Value(!*Registry::parseBool(now));
                } else if constexpr (std::is_same_v<K, Registry::Number>) {
                    const double n = *Registry::parseNumber(now);
                    // Both bounds are valid values, and at least one differs from the present one:
                    // the maximum is used unless the setting already stands there, and then the
                    // minimum.
                    return platform::Value(n == kind.maximum ? kind.minimum : kind.maximum);
                } else if constexpr (std::is_same_v<K, Registry::Choice>) {
                    // Takes the first option that is not the current one. The empty value after
                    // the loop is reached only if no option differs.
                    for (auto& option : kind.options)
                        if (platform::Value(std::string(option)) != now)
                            return platform::Value(std::string(option));
                    return platform::Value();
                } else {
                    // The modifier kind reads back as an array of names but is written here as an
                    // integer. A present value of exactly {"shift"} gives 4, anything else gives
                    // 8.
                    const bool shift = now.asArray() && now.asArray()->size() == 1 &&
                                       now.asArray()->front() == platform::Value("shift");
                    return platform::Value(std::int64_t(shift ? 4 : 8));
                }
            },
            setting.kind);
    };
    const std::string domain = UserDefaults::kAppDomain;
    // With the Dock icon shown, the menu-bar item may be switched off too.
    sim.defaults.setValue(domain, "showsDockIcon", platform::Value(true));
    sim.notifications.post(Preferences::kSettingsChangedNotification);
    sim.loop.runPending();
    // Changes are not undone between rounds, so each setting is tried on top of the ones changed
    // before it.
    for (auto& setting : Registry::all()) {
        const std::string key(setting.key);
        SCOPED_TRACE(key);
        ASSERT_TRUE(shownBy.count(key));
        int heard = 0;
        auto watch = shownBy.at(key)->observe([&] { ++heard; });
        // Worked out before the write, because it depends on the value the setting has now.
        const platform::Value value = otherValue(setting);
        sim.defaults.setValue(domain, key, value);
        // Counted after the test's own write and before the notice, so the keys from this index on
        // are those the app wrote in response.
        const size_t before = sim.defaults.writtenKeys(domain).size();
        sim.notifications.post(Preferences::kSettingsChangedNotification);
        sim.loop.runPending();
        // At least once, not exactly once: an observable may fire more than once for a single
        // change. What matters is that the new value was announced.
        EXPECT_GE(heard, 1);
        // The stored value must still be the one written from outside, not an older one put back
        // by the app.
        EXPECT_EQ(sim.defaults.value(domain, key), value);
        const auto keys = sim.defaults.writtenKeys(domain);
        for (size_t i = before; i < keys.size(); ++i)
            EXPECT_EQ(keys[i], AppController::kSnapshotKey);
    }
}

// The command line changes the snap keys while the shortcuts run: the old combinations are let go
// and the new ones taken at once, and the refused ones are listed anew.
TEST_F(Features, ChangedSnapKeysAreRegisteredAtOnceWhileTheShortcutsRun) {
    using platform::KeyCode;
    constexpr auto ctrlOpt = platform::HotKeyModifiers::control | platform::HotKeyModifiers::option;
    constexpr auto ctrlCmd = platform::HotKeyModifiers::control | platform::HotKeyModifiers::command;
    constexpr KeyCode kJ{40};
    auto& keys = sim.desktop.hotKeys;
    auto& shortcuts = app.get<SnapShortcuts>();
    // The starting point: the arrows are held with Control and Option, so the later check that
    // this combination is free shows a real release.
    ASSERT_TRUE(keys.isRegistered(KeyCode::leftArrow, ctrlOpt));
    // Another holder already has the right arrow with Control and Command, so that one combination
    // must be refused when the arrows move to these modifiers.
    keys.takenByOthers.insert({KeyCode::rightArrow, ctrlCmd});
    const std::string domain = UserDefaults::kAppDomain;
    sim.defaults.setValue(domain, "snapArrowModifiers",
                          platform::Value(std::int64_t{5})); // Command and Control
    // Gives maximize a combination of its own, independent of the arrow modifiers. The checks
    // below expect it to end up as key code 40 with Control and Command.
    sim.defaults.setValue(
        domain, "snapShortcuts",
        platform::Value(platform::ValueDict{{"maximize", platform::Value(std::string("40:4352"))}}));
    sim.notifications.post(Preferences::kSettingsChangedNotification);
    sim.loop.runPending();
    EXPECT_FALSE(keys.isRegistered(KeyCode::leftArrow, ctrlOpt));
    EXPECT_FALSE(keys.isRegistered(KeyCode::returnKey, ctrlOpt));
    // The left arrow moves to the new modifiers although the right one is refused: one refusal
    // must not hold back the others.
    EXPECT_TRUE(keys.isRegistered(KeyCode::leftArrow, ctrlCmd));
    EXPECT_TRUE(keys.isRegistered(kJ, ctrlCmd));
    // The whole list is compared, so exactly the taken combination may appear in it. Command is
    // written as Super in this text.
    EXPECT_EQ(shortcuts.failed.get(), std::vector<std::string>{"Ctrl+Super+→"});

    // Settings that leave the keys as they are register nothing anew.
    const auto held = shortcuts.hotkeys();
    sim.defaults.setValue(domain, "snapEdgeThreshold", platform::Value(std::int64_t{9}));
    sim.notifications.post(Preferences::kSettingsChangedNotification);
    sim.loop.runPending();
    EXPECT_EQ(shortcuts.hotkeys(), held);
}

} // namespace
