#pragma once
// The preview coordinator on the simulated desktop: a bottom Dock with Mail (running, one window
// "Inbox"), Notes (installed), the Trash, Music, Spotify and Calendar (installed); the now-playing
// and calendar services; a panel stand-in that places itself beside the icon and records each show.

#include "DockScene.h"

#include "Pierwick/access/Coordinates.h"
#include "Pierwick/core/Preferences.h"
#include "Pierwick/core/Services.h"
#include "Pierwick/dock/NowPlayingService.h"
#include "Pierwick/dock/PreviewCoordinator.h"
#include "Pierwick/dock/PreviewPlacement.h"
#include "Pierwick/dock/ScriptRunner.h"

#include "Pierwick/access/ShareableContentCache.h"
#include "Pierwick/access/WindowThumbnailer.h"
#include "Pierwick/dock/CalendarService.h"
#include "Platform/Sim/SimHttp.h"
#include "Platform/Sim/SimMusicPlayers.h"
#include "support/TestServices.h"

#include <string>
#include <vector>

namespace pierwick::test {

// A 300 × 200 panel beside the icon (not kept inside the screen), recording each show.
struct FakePanel final : PreviewCoordinator::Panel {
    platform::Screens& screens;
    platform::MainLoop& loop;
    FakePanel(platform::Screens& s, platform::MainLoop& l) : screens(s), loop(l) {}
    void show(const DockItem& item, DockObserver::Orientation orientation) override {
        if (refuses) return; // as the real panel does when no screen holds the icon
        rect = PreviewPlacement::beside(Coordinates::flipped(item.frame, screens), {300, 200}, orientation);
        showing = true;
        shows.push_back(item.title);
        shownAt.push_back(loop.nowMonotonic());
        frames.push_back(item.frame);
    }
    void hide() override { showing = false; }
    bool isShowing() const override { return showing; }
    platform::BottomLeftRect frame() const override { return rect; }
    bool refuses = false;
    bool showing = false;
    platform::BottomLeftRect rect;
    std::vector<std::string> shows;
    std::vector<double> shownAt;
    std::vector<platform::TopLeftRect> frames;
};

struct NoPictures final : platform::PictureDecoder {
    std::optional<platform::Picture> decode(const std::vector<std::uint8_t>&, int, int) override {
        return std::nullopt;
    }
};

struct PreviewScene : DockScene {
    static constexpr const char* kMusic = sim::SimMusicPlayers::kMusic;
    static constexpr const char* kSpotify = sim::SimMusicPlayers::kSpotify;

    test::TestServices services{p.platform};
    Preferences& prefs = services.preferences();
    sim::SimMusicPlayers players{p.desktop, p.notifications};
    platform::MainLoopSerialQueue scriptQueue{p.loop, ScriptRunner::kQueueLabel};
    sim::SimHttp http{p.loop};
    NoPictures pictures;
    ScriptRunner scripts{players, scriptQueue, p.loop};
    NowPlayingService nowPlaying{{.mainLoop = p.loop,
                                  .workspace = p.workspace,
                                  .notifications = p.notifications,
                                  .http = http,
                                  .pictures = pictures,
                                  .scripts = scripts}};
    DockObserver observer{
        {.accessibility = p.desktop.accessibility, .workspace = p.workspace, .loop = p.loop}};
    FakePanel* panel = nullptr;
    PreviewCoordinator coordinator{{.platform = p.platform,
                                    .preferences = prefs,
                                    .defaults = services.appDefaults(),
                                    .content = services.get<ShareableContentCache>(),
                                    .thumbnailer = services.get<WindowThumbnailer>(),
                                    .nowPlaying = &nowPlaying,
                                    .calendar = &services.get<CalendarService>()},
                                   observer,
                                   [this](PreviewModel&) {
                                       auto made = std::make_unique<FakePanel>(p.desktop.screens, p.loop);
                                       panel = made.get();
                                       return made;
                                   }};
    std::size_t mail = addApp("Mail", "com.apple.mail");
    std::size_t notes = addApp("Notes", "com.apple.Notes");
    std::size_t trash =
        dock.addItem({"Trash", std::nullopt, platform::AXSubrole::trashDockItem, iconFrame(2)});
    std::size_t music = addApp("Music", kMusic);
    std::size_t spotify = addApp("Spotify", kSpotify);
    std::size_t calendar = addApp("Calendar", "com.apple.iCal");
    int mailPid = launch("Mail");
    std::uint32_t inbox = addWindow(mailPid, "Inbox");

    PreviewScene() {
        p.desktop.permissions.screenRecording = true;
        nowPlaying.startObserving();
        coordinator.followDockObserver();
        coordinator.setRunning(true);
        observer.start();
        coordinator.panel(); // made up front, so tests can read it before the first show
    }

    std::uint32_t addWindow(int pid, const std::string& title, bool inAccessibility = true) {
        sim::SimWindow w;
        w.pid = pid;
        w.title = title;
        w.frame = {100, 100, 800, 500};
        w.inAccessibility = inAccessibility;
        return p.desktop.windowServer.addWindow(w);
    }
    // A player runs and plays a track; its notification fills the now-playing cache.
    int play(const std::string& player, const std::string& title) {
        int pid = launch(player == kMusic ? "Music" : "Spotify");
        sim::SimMusicPlayers::Track track;
        track.title = title;
        players.play(player, {track});
        p.loop.advance(0);
        return pid;
    }
    // An hour-long event in the calendar store, starting an hour from now.
    void addEvent(const std::string& title) {
        platform::CalendarEvent event;
        event.title = title;
        event.start = p.loop.nowWall() + 3600;
        event.end = event.start + 3600;
        p.desktop.calendar.storedEvents.push_back(event);
    }
    void pointerAt(platform::TopLeftPoint at) {
        platform::InputEvent move;
        move.type = platform::InputEvent::mouseMoved;
        move.location = at;
        p.events.inject(move);
        p.loop.advance(0);
    }
    // Rests on an icon until its preview has been presented (or a second has passed).
    void showPreview(std::size_t index) {
        hover(index);
        for (int i = 0; i < 1000 && shown() != dock.items()[index].title; ++i)
            p.loop.advance(0.001);
    }
    std::string shown() const {
        return panel->showing && coordinator.currentItem() ? coordinator.currentItem()->title : "";
    }
    std::vector<std::uint32_t> windowNumbers() {
        std::vector<std::uint32_t> out;
        for (const auto& w : coordinator.model().windows.get())
            out.push_back(w.id);
        return out;
    }
};

} // namespace pierwick::test
