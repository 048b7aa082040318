#include "PreviewScene.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {
using platform::AXNotification;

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
    s.p.desktop.accessibility.post(s.dock.listElement(), AXNotification::selectedChildrenChanged);
    s.p.loop.advance(1);
    EXPECT_FALSE(s.panel->isShowing());
    s.hover(std::nullopt);
    s.hover(s.mail);
    s.p.loop.advance(1);
    EXPECT_TRUE(s.panel->isShowing());
}

TEST(PreviewCoordinator, TheWatchdogHoldsAnAutoHidingDockWhileThePreviewShows) {
    PreviewScene s;
    s.prefs.dockWatchdogEnabled.set(true);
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

// The pointer reaches the next icon while a preview shows; the hide check may fall anywhere in the
// 0.03 seconds before the next preview is due, and the next preview follows all the same.
TEST(PreviewCoordinator, TheNextIconsPreviewFollowsWhereverTheHideCheckFalls) {
    for (int ms = 5; ms <= 100; ms += 5) {
        SCOPED_TRACE(testing::Message() << "moved " << ms << " ms before a hide check");
        PreviewScene s;
        s.addWindow(s.launch("Notes"), "Shopping");
        s.showPreview(s.mail);
        ASSERT_EQ(s.shown(), "Mail");
        const double check = s.panel->shownAt[0] + 2 * PreviewCoordinator::kHideInterval;
        s.p.loop.advance(check - ms / 1000.0 - s.p.loop.nowMonotonic());
        s.hover(s.notes);
        s.p.loop.advance(0.5);
        EXPECT_EQ(s.shown(), "Notes");
    }
}

TEST(PreviewCoordinator, TheHoverDelayOpensTheFirstPreviewAndTheNextFollowsAfterThreeHundredths) {
    PreviewScene s;
    s.addWindow(s.launch("Notes"), "Shopping");
    s.prefs.hoverDelay.set(1.0);
    s.hover(s.mail);
    s.p.loop.advance(0.99);
    EXPECT_EQ(s.shown(), "");
    EXPECT_TRUE(s.coordinator.isLoading());
    s.p.loop.advance(0.02);
    EXPECT_EQ(s.shown(), "Mail");
    s.hover(s.notes);
    s.p.loop.advance(0.025);
    EXPECT_EQ(s.shown(), "Mail"); // the panel keeps the old item until the next one is presented
    s.p.loop.advance(0.01);
    EXPECT_EQ(s.shown(), "Notes");
    EXPECT_EQ(s.panel->shows, (std::vector<std::string>{"Mail", "Notes"}));
}

TEST(PreviewCoordinator, ADockMenuSuppressesTheItemShownUntilThePointerLeavesIt) {
    PreviewScene s;
    s.showPreview(s.mail);
    s.hover(std::nullopt); // off the Dock: the panel waits for its hide check
    s.dock.openMenu();
    s.p.loop.advance(0);
    EXPECT_EQ(s.shown(), "");
    ASSERT_TRUE(s.coordinator.suppressedItem());
    EXPECT_EQ(s.coordinator.suppressedItem()->title, "Mail");
    s.hover(s.mail);
    s.p.loop.advance(1);
    EXPECT_EQ(s.shown(), "");
    s.hover(std::nullopt);
    s.showPreview(s.mail);
    EXPECT_EQ(s.shown(), "Mail");

    // Stopped, the preview goes and a menu changes nothing.
    s.coordinator.setRunning(false);
    s.dock.openMenu();
    s.p.loop.advance(0);
    EXPECT_FALSE(s.coordinator.suppressedItem());
    EXPECT_EQ(s.shown(), "");
}

TEST(PreviewCoordinator, StopCancelsAWaitingShowAndHoversAreIgnoredUntilRunningAgain) {
    PreviewScene s;
    ASSERT_TRUE(s.coordinator.clickMonitor) << "running, it has its click monitor";
    EXPECT_EQ(s.p.events.monitorCount(), 1u);
    s.hover(s.mail);
    s.p.loop.advance(0.05);
    ASSERT_TRUE(s.coordinator.isLoading());
    s.coordinator.stop();
    EXPECT_FALSE(s.coordinator.isLoading());
    EXPECT_FALSE(s.coordinator.clickMonitor);
    EXPECT_EQ(s.p.events.monitorCount(), 0u);
    s.p.loop.advance(1);
    EXPECT_EQ(s.shown(), "");
    s.hover(std::nullopt);
    s.hover(s.mail);
    s.p.loop.advance(1);
    EXPECT_EQ(s.shown(), "");
    s.coordinator.setRunning(true);
    s.hover(std::nullopt);
    s.showPreview(s.mail);
    EXPECT_EQ(s.shown(), "Mail");
}

TEST(PreviewCoordinator, TheWidgetsCommandsAndVolumeGoToThePlayerShown) {
    PreviewScene s;
    s.addWindow(s.play(PreviewScene::kMusic, "Clair de Lune"), "Library");
    s.showPreview(s.music);
    s.p.loop.advance(0.1); // the refreshes after showing are in
    auto& model = s.coordinator.model();
    ASSERT_TRUE(model.nowPlaying.get());
    ASSERT_TRUE(model.nowPlaying.get()->isPlaying);
    s.players.executed.clear();

    // Play/pause shows its new state at once, before the player answers; next does not touch it.
    model.onPlayerCommand(NowPlayingService::Command::playPause);
    EXPECT_FALSE(model.nowPlaying.get()->isPlaying);
    EXPECT_FALSE(s.nowPlaying.infoCache().at(MusicPlayer::music).isPlaying);
    model.onPlayerCommand(NowPlayingService::Command::next);
    EXPECT_FALSE(model.nowPlaying.get()->isPlaying);
    model.onPlayerVolume(30);
    s.p.loop.advance(0);
    using NP = NowPlayingService;
    std::vector<std::string> sent; // without the cover requests that the player's notices start
    for (const auto& script : s.players.executed)
        if (script != ScriptRunner::wrapped(NP::coverScript(MusicPlayer::music))) sent.push_back(script);
    EXPECT_EQ(sent, (std::vector<std::string>{
                        ScriptRunner::wrapped(NP::commandScript(NP::Command::playPause, MusicPlayer::music)),
                        ScriptRunner::wrapped(NP::commandScript(NP::Command::next, MusicPlayer::music)),
                        ScriptRunner::wrapped(NP::volumeScript(30, MusicPlayer::music))}));

    // Spotify's news leave the Music preview alone; Music stopping and playing again takes the
    // widget away and brings it back, re-placing the panel each time.
    const auto shows = s.panel->shows.size();
    s.play(PreviewScene::kSpotify, "Song 2");
    EXPECT_EQ(model.nowPlaying.get()->title, "Clair de Lune");
    EXPECT_EQ(s.panel->shows.size(), shows);
    s.players.stop(PreviewScene::kMusic);
    s.p.loop.advance(0);
    EXPECT_FALSE(model.widget.get());
    EXPECT_EQ(s.panel->shows.size(), shows + 1);
    sim::SimMusicPlayers::Track again;
    again.title = "Arabesque";
    s.players.play(PreviewScene::kMusic, {again});
    s.p.loop.advance(0);
    EXPECT_EQ(model.widget.get(), PreviewWidget::nowPlaying(MusicPlayer::music));
    EXPECT_EQ(model.nowPlaying.get()->title, "Arabesque");
    EXPECT_EQ(s.panel->shows.size(), shows + 2);
}

TEST(PreviewCoordinator, CalendarAccessFromTheWidgetFillsTheListOrKeepsTheButton) {
    for (bool grants : {true, false}) {
        SCOPED_TRACE(grants ? "granted" : "refused");
        PreviewScene s;
        s.p.desktop.calendar.grantsRequest = grants;
        s.addEvent("Lunch");
        s.showPreview(s.calendar);
        auto& model = s.coordinator.model();
        ASSERT_FALSE(model.calendarAuthorized.get());
        const auto shows = s.panel->shows.size();
        model.onRequestCalendarAccess();
        s.p.loop.advance(0);
        EXPECT_EQ(model.calendarAuthorized.get(), grants);
        EXPECT_EQ(model.events.get().size(), grants ? 1u : 0u);
        EXPECT_EQ(s.panel->shows.size(), shows + 1); // re-placed for what the widget shows now
    }
}

// A volume scroll over Music asks for a fresh state; the answer comes after the preview has moved
// to Spotify and must not land in Spotify's widget.
TEST(PreviewCoordinator, ANowPlayingRefreshIsTakenOnlyForThePlayerItAskedAbout) {
    PreviewScene s;
    s.addWindow(s.play(PreviewScene::kMusic, "Clair de Lune"), "Library");
    s.addWindow(s.play(PreviewScene::kSpotify, "Song 2"), "Spotify");
    s.showPreview(s.music);
    s.p.loop.advance(0.05); // the preview's own refresh is in
    auto& model = s.coordinator.model();
    std::vector<std::string> seenBySpotify;
    auto watch = model.nowPlaying.observe([&] {
        if (model.widget.get() == PreviewWidget::nowPlaying(MusicPlayer::spotify) && model.nowPlaying.get())
            seenBySpotify.push_back(model.nowPlaying.get()->title);
    });
    s.scriptQueue.hold();
    s.coordinator.refreshNowPlaying();
    s.showPreview(s.spotify);
    ASSERT_EQ(s.shown(), "Spotify");
    s.scriptQueue.release();
    s.p.loop.advance(0.05);
    EXPECT_EQ(model.nowPlaying.get()->title, "Song 2");
    for (const auto& title : seenBySpotify)
        EXPECT_EQ(title, "Song 2");
}

// Keep-alive areas beside a bottom, left and right Dock: the card (the panel without its 14-point
// margin), the bridge from the icon's outer edge to 2 points inside the card, and the icon.
TEST(PreviewCoordinator, TheBridgeJoinsIconAndCardOnEachDockSide) {
    using R = platform::BottomLeftRect;
    struct Case {
        const char* orientation;
        R card, bridge;
    };
    // Mail's icon: (400, 10, 60, 60) from the bottom left; the panel is 300 × 200 beside it.
    const Case cases[] = {
        {"bottom", {294, 76, 272, 172}, {400, 10, 60, 68}},
        {"left", {466, -46, 272, 172}, {400, 10, 68, 60}},
        {"right", {122, -46, 272, 172}, {392, 10, 68, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        PreviewScene s;
        s.dock.setOrientation(c.orientation);
        s.showPreview(s.mail);
        EXPECT_EQ(s.coordinator.keepAliveRects(), (std::vector<R>{c.card, c.bridge, R{400, 10, 60, 60}}));
    }
}

TEST(PreviewCoordinator, APanelThatWouldNotShowGivesTheDockBack) {
    PreviewScene s;
    s.prefs.dockWatchdogEnabled.set(true);
    s.dock.setAutoHide(true);
    s.panel->refuses = true;
    s.hover(s.mail);
    s.p.loop.advance(0.15);
    EXPECT_FALSE(s.dock.autoHideEnabled()); // held when the preview was presented
    s.p.loop.advance(0.1);                  // the hide check finds the panel not showing
    EXPECT_FALSE(s.coordinator.hideTimerRunning());
    EXPECT_TRUE(s.dock.autoHideEnabled());
    EXPECT_FALSE(s.services.appDefaults().storedObject(DockWatchdog::kMarkerKey));
}

TEST(DockWatchdog, ARefusedRestoreKeepsItsMarkerAndIsTriedAgainWhateverTheSetting) {
    PreviewScene s;
    auto& defaults = s.services.appDefaults();
    s.prefs.dockWatchdogEnabled.set(true);
    s.dock.setAutoHide(true);
    s.showPreview(s.mail);
    ASSERT_TRUE(defaults.boolForKey(DockWatchdog::kMarkerKey));
    s.prefs.dockWatchdogEnabled.set(false); // switched off while holding: the hold is still given back
    s.dock.ignoresAutoHideChanges = true;
    s.coordinator.hide();
    EXPECT_TRUE(defaults.boolForKey(DockWatchdog::kMarkerKey));
    EXPECT_TRUE(s.p.log.contains("Couldn't turn the Dock's auto-hide back on; will retry."));
    s.dock.ignoresAutoHideChanges = false;
    s.coordinator.hide();
    EXPECT_TRUE(s.dock.autoHideEnabled());
    EXPECT_FALSE(defaults.storedObject(DockWatchdog::kMarkerKey));

    // Hiding with nothing owed asks the Dock nothing.
    const int changes = s.dock.autoHideChanges;
    s.coordinator.hide();
    EXPECT_EQ(s.dock.autoHideChanges, changes);
}

TEST(DockWatchdog, AHoldLeftByAnEarlierRunIsGivenBackAtLaunch) {
    PreviewScene s;
    auto& defaults = s.services.appDefaults();
    const DockWatchdog::Context watchdog = s.coordinator.watchdog();
    DockWatchdog::restoreLeftoverAutoHide(watchdog); // nothing owed: nothing asked, nothing logged
    EXPECT_EQ(s.dock.autoHideChanges, 0);
    EXPECT_FALSE(s.p.log.contains("Restoring the Dock's auto-hide left off by an earlier run."));

    defaults.set(DockWatchdog::kMarkerKey, platform::Value(true)); // the earlier run ended while holding
    DockWatchdog::restoreLeftoverAutoHide(watchdog);
    EXPECT_TRUE(s.p.log.contains("Restoring the Dock's auto-hide left off by an earlier run."));
    EXPECT_TRUE(s.dock.autoHideEnabled());
    EXPECT_FALSE(defaults.storedObject(DockWatchdog::kMarkerKey));
}

} // namespace
} // namespace pierwick::test
