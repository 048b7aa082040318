/*
 * Checks key combinations as stored text and as display text, then their registration with a
 * simulated hot key system. The two text tests need no desktop; the others use the window scene's
 * fixture. A press travels from the simulated keys to the center's handler, which leaves the
 * action to the event loop, so a test has to run the loop before it counts runs. Ids rise by one
 * with each attempt shown here, refused ones included, until the counter reaches its end.
 */
#include "WindowScene.h"

#include "Pierwick/access/Hotkey.h"
#include "Pierwick/access/HotkeyCenter.h"

#include <gtest/gtest.h>

using namespace pierwick;
using pierwick::test::WindowScene;
using Combination = Hotkey::Combination;

namespace {
using platform::HotKeyModifiers;
using platform::KeyCode;
constexpr auto kCtrlOpt = HotKeyModifiers::control | HotKeyModifiers::option;

// A combination as the settings store it: two numbers.
constexpr Combination raw(std::uint32_t key, std::uint32_t modifiers) {
    return {KeyCode{key}, HotKeyModifiers{modifiers}};
}

using platform::HotKeyStatus;

TEST(HotkeyText, ParseTable) {
    // Empty parts between colons are dropped, then exactly two must remain: "36::6144" passes,
    // while "36:" has one part and fails. Each part is plain decimal digits, without sign or
    // space, and must fit 32 bits: 4294967295 is the largest accepted, one more is refused.
    const std::pair<const char*, std::optional<Combination>> table[] = {
        {"36:6144", raw(36, 6144)},
        {"36::6144", raw(36, 6144)},
        {":36:6144", raw(36, 6144)},
        {"36:6144:", raw(36, 6144)},
        {"0:4294967295", raw(0, 4294967295u)},
        {"36", std::nullopt},
        {"36:6144:1", std::nullopt},
        {"a:1", std::nullopt},
        {"36:", std::nullopt},
        {"-1:6144", std::nullopt},
        {"+36:6144", std::nullopt},
        {" 36:6144", std::nullopt},
        {"36:6144 ", std::nullopt},
        {"３６:6144", std::nullopt}, // full-width digits are not decimal digits here
        {"36:4294967296", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& [text, expected] : table)
        EXPECT_EQ(Combination::fromRaw(text), expected) << text;
    // Writing gives the form with a single colon, whichever accepted spelling was read.
    EXPECT_EQ(raw(36, 6144).rawValue(), "36:6144");
}

TEST(HotkeyText, Display) {
    sim::SimKeyboardLayout layout;
    // 0x1800 is the 6144 of the table above. The modifiers appear in a fixed order: 0x1B00 adds
    // 0x200 (Shift) and 0x100 (Super) to it, and both come after Ctrl and Alt.
    const std::pair<Combination, const char*> table[] = {
        {raw(36, 0x1800), "Ctrl+Alt+↩"},
        {raw(123, 0x1800), "Ctrl+Alt+←"},
        {raw(123, 0x1B00), "Ctrl+Alt+Shift+Super+←"},
        {raw(0, 0x100), "Super+A"},
        {raw(49, 0x4000 | 0x200), "Shift+Space"}, // unknown bits are ignored
        {raw(10, 0), "?"},                        // no character on this layout
        {raw(70000, 0), "?"},
    };
    for (auto& [c, text] : table)
        EXPECT_EQ(c.displayString(layout), text) << c.rawValue();
    // Full upper-casing, in any script; a character may become several; a digit or a symbol stays.
    const std::pair<const char16_t*, const char*> names[] = {{u"ф", "Ф"},  {u"ω", "Ω"}, {u"é", "É"},
                                                             {u"ß", "SS"}, {u"ǆ", "Ǆ"}, {u"7", "7"},
                                                             {u"§", "§"},  {u"Ж", "Ж"}};
    for (auto& [typed, name] : names) {
        // The same key is given a new character in each round, so a name remembered from an
        // earlier call would fail here.
        layout.keys[KeyCode{0}] = typed;
        EXPECT_EQ(Hotkey::keyName(KeyCode{0}, layout), name);
    }
    // Without a layout a character key has no name to show, but the return key's symbol does not
    // depend on the layout.
    layout.available = false;
    EXPECT_EQ(Hotkey::keyName(KeyCode{0}, layout), "?");
    EXPECT_EQ(Hotkey::keyName(KeyCode::returnKey, layout), "↩");
}

struct Hotkeys : WindowScene {
    sim::SimHotKeys& keys = desktop.hotKeys;
    HotkeyCenter& center = services.get<HotkeyCenter>();
};

TEST_F(Hotkeys, RegistrationAndPresses) {
    int runs = 0;
    auto first =
        center.registerHotkey({KeyCode::leftArrow, kCtrlOpt}, [&](const platform::HotKeyEvent&) { ++runs; });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id(), 1u);

    // Taken by this app or by another: no hot key, but the id is used.
    EXPECT_FALSE(center.registerHotkey({KeyCode::leftArrow, kCtrlOpt}, [](const platform::HotKeyEvent&) {}));
    // The ids so far: 1 for the first, 2 for the refused duplicate, 3 for the combination taken
    // elsewhere, so the next success gets 4.
    keys.takenByOthers.insert({KeyCode::rightArrow, kCtrlOpt});
    EXPECT_FALSE(center.registerHotkey({KeyCode::rightArrow, kCtrlOpt}, [](const platform::HotKeyEvent&) {}));
    auto next = center.registerHotkey({KeyCode::downArrow, kCtrlOpt}, [](const platform::HotKeyEvent&) {});
    EXPECT_EQ(next->id(), 4u);

    // The first still works; its action runs on a later turn, not inside the handler.
    EXPECT_EQ(keys.press(KeyCode::leftArrow, kCtrlOpt), HotKeyStatus::noErr);
    EXPECT_EQ(runs, 0);
    loop.runPending();
    EXPECT_EQ(runs, 1);

    first->unregister();
    // The second call must do nothing.
    first->unregister();
    EXPECT_FALSE(keys.isRegistered(KeyCode::leftArrow, kCtrlOpt));
    // An event for id 1 that arrives after the unregistering is still answered as handled; one
    // that carries no id is answered with an error.
    EXPECT_EQ(keys.deliver({platform::HotKeyID{HotkeyCenter::kSignature, 1}}),
              HotKeyStatus::noErr); // gone: nothing runs
    EXPECT_EQ(keys.deliver({}), HotKeyStatus::eventParameterNotFoundErr);
    // Runs the loop once more so that an action wrongly queued by either event would show in the
    // count.
    loop.runPending();
    EXPECT_EQ(runs, 1);
    // One handler serves all four registration attempts.
    EXPECT_EQ(keys.handlerInstalls, 1);
}

TEST_F(Hotkeys, NoHandlerMeansNoHotkey) {
    keys.handlerInstallFails = true;
    EXPECT_FALSE(center.registerHotkey({KeyCode::returnKey, kCtrlOpt}, [](const platform::HotKeyEvent&) {}));
    // The combination must not stay registered when nothing could receive its presses.
    EXPECT_FALSE(keys.isRegistered(KeyCode::returnKey, kCtrlOpt));
    keys.handlerInstallFails = false; // tried again at the next registration
    EXPECT_TRUE(center.registerHotkey({KeyCode::returnKey, kCtrlOpt}, [](const platform::HotKeyEvent&) {}));
}

TEST_F(Hotkeys, IdsNeverWrap) {
    // A center of its own, on the same keys and loop, with its counter starting at the last id it
    // may give out.
    HotkeyCenter nearTheEnd(keys, loop, 4294967294u);
    auto last = nearTheEnd.registerHotkey({KeyCode::returnKey, HotKeyModifiers::none},
                                          [](const platform::HotKeyEvent&) {});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id(), 4294967294u);
    EXPECT_FALSE(nearTheEnd.registerHotkey({KeyCode::tab, HotKeyModifiers::none},
                                           [](const platform::HotKeyEvent&) {}));
    // Tried twice because one step past 4294967295 would wrap to 0: a refusal here must leave the
    // counter where it is.
    EXPECT_FALSE(nearTheEnd.registerHotkey({KeyCode::tab, HotKeyModifiers::none},
                                           [](const platform::HotKeyEvent&) {}));
    EXPECT_EQ(nearTheEnd.nextId(), 4294967295u);
}

} // namespace
