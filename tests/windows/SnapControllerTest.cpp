#include "SnapScene.h"

#include "Pierwick/windows/SnapController.h"

namespace pierwick::test {
namespace {
using platform::AXAttribute;
using platform::AXSubrole;

using platform::InputEvent;
using platform::TopLeftRect;

struct SnapControllerTest : SnapScene {
    SnapOverlay overlay;
    std::shared_ptr<SnapController> snap =
        std::make_shared<SnapController>(SnapController::Context{.platform = platform,
                                                                 .preferences = prefs,
                                                                 .animator = services.get<WindowAnimator>(),
                                                                 .overlay = overlay});
    int shows = 0;
    Subscription counting = overlay.state.observe([this] { shows += overlay.state.get().visible; });

    SnapControllerTest() {
        std::weak_ptr<SnapController> weak = snap;
        snap->monitor = events.addGlobalMonitor(SnapController::kDragMask, [weak](const InputEvent& e) {
            if (auto s = weak.lock()) s->handle(e.type);
        });
    }
    // Press at (x0, y0), then drag through the points; top-left coordinates.
    void dragWindow(double x0, double y0, std::vector<std::pair<double, double>> path,
                    platform::EventFlags flags = platform::EventFlags::none) {
        mouse(InputEvent::leftMouseDown, x0, y0, flags);
        for (auto [x, y] : path)
            mouse(InputEvent::leftMouseDragged, x, y, flags);
    }
    std::optional<SnapZone> shownZone() {
        return snap->zone() ? std::optional(snap->zone()->zone) : std::nullopt;
    }
};

TEST_F(SnapControllerTest, DraggingByTheTitleBarToTheLeftEdgeTilesTheWindowAfterTheRelease) {
    prefs.tileMarginsEnabled.set(true);
    dragWindow(400, 210, {{402, 210}, {405, 212}, {410, 215}, {200, 400}});
    EXPECT_TRUE(std::holds_alternative<SnapController::Moving>(snap->state()));
    EXPECT_FALSE(overlay.isVisible());
    mouse(InputEvent::leftMouseDragged, 3, 450);
    EXPECT_EQ(shownZone(), SnapZone::leftHalf);
    // The preview is the target (8 from the visible frame's edges) less 6 on every side.
    EXPECT_EQ(overlay.state.get().frame, (platform::BottomLeftRect{14, 14, 696, 847}));
    EXPECT_EQ(overlay.state.get().transition, SnapOverlay::Transition::fadeIn);

    mouse(InputEvent::leftMouseUp, 3, 450);
    EXPECT_FALSE(overlay.isVisible());
    const auto dropped = frame(window);
    loop.advance(0.049);
    EXPECT_EQ(frame(window), dropped);
    loop.advance(0.3);
    EXPECT_EQ(frame(window), (TopLeftRect{8, 33, 708, 859}));
}

TEST_F(SnapControllerTest, PressesThatAreNotWindowMovesNeverShowAZone) {
    // In the menu bar's band.
    dragWindow(400, 10, {{3, 300}, {2, 450}});
    EXPECT_TRUE(std::holds_alternative<SnapController::Ignored>(snap->state()));
    mouse(InputEvent::leftMouseUp, 2, 450);
    // Selecting text inside the window: it never moves, and once the pointer has travelled more
    // than 40 points and the window has had its time to follow, the press is ignored.
    dragWindow(400, 400, {{420, 400}, {445, 400}});
    EXPECT_TRUE(std::holds_alternative<SnapController::Checking>(snap->state()));
    loop.advance(SnapController::kFollowTime);
    mouse(InputEvent::leftMouseDragged, 446, 400);
    EXPECT_TRUE(std::holds_alternative<SnapController::Ignored>(snap->state()));
    desktop.windowServer.window(window)->frame.x += 10;
    mouse(InputEvent::leftMouseDragged, 2, 450);
    EXPECT_EQ(shows, 0);
    mouse(InputEvent::leftMouseUp, 2, 450);
    // A window that is not standard.
    auto panel = addWindow({900, 300, 300, 300}, AXSubrole::floatingWindow);
    dragWindow(1000, 310, {{1005, 310}, {2, 450}});
    mouse(InputEvent::leftMouseUp, 2, 450);
    EXPECT_EQ(frame(panel), (TopLeftRect{900 - 998, 300 + 140, 300, 300}));
    loop.advance(1);
    EXPECT_EQ(frame(panel), (TopLeftRect{900 - 998, 300 + 140, 300, 300}));
    EXPECT_EQ(shows, 0);
}

// The window manager may start moving the window only after the pointer is past the give-up
// distance (it is busy, or it waits for its own drag threshold): the drag is still a window drag.
TEST_F(SnapControllerTest, AWindowThatStartsMovingLateIsStillDragged) {
    dragWindow(400, 400, {{430, 410}, {460, 420}, {490, 430}});
    loop.advance(SnapController::kFollowTime / 2);
    mouse(InputEvent::leftMouseDragged, 520, 440);
    ASSERT_TRUE(std::holds_alternative<SnapController::Checking>(snap->state()));
    desktop.windowServer.window(window)->frame.x -= 120;
    mouse(InputEvent::leftMouseDragged, 3, 450);
    EXPECT_TRUE(std::holds_alternative<SnapController::Moving>(snap->state()));
    EXPECT_EQ(shownZone(), SnapZone::leftHalf);
    mouse(InputEvent::leftMouseUp, 3, 450);
    loop.advance(0.3);
    EXPECT_EQ(frame(window), (TopLeftRect{0, 25, 720, 875}));
}

TEST_F(SnapControllerTest, AResizeIsIgnored) {
    dragWindow(400, 210, {{405, 210}});
    ASSERT_TRUE(std::holds_alternative<SnapController::Checking>(snap->state()));
    desktop.windowServer.window(window)->frame.width += 20;
    mouse(InputEvent::leftMouseDragged, 3, 450);
    EXPECT_TRUE(std::holds_alternative<SnapController::Ignored>(snap->state()));
}

// A manager moves the window with the pointer on its own time: after a long first step the press
// point may no longer be on it when the drag starts. The window is the one under the press.
TEST_F(SnapControllerTest, TheDraggedWindowIsTheOneUnderThePressEvenOnceItHasLeftThatPoint) {
    mouse(InputEvent::leftMouseDown, 400, 210);
    desktop.windowServer.window(window)->frame.y += 80;
    mouse(InputEvent::leftMouseDragged, 380, 290);
    EXPECT_TRUE(std::holds_alternative<SnapController::Checking>(snap->state()));
    desktop.windowServer.window(window)->frame.x -= 20;
    mouse(InputEvent::leftMouseDragged, 3, 450);
    EXPECT_TRUE(std::holds_alternative<SnapController::Moving>(snap->state()));
    EXPECT_EQ(shownZone(), SnapZone::leftHalf);
}

// The band that never starts a drag is what panels reserve at the top of the screen: none where
// nothing is reserved, so a window at the very top can be dragged by its title bar.
TEST_F(SnapControllerTest, TheTopBandIsWhatPanelsReserveThere) {
    struct Case {
        const char* what;
        double reserved;
        double pressY;
        bool drags;
    } cases[] = {
        {"nothing reserved: a press on a title bar at the top edge", 0, 6, true},
        {"a 25-point panel: a press in it", 25, 10, false},
        {"a 25-point panel: a press just below it", 25, 27, true},
    };
    auto& screen = desktop.screens.list.front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen.visibleFrame = {0, 0, 1440, 900 - c.reserved};
        desktop.windowServer.window(window)->frame = {200, c.pressY - 6, 600, 400};
        dragWindow(400, c.pressY, {{405, c.pressY}});
        EXPECT_EQ(std::holds_alternative<SnapController::Checking>(snap->state()), c.drags);
        mouse(InputEvent::leftMouseUp, 405, c.pressY);
    }
}

// A maximised window that leaves that state as the drag starts takes its earlier size: a move.
TEST_F(SnapControllerTest, AWindowLeavingTheMaximisedStateMoves) {
    desktop.accessibility.setAttribute(element(window), AXAttribute::zoomed, platform::Value(true));
    dragWindow(400, 210, {{405, 210}});
    ASSERT_TRUE(std::holds_alternative<SnapController::Checking>(snap->state()));
    desktop.accessibility.setAttribute(element(window), AXAttribute::zoomed, platform::Value(false));
    desktop.windowServer.window(window)->frame = {300, 200, 400, 300};
    mouse(InputEvent::leftMouseDragged, 3, 450);
    EXPECT_TRUE(std::holds_alternative<SnapController::Moving>(snap->state()));
    EXPECT_EQ(shownZone(), SnapZone::leftHalf);
    mouse(InputEvent::leftMouseUp, 3, 450);

    // Still maximised and another size: a resize.
    desktop.accessibility.setAttribute(element(window), AXAttribute::zoomed, platform::Value(true));
    dragWindow(400, 210, {{405, 210}});
    desktop.windowServer.window(window)->frame.width -= 50;
    mouse(InputEvent::leftMouseDragged, 3, 450);
    EXPECT_TRUE(std::holds_alternative<SnapController::Ignored>(snap->state()));
}

TEST_F(SnapControllerTest, EdgeAndCornerZones) {
    const platform::BottomLeftRect f{0, 0, 1440, 900};
    struct Case {
        double x, y;
        std::optional<SnapZone> zone;
    } cases[] = {
        {6, 450, SnapZone::leftHalf},     {7, 450, std::nullopt},         {1433, 450, SnapZone::rightHalf},
        {1432, 450, std::nullopt},        {700, 893, SnapZone::maximize}, {120, 893, SnapZone::topLeft},
        {1320, 893, SnapZone::topRight},  {3, 100, SnapZone::bottomLeft}, {700, 0, std::nullopt},
        {1439, 0, SnapZone::bottomRight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapController::edgeZone({c.x, c.y}, f, 6, true, true), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(SnapController::edgeZone({3, 450}, f, 6, false, true), std::nullopt);
    EXPECT_EQ(SnapController::edgeZone({3, 895}, f, 6, false, true), SnapZone::maximize);
    EXPECT_EQ(SnapController::edgeZone({700, 895}, f, 6, true, false), std::nullopt);
}

TEST_F(SnapControllerTest, OptionSwitchesToTheGridAndTheOverlayFollowsZoneChanges) {
    prefs.snapOptionDragEnabled.set(true);
    const auto option = platform::EventFlags::option;
    dragWindow(400, 210, {{405, 210}, {420, 220}}, option);
    ASSERT_TRUE(std::holds_alternative<SnapController::Moving>(snap->state()));
    EXPECT_EQ(shownZone(), SnapZone::topLeft); // grid, far from any edge
    mouse(InputEvent::leftMouseDragged, 430, 230, option);
    EXPECT_EQ(shows, 1); // same zone: no new show
    mouse(InputEvent::leftMouseDragged, 700, 400, option);
    EXPECT_EQ(shownZone(), SnapZone::maximize);
    EXPECT_EQ(overlay.state.get().transition, SnapOverlay::Transition::glide);
    mouse(InputEvent::leftMouseDragged, 720, 850, option);
    EXPECT_FALSE(overlay.isVisible()); // bottom centre: no zone
    // Option with Command is edge mode: the left edge gives the half.
    mouse(InputEvent::leftMouseDragged, 2, 450, option | platform::EventFlags::command);
    EXPECT_EQ(shownZone(), SnapZone::leftHalf);
}

TEST_F(SnapControllerTest, ReleasingBeforeTheWindowMovedLeavesItWhereItWas) {
    dragWindow(400, 400, {{402, 400}});
    mouse(InputEvent::leftMouseUp, 402, 400);
    loop.advance(1);
    EXPECT_EQ(frame(window), (TopLeftRect{200, 200, 600, 400}));
    snap->stop();
    EXPECT_FALSE(snap->monitor);
    EXPECT_EQ(events.monitorCount(), 0u);
}

} // namespace
} // namespace pierwick::test
