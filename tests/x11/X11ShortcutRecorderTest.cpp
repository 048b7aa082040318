// The settings window's shortcut recorder on a desktop of its own, with Qt on the same display and
// the app's keyboard layout read from the X server: keys typed through XTEST, as a hand types them,
// in the server's current keyboard layout (setxkbmap), and the recorded shortcut grabbed there.

#include "X11AppFixture.h"

#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/settings/ShortcutRecorder.h"
#include "Pierwick/settings/ShortcutRecorderKeys.h"
#include "Pierwick/windows/SnapShortcuts.h"
#include "Platform/X11/X11Keymap.h"

#include <QApplication>
#include <QMetaEnum>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>

using namespace pierwick;
using namespace pierwick::test;

class X11ShortcutRecorder : public X11AppTest {
  protected:
    static void SetUpTestSuite() {
        shared_ = new XDesktop(XDesktop::Options{.xtermColours = {"#203040"}, .xlogo = false});
        startQt();
    }
    static void TearDownTestSuite() { endQt(); }
    void SetUp() override {
        sim.log.traced.insert(SnapShortcuts::kTraceCategory); // tells when a shortcut fired
        startApp();
    }

    // Sets the server's keyboard layout and waits until the app reads it: the ; key types ; without
    // Shift on a US keyboard, and on no key of a German one.
    void useLayout(const std::string& layout) {
        ASSERT_TRUE(desktop->run({"setxkbmap", layout})) << "setxkbmap " << layout;
        const std::string semicolonKey = layout == "de" ? "?" : ";";
        ASSERT_TRUE(waitUntil("the app to read the " + layout + " layout", [&] {
            return Hotkey::keyName(platform::KeyCode{41}, x->keyboardLayout()) == semicolonKey;
        }));
    }
    // Clicks the middle of `widget` with the pointer.
    void click(QWidget& widget) {
        const QPoint at = widget.mapToGlobal(widget.rect().center());
        desktop->movePointer(at.x(), at.y());
        desktop->button(1, true);
        desktop->button(1, false);
    }
    // The Windows page's recorder of the maximise shortcut, in `view` shown and active.
    ShortcutRecorder* maximizeRecorder(SettingsView& view) {
        view.setCurrentIndex(2); // Windows
        view.show();
        view.activateWindow();
        EXPECT_TRUE(waitUntil("the settings window to be active", [&] { return view.isActiveWindow(); }));
        return view.findChild<ShortcutRecorder*>("maximizeRecorder");
    }
    // Arms `recorder` with a click and presses `keys` (keysyms): fails when they were not taken, or
    // refused with a beep (the field stays armed then).
    ::testing::AssertionResult record(ShortcutRecorder& recorder, const std::vector<std::uint32_t>& keys) {
        click(recorder);
        if (auto armed = waitUntil("the recorder armed", [&] { return recorder.isRecording(); }); !armed)
            return armed;
        const int beeps = sim.sound.beeps;
        desktop->pressKeys(keys);
        if (auto done = waitUntil("the keys recorded or refused",
                                  [&] { return !recorder.isRecording() || sim.sound.beeps > beeps; });
            !done)
            return done;
        if (sim.sound.beeps > beeps) return ::testing::AssertionFailure() << "refused with a beep";
        return ::testing::AssertionSuccess();
    }
};

// Qt names a key pressed with Shift by what it types then (Shift-1 is "!"); the recorder records the
// key that types it, and shows the key by what it types without modifiers.
TEST_F(X11ShortcutRecorder, ShiftedDigitsAndPunctuationRecordAsTheirKeys) {
    SettingsView view;
    auto* recorder = maximizeRecorder(view);
    ASSERT_TRUE(recorder);

    // The combinations as stored: the key code, then Control and Shift (0x1200).
    struct Case {
        const char* layout;
        std::uint32_t key; // a keysym of the key's first level
        const char* recorded;
        const char* shown;
    } cases[] = {
        {"us", XKB_KEY_1, "18:4608", "Ctrl+Shift+1"},
        {"us", XKB_KEY_semicolon, "41:4608", "Ctrl+Shift+;"},
        // Shift-7 types / on a German keyboard.
        {"de", XKB_KEY_7, "26:4608", "Ctrl+Shift+7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ", " + c.shown);
        useLayout(c.layout);
        EXPECT_TRUE(record(*recorder, {XKB_KEY_Control_L, XKB_KEY_Shift_L, c.key}));
        EXPECT_EQ(recorder->combination().rawValue(), c.recorded);
        EXPECT_EQ(recorder->text().toStdString(), c.shown);
        EXPECT_EQ(app->services.get<SnapShortcuts>().maximizeCombination().rawValue(), c.recorded);
        // A refused press leaves the field armed.
        if (recorder->isRecording()) desktop->pressKeys({XKB_KEY_Escape});
        ASSERT_TRUE(waitUntil("the recorder disarmed", [&] { return !recorder->isRecording(); }));
    }
    useLayout("us");
}

// Each key the recorder takes, by a fixed code or found through the layout, has a keysym in the X11
// keymap's table, so that its combination can be grabbed.
TEST_F(X11ShortcutRecorder, EveryKeyTheRecorderTakesHasAKeysym) {
    auto& layout = x->keyboardLayout();
    ASSERT_EQ(ShortcutRecorderKeys::keyCode(Qt::Key_A, layout), platform::KeyCode{0}) << "the layout is read";
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    for (int i = 0; i < keys.keyCount(); ++i) {
        const auto code = ShortcutRecorderKeys::keyCode(keys.value(i), layout);
        EXPECT_TRUE(!code || x11::X11Keymap::keysym(*code) != 0)
            << keys.key(i) << " is recorded as key code " << platform::rawValue(*code)
            << ", which has no keysym";
    }
}

// Where the server's keymap has a Help key, a combination with it is recorded, grabbed, and its
// press runs the shortcut.
TEST_F(X11ShortcutRecorder, AHelpCombinationIsRecordedGrabbedAndRuns) {
    // A spare key becomes Help when no key is.
    ASSERT_TRUE(desktop->run({"xmodmap", "-e", "keycode any = Help"}));
    const auto help = desktop->keycode(XKB_KEY_Help);
    ASSERT_TRUE(help);
    ASSERT_TRUE(waitUntil("the app to find the Help key in the keymap", [&] {
        std::u16string typed;
        return x->keyboardLayout().translateKey(platform::KeyCode::help,
                                                platform::KeyboardLayout::keyActionDisplay, 0, 4, typed) == 0;
    }));

    SettingsView view;
    auto* recorder = maximizeRecorder(view);
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(record(*recorder, {XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Help}));
    EXPECT_EQ(recorder->combination().rawValue(), "114:6144");
    auto& shortcuts = app->services.get<SnapShortcuts>();
    EXPECT_EQ(shortcuts.maximizeCombination().rawValue(), "114:6144");
    EXPECT_EQ(shortcuts.failed.get(), std::vector<std::string>{});
    // The app holds the grab: another client cannot take the combination.
    xcb_generic_error_t* error =
        xcb_request_check(desktop->c(), xcb_grab_key_checked(desktop->c(), 1, desktop->root(),
                                                             XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, *help,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_TRUE(error && error->error_code == XCB_ACCESS) << "the combination is not grabbed";
    std::free(error);

    view.close();
    const auto ran = [&] {
        return std::any_of(sim.log.entries.begin(), sim.log.entries.end(),
                           [](const auto& e) { return e.message.starts_with("snap maximize"); });
    };
    ASSERT_FALSE(ran());
    desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Help});
    EXPECT_TRUE(waitUntil("the maximise shortcut to run", ran));
}
