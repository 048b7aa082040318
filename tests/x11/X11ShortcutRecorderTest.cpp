// The settings window's shortcut recorder on a desktop of its own, with Qt on the same display and
// the app's keyboard layout read from the X server: keys typed through XTEST, as a hand types them,
// in the server's current keyboard layout (setxkbmap).

#include "X11AppFixture.h"

#include "Pierwick/settings/SettingsView.h"
#include "Pierwick/settings/ShortcutRecorder.h"
#include "Pierwick/windows/SnapShortcuts.h"

#include <QApplication>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace pierwick;
using namespace pierwick::test;

class X11ShortcutRecorder : public X11AppTest {
  protected:
    static void SetUpTestSuite() {
        shared_ = new XDesktop(XDesktop::Options{.xtermColours = {"#203040"}, .xlogo = false});
        startQt();
    }
    static void TearDownTestSuite() { endQt(); }
    void SetUp() override { startApp(); }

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
};

// Qt names a key pressed with Shift by what it types then (Shift-1 is "!"); the recorder records the
// key that types it, and shows the key by what it types without modifiers.
TEST_F(X11ShortcutRecorder, ShiftedDigitsAndPunctuationRecordAsTheirKeys) {
    SettingsView view;
    view.setCurrentIndex(2); // Windows
    view.show();
    view.activateWindow();
    ASSERT_TRUE(waitUntil("the settings window to be active", [&] { return view.isActiveWindow(); }));
    auto* recorder = view.findChild<ShortcutRecorder*>("maximizeRecorder");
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
        click(*recorder);
        ASSERT_TRUE(waitUntil("the recorder armed", [&] { return recorder->isRecording(); }));
        const int beeps = sim.sound.beeps;
        desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Shift_L, c.key});
        EXPECT_TRUE(waitUntil("the keys recorded or refused",
                              [&] { return !recorder->isRecording() || sim.sound.beeps > beeps; }));
        EXPECT_EQ(sim.sound.beeps, beeps) << "refused with a beep";
        EXPECT_EQ(recorder->combination().rawValue(), c.recorded);
        EXPECT_EQ(recorder->text().toStdString(), c.shown);
        EXPECT_EQ(app->services.get<SnapShortcuts>().maximizeCombination().rawValue(), c.recorded);
        // A refused press leaves the field armed.
        if (recorder->isRecording()) desktop->pressKeys({XKB_KEY_Escape});
        ASSERT_TRUE(waitUntil("the recorder disarmed", [&] { return !recorder->isRecording(); }));
    }
    useLayout("us");
}
