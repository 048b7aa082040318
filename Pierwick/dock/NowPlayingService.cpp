/*
 * Keeps the last known state of each player and a cache of covers, fed by two routes:
 * notifications pass through apply and report by onChange, while polls pass through fetch and
 * report to their caller. Both look up the cover by track key and, when it is missing, go through
 * fetchArtwork, which asks the player by script and for Spotify then downloads. Covers arrive
 * later than the track, so they are matched against the key before they join an entry. Commands
 * and volume changes are sent as scripts only to a running player.
 */
#include "NowPlayingService.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pierwick {

using platform::Value;
using platform::ValueDict;

NowPlayingService::NowPlayingService(Context context) : c_(context) {}

NowPlayingService::~NowPlayingService() {
    // The registered callbacks use this object, so they are taken back before it goes.
    for (auto id : observers_)
        c_.notifications.removeObserver(id);
}

// --- Scripts ---

std::string NowPlayingService::tellLine(MusicPlayer player) {
    return "tell application \"" + std::string(scriptName(player)) + "\"";
}

// The stopped test comes before any question about the current track, and its one-item list makes
// fromReply return nothing. The five items of the other answer must keep the order in which
// fromReply reads them.
std::string NowPlayingService::pollScript(MusicPlayer player) {
    return tellLine(player) +
           "\n    if player state is stopped then return {\"stopped\"}"
           "\n    set t to current track"
           "\n    return {player state as text, name of t, artist of t, album of t, sound volume}"
           "\nend tell";
}

std::string NowPlayingService::commandScript(Command command, MusicPlayer player) {
    return tellLine(player) + " to " + std::string(rawValue(command));
}

std::string NowPlayingService::volumeScript(int volume, MusicPlayer player) {
    return tellLine(player) + " to set sound volume to " + std::to_string(volume);
}

// The player adds the steps to its own current volume. The inner parentheses hold the sign: -5
// gives "(sound volume) + (-5)".
std::string NowPlayingService::relativeVolumeScript(int steps, MusicPlayer player) {
    return tellLine(player) + "\n    set sound volume to ((sound volume) + (" + std::to_string(steps) +
           "))\nend tell";
}

std::string NowPlayingService::coverScript(MusicPlayer player) {
    return player == MusicPlayer::spotify
               ? "tell application \"Spotify\" to get artwork url of current track"
               : "tell application \"Music\" to get raw data of artwork 1 of current track";
}

// One key for each player, so their volume scripts are never filed under the same key.
std::string NowPlayingService::volumeKey(MusicPlayer player) {
    return "volume." + std::string(rawValue(player));
}

std::optional<NowPlayingService::Track> NowPlayingService::Track::fromReply(const Value& reply) {
    const platform::ValueArray* items = reply.asArray();
    if (!items || items->size() < 5) return std::nullopt;
    // An item that is not text becomes an empty string rather than failing the reply.
    auto text = [&](size_t i) {
        const std::string* s = (*items)[i].asString();
        return s ? *s : std::string();
    };
    Track track{text(0), text(1), text(2), text(3)};
    auto volume = (*items)[4].asInteger();
    track.volume = static_cast<int>(static_cast<std::int32_t>(volume.value_or(0)));
    return track;
}

// --- Notifications ---

void NowPlayingService::startObserving() {
    if (!observers_.empty()) return;
    const std::pair<const char*, MusicPlayer> names[] = {{kMusicNotification, MusicPlayer::music},
                                                         {kSpotifyNotification, MusicPlayer::spotify}};
    for (auto [name, player] : names)
        observers_.push_back(c_.notifications.observeWithUserInfo(
            name,
            life_.guard([this, player](const ValueDict& info) { handlePlayerNotification(info, player); })));
}

void NowPlayingService::handlePlayerNotification(const ValueDict& userInfo, MusicPlayer player) {
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = userInfo.find(key);
        if (it == userInfo.end() || !it->second.asString()) return std::nullopt;
        return *it->second.asString();
    };
    // A missing state becomes empty text, which apply treats as not playing rather than stopped.
    apply(player, text("Player State").value_or(""), text("Name"), text("Artist"), text("Album"));
}

void NowPlayingService::apply(MusicPlayer player, const std::string& state,
                              const std::optional<std::string>& name,
                              const std::optional<std::string>& artist,
                              const std::optional<std::string>& album) {
    // Notifications spell the states with a capital, unlike the "playing" that fetch compares in a
    // poll's reply.
    if (state == "Stopped") {
        infoCache_.erase(player);
        changed(player);
        return;
    }
    NowPlayingInfo info;
    // Starting from the cached entry keeps the volume, which notifications do not supply here, and
    // any text field this one lacks. Without an entry the volume starts at 50.
    if (auto it = infoCache_.find(player); it != infoCache_.end()) info = it->second;
    info.isPlaying = state == "Playing";
    if (name) info.title = *name;
    if (artist) info.artist = *artist;
    if (album) info.album = *album;
    const std::string key = info.trackKey();
    auto cached = artworkCache_.find(key);
    // Looked up afresh by the new key, so the previous track's cover never stays on a new track.
    info.artwork = cached != artworkCache_.end() ? cached->second : nullptr;
    infoCache_[player] = info;
    // Listeners hear of the track at once without waiting for its cover; a second call follows if
    // the picture arrives and still fits.
    changed(player);
    if (info.artwork) return;
    fetchArtwork(player, key, life_.guard([this, player, key](Artwork picture) {
        if (picture && attachArtwork(player, key, picture)) changed(player);
    }));
}

void NowPlayingService::changed(MusicPlayer player) {
    if (onChange) onChange(player);
}

bool NowPlayingService::attachArtwork(MusicPlayer player, const std::string& key, const Artwork& picture) {
    auto it = infoCache_.find(player);
    // The track can change while its cover is under way. A picture for "A|X|Y" is not attached
    // once the entry reads "B|X|Y", though it remains in the artwork cache for later.
    if (it == infoCache_.end() || it->second.trackKey() != key) return false;
    it->second.artwork = picture;
    return true;
}

// --- Polls ---

bool NowPlayingService::isRunning(MusicPlayer player) {
    return pierwick::isRunning(player, c_.workspace);
}

std::optional<NowPlayingInfo> NowPlayingService::cachedInfo(MusicPlayer player) {
    auto it = infoCache_.find(player);
    // The entry of a player that has quit is hidden, not erased.
    if (it == infoCache_.end() || !isRunning(player)) return std::nullopt;
    return it->second;
}

void NowPlayingService::fetch(MusicPlayer player, std::function<void(std::optional<NowPlayingInfo>)> done) {
    if (!isRunning(player)) {
        // Here done runs before fetch returns; callers must be ready for that as well as for a
        // later call.
        done(std::nullopt);
        return;
    }
    c_.scripts.run<Track>(
        pollScript(player), &Track::fromReply, life_.guard([this, player, done](std::optional<Track> track) {
            // A stopped player and a failed script look alike here, and both drop the cached
            // entry.
            if (!track) {
                infoCache_.erase(player);
                done(std::nullopt);
                return;
            }
            NowPlayingInfo info{
                track->state == "playing", track->title, track->artist, track->album, track->volume, nullptr};
            const std::string key = info.trackKey();
            if (auto cached = artworkCache_.find(key); cached != artworkCache_.end())
                info.artwork = cached->second;
            // Stored before the cover is asked for, so attachArtwork can find the entry. No
            // onChange follows from a poll; its caller learns the result through done.
            infoCache_[player] = info;
            if (info.artwork) {
                done(info);
                return;
            }
            fetchArtwork(player, key, life_.guard([this, player, key, info, done](Artwork picture) {
                if (picture) attachArtwork(player, key, picture);
                // Built from the polled copy, so the caller gets that track with its own cover
                // even if the cache has moved on meanwhile. A failed cover still delivers the
                // track, without a picture.
                NowPlayingInfo result = info;
                result.artwork = picture;
                done(result);
            }));
        }));
}

// --- Artwork ---

void NowPlayingService::fetchArtwork(MusicPlayer player, const std::string& key,
                                     std::function<void(Artwork)> done) {
    // Also answers before returning, so done must not count on running later.
    if (auto cached = artworkCache_.find(key); cached != artworkCache_.end()) {
        done(cached->second);
        return;
    }
    // Spotify's script gives only an address, so its cover takes a second step over the network;
    // Music's script gives the picture bytes themselves.
    if (player == MusicPlayer::spotify) {
        std::function<std::optional<std::string>(const Value&)> address =
            [](const Value& reply) -> std::optional<std::string> {
            if (const std::string* s = reply.asString()) return *s;
            return std::nullopt;
        };
        c_.scripts.run<std::string>(coverScript(player), address,
                                    life_.guard([this, key, done](std::optional<std::string> url) {
                                        if (!url || !isCoverAddress(*url)) {
                                            done(nullptr);
                                            return;
                                        }
                                        downloadCover(*url, key, done);
                                    }));
        return;
    }
    std::function<std::optional<std::vector<std::uint8_t>>(const Value&)> bytes =
        [](const Value& reply) -> std::optional<std::vector<std::uint8_t>> {
        if (const platform::Bytes* data = reply.asData()) return *data;
        return std::nullopt;
    };
    c_.scripts.run<std::vector<std::uint8_t>>(
        coverScript(player), bytes,
        life_.guard([this, key, done](std::optional<std::vector<std::uint8_t>> data) {
            done(data ? decodeAndCache(key, *data) : nullptr);
        }));
}

NowPlayingService::Artwork NowPlayingService::decodeAndCache(const std::string& key,
                                                             const std::vector<std::uint8_t>& bytes) {
    // Bytes from Music's script have passed no size limit until here; downloads were already given
    // the same limit in their request.
    if (bytes.empty() || bytes.size() > kMaxArtworkBytes) return nullptr;
    auto picture = c_.pictures.decode(bytes, kMaxArtworkSide, kMaxArtworkSide);
    // The pixel data must hold exactly four bytes for each pixel: a 2 by 3 picture needs 24.
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() != static_cast<size_t>(picture->width) * picture->height * 4)
        return nullptr;
    // With 51 covers held, the next one empties the map and is stored alone. Entries still showing
    // an older cover keep it alive through their shared pointer.
    if (artworkCache_.size() > kArtworkCacheLimit) artworkCache_.clear();
    auto shared = std::make_shared<const platform::Picture>(std::move(*picture));
    artworkCache_[key] = shared;
    return shared;
}

void NowPlayingService::downloadCover(const std::string& address, const std::string& key,
                                      std::function<void(Artwork)> done) {
    platform::HttpRequest request;
    request.url = address;
    request.timeout = kArtworkDownloadTimeout;
    request.maxResponseBytes = kMaxArtworkBytes;
    c_.http.send(std::move(request), life_.guard([this, key, done](platform::HttpResponse response) {
        // Only a successful answer's body can be the picture; an error page is not decoded.
        if (response.status < 200 || response.status >= 300) {
            done(nullptr);
            return;
        }
        done(decodeAndCache(key, std::vector<std::uint8_t>(response.body.begin(), response.body.end())));
    }));
}

// The address comes from another application's reply, so its form is checked before it is used in
// a request. The scheme matches in either case, and the length may not exceed 2048.
bool isCoverAddress(const std::string& address) {
    constexpr std::string_view scheme = "https://";
    if (address.size() <= scheme.size() || address.size() > 2048) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    // Bytes above 0x7F pass; spaces, tabs, line breaks and other control characters do not.
    for (unsigned char ch : address)
        if (ch <= 0x20 || ch == 0x7F) return false;
    const char first = address[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != ':' && first != '@';
}

// --- Commands and volume ---

void NowPlayingService::send(Command command, MusicPlayer player) {
    if (!isRunning(player)) return;
    c_.scripts.run(commandScript(command, player));
}

void NowPlayingService::setVolume(int volume, MusicPlayer player) {
    if (!isRunning(player)) return;
    // A request for 130 is sent as 100, and -5 as 0.
    volume = std::clamp(volume, 0, 100);
    // The cache takes the new volume at once, ahead of the script, so a reader sees the chosen
    // value without a poll.
    if (auto it = infoCache_.find(player); it != infoCache_.end()) it->second.volume = volume;
    c_.scripts.runCoalesced(volumeScript(volume, player), volumeKey(player));
}

// Zero steps would change nothing, so no script is sent. The cached volume is left alone, because
// the sum is worked out in the player.
void NowPlayingService::adjustVolume(MusicPlayer player, int steps) {
    if (steps == 0 || !isRunning(player)) return;
    c_.scripts.run(relativeVolumeScript(steps, player));
}

} // namespace pierwick
