// Hot keys, the event tap's grab and the global monitors of the X11 backends, with input sent
// through XTEST from the test's own connection.

#include "X11Fixture.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

using namespace pierwick;
using namespace pierwick::test;
using platform::InputEvent;

namespace {

using platform::HotKeyStatus;
constexpr auto kControlOption = platform::HotKeyModifiers::control | platform::HotKeyModifiers::option;
constexpr auto kControlOptionFlags = platform::EventFlags::control | platform::EventFlags::option;
constexpr auto kLeft = platform::KeyCode::leftArrow, kUp = platform::KeyCode::upArrow;

// Who owns the primary selection: xterm takes it when a drag selects its text.
xcb_window_t primaryOwner(XDesktop& d) {
    auto r = xcb_get_selection_owner_reply(d.c(), xcb_get_selection_owner(d.c(), XCB_ATOM_PRIMARY), nullptr);
    xcb_window_t owner = r ? r->owner : XCB_NONE;
    std::free(r);
    return owner;
}
} // namespace

using X11Input = X11Test;

TEST_F(X11Input, AHotKeyAnotherClientHoldsFailsAndTheOthersWork) {
    auto& keys = x->hotKeys();
    std::vector<std::uint32_t> pressed;
    platform::HotKeys::HandlerRef handler = 0;
    ASSERT_EQ(keys.installHandler(
                  [&](const platform::HotKeyEvent& e) {
                      pressed.push_back(e.hotKeyID->id);
                      return HotKeyStatus::noErr;
                  },
                  handler),
              HotKeyStatus::noErr);

    // Another client holds Control-Option-Up, with Caps Lock only: ours is grabbed in part, then
    // taken back.
    const xcb_keycode_t upCode = desktop->keycode(XKB_KEY_Up).value_or(0);
    const std::uint16_t held = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK;
    xcb_grab_key(desktop->c(), 1, desktop->root(), held, upCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    desktop->sync();

    platform::HotKeys::HotKeyRef up = 0, left = 0;
    EXPECT_EQ(keys.registerHotKey(kUp, kControlOption, {0x5152564B, 1}, up),
              HotKeyStatus::eventHotKeyExistsErr);
    EXPECT_EQ(keys.registerHotKey(kLeft, kControlOption, {0x5152564B, 2}, left), HotKeyStatus::noErr);
    // Nothing of the failed registration stays: the plain combination is free for anyone.
    auto error =
        xcb_request_check(desktop->c(), xcb_grab_key_checked(desktop->c(), 1, desktop->root(),
                                                             XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, upCode,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);

    desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left});
    EXPECT_TRUE(
        waitUntil("the second hot key's press", [&] { return pressed == std::vector<std::uint32_t>{2}; }));
    EXPECT_EQ(keys.unregisterHotKey(left), HotKeyStatus::noErr);
    desktop->pressKeys({XKB_KEY_Control_L, XKB_KEY_Alt_L, XKB_KEY_Left});
    pump();
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(X11Input, TheTapTakesGrabbedPressesAndTheMonitorsSeeTheRest) {
    auto& events = x->events();
    std::vector<InputEvent::Type> tapped, watched;
    events.setTapModifierCombinations({kControlOptionFlags});
    auto tap = events.createSessionTap(platform::EventMask{0x64000DE},
                                       [&](InputEvent::Type type, const InputEvent& e) {
                                           tapped.push_back(type);
                                           return e.modifierFlags == kControlOptionFlags;
                                       });
    ASSERT_TRUE(tap);
    events.enableTap(*tap, true);
    const platform::EventMask leftMask = InputEvent::maskBit(InputEvent::leftMouseDown) |
                                         InputEvent::maskBit(InputEvent::leftMouseDragged) |
                                         InputEvent::maskBit(InputEvent::leftMouseUp);
    ASSERT_TRUE(events.addGlobalMonitor(leftMask, [&](const InputEvent& e) { watched.push_back(e.type); }));
    pump();

    const auto& term = desktop->xterms[0];
    auto f = desktop->frame(term.window);
    ASSERT_TRUE(f);
    // Over the first lines of text, below the title bar.
    const XDesktop::Rect from{f->x + 10, f->y + 40, 0, 0}, to{f->x + 200, f->y + 60, 0, 0};
    desktop->drag({XKB_KEY_Control_L, XKB_KEY_Alt_L}, 1, from, to, 4, [&] { pump(); });
    EXPECT_TRUE(waitUntil("the tapped mouse-up",
                          [&] { return !tapped.empty() && tapped.back() == InputEvent::leftMouseUp; }));
    EXPECT_EQ(tapped.front(), InputEvent::leftMouseDown);
    EXPECT_TRUE(std::count(tapped.begin(), tapped.end(), InputEvent::leftMouseDragged));
    EXPECT_TRUE(watched.empty()) << "a taken press is nobody else's";
    EXPECT_EQ(primaryOwner(*desktop), XCB_NONE) << "xterm saw the press";

    // Without the modifiers nothing is grabbed: xterm selects, the monitors see the drag.
    tapped.clear();
    desktop->drag({}, 1, from, to, 4, [&] { pump(); });
    EXPECT_TRUE(waitUntil("the watched mouse-up",
                          [&] { return !watched.empty() && watched.back() == InputEvent::leftMouseUp; }));
    EXPECT_EQ(watched.front(), InputEvent::leftMouseDown);
    EXPECT_TRUE(std::count(watched.begin(), watched.end(), InputEvent::leftMouseDragged));
    EXPECT_TRUE(tapped.empty());
    EXPECT_TRUE(waitUntil("a primary selection owner", [&] { return primaryOwner(*desktop) != XCB_NONE; }));

    // A grabbed press that the tap passes on is replayed, and the monitors see it after all.
    events.setTapModifierCombinations({platform::EventFlags::control}); // control alone
    tapped.clear();
    watched.clear();
    desktop->drag({XKB_KEY_Control_L}, 1, from, to, 2, [&] { pump(); });
    EXPECT_TRUE(waitUntil("the watched mouse-up",
                          [&] { return !watched.empty() && watched.back() == InputEvent::leftMouseUp; }));
    EXPECT_EQ(watched.front(), InputEvent::leftMouseDown);
    EXPECT_EQ(tapped, std::vector<InputEvent::Type>{InputEvent::leftMouseDown});
    events.removeTap(*tap);
}

TEST_F(X11Input, QueuedDragMotionsReachTheMonitorsAsTheirLastPosition) {
    auto& events = x->events();
    std::vector<InputEvent> dragged;
    std::vector<platform::BottomLeftPoint> asked; // where the pointer is, asked while handling each
    const platform::EventMask leftMask = InputEvent::maskBit(InputEvent::leftMouseDown) |
                                         InputEvent::maskBit(InputEvent::leftMouseDragged) |
                                         InputEvent::maskBit(InputEvent::leftMouseUp);
    bool down = false, up = false;
    ASSERT_TRUE(events.addGlobalMonitor(leftMask, [&](const InputEvent& e) {
        down |= e.type == InputEvent::leftMouseDown;
        up |= e.type == InputEvent::leftMouseUp;
        if (e.type != InputEvent::leftMouseDragged) return;
        dragged.push_back(e);
        asked.push_back(events.mouseLocation());
    }));
    pump();
    // Moves without a button are nobody's.
    for (int i = 0; i < 5; ++i)
        desktop->movePointer(300 + i * 10, 300);
    pump();
    EXPECT_TRUE(dragged.empty());

    // The press selects raw motion; the motions then queue up unread, ending at x 500.
    desktop->button(1, true);
    ASSERT_TRUE(waitUntil("the button down", [&] { return down; }));
    events.mouseLocation(); // a round trip: the server has the selection before the motions
    for (int i = 1; i <= 20; ++i)
        desktop->movePointer(300 + i * 10, 320);
    desktop->button(1, false);
    ASSERT_TRUE(
        waitUntil("the button up", [&] { return up; })); // the server may hand the events over a little later
    ASSERT_FALSE(dragged.empty());
    EXPECT_LT(dragged.size(), 10u) << "one position for a run of queued motions";
    EXPECT_EQ(dragged.back().location.x, 500);
    EXPECT_EQ(dragged.back().location.y, 320);
    EXPECT_EQ(asked.back().x, 500) << "the location of the event being handled";

    // After the release, moves are nobody's again.
    dragged.clear();
    for (int i = 0; i < 5; ++i)
        desktop->movePointer(300 + i * 10, 300);
    pump();
    EXPECT_TRUE(dragged.empty());
}

TEST_F(X11Input, PointerModifiersAndKeysReadFromTheServer) {
    auto& events = x->events();
    desktop->movePointer(321, 123);
    EXPECT_EQ(events.mouseLocation(), (platform::BottomLeftPoint{321, 900 - 123}));
    desktop->key(XKB_KEY_Control_L, true);
    desktop->key(XKB_KEY_Up, true);
    desktop->button(3, true);
    EXPECT_EQ(events.modifierFlags(), platform::EventFlags::control);
    EXPECT_TRUE(events.keyState(kUp));
    EXPECT_FALSE(events.keyState(kLeft));
    EXPECT_TRUE(events.buttonState(1));
    EXPECT_FALSE(events.buttonState(0));
    desktop->button(3, false);
    desktop->key(XKB_KEY_Up, false);
    desktop->key(XKB_KEY_Control_L, false);

    // What a key types with the modifiers asked for (Shift is 0x02), whatever is held on the server.
    desktop->key(XKB_KEY_Shift_L, true);
    const struct {
        std::uint32_t key, state;
        std::u16string text;
    } typed[] = {{0, 0, u"a"}, {0, 0x02, u"A"}, {18, 0, u"1"}, {18, 0x02, u"!"}, {41, 0x02, u":"}};
    for (const auto& t : typed) {
        std::u16string text;
        EXPECT_EQ(x->keyboardLayout().translateKey(platform::KeyCode{t.key}, 3, t.state, 4, text), 0);
        EXPECT_TRUE(text == t.text) << t.key << " with " << t.state;
    }
    desktop->key(XKB_KEY_Shift_L, false);
}
