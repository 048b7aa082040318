#pragma once
// The music players of the simulated desktop, Music ("com.apple.Music") and Spotify
// ("com.spotify.client"): each has a player state and a play queue, answers the scripts that are
// sent to it, and posts its distributed playback notification when playback changes. A player
// answers only while its application runs on the desktop. Main loop only: its scripts run on a
// serial queue over the main loop.

#include "Platform/Scripting.h"
#include "SimDesktop.h"
#include "SimNotifications.h"

#include <map>
#include <string>
#include <vector>

namespace pierwick::sim {

class SimMusicPlayers final : public platform::Scripting {
  public:
    struct Track {
        std::string title;
        std::string artist;
        std::string album;
        double duration = 180;
        platform::Bytes artwork; // Music: the cover's raw data; empty: none
        std::string artworkURL;  // Spotify: the cover's address; empty: none
    };

    struct Player {
        std::string scriptName;   // "Music", "Spotify"
        std::string notification; // "com.apple.Music.playerInfo", "com.spotify.client.PlaybackStateChanged"
        std::string state = "stopped"; // "playing", "paused" or "stopped"
        std::vector<Track> queue;
        std::size_t current = 0;
        double position = 0;
        int volume = 50;
        // A player that takes longer than the scripts' time-out: every script to it fails.
        bool hangs = false;

        const Track* track() const { return current < queue.size() ? &queue[current] : nullptr; }
    };

    static constexpr const char* kMusic = "com.apple.Music";
    static constexpr const char* kSpotify = "com.spotify.client";

    SimMusicPlayers(SimDesktop& desktop, SimNotifications& notifications);

    std::shared_ptr<Script> makeScript(const std::string& source) override;

    // By bundle identifier (kMusic, kSpotify).
    Player& player(const std::string& bundleIdentifier) { return players_.at(bundleIdentifier); }
    // The application of a player as the desktop runs it.
    static SimApp application(const std::string& bundleIdentifier);

    // Test-facing, as the user would at the player: playback changes post the notification.
    void play(const std::string& bundleIdentifier, std::vector<Track> queue, std::size_t index = 0);
    void pause(const std::string& bundleIdentifier);
    void stop(const std::string& bundleIdentifier);
    // Posts the player's notification for its current state.
    void postState(const std::string& bundleIdentifier);

    // Every script executed, as it was sent, in order.
    std::vector<std::string> executed;
    // How many script objects compiled their source.
    int compilations = 0;

  private:
    class SimScript;
    std::optional<platform::Value> run(const std::string& source);
    std::optional<platform::Value> answer(Player& player, const std::string& bundleIdentifier,
                                          const std::string& body);

    SimDesktop& desktop_;
    SimNotifications& notifications_;
    std::map<std::string, Player> players_;
};

} // namespace pierwick::sim
