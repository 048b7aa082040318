#include "DockScene.h"
#include "support/TestServices.h"

#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/dock/PreviewCoordinator.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

// A panel of a fixed 300 × 200 size placed centred above the icon, recording each show.
struct FakePanel final : PreviewCoordinator::Panel {
    platform::Screens& screens;
    explicit FakePanel(platform::Screens& s) : screens(s) {}
    void show(const DockItem& item, DockObserver::Orientation) override {
        auto icon = Coordinates::flipped(item.frame, screens);
        rect = {icon.x + icon.width / 2 - 150, icon.maxY() - 8, 300, 200};
        showing = true;
        shows.push_back(item.title);
    }
    void hide() override { showing = false; }
    bool isShowing() const override { return showing; }
    platform::BottomLeftRect frame() const override { return rect; }
    bool showing = false;
    platform::BottomLeftRect rect;
    std::vector<std::string> shows;
};

struct PreviewScene : DockScene {
    test::TestServices services{p.platform};
    DockObserver observer{{p.desktop.accessibility, p.workspace, p.loop}};
    FakePanel* panel = nullptr;
    PreviewCoordinator coordinator{{p.platform, services.preferences(), services.appDefaults(),
                                    services.get<ShareableContentCache>(), services.get<WindowThumbnailer>()},
                                   observer,
                                   [this](PreviewModel&) {
                                       auto made = std::make_unique<FakePanel>(p.desktop.screens);
                                       panel = made.get();
                                       return made;
                                   }};
    std::size_t mail = addApp("Mail", "com.apple.mail");
    std::size_t notes = addApp("Notes", "com.apple.Notes");
    std::size_t trash = dock.addItem({"Trash", std::nullopt, "AXTrashDockItem", iconFrame(2)});
    int mailPid = launch("Mail");

    PreviewScene() {
        p.desktop.permissions.screenRecording = true;
        sim::SimWindow w;
        w.pid = mailPid;
        w.title = "Inbox";
        w.frame = {100, 100, 800, 500};
        p.desktop.windowServer.addWindow(w);
        coordinator.follow(observer);
        coordinator.setRunning(true);
        observer.start();
    }
    void pointerAt(platform::TopLeftPoint at) {
        platform::InputEvent move;
        move.type = platform::InputEvent::mouseMoved;
        move.location = at;
        p.events.inject(move);
        p.loop.advance(0);
    }
};

TEST(PreviewCoordinator, RestingOnAnIconShowsItsWindowsAndLeavingClosesThePanel) {
    PreviewScene s;
    s.hover(s.mail);
    s.p.loop.advance(0.05);
    EXPECT_TRUE(s.coordinator.isLoading());
    s.p.loop.advance(1.0);
    ASSERT_NE(s.panel, nullptr);
    ASSERT_TRUE(s.panel->isShowing());
    EXPECT_EQ(s.coordinator.model().appName.get(), "Mail");
    ASSERT_EQ(s.coordinator.model().windows.get().size(), 1u);
    EXPECT_EQ(s.coordinator.model().windows.get()[0].title, "Inbox");
    EXPECT_TRUE(s.coordinator.hideTimerRunning());

    // Up into the card through the bridge keeps it; off to the side closes it at the next tick.
    s.pointerAt({430, 700});
    s.p.loop.advance(0.1);
    EXPECT_TRUE(s.panel->isShowing());
    s.pointerAt({1200, 300});
    s.p.loop.advance(0.1);
    EXPECT_FALSE(s.panel->isShowing());
    EXPECT_FALSE(s.coordinator.currentItem());
}

TEST(PreviewCoordinator, NotRunningApplicationsAndOtherItemsShowNothing) {
    PreviewScene s;
    s.hover(s.notes);
    s.p.loop.advance(2);
    EXPECT_TRUE(s.panel == nullptr || !s.panel->isShowing());
    s.hover(s.trash);
    s.p.loop.advance(2);
    EXPECT_TRUE(s.panel == nullptr || !s.panel->isShowing());
}

TEST(PreviewCoordinator, ARightClickOnTheIconSuppressesItUntilThePointerLeavesIt) {
    PreviewScene s;
    s.hover(s.mail);
    s.p.loop.advance(1);
    ASSERT_TRUE(s.panel->isShowing());
    platform::InputEvent click;
    click.type = platform::InputEvent::rightMouseDown;
    click.location = s.p.desktop.pointer;
    s.coordinator.handleGlobalMouseDown(click);
    EXPECT_FALSE(s.panel->isShowing());
    EXPECT_TRUE(s.coordinator.suppressedItem());
    s.p.desktop.accessibility.post(s.dock.listElement(), "AXSelectedChildrenChanged");
    s.p.loop.advance(1);
    EXPECT_FALSE(s.panel->isShowing());
    s.hover(std::nullopt);
    s.hover(s.mail);
    s.p.loop.advance(1);
    EXPECT_TRUE(s.panel->isShowing());
}

TEST(PreviewCoordinator, TheWatchdogHoldsAnAutoHidingDockWhileThePreviewShows) {
    PreviewScene s;
    s.services.preferences().dockWatchdogEnabled.set(true);
    s.dock.setAutoHide(true);
    s.hover(s.mail);
    s.p.loop.advance(1);
    EXPECT_FALSE(s.dock.autoHideEnabled());
    EXPECT_TRUE(s.services.appDefaults().boolForKey(DockWatchdog::kMarkerKey));
    s.coordinator.hide();
    EXPECT_TRUE(s.dock.autoHideEnabled());
    EXPECT_FALSE(s.services.appDefaults().storedObject(DockWatchdog::kMarkerKey));

    // A Dock that ignores the change: the marker goes again, and the refusal is logged.
    s.dock.ignoresAutoHideChanges = true;
    DockWatchdog::holdDockOpen(s.coordinator.watchdog());
    EXPECT_FALSE(s.services.appDefaults().storedObject(DockWatchdog::kMarkerKey));
    EXPECT_TRUE(s.dock.autoHideEnabled());
}

} // namespace
} // namespace pierwick::test
