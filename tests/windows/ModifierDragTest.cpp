/*
 * Checks dragging and resizing a window by holding modifiers and pressing anywhere in it. The
 * scene's mouse() injects an event, the tap passes it to the controller's handle(), and a true
 * result there swallows the event, so mouse() returns false. A left press opens a session that
 * moves the window and a right press one that resizes it. Results are read from the simulated
 * window's frame and from the accessibility journal, which has to be cleared before writes are
 * counted.
 */
#include "SnapScene.h"

#include "Pierwick/app/EventTap.h"
#include "Pierwick/windows/ModifierDragController.h"

namespace pierwick::test {
namespace {
using platform::AXAction;
using platform::AXAttribute;
using platform::axName;
using platform::AXSubrole;

using platform::InputEvent;
using platform::TopLeftRect;

using platform::EventFlags;
constexpr auto kCtrlOpt = EventFlags::control | EventFlags::option;

struct ModifierDragTest : SnapScene {
    std::shared_ptr<ModifierDragController> drag = std::make_shared<ModifierDragController>(
        ModifierDragController::Context{.platform = platform, .preferences = prefs});
    EventTap tap{platform.events, platform.accessibilityTrust};

    ModifierDragTest() {
        // The tap's handler holds the controller weakly, so the tap doesn't keep it alive; once it
        // is gone, the handler returns false and events pass through.
        std::weak_ptr<ModifierDragController> weak = drag;
        tap.add("modifierDrag", [weak](platform::InputEvent::Type type, const InputEvent& e) {
            auto d = weak.lock();
            return d && d->handle(type, e);
        });
        // Raising would add its own journal entries, so it is off unless a test asks for it.
        prefs.raiseOnModifierDrag.set(false);
    }
    std::size_t writes() const { return desktop.accessibility.journal.size(); }
};

TEST_F(ModifierDragTest, MovesWithTheExactModifiersAndSwallowsTheClicks) {
    struct Case {
        EventFlags flags;
        bool starts;
    } cases[] = {{kCtrlOpt, true},
                 {kCtrlOpt | EventFlags::shift, false},
                 {EventFlags::control, false},
                 {kCtrlOpt | EventFlags::capsLock, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(mouse(InputEvent::leftMouseDown, 500, 400, c.flags), !c.starts) << rawValue(c.flags);
        // The release ends a session that the press may have opened, so each case starts without
        // one.
        mouse(InputEvent::leftMouseUp, 500, 400, c.flags);
    }
    desktop.accessibility.journal.clear();
    EXPECT_FALSE(mouse(InputEvent::leftMouseDown, 500, 400, kCtrlOpt));
    EXPECT_FALSE(mouse(InputEvent::leftMouseDragged, 530, 420));
    EXPECT_FALSE(mouse(InputEvent::leftMouseDragged, 560, 380));
    // The pointer went from (500, 400) to (560, 380), so the origin moves by (60, -20) from (200,
    // 200).
    EXPECT_EQ(frame(window), (TopLeftRect{260, 180, 600, 400}));
    EXPECT_EQ(writes(), 2u); // the position only, once per drag
    EXPECT_FALSE(mouse(InputEvent::leftMouseUp, 560, 380));
    EXPECT_TRUE(mouse(InputEvent::leftMouseDragged, 600, 380)); // no session: passes through

    // An empty modifier set turns the gesture off; it does not make plain clicks match.
    prefs.dragModifiers.set(ModifierKeys());
    EXPECT_TRUE(mouse(InputEvent::leftMouseDown, 500, 400, EventFlags::none));
    mouse(InputEvent::leftMouseUp, 500, 400);
}

TEST_F(ModifierDragTest, ResizesFromTheNearestCornerWithMinimumSizes) {
    // Lower-right quarter: left and top edges stay; only the size is written.
    desktop.accessibility.journal.clear();
    mouse(InputEvent::rightMouseDown, 700, 550, kCtrlOpt);
    mouse(InputEvent::rightMouseDragged, 750, 580);
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 650, 430}));
    EXPECT_EQ(writes(), 1u);
    mouse(InputEvent::rightMouseDragged, 200, 580); // 500 to the left: 160 wide at least
    EXPECT_EQ(frame(window).width, 160);
    // The frame is worked out from the one at the press, not from the last step, so having hit the
    // minimum width leaves no error behind.
    mouse(InputEvent::rightMouseDragged, 700, 550); // back where it started: the start frame exactly
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 600, 400}));
    mouse(InputEvent::rightMouseUp, 700, 550);

    // Upper-left quarter: right and bottom edges stay; position, size, position.
    desktop.accessibility.journal.clear();
    mouse(InputEvent::rightMouseDown, 300, 250, kCtrlOpt);
    mouse(InputEvent::rightMouseDragged, 800, 600);
    // The drag of (500, 350) would leave 100 × 50, so the minimum of 160 × 100 applies. The right
    // edge stays at 800 and the bottom at 600, which puts the origin at (640, 500).
    EXPECT_EQ(frame(window), (TopLeftRect{640, 500, 160, 100}));
    EXPECT_EQ(writes(), 3u);
}

TEST_F(ModifierDragTest, TheOtherButtonEndsTheSession) {
    mouse(InputEvent::leftMouseDown, 500, 400, kCtrlOpt);
    EXPECT_FALSE(mouse(InputEvent::rightMouseUp, 500, 400)); // swallowed
    EXPECT_FALSE(drag->session());
    EXPECT_TRUE(mouse(InputEvent::leftMouseDragged, 520, 400));
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 600, 400}));
    // A drag after the button went up unseen passes through and ends the session.
    mouse(InputEvent::leftMouseDown, 500, 400, kCtrlOpt);
    // Only the simulated button state changes here; no release event reaches the controller.
    events.setButtonDown(0, false);
    EXPECT_TRUE(mouse(InputEvent::leftMouseDragged, 520, 400));
    EXPECT_FALSE(drag->session());
}

TEST_F(ModifierDragTest, OnlyStandardWindowsAndTheRaiseComesFirst) {
    auto panel = addWindow({900, 500, 200, 200}, AXSubrole::dialog);
    EXPECT_TRUE(mouse(InputEvent::leftMouseDown, 950, 550, kCtrlOpt));
    mouse(InputEvent::leftMouseUp, 950, 550);
    (void)panel;

    prefs.raiseOnModifierDrag.set(true);
    desktop.app(pid)->active = false;
    desktop.accessibility.journal.clear();
    mouse(InputEvent::leftMouseDown, 300, 300, kCtrlOpt);
    EXPECT_TRUE(desktop.app(pid)->active);
    // An assertion that stops the test, because the two lines below index the journal.
    ASSERT_GE(writes(), 2u);
    EXPECT_NE(desktop.accessibility.journal[0].find(axName(AXAttribute::frontmost)), std::string::npos);
    EXPECT_NE(desktop.accessibility.journal[1].find(axName(AXAction::raise)), std::string::npos);
}

} // namespace
} // namespace pierwick::test
