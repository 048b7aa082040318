// The shortcut recorder and the Windows page's controls, on the offscreen platform: Qt keys to the
// platform's key codes and modifiers, arming, committing, refusing and swallowing keys, and the
// page's Maximize row and modifier toggles over the shared settings.

#include "Pierwick/settings/ShortcutRecorder.h"
#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/settings/ShortcutRecorderKeys.h"
#include "Pierwick/settings/WindowSettings.h"
#include "Pierwick/ui/Accent.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "support/OffscreenApp.h"
#include "support/SimPlatform.h"
#include "support/TestServices.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

using platform::HotKeyModifiers;
using platform::KeyCode;
// Checks shortcut recording in three layers: the mapping from Qt keys to key codes, the recorder
// widget alone, and the Windows page that hosts it. Key presses come from QTest, and their results
// are read from the fixture's commits, from the beep count of the simulated sound, or from
// Preferences. The simulated platform is shared by the widget and the services, so a test can
// change the system's side and watch the page follow. On the page, updates are queued, which is
// why sim.loop.runPending() comes between an action and its checks.
constexpr auto kCtrlOpt = HotKeyModifiers::control | HotKeyModifiers::option;

// The key code a Qt key records as, in the system's numbering.
std::optional<std::uint32_t> recordedCode(int qtKey, platform::KeyboardLayout& layout) {
    // Unwraps the enum so that the table can hold plain numbers; a key without a code stays
    // nullopt.
    const auto code = ShortcutRecorderKeys::keyCode(qtKey, layout);
    return code ? std::optional(platform::rawValue(*code)) : std::nullopt;
}

TEST(ShortcutRecorderKeys, QtKeysBecomeLayoutKeyCodesAndModifiers) {
    sim::SimKeyboardLayout layout;
    // An empty code marks a key that must not be recorded. Zero is no such mark: it is the real
    // code of A.
    struct Case {
        int key;
        std::optional<std::uint32_t> code;
    } cases[] = {
        {Qt::Key_A, 0},
        {Qt::Key_J, 38},
        {Qt::Key_1, 18},
        {Qt::Key_Semicolon, 41},
        {Qt::Key_Return, 36},
        {Qt::Key_Enter, 76},
        {Qt::Key_Escape, 53},
        {Qt::Key_Space, 49},
        {Qt::Key_Backspace, 51},
        {Qt::Key_Delete, 117},
        {Qt::Key_Left, 123},
        {Qt::Key_Up, 126},
        {Qt::Key_F1, 122},
        {Qt::Key_VolumeUp, {}},
        {Qt::Key_Shift, {}},
        // Shifted digits and symbols name the key that types them with Shift.
        {Qt::Key_Exclam, 18},
        {Qt::Key_At, 19},
        {Qt::Key_Colon, 41},
        {Qt::Key_Question, 44},
    };
    // Qt reports Shift+1 as Key_Exclam, yet it must record as 18, the same code as Key_1, because
    // a hot key names the physical key and carries Shift separately.
    for (const Case& c : cases)
        EXPECT_EQ(recordedCode(c.key, layout), c.code) << c.key;

    // Without a layout only the keys with fixed codes are known.
    layout.available = false;
    EXPECT_EQ(ShortcutRecorderKeys::keyCode(Qt::Key_A, layout), std::nullopt);
    EXPECT_EQ(ShortcutRecorderKeys::keyCode(Qt::Key_Return, layout), KeyCode::returnKey);

    // Alt becomes option and Meta becomes command. The keypad and group-switch flags have no
    // counterpart and must vanish, or the same shortcut would differ by where its key sits.
    struct Mods {
        Qt::KeyboardModifiers flags;
        HotKeyModifiers mask;
    } mods[] = {
        {Qt::ControlModifier | Qt::AltModifier, kCtrlOpt},
        {Qt::ShiftModifier | Qt::MetaModifier, HotKeyModifiers::shift | HotKeyModifiers::command},
        {Qt::KeypadModifier | Qt::GroupSwitchModifier, HotKeyModifiers::none},
    };
    for (const Mods& m : mods)
        EXPECT_EQ(ShortcutRecorderKeys::modifiers(m.flags).carbonFlags(), m.mask);
    EXPECT_TRUE(ShortcutRecorderKeys::isModifierKey(Qt::Key_Control));
    // Caps Lock has no flag in Qt::KeyboardModifiers, so it has to be recognised by its key.
    EXPECT_TRUE(ShortcutRecorderKeys::isModifierKey(Qt::Key_CapsLock));
    EXPECT_FALSE(ShortcutRecorderKeys::isModifierKey(Qt::Key_A));
}

// Holds a window with an armed-on-click recorder and a plain text field as a second place for the
// focus. Member order matters: the window goes before services and sim are destroyed, and takes
// with it the recorder that was built from them.
struct RecorderTest : ::testing::Test {
    RecorderTest() {
        // The layout reparents both widgets to the window, which then owns and deletes them.
        auto* column = new QVBoxLayout(&window);
        recorder = new ShortcutRecorder(sim.desktop.keyboardLayout, sim.sound, services.get<Accent>());
        column->addWidget(recorder);
        column->addWidget(field);
        // Set before onCommit is attached, so the starting value cannot land in commits.
        recorder->setCombination(SnapShortcuts::kDefaultMaximize);
        recorder->onCommit = [this](Hotkey::Combination c) { commits.push_back(c); };
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    // Arms an idle recorder and disarms an armed one.
    void click() { QTest::mouseClick(recorder, Qt::LeftButton); }

    // Before any widget of the fixture.
    QApplication& app = test::offscreenApp();
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
    QWidget window;
    ShortcutRecorder* recorder;
    QLineEdit* field = new QLineEdit;
    std::vector<Hotkey::Combination> commits;
};

TEST_F(RecorderTest, AKeyWithAModifierIsCommittedOnceAndAKeyAloneBeeps) {
    EXPECT_EQ(recorder->text(), "Ctrl+Alt+↩");
    EXPECT_EQ(recorder->sizeHint(), QSize(140, 24));
    click();
    ASSERT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->text(), "Press keys…");

    QTest::keyClick(recorder, Qt::Key_A);
    EXPECT_EQ(sim.sound.beeps, 1);
    // A refused key leaves the field armed, so the user can try again without another click.
    EXPECT_TRUE(recorder->isRecording());
    // Modifiers pressed and let go alone: nothing recorded, no beep.
    QTest::keyPress(recorder, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(recorder, Qt::Key_Control);
    EXPECT_EQ(sim.sound.beeps, 1);
    EXPECT_TRUE(commits.empty());

    // Shift counts as a modifier.
    QTest::keyClick(recorder, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], (Hotkey::Combination{KeyCode{0}, HotKeyModifiers::shift}));
    EXPECT_EQ(recorder->text(), "Shift+A");
    // Disarmed: keys go where they always go again.
    QTest::keyClick(recorder, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(RecorderTest, EscapeASecondClickOrAnotherFocusedControlDisarmWithoutAChange) {
    // Escape is sent with Ctrl+Alt, which would make any ordinary key a valid shortcut; it must
    // cancel all the same.
    std::vector<std::function<void()>> disarms = {
        [&] { QTest::keyClick(recorder, Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier); },
        [&] { click(); },
        [&] { field->setFocus(Qt::MouseFocusReason); },
    };
    for (std::size_t i = 0; i < disarms.size(); ++i) {
        // Each round needs the recorder idle, since a click on an armed one would disarm it and
        // stop the test at the next line.
        click();
        ASSERT_TRUE(recorder->isRecording()) << i;
        disarms[i]();
        EXPECT_FALSE(recorder->isRecording()) << i;
        EXPECT_EQ(recorder->combination(), SnapShortcuts::kDefaultMaximize) << i;
    }
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(sim.sound.beeps, 0);
}

TEST_F(RecorderTest, AnArmedFieldTakesMenuShortcutsInsteadOfRunningThem) {
    int quits = 0;
    auto* quit = new QAction(&window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With application context the action claims Ctrl+Q wherever the focus is, so a count of zero
    // below shows that the recorder came first.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(quit);
    QObject::connect(quit, &QAction::triggered, [&] { ++quits; });

    click();
    QTest::keyClick(recorder, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], (Hotkey::Combination{KeyCode{12}, HotKeyModifiers::control}));

    // Idle, the same keys reach the menu.
    QTest::keyClick(recorder, Qt::Key_Q, Qt::ControlModifier);
    // The commit above disarmed the recorder, so this second press triggers the action.
    EXPECT_EQ(quits, 1);
}

TEST_F(RecorderTest, ItTakesKeysOnlyInItsOwnActiveWindow) {
    click();
    ASSERT_TRUE(recorder->isRecording());
    QWidget other;
    auto* typing = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // Activation is asynchronous; without the wait the keys could arrive while the first window is
    // still the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    typing->setFocus();
    QTest::keyClicks(typing, "abc");
    // Ctrl+Q would be a valid combination, so a recorder listening across windows would commit it
    // here.
    QTest::keyClick(typing, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(typing->text(), "abc");
    EXPECT_TRUE(commits.empty());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Losing the active window keeps the recorder armed, unlike moving the focus to another
    // control in the same window.
    ASSERT_TRUE(recorder->isRecording());
    QTest::keyClick(recorder, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(commits.size(), 1u);
    // The exclamation mark resolves to 18, the key of the digit 1, and Shift stays in the
    // modifiers.
    EXPECT_EQ(commits[0],
              (Hotkey::Combination{KeyCode{18}, HotKeyModifiers::control | HotKeyModifiers::shift}));
    // Each letter of "abc" would have beeped had the recorder heard it.
    EXPECT_EQ(sim.sound.beeps, 0);
}

struct WindowsPageWidgets : ::testing::Test {
    WindowsPageWidgets() {
        test::offscreenApp();
        sim.bundle.bundle_ = PIERWICK_BUNDLE_DIR;
        sim.accessibilityTrust.setTrusted(true);
        // setTrusted changes only the simulated system; the monitor learns of it on refresh.
        // Without trust the page's form would be disabled.
        services.get<AccessibilityMonitor>().refresh();
    }
    test::SimPlatform sim;
    test::TestServices services{sim.platform};
    Preferences& prefs = services.preferences();
};

TEST_F(WindowsPageWidgets, RecordedMaximizeIsStoredAndResetPutsTheDefaultBack) {
    WindowSettings page(services);
    page.resize(520, 600);
    page.show();
    QApplication::processEvents();
    auto* recorder = page.findChild<ShortcutRecorder*>("maximizeRecorder");
    ASSERT_NE(recorder, nullptr);
    // The page gives the recorder a fixed size narrower than its own hint of 140.
    EXPECT_EQ(recorder->size(), QSize(120, 24));
    QPushButton* reset = nullptr;
    for (auto* b : page.findChildren<QPushButton*>())
        if (b->text() == "Reset") reset = b;
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(reset->toolTip(), "Back to Ctrl+Alt+↩");

    QTest::mouseClick(recorder, Qt::LeftButton);
    QTest::keyClick(recorder, Qt::Key_J, Qt::ControlModifier | Qt::MetaModifier);
    sim.loop.runPending();
    // The entry is the key code, a colon and the modifier mask in decimal: 38 for J, then control
    // and command combined.
    EXPECT_EQ(prefs.snapShortcuts.get().at("maximize"), "38:4352");
    EXPECT_TRUE(reset->isEnabled());

    reset->click();
    sim.loop.runPending();
    // Reset deletes the entry instead of storing the default, so a missing entry means the default
    // combination.
    EXPECT_EQ(prefs.snapShortcuts.get().count("maximize"), 0u);
    EXPECT_EQ(recorder->text(), "Ctrl+Alt+↩");
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(WindowsPageWidgets, ModifierTogglesStoreTheSetAndTheFormFollowsAccessibility) {
    WindowSettings page(services);
    auto* arrows = page.findChild<ModifierToggles*>("arrowModifiers");
    auto* drag = page.findChild<ModifierToggles*>("dragModifiers");
    ASSERT_TRUE(arrows && drag);
    ModifierToggles* toggles[] = {arrows, drag};
    auto& dragShift = toggles[1]->button(2);
    EXPECT_EQ(dragShift.text(), "Shift");
    EXPECT_FALSE(dragShift.isChecked());
    dragShift.click();
    // The set starts as 6, control and option; shift adds 8 and makes 14.
    EXPECT_EQ(prefs.dragModifiers.get(), ModifierKeys(14));
    toggles[1]->button(0).click();
    // Button 0 is control, worth 4, so 14 drops to 10 and leaves option and shift.
    EXPECT_EQ(prefs.dragModifiers.get(), ModifierKeys(10));
    // A change made elsewhere shows on the next turn of the loop.
    prefs.snapArrowModifiers.set(ModifierKeys::command);
    sim.loop.runPending();
    EXPECT_TRUE(toggles[0]->button(3).isChecked());
    EXPECT_FALSE(toggles[0]->button(0).isChecked());

    // isEnabledTo ignores the state of the page itself, so the lock must come from a widget
    // between the page and the toggles.
    EXPECT_TRUE(toggles[0]->isEnabledTo(&page));
    sim.accessibilityTrust.setTrusted(false);
    services.get<AccessibilityMonitor>().refresh();
    sim.loop.runPending();
    EXPECT_FALSE(toggles[0]->isEnabledTo(&page));
}

} // namespace
