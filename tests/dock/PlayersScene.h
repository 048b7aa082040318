/*
 * Connects the now-playing service to simulated players, HTTP and pictures so that a test decides
 * when things happen and what is answered. Scripts pass from the service through the runner and
 * its queue to the players, whose notifications come back through the platform, and the players
 * reported by the service collect in `changes`. Tests advance the loop in `p` to let this work
 * run.
 */
#pragma once
// The simulated desktop with its two music players, the script queue on virtual time, HTTP
// answered by the test and the now-playing service over them.

#include "support/SimPlatform.h"

#include <gtest/gtest.h>

#include "Pierwick/dock/NowPlayingService.h"
#include "Pierwick/dock/ScriptRunner.h"

#include "Platform/MainLoopSerialQueue.h"
#include "Platform/Sim/SimHttp.h"
#include "Platform/Sim/SimMusicPlayers.h"

#include <string>

namespace pierwick::test {

// Decodes the test's own picture bytes "PIC <width> <height>" (anything else is no picture).
struct TestPictures final : platform::PictureDecoder {
    std::optional<platform::Picture> decode(const std::vector<std::uint8_t>& bytes, int maxWidth,
                                            int maxHeight) override {
        // Counts attempts, so bytes that turn out not to be a picture are included.
        ++decodes;
        int w = 0, h = 0;
        std::string text(bytes.begin(), bytes.end());
        // Both numbers must be read and be positive. The limits are inclusive: a width equal to
        // maxWidth still decodes.
        if (std::sscanf(text.c_str(), "PIC %d %d", &w, &h) != 2 || w <= 0 || h <= 0 || w > maxWidth ||
            h > maxHeight)
            return std::nullopt;
        // Four bytes a pixel, all 0xFF: a 30 by 20 picture has 2400 bytes. The cast comes first so
        // that the product is computed as size_t.
        return platform::Picture{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 0xFF)};
    }
    static platform::Bytes bytes(int w, int h) {
        std::string s = "PIC " + std::to_string(w) + " " + std::to_string(h);
        return {s.begin(), s.end()};
    }
    int decodes = 0;
};

struct PlayersScene {
    static constexpr const char* kMusic = sim::SimMusicPlayers::kMusic;
    static constexpr const char* kSpotify = sim::SimMusicPlayers::kSpotify;

    // Declared first because the members below take references to its parts, and members are built
    // in order of declaration.
    SimPlatform p;
    sim::SimMusicPlayers players{p.desktop, p.notifications};
    platform::MainLoopSerialQueue queue{p.loop, ScriptRunner::kQueueLabel};
    sim::SimHttp http{p.loop};
    TestPictures pictures;
    ScriptRunner runner{players, queue, p.loop};
    NowPlayingService service{{.mainLoop = p.loop,
                               .workspace = p.workspace,
                               .notifications = p.notifications,
                               .http = http,
                               .pictures = pictures,
                               .scripts = runner}};
    std::vector<MusicPlayer> changes;

    PlayersScene() {
        // Set before observing starts, so that the first change is recorded too. It captures this
        // scene's address, so the scene has to stay where it was built.
        service.onChange = [this](MusicPlayer player) { changes.push_back(player); };
        service.startObserving();
    }

    int launch(const std::string& identifier) {
        int pid = p.workspace.launch(sim::SimMusicPlayers::application(identifier));
        // Lets work queued by the launch run without moving the clock.
        p.loop.advance(0);
        return pid;
    }
    static sim::SimMusicPlayers::Track track(const std::string& title, const std::string& artist = "Artist",
                                             const std::string& album = "Album") {
        sim::SimMusicPlayers::Track t;
        t.title = title;
        t.artist = artist;
        t.album = album;
        return t;
    }
    // Polls the player and runs the loop until the answer is in.
    std::optional<NowPlayingInfo> fetch(MusicPlayer player) {
        std::optional<NowPlayingInfo> result;
        // Tells an answer without information from no answer at all, since both leave `result`
        // empty.
        bool answered = false;
        service.fetch(player, [&](std::optional<NowPlayingInfo> info) {
            result = std::move(info);
            answered = true;
        });
        // The callback writes to locals of this call, so its answer has to arrive within this
        // second.
        p.loop.advance(1);
        EXPECT_TRUE(answered);
        return result;
    }
};

} // namespace pierwick::test
