/*
 * Runs the Dock features end to end on a simulated desktop: a middle click or scroll goes in at
 * the event tap, and the tests look at whether it was swallowed and what it did. ActionsScene
 * builds the observer, the action controller and the now-playing service and hands them to
 * AppController, which starts them. A test then launches an application, hovers its icon and sends
 * input there. Effects show up as posted keys, Dock notifications, accessibility writes, hidden
 * applications or player volumes. Delays run on the virtual loop, so they take effect only when a
 * test advances it.
 */
#include "DockScene.h"
#include "PlayersScene.h"
#include "support/TestServices.h"

#include "Pierwick/app/AppController.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/dock/DockActionController.h"
#include "Pierwick/dock/NowPlayingService.h"
#include "Pierwick/dock/ScriptRunner.h"

#include "Pierwick/settings/AppIcon.h"
#include "Pierwick/ui/Accent.h"
#include "Platform/Sim/SimHttp.h"
#include "Platform/Sim/SimMusicPlayers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pierwick::test {
namespace {
using platform::AXAttribute;
using platform::AXSubrole;

using platform::InputEvent;
using sim::SimAccessibility;

// Decodes nothing; it is here because NowPlayingService needs a decoder, and these tests do not
// look at artwork.
struct NoPictures final : platform::PictureDecoder {
    std::optional<platform::Picture> decode(const std::vector<std::uint8_t>&, int, int) override {
        return std::nullopt;
    }
};

// The running app's wiring on the simulated desktop: the feature controller with the Dock
// observer, the Dock actions on its event tap and the now-playing service, Dock actions on.
struct ActionsScene : DockScene {
    // The members below hold references to earlier ones, so the order of declaration is also the
    // order of wiring: services before preferences, players and queue before the runner, observer
    // and performer before the actions.
    test::TestServices services{p.platform};
    Preferences& prefs = services.preferences();
    sim::SimMusicPlayers players{p.desktop, p.notifications};
    // Built on the scene's own loop, so script work moves with the test's clock.
    platform::MainLoopSerialQueue queue{p.loop, ScriptRunner::kQueueLabel};
    sim::SimHttp http{p.loop};
    NoPictures pictures;
    ScriptRunner runner{players, queue, p.loop};
    DockActionPerformer performer{p.events, p.desktop.dock};
    // Shared with the controller's feature set, while the scene keeps its own handle so that tests
    // can ask for the hovered item.
    std::shared_ptr<DockObserver> observer = std::make_shared<DockObserver>(DockObserver::Context{
        .accessibility = p.desktop.accessibility, .workspace = p.workspace, .loop = p.loop});
    std::shared_ptr<NowPlayingService> nowPlaying =
        std::make_shared<NowPlayingService>(NowPlayingService::Context{.mainLoop = p.loop,
                                                                       .workspace = p.workspace,
                                                                       .notifications = p.notifications,
                                                                       .http = http,
                                                                       .pictures = pictures,
                                                                       .scripts = runner});
    std::shared_ptr<DockActionController> actions = std::make_shared<DockActionController>(
        DockActionController::Context{.accessibility = p.desktop.accessibility,
                                      .workspace = p.workspace,
                                      .mainLoop = p.loop,
                                      .preferences = prefs,
                                      .dockObserver = *observer,
                                      .performer = performer});
    // Positions in the Dock's item list, not process ids; launch() returns those.
    std::size_t mail, music, folder;

    ActionsScene() {
        prefs.dockActionsEnabled.set(true);
        // Hovering would otherwise involve the window previews as well.
        prefs.previewsEnabled.set(false);
        mail = addApp("Mail", "com.apple.mail");
        music = addApp("Music", sim::SimMusicPlayers::kMusic);
        auto item = sim::SimDockApp::applicationItem("Downloads", "/Users/me/Downloads",
                                                     iconFrame(dock.items().size()));
        // Starts out as an application item and becomes a folder by its subrole, so a test can
        // show that only application icons count.
        item.subrole = AXSubrole::folderDockItem;
        folder = dock.addItem(item);
        // The feature set is moved into AppController below; the scene's shared pointers keep the
        // same objects reachable.
        ControlledFeatures f;
        f.dockObserver = observer;
        f.dockActions = actions;
        f.nowPlaying = nowPlaying;
        services.adopt(std::make_unique<AppController>(
            AppController::Context{.platform = p.platform,
                                   .preferences = prefs,
                                   .accessibility = services.get<AccessibilityMonitor>(),
                                   .accent = services.get<Accent>(),
                                   .appIcon = services.get<AppIcon>()},
            std::move(f)));
        services.get<AppController>().start();
        // Runs the work that start() left due now, without moving the clock.
        p.loop.advance(0);
    }

    platform::TopLeftPoint centre(std::size_t index) {
        auto f = dock.items()[index].frame;
        return {f.x + f.width / 2, f.y + f.height / 2};
    }
    // Whether the event reached the applications (false: swallowed).
    bool send(platform::InputEvent::Type type, platform::TopLeftPoint at, std::int64_t button = 2) {
        InputEvent e;
        e.type = type;
        e.location = at;
        e.buttonNumber = button;
        return p.events.inject(e);
    }
    // Natural scrolling turns round both the sign and the flag, so the same delta stands for the
    // same finger direction. For example, 1.5 with natural on is sent as -1.5 marked as inverted.
    bool scroll(std::size_t index, double delta, bool natural = false) {
        InputEvent e;
        e.type = InputEvent::scrollWheel;
        e.location = centre(index);
        e.scrollPointDeltaY = natural ? -delta : delta;
        e.directionInvertedFromDevice = natural;
        return p.events.inject(e);
    }
    // The expected new-window shortcut: N pressed and then released, both with command, addressed
    // to one process.
    std::vector<sim::SimEvents::PostedKey> commandN(int pid) {
        return {{pid, DockActionPerformer::kKeyN, true, platform::EventFlags::command},
                {pid, DockActionPerformer::kKeyN, false, platform::EventFlags::command}};
    }
    // Whether the write was made (whether or not the application took it).
    bool journalHas(const std::string& entry) {
        auto& j = p.desktop.accessibility.journal;
        // A refused write is logged with a suffix, so both forms count as an attempt.
        return std::find_if(j.begin(), j.end(), [&](const std::string& e) {
                   return e == entry || e == entry + " refused";
               }) != j.end();
    }
};

TEST(DockActions, MiddleClickOpensANewWindowAndSwallowsBothHalves) {
    ActionsScene s;
    int pid = s.launch("Mail");
    s.hover(s.mail);
    EXPECT_FALSE(s.send(InputEvent::otherMouseDown, s.centre(s.mail)));
    EXPECT_FALSE(s.send(InputEvent::otherMouseUp, s.centre(s.mail)));
    // The application is unhidden and brought to the front as well as being sent the shortcut.
    EXPECT_TRUE(
        s.journalHas(SimAccessibility::written("app " + std::to_string(pid), AXAttribute::hidden, "false")));
    EXPECT_TRUE(s.journalHas(
        SimAccessibility::written("app " + std::to_string(pid), AXAttribute::frontmost, "true")));
    // The shortcut is posted late: not yet after 0.1 seconds, but by 0.16 seconds after the click.
    s.p.loop.advance(0.1);
    EXPECT_TRUE(s.p.events.postedKeys.empty());
    s.p.loop.advance(0.06);
    EXPECT_EQ(s.p.events.postedKeys, s.commandN(pid));

    // With no action both halves pass on to the Dock.
    s.prefs.middleClickAction.set(DockAction::none);
    EXPECT_TRUE(s.send(InputEvent::otherMouseDown, s.centre(s.mail)));
    EXPECT_TRUE(s.send(InputEvent::otherMouseUp, s.centre(s.mail)));
}

TEST(DockActions, OnlyMiddleClicksOnOrNearApplicationIconsCount) {
    ActionsScene s;
    s.launch("Mail");
    s.hover(s.mail);
    const auto f = s.dock.items()[s.mail].frame;
    EXPECT_TRUE(s.send(InputEvent::otherMouseDown, s.centre(s.mail), 3)); // another button
    // The margin around an icon lies between 1.5 and 3 points: 3 points past the edge misses and
    // 1.5 still hits.
    EXPECT_TRUE(s.send(InputEvent::otherMouseDown, {f.maxX() + 3, f.y + 10}));
    EXPECT_FALSE(s.send(InputEvent::otherMouseDown, {f.maxX() + 1.5, f.y + 10}));
    // Once a press was swallowed, the next release is swallowed too, even with button number 5.
    EXPECT_FALSE(s.send(InputEvent::otherMouseUp, {f.maxX() + 1.5, f.y + 10}, 5)); // any button's up
    s.hover(s.folder);
    EXPECT_TRUE(s.send(InputEvent::otherMouseDown, s.centre(s.folder)));
    s.hover(std::nullopt);
    EXPECT_TRUE(s.send(InputEvent::otherMouseDown, {700, 400}));
}

TEST(DockActions, ScrollsAddUpAndFireAtMostOnceEverySixTenths) {
    ActionsScene s;
    int pid = s.launch("Mail");
    s.hover(s.mail);
    s.p.loop.advance(1);
    // Up: App Exposé. Natural scrolling gives the same action for the same finger direction.
    EXPECT_FALSE(s.scroll(s.mail, 1.5, true));
    // The two scrolls add up to 3, which is not yet enough; the third makes 4.5 and fires.
    EXPECT_FALSE(s.scroll(s.mail, 1.5));
    EXPECT_TRUE(s.p.desktop.dock.notificationsSent.empty());
    EXPECT_FALSE(s.scroll(s.mail, 1.5));
    s.p.loop.advance(0.1);
    EXPECT_EQ(s.p.desktop.dock.notificationsSent, std::vector<std::string>{"com.apple.expose.front.awake"});
    // Firing empties the sum, so the next action has to be scrolled up from zero.
    EXPECT_EQ(s.actions->scrollAccumulator(), 0);

    // Within 0.6 seconds the sum keeps growing but nothing fires; then the next scroll fires.
    EXPECT_FALSE(s.scroll(s.mail, 5));
    EXPECT_EQ(s.actions->scrollAccumulator(), 5);
    // With the 0.1 seconds above, 0.7 seconds have passed since the last action, so a scroll of
    // only 0.5 fires on the 5 already gathered.
    s.p.loop.advance(0.6);
    EXPECT_FALSE(s.scroll(s.mail, 0.5));
    s.p.loop.advance(0.1);
    EXPECT_EQ(s.p.desktop.dock.notificationsSent.size(), 2u);

    // The other sign restarts the sum; down hides the application.
    s.p.loop.advance(1);
    s.scroll(s.mail, 3);
    s.scroll(s.mail, -3);
    // The sum restarts at -3 instead of cancelling out to 0. One more point makes -4, which is
    // enough to fire.
    EXPECT_EQ(s.actions->scrollAccumulator(), -3);
    EXPECT_FALSE(s.p.desktop.app(pid)->hidden);
    s.scroll(s.mail, -1);
    EXPECT_TRUE(s.p.desktop.app(pid)->hidden);

    // A direction without an action passes on, and the sum is left alone.
    s.p.loop.advance(1);
    s.prefs.scrollUpAction.set(DockAction::none);
    s.scroll(s.mail, -2);
    // Upward scrolls have no action now, so this one reaches the Dock and does not restart the
    // sum, which stays at -2.
    EXPECT_TRUE(s.scroll(s.mail, 2));
    EXPECT_EQ(s.actions->scrollAccumulator(), -2);
    // A delta of zero has no direction and passes on as well.
    EXPECT_TRUE(s.scroll(s.mail, 0));
}

TEST(DockActions, OneSumServesEveryIcon) {
    ActionsScene s;
    s.launch("Mail");
    int music = s.launch("Music");
    s.p.loop.advance(1);
    // With volume control on, a scroll over a running player would not reach the shared sum.
    s.prefs.scrollAdjustsMusicVolume.set(false);
    s.hover(s.mail);
    s.scroll(s.mail, -3);
    s.hover(s.music);
    // This icon received only -1.5, but the -3 from the other one counts too: -4.5 fires, and on
    // the icon now under the pointer.
    s.scroll(s.music, -1.5);
    EXPECT_TRUE(s.p.desktop.app(music)->hidden);
}

TEST(DockActions, ScrollOverMusicChangesItsVolumeInstead) {
    ActionsScene s;
    s.launch("Music");
    sim::SimMusicPlayers::Track song;
    song.title = "Song";
    s.players.play(sim::SimMusicPlayers::kMusic, {song});
    s.p.loop.advance(1);
    s.hover(s.music);
    // 3 + 4 + 0.8 points within one flush: 3.9 → 4 steps.
    EXPECT_FALSE(s.scroll(s.music, 3));
    EXPECT_FALSE(s.scroll(s.music, 4));
    EXPECT_FALSE(s.scroll(s.music, 0.8));
    s.p.loop.advance(0.2);
    // Two points make one volume step: 7.8 points are 3.9 steps, rounded to 4 on top of the
    // starting volume of 50. Rounding each scroll by itself could give another result.
    EXPECT_EQ(s.players.player(sim::SimMusicPlayers::kMusic).volume, 54);
    // Points spent on volume stay out of the action sum, so they cannot set off an action later.
    EXPECT_EQ(s.actions->scrollAccumulator(), 0);
    EXPECT_FALSE(s.p.desktop.app(s.p.desktop.appWithBundleIdentifier("com.apple.Music")->pid)->hidden);

    // A player that is not running takes no scroll: the scroll action runs.
    int pid = s.p.desktop.appWithBundleIdentifier("com.apple.Music")->pid;
    s.p.desktop.terminateApp(pid);
    int again = s.launch("Music");
    // Launched and ended once more, so the icon is there but its player is not running.
    s.p.desktop.terminateApp(again);
    s.p.loop.advance(1);
    EXPECT_FALSE(s.scroll(s.music, -5));
    // -5 is past the limit, so a sum of zero means the action fired; a volume change was not
    // tried.
    EXPECT_EQ(s.actions->scrollAccumulator(), 0); // fired (on no running application)
}

TEST(DockActions, ScrollsOverTwoPlayersInOneWindowAreSummedPerPlayer) {
    ActionsScene s;
    const std::size_t spotify = s.addApp("Spotify", sim::SimMusicPlayers::kSpotify);
    s.launch("Music");
    s.launch("Spotify");
    s.hover(s.music);
    EXPECT_FALSE(s.scroll(s.music, 4));
    // The pointer moves to the other player before the first scroll has been flushed.
    s.hover(spotify);
    EXPECT_FALSE(s.scroll(spotify, -6));
    s.p.loop.advance(0.2);
    // 4 points are 2 steps up from 50 here, and -6 points are 3 steps down for the other player. A
    // single sum would have sent -2 points to one of them.
    EXPECT_EQ(s.players.player(sim::SimMusicPlayers::kMusic).volume, 52);
    EXPECT_EQ(s.players.player(sim::SimMusicPlayers::kSpotify).volume, 47);
}

TEST(DockActions, ActionsOnTheItemsApplication) {
    ActionsScene s;
    // Not running: only a new window does something, by opening the application.
    s.hover(s.mail);
    s.actions->perform(DockAction::quit, *s.observer->hoveredItem());
    // Quitting an application that is not running must not open it first.
    EXPECT_TRUE(s.p.workspace.openedApplications.empty());
    s.actions->perform(DockAction::newWindow, *s.observer->hoveredItem());
    EXPECT_EQ(s.p.workspace.openedApplications, std::vector<std::string>{"/Applications/Mail.app"});
    // Gives the launch time to finish, because the lookup on the next line needs a running
    // process.
    s.p.loop.advance(1);
    int mail = s.p.desktop.appWithBundleIdentifier("com.apple.mail")->pid;

    // Hide others: only regular applications other than this one.
    sim::SimApp helper;
    helper.name = "Helper";
    // An accessory application is not a regular one, so it has to stay visible when the others are
    // hidden.
    helper.activationPolicy = sim::SimApp::Policy::accessory;
    int accessory = s.p.workspace.launch(helper);
    int music = s.launch("Music");
    s.actions->perform(DockAction::hideOthers, *s.observer->hoveredItem());
    EXPECT_TRUE(s.p.desktop.app(music)->hidden);
    EXPECT_FALSE(s.p.desktop.app(accessory)->hidden);
    EXPECT_FALSE(s.p.desktop.app(mail)->hidden);
    // The Dock is a process of its own and must not be hidden along with the others.
    EXPECT_FALSE(s.p.desktop.app(s.dockPid)->hidden);

    // Minimise every window; quit.
    sim::SimWindow w;
    w.pid = mail;
    w.frame = {100, 100, 400, 300};
    // The returned ids are how the two windows are told apart in the journal below.
    auto first = s.p.desktop.windowServer.addWindow(w);
    auto second = s.p.desktop.windowServer.addWindow(w);
    s.actions->perform(DockAction::minimizeAll, *s.observer->hoveredItem());
    EXPECT_TRUE(s.journalHas(
        SimAccessibility::written("window " + std::to_string(first), AXAttribute::minimized, "true")));
    EXPECT_TRUE(s.journalHas(
        SimAccessibility::written("window " + std::to_string(second), AXAttribute::minimized, "true")));
    s.actions->perform(DockAction::quit, *s.observer->hoveredItem());
    // The end of the process is seen only after the loop has run its due work; the lookup then
    // finds nothing.
    s.p.loop.advance(0);
    EXPECT_FALSE(s.p.desktop.appWithBundleIdentifier("com.apple.mail"));
}

} // namespace
} // namespace pierwick::test
