/*
 * Checks the keyboard shortcuts that snap the front window, from registration to the final frame.
 * reload() registers four arrow keys and a maximize key from the preferences and lists those that
 * failed. A press turns the set of held arrows into a zone, picks the window and its screen, and
 * hands the target to the animator. Frames therefore change only as the loop advances, and tests
 * must advance it before reading them.
 */
#include "SnapScene.h"

#include "Pierwick/windows/SnapShortcuts.h"

namespace pierwick::test {
namespace {

using platform::TopLeftRect;
using A = SnapShortcuts::Arrow;
using platform::HotKeyModifiers;
using platform::KeyCode;
constexpr auto ctrlOpt = HotKeyModifiers::control | HotKeyModifiers::option;
constexpr auto ctrlCmd = HotKeyModifiers::control | HotKeyModifiers::command;
constexpr KeyCode kJ{40};

struct SnapShortcutsTest : SnapScene {
    SnapShortcuts& shortcuts = services.get<SnapShortcuts>();
    // Half a second of simulated time lets the animation finish, so the frame read afterwards is
    // the final one.
    void press(KeyCode key, HotKeyModifiers mods) {
        desktop.hotKeys.press(key, mods);
        loop.advance(0.5);
    }
};

// Corners are tried before halves, and left and up win over their opposites. Left, Up and Right
// together contain two corners and give topLeft; Left with Right gives the left half.
TEST(SnapShortcutsZones, ArrowSetsPickZonesInOrder) {
    struct Case {
        std::set<A> arrows;
        std::optional<SnapZone> zone;
    } cases[] = {
        {{A::left, A::up}, SnapZone::topLeft},           {{A::up, A::right}, SnapZone::topRight},
        {{A::left, A::down}, SnapZone::bottomLeft},      {{A::right, A::down}, SnapZone::bottomRight},
        {{A::left, A::right}, SnapZone::leftHalf},       {{A::right}, SnapZone::rightHalf},
        {{A::up, A::down}, SnapZone::topHalf},           {{A::down}, SnapZone::bottomHalf},
        {{A::left, A::up, A::right}, SnapZone::topLeft}, {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapShortcuts::zone(c.arrows), c.zone);
}

TEST_F(SnapShortcutsTest, ArrowsAndChordsSnapTheFrontWindow) {
    prefs.tileMarginsEnabled.set(true);
    shortcuts.reload();
    // Four arrows and the maximize key.
    EXPECT_EQ(shortcuts.hotkeys().size(), 5u);
    press(KeyCode::leftArrow, ctrlOpt);
    // The visible area is 1440 × 875 from y = 25. The half is 720 wide and loses 8 at the screen
    // edge and 4 at the middle, giving 708; the height loses 8 twice, giving 859.
    EXPECT_EQ(frame(window), (TopLeftRect{8, 33, 708, 859}));
    // Holding Left and pressing Up: the top-left quarter.
    events.setKeyDown(KeyCode::leftArrow, true);
    press(KeyCode::upArrow, ctrlOpt);
    // The 875 points split into 437 above and 438 below, so the upper tile is 437 - 12 = 425 high.
    EXPECT_EQ(frame(window), (TopLeftRect{8, 33, 708, 425}));
    // With Left still held, the Down press would give the bottom-left quarter instead of the
    // bottom half.
    events.setKeyDown(KeyCode::leftArrow, false);
    press(KeyCode::downArrow, ctrlOpt);
    // The lower part starts at 25 + 437 = 462, and half the gap brings it to 466.
    EXPECT_EQ(frame(window), (TopLeftRect{8, 466, 1424, 426})); // bottom half
    press(KeyCode::returnKey, ctrlOpt);
    EXPECT_EQ(frame(window), (TopLeftRect{8, 33, 1424, 859}));
}

TEST_F(SnapShortcutsTest, FailuresAreListedInOrderAndNoArrowsWithoutModifiers) {
    desktop.hotKeys.takenByOthers.insert({KeyCode::rightArrow, ctrlOpt});
    shortcuts.setMaximizeShortcut({KeyCode::leftArrow, ctrlOpt}); // the same as the left arrow
    shortcuts.reload();
    // The first entry is the Right arrow, taken by another application. The second is the maximize
    // key, which comes after the arrows and finds its combination already in use by the Left
    // arrow.
    EXPECT_EQ(shortcuts.failed.get(), (std::vector<std::string>{"Ctrl+Alt+→", "Ctrl+Alt+←"}));
    int notified = 0;
    auto sub = shortcuts.failed.observe([&] { ++notified; });
    shortcuts.reload();
    // A reload that ends in the same list of failures does not notify observers.
    EXPECT_EQ(notified, 0);

    prefs.snapArrowModifiers.set(ModifierKeys());
    shortcuts.reload();
    // Without modifiers the arrows are not registered at all. Only the maximize key remains, and
    // it no longer collides with the Left arrow, so the failures clear too.
    EXPECT_EQ(shortcuts.hotkeys().size(), 1u);
    EXPECT_TRUE(shortcuts.failed.get().empty());
    shortcuts.stop();
    EXPECT_TRUE(shortcuts.hotkeys().empty());
    press(KeyCode::returnKey, ctrlOpt);
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 600, 400}));
}

TEST_F(SnapShortcutsTest, AMaximizeKeyWithoutModifiersIsRefusedAndShownAsFailed) {
    prefs.snapShortcuts.setEntry("maximize", "36:0"); // plain Return, from a hand-edited file
    shortcuts.reload();
    // The refused key does not hold back the four arrows.
    EXPECT_EQ(shortcuts.hotkeys().size(), 4u);
    EXPECT_EQ(shortcuts.failed.get(), std::vector<std::string>{"↩"});
    press(KeyCode::returnKey, HotKeyModifiers::none);
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 600, 400}));
}

TEST_F(SnapShortcutsTest, TheMaximizeShortcutIsStoredUnlessItIsTheDefault) {
    shortcuts.setMaximizeShortcut({kJ, ctrlCmd});
    // Stored as key code, colon, modifiers.
    EXPECT_EQ(prefs.snapShortcuts.get().at("maximize"), "40:4352");
    shortcuts.setMaximizeShortcut({KeyCode::returnKey, ctrlOpt});
    // Choosing the default removes the entry instead of writing it out.
    EXPECT_EQ(prefs.snapShortcuts.get().count("maximize"), 0u);
    prefs.snapShortcuts.setEntry("maximize", "garbage");
    EXPECT_EQ(shortcuts.maximizeCombination(), SnapShortcuts::kDefaultMaximize);
    // An unreadable entry yields the default when read, but the stored text is left as it was.
    EXPECT_EQ(prefs.snapShortcuts.get().at("maximize"), "garbage");
}

TEST_F(SnapShortcutsTest, BeepsWhenThereIsNoFrontWindowOrPermission) {
    desktop.permissions.accessibility = false;
    shortcuts.snapFocusedWindow(SnapZone::leftHalf);
    // Permission is back before the second call, so that beep can only come from having no active
    // application.
    desktop.permissions.accessibility = true;
    desktop.app(pid)->active = false;
    shortcuts.snapFocusedWindow(SnapZone::leftHalf);
    EXPECT_EQ(sound.beeps, 2);
    loop.advance(1);
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 600, 400}));
}

TEST_F(SnapShortcutsTest, TheScreenHoldingTheLargerPartWinsAndTiesKeepTheEarlierScreen) {
    desktop.screens.add({1440, 0, 1440, 900});
    desktop.windowServer.window(window)->frame = {1000, 100, 800, 400}; // 440 on the first, 360 on the second
    shortcuts.snapFocusedWindow(SnapZone::rightHalf);
    loop.advance(1);
    // The right half of the first screen; on the second it would start at 2160.
    EXPECT_EQ(frame(window).x, 720);
    desktop.windowServer.window(window)->frame = {1240, 100, 400, 400}; // 200 on each
    shortcuts.snapFocusedWindow(SnapZone::leftHalf);
    loop.advance(1);
    EXPECT_EQ(frame(window).x, 0);
    desktop.windowServer.window(window)->frame = {1500, 100, 400, 400};
    shortcuts.snapFocusedWindow(SnapZone::leftHalf);
    loop.advance(1);
    // The added screen reserves nothing at the top, so the half has its full height of 900 and
    // starts at y = 0.
    EXPECT_EQ(frame(window), (TopLeftRect{1440, 0, 720, 900}));
}

// What the press says decides: the arrows down when the key went down (not the keyboard when the
// action runs) and the window active then; a window gone since then is left alone, and so is every
// other window.
TEST_F(SnapShortcutsTest, ThePressSaysWhichArrowsWereHeldAndWhichWindowWasActive) {
    shortcuts.reload();
    // A snap that fell back to the front window would move this one, which the loop below checks
    // against in each case.
    const std::uint32_t other = addWindow({100, 100, 300, 300}); // in front now
    using Keys = std::vector<KeyCode>;
    constexpr KeyCode left = KeyCode::leftArrow, up = KeyCode::upArrow;
    struct Case {
        const char* what;
        KeyCode key;
        platform::HotKeyEvent press;
        bool leftDownNow;
        std::uint32_t moved; // 0: none
        TopLeftRect target;
        int beeps;
    } cases[] = {
        {"Left held at the Up press, let go since: the top-left quarter",
         up,
         {{}, Keys{left, up}, window},
         false,
         window,
         {0, 25, 720, 437},
         0},
        {"Left down now but not at the press: the top half",
         up,
         {{}, Keys{up}, window},
         true,
         window,
         {0, 25, 1440, 437},
         0},
        {"the window active at the press, not the one in front now",
         left,
         {{}, Keys{left}, window},
         false,
         window,
         {0, 25, 720, 875},
         0},
        {"the active window has closed since the press: nothing moves",
         left,
         {{}, Keys{left}, 4242},
         false,
         0,
         {},
         0},
        {"no window was active: a beep", left, {{}, Keys{left}, 0}, false, 0, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one desktop, so frames and beeps are reset before each.
        desktop.windowServer.window(window)->frame = {200, 200, 600, 400};
        desktop.windowServer.window(other)->frame = {100, 100, 300, 300};
        sound.beeps = 0;
        // Sets the keyboard as it is when the action runs, which may differ from the arrows
        // recorded in the press.
        events.setKeyDown(left, c.leftDownNow);
        desktop.hotKeys.press(c.key, ctrlOpt, c.press);
        loop.advance(0.5);
        EXPECT_EQ(frame(window), c.moved == window ? c.target : (TopLeftRect{200, 200, 600, 400}));
        EXPECT_EQ(frame(other), (TopLeftRect{100, 100, 300, 300}));
        EXPECT_EQ(sound.beeps, c.beeps);
    }
}

TEST_F(SnapShortcutsTest, ReloadIfChangedRegistersAnewOnlyForOtherKeys) {
    shortcuts.reload();
    const auto held = shortcuts.hotkeys();
    shortcuts.reloadIfChanged();
    // Equal lists mean the existing registrations were kept.
    EXPECT_EQ(shortcuts.hotkeys(), held);
    prefs.snapArrowModifiers.set(ModifierKeys(5));
    shortcuts.reloadIfChanged();
    // The old combination has to be released as well as the new one registered.
    EXPECT_FALSE(desktop.hotKeys.isRegistered(KeyCode::leftArrow, ctrlOpt));
    EXPECT_TRUE(desktop.hotKeys.isRegistered(KeyCode::leftArrow, ctrlCmd));
    prefs.snapShortcuts.setEntry("maximize", "40:4352");
    shortcuts.reloadIfChanged();
    EXPECT_FALSE(desktop.hotKeys.isRegistered(KeyCode::returnKey, ctrlOpt));
    EXPECT_TRUE(desktop.hotKeys.isRegistered(kJ, ctrlCmd));
}

// Traces are written only for the categories asked for, and a snap's trace names the window and
// every rectangle the decision used.
TEST_F(SnapShortcutsTest, ASnapIsTracedWithItsRectanglesOnlyWhenAskedFor) {
    auto traces = [&] {
        std::vector<std::string> out;
        for (const auto& e : log.entries)
            if (e.level == platform::LogLevel::Debug) out.push_back(e.category + ": " + e.message);
        return out;
    };
    shortcuts.snapFocusedWindow(SnapZone::leftHalf);
    // No category is asked for yet, so the snap leaves no debug entry.
    EXPECT_TRUE(traces().empty());

    log.traced = {"shortcuts"};
    SnapShortcuts traced({.platform = platform,
                          .preferences = prefs,
                          .animator = services.get<WindowAnimator>(),
                          .hotkeys = services.get<HotkeyCenter>()});
    // The loop has not advanced since the first snap, so the window still has its starting frame,
    // as the trace expects.
    traced.snapFocusedWindow(SnapZone::leftHalf);
    // Stops the test if there is no trace, since front() on an empty vector is undefined.
    ASSERT_EQ(traces().size(), 1u);
    const std::string line = traces().front();
    for (const char* part :
         {"shortcuts: snap leftHalf: window 0x", "frame (200, 200, 600×400)", "monitor (0, 0, 1440×900)",
          "visible (0, 25, 1440×875)", "target (0, 25, 720×875)"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
}

} // namespace
} // namespace pierwick::test
