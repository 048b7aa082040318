// The Windows page's rules on virtual time: the notes against the system's tiling, the captions of
// the modifier sets, the arrow keys' re-registration, the Maximize shortcut and its reset, and the
// hot keys another application holds.

#include "Pierwick/settings/WindowSettingsModel.h"
#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Pierwick/windows/SystemTiling.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

using platform::HotKeyModifiers;
using platform::KeyCode;
// Tests the page's model without any widget. Each test changes an input, such as a preference, the
// system's tiling switches, the Accessibility trust or the hot keys held by others, and then asks
// the model for its notes, captions and enabled states. Changes to shortcuts go through the model
// to SnapShortcuts, which registers them with the simulated hot keys only once start() has run.
// The system's switches and the trust are cached by their services, so they need a refresh, or a
// running watcher, before the model sees them.
constexpr auto kCtrlOpt = HotKeyModifiers::control | HotKeyModifiers::option;
constexpr auto kCmdShift = HotKeyModifiers::command | HotKeyModifiers::shift;
// Differs from the return and arrow keys of the default shortcuts, so a registration of this code
// can come only from setMaximizeShortcut. It appears again as the 40 in the stored text.
constexpr KeyCode kJ{40};

// Members are initialised top to bottom and each uses those above it: services need sim, and the
// model needs the preferences and shortcuts. Reordering them would hand out references to objects
// that do not exist yet.
struct WindowsPage : ::testing::Test {
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
    Preferences& prefs = services.preferences();
    SnapShortcuts& shortcuts = services.get<SnapShortcuts>();
    WindowSettingsModel model{{.preferences = prefs,
                               .accessibility = services.get<AccessibilityMonitor>(),
                               .tiling = services.get<SystemTiling>(),
                               .shortcuts = shortcuts,
                               .keyboardLayout = sim.desktop.keyboardLayout,
                               .processes = sim.processes}};

    // Sets the system's own switches, not the app's. The refresh at the end is needed because
    // SystemTiling keeps the values it last read.
    void systemTiling(bool sides, bool top, bool optionDrag) {
        sim.defaults.setValue(SystemTiling::kDomain, SystemTiling::kSidesKey, platform::Value(sides));
        sim.defaults.setValue(SystemTiling::kDomain, SystemTiling::kTopKey, platform::Value(top));
        sim.defaults.setValue(SystemTiling::kDomain, SystemTiling::kOptionDragKey,
                              platform::Value(optionDrag));
        services.get<SystemTiling>().refresh();
    }
    // The flag must be set before the reload, because registration happens only while the
    // shortcuts are running.
    void start() {
        shortcuts.isRunning.set(true);
        shortcuts.reload();
    }
    // Asks the simulated system what is registered, independently of the list that SnapShortcuts
    // keeps.
    bool registered(KeyCode key, HotKeyModifiers mods) { return sim.desktop.hotKeys.isRegistered(key, mods); }
};

TEST_F(WindowsPage, ConflictNotesAndFooterFollowTheSystemSwitchesAndOurs) {
    // The first two flags are the app's preferences, the next three the system's switches, and the
    // last four the expected answers. A note needs both sides on, while the footer needs only
    // snapping and one system switch: the second row has the system's sides on and ours off,
    // giving a footer without a note.
    struct Case {
        bool snapping, ourSides, systemSides, systemTop, systemOption;
        bool sidesNote, topNote, optionNote, footer;
    } cases[] = {
        // Defaults with the system's tiling all off: nothing to warn about.
        {true, true, false, false, false, false, false, false, false},
        // The system tiles by the edges while ours is off: no note, but the button to turn it off.
        {true, false, true, false, false, false, false, false, true},
        {true, true, true, false, false, true, false, false, true},
        {true, true, false, true, true, false, true, true, true},
        // Snapping off: every note and the button go.
        {false, true, true, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Only these two preferences change between rows; the app's top and drag settings keep
        // their defaults, which is why the fourth row expects both of their notes.
        prefs.snappingEnabled.set(c.snapping);
        prefs.snapSidesEnabled.set(c.ourSides);
        systemTiling(c.systemSides, c.systemTop, c.systemOption);
        SCOPED_TRACE(testing::Message()
                     << c.snapping << c.ourSides << c.systemSides << c.systemTop << c.systemOption);
        EXPECT_EQ(model.snappingRowsEnabled(), c.snapping);
        EXPECT_EQ(model.sidesConflict(), c.sidesNote);
        EXPECT_EQ(model.topConflict(), c.topNote);
        EXPECT_EQ(model.optionDragConflict(), c.optionNote);
        EXPECT_EQ(model.showsTilingSettingsButton(), c.footer);
    }
    model.openTilingSettings();
    EXPECT_EQ(sim.workspace.openedURLs.back(), SystemTiling::kSettingsURL);
}

TEST_F(WindowsPage, TheSystemSwitchesAreWatchedOnlyWhileShown) {
    systemTiling(false, false, false);
    model.pageAppeared();
    // A repeated appearance must not add a second watcher, or the single pageDisappeared below
    // would leave one running.
    model.pageAppeared();
    EXPECT_EQ(services.get<SystemTiling>().watchers(), 1);
    sim.defaults.setValue(SystemTiling::kDomain, SystemTiling::kSidesKey, platform::Value(true));
    // No refresh is called here; the watcher has to pick up the change by itself as virtual time
    // passes.
    sim.loop.advance(1.0);
    EXPECT_TRUE(model.sidesConflict());
    EXPECT_TRUE(model.showsTilingSettingsButton());

    model.pageDisappeared();
    EXPECT_EQ(services.get<SystemTiling>().watchers(), 0);
    EXPECT_FALSE(services.get<SystemTiling>().isRefreshing());
    sim.defaults.setValue(SystemTiling::kDomain, SystemTiling::kSidesKey, platform::Value(false));
    sim.loop.advance(3.0);
    // The system's switch is off by now, but the last value read stays: with no watcher, three
    // seconds bring no new reading.
    EXPECT_TRUE(model.sidesConflict());
}

TEST_F(WindowsPage, ModifierCaptionsNameTheChosenKeysOrSayWhatIsMissing) {
    // The keys are raw sets: 6 is control with option, 8 is shift alone, which is accepted, and 0
    // is the empty set. The empty set alone turns the captions orange.
    struct Case {
        std::int64_t keys;
        std::string arrows;
        std::string drag;
        bool orange;
    } cases[] = {
        {6,
         "Ctrl+Alt+← or Ctrl+Alt+→ for the left or right half, Ctrl+Alt+↑ or Ctrl+Alt+↓ for the top or "
         "bottom "
         "half. Hold two arrows for a corner: Ctrl+Alt+← then ↑ for the top-left quarter.",
         "Hold Ctrl+Alt and drag anywhere in a window to move it, no title bar needed. Right-drag to resize "
         "it from "
         "the nearest corner.",
         false},
        {8,
         "Shift+← or Shift+→ for the left or right half, Shift+↑ or Shift+↓ for the top or bottom half. Hold "
         "two "
         "arrows for a corner: Shift+← then ↑ for the top-left quarter.",
         "Hold Shift and drag anywhere in a window to move it, no title bar needed. Right-drag to resize it "
         "from the "
         "nearest corner.",
         false},
        {0, "Choose at least one key to use the arrows.",
         "Choose at least one key, or dragging does nothing.", true},
    };
    for (const Case& c : cases) {
        model.setArrowModifiers(ModifierKeys(c.keys));
        model.setDragModifiers(ModifierKeys(c.keys));
        // The setters write straight to the preferences, so no turn of the loop is needed before
        // this check.
        EXPECT_EQ(prefs.snapArrowModifiers.get(), ModifierKeys(c.keys));
        EXPECT_EQ(prefs.dragModifiers.get(), ModifierKeys(c.keys));
        EXPECT_EQ(model.arrowCaption(), (WindowSettingsModel::Caption{c.arrows, c.orange}));
        EXPECT_EQ(model.dragCaption(), (WindowSettingsModel::Caption{c.drag, c.orange}));
    }
}

TEST_F(WindowsPage, ModifierTogglesAddAndRemoveOneKey) {
    using M = ModifierKeys;
    // Adding shift to 6 gives 6 + 8 = 14, and removing option gives 6 - 2 = 4. The last two rows
    // add a key already present and remove one that is absent; both must leave 6, where simply
    // flipping the bit would change it.
    struct Case {
        std::int64_t set;
        ModifierKeys key;
        bool on;
        std::int64_t result;
    } cases[] = {
        {6, M::shift, true, 14},
        {6, M::option, false, 4},
        {6, M::option, true, 6},
        {6, M::command, false, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowSettingsModel::toggled(M(c.set), c.key, c.on).rawValue, c.result)
            << c.set << " " << c.key.rawValue;
}

TEST_F(WindowsPage, ArrowModifiersReRegisterAllFiveOnlyWhileRunning) {
    // While the shortcuts are not running, the new set is only stored and nothing is registered.
    model.setArrowModifiers(ModifierKeys::command | ModifierKeys::shift);
    EXPECT_TRUE(shortcuts.hotkeys().empty());
    EXPECT_FALSE(registered(KeyCode::leftArrow, kCmdShift));

    start();
    // Four arrows and Maximize.
    ASSERT_EQ(shortcuts.hotkeys().size(), 5u);
    model.setArrowModifiers(ModifierKeys(6));
    EXPECT_EQ(shortcuts.hotkeys().size(), 5u);
    for (KeyCode arrow : {KeyCode::leftArrow, KeyCode::rightArrow, KeyCode::downArrow, KeyCode::upArrow}) {
        EXPECT_TRUE(registered(arrow, kCtrlOpt)) << rawValue(arrow);
        // The old combinations must be released too, or they would stay taken from other
        // applications.
        EXPECT_FALSE(registered(arrow, kCmdShift)) << rawValue(arrow);
    }
    // Maximize has a combination of its own, which the arrow modifiers do not touch.
    EXPECT_TRUE(registered(KeyCode::returnKey, kCtrlOpt));
}

TEST_F(WindowsPage, MaximizeIsStoredThroughTheShortcutsAndResetRemovesTheEntry) {
    EXPECT_EQ(model.maximizeCombination(), SnapShortcuts::kDefaultMaximize);
    EXPECT_FALSE(model.resetEnabled());
    EXPECT_EQ(model.resetToolTip(), "Back to Ctrl+Alt+↩");

    start();
    const Hotkey::Combination commandControlJ{kJ, HotKeyModifiers::command | HotKeyModifiers::control};
    model.setMaximizeShortcut(commandControlJ);
    EXPECT_EQ(prefs.snapShortcuts.get().at("maximize"), "40:4352");
    // Checks that the entry reached the stored defaults and not just the preference in memory.
    EXPECT_EQ(services.appDefaults().storedObject("snapShortcuts").has_value(), true);
    EXPECT_EQ(model.maximizeCombination(), commandControlJ);
    EXPECT_TRUE(model.resetEnabled());
    EXPECT_TRUE(registered(kJ, commandControlJ.modifiers));

    model.resetMaximizeShortcut();
    EXPECT_EQ(prefs.snapShortcuts.get().count("maximize"), 0u);
    EXPECT_FALSE(model.resetEnabled());
    // Reset must both release the recorded keys and register the default again, without a restart.
    EXPECT_FALSE(registered(kJ, commandControlJ.modifiers));
    EXPECT_TRUE(registered(KeyCode::returnKey, kCtrlOpt));
}

TEST_F(WindowsPage, TakenShortcutsAreListedInRegistrationOrderWhileShortcutsAreOn) {
    // Given in a different order from the expected warning, which lists left, right and then
    // return, so the text must follow the registration order. Up and down are free and go unnamed.
    sim.desktop.hotKeys.takenByOthers = {
        {KeyCode::returnKey, kCtrlOpt}, {KeyCode::rightArrow, kCtrlOpt}, {KeyCode::leftArrow, kCtrlOpt}};
    // Nothing has been registered yet, so nothing can have failed, even though the keys are
    // already taken.
    EXPECT_EQ(model.failureWarning(), std::nullopt);
    start();
    EXPECT_EQ(model.failureWarning(),
              "Another app is using Ctrl+Alt+←, Ctrl+Alt+→, Ctrl+Alt+↩. Change the keys "
              "here, or turn them off in the other app.");
    prefs.snapShortcutsEnabled.set(false);
    EXPECT_FALSE(model.shortcutRowsEnabled());
    // The failures are hidden as soon as the switch is off, since keys that are not wanted need no
    // warning.
    EXPECT_EQ(model.failureWarning(), std::nullopt);
}

TEST_F(WindowsPage, WithoutAccessibilityTheFormIsOffAndTheClosingCaptionNamesThePermission) {
    sim.accessibilityTrust.setTrusted(true);
    services.get<AccessibilityMonitor>().refresh();
    EXPECT_TRUE(model.formEnabled());
    EXPECT_EQ(model.closingCaption(), std::nullopt);

    sim.accessibilityTrust.setTrusted(false);
    services.get<AccessibilityMonitor>().refresh();
    EXPECT_FALSE(model.formEnabled());
    struct Case {
        int version;
        const char* text;
    } cases[] = {{26, "All of these need Accessibility, in General."},
                 {27, "All of these need System & App Protection Override, in General."}};
    for (const Case& c : cases) {
        // One model gives both texts, so the system version is read on each call and not kept from
        // construction. Version 26 names Accessibility, 27 the other permission name.
        sim.processes.systemVersion = c.version;
        EXPECT_EQ(model.closingCaption(), (WindowSettingsModel::Caption{c.text, true}));
    }
}

} // namespace
