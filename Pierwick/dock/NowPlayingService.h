#pragma once
// What the two music players are playing, and their playback and volume commands. Knowledge comes
// from the players' own distributed notifications and from a poll script run before a player's
// preview shows; every script goes through the one ScriptRunner. Cover pictures come from the
// player (Music) or are downloaded from the address it reports (Spotify), cached by track.
// Main thread only.

#include "MusicPlayer.h"
#include "NowPlayingInfo.h"
#include "ScriptRunner.h"

#include "Pierwick/core/ControlledFeatures.h"
#include "Pierwick/core/TextEnum.h"
#include "Platform/Lifetime.h"

#include "Platform/DistributedNotifications.h"
#include "Platform/Http.h"
#include "Platform/PictureDecoder.h"
#include "Platform/Workspace.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pierwick {

class NowPlayingService final : public ControlledFeatures::NowPlaying {
  public:
    enum class Command { playPause, next, previous };

    // The parsed reply of the poll script.
    struct Track {
        std::string state;
        std::string title;
        std::string artist;
        std::string album;
        int volume = 0;
        // Nothing for a reply of fewer than five items (a stopped player answers {"stopped"}).
        static std::optional<Track> fromReply(const platform::Value& reply);
    };

    static constexpr const char* kMusicNotification = "com.apple.Music.playerInfo";
    static constexpr const char* kSpotifyNotification = "com.spotify.client.PlaybackStateChanged";
    static constexpr std::size_t kArtworkCacheLimit = 50;
    // Bounds on cover pictures: the bytes accepted from a player or a download, and the picture's size.
    static constexpr std::size_t kMaxArtworkBytes = 10 * 1024 * 1024;
    static constexpr int kMaxArtworkSide = 4096;
    static constexpr double kArtworkDownloadTimeout = 20;

    struct Context {
        platform::MainLoop& mainLoop;
        platform::Workspace& workspace;
        platform::DistributedNotifications& notifications;
        platform::Http& http;
        platform::PictureDecoder& pictures;
        ScriptRunner& scripts;
    };

    explicit NowPlayingService(Context context);
    ~NowPlayingService() override;

    // Script texts.
    static std::string tellLine(MusicPlayer player);
    static std::string pollScript(MusicPlayer player);
    static std::string commandScript(Command command, MusicPlayer player);
    static std::string volumeScript(int volume, MusicPlayer player);
    static std::string relativeVolumeScript(int steps, MusicPlayer player);
    static std::string coverScript(MusicPlayer player);
    static std::string volumeKey(MusicPlayer player);

    // Installs the two notification observers the first time; nothing afterwards.
    void startObserving() override;
    bool isRunning(MusicPlayer player);
    // The last known state, or nothing when there is none or the player is not running.
    std::optional<NowPlayingInfo> cachedInfo(MusicPlayer player);
    // Polls the player; `done` gets a fresh state, or nothing (not running, stopped, no answer).
    void fetch(MusicPlayer player, std::function<void(std::optional<NowPlayingInfo>)> done);
    void send(Command command, MusicPlayer player);
    void setVolume(int volume, MusicPlayer player);
    void adjustVolume(MusicPlayer player, int steps);

    // Told that a player's entry in the info cache changed.
    std::function<void(MusicPlayer)> onChange;
    // The last known states; the preview coordinator flips an entry's `isPlaying` itself before
    // sending play/pause.
    std::map<MusicPlayer, NowPlayingInfo>& infoCache() { return infoCache_; }
    const std::map<std::string, std::shared_ptr<const platform::Picture>>& artworkCache() const {
        return artworkCache_;
    }

    // A player's notification: its user info as the sender gave it.
    void handlePlayerNotification(const platform::ValueDict& userInfo, MusicPlayer player);
    void apply(MusicPlayer player, const std::string& state, const std::optional<std::string>& name,
               const std::optional<std::string>& artist, const std::optional<std::string>& album);
    // The cover picture of the current track, from the cache or the player; nothing on any failure.
    void fetchArtwork(MusicPlayer player, const std::string& key,
                      std::function<void(std::shared_ptr<const platform::Picture>)> done);

    // The controller's interface.
    bool isRunning(Player player) override { return isRunning(musicPlayer(player)); }
    void adjustVolume(Player player, int steps) override { adjustVolume(musicPlayer(player), steps); }

  private:
    using Artwork = std::shared_ptr<const platform::Picture>;
    static MusicPlayer musicPlayer(Player player) {
        return player == Player::music ? MusicPlayer::music : MusicPlayer::spotify;
    }
    void changed(MusicPlayer player);
    // Sets the artwork of the player's entry when it still describes the track of `key`.
    bool attachArtwork(MusicPlayer player, const std::string& key, const Artwork& picture);
    void downloadCover(const std::string& address, const std::string& key, std::function<void(Artwork)> done);
    Artwork decodeAndCache(const std::string& key, const std::vector<std::uint8_t>& bytes);

    Context c_;
    std::map<MusicPlayer, NowPlayingInfo> infoCache_;
    std::map<std::string, Artwork> artworkCache_;
    std::vector<platform::DistributedNotifications::ObserverId> observers_;
    platform::Lifetime life_;
};

template <> struct EnumNames<NowPlayingService::Command> {
    static constexpr std::array<std::string_view, 3> names = {"playpause", "next track", "previous track"};
};

// True for an address that a cover may be downloaded from: https, with a host, no blanks or
// control characters.
bool isCoverAddress(const std::string& address);

} // namespace pierwick
