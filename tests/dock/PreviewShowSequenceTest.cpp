// What the preview shows once the pointer rests on an icon: the window list and its age, the widget
// for the item, the icon settling, and the pictures kept and dropped.

#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"
#include "PreviewScene.h"

#include <gtest/gtest.h>

namespace pierwick::test {
namespace {

using Numbers = std::vector<std::uint32_t>;

// A window list younger than 3 seconds is shown at once and fetched again after showing; an older
// one is waited for, and nothing is fetched after showing.
TEST(PreviewShowSequence, AWindowListUnderThreeSecondsOldShowsAtOnceAndIsRefreshedAfter) {
    for (double age : {2.9, 3.0}) {
        SCOPED_TRACE(age);
        PreviewScene s;
        auto& capture = s.p.desktop.screenCapture;
        capture.contentDelay = 0.5;
        s.services.get<ShareableContentCache>().load();
        s.p.loop.advance(0.5);    // the list of t = 0.5
        capture.contentDelay = 5; // the fetch that the hover starts answers at t = 5.5
        const std::uint32_t compose =
            s.addWindow(s.mailPid, "Compose", false); // only the capture list has it
        s.prefs.hoverDelay.set(age);
        s.hover(s.mail);
        s.p.loop.advance(age + 0.01);
        if (age < 3) {
            EXPECT_EQ(s.shown(), "Mail");
            EXPECT_EQ(s.windowNumbers(), Numbers{s.inbox});
            s.p.loop.advance(5);
            EXPECT_EQ(s.windowNumbers(), (Numbers{s.inbox, compose}));
            EXPECT_EQ(s.panel->shows.size(), 2u);   // refitted
            EXPECT_EQ(capture.captures.size(), 2u); // Inbox at first, then only the new window
        } else {
            EXPECT_EQ(s.shown(), "");
            s.p.loop.advance(5);
            EXPECT_EQ(s.shown(), "Mail");
            EXPECT_EQ(s.windowNumbers(), (Numbers{s.inbox, compose}));
            EXPECT_EQ(s.panel->shows.size(), 1u);
        }
        EXPECT_EQ(capture.contentRequests, 2);
        EXPECT_EQ(s.coordinator.model().thumbnails.get().size(), 2u);
    }
}

TEST(PreviewShowSequence, AnApplicationStillLaunchingShowsOnlyWhatTheWindowListHas) {
    PreviewScene s;
    sim::SimApp notes = s.p.workspace.installed.at("/Applications/Notes.app");
    notes.finishedLaunching = false;
    const int pid = s.p.workspace.launch(notes);
    const std::uint32_t welcome = s.addWindow(pid, "Welcome to Notes", false);
    s.addWindow(pid, ""); // untitled: the window list leaves it out, its Accessibility record would not
    s.showPreview(s.notes);
    EXPECT_EQ(s.windowNumbers(), Numbers{welcome});

    // Launched, its Accessibility records are read too.
    s.p.workspace.finishLaunching(pid);
    s.hover(std::nullopt);
    s.coordinator.hide();
    s.showPreview(s.notes);
    EXPECT_EQ(s.windowNumbers().size(), 2u);
}

TEST(PreviewShowSequence, TheCalendarIconShowsItsWidgetEvenWhenCalendarIsNotRunning) {
    PreviewScene s;
    s.p.desktop.calendar.authorization = PreviewCoordinator::kCalendarFullAccess;
    s.addEvent("Lunch");
    s.showPreview(s.calendar);
    auto& model = s.coordinator.model();
    EXPECT_EQ(s.shown(), "Calendar");
    EXPECT_EQ(model.widget.get(), PreviewWidget::calendar());
    EXPECT_EQ(model.appName.get(), "Calendar");
    ASSERT_TRUE(model.appIcon.get());
    EXPECT_EQ(model.appIcon.get()->rgba, s.p.workspace.iconForFile("/Applications/Calendar.app")->rgba);
    EXPECT_TRUE(model.windows.get().empty());
    EXPECT_TRUE(model.calendarAuthorized.get());
    ASSERT_EQ(model.events.get().size(), 1u);
    EXPECT_EQ(model.events.get()[0].title, "Lunch");

    // With the calendar switch off it is an application that is not running: nothing to show.
    s.prefs.calendarWidgetEnabled.set(false);
    s.hover(std::nullopt);
    s.coordinator.hide();
    s.hover(s.calendar);
    s.p.loop.advance(1);
    EXPECT_EQ(s.shown(), "");
}

TEST(PreviewShowSequence, AMusicPlayerWithWindowsShowsThemFirstAndTheWidgetAfterThePoll) {
    PreviewScene s;
    const int pid = s.launch("Music");
    s.addWindow(pid, "Library");
    sim::SimMusicPlayers::Track track;
    track.title = "Nocturne";
    auto& player = s.players.player(PreviewScene::kMusic);
    player.queue = {track};
    player.state = "playing"; // playing, but no notice has filled the cache
    s.scriptQueue.hold();
    s.showPreview(s.music);
    auto& model = s.coordinator.model();
    EXPECT_FALSE(model.widget.get());
    EXPECT_EQ(model.windows.get().size(), 1u);
    s.scriptQueue.release();
    s.p.loop.advance(0.2);
    EXPECT_EQ(model.widget.get(), PreviewWidget::nowPlaying(MusicPlayer::music));
    EXPECT_EQ(model.nowPlaying.get()->title, "Nocturne");
    EXPECT_EQ(s.panel->shows.size(), 2u); // refitted for the widget

    // With the now-playing switch off the player is a plain application: its windows, no poll.
    s.prefs.nowPlayingWidgetEnabled.set(false);
    s.hover(std::nullopt);
    s.coordinator.hide();
    s.players.executed.clear();
    s.showPreview(s.music);
    s.p.loop.advance(0.2);
    EXPECT_EQ(s.shown(), "Music");
    EXPECT_FALSE(model.widget.get());
    EXPECT_TRUE(s.players.executed.empty());
}

TEST(PreviewShowSequence, APlayerWithNothingToShowClosesThePanelOfTheIconBefore) {
    PreviewScene s;
    s.launch("Music"); // running, stopped, no windows
    s.showPreview(s.mail);
    s.hover(s.music);
    s.p.loop.advance(1);
    EXPECT_EQ(s.shown(), "");
    EXPECT_FALSE(s.panel->showing);
}

// The panel is placed against an icon that stands still on a screen; one that stays off screen,
// still or moving, gets its preview after 0.8 seconds against the last frame read.
TEST(PreviewShowSequence, TheSettleWaitGivesUpAfterEightTenths) {
    for (bool keepsMoving : {true, false}) {
        SCOPED_TRACE(keepsMoving ? "moving" : "still");
        PreviewScene s;
        s.hover(s.mail);
        // Below the screen's edge; moving, it rises a point every hundredth of a second.
        double y = 950;
        s.dock.moveItem(s.mail, {400, y, 60, 60});
        const auto rising = s.p.loop.repeating(0.01, [&] {
            if (keepsMoving) s.dock.moveItem(s.mail, {400, --y, 60, 60});
        });
        s.p.loop.advance(0.85);
        EXPECT_EQ(s.shown(), "");
        s.p.loop.advance(0.1);
        s.p.loop.cancel(rising);
        EXPECT_EQ(s.shown(), "Mail");
        ASSERT_EQ(s.panel->frames.size(), 1u);
        EXPECT_NEAR(s.panel->shownAt[0], 0.1 + PreviewCoordinator::kSettleLimit, 0.031);
        if (keepsMoving)
            EXPECT_NEAR(s.panel->frames[0].y, 950 - 90, 4);
        else
            EXPECT_EQ(s.panel->frames[0], (platform::TopLeftRect{400, 950, 60, 60}));
    }
}

TEST(PreviewShowSequence, PicturesOfClosedWindowsGoAndOtherApplicationsPicturesStay) {
    PreviewScene s;
    const int notesPid = s.launch("Notes");
    const std::uint32_t shopping = s.addWindow(notesPid, "Shopping");
    const std::uint32_t draft = s.addWindow(s.mailPid, "Draft");
    auto& thumbnailer = s.services.get<WindowThumbnailer>();
    s.showPreview(s.notes);
    s.showPreview(s.mail);
    s.p.loop.advance(0.2);
    ASSERT_TRUE(thumbnailer.cached(s.mailPid, draft));
    ASSERT_TRUE(thumbnailer.cached(notesPid, shopping));
    s.p.desktop.windowServer.removeWindow(draft);
    s.hover(std::nullopt);
    s.coordinator.hide();
    s.showPreview(s.mail);
    EXPECT_EQ(s.windowNumbers(), Numbers{s.inbox});
    EXPECT_FALSE(thumbnailer.cached(s.mailPid, draft));
    EXPECT_TRUE(thumbnailer.cached(s.mailPid, s.inbox));
    EXPECT_TRUE(thumbnailer.cached(notesPid, shopping));
}

} // namespace
} // namespace pierwick::test
